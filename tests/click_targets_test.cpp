// Which wheel a click lands on: every pixel of the frame against the scene's own squares.
#include <gtest/gtest.h>

#include <vector>

#include "game/board_rules.h"
#include "game/click_targets.h"

namespace {

// The playing screen's 50-pixel squares as the scene places them (layout centre 400, 300): each outer
// cell with its wheel, the four hub squares, and the centre's black hub. Cells (1,3), (2,4), (3,1),
// (4,2) also form the centre wheel.
struct Square {
  int x, y;
  std::vector<int> wheels;  // outer wheel first
};
const std::vector<Square>& Squares() {
  static const std::vector<Square> kSquares = {
      {400, 150, {1}},    {450, 200, {1}}, {400, 250, {1, 5}}, {350, 200, {1}},    {500, 250, {2}},
      {550, 300, {2}},    {500, 350, {2}}, {450, 300, {2, 5}}, {400, 450, {3}},    {450, 400, {3}},
      {400, 350, {3, 5}}, {350, 400, {3}}, {300, 250, {4}},    {250, 300, {4}},    {300, 350, {4}},
      {350, 300, {4, 5}}, {400, 200, {1}}, {500, 300, {2}},    {400, 400, {3}},    {300, 300, {4}},
      {400, 300, {5}}};
  return kSquares;
}

TEST(ClickTargets, EveryPixelOfTheFrameGoesToTheWheelWhoseSquareHoldsIt) {
  const GameState state = board_rules::InitialState();
  std::vector<const Square*> at(16 * 12, nullptr);
  for (const Square& s : Squares()) at[size_t(s.y / 50 * 16 + s.x / 50)] = &s;
  int onWheels = 0;
  for (int selected = 1; selected <= 5; ++selected) {
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        const Square* s = at[size_t(y / 50 * 16 + x / 50)];
        int expected = 0;
        if (s) {
          expected = s->wheels[0];
          for (int w : s->wheels) expected = w == selected ? w : expected;
        }
        const int got = click_targets::WheelAt(state, x, y, selected);
        if (got != expected) {
          ADD_FAILURE() << "(" << x << ", " << y << ") with wheel " << selected << " selected: " << got
                        << ", expected " << expected;
          return;
        }
        onWheels += got != 0;
      }
    }
  }
  EXPECT_EQ(onWheels, 5 * 21 * 50 * 50);
}

TEST(ClickTargets, PointsOffTheFrameAndUnknownSelectionsFindNoWheelOrTheirOwn) {
  const GameState state = board_rules::InitialState();
  // A loaded save may select a wheel outside 1 to 5: the click then goes by the squares alone.
  EXPECT_EQ(click_targets::WheelAt(state, 425, 275, 0), 1);
  EXPECT_EQ(click_targets::WheelAt(state, 425, 275, 9), 1);
  EXPECT_EQ(click_targets::WheelAt(state, -1, -1, 5), 0);
  EXPECT_EQ(click_targets::WheelAt(state, INT32_MIN, INT32_MAX, 5), 0);
  EXPECT_EQ(click_targets::WheelAt(state, 799, 599, 1), 0);
}

}  // namespace
