// Level scramble and progression (placeholder).
#include "game/game.h"

void Game::ScrambleLevel() { state.level += 1; }
void Game::LevelStartCheck() {
  if (state.level == 0) ScrambleLevel();
}
void Game::SolvedCheck() {}
