// The sprite table: numbered slots of images in the screen's pixel format, and the key new sprites get.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/interface.h"
#include "media/pixel_mask.h"
#include "media/surface.h"

namespace sprites {

struct SpriteEntry {
  std::unique_ptr<Surface> surface;  // null while the slot is empty
  // Kept when a load fails after reading the header, as SpriteWidth and friends report them then.
  int16_t width = 0;
  int16_t height = 0;
  int16_t depth = 0;  // the source's bits per pixel; -2 marks a memory block
  int16_t mode = 0;
};

struct SpriteTable {
  std::vector<SpriteEntry> entries;
  uint32_t defaultColorKey = 0;    // the key every sprite gets when it is loaded or made
  Surface* heldContext = nullptr;  // the sprite whose drawing context is out
  DrawContext context;             // what SpriteDrawContext hands out
};

constexpr int32_t kTableStep = 50;

// Number of slots in the table.
int32_t Count();
// Slot n, or null if n names no existing slot.
SpriteEntry* Entry(int32_t n);
// A fresh table of kTableStep empty slots; whatever the old one held is freed.
void CreateTable();
// Empties every slot; the table keeps its size.
void FreeAll();
// Copies `s` onto `t` with its top left at (x, y), only inside `clip` and `t`, skipping pixels equal to `key`.
void BlitKeyed(const Surface& s, uint16_t key, Surface& t, int64_t x, int64_t y, const PixelArea& clip);
// Sets to `value` the bytes of `mask` at the pixels that the same blit writes inside `clip` (and the
// mask's area, which lies inside the target): where the sprite's pixel is not the key.
void MarkKeyedBlit(const Surface& s, uint16_t key, int64_t x, int64_t y, const PixelArea& clip, PixelMask& mask,
                   uint8_t value);

}  // namespace sprites
