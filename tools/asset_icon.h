// The game's icon: its four colour tiles in a square, clockwise from the top left as a wheel turns.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/asset_canvas.h"

namespace assets {

// The sizes of the icon theme's PNG files, in pixels; the window icon is kWindowIconSize.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
inline constexpr int kWindowIconSize = 64;

Canvas PaintIcon(int size);

// A PNG file of the picture (0xAARRGGBB, top row first) as 8-bit RGBA; empty if libpng fails.
std::vector<uint8_t> EncodePng(const bmp_file::Picture& picture);

}  // namespace assets
