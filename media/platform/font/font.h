// The default font: DejaVu Sans through fontconfig, rendered as coverage masks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace font {

// A rendered text: one coverage byte (0 = background, 255 = text colour) per pixel.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

// Opens the font once; false if none can be found.
bool Open();
// The font's cell height in pixels.
int CellHeight();
// Renders a UTF-8 text of one line; the mask is the text's width by the cell height.
bool Render(std::string_view utf8, Mask* out);

}  // namespace font
