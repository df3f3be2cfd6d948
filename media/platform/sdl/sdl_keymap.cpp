// SDL scancodes to DirectInput keyboard scan codes: both name physical key positions; the letters by
// the layout's labels.
#include "media/platform/sdl/sdl_keymap.h"

#include <cstring>
#include <iterator>

#include "media/key_codes.h"

namespace platform {
namespace {

// Turns SDL's key state into a 256-byte snapshot indexed by DirectInput code. The table below is
// the one source of pairs: KeyLayout spreads it into dik_, indexed by scancode, so that reading a
// key costs one array access instead of a search. Build moves the letters to where the current
// layout prints them, and Map and Dik then read the result, so a changed layout shows only after
// another Build. Throughout, code 0 means that a scancode has no DirectInput key.
constexpr KeyMapping kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    // The US backslash and the ISO key left of Enter share one PC code; X11 reports it as BACKSLASH.
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},
    {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},    // Ro
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},    // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},  // Muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_MUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
};

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole run.
std::span<const KeyMapping> KeyMap() { return kKeyMap; }

// A linear search in which the first match wins; a scancode missing from the table gives 0.
uint8_t DikFromScancode(SDL_Scancode scancode) {
  for (const KeyMapping& m : kKeyMap)
    if (m.sdl == scancode) return m.dik;
  return 0;
}

// Ignores the layout's labels: the table's own positions are used, in a KeyLayout built once at
// the first call and never rebuilt.
void MapKeyboardState(const uint8_t* sdlState, int count, uint8_t keys[256]) {
  static const KeyLayout positional;
  positional.Map(sdlState, count, keys);
}

namespace {

constexpr int kLetters = 26;
// This and LetterPlace rely on SDL numbering the scancodes A to Z without a gap, so that index 0
// is A and 25 is Z.
bool IsLetterKey(SDL_Scancode s) { return s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z; }
SDL_Scancode LetterPlace(int i) { return SDL_Scancode(SDL_SCANCODE_A + i); }

}  // namespace

KeyLayout::KeyLayout() {
  for (const KeyMapping& m : kKeyMap) dik_[m.sdl] = m.dik;
}

// Places letters in two passes, first where letterKey finds them, then at their QWERTY position if
// still unplaced. On a French AZERTY layout 'a' is found at SDL_SCANCODE_Q, so that entry becomes
// DIK_A. A letter's code ends up on one key at most.
void KeyLayout::Build(LetterKey letterKey) {
  dik_.fill(0);
  // The other keys go in first, because a letter may sit on one of them and must replace it:
  // AZERTY's 'm' is at SDL_SCANCODE_SEMICOLON, which then gives DIK_M.
  for (const KeyMapping& m : kKeyMap)
    if (!IsLetterKey(m.sdl)) dik_[m.sdl] = m.dik;
  // `placed` is indexed by letter, `taken` by scancode.
  bool placed[kLetters] = {};
  bool taken[SDL_NUM_SCANCODES] = {};
  for (int i = 0; i < kLetters; ++i) {
    const SDL_Scancode s = letterKey(char('a' + i));
    // SDL answers SDL_SCANCODE_UNKNOWN for a letter the layout lacks. If two letters claim one
    // key, the earlier in the alphabet keeps it and the other is left to the second pass.
    if (s <= SDL_SCANCODE_UNKNOWN || s >= SDL_NUM_SCANCODES || taken[s]) continue;
    dik_[s] = DikFromScancode(LetterPlace(i));
    taken[s] = placed[i] = true;
  }
  // A layout without Latin letters (Cyrillic, Greek) leaves them where a QWERTY keyboard has them.
  for (int i = 0; i < kLetters; ++i) {
    const SDL_Scancode s = LetterPlace(i);
    // A key that already received a letter is not overwritten, so an unplaced letter whose QWERTY
    // position is taken gets no key.
    if (placed[i] || taken[s]) continue;
    dik_[s] = DikFromScancode(s);
    taken[s] = true;
  }
}

void KeyLayout::BuildFromSdl() {
  // SDL's keycodes for letters are their lowercase ASCII values, hence the plain cast.
  Build([](char letter) { return SDL_GetScancodeFromKey(SDL_Keycode(letter)); });
}

uint8_t KeyLayout::Dik(SDL_Scancode scancode) const {
  // The range check comes before the array access; callers take 0 as no key.
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? dik_[scancode] : 0;
}

// Overwrites the whole snapshot, so keys from other sources, such as the controllers, must be
// added after it.
void KeyLayout::Map(const uint8_t* sdlState, int count, uint8_t keys[256]) const {
  std::memset(keys, 0, 256);
  // The smaller of the two sizes bounds the reads of both sdlState and dik_.
  const int n = count < SDL_NUM_SCANCODES ? count : SDL_NUM_SCANCODES;
  // A few keys at most are down: eight states at a time are passed over while none is.
  int s = 0;
  // With n = 20, two rounds cover states 0 to 15 and the last loop takes 16 to 19.
  for (; s + 8 <= n; s += 8) {
    uint64_t word;
    // memcpy reads the eight bytes whatever their alignment; byte order does not matter, as the
    // word is only compared with zero.
    std::memcpy(&word, sdlState + s, sizeof word);
    if (word == 0) continue;
    // The test of dik_ keeps a held key without a DirectInput code from marking entry 0. Bit 7
    // means down, as in gamepad::AddKeys.
    for (int k = s; k < s + 8; ++k)
      if (sdlState[k] && dik_[size_t(k)]) keys[dik_[size_t(k)]] = 0x80;
  }
  for (; s < n; ++s)
    if (sdlState[s] && dik_[size_t(s)]) keys[dik_[size_t(s)]] = 0x80;
}

}  // namespace platform
