// Sprites: numbered slots of images converted to RGB565 once at load time and blitted with a colour key.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "media/formats/bmp_loader.h"
#include "media/interface.h"
#include "media/formats/pixel_format.h"
#include "media/runtime.h"

namespace sprites {
namespace {

// Slot numbers are chosen by the caller; this keeps a wild one from asking for gigabytes of table.
constexpr int32_t kMaxSlot = 1 << 20;

SpriteTable& Table() { return runtime::Get().sprites; }

void ReleaseSpriteContext() {
  SpriteTable& table = Table();
  if (!table.heldContext) return;
  table.heldContext->contextOut = false;
  table.heldContext = nullptr;
}

bool Grow(int32_t n) {
  if (n < 0 || n > kMaxSlot) return false;
  if (n < Count()) return true;
  try {
    Table().entries.resize(size_t(n) + kTableStep);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Fills the entry's fields for a w x h image and checks that such a sprite can exist; nothing is
// allocated yet, so the caller can check its source data first.
LoadError PrepareEntry(SpriteEntry& e, int32_t w, int32_t h, int32_t depth, int32_t mode) {
  e.surface.reset();
  e.width = int16_t(w);
  e.height = int16_t(h);
  e.depth = int16_t(depth);
  e.mode = int16_t(mode);
  if (w <= 0 || h <= 0 || w > bmp::kMaxSide || h > bmp::kMaxSide) return LoadError::kUnsupportedFormat;
  if (mode == SPRITE_MODE_BUFFER) return depth == 0 || depth == 8 ? LoadError::kNone : LoadError::kUnsupportedFormat;
  // Sprite surfaces share the screen's RGB565 format, so they exist only once a 16-bit screen was
  // opened. Sources of 16, 24 and 32 bits convert to it (0 reads as 24); 1-, 4- and 8-bit images and
  // depths without a conversion do not.
  if (screen::Depth() != 16) return LoadError::kNoScreen;
  return depth == 0 || depth == 16 || depth == 24 || depth == 32 ? LoadError::kNone : LoadError::kUnsupportedFormat;
}

Surface* Allocate(SpriteEntry& e, bool block) {
  try {
    auto s = std::make_unique<Surface>();
    s->width = e.width;
    s->height = e.height;
    s->isBlock = block;
    const size_t count = size_t(s->width) * size_t(s->height);
    if (block) {
      s->block.assign(count, 0);
      e.depth = -2;
    } else {
      s->pixels.assign(count, 0);
      s->colourKey = uint16_t(Table().defaultColorKey);
      s->stamp = screen::NewStamp();
    }
    e.surface = std::move(s);
  } catch (const std::bad_alloc&) {
    e.surface.reset();
  }
  return e.surface.get();
}

// Slot n made ready for a new sprite: the table grown to hold it and its old sprite freed.
SpriteEntry* FreshSlot(int32_t n) {
  if (!Grow(n)) return nullptr;
  SpriteFree(n);
  return &Table().entries[size_t(n)];
}

LoadError HeaderError(bmp::HeaderStatus status, size_t size) {
  switch (status) {
    case bmp::HeaderStatus::kOk: return LoadError::kNone;
    case bmp::HeaderStatus::kTooShort: return size == 0 ? LoadError::kEmpty : LoadError::kTruncated;
    case bmp::HeaderStatus::kNotBitmap: return LoadError::kNotBmp;
    case bmp::HeaderStatus::kCompressed: return LoadError::kUnsupportedFormat;
  }
  return LoadError::kNotBmp;
}

}  // namespace

void BlitKeyed(const Surface& s, uint16_t key, Surface& t, int64_t x, int64_t y, const PixelArea& clip) {
  // 64-bit, so positions near the ends of the int32 range cannot overflow.
  const int64_t x0 = std::max({x, int64_t(0), int64_t(clip.x)}), y0 = std::max({y, int64_t(0), int64_t(clip.y)});
  const int64_t x1 = std::min({x + s.width, int64_t(t.width), int64_t(clip.x) + clip.w});
  const int64_t y1 = std::min({y + s.height, int64_t(t.height), int64_t(clip.y) + clip.h});
  if (x0 >= x1 || y0 >= y1) return;
  const size_t cols = size_t(x1 - x0);
  // A sprite drawn onto itself reads its rows before they are overwritten.
  std::vector<uint16_t> copy;
  const uint16_t* src = s.pixels.data();
  if (&s == &t) {
    copy = s.pixels;
    src = copy.data();
  }
  for (int64_t row = y0; row < y1; ++row) {
    const uint16_t* from = src + size_t(row - y) * size_t(s.width) + size_t(x0 - x);
    uint16_t* to = t.Row(int32_t(row)) + x0;
    // Written without a branch so the compiler can compare and blend many pixels at a time.
    for (size_t i = 0; i < cols; ++i) to[i] = from[i] == key ? to[i] : from[i];
  }
}

void MarkKeyedBlit(const Surface& s, uint16_t key, int64_t x, int64_t y, const PixelArea& clip, PixelMask& mask,
                   uint8_t value) {
  // BlitKeyed's rectangle, with the mask's area for the target's.
  const PixelArea in = Intersection(mask.area, clip);
  const int64_t x0 = std::max<int64_t>(x, in.x), y0 = std::max<int64_t>(y, in.y);
  const int64_t x1 = std::min<int64_t>(x + s.width, int64_t(in.x) + in.w);
  const int64_t y1 = std::min<int64_t>(y + s.height, int64_t(in.y) + in.h);
  if (x0 >= x1 || y0 >= y1 || !s.HasPixels()) return;
  for (int64_t row = y0; row < y1; ++row) {
    const uint16_t* from = s.pixels.data() + size_t(row - y) * size_t(s.width);
    for (int64_t col = x0; col < x1; ++col)
      if (from[col - x] != key) mask.At(col, row) = value;
  }
}

int32_t Count() { return int32_t(Table().entries.size()); }

SpriteEntry* Entry(int32_t n) {
  if (n < 0 || n >= Count()) return nullptr;
  return &Table().entries[size_t(n)];
}

void CreateTable() {
  FreeAll();
  Table().entries.clear();
  Table().entries.resize(kTableStep);
}

void FreeAll() {
  for (int32_t n = 0; n < Count(); ++n) SpriteFree(n);
}

}  // namespace sprites

using sprites::Entry;
using sprites::SpriteEntry;

LoadResult SpriteLoad(int32_t n, const char* file) { return SpriteLoadFile(n, file, SPRITE_MODE_DEFAULT); }

void SpriteSetColorKey(int32_t n, int32_t r, int32_t g, int32_t b) {
  const uint32_t key = pixel::ScreenColour(r, g, b);
  if (n < 0) {
    runtime::Get().sprites.defaultColorKey = key;
    return;
  }
  SpriteEntry* e = Entry(n);
  if (e && e->surface && !e->surface->isBlock) e->surface->colourKey = uint16_t(key);
}

void SpriteDrawKeyed(int32_t n, int32_t x, int32_t y) {
  if (!ScreenIsActive()) return;
  const SpriteEntry* e = Entry(n);
  if (!e || !e->surface || e->surface->isBlock) return;
  Surface* t = screen::Target();
  if (!t || !t->HasPixels() || t->contextOut) return;
  screen::PutBlit(*e->surface, *t, x, y);
}

LoadResult SpriteLoadFile(int32_t n, const char* file, int32_t mode) {
  if (!file) return {LoadError::kNotFound};
  std::string bytes;
  const LoadError read = game_files::ReadWhole(file, game_files::FileUse::kData, game_files::kNoLimit, &bytes);
  if (read != LoadError::kNone) return {read};
  return SpriteLoadBitmap(n, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mode);
}

LoadResult SpriteLoadBitmap(int32_t n, const uint8_t* bytes, size_t size, int32_t mode) {
  SpriteEntry* e = sprites::FreshSlot(n);
  if (!e) return {LoadError::kNoSlot};
  bmp::Header header;
  const LoadError read = sprites::HeaderError(bmp::ReadHeader(bytes, size, &header), size);
  if (read != LoadError::kNone) return {read};
  const bool block = mode == SPRITE_MODE_BUFFER;
  const LoadError fits = sprites::PrepareEntry(*e, header.width, header.height, header.bitsPerPixel, mode);
  if (fits != LoadError::kNone) return {fits};
  // The header is not trusted: every row it describes must lie inside the file.
  if (!bmp::PixelsInsideFile(header, bmp::SourceBytesPerPixel(header.bitsPerPixel, block), size))
    return {LoadError::kTruncated};
  Surface* s = sprites::Allocate(*e, block);
  if (!s) return {LoadError::kNoMemory};
  if (block)
    bmp::CopyIndexRows(header, bytes, s->block.data());
  else
    bmp::ConvertTo565(header, bytes, s->pixels.data());
  return {};
}

void SpriteTableGrow(int32_t n) { sprites::Grow(n); }

void SpriteFree(int32_t n) {
  SpriteEntry* e = Entry(n);
  if (!e || !e->surface) return;
  Surface* s = e->surface.get();
  screen::BeforeChange(*s);
  if (runtime::Get().sprites.heldContext == s) sprites::ReleaseSpriteContext();
  drawing::ForgetSurface(s);
  screen::ForgetTarget(s);
  e->surface.reset();
}

LoadResult SpriteLoadMemory(int32_t n, const uint8_t* bytes, size_t size, int32_t mode) {
  return SpriteLoadBitmap(n, bytes, size, mode);
}

Surface* SpriteGrab(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
  SpriteEntry* e = sprites::FreshSlot(n);
  if (!e || sprites::PrepareEntry(*e, w, h, 0, SPRITE_MODE_DEFAULT) != LoadError::kNone) return nullptr;
  Surface* s = sprites::Allocate(*e, false);
  const Surface* t = screen::Target();
  if (!s || !t || !t->HasPixels()) return s;
  if (t == &runtime::Get().screen.backBuffer) screen::ComposeNow();
  // Only the part of the rectangle that lies on the target exists to be copied; the rest stays black.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, t->width), y1 = std::min<int64_t>(int64_t(y) + h, t->height);
  for (int64_t row = y0; row < y1; ++row)
    for (int64_t col = x0; col < x1; ++col) s->Row(int32_t(row - y))[col - x] = t->Row(int32_t(row))[col];
  return s;
}

Surface* SpriteCopy(int32_t a, int32_t b, int32_t mode) {
  SpriteEntry* e = sprites::FreshSlot(b);
  if (!e) return nullptr;
  const SpriteEntry* src = Entry(a);
  if (!src || !src->surface || src->surface->isBlock || mode == SPRITE_MODE_BUFFER) return nullptr;
  if (sprites::PrepareEntry(*e, src->width, src->height, src->depth, mode) != LoadError::kNone) return nullptr;
  Surface* s = sprites::Allocate(*e, false);
  if (s) s->pixels = src->surface->pixels;
  return s;
}

Surface* SpriteCopy(int32_t a, int32_t b) {
  const SpriteEntry* src = Entry(a);
  return SpriteCopy(a, b, src ? src->mode : SPRITE_MODE_DEFAULT);
}

Surface* SpriteCreate(int32_t n, int32_t w, int32_t h, int32_t mode) {
  SpriteEntry* e = sprites::FreshSlot(n);
  if (!e) return nullptr;
  const int32_t depth = screen::Depth();
  if (sprites::PrepareEntry(*e, w, h, depth, mode) != LoadError::kNone) return nullptr;
  return sprites::Allocate(*e, false);
}

int32_t SpriteWidth(int32_t n) {
  const SpriteEntry* e = Entry(n);
  return e ? e->width : 0;
}

int32_t SpriteHeight(int32_t n) {
  const SpriteEntry* e = Entry(n);
  return e ? e->height : 0;
}

int32_t SpriteDepth(int32_t n) {
  const SpriteEntry* e = Entry(n);
  return e ? e->depth : 0;
}

DrawContext* SpriteDrawContext(int32_t n) {
  sprites::SpriteTable& table = runtime::Get().sprites;
  if (table.heldContext) return nullptr;
  SpriteEntry* e = Entry(n);
  if (!e || !e->surface || e->surface->isBlock || e->surface->contextOut) return nullptr;
  Surface* s = e->surface.get();
  // What is written through the context is not known: the sprite counts as changed from here on.
  screen::BeforeChange(*s);
  table.heldContext = s;
  return HandOutContext(*s, &sprites::ReleaseSpriteContext, 16, &table.context);
}
