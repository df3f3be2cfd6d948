// A set of pixels of one rectangle of a frame, a byte each: where an operation's pixels still show.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/surface.h"

struct PixelMask {
  PixelArea area;             // the rectangle, in frame pixels
  std::vector<uint8_t> bits;  // row by row, 1 where the pixel is in the set

  // An empty set over `a`.
  void Reset(const PixelArea& a) {
    area = a;
    bits.assign(a.Empty() ? 0 : size_t(a.w) * size_t(a.h), 0);
  }
  // The byte of frame pixel (x, y), which lies inside `area`.
  uint8_t& At(int64_t x, int64_t y) { return bits[size_t(y - area.y) * size_t(area.w) + size_t(x - area.x)]; }
  // Sets what of `a` lies inside `area` to `value`.
  void Fill(const PixelArea& a, uint8_t value) {
    const PixelArea in = Intersection(area, a);
    for (int32_t y = in.y; y < in.y + in.h; ++y) std::fill_n(&At(in.x, y), size_t(in.w), value);
  }
};
