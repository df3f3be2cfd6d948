// The default font: DejaVu Sans through fontconfig or at its Debian path, rendered as coverage masks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace font {

// A rendered text: one coverage byte (0 = background, 255 = text colour) per pixel.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

// Where the font is looked for: the family through fontconfig, then a file at a fixed place, for a
// system whose fontconfig has no fonts configured.
struct Search {
  std::string family = "DejaVu Sans";
  std::string fallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

// Replaces the search and forgets the font opened so far (tests of a system without the font).
void SetSearch(const Search& search);
// Opens the font once; false if no usable font was found, with the reasons in `why` if given.
bool Open(std::string* why = nullptr);
// The font's cell height in pixels.
int CellHeight();
// Renders a UTF-8 text of one line; the mask is the text's width by the cell height.
bool Render(std::string_view utf8, Mask* out);

// The point size Render uses (the game's text lines); other sizes scale from it.
inline constexpr int kTextPoints = 13;
// The same font at `points` (message boxes drawn at the display's scale): its cell height, and a text
// rendered at that size; 0 and false if the font cannot be opened.
int CellHeightAt(int points);
bool RenderAt(std::string_view utf8, int points, Mask* out);

}  // namespace font
