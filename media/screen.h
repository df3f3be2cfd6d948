// The screen's state: the back buffer every frame is composed in, the drawing target, the window's activity.
#pragma once

#include <cstdint>
#include <memory>

#include "media/interface.h"
#include "media/surface.h"

namespace screen {

struct ScreenState {
  bool videoReady = false;  // the platform's video is up (ScreenInit succeeded)
  bool open = false;        // ScreenOpen succeeded and ScreenClose has not run since
  // The frame the runtime composes into; the platform only presents it. While the screen is closed it
  // has no pixels, so anything aimed at it finds nothing to write.
  Surface backBuffer;
  Surface* target = nullptr;  // where sprites are blitted and ScreenClear fills
  int32_t screenDepth = 0;
  bool windowCreated = false;
  bool windowActive = false;
  std::unique_ptr<Surface> bufferSurface;  // ScreenBufferBegin's drawing buffer
  bool bufferInUse = false;
  DrawContext backBufferContext;  // what ScreenDrawContext hands out
};

// The surface that stops existing is no longer a target: the back buffer becomes the target again.
void ForgetTarget(const Surface* surface);
// Where sprites are blitted and grabbed from (TargetSelect's choice); none while no screen is open.
Surface* Target();
// The depth of the screen opened last, which sprite surfaces share; 0 before any was opened.
int32_t Depth();

}  // namespace screen
