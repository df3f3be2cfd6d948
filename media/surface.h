// The runtime's picture record: an RGB565 image (screen, sprite, drawing buffer) or an 8-bit memory block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/interface.h"

// A rectangle of pixels: left, top, width, height.
struct PixelArea {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelArea&, const PixelArea&) = default;
};

// The part of `a` inside the rectangle from (x0, y0) to (x1, y1), exclusive; empty if none.
inline PixelArea Clipped(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const PixelArea& a) {
  const int64_t l = std::max<int64_t>(x0, a.x), t = std::max<int64_t>(y0, a.y);
  const int64_t r = std::min<int64_t>(x1, int64_t(a.x) + a.w), b = std::min<int64_t>(y1, int64_t(a.y) + a.h);
  if (l >= r || t >= b) return {};
  return {int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t)};
}
inline PixelArea Intersection(const PixelArea& a, const PixelArea& b) {
  return Clipped(a.x, a.y, int64_t(a.x) + a.w, int64_t(a.y) + a.h, b);
}

struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  // RGB565, top row first, rows of exactly `width` pixels.
  std::vector<uint16_t> pixels;
  // A storage-mode-2 sprite keeps its 8-bit indices here instead and is never drawn.
  bool isBlock = false;
  std::vector<uint8_t> block;
  // Pixels equal to the key are skipped when this surface is blitted.
  uint16_t colourKey = 0;
  // A drawing context of this surface is handed out; until it comes back, blits and fills to it are
  // refused, as a display driver refuses a surface whose device context is out.
  bool contextOut = false;
  // Counts the contexts handed out, so a drawing can tell its own context from a later one.
  uint32_t contextTicket = 0;
  // Which content the pixels hold: a new number, never used before in this runtime, whenever they
  // change, so that a recorded blit of this surface matches a later one only while both show the same.
  uint64_t stamp = 0;

  uint16_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint16_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
  bool HasPixels() const { return !isBlock && width > 0 && height > 0; }
  PixelArea Whole() const { return {0, 0, width, height}; }
};

// Hands out a drawing context of `s` (kind 7) in `out`: `s` is held until `release` gives it back.
inline DrawContext* HandOutContext(Surface& s, void (*release)(), int32_t bitsPerPixel, DrawContext* out) {
  s.contextOut = true;
  ++s.contextTicket;
  *out = DrawContext{};
  out->kind = 7;
  out->deviceContext = &s;
  out->release = release;
  out->surfaceMemory = reinterpret_cast<uintptr_t>(s.pixels.data());
  out->surfacePitch = s.width * 2;
  out->surfaceWidth = s.width;
  out->surfaceHeight = s.height;
  out->surfaceBitsPerPixel = bitsPerPixel;
  return out;
}
