// Colour conversions into the 16-bit RGB565 pixels of every surface.
#pragma once

#include <cstdint>

namespace pixel {

// The screen colour of (r, g, b): (r / 8) * 2048 + (g / 4) * 32 + b / 8 with division truncating toward
// zero and nothing clamped, so out-of-range components spill into the neighbouring fields. A 16-bit
// surface keeps the low 16 bits, as a colour fill of that format does.
constexpr uint32_t ScreenColour(int32_t r, int32_t g, int32_t b) {
  const int64_t v = int64_t(r / 8) * 2048 + int64_t(g / 4) * 32 + int64_t(b / 8);
  return uint32_t(uint64_t(v));
}
constexpr uint16_t ScreenColour16(int32_t r, int32_t g, int32_t b) { return uint16_t(ScreenColour(r, g, b)); }

// A drawing colour 0x00BBGGRR reduced to RGB565 by dropping low bits of each byte.
constexpr uint16_t PackedTo565(uint32_t colour) {
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Packs r, g, b into 0x00BBGGRR without masking: r + 256 g + 65536 b, wrapping like 32-bit arithmetic.
constexpr uint32_t PackColour(int32_t r, int32_t g, int32_t b) {
  return uint32_t(r) + 256u * uint32_t(g) + 65536u * uint32_t(b);
}

}  // namespace pixel
