// Screen and window: the runtime composes every frame into its own RGB565 back buffer; the platform
// presents it.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "media/drawing.h"
#include "media/frame_record.h"
#include "media/interface.h"
#include "media/formats/pixel_format.h"
#include "media/platform/platform.h"
#include "media/runtime.h"
#include "media/formats/text_encoding.h"

namespace screen {
namespace {

ScreenState& State() { return runtime::Get().screen; }

// The part of the rectangle from (x0, y0) to (x1, y1), exclusive, that lies on `t`.
PixelArea ClippedSpan(const Surface& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return Clipped(std::max<int64_t>(x0, 0), std::max<int64_t>(y0, 0), std::min<int64_t>(x1, t.width),
                 std::min<int64_t>(y1, t.height), t.Whole());
}

void DropPixels(Surface& s) {
  s.pixels.clear();
  s.pixels.shrink_to_fit();
  s.width = 0;
  s.height = 0;
  s.contextOut = false;
}

// A fresh record: the back buffer is black, as after no operation over a black frame, and the platform
// has still to be given all of it.
void ResetRecord(ScreenState& state) {
  state.frameOps.Clear();
  state.shownOps.Clear();
  state.deferredOps.Clear();
  state.deferred = false;
  state.frameDrawn = state.composeWhole;
  state.frameUndescribed = false;
  state.shownDescribed = true;
  state.unshown.clear();
  state.unshownTight = false;
}

// Whether operations onto `t` are recorded rather than drawn.
bool Recorded(const Surface& t) {
  const ScreenState& state = State();
  return &t == &state.backBuffer && t.HasPixels();
}

// Everything recorded goes into the back buffer, and the record starts again empty: what the back
// buffer holds is then more than the record describes, so this frame is handed on whole.
void ComposeAndStartAgain(ScreenState& state) {
  ComposeNow();
  state.frameOps.Clear();
  state.frameUndescribed = true;
}

void Record(const frame_record::Op& op, std::string_view text = {}) {
  ScreenState& state = State();
  if (op.bounds.Empty()) return;
  if (state.frameOps.Ops().size() >= kMaxRecordedOps) ComposeAndStartAgain(state);
  const frame_record::Op& added = state.frameOps.Add(op, text);
  if (state.frameDrawn) frame_record::DrawOp(state.frameOps, added, state.backBuffer, state.backBuffer.Whole());
}

// `op` onto `t`: recorded on the back buffer, drawn at once anywhere else.
void Put(Surface& t, const frame_record::Op& op, std::string_view text = {}) {
  if (Recorded(t)) {
    Record(op, text);
    return;
  }
  BeforeChange(t);
  frame_record::DrawOp(op, text, t, t.Whole());
}

// Brings the back buffer up to the frame of `ops` and notes where it changed. Where its operations
// match the last frame's nothing is drawn; the rest is drawn again from all of them, unless `drawn`
// (they are in it already). An `undescribed` frame, or one after such, is handed on whole.
void SettleList(frame_record::OpList& ops, bool drawn, bool undescribed) {
  ScreenState& state = State();
  Surface& back = state.backBuffer;
  std::vector<PixelArea>& changed = state.changedScratch;
  changed.clear();
  bool tight = false;
  if (state.composeWhole || undescribed || !state.shownDescribed) {
    changed.push_back(back.Whole());
  } else {
    // Sprites of operations not drawn yet have not changed since (or they would have been drawn).
    frame_record::ChangedAreas(state.shownOps, ops, back.width, back.height, &changed, &state.areaScratch,
                               drawn ? nullptr : &back);
    tight = state.areaScratch.tight;
  }
  if (!drawn) frame_record::DrawListIn(ops, back, changed);
  // The changed areas do not overlap; with nothing unshown (the frame after a present) they are what is.
  if (state.unshown.empty()) {
    state.unshown.assign(changed.begin(), changed.end());
    state.unshownTight = tight;
  } else {
    for (const PixelArea& a : changed) frame_record::AddArea(a, back.width, back.height, &state.unshown);
    state.unshownTight = false;
  }
  state.shownDescribed = !undescribed;
  state.shownOps.Swap(ops);
  ops.Clear();
}

// A frame that starts by covering the whole frame is the same whatever lay below it.
bool StandsAlone(const frame_record::OpList& ops) {
  const Surface& back = State().backBuffer;
  return !ops.Empty() && ops.Ops().front().kind == frame_record::Op::Kind::kClear &&
         ops.Ops().front().bounds == back.Whole();
}

// The frame put aside by a flip that presented nothing goes into the back buffer now.
void SettleDeferred() {
  ScreenState& state = State();
  if (!state.deferred) return;
  state.deferred = false;
  SettleList(state.deferredOps, /*drawn=*/false, /*undescribed=*/false);
}

// The frame just finished: into the back buffer, or, when it is not presented and stands alone, put
// aside until something reads the back buffer. A later frame that stands alone replaces it unseen.
void Settle(bool presenting) {
  ScreenState& state = State();
  if (!state.backBuffer.HasPixels()) {
    state.frameOps.Clear();
    state.deferredOps.Clear();
    state.deferred = false;
    return;
  }
  const bool alone = !state.frameDrawn && !state.frameUndescribed && !state.composeWhole && StandsAlone(state.frameOps);
  if (alone) {
    state.deferred = false;
    state.deferredOps.Clear();
  } else {
    SettleDeferred();
  }
  if (alone && !presenting) {
    state.deferredOps.Swap(state.frameOps);
    state.frameOps.Clear();
    state.deferred = true;
  } else {
    SettleList(state.frameOps, state.frameDrawn, state.frameUndescribed);
  }
  state.frameUndescribed = false;
  state.frameDrawn = state.composeWhole;
}

}  // namespace

void ForgetTarget(const Surface* surface) {
  ScreenState& state = State();
  if (state.bufferSurface.get() == surface) state.bufferInUse = false;
  if (state.target == surface) TargetSelect(-1);
}

uint64_t NewStamp() { return State().nextStamp++; }

void ComposeNow() {
  ScreenState& state = State();
  SettleDeferred();
  // With nothing recorded yet the back buffer is exact, and the frame can still be drawn lazily.
  if (state.frameDrawn || state.frameOps.Empty()) return;
  state.frameDrawn = true;
  if (state.backBuffer.HasPixels())
    frame_record::DrawList(state.frameOps, state.backBuffer, state.backBuffer.Whole());
}

void BeforeChange(Surface& s) {
  ScreenState& state = State();
  if (&s == &state.backBuffer) return;
  if (state.deferred && state.deferredOps.Reads(s)) SettleDeferred();
  if (!state.frameDrawn && state.frameOps.Reads(s)) ComposeNow();
  s.stamp = NewStamp();
}

void PutBlit(const Surface& sprite, Surface& t, int32_t x, int32_t y) {
  frame_record::Op op{.kind = frame_record::Op::Kind::kBlit, .source = &sprite, .stamp = sprite.stamp,
                      .key = sprite.colourKey, .x = x, .y = y,
                      .bounds = Clipped(0, 0, t.width, t.height, {x, y, sprite.width, sprite.height})};
  if (sprite.contextOut && Recorded(t)) {
    // Its pixels may change through the context at any time: drawn now, and never taken for the same
    // content as another blit.
    ComposeNow();
    op.stamp = NewStamp();
  }
  Put(t, op);
}

void PutLine(Surface& t, int64_t x, int64_t y, int64_t dx, int64_t dy, uint16_t colour) {
  const int64_t x0 = std::min(x, x + dx), x1 = std::max(x, x + dx), y0 = std::min(y, y + dy), y1 = std::max(y, y + dy);
  // A line of no length draws nothing.
  const PixelArea bounds = dx == 0 && dy == 0 ? PixelArea{} : ClippedSpan(t, x0, y0, x1 + 1, y1 + 1);
  const frame_record::Op op{
      .kind = frame_record::Op::Kind::kLine, .x = x, .y = y, .dx = dx, .dy = dy, .colour = colour, .bounds = bounds};
  Put(t, op);
}

void PutText(Surface& t, std::string_view text, int64_t x, int64_t y, int32_t width, int32_t height, uint32_t back,
             uint32_t front) {
  Put(t,
      {.kind = frame_record::Op::Kind::kText, .x = x, .y = y, .colour = front, .back = back,
       .bounds = ClippedSpan(t, x, y, x + width, y + height)},
      text);
}

const Surface& ComposedBackBuffer() {
  ComposeNow();
  return State().backBuffer;
}

void SetComposeWhole(bool whole) {
  ScreenState& state = State();
  if (whole == state.composeWhole) return;
  ComposeNow();
  state.composeWhole = whole;
  state.frameDrawn = true;
  state.frameUndescribed = true;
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
  screen::ResetRecord(state);
  state.unshown.push_back(state.backBuffer.Whole());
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
  screen::Put(*t, {.kind = frame_record::Op::Kind::kClear, .colour = pixel::ScreenColour16(r, g, b), .bounds = t->Whole()});
}

Surface* ScreenFlip() {
  screen::ScreenState& state = State();
  HonourCloseRequest();
  ScreenDrawContextRelease();
  TargetSelect(-1);
  platform::Platform& p = platform::Get();
  state.windowActive = p.PumpWindowEvents() && state.open;
  screen::Settle(state.windowActive);
  if (state.windowActive) {
    std::vector<platform::FrameArea>& changed = state.presentScratch;
    changed.clear();
    for (const PixelArea& a : state.unshown) changed.push_back({a.x, a.y, a.w, a.h, state.unshownTight});
    p.Present(state.backBuffer.pixels.data(), state.backBuffer.width, state.backBuffer.height, changed);
    state.unshown.clear();
  } else {
    p.WaitWhileInactive();
  }
  return state.open ? &state.backBuffer : nullptr;
}

void ScreenClose() {
  screen::ScreenState& state = State();
  // Nothing recorded is drawn any more: the back buffer goes away below.
  screen::ResetRecord(state);
  state.frameDrawn = true;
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
      buffer->stamp = screen::NewStamp();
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
  screen::Record({.kind = frame_record::Op::Kind::kBufferEnd, .source = &src, .stamp = src.stamp, .bounds = dst.Whole()});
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
