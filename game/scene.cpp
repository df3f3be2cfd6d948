// Scene layout and frame drawing (placeholder).
#include "game/game.h"
#include "media/interface.h"

void Game::DrawScene() { ScreenFlip(); ScreenClear(0, 0, 0); }
void Game::DrawScrambleProgress() { ScreenFlip(); DelayMs(800); }
void Game::DrawBannerAndTemplates() {}
void Game::DrawSelectionMarker() {}
