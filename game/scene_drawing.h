// The pieces of the playing screen that the scene and the animations both draw.
#pragma once

#include <cstdint>

#include "game/game_state.h"

namespace scene_drawing {

// Positions derived from the hub table may come from a loaded file with any 32-bit values; they are
// computed in 64 bits and clamped to this range, which lies far off the screen yet leaves room for
// the runtime to add a sprite's or a line's extent without overflowing.
constexpr int64_t kPositionLimit = int64_t(1) << 30;
int32_t ClampPosition(int64_t value);

// The hub point of `wheel`, or false when the wheel names no entry of the hub table.
bool HubPoint(const GameState& state, int32_t wheel, int64_t* hx, int64_t* hy);

// Front colour from three draws: blue, then green, then red.
void SetRandomFrontColour();
// Sprites 1 to 4 on the four outer hub squares, placed from the layout centre.
void DrawHubSprites(const GameState& state);

// Which of the sixteen outer cells DrawCells draws.
enum class Cells {
  kAll,
  kVisibleWheels,  // those of the wheels whose wheelVisible entry is 1
  kAllButCentre,   // the twelve that do not form the centre wheel
  kCentreOnly,     // the four that form the centre wheel
};
// Those outer cells at their layout positions, in the drawing order.
void DrawCells(const GameState& state, Cells which);
// Four tiles on their diagonal paths at offset `d` around the hub point: top, right, bottom, left.
void DrawMovingTiles(int64_t hx, int64_t hy, int32_t d, const int32_t colours[4]);

}  // namespace scene_drawing
