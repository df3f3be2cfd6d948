// Undo and redo: the player's last turn of a level shown backwards and the board given back, or made again.
#include <cstddef>
#include <cstdint>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/scene_drawing.h"
#include "game/turn_frames.h"
#include "media/interface.h"

// An undone turn runs the forward turn's frames the other way; a redone one runs them forwards again.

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
  turnsUndone.push_back(turn);
  ClearHint();
  if (turn.centre) ShowCentreTurn(turn, Direction::kBackwards);
  else ShowOuterTurn(turn, Direction::kBackwards);
  // The board given back is counted as every turn's board is, so an undo can solve the level.
  state.board = turn.before;
  SoundPlay(SOUND_TURN, 0);
  CountSolved();
  // As after a forward centre turn, the frame shown before the next scene is the whole board.
  if (turn.centre) DrawTurnedCentre();
}

void Game::RedoTurn() {
  // A turn under way clears what could be redone once it is made, so there is nothing to redo.
  if (turnsUndone.empty() || state.turnStep != 0 || undosWaiting != 0) return;
  const TurnMade turn = turnsUndone.back();
  turnsUndone.pop_back();
  ClearHint();
  // Nothing but undo and redo has changed the board since the undo, so it is the turn's board before.
  state.board = turn.before;
  if (turn.centre) ShowCentreTurn(turn, Direction::kForwards);
  else ShowOuterTurn(turn, Direction::kForwards);
  if (turn.centre) board_rules::RotateCentre(state.board);
  else board_rules::RotateRow(state.board, turn.wheel);
  turnsThisLevel.push_back(turn);
  // Counted as the turn itself was, so a redo can solve the level.
  SoundPlay(SOUND_TURN, 0);
  CountSolved();
  if (turn.centre) DrawTurnedCentre();
}

void Game::ForgetTurns() {
  turnsThisLevel.clear();
  turnsUndone.clear();
  undosWaiting = 0;
  ClearHint();
  hintWaiting = false;
}

void Game::ShowOuterTurn(const TurnMade& turn, Direction direction) {
  const int32_t w = turn.wheel;
  int32_t colours[4] = {};
  if (w >= kWheelTop && w <= kWheelCentre)
    for (size_t c = 0; c < 4; ++c) colours[c] = turn.before[size_t(w)][c + 1];
  const bool outer = w >= kWheelTop && w <= kWheelLeft;
  // Each frame as the forward turn composes it in a pass: the scene without the wheel's cells, then the
  // tiles. The last frame stays in the back buffer for the next pass to present, as the forward turn's
  // last frame does.
  if (outer) state.wheelVisible[size_t(w)] = 0;
  const bool forwards = direction == Direction::kForwards;
  for (int32_t i = 0; i <= (turn_frames::kOuterLast - turn_frames::kOuterFirst) / 2; ++i) {
    if (i != 0) Present();
    DrawSceneBackground(Marker::kShown);
    scene_drawing::DrawCells(state, Cells::kVisibleWheels);
    scene_drawing::DrawHubSprites(state);
    DelayMs(turn_frames::kDelayMs);
    DrawTurningTiles(w, forwards ? turn_frames::kOuterFirst + 2 * i : turn_frames::kOuterLast - 2 * i, colours);
  }
  if (outer) state.wheelVisible[size_t(w)] = 1;
}

void Game::ShowCentreTurn(const TurnMade& turn, Direction direction) {
  const Board& b = turn.before;
  const int32_t colours[4] = {b[1][3], b[2][4], b[3][1], b[4][2]};
  // The scene this pass composed shows the centre's cells; the frames show them moving.
  DrawSceneBackground(Marker::kLeftOut);
  scene_drawing::DrawCells(state, Cells::kAllButCentre);
  AnimateCentreFrames(kWheelCentre, colours, /*backwards=*/direction != Direction::kForwards);
}
