// SDL2 keyboard: SDL's key state, read while our window has the focus, by DirectInput scan code.
#include <SDL.h>

#include <cstring>

#include "media/platform/sdl/sdl_keymap.h"
#include "media/platform/sdl/sdl_platform.h"

namespace platform {

// SDL delivers keys through its video subsystem; there is no separate device to open.
bool SdlPlatform::KeyboardInit() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool SdlPlatform::KeyboardRead(uint8_t keys[256]) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // Pumping updates SDL's key state; the queued window events wait for the next presented frame.
  SDL_PumpEvents();
  SDL_Window* window = SdlWindow(video_);
  if (!window || SDL_GetKeyboardFocus() != window) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  MapKeyboardState(state, count, keys);
  return true;
}

}  // namespace platform
