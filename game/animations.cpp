// The turns of the wheels: the blocking centre animation, the outer one of a frame a pass, the board turns.
#include <cstddef>
#include <cstdint>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/scene_drawing.h"
#include "game/turn_frames.h"
#include "media/interface.h"

using scene_drawing::Cells;

void Game::AnimateCentreTurn() {
  const int32_t centreColours[4] = {state.board[1][3], state.board[2][4], state.board[3][1], state.board[4][2]};
  AnimateCentreFrames(state.selectedWheel, centreColours, /*backwards=*/false);
}

void Game::AnimateCentreFrames(int32_t wheel, const int32_t colours[4], bool backwards) {
  for (int32_t i = 0; i <= turn_frames::kCentreLast; i += 2) {
    DelayMs(turn_frames::kDelayMs);
    DrawTurningTiles(wheel, backwards ? turn_frames::kCentreLast - i : i, colours);
    scene_drawing::DrawHubSprites(state);
    Present();

    // The next frame's background; its marker, centre tiles and hubs follow at the top of the loop,
    // or, after the last frame, DrawTurnedCentre completes it.
    DrawSceneBackground(Marker::kLeftOut);
    scene_drawing::DrawCells(state, Cells::kAllButCentre);
  }
}

void Game::DrawTurnedCentre() {
  scene_drawing::DrawCells(state, Cells::kCentreOnly);
  scene_drawing::DrawHubSprites(state);
}

void Game::AnimateOuterTurnStep() {
  state.turnStep += 2;
  // The step follows whatever wheel is selected now, so a selection moved mid-turn carries the
  // animation along; a wheel left behind stays hidden until the end.
  const int32_t w = state.selectedWheel;
  if (w >= kWheelTop && w <= kWheelLeft) state.wheelVisible[size_t(w)] = 0;
  DelayMs(turn_frames::kDelayMs);

  // With the centre selected the tiles are row 5, which belongs to no visible wheel.
  int32_t colours[4] = {};
  if (w >= kWheelTop && w <= kWheelCentre) {
    const auto& row = state.board[size_t(w)];
    for (size_t c = 0; c < 4; ++c) colours[c] = row[c + 1];
  }
  DrawTurningTiles(w, state.turnStep, colours);

  if (state.turnStep > turn_frames::kOuterTurnsPast) {
    state.turnStep = 0;
    for (int32_t v = kWheelTop; v <= kWheelLeft; ++v) state.wheelVisible[size_t(v)] = 1;
    TurnOuterWheel();
  }
}

void Game::DrawTurningTiles(int32_t wheel, int32_t d, const int32_t colours[4]) {
  DrawBegin(ScreenDrawContext());
  scene_drawing::SetRandomFrontColour();
  DrawSelectionMarker();
  DrawEnd();
  int64_t hx = 0, hy = 0;
  if (scene_drawing::HubPoint(state, wheel, &hx, &hy)) scene_drawing::DrawMovingTiles(hx, hy, d, colours);
}

// Both turns keep the board they start from, so that undo can give it back exactly. A new turn ends
// the hint and what could be redone.
void Game::TurnOuterWheel() {
  turnsThisLevel.push_back({state.board, state.selectedWheel, false});
  turnsUndone.clear();
  ClearHint();
  SoundPlay(SOUND_TURN, 0);
  board_rules::RotateRow(state.board, state.selectedWheel);
  CountSolved();
}

void Game::TurnCentreWheel() {
  turnsThisLevel.push_back({state.board, kWheelCentre, true});
  turnsUndone.clear();
  ClearHint();
  SoundPlay(SOUND_TURN, 0);
  board_rules::RotateCentre(state.board);
  CountSolved();
}

void Game::CountSolved() { state.solvedCount = board_rules::CountSolvedCells(state.board); }
