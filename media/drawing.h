// The drawing state: the surface a drawing writes to, its colours and cursor, and the rendered texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "media/platform/font/font.h"
#include "media/pixel_mask.h"
#include "media/surface.h"

namespace drawing {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// A rendered text, with its pixels in the colours it was last drawn in: a frame draws its texts again
// in the same colours, so most draws are a copy of rows.
struct RenderedText {
  font::Mask mask;
  std::vector<uint16_t> pixels;
  uint32_t back = 0, front = 0;
  // The bounding box of the mask's pixels of any coverage, from its top left: the only pixels whose
  // colour the text colour decides.
  PixelArea ink;
};

// Looked up by the text as drawn, so a frame's texts are found without building strings.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct DrawingState {
  // A drawing is begun; `surface` is where it writes, null once that surface went away.
  bool begun = false;
  Surface* surface = nullptr;
  int32_t kind = 0;
  void (*release)() = nullptr;
  uint32_t ticket = 0;  // the surface's context ticket when the drawing began (kind 7)
  uint32_t penColour = kBlack;
  uint32_t textColour = kBlack;
  uint32_t backColour = kWhite;
  int64_t cursorX = 0;
  int64_t cursorY = 0;
  std::unordered_map<std::string, RenderedText, TextHash, std::equal_to<>> textCache;
};

// A surface is going away: a drawing begun on it stops writing to it.
void ForgetSurface(const Surface* surface);

// The pixels of the line from (x, y) by (dx, dy), its end point left out, inside `clip` and the surface.
void PlotLine(Surface& s, int64_t x, int64_t y, int64_t dx, int64_t dy, uint16_t colour, const PixelArea& clip);
// Sets to `value` the bytes of `mask` at the pixels PlotLine draws of the same line inside its area.
void MarkLine(PixelMask& mask, int64_t x, int64_t y, int64_t dx, int64_t dy, uint8_t value);
// Appends to `out` the rectangles that hold the line's pixels inside `clip`: one for each band of
// `band` columns (rows, for a line steeper than 45 degrees) of the frame, so that the rectangles of
// lines a pixel apart meet in a band but those of different bands never overlap.
void LineColumns(int64_t x, int64_t y, int64_t dx, int64_t dy, int32_t band, const PixelArea& clip,
                 std::vector<PixelArea>* out);
// The size of the box `text` (Windows-1252) is drawn in; false if it cannot be drawn.
bool TextSize(std::string_view text, int32_t* width, int32_t* height);
// The rectangle of that box, from its top left, outside which the text colour changes no pixel (they
// are the box's colour); false if the text cannot be drawn.
bool TextInk(std::string_view text, PixelArea* ink);
// The text on its opaque box in the colours 0x00BBGGRR, top left at (left, top), inside `clip`.
void DrawText(Surface& s, std::string_view text, int64_t left, int64_t top, uint32_t back, uint32_t front,
              const PixelArea& clip);

}  // namespace drawing
