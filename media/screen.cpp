// Screen and window: the runtime composes every frame into its own RGB565 back buffer; the platform
// presents it.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "media/drawing_state.h"
#include "media/interface.h"
#include "media/pixel_format.h"
#include "media/platform/platform.h"
#include "media/screen_state.h"
#include "media/sprite_table.h"
#include "media/text_encoding.h"

namespace screen {
namespace {

ScreenState state;

void DropPixels(Surface& s) {
  s.pixels.clear();
  s.pixels.shrink_to_fit();
  s.width = 0;
  s.height = 0;
  s.contextOut = false;
}

}  // namespace

ScreenState& State() { return state; }

void Reset() {
  drawing::Reset();
  sprites::Reset();
  DropPixels(state.backBuffer);
  state.bufferSurface.reset();
  state.backBuffer = Surface{};
  state.target = nullptr;
  state.targetWidth = state.targetHeight = 0;
  state.screenWidth = state.screenHeight = state.screenDepth = 0;
  state.refreshRate = 0;
  state.videoReady = state.open = false;
  state.windowCreated = state.windowActive = false;
  state.bufferInUse = false;
}

void ForgetTarget(const Surface* surface) {
  if (state.bufferSurface.get() == surface) state.bufferInUse = false;
  if (state.target == surface) TargetSelect(-1);
}

}  // namespace screen

using screen::state;

int32_t ScreenInit() {
  SpriteSetColorKey(-1, 0, 0, 0);
  state.refreshRate = 0;
  ScreenDrawContextRelease();
  state.bufferInUse = false;
  sprites::CreateTable();
  MediaWindowCreate();
  if (state.videoReady) return 1;
  if (!platform::Get().VideoInit()) return 0;
  state.videoReady = true;
  return 1;
}

int32_t ScreenOpen(int32_t width, int32_t height, int32_t depth, const char* title) {
  const int32_t w = int16_t(width), h = int16_t(height), d = int16_t(depth);
  // Every surface of this runtime is RGB565; there is no other display format to offer.
  if (d != 16) {
    ScreenClose();
    return 0;
  }
  state.screenWidth = state.targetWidth = w;
  state.screenHeight = state.targetHeight = h;
  state.screenDepth = d;
  if (!state.videoReady || w <= 0 || h <= 0) {
    ScreenClose();
    return 0;
  }
  try {
    state.backBuffer.pixels.assign(size_t(w) * size_t(h), 0);
  } catch (const std::bad_alloc&) {
    ScreenClose();
    return 0;
  }
  state.backBuffer.width = w;
  state.backBuffer.height = h;
  state.backBuffer.contextOut = false;
  const std::string titleUtf8 = text_encoding::Cp1252ToUtf8(title ? title : "");
  if (!platform::Get().ScreenOpen(w, h, titleUtf8.c_str())) {
    ScreenClose();
    return 0;
  }
  state.open = true;
  // Showing the window activates it; later flips follow what the platform reports.
  state.windowActive = true;
  TargetSelect(-1);
  return 1;
}

void ScreenClear(int32_t r, int32_t g, int32_t b) {
  Surface* t = state.target;
  if (!t || !t->HasPixels() || t->contextOut) return;
  const uint16_t colour = pixel::ScreenColour16(r, g, b);
  // Every frame starts with a black clear. A colour of two equal bytes goes through the C library's
  // byte fill, which writes several times faster than a loop of 16-bit stores.
  if ((colour & 0xFF) == colour >> 8)
    std::memset(t->pixels.data(), colour & 0xFF, t->pixels.size() * sizeof(uint16_t));
  else
    std::fill(t->pixels.begin(), t->pixels.end(), colour);
}

Surface* ScreenFlip() {
  HonourCloseRequest();
  ScreenDrawContextRelease();
  TargetSelect(-1);
  platform::Platform& p = platform::Get();
  state.windowActive = p.PumpWindowEvents() && state.open;
  if (state.windowActive)
    p.Present(state.backBuffer.pixels.data(), state.backBuffer.width, state.backBuffer.height);
  else
    p.WaitWhileInactive();
  return state.open ? &state.backBuffer : nullptr;
}

void ScreenClose() {
  sprites::FreeAll();
  // The back buffer goes away below; a context of it that is still out comes back first.
  ScreenDrawContextRelease();
  if (state.bufferSurface) {
    drawing::ForgetSurface(state.bufferSurface.get());
    state.bufferSurface.reset();
  }
  state.bufferInUse = false;
  if (state.videoReady) platform::Get().ScreenClose();
  screen::DropPixels(state.backBuffer);
  state.open = false;
  state.windowActive = false;
  TargetSelect(-1);
}

void ScreenRelease() {
  ScreenClose();
  if (state.videoReady) platform::Get().VideoRelease();
  state.videoReady = false;
}

bool MediaWindowCreate() {
  // The platform owns the real window (made by its VideoInit); here it is only remembered as made.
  state.windowCreated = true;
  return true;
}

bool ScreenIsActive() { return state.windowActive; }

int32_t ScreenSetRefreshRate(int32_t rate) {
  state.refreshRate = rate;
  return rate;
}

// An opaque token that stands for the window once it exists; the platform keeps the real one.
void* ScreenWindow() { return state.windowCreated ? static_cast<void*>(&state) : nullptr; }

int32_t ScreenBufferBegin() {
  Surface* t = state.target;
  if (!state.bufferSurface && t && t->HasPixels()) {
    try {
      auto buffer = std::make_unique<Surface>();
      buffer->width = t->width;
      buffer->height = t->height;
      buffer->pixels.assign(size_t(t->width) * size_t(t->height), 0);
      state.bufferSurface = std::move(buffer);
    } catch (const std::bad_alloc&) {
    }
  }
  if (!state.bufferSurface) {
    state.bufferInUse = false;
    return 0;
  }
  state.target = state.bufferSurface.get();
  state.targetWidth = state.bufferSurface->width;
  state.targetHeight = state.bufferSurface->height;
  state.bufferInUse = true;
  return 1;
}

void ScreenBufferEnd() {
  if (!state.bufferInUse) return;
  state.bufferInUse = false;
  TargetSelect(-1);
  Surface& dst = state.backBuffer;
  const Surface& src = *state.bufferSurface;
  if (!dst.HasPixels() || dst.contextOut) return;
  // The whole buffer onto the whole back buffer; a buffer made for a smaller target is stretched.
  for (int32_t y = 0; y < dst.height; ++y) {
    const uint16_t* srow = src.Row(int32_t(int64_t(y) * src.height / dst.height));
    uint16_t* drow = dst.Row(y);
    if (src.width == dst.width) {
      std::copy(srow, srow + src.width, drow);
    } else {
      for (int32_t x = 0; x < dst.width; ++x) drow[x] = srow[int64_t(x) * src.width / dst.width];
    }
  }
}
