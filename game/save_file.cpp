// Save-game file (placeholder).
#include "game/game.h"

void Game::SaveGame() {}
void Game::LoadGame() {}
void Game::ShowNotice(const std::string& text) { noticeText = text; }
void Game::DrawNotice() {}
