// Drawing on the screen: lines and texts written straight into a surface's RGB565 pixels, with the
// cursor, pen and colour rules of a device context.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "media/interface.h"
#include "media/formats/pixel_format.h"
#include "media/platform/font/font.h"
#include "media/runtime.h"
#include "media/formats/text_encoding.h"

namespace drawing {
namespace {

// Distinct texts kept rendered; the game shows a few dozen, a long run adds one per level number.
constexpr size_t kCachedTexts = 256;

DrawingState& State() { return runtime::Get().drawing; }

// Whether the context this drawing began on is still out. It may have been given back early
// (ScreenFlip takes the back buffer's back before presenting) and even handed out again since.
bool OwnContextOut() {
  const DrawingState& state = State();
  const Surface* s = state.surface;
  return state.begun && s && s->contextOut && s->contextTicket == state.ticket;
}

// The pixels the current drawing may write, or null.
Surface* Canvas() {
  const DrawingState& state = State();
  Surface* s = state.surface;
  if (!state.begun || !s || !s->HasPixels()) return nullptr;
  if (state.kind == 7 && !OwnContextOut()) return nullptr;
  return s;
}

using U128 = unsigned __int128;

// The minor-axis offset of step i: i * minor / major rounded to nearest, halves toward the start,
// which is what Bresenham's integer decision variable picks.
int64_t MinorStep(int64_t i, int64_t minor, int64_t major) {
  // Below 2^30 steps, as for every line the game draws, the terms fit 64 bits. The 128-bit division,
  // several times slower, is kept for lines whose step count and extents may reach 2^32.
  if (major < (int64_t(1) << 30)) return (2 * i * minor + major - 1) / (2 * major);
  return int64_t((U128(2) * U128(i) * U128(minor) + U128(major) - 1) / (U128(2) * U128(major)));
}

// The first step in [lo, hi) whose minor offset reaches m, or hi; offsets never decrease along a line.
int64_t FirstStepReaching(int64_t m, int64_t lo, int64_t hi, int64_t minor, int64_t major) {
  // Where the terms fit 64 bits, as for every line the game draws: MinorStep(i) >= m exactly when
  // 2 i minor + major - 1 >= 2 major m, which one division answers; a line with no minor extent stays
  // at offset 0. Other lines are searched step by step in halves.
  if (major < (int64_t(1) << 30) && m > -(int64_t(1) << 31) && m < (int64_t(1) << 31)) {
    if (minor == 0) return m <= 0 ? lo : hi;
    const int64_t need = 2 * major * m - major + 1;
    return std::clamp(need <= 0 ? int64_t(0) : (need + 2 * minor - 1) / (2 * minor), lo, hi);
  }
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (MinorStep(mid, minor, major) >= m) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

RenderedText* Rendered(std::string_view text) {
  auto& textCache = State().textCache;
  const auto hit = textCache.find(text);
  if (hit != textCache.end()) return &hit->second;
  if (!font::Open()) return nullptr;
  RenderedText r;
  if (!font::Render(text_encoding::Cp1252ToUtf8(text), &r.mask)) return nullptr;
  const font::Mask& m = r.mask;
  int32_t x0 = m.width, x1 = -1, y0 = m.height, y1 = -1;
  for (int32_t y = 0; y < m.height; ++y)
    for (int32_t x = 0; x < m.width; ++x)
      if (m.coverage[size_t(y) * size_t(m.width) + size_t(x)]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 >= 0) r.ink = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  if (textCache.size() >= kCachedTexts) textCache.clear();
  return &textCache.emplace(std::string(text), std::move(r)).first->second;
}

// The text's n pixels from their coverage, between back (coverage 0) and front (coverage 255) channel by
// channel as RGB565: (back (255 - c) + front c + 127) / 255. The sum fits 16 bits and the division is
// (x + 1 + (x >> 8)) >> 8, exact for every such sum, so the loop runs in 16-bit vector lanes: a text
// in a new colour every frame (the level line at rest) costs a pass over its pixels, not a table.
__attribute__((target_clones("avx2", "default"))) void ShadePixels(const uint8_t* coverage, size_t n, uint32_t back,
                                                                    uint32_t front, uint16_t* out) {
  const uint16_t br = back & 0xFF, bg = back >> 8 & 0xFF, bb = back >> 16 & 0xFF;
  const uint16_t fr = front & 0xFF, fg = front >> 8 & 0xFF, fb = front >> 16 & 0xFF;
  const auto channel = [](uint16_t b, uint16_t f, uint16_t c) {
    const uint16_t x = uint16_t(b * uint16_t(255 - c) + f * c + 127);
    return uint16_t(uint16_t(x + 1 + (x >> 8)) >> 8);
  };
  for (size_t i = 0; i < n; ++i) {
    const uint16_t c = coverage[i];
    const uint16_t r = channel(br, fr, c), g = channel(bg, fg, c), b = channel(bb, fb, c);
    out[i] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
  }
}

// The text's pixels in the given back and text colours.
const std::vector<uint16_t>& Shaded(RenderedText& t, uint32_t back, uint32_t front) {
  if (t.pixels.size() == t.mask.coverage.size() && t.back == back && t.front == front) return t.pixels;
  t.pixels.resize(t.mask.coverage.size());
  ShadePixels(t.mask.coverage.data(), t.pixels.size(), back, front, t.pixels.data());
  t.back = back;
  t.front = front;
  return t.pixels;
}

}  // namespace

namespace {

// Calls `put(x, y)` for the pixels of steps 0 to max(|dx|, |dy|) - 1 of the line from (x0, y0) by
// (dx, dy) that lie inside `box`: one walk for drawing a line and for marking where it draws, so both
// take the same pixels. The visible steps are found first, so a line from far outside costs only what
// shows.
template <typename Put>
void ForEachLinePixel(int64_t x0, int64_t y0, int64_t dx, int64_t dy, const PixelArea& box, Put&& put) {
  if (box.Empty()) return;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  if (major == 0) return;
  const int64_t p0 = xMajor ? x0 : y0, q0 = xMajor ? y0 : x0;
  const int64_t sp = (xMajor ? dx : dy) < 0 ? -1 : 1, sq = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t pA = xMajor ? box.x : box.y, pB = pA + (xMajor ? box.w : box.h);
  const int64_t qA = xMajor ? box.y : box.x, qB = qA + (xMajor ? box.h : box.w);
  // Steps whose major coordinate p0 + sp * i lies in [pA, pB).
  int64_t lo = 0, hi = major;
  if (sp > 0) {
    lo = std::max(lo, pA - p0);
    hi = std::min(hi, pB - p0);
  } else {
    lo = std::max(lo, p0 - pB + 1);
    hi = std::min(hi, p0 - pA + 1);
  }
  if (lo >= hi) return;
  // Minor offsets m whose coordinate q0 + sq * m lies in [qA, qB).
  const int64_t mLo = sq > 0 ? qA - q0 : q0 - qB + 1;
  const int64_t mHi = sq > 0 ? qB - q0 : q0 - qA + 1;
  const int64_t first = FirstStepReaching(mLo, lo, hi, minor, major);
  const int64_t end = FirstStepReaching(mHi, first, hi, minor, major);
  for (int64_t i = first; i < end; ++i) {
    const int64_t p = p0 + sp * i, q = q0 + sq * MinorStep(i, minor, major);
    put(xMajor ? p : q, xMajor ? q : p);
  }
}

}  // namespace

void PlotLine(Surface& s, int64_t x0, int64_t y0, int64_t dx, int64_t dy, uint16_t colour, const PixelArea& clip) {
  ForEachLinePixel(x0, y0, dx, dy, Intersection(s.Whole(), clip),
                   [&](int64_t x, int64_t y) { s.Row(int32_t(y))[x] = colour; });
}

void MarkLine(PixelMask& mask, int64_t x0, int64_t y0, int64_t dx, int64_t dy, uint8_t value) {
  ForEachLinePixel(x0, y0, dx, dy, mask.area, [&](int64_t x, int64_t y) { mask.At(x, y) = value; });
}

void LineColumns(int64_t x0, int64_t y0, int64_t dx, int64_t dy, int32_t band, const PixelArea& clip,
                 std::vector<PixelArea>* out) {
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  if (major == 0 || clip.Empty() || band <= 0) return;
  const int64_t p0 = xMajor ? x0 : y0, q0 = xMajor ? y0 : x0;
  const int64_t sp = (xMajor ? dx : dy) < 0 ? -1 : 1, sq = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t pA = xMajor ? clip.x : clip.y, pB = pA + (xMajor ? clip.w : clip.h);
  // The steps whose major coordinate lies in the clip, as in PlotLine, then one band at a time.
  int64_t lo = sp > 0 ? std::max<int64_t>(0, pA - p0) : std::max<int64_t>(0, p0 - pB + 1);
  const int64_t hi = sp > 0 ? std::min(major, pB - p0) : std::min(major, p0 - pA + 1);
  while (lo < hi) {
    const int64_t p = p0 + sp * lo;
    const int64_t bandStart = p - ((p % band) + band) % band;
    // The last step in this band of major coordinates.
    const int64_t last = std::min(hi - 1, sp > 0 ? lo + (bandStart + band - 1 - p) : lo + (p - bandStart));
    const int64_t qa = q0 + sq * MinorStep(lo, minor, major), qb = q0 + sq * MinorStep(last, minor, major);
    const int64_t pa = p, pb = p0 + sp * last;
    const int64_t x1 = xMajor ? std::min(pa, pb) : std::min(qa, qb), x2 = xMajor ? std::max(pa, pb) : std::max(qa, qb);
    const int64_t y1 = xMajor ? std::min(qa, qb) : std::min(pa, pb), y2 = xMajor ? std::max(qa, qb) : std::max(pa, pb);
    const PixelArea a = Clipped(x1, y1, x2 + 1, y2 + 1, clip);
    if (!a.Empty()) out->push_back(a);
    lo = last + 1;
  }
}

bool TextSize(std::string_view text, int32_t* width, int32_t* height) {
  const RenderedText* r = Rendered(text);
  if (!r) return false;
  *width = r->mask.width;
  *height = r->mask.height;
  return true;
}

bool TextInk(std::string_view text, PixelArea* ink) {
  const RenderedText* r = Rendered(text);
  if (!r) return false;
  *ink = r->ink;
  return true;
}

void DrawText(Surface& s, std::string_view text, int64_t left, int64_t top, uint32_t back, uint32_t front,
              const PixelArea& clip) {
  RenderedText* t = Rendered(text);
  if (!t) return;
  const font::Mask& m = t->mask;
  const PixelArea box = Intersection(s.Whole(), clip);
  const int64_t x0 = std::max<int64_t>(left, box.x), x1 = std::min<int64_t>(left + m.width, int64_t(box.x) + box.w);
  const int64_t y0 = std::max<int64_t>(top, box.y), y1 = std::min<int64_t>(top + m.height, int64_t(box.y) + box.h);
  if (x0 >= x1 || y0 >= y1) return;
  const std::vector<uint16_t>& pixels = Shaded(*t, back, front);
  for (int64_t y = y0; y < y1; ++y) {
    const uint16_t* from = pixels.data() + size_t(y - top) * size_t(m.width) + size_t(x0 - left);
    std::copy(from, from + (x1 - x0), s.Row(int32_t(y)) + x0);
  }
}

void ForgetSurface(const Surface* surface) {
  DrawingState& state = State();
  if (state.surface == surface) state.surface = nullptr;
}

}  // namespace drawing

using drawing::State;

// Every drawing starts from the defaults (DrawBegin sets them), so there is nothing to make ahead.
void DrawInit() {}

Surface* DrawBegin(DrawContext* context) {
  DrawEnd();
  if (!context) return nullptr;
  drawing::DrawingState& state = State();
  state.kind = context->kind;
  state.release = context->release;
  // Kind 1 asks for a window's own device context; the platform's window has none to draw on.
  if (context->kind == 1 || !context->deviceContext) return nullptr;
  state.begun = true;
  state.surface = context->deviceContext;
  state.ticket = state.surface->contextTicket;
  // A fresh device context: cursor at the origin, white behind text, black text, the default pen.
  state.cursorX = state.cursorY = 0;
  state.backColour = drawing::kWhite;
  state.textColour = drawing::kBlack;
  state.penColour = drawing::kBlack;
  return state.surface;
}

void DrawEnd() {
  drawing::DrawingState& state = State();
  if (!state.begun) return;
  // A kind-7 context that already came back has nothing left to give back; calling its release
  // action anyway would give back a context handed out since, to another drawing.
  const bool giveBack = state.kind == 5 || (state.kind == 7 && drawing::OwnContextOut());
  state.begun = false;
  state.surface = nullptr;
  if (giveBack && state.release) state.release();
}

void DrawFrontColor(int32_t r, int32_t g, int32_t b) {
  drawing::DrawingState& state = State();
  if (!state.begun) return;
  state.penColour = state.textColour = pixel::PackColour(r, g, b);
}

void DrawBackColor(int32_t r, int32_t g, int32_t b) {
  drawing::DrawingState& state = State();
  if (state.begun) state.backColour = pixel::PackColour(r, g, b);
}

void DrawMoveTo(int32_t x, int32_t y) {
  drawing::DrawingState& state = State();
  if (!state.begun) return;
  state.cursorX = x;
  state.cursorY = y;
}

void DrawString(std::string_view text) {
  Surface* s = drawing::Canvas();
  if (!s) return;
  // A text ends at its NUL, as every text of the game is NUL-terminated.
  const std::string_view shown = text.substr(0, text.find('\0'));
  int32_t width = 0, height = 0;
  if (!drawing::TextSize(shown, &width, &height)) return;
  drawing::DrawingState& state = State();
  screen::PutText(*s, shown, state.cursorX, state.cursorY, width, height, state.backColour, state.textColour);
  state.cursorX += width;
}

void DrawLine(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  drawing::DrawingState& state = State();
  if (!state.begun) return;
  state.cursorX = x;
  state.cursorY = y;
  if (Surface* s = drawing::Canvas()) screen::PutLine(*s, x, y, dx, dy, pixel::PackedTo565(state.penColour));
  state.cursorX = int64_t(x) + dx;
  state.cursorY = int64_t(y) + dy;
}

void DrawLineColor(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t colour) {
  DrawFrontColor(int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF));
  DrawLine(x, y, dx, dy);
}

bool DrawFontOpen(std::string* why) { return font::Open(why); }
