// Builds small BMP files in memory for the sprite and loader tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "media/formats/bmp_file.h"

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
  return bmp_file::Encode({width, height, topFirst}, depth, pad);
}

// A width x height image of one value.
inline std::vector<uint8_t> Plain(int32_t width, int32_t height, uint16_t depth, uint32_t value) {
  return Make(width, height, depth, std::vector<uint32_t>(size_t(width) * size_t(height), value));
}

}  // namespace bmp_fixture
