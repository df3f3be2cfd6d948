// SDL2 clock, delays and the process end.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "media/platform/sdl/display_watch.h"
#include "media/platform/sdl/sdl_event_pump.h"
#include "media/platform/sdl/sdl_platform.h"

namespace platform {

uint32_t SdlPlatform::Ticks() { return SDL_GetTicks(); }

void SdlPlatform::Sleep(uint32_t ms) {
  // Input may arrive during the delay, so the next PumpIfStale must fetch events anew.
  sdl_events::MarkStale();
  SDL_Delay(ms);
}

void SdlPlatform::Exit(int code) {
  // Must precede SDL_Quit, whose closing of the display would otherwise count as a lost one.
  StopWatchingDisplay();
  SDL_Quit();
  std::exit(code);
}

}  // namespace platform
