// SDL2 mouse: the buttons (with those pressed since the last read) and the frame pixel under the
// pointer, read while our window has the focus; the pointer shown over the screen only while the mouse
// is in use.
#include <SDL.h>

#include "media/platform/pointer_visibility.h"
#include "media/platform/sdl/sdl_event_pump.h"
#include "media/platform/sdl/sdl_platform.h"

namespace platform {
namespace {

// SDL's pointer is the process's, like its cursor; so is what is known of it here.
struct PointerWatch {
  SDL_Window* window = nullptr;  // while the screen is open
  PointerVisibility visibility;
  // Where the pointer was last seen, in desktop coordinates, so that a pointer that stays where it is
  // does not count as moved when SDL reports it anew.
  int desktopX = 0, desktopY = 0;
  bool cursorShown = false;
};
PointerWatch watch;

uint8_t ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
  }
  return 0;
}

// Runs as SDL queues each event. A press is latched with the window point it went down at, so that a
// click let go before the next read acts where it was made, not where the pointer went after it.
// SDL reports a pointer that a window appears under, grows under or is moved under as motion too; only
// a pointer that left its place on the desktop has moved.
int WatchPointer(void*, SDL_Event* event) {
  if (event->type == SDL_MOUSEBUTTONDOWN) {
    const bool ours = watch.window && SDL_GetWindowFromID(event->button.windowID) == watch.window;
    SdlPresses().MarkButtons(ButtonBit(event->button.button), {ours, event->button.x, event->button.y});
    return 0;
  }
  if (event->type != SDL_MOUSEMOTION || !watch.window || SDL_GetWindowFromID(event->motion.windowID) != watch.window)
    return 0;
  int windowX = 0, windowY = 0;
  SDL_GetWindowPosition(watch.window, &windowX, &windowY);
  const int x = windowX + event->motion.x, y = windowY + event->motion.y;
  if (x == watch.desktopX && y == watch.desktopY) return 0;
  watch.desktopX = x;
  watch.desktopY = y;
  watch.visibility.Moved(event->motion.timestamp);
  return 0;
}

}  // namespace

void PointerWatchStart(SDL_Window* window) {
  PointerWatchStop();
  watch.window = window;
  watch.visibility.Hide();
  SDL_GetGlobalMouseState(&watch.desktopX, &watch.desktopY);
  SDL_ShowCursor(SDL_DISABLE);
  watch.cursorShown = false;
  SDL_AddEventWatch(WatchPointer, nullptr);
}

void PointerWatchStop() {
  SDL_DelEventWatch(WatchPointer, nullptr);
  watch.window = nullptr;
}

void PointerShowWhileUsed() {
  if (!watch.window) return;
  const bool show = watch.visibility.Shown(SDL_GetTicks());
  if (show == watch.cursorShown) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  watch.cursorShown = show;
}

bool PointerShown() { return watch.window && watch.cursorShown; }

bool SdlPlatform::PointerRead(PointerState* state) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // The pass's one fetch of events, shared with the keys and the window pump.
  sdl_events::PumpIfStale();
  SDL_Window* window = SdlWindow(video_);
  if (!window || SDL_GetKeyboardFocus() != window) {
    SdlPresses().Forget();
    return false;
  }
  int x = 0, y = 0;
  const Uint32 buttons = SDL_GetMouseState(&x, &y);
  *state = PointerState{};
  state->buttons = uint8_t((buttons & SDL_BUTTON_LMASK ? 1 : 0) | (buttons & SDL_BUTTON_RMASK ? 2 : 0));
  // A click whose press and release both came since the last read (an automated or remote click, a
  // touchpad's tap) has left the state as it was; the press was noted as SDL queued it, with its place,
  // which goes through the same mapping as the pointer's.
  const PressLatch::Buttons presses = SdlPresses().TakeButtons();
  state->pressed = presses.pressed;
  for (size_t b = 0; b < presses.at.size(); ++b) {
    const PressLatch::Spot& at = presses.at[b];
    PointerSpot& spot = state->pressedAt[b];
    spot.over = at.inside && SdlFramePixelAt(video_, at.x, at.y, &spot.x, &spot.y);
  }
  state->over = SDL_GetMouseFocus() == window && SdlFramePixelAt(video_, x, y, &state->x, &state->y);
  return true;
}

}  // namespace platform
