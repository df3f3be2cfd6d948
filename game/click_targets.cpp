// Which wheel a point of the playing screen lies on: each wheel is its hub square and the four tile
// squares beside it, a plus sign of 50-pixel squares.
#include "game/click_targets.h"

#include <cstdint>

#include "game/wheel_layout.h"

namespace click_targets {
namespace {

using wheel_layout::kHubCorner;
using wheel_layout::kSquare;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool OnWheel(const GameState& state, int32_t wheel, int32_t x, int32_t y) {
  if (wheel < kWheelTop || wheel > kWheelCentre) return false;
  const int64_t column = FloorDiv(int64_t(x) - state.centreX - kHubCorner[wheel].dx, kSquare);
  const int64_t row = FloorDiv(int64_t(y) - state.centreY - kHubCorner[wheel].dy, kSquare);
  // The hub and its four neighbours; not the corners between them.
  return (column == 0 && row >= -1 && row <= 1) || (row == 0 && (column == -1 || column == 1));
}

}  // namespace

int32_t WheelAt(const GameState& state, int32_t x, int32_t y, int32_t selected) {
  if (OnWheel(state, selected, x, y)) return selected;
  for (int32_t wheel = kWheelTop; wheel <= kWheelCentre; ++wheel)
    if (OnWheel(state, wheel, x, y)) return wheel;
  return 0;
}

}  // namespace click_targets
