// The puzzle's identifiers, the board and the game's variables.
#pragma once

#include <array>
#include <cstdint>

// Wheel ids, which are also the board's rows.
enum WheelId : int32_t { kWheelTop = 1, kWheelRight, kWheelBottom, kWheelLeft, kWheelCentre };

// Sprites: the banner, the colours 1 blue, 2 brown, 3 yellow, 4 red (a colour id is the sprite that
// shows it), the template.
constexpr int32_t SPRITE_BANNER = 0;
constexpr int32_t SPRITE_TEMPLATE = 5;
// The slots the game's images take, from 0; sprites of the game's own making come after them.
constexpr int32_t kGameImageCount = SPRITE_TEMPLATE + 1;
constexpr int32_t SOUND_TURN = 1;
constexpr int32_t SOUND_SOLVED = 2;

// Rows are wheels, columns cells (1 top, 2 right, 3 bottom, 4 left, 5 scratch); row 0 and column 0 unused.
using Board = std::array<std::array<int32_t, 6>, 6>;

// Centre point of each wheel's hub square; entries 1 to 5 are used.
struct HubTable {
  std::array<int32_t, 6> hubX{};
  std::array<int32_t, 6> hubY{};
};

struct GameState {
  Board board{};
  int32_t selectedWheel = 0;
  int32_t level = 0;
  int32_t solvedCount = 0;
  int32_t solvedFrames = 0;
  int32_t turnStep = 0;
  std::array<int32_t, 5> wheelVisible{};  // entries 1 to 4
  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t scrambleStep = 0;
  int32_t lastScramblePick = 0;
  HubTable hubTable;
};
