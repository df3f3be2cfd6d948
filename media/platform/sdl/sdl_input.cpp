// SDL2 keyboard and close requests: SDL's key state (with the game controllers' keys), read while our
// window has the focus, by DirectInput scan code (letters by the layout's labels), with the presses SDL
// queued since the last read latched so that a quick tap is not lost (the pointer's watch latches the
// buttons); the desktop's request to quit.
#include <SDL.h>

#include <atomic>
#include <cstring>

#include "media/platform/sdl/sdl_event_pump.h"
#include "media/platform/sdl/sdl_gamepad.h"
#include "media/platform/sdl/sdl_keymap.h"
#include "media/platform/sdl/sdl_platform.h"

namespace platform {
namespace {

// Set when SDL queues a quit request (a window manager's close button, Alt+F4), so that the window
// pump, which drops the events it has no use for, cannot lose one. A quit belongs to the process.
std::atomic<bool> quitQueued{false};

// SDL's keyboard and keymap are the process's; so are the layout found in the keymap and the presses.
KeyLayout layout;
PressLatch presses;

// Runs as SDL queues each event, whoever takes it off the queue later.
int WatchInput(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_QUIT: quitQueued = true; break;
    case SDL_KEYDOWN:
      // A key held long enough to repeat is down in SDL's state anyway.
      if (!event->key.repeat) {
        if (const uint8_t code = layout.Dik(event->key.keysym.scancode)) presses.MarkKey(code);
      }
      break;
    case SDL_KEYMAPCHANGED: layout.BuildFromSdl(); break;
    case SDL_WINDOWEVENT:
      if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST || event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        presses.Forget();
      break;
  }
  return 0;
}

// Fetches the events of this pass (unless done already) and tells whether our window has the keys;
// without the focus the presses noted before are dropped.
bool Focused(const SdlPlatform::Video* video) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // Pumping updates SDL's key state; the queued window events wait for the next presented frame.
  sdl_events::PumpIfStale();
  SDL_Window* window = SdlWindow(video);
  const bool focused = window && SDL_GetKeyboardFocus() == window;
  if (!focused) presses.Forget();
  return focused;
}

}  // namespace

PressLatch& SdlPresses() { return presses; }

// SDL delivers keys through its video subsystem; there is no separate device to open. The watch starts
// here, at start-up, before the first frame; SDL forgets its watches when it shuts down.
bool SdlPlatform::KeyboardInit() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_DelEventWatch(WatchInput, nullptr);
  SDL_AddEventWatch(WatchInput, nullptr);
  quitQueued = false;
  presses.Forget();
  layout.BuildFromSdl();
  // Controllers are read with the keys; without SDL's controller support the keyboard plays alone.
  gamepad::Start();
  return true;
}

bool SdlPlatform::CloseRequested() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // Fetches what the desktop has sent (unless this pass did already) and takes the quit requests off
  // the queue; window events stay for the next presented frame.
  sdl_events::PumpIfStale();
  SDL_FlushEvent(SDL_QUIT);
  return quitQueued;
}

bool SdlPlatform::KeyboardRead(uint8_t keys[256], uint8_t pressed[256]) {
  if (!Focused(video_)) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  layout.Map(state, count, keys);
  presses.TakeKeys(keys, pressed);
  gamepad::AddKeys(keys);
  return true;
}

bool SdlPlatform::KeyboardPressed(uint8_t code) { return Focused(video_) && presses.KeyPressed(code); }

bool SdlPlatform::GamepadConnected() { return gamepad::Connected(); }

}  // namespace platform
