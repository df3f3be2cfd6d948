// The runtime's picture record: an RGB565 image (screen, sprite, drawing buffer) or an 8-bit memory block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/interface.h"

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

  uint16_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint16_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
  bool HasPixels() const { return !isBlock && width > 0 && height > 0; }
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
