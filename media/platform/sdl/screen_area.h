// A rectangle of pixels of the frame or the screen, as the presenting parts hand them to each other.
#pragma once

namespace present {

// A rectangle of pixels: left, top, width, height.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const Area&, const Area&) = default;
};

}  // namespace present
