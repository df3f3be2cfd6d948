// Builds small BMP files in memory for the sprite and loader tests and the fuzz seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bmp_fixture {

inline void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}

inline void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A bottom-up uncompressed BMP with its pixel data at offset 54. `topFirst` holds width * height pixel
// values, top row first: a 16-bit word, 0xRRGGBB at 24 bits, 0xAARRGGBB at 32 bits, an index at 8 bits.
// Row padding is filled with `pad`, so a loader that reads it shows up.
inline std::vector<uint8_t> Make(int32_t width, int32_t height, uint16_t depth, const std::vector<uint32_t>& topFirst,
                                 uint8_t pad = 0xAB) {
  const size_t bpp = depth == 16 ? 2 : depth == 32 ? 4 : depth == 8 ? 1 : 3;
  const size_t stride = (size_t(width) * bpp + 3) & ~size_t(3);
  std::vector<uint8_t> f(54 + stride * size_t(height), pad);
  std::fill(f.begin(), f.begin() + 54, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, uint32_t(f.size()));
  Put32(f, 10, 54);
  Put32(f, 14, 40);
  Put32(f, 18, uint32_t(width));
  Put32(f, 22, uint32_t(height));
  Put16(f, 26, 1);
  Put16(f, 28, depth);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = &f[54 + stride * size_t(height - 1 - y)];
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = topFirst[size_t(y) * size_t(width) + size_t(x)];
      for (size_t b = 0; b < bpp; ++b) row[size_t(x) * bpp + b] = uint8_t(v >> (8 * b));
    }
  }
  return f;
}

// A width x height image of one value.
inline std::vector<uint8_t> Plain(int32_t width, int32_t height, uint16_t depth, uint32_t value) {
  return Make(width, height, depth, std::vector<uint32_t>(size_t(width) * size_t(height), value));
}

}  // namespace bmp_fixture
