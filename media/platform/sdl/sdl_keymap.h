// SDL scancodes to DirectInput keyboard scan codes: both name physical key positions, and the layout
// that gives the letter keys by their labels.
#pragma once

#include <SDL.h>

#include <array>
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
// DirectInput code, bit 7 set for a key that is down; every key by its place.
void MapKeyboardState(const uint8_t* sdlState, int count, uint8_t keys[256]);

// Which DirectInput code each SDL scancode stands for under a keyboard layout: a letter key by the
// letter it carries (on a Dvorak layout the key labelled S is S wherever it lies), every other key by
// its place, as the arrows, Space, Esc, Backspace, Return and the F-keys must stay. A key that carries a
// letter counts only as that letter. Until built it is the positional map.
class KeyLayout {
 public:
  // The scancode of the key that carries `letter` ('a' to 'z') in the layout, or SDL_SCANCODE_UNKNOWN.
  using LetterKey = SDL_Scancode (*)(char letter);

  KeyLayout();
  // Takes the letters from `letterKey`. A letter the layout has no key for stays on its own place,
  // unless another letter is there.
  void Build(LetterKey letterKey);
  // The letters of SDL's current keymap (SDL_GetScancodeFromKey).
  void BuildFromSdl();
  // The code of `scancode`, or 0 when it has none.
  uint8_t Dik(SDL_Scancode scancode) const;
  // As MapKeyboardState, under this layout.
  void Map(const uint8_t* sdlState, int count, uint8_t keys[256]) const;

 private:
  std::array<uint8_t, SDL_NUM_SCANCODES> dik_{};
};

}  // namespace platform
