// F11 and Alt+Enter: the screen between full screen and the desktop window, the game going on, the mode kept.
#include "game/game.h"
#include "media/interface.h"
#include "media/key_codes.h"

void Game::HandleScreenModeKeys() {
  const bool alt = KeyDown(DIK_LMENU) || KeyDown(DIK_RMENU);
  const bool enter = KeyDown(DIK_RETURN) || KeyDown(DIK_NUMPADENTER);
  const bool altWent = KeyWentDown(DIK_LMENU) || KeyWentDown(DIK_RMENU);
  const bool enterWent = KeyWentDown(DIK_RETURN) || KeyWentDown(DIK_NUMPADENTER);
  // Only the press switches: a key held over many passes would otherwise switch back and forth. Alt
  // and Enter switch when the second of them goes down. The mode it switched to is kept for the next
  // start.
  const bool pressed = KeyWentDown(DIK_F11) || (alt && enterWent) || (altWent && enter);
  if (pressed && ScreenSetWindowed(!ScreenIsWindowed())) {
    settings::Settings changed = settings;
    changed.windowed = ScreenIsWindowed();
    KeepSettings(changed);
  }
}
