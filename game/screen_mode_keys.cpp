// F11 and Alt+Enter: the screen between full screen and the desktop window, the game going on, the mode kept.
#include "game/game.h"
#include "media/interface.h"
#include "media/key_codes.h"

void Game::HandleScreenModeKeys() {
  const bool alt = KeyDown(DIK_LMENU) || KeyDown(DIK_RMENU);
  const bool down = KeyDown(DIK_F11) || (alt && (KeyDown(DIK_RETURN) || KeyDown(DIK_NUMPADENTER)));
  // Only the press switches: a key held over many passes would otherwise switch back and forth.
  // The mode it switched to is kept for the next start.
  if (down && !screenModeKeysDown && ScreenSetWindowed(!ScreenIsWindowed())) {
    settings::Settings changed = settings;
    changed.windowed = ScreenIsWindowed();
    KeepSettings(changed);
  }
  screenModeKeysDown = down;
}
