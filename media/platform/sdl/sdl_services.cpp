// SDL2 clock, delays, the random seed and the process end.
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "media/platform/sdl/display_watch.h"
#include "media/platform/sdl/sdl_event_pump.h"
#include "media/platform/sdl/sdl_platform.h"

namespace platform {

uint32_t SdlPlatform::Ticks() { return SDL_GetTicks(); }

uint32_t SdlPlatform::SeedTicks() {
  // SDL's ticks start with SDL and are about 0 this early, the same at every start; the time since the
  // system started is another count every time.
  timespec t{};
  if (clock_gettime(CLOCK_BOOTTIME, &t) != 0 && clock_gettime(CLOCK_MONOTONIC, &t) != 0) return SDL_GetTicks();
  return uint32_t(uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u);
}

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
