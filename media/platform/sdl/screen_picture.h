// The picture in the window's memory: redraws only what a new frame changes, scaled sharp, so that the
// display is handed just those rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media/platform/platform.h"
#include "media/platform/sdl/change_finder.h"
#include "media/platform/sdl/sharp_scaler.h"

namespace present {

// Copies the `changed` rectangles (clipped to the frame) of a width x height `frame` into `kept`.
void KeepAreas(const uint16_t* frame, int width, int height, std::span<const platform::FrameArea> changed,
               uint16_t* kept);

class ScreenPicture {
 public:
  // A new or resized target of screenW x screenH (its content unknown): the next update clears all of
  // it to black and then draws what of the frame is not black.
  void SetTarget(int frameW, int frameH, int screenW, int screenH);
  // The target still holds the picture, but the display may have lost it: the next update draws the
  // whole frame, or with `bars` clears the whole target as after SetTarget.
  void Invalidate(bool bars);
  // Every update draws the whole frame, as a plain full-frame present does (for comparison).
  void SetAlwaysWhole(bool always) { alwaysWhole_ = always; }
  // Inside the changed rectangles, only the pixels that differ from the frame last drawn are drawn:
  // for a caller that cannot tell what changed but hands on the whole frame (for comparison).
  void SetFindChanges(bool find);

  // Draws into `target` (XRGB8888, rows `pitch` bytes apart) the `changed` rectangles of `frame` (outside
  // them it is the frame of the last update), and returns the screen rectangles written: the ones the
  // display must be given.
  const std::vector<Area>& Update(const uint16_t* frame, std::span<const platform::FrameArea> changed, uint32_t* target,
                                  size_t pitch);
  // The frame the target shows, while changes are looked for (else empty): the last update's.
  std::span<const uint16_t> Shown() const { return shown_; }
  // A frame that could not be drawn: its `changed` rectangles are kept as the frame shown all the same,
  // so that Shown() stays the newest frame (the next update after a lost display draws whole anyway).
  void Keep(const uint16_t* frame, std::span<const platform::FrameArea> changed);

  // Screen pixels written by the last update.
  uint64_t PixelsWritten() const { return pixelsWritten_; }
  const SharpScaler& Scaler() const { return scaler_; }

 private:
  SharpScaler scaler_;
  ChangeFinder finder_;
  int frameW_ = 0, frameH_ = 0, screenW_ = 0, screenH_ = 0;
  std::vector<uint16_t> shown_;  // the frame that the target shows, while changes are looked for
  bool drawWhole_ = true;
  bool clearBars_ = true;
  bool alwaysWhole_ = false;
  bool findChanges_ = false;
  std::vector<Area> frameAreas_, screenAreas_;
  uint64_t pixelsWritten_ = 0;
};

}  // namespace present
