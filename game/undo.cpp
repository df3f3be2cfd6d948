// Undo: the player's last turn of a level shown backwards, then the board it started from, counted off the moves.
#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "game/scene_drawing.h"
#include "media/interface.h"

namespace {

// The forward turns' frames: the outer wheel's at offsets 3, 5, ..., 49 and the centre's at 0, 2, ..., 48,
// each after 20 ms. The reversed turns run the same offsets the other way.
constexpr int32_t kFrameDelayMs = 20;
constexpr int32_t kOuterFirstOffset = 3;
constexpr int32_t kOuterLastOffset = 49;
constexpr int32_t kCentreLastOffset = 48;

}  // namespace

using scene_drawing::Cells;

void Game::UndoTurn() {
  // A turn still animating is the last one as soon as it ends: the undo waits for it, as Space's
  // next turn would.
  if (state.turnStep != 0) {
    ++undosWaiting;
    return;
  }
  ReverseLastTurn();
}

void Game::RunWaitingUndo() {
  if (undosWaiting == 0 || state.turnStep != 0) return;
  --undosWaiting;
  ReverseLastTurn();
}

void Game::ReverseLastTurn() {
  if (turnsThisLevel.empty()) return;
  const TurnMade turn = turnsThisLevel.back();
  turnsThisLevel.pop_back();
  if (turn.centre) ReverseCentreTurn(turn);
  else ReverseOuterTurn(turn);
  // The board given back is counted as every turn's board is, so an undo can solve the level.
  state.board = turn.before;
  SoundPlay(SOUND_TURN, 0);
  CountSolved();
  // As after a forward centre turn, the frame shown before the next scene is the whole board.
  if (turn.centre) DrawTurnedCentre();
}

void Game::ForgetTurns() {
  turnsThisLevel.clear();
  undosWaiting = 0;
}

void Game::ReverseOuterTurn(const TurnMade& turn) {
  const int32_t w = turn.wheel;
  int32_t colours[4] = {};
  if (w >= kWheelTop && w <= kWheelCentre)
    for (size_t c = 0; c < 4; ++c) colours[c] = turn.before[size_t(w)][c + 1];
  const bool outer = w >= kWheelTop && w <= kWheelLeft;
  // Each frame as the forward turn composes it in a pass: the scene without the wheel's cells, then the
  // tiles. The last frame stays in the back buffer for the next pass to present, as the forward turn's
  // last frame does.
  if (outer) state.wheelVisible[size_t(w)] = 0;
  for (int32_t d = kOuterLastOffset; d >= kOuterFirstOffset; d -= 2) {
    if (d != kOuterLastOffset) Present();
    DrawSceneBackground(Marker::kShown);
    scene_drawing::DrawCells(state, Cells::kVisibleWheels);
    scene_drawing::DrawHubSprites(state);
    DelayMs(kFrameDelayMs);
    DrawTurningTiles(w, d, colours);
  }
  if (outer) state.wheelVisible[size_t(w)] = 1;
}

void Game::ReverseCentreTurn(const TurnMade& turn) {
  const Board& b = turn.before;
  const int32_t colours[4] = {b[1][3], b[2][4], b[3][1], b[4][2]};
  // The scene this pass composed shows the turned centre; the frames show the centre's cells moving.
  DrawSceneBackground(Marker::kLeftOut);
  scene_drawing::DrawCells(state, Cells::kAllButCentre);
  for (int32_t s = kCentreLastOffset; s >= 0; s -= 2) {
    DelayMs(kFrameDelayMs);
    DrawTurningTiles(kWheelCentre, s, colours);
    scene_drawing::DrawHubSprites(state);
    Present();
    DrawSceneBackground(Marker::kLeftOut);
    scene_drawing::DrawCells(state, Cells::kAllButCentre);
  }
}
