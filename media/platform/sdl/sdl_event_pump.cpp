// The shared event pump: SDL_PumpEvents at most once between two waits of the program, or every 2 ms.
#include "media/platform/sdl/sdl_event_pump.h"

#include <SDL.h>

#include <chrono>

namespace platform::sdl_events {
namespace {

using Clock = std::chrono::steady_clock;

// Without a wait in between, events fetched this long ago still count as fresh: a pass of the game
// that draws without waiting takes far less.
constexpr auto kFresh = std::chrono::milliseconds(2);

bool stale = true;
Clock::time_point pumpedAt;

}  // namespace

void PumpIfStale() {
  const Clock::time_point now = Clock::now();
  if (!stale && now - pumpedAt < kFresh) return;
  SDL_PumpEvents();
  stale = false;
  pumpedAt = now;
}

void MarkStale() { stale = true; }

}  // namespace platform::sdl_events
