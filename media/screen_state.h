// Runtime-internal access to the screen's state (sprites, drawing and tests read it).
#pragma once

#include <cstdint>
#include <memory>

#include "media/surface.h"

namespace screen {

struct ScreenState {
  bool videoReady = false;  // the platform's video is up (ScreenInit succeeded)
  bool open = false;        // ScreenOpen succeeded and ScreenClose has not run since
  // The frame the runtime composes into; the platform only presents it. While the screen is closed it
  // has no pixels, so anything aimed at it finds nothing to write.
  Surface backBuffer;
  Surface* target = nullptr;  // where sprites are blitted and ScreenClear fills
  int32_t targetWidth = 0;
  int32_t targetHeight = 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t screenDepth = 0;
  int32_t refreshRate = 0;
  bool windowCreated = false;
  bool windowActive = false;
  std::unique_ptr<Surface> bufferSurface;  // ScreenBufferBegin's drawing buffer
  bool bufferInUse = false;
};

ScreenState& State();

// Back to the state at program start: every sprite freed, the table gone, any drawing ended.
// Touches no platform, so it is safe after the platform has been replaced.
void Reset();

// The surface that stops existing is no longer a target: the back buffer becomes the target again.
void ForgetTarget(const Surface* surface);

}  // namespace screen
