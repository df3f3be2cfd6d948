// SDL scancodes to DirectInput keyboard scan codes: both name physical key positions.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct KeyMapping {
  SDL_Scancode sdl;
  uint8_t dik;
};

// Every key of a standard PC keyboard that has a DirectInput code, each SDL scancode at most once.
std::span<const KeyMapping> KeyMap();

// The DirectInput code of an SDL scancode, or 0 when the key has none.
uint8_t DikFromScancode(SDL_Scancode scancode);

// Turns SDL's keyboard state (`count` entries by scancode, non-zero = down) into 256 bytes by
// DirectInput code, bit 7 set for a key that is down.
void MapKeyboardState(const uint8_t* sdlState, int count, uint8_t keys[256]);

}  // namespace platform
