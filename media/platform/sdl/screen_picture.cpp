// The picture in the window's memory: the changed areas of each frame, scaled, drawn into the target.
#include "media/platform/sdl/screen_picture.h"

#include <algorithm>
#include <cstring>

namespace present {
namespace {

Area Clip(const Area& bounds, const Area& a) {
  const int x0 = std::max(bounds.x, a.x), y0 = std::max(bounds.y, a.y);
  const int x1 = std::min(bounds.x + bounds.w, a.x + a.w), y1 = std::min(bounds.y + bounds.h, a.y + a.h);
  if (x0 >= x1 || y0 >= y1) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Found areas this few frame pixels apart, or closer, are drawn as one: each area costs a pass of the
// scaler and a rectangle handed to the display, more than a few pixels drawn again in the colour they
// have (outside the areas found, the frame is the one the target shows).
constexpr int64_t kSparePixels = 64;

// Joins areas whose bounding box holds at most kSparePixels more than the two of them.
void Coalesce(std::vector<Area>* areas) {
  for (size_t i = 0; i < areas->size(); ++i) {
    for (size_t j = i + 1; j < areas->size();) {
      Area& a = (*areas)[i];
      const Area& b = (*areas)[j];
      const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
      const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
      if (int64_t(x1 - x0) * (y1 - y0) > int64_t(a.w) * a.h + int64_t(b.w) * b.h + kSparePixels) {
        ++j;
        continue;
      }
      a = {x0, y0, x1 - x0, y1 - y0};
      areas->erase(areas->begin() + ptrdiff_t(j));
      // The grown area may now be near one passed over.
      j = i + 1;
    }
  }
}

}  // namespace

void KeepAreas(const uint16_t* frame, int width, int height, std::span<const platform::FrameArea> changed,
               uint16_t* kept) {
  for (const platform::FrameArea& c : changed) {
    const Area a = Clip({0, 0, width, height}, {c.x, c.y, c.w, c.h});
    for (int y = a.y; y < a.y + a.h; ++y) {
      const size_t at = size_t(y) * size_t(width) + size_t(a.x);
      std::memcpy(kept + at, frame + at, size_t(a.w) * sizeof(uint16_t));
    }
  }
}

void ScreenPicture::Keep(const uint16_t* frame, std::span<const platform::FrameArea> changed) {
  if (!shown_.empty()) KeepAreas(frame, frameW_, frameH_, changed, shown_.data());
}

void ScreenPicture::SetTarget(int frameW, int frameH, int screenW, int screenH) {
  frameW_ = frameW;
  frameH_ = frameH;
  screenW_ = screenW;
  screenH_ = screenH;
  scaler_.Configure(frameW, frameH, screenW, screenH);
  shown_.assign(findChanges_ ? size_t(frameW) * size_t(frameH) : 0, 0);
  drawWhole_ = clearBars_ = true;
}

void ScreenPicture::Invalidate(bool bars) {
  drawWhole_ = true;
  clearBars_ = clearBars_ || bars;
}

void ScreenPicture::SetFindChanges(bool find) {
  // The frame last shown was not kept while changes were not looked for.
  if (find && !findChanges_) {
    drawWhole_ = true;
    shown_.assign(size_t(frameW_) * size_t(frameH_), 0);
  }
  findChanges_ = find;
}

const std::vector<Area>& ScreenPicture::Update(const uint16_t* frame, std::span<const platform::FrameArea> changed,
                                               uint32_t* target, size_t pitch) {
  screenAreas_.clear();
  pixelsWritten_ = 0;
  if (frameW_ <= 0 || frameH_ <= 0) return screenAreas_;
  const bool cleared = clearBars_;
  if (cleared) {
    // All black, bars and picture: the whole target goes to the display.
    for (int y = 0; y < screenH_; ++y)
      std::memset(reinterpret_cast<uint8_t*>(target) + size_t(y) * pitch, 0, size_t(screenW_) * sizeof(uint32_t));
    screenAreas_.push_back({0, 0, screenW_, screenH_});
    pixelsWritten_ += uint64_t(screenW_) * uint64_t(screenH_);
  }
  frameAreas_.clear();
  const Area whole{0, 0, frameW_, frameH_};
  if (cleared && findChanges_) {
    // The target shows a black frame now: only what is not black needs drawing.
    std::fill(shown_.begin(), shown_.end(), uint16_t(0));
    finder_.FindIn(frame, shown_.data(), frameW_, frameH_, whole, &frameAreas_);
  } else if (drawWhole_ || cleared || alwaysWhole_) {
    frameAreas_.push_back(whole);
  } else {
    for (const platform::FrameArea& c : changed) {
      const Area a = Clip(whole, {c.x, c.y, c.w, c.h});
      if (a.Empty()) continue;
      if (findChanges_ && !c.tight) finder_.FindIn(frame, shown_.data(), frameW_, frameH_, a, &frameAreas_);
      else frameAreas_.push_back(a);
    }
  }
  if (findChanges_) Coalesce(&frameAreas_);

  for (const Area& a : frameAreas_) {
    const Area s = scaler_.ScreenAreaOf(a);
    scaler_.Draw(frame, s, target, pitch);
    if (!cleared) {
      screenAreas_.push_back(s);
      pixelsWritten_ += uint64_t(s.w) * uint64_t(s.h);
    }
    if (!findChanges_) continue;
    for (int y = a.y; y < a.y + a.h; ++y) {
      const size_t at = size_t(y) * size_t(frameW_) + size_t(a.x);
      std::memcpy(shown_.data() + at, frame + at, size_t(a.w) * sizeof(uint16_t));
    }
  }
  drawWhole_ = clearBars_ = false;
  return screenAreas_;
}

}  // namespace present
