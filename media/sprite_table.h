// Runtime-internal access to the sprite table (the screen module and tests).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/surface.h"

namespace sprites {

struct SpriteEntry {
  std::unique_ptr<Surface> surface;  // null while the slot is empty
  int16_t width = 0;
  int16_t height = 0;
  int16_t depth = 0;  // the source's bits per pixel; -2 marks a memory block
  int16_t mode = 0;
  std::optional<std::string> fileName;  // where a reload would read from; none for made sprites
  int16_t surfaceWidth = 0;
  int16_t surfaceHeight = 0;
  int16_t originX = 0;
  int16_t originY = 0;
};

constexpr int32_t kTableStep = 50;

int32_t Count();
// Slot n, or null if n names no existing slot.
SpriteEntry* Entry(int32_t n);
// A fresh table of kTableStep empty slots; whatever the old one held is freed.
void CreateTable();
// Empties every slot; the table keeps its size.
void FreeAll();
// Drops the table and puts the default key back to 0.
void Reset();
uint32_t DefaultColorKey();

}  // namespace sprites
