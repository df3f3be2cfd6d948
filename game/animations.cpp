// Wheel animations (placeholder).
#include "game/game.h"

void Game::AnimateCentreTurn() {}
void Game::AnimateOuterTurnStep() {
  state.turnStep += 2;
  if (state.turnStep > 47) {
    state.turnStep = 0;
    TurnOuterWheel();
  }
}
