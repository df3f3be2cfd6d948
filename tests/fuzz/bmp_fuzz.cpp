// Fuzz target: any bytes given to the sprite loader fail cleanly or load a sprite that draws and clips.
#include <cstddef>
#include <cstdint>

#include "media/formats/bmp_loader.h"
#include "media/interface.h"
#include "media/platform/headless/headless_platform.h"

namespace {

bool Prepare() {
  static platform::HeadlessPlatform headless;
  platform::Install(&headless);
  return ScreenInit() && ScreenOpen(64, 48, 16, "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Prepare();
  if (!ready) return 0;

  bmp::Header header;
  if (bmp::ReadHeader(data, size, &header) == bmp::HeaderStatus::kOk) {
    // The checks must agree with what the loader then reads.
    for (bool block : {false, true}) bmp::PixelsInsideFile(header, bmp::SourceBytesPerPixel(header.bitsPerPixel, block), size);
  }

  for (int32_t mode : {SPRITE_MODE_DEFAULT, SPRITE_MODE_BUFFER}) {
    if (!SpriteLoadMemory(1, data, size, mode)) continue;
    SpriteSetColorKey(1, 255, 0, 255);
    const int32_t w = SpriteWidth(1), h = SpriteHeight(1);
    // Inside, across each edge, and just outside.
    const int32_t xs[] = {0, -w + 1, 63, -w, 64, 10};
    const int32_t ys[] = {0, -h + 1, 47, -h, 48, 5};
    for (int32_t x : xs)
      for (int32_t y : ys) SpriteDrawKeyed(1, x, y);
    TargetSelect(1);
    ScreenClear(1, 2, 3);
    TargetSelect(-1);
    SpriteFree(1);
  }
  return 0;
}
