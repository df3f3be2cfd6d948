// SDL2 keyboard and close requests: SDL's key state, read while our window has the focus, by
// DirectInput scan code; the desktop's request to quit.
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

int WatchForQuit(void*, SDL_Event* event) {
  if (event->type == SDL_QUIT) quitQueued = true;
  return 0;
}

}  // namespace

// SDL delivers keys through its video subsystem; there is no separate device to open. The quit
// watch starts here, at start-up, before the first frame; SDL forgets its watches when it shuts down.
bool SdlPlatform::KeyboardInit() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_DelEventWatch(WatchForQuit, nullptr);
  SDL_AddEventWatch(WatchForQuit, nullptr);
  quitQueued = false;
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

bool SdlPlatform::KeyboardRead(uint8_t keys[256]) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // Pumping updates SDL's key state; the queued window events wait for the next presented frame.
  sdl_events::PumpIfStale();
  SDL_Window* window = SdlWindow(video_);
  if (!window || SDL_GetKeyboardFocus() != window) {
    gamepad::ForgetPresses();
    return false;
  }
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  MapKeyboardState(state, count, keys);
  gamepad::AddKeys(keys);
  return true;
}

}  // namespace platform
