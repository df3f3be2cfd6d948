// Where the wheels lie around the layout centre: a plus sign of squares, each wheel a hub square with
// its four cells beside it. Drawing, the hub points and the clicks all take their places from here.
#pragma once

#include <cstdint>

namespace wheel_layout {

// The side of a hub's or a cell's square, in pixels.
inline constexpr int32_t kSquare = 50;

struct Offset {
  int32_t dx, dy;
};

// The top-left corner of each wheel's hub square from the layout centre, by wheel id (1 top, 2 right,
// 3 bottom, 4 left, 5 centre; 0 unused). The hub point is the square's middle.
inline constexpr Offset kHubCorner[6] = {{0, 0}, {0, -2 * kSquare}, {2 * kSquare, 0}, {0, 2 * kSquare},
                                         {-2 * kSquare, 0}, {0, 0}};
// Cells 1 to 4 of a wheel (top, right, bottom, left) from its hub square's corner.
inline constexpr Offset kCellBesideHub[5] = {{0, 0}, {0, -kSquare}, {kSquare, 0}, {0, kSquare}, {-kSquare, 0}};

// A cell's top-left corner from the layout centre.
constexpr Offset CellCorner(int32_t wheel, int32_t cell) {
  return {kHubCorner[wheel].dx + kCellBesideHub[cell].dx, kHubCorner[wheel].dy + kCellBesideHub[cell].dy};
}

}  // namespace wheel_layout
