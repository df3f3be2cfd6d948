// SDL scancodes to DirectInput scan codes: the game's keys, the rest of the keyboard, one code each.
#include "media/platform/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using platform::DikFromScancode;
using platform::KeyMap;

struct Expected {
  SDL_Scancode sdl;
  int dik;
};

TEST(KeyMapTest, TheGamesEightKeys) {
  const Expected kKeys[] = {{SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205},
                            {SDL_SCANCODE_UP, 200},   {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_S, 31},
                            {SDL_SCANCODE_L, 38},     {SDL_SCANCODE_ESCAPE, 1}};
  for (const auto& k : kKeys) EXPECT_EQ(DikFromScancode(k.sdl), k.dik) << SDL_GetScancodeName(k.sdl);
}

TEST(KeyMapTest, ASampleOfTheOtherKeys) {
  const Expected kKeys[] = {{SDL_SCANCODE_A, 0x1E},
                            {SDL_SCANCODE_Q, 0x10},
                            {SDL_SCANCODE_Y, 0x15},
                            {SDL_SCANCODE_Z, 0x2C},
                            {SDL_SCANCODE_M, 0x32},
                            {SDL_SCANCODE_1, 0x02},
                            {SDL_SCANCODE_0, 0x0B},
                            {SDL_SCANCODE_F1, 0x3B},
                            {SDL_SCANCODE_F10, 0x44},
                            {SDL_SCANCODE_F11, 0x57},
                            {SDL_SCANCODE_F12, 0x58},
                            {SDL_SCANCODE_LSHIFT, 0x2A},
                            {SDL_SCANCODE_RSHIFT, 0x36},
                            {SDL_SCANCODE_LCTRL, 0x1D},
                            {SDL_SCANCODE_RCTRL, 0x9D},
                            {SDL_SCANCODE_LALT, 0x38},
                            {SDL_SCANCODE_RALT, 0xB8},
                            {SDL_SCANCODE_LGUI, 0xDB},
                            {SDL_SCANCODE_RETURN, 0x1C},
                            {SDL_SCANCODE_KP_ENTER, 0x9C},
                            {SDL_SCANCODE_SLASH, 0x35},
                            {SDL_SCANCODE_KP_DIVIDE, 0xB5},
                            {SDL_SCANCODE_KP_0, 0x52},
                            {SDL_SCANCODE_KP_7, 0x47},
                            {SDL_SCANCODE_KP_PERIOD, 0x53},
                            {SDL_SCANCODE_KP_MULTIPLY, 0x37},
                            {SDL_SCANCODE_HOME, 0xC7},
                            {SDL_SCANCODE_PAGEDOWN, 0xD1},
                            {SDL_SCANCODE_INSERT, 0xD2},
                            {SDL_SCANCODE_DELETE, 0xD3},
                            {SDL_SCANCODE_BACKSPACE, 0x0E},
                            {SDL_SCANCODE_TAB, 0x0F},
                            {SDL_SCANCODE_GRAVE, 0x29},
                            {SDL_SCANCODE_BACKSLASH, 0x2B},
                            {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
                            {SDL_SCANCODE_CAPSLOCK, 0x3A},
                            {SDL_SCANCODE_PRINTSCREEN, 0xB7},
                            {SDL_SCANCODE_PAUSE, 0xC5},
                            {SDL_SCANCODE_APPLICATION, 0xDD}};
  for (const auto& k : kKeys) EXPECT_EQ(DikFromScancode(k.sdl), k.dik) << SDL_GetScancodeName(k.sdl);
}

TEST(KeyMapTest, WholeBlocksOfTheKeyboardAreMapped) {
  std::vector<SDL_Scancode> keys;
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s) keys.push_back(SDL_Scancode(s));  // letters, digits
  for (int s = SDL_SCANCODE_RETURN; s <= SDL_SCANCODE_SLASH; ++s) {
    if (s != SDL_SCANCODE_NONUSHASH) keys.push_back(SDL_Scancode(s));  // punctuation
  }
  for (int s = SDL_SCANCODE_CAPSLOCK; s <= SDL_SCANCODE_KP_PERIOD; ++s) keys.push_back(SDL_Scancode(s));
  for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) keys.push_back(SDL_Scancode(s));  // modifiers
  for (SDL_Scancode s : keys) EXPECT_NE(DikFromScancode(s), 0) << SDL_GetScancodeName(s);
}

TEST(KeyMapTest, EveryScancodeAndEveryCodeAppearsOnce) {
  std::set<int> scancodes, diks;
  for (const auto& m : KeyMap()) {
    EXPECT_TRUE(scancodes.insert(m.sdl).second) << "scancode twice: " << SDL_GetScancodeName(m.sdl);
    EXPECT_TRUE(diks.insert(m.dik).second) << "DirectInput code twice: " << int(m.dik);
    EXPECT_NE(m.dik, 0) << SDL_GetScancodeName(m.sdl);
    EXPECT_NE(m.sdl, SDL_SCANCODE_UNKNOWN);
  }
  EXPECT_GE(KeyMap().size(), 104u);
}

TEST(KeyMapTest, KeysWithoutACodeReadAsNothing) {
  EXPECT_EQ(DikFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(DikFromScancode(SDL_SCANCODE_F24), 0);
  EXPECT_EQ(DikFromScancode(SDL_SCANCODE_NONUSHASH), 0);
}

TEST(KeyMapTest, StateIsMappedAndOnlyDownKeysAreSet) {
  std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
  state[SDL_SCANCODE_SPACE] = 1;
  state[SDL_SCANCODE_RIGHT] = 1;
  state[SDL_SCANCODE_F24] = 1;  // no code: dropped
  uint8_t keys[256];
  std::fill(std::begin(keys), std::end(keys), 0x55);
  platform::MapKeyboardState(state.data(), int(state.size()), keys);
  for (int code = 0; code < 256; ++code) {
    const int expected = (code == 57 || code == 205) ? 0x80 : 0;
    EXPECT_EQ(keys[code], expected) << code;
  }
}

TEST(KeyMapTest, StateShorterThanTheTableIsReadOnlyToItsEnd) {
  // SDL reports how many entries its state has; scancodes at or past that count are up.
  std::vector<uint8_t> state(SDL_SCANCODE_SPACE, 1);
  uint8_t keys[256];
  platform::MapKeyboardState(state.data(), int(state.size()), keys);
  EXPECT_EQ(keys[0x1E], 0x80);  // A
  EXPECT_EQ(keys[57], 0);       // Space lies past the state
  EXPECT_EQ(keys[203], 0);
}

}  // namespace
