// Screen and window: the runtime composes every frame into its own RGB565 back buffer; the platform
// presents it.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "media/interface.h"
#include "media/formats/pixel_format.h"
#include "media/platform/platform.h"
#include "media/runtime.h"
#include "media/formats/text_encoding.h"

namespace screen {
namespace {

ScreenState& State() { return runtime::Get().screen; }

void DropPixels(Surface& s) {
  s.pixels.clear();
  s.pixels.shrink_to_fit();
  s.width = 0;
  s.height = 0;
  s.contextOut = false;
}

}  // namespace

void ForgetTarget(const Surface* surface) {
  ScreenState& state = State();
  if (state.bufferSurface.get() == surface) state.bufferInUse = false;
  if (state.target == surface) TargetSelect(-1);
}

Surface* Target() { return State().target; }

int32_t Depth() { return State().screenDepth; }

}  // namespace screen

using screen::State;

int32_t ScreenInit() {
  screen::ScreenState& state = State();
  SpriteSetColorKey(-1, 0, 0, 0);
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
  screen::ScreenState& state = State();
  const int32_t w = int16_t(width), h = int16_t(height), d = int16_t(depth);
  // Every surface of this runtime is RGB565; there is no other display format to offer.
  if (d != 16) {
    ScreenClose();
    return 0;
  }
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
  Surface* t = State().target;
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
  screen::ScreenState& state = State();
  HonourCloseRequest();
  ScreenDrawContextRelease();
  TargetSelect(-1);
  platform::Platform& p = platform::Get();
  state.windowActive = p.PumpWindowEvents() && state.open;
  if (state.windowActive) {
    const platform::FrameArea whole[] = {{0, 0, state.backBuffer.width, state.backBuffer.height}};
    p.Present(state.backBuffer.pixels.data(), state.backBuffer.width, state.backBuffer.height, whole);
  }
  else
    p.WaitWhileInactive();
  return state.open ? &state.backBuffer : nullptr;
}

void ScreenClose() {
  screen::ScreenState& state = State();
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
  screen::ScreenState& state = State();
  ScreenClose();
  if (state.videoReady) platform::Get().VideoRelease();
  state.videoReady = false;
}

int32_t ScreenSetWindowed(bool windowed) {
  screen::ScreenState& state = State();
  if (!state.open) return 0;
  platform::Platform& p = platform::Get();
  if (p.ScreenWindowed() == windowed) return 1;
  // The back buffer is the runtime's own and stays; the platform shows it anew in the other mode.
  return p.ScreenSwitch(windowed) && p.ScreenWindowed() == windowed ? 1 : 0;
}

bool ScreenIsWindowed() { return State().open && platform::Get().ScreenWindowed(); }

bool MediaWindowCreate() {
  // The platform owns the real window (made by its VideoInit); here it is only remembered as made.
  State().windowCreated = true;
  return true;
}

bool ScreenIsActive() { return State().windowActive; }

// The platform presents at the display's own rate; there is no display mode for a rate to choose.
int32_t ScreenSetRefreshRate(int32_t rate) { return rate; }

// An opaque token that stands for the window once it exists; the platform keeps the real one.
void* ScreenWindow() {
  screen::ScreenState& state = State();
  return state.windowCreated ? static_cast<void*>(&state) : nullptr;
}

int32_t ScreenBufferBegin() {
  screen::ScreenState& state = State();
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
  state.bufferInUse = true;
  return 1;
}

void ScreenBufferEnd() {
  screen::ScreenState& state = State();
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

Surface* TargetSelect(int32_t n) {
  screen::ScreenState& state = State();
  if (n == -1) {
    state.target = state.open ? &state.backBuffer : nullptr;
    return state.target;
  }
  sprites::SpriteEntry* e = sprites::Entry(n);
  if (e && e->surface && !e->surface->isBlock) state.target = e->surface.get();
  return state.target;
}

DrawContext* ScreenDrawContext() {
  screen::ScreenState& state = State();
  Surface& back = state.backBuffer;
  if (back.contextOut) return nullptr;
  if (!state.open || !back.HasPixels()) return nullptr;
  return HandOutContext(back, &ScreenDrawContextRelease, state.screenDepth, &state.backBufferContext);
}

void ScreenDrawContextRelease() { State().backBuffer.contextOut = false; }
