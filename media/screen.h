// The screen's state: the back buffer every frame is composed in, the drawing target, the window's activity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "media/compose_mode.h"
#include "media/frame_record.h"
#include "media/interface.h"
#include "media/platform/platform.h"
#include "media/surface.h"

namespace screen {

// A frame is a few dozen operations; one drawn for ever without a flip (a tool that only blits) would
// keep them all. Past this many the record is composed into the back buffer and begun anew.
inline constexpr size_t kMaxRecordedOps = 4096;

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

  // The back buffer is written only through operations recorded here. It holds the frame of `shownOps`
  // (drawn over the frame before); the operations of the frame being made are drawn into it lazily:
  // at the flip only where they differ from `shownOps`, or all at once before anything reads it.
  frame_record::OpList frameOps;
  frame_record::OpList shownOps;
  // A finished frame not presented and not yet drawn (the window is in the background): it is drawn
  // when something reads the back buffer, or dropped unseen when a later frame replaces it whole.
  frame_record::OpList deferredOps;
  bool deferred = false;
  bool frameDrawn = false;         // frameOps are in the back buffer already; new ones go in at once
  bool frameUndescribed = false;   // something wrote this frame that frameOps do not describe
  bool shownDescribed = true;      // the back buffer is shownOps drawn over the frame before
  bool composeWhole = false;       // every operation drawn as it comes and every frame handed on whole
  std::vector<PixelArea> unshown;  // where the back buffer changed since the platform last presented it
  bool unshownTight = false;       // they hold next to only pixels that changed (frame_record's `tight`)
  std::vector<PixelArea> changedScratch;
  frame_record::AreaScratch areaScratch;
  std::vector<platform::FrameArea> presentScratch;
  uint64_t nextStamp = 1;
};

// The surface that stops existing is no longer a target: the back buffer becomes the target again.
void ForgetTarget(const Surface* surface);
// Where sprites are blitted and grabbed from (TargetSelect's choice); none while no screen is open.
Surface* Target();
// The depth of the screen opened last, which sprite surfaces share; 0 before any was opened.
int32_t Depth();

// A stamp no content has had before (Surface::stamp).
uint64_t NewStamp();
// `s`, a surface other than the back buffer, is about to change (or go away): operations still to be
// drawn that copy it are drawn first, and it gets a new stamp.
void BeforeChange(Surface& s);
// Whatever the frame recorded so far goes into the back buffer now, and later operations as they
// come: the back buffer is about to be read.
void ComposeNow();

// The drawing operations onto `t`, put where they belong: on the back buffer recorded (drawn later by
// the frame record), on other surfaces drawn at once.
void PutBlit(const Surface& sprite, Surface& t, int32_t x, int32_t y);
void PutLine(Surface& t, int64_t x, int64_t y, int64_t dx, int64_t dy, uint16_t colour);
void PutText(Surface& t, std::string_view text, int64_t x, int64_t y, int32_t width, int32_t height, uint32_t back,
             uint32_t front);

// The back buffer as whole composition makes it, for reading (tests, shots).
const Surface& ComposedBackBuffer();


}  // namespace screen
