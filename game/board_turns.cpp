// The turns as the game performs them: sound, cell moves, recount.
#include "game/board_rules.h"
#include "game/game.h"
#include "media/interface.h"

void Game::TurnOuterWheel() {
  SoundPlay(SOUND_TURN, 0);
  board_rules::RotateRow(state.board, state.selectedWheel);
  CountSolved();
}

void Game::TurnCentreWheel() {
  SoundPlay(SOUND_TURN, 0);
  board_rules::RotateCentre(state.board);
  CountSolved();
}

void Game::CountSolved() { state.solvedCount = board_rules::CountSolvedCells(state.board); }
