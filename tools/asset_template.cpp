// The template picture: the solved board in miniature, the plus of five wheels in their colours.
#include "tools/asset_template.h"

#include <cmath>

#include "tools/asset_geometry.h"
#include "tools/asset_tiles.h"

namespace assets {
namespace {

// The board on a 7 x 7 grid of cells: the hub of each outer wheel and the colour its hub and four
// neighbours show when solved. The centre square (3, 3) stays empty, as on the board.
struct Wheel {
  int column, row;
  TileColour colour;
};
constexpr Wheel kWheels[] = {{3, 1, kBlue}, {5, 3, kBrown}, {3, 5, kYellow}, {1, 3, kRed}};

// The colour of the solved board at a grid square, or 0 for an empty square.
int ColourAt(int column, int row) {
  for (const Wheel& w : kWheels) {
    const int dc = column - w.column, dr = row - w.row;
    if (std::abs(dc) + std::abs(dr) <= 1) return w.colour;
  }
  return 0;
}

}  // namespace

Canvas PaintTemplate() {
  Canvas c(kTemplateSize, kTemplateSize);
  c.Render(6, [](double x, double y) -> Sample {
    const int column = int(x) / kTemplateCell, row = int(y) / kTemplateCell;
    const int colour = ColourAt(column, row);
    if (colour == 0) return {};
    return TileSample(TileColour(colour), kTemplateCell,
                      {x - column * kTemplateCell, y - row * kTemplateCell});
  });
  return c;
}

}  // namespace assets
