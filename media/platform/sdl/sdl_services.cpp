// SDL2 clock, delays, message boxes and the process end.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "media/platform/sdl/sdl_event_pump.h"
#include "media/platform/sdl/sdl_platform.h"

namespace platform {

uint32_t SdlPlatform::Ticks() { return SDL_GetTicks(); }

void SdlPlatform::Sleep(uint32_t ms) {
  sdl_events::MarkStale();
  SDL_Delay(ms);
}

bool SdlPlatform::Message(const char* captionUtf8, const char* textUtf8) {
  // The box needs the video subsystem; without a display it fails and the caller falls back to stderr.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8, textUtf8, nullptr) == 0;
}

void SdlPlatform::Exit(int code) {
  SDL_Quit();
  std::exit(code);
}

}  // namespace platform
