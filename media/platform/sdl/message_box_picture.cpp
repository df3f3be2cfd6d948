// The message box's layout and pixels: every length is the 800 x 600 design's, times the display's scale.
#include "media/platform/sdl/message_box_picture.h"

#include <algorithm>
#include <cmath>

#include "media/platform/font/font.h"

namespace message_box {
namespace {

// The game's own colours: a ground of dark blue-grey, yellow for what the player acts on, white text.
struct Colours {
  uint32_t ground = 0x202028, captionStrip = 0x3A3A78, text = 0xFFFFFF;
  uint32_t button = 0x3A3A78, buttonEdge = 0xFFFF00, frame = 0x8080A0;
};
constexpr Colours kColour;

// Lengths of the design at scale 1, in pixels.
constexpr int kPadding = 16;
constexpr int kCaptionPadding = 5;
constexpr int kButtonPaddingX = 28;
constexpr int kButtonPaddingY = 6;
constexpr int kButtonMinWidth = 88;
constexpr int kMinWidth = 320;

// The length of `design` pixels at `scale`, at least one pixel.
int Scaled(int design, double scale) { return std::max(1, int(std::lround(design * scale))); }

// Where a UTF-8 character starts: not on a continuation byte.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

class Canvas {
 public:
  explicit Canvas(Picture* p) : p_(p) {}
  void Fill(const Rect& r, uint32_t colour) {
    for (int y = std::max(0, r.y); y < std::min(p_->height, r.y + r.h); ++y)
      for (int x = std::max(0, r.x); x < std::min(p_->width, r.x + r.w); ++x)
        p_->pixels[size_t(y) * size_t(p_->width) + size_t(x)] = colour;
  }
  // A frame `thickness` pixels wide just inside `r`.
  void Edge(const Rect& r, int thickness, uint32_t colour) {
    Fill({r.x, r.y, r.w, thickness}, colour);
    Fill({r.x, r.y + r.h - thickness, r.w, thickness}, colour);
    Fill({r.x, r.y, thickness, r.h}, colour);
    Fill({r.x + r.w - thickness, r.y, thickness, r.h}, colour);
  }
  // The mask's text in `colour` over what is there, its top left at (x0, y0).
  void Text(const font::Mask& m, int x0, int y0, uint32_t colour) {
    for (int y = 0; y < m.height; ++y) {
      const int py = y0 + y;
      if (py < 0 || py >= p_->height) continue;
      for (int x = 0; x < m.width; ++x) {
        const int px = x0 + x;
        const uint32_t cover = m.coverage[size_t(y) * size_t(m.width) + size_t(x)];
        if (px < 0 || px >= p_->width || cover == 0) continue;
        uint32_t& dst = p_->pixels[size_t(py) * size_t(p_->width) + size_t(px)];
        uint32_t mixed = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          const uint32_t under = (dst >> shift) & 0xFF, over = (colour >> shift) & 0xFF;
          mixed |= ((under * (255 - cover) + over * cover + 127) / 255) << shift;
        }
        dst = mixed;
      }
    }
  }

 private:
  Picture* p_;
};

}  // namespace

double ScaleFor(int screenW, int screenH) {
  if (screenW <= 0 || screenH <= 0) return 1;
  return std::min(screenW / 800.0, screenH / 600.0);
}

std::vector<std::string> WrapLines(std::string_view text, int maxWidth,
                                   const std::function<int(std::string_view)>& width) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string_view paragraph = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    std::string line;
    const size_t before = lines.size();
    while (!paragraph.empty()) {
      const size_t space = paragraph.find(' ');
      const std::string_view word = paragraph.substr(0, space);
      const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (width(candidate) <= maxWidth) {
        line = candidate;
      } else if (!line.empty()) {
        lines.push_back(line);
        line.clear();
        continue;  // the same word again, on a line of its own
      } else {
        // One word wider than a line: as many whole characters as fit (at least one), the rest next.
        size_t cut = 1;
        for (size_t n = 1; n <= word.size(); ++n)
          if ((n == word.size() || StartsCharacter(word[n])) && width(word.substr(0, n)) <= maxWidth) cut = n;
        while (cut < word.size() && !StartsCharacter(word[cut])) ++cut;
        lines.emplace_back(word.substr(0, cut));
        paragraph.remove_prefix(cut);
        continue;
      }
      paragraph.remove_prefix(space == std::string_view::npos ? paragraph.size() : space + 1);
    }
    // The last piece of the paragraph; an empty paragraph is an empty line.
    if (!line.empty() || lines.size() == before) lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool Draw(std::string_view captionUtf8, std::string_view textUtf8, double scale, int maxWidth, Picture* out) {
  const int points = Scaled(font::kTextPoints, scale);
  const int cell = font::CellHeightAt(points);
  if (cell <= 0) return false;
  const auto widthOf = [points](std::string_view s) {
    font::Mask m;
    return font::RenderAt(s, points, &m) ? m.width : 0;
  };
  const int pad = Scaled(kPadding, scale);
  const int captionPad = Scaled(kCaptionPadding, scale);
  const int frame = Scaled(1, scale);
  const int textRoom = std::max(1, maxWidth - 2 * pad);
  const std::vector<std::string> lines = WrapLines(textUtf8, textRoom, widthOf);
  int widest = widthOf(captionUtf8);
  for (const std::string& line : lines) widest = std::max(widest, widthOf(line));
  const int okTextWidth = widthOf("OK");
  const int buttonW = std::max(Scaled(kButtonMinWidth, scale), okTextWidth + 2 * Scaled(kButtonPaddingX, scale));
  const int buttonH = cell + 2 * Scaled(kButtonPaddingY, scale);
  const int captionH = cell + 2 * captionPad;

  out->width = std::min(maxWidth, std::max({Scaled(kMinWidth, scale), widest + 2 * pad, buttonW + 2 * pad}));
  out->height = captionH + pad + int(lines.size()) * cell + pad + buttonH + pad;
  out->pixels.assign(size_t(out->width) * size_t(out->height), kColour.ground);
  out->okButton = {(out->width - buttonW) / 2, out->height - pad - buttonH, buttonW, buttonH};

  Canvas canvas(out);
  canvas.Fill({0, 0, out->width, captionH}, kColour.captionStrip);
  font::Mask m;
  if (font::RenderAt(captionUtf8, points, &m)) canvas.Text(m, pad, captionPad, kColour.text);
  int y = captionH + pad;
  for (const std::string& line : lines) {
    if (font::RenderAt(line, points, &m)) canvas.Text(m, pad, y, kColour.text);
    y += cell;
  }
  const Rect& ok = out->okButton;
  canvas.Fill(ok, kColour.button);
  canvas.Edge(ok, Scaled(2, scale), kColour.buttonEdge);
  if (font::RenderAt("OK", points, &m))
    canvas.Text(m, ok.x + (ok.w - m.width) / 2, ok.y + (ok.h - m.height) / 2, kColour.text);
  canvas.Edge({0, 0, out->width, out->height}, frame, kColour.frame);
  return true;
}

}  // namespace message_box
