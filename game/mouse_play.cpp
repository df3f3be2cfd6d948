// Playing with the mouse: the clicks of the pass's snapshot act as the keys do; with the help panel
// in front a left click closes it and nothing reaches the wheels beneath.
#include "game/click_targets.h"
#include "game/game.h"
#include "media/interface.h"

void Game::HandleClicks(bool live) {
  if (!live) {
    if (MouseClicked(MOUSE_LEFT)) helpOpen = false;
    return;
  }
  int32_t x = 0, y = 0;
  if (MouseClicked(MOUSE_LEFT) && MouseClickPosition(MOUSE_LEFT, &x, &y)) {
    const int32_t wheel = click_targets::WheelAt(state, x, y, state.selectedWheel);
    // As an arrow key would, without its pause: a turn under way carries over to the new wheel.
    if (wheel != 0 && wheel == state.selectedWheel) TurnSelectedWheel();
    else if (wheel != 0) state.selectedWheel = wheel;
  }
  // Wherever the pointer is, as U does.
  if (MouseClicked(MOUSE_RIGHT)) UndoTurn();
}
