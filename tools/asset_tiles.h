// The four colour tiles: a bevelled plate in the colour with its own raised sign on it.
#pragma once

#include "tools/asset_canvas.h"
#include "tools/asset_geometry.h"

namespace assets {

// Colour ids as the game numbers them.
enum TileColour { kBlue = 1, kBrown = 2, kYellow = 3, kRed = 4 };

// The plain colour of each tile's face, also used for the banner's letters.
Colour TileBase(TileColour colour);

// One sample of a size x size tile at point p (pixels from the tile's top-left corner).
Sample TileSample(TileColour colour, double size, Vec2 p);

// A whole tile of size x size pixels, transparent round its rounded corners.
Canvas PaintTile(TileColour colour, int size);

}  // namespace assets
