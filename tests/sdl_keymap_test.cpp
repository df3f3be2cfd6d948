// SDL scancodes to DirectInput scan codes: the game's keys, the rest of the keyboard, one code each; the
// letters by a layout's labels.
#include "media/platform/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "media/key_codes.h"

namespace {

using platform::DikFromScancode;
using platform::KeyMap;

// Pairs an SDL key with the code it must give. The code is an int, so a row can also hold 0, the
// answer for a key that has no code.
struct Expected {
  SDL_Scancode sdl;
  int dik;
};

TEST(KeyMapTest, TheGamesEightKeys) {
  const Expected kKeys[] = {{SDL_SCANCODE_SPACE, DIK_SPACE}, {SDL_SCANCODE_LEFT, DIK_LEFT},
                            {SDL_SCANCODE_RIGHT, DIK_RIGHT}, {SDL_SCANCODE_UP, DIK_UP},
                            {SDL_SCANCODE_DOWN, DIK_DOWN},   {SDL_SCANCODE_S, DIK_S},
                            {SDL_SCANCODE_L, DIK_L},         {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}};
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each wrong
  // key by its SDL name.
  for (const auto& k : kKeys) EXPECT_EQ(DikFromScancode(k.sdl), k.dik) << SDL_GetScancodeName(k.sdl);
}

TEST(KeyMapTest, ASampleOfTheOtherKeys) {
  // Many rows are keys that are easy to confuse: Return and the keypad's Enter, Slash and the
  // keypad's Divide, left and right modifiers each need a code of their own. F10 and F11 are both
  // here because DirectInput's codes jump between them (0x44 to 0x57), so a fixed offset from F1
  // would go wrong at F11.
  const Expected kKeys[] = {{SDL_SCANCODE_A, DIK_A},
                            {SDL_SCANCODE_Q, DIK_Q},
                            {SDL_SCANCODE_Y, DIK_Y},
                            {SDL_SCANCODE_Z, DIK_Z},
                            {SDL_SCANCODE_M, DIK_M},
                            {SDL_SCANCODE_1, DIK_1},
                            {SDL_SCANCODE_0, DIK_0},
                            {SDL_SCANCODE_F1, DIK_F1},
                            {SDL_SCANCODE_F10, DIK_F10},
                            {SDL_SCANCODE_F11, DIK_F11},
                            {SDL_SCANCODE_F12, DIK_F12},
                            {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
                            {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
                            {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
                            {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
                            {SDL_SCANCODE_LALT, DIK_LMENU},
                            {SDL_SCANCODE_RALT, DIK_RMENU},
                            {SDL_SCANCODE_LGUI, DIK_LWIN},
                            {SDL_SCANCODE_RETURN, DIK_RETURN},
                            {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
                            {SDL_SCANCODE_SLASH, DIK_SLASH},
                            {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
                            {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
                            {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
                            {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
                            {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
                            {SDL_SCANCODE_HOME, DIK_HOME},
                            {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
                            {SDL_SCANCODE_INSERT, DIK_INSERT},
                            {SDL_SCANCODE_DELETE, DIK_DELETE},
                            {SDL_SCANCODE_BACKSPACE, DIK_BACK},
                            {SDL_SCANCODE_TAB, DIK_TAB},
                            {SDL_SCANCODE_GRAVE, DIK_GRAVE},
                            {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
                            {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
                            {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
                            {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
                            {SDL_SCANCODE_PAUSE, DIK_PAUSE},
                            {SDL_SCANCODE_APPLICATION, DIK_APPS}};
  for (const auto& k : kKeys) EXPECT_EQ(DikFromScancode(k.sdl), k.dik) << SDL_GetScancodeName(k.sdl);
}

// Asks only for a code other than 0, so a wrong code passes here; the exact pairs are checked by
// the two tests above, and a code used twice by the next one.
TEST(KeyMapTest, WholeBlocksOfTheKeyboardAreMapped) {
  std::vector<SDL_Scancode> keys;
  // SDL numbers the letters from 4, then the digits 1 to 9 with 0 last, so the range A to 0 is 4
  // to 39: 36 keys.
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s) keys.push_back(SDL_Scancode(s));  // letters, digits
  for (int s = SDL_SCANCODE_RETURN; s <= SDL_SCANCODE_SLASH; ++s) {
    // This scancode (50) lies inside the range 40 to 56 but has no DirectInput code, as
    // KeysWithoutACodeReadAsNothing expects. Without the skip the loop below would fail on it.
    if (s != SDL_SCANCODE_NONUSHASH) keys.push_back(SDL_Scancode(s));  // punctuation
  }
  // One unbroken run, 57 to 99: Caps Lock, F1 to F12, the editing and arrow keys and the keypad.
  for (int s = SDL_SCANCODE_CAPSLOCK; s <= SDL_SCANCODE_KP_PERIOD; ++s) keys.push_back(SDL_Scancode(s));
  // The modifiers sit apart from the rest, at 224 to 231, hence a range of their own.
  for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) keys.push_back(SDL_Scancode(s));  // modifiers
  for (SDL_Scancode s : keys) EXPECT_NE(DikFromScancode(s), 0) << SDL_GetScancodeName(s);
}

TEST(KeyMapTest, EveryScancodeAndEveryCodeAppearsOnce) {
  std::set<int> scancodes, diks;
  for (const auto& m : KeyMap()) {
    // insert() gives false in .second when the value is already in the set, so the second entry of
    // a pair is the one reported.
    EXPECT_TRUE(scancodes.insert(m.sdl).second) << "scancode twice: " << SDL_GetScancodeName(m.sdl);
    EXPECT_TRUE(diks.insert(m.dik).second) << "DirectInput code twice: " << int(m.dik);
    // 0 is what DikFromScancode gives for an unmapped key, so an entry with that code could not be
    // told from a missing one.
    EXPECT_NE(m.dik, 0) << SDL_GetScancodeName(m.sdl);
    EXPECT_NE(m.sdl, SDL_SCANCODE_UNKNOWN);
  }
  // A lower bound, so the table can grow without a change here. The blocks of the test above alone
  // make 36 + 16 + 43 + 8 = 103 keys.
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
  // Neither 0 nor 0x80, so a code the mapping leaves unwritten shows up below: it has to clear the
  // keys that are up as well as set those that are down.
  std::fill(std::begin(keys), std::end(keys), 0x55);
  platform::MapKeyboardState(state.data(), int(state.size()), keys);
  for (int code = 0; code < 256; ++code) {
    // SDL marks a key down with 1, while the mapped snapshot uses the high bit, 0x80 (128).
    const int expected = (code == DIK_SPACE || code == DIK_RIGHT) ? 0x80 : 0;
    EXPECT_EQ(keys[code], expected) << code;
  }
}

TEST(KeyMapTest, StateShorterThanTheTableIsReadOnlyToItsEnd) {
  // SDL reports how many entries its state has; scancodes at or past that count are up.
  std::vector<uint8_t> state(SDL_SCANCODE_SPACE, 1);
  uint8_t keys[256];
  platform::MapKeyboardState(state.data(), int(state.size()), keys);
  // The state has 44 entries, 0 to 43, all down. A is scancode 4, so it is read.
  EXPECT_EQ(keys[DIK_A], 0x80);
  // Space is scancode 44, the first index beyond the 44 entries, which catches a bound that is one
  // too far.
  EXPECT_EQ(keys[DIK_SPACE], 0);  // Space lies past the state
  EXPECT_EQ(keys[DIK_LEFT], 0);
}

// ---- The letters by the layout's labels ----

// Where a Dvorak layout puts each letter, as the QWERTY key at that place.
SDL_Scancode DvorakLetter(char letter) {
  // Row and column here pick the same cell of kPlaces. For 's' that is row 1, column 9, the
  // semicolon's place; for 'l' it is row 0, column 9, P's place.
  static const char* const kRows[3] = {"',.pyfgcrl", "aoeuidhtns", ";qjkxbmwvz"};
  static const SDL_Scancode kPlaces[3][10] = {
      {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U,
       SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P},
      {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J,
       SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON},
      {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M,
       SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 10; ++c)
      if (kRows[r][c] == letter) return kPlaces[r][c];
  // Not reached for 'a' to 'z': the rows hold all 26 letters, and the four cells left over are
  // punctuation.
  return SDL_SCANCODE_UNKNOWN;
}

TEST(KeyLayoutTest, LettersGoByTheirLabelsAndTheOtherKeysByTheirPlace) {
  platform::KeyLayout dvorak;
  // Build takes a function from a lowercase letter to the key that carries it, so the test needs
  // neither a window nor a real layout.
  dvorak.Build(DvorakLetter);
  const Expected kKeys[] = {{SDL_SCANCODE_SEMICOLON, DIK_S}, {SDL_SCANCODE_P, DIK_L},     {SDL_SCANCODE_F, DIK_U},
                            {SDL_SCANCODE_S, DIK_O},         {SDL_SCANCODE_A, DIK_A},     {SDL_SCANCODE_J, DIK_H},
                            {SDL_SCANCODE_O, DIK_R},         {SDL_SCANCODE_SLASH, DIK_Z}, {SDL_SCANCODE_SPACE, DIK_SPACE},
                            {SDL_SCANCODE_LEFT, DIK_LEFT},   {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
                            {SDL_SCANCODE_BACKSPACE, DIK_BACK}, {SDL_SCANCODE_RETURN, DIK_RETURN},
                            {SDL_SCANCODE_F1, DIK_F1},       {SDL_SCANCODE_F11, DIK_F11}, {SDL_SCANCODE_1, DIK_1},
                            // A letter's place that carries no letter here is no key of the game.
                            {SDL_SCANCODE_Q, 0}};
  for (const auto& k : kKeys) EXPECT_EQ(dvorak.Dik(k.sdl), k.dik) << SDL_GetScancodeName(k.sdl);
  // Each code comes from one key at most.
  std::set<int> diks;
  // Goes over all scancodes, since a clash can come from a key outside the list above: Dvorak's
  // 'q' is on X's place, so Q's own place must not give DIK_Q too.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (const int d = dvorak.Dik(SDL_Scancode(s))) {
      EXPECT_TRUE(diks.insert(d).second) << "code twice: " << d;
    }
  std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
  // Map has to follow the same layout as Dik: the semicolon's key sets DIK_S and no other code.
  state[SDL_SCANCODE_SEMICOLON] = 1;
  uint8_t keys[256];
  dvorak.Map(state.data(), int(state.size()), keys);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(keys[code], code == DIK_S ? 0x80 : 0) << code;
}

// Every key down in SDL's states reads as its code, wherever it lies among them, and none past the
// states' count.
TEST(KeyLayoutTest, MapReadsEveryKeyDownAndNoStatePastTheCount) {
  platform::KeyLayout qwerty;
  // SDL's letters are consecutive, so 'c' gives 4 + 2 = 6, SDL_SCANCODE_C.
  qwerty.Build([](char letter) { return SDL_Scancode(SDL_SCANCODE_A + (letter - 'a')); });
  const struct {
    const char* name;
    std::vector<SDL_Scancode> down;
    // How many states Map is told of, which may be fewer than the array holds.
    int count;
    std::vector<int> expected;
  } kCases[] = {
      {"none", {}, SDL_NUM_SCANCODES, {}},
      {"the first letter alone", {SDL_SCANCODE_A}, SDL_NUM_SCANCODES, {DIK_A}},
      {"two side by side", {SDL_SCANCODE_Q, SDL_SCANCODE_R}, SDL_NUM_SCANCODES, {DIK_Q, DIK_R}},
      {"far apart", {SDL_SCANCODE_SPACE, SDL_SCANCODE_LEFT, SDL_SCANCODE_F11}, SDL_NUM_SCANCODES,
       {DIK_SPACE, DIK_LEFT, DIK_F11}},
      {"the last within a count that ends inside eight", {SDL_SCANCODE_SPACE}, SDL_SCANCODE_SPACE + 1, {DIK_SPACE}},
      {"one past the count", {SDL_SCANCODE_SPACE}, SDL_SCANCODE_SPACE, {}},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
    // The array is full size in each case, so in the last one Space's byte (44) really is set just
    // past a count of 44, and reading it would show as a key down. With a count of 45 the same
    // byte must be seen.
    for (SDL_Scancode s : c.down) state[size_t(s)] = 1;
    uint8_t keys[256];
    // As above, a filler that is neither up nor down, so the "none" case fails unless Map writes
    // all 256 codes.
    std::memset(keys, 0x55, sizeof keys);
    qwerty.Map(state.data(), c.count, keys);
    for (int code = 0; code < 256; ++code) {
      const bool down = std::find(c.expected.begin(), c.expected.end(), code) != c.expected.end();
      EXPECT_EQ(keys[code], down ? 0x80 : 0) << c.name << ", code " << code;
    }
  }
}

TEST(KeyLayoutTest, LettersTheLayoutHasNoKeyForStayInTheirPlace) {
  // A Cyrillic layout: no Latin letter at all, so all of them where QWERTY has them.
  platform::KeyLayout none;
  // SDL_SCANCODE_UNKNOWN is how the lookup says that no key carries the letter.
  none.Build([](char) { return SDL_SCANCODE_UNKNOWN; });
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    EXPECT_EQ(none.Dik(SDL_Scancode(s)), DikFromScancode(SDL_Scancode(s))) << SDL_GetScancodeName(SDL_Scancode(s));
  // Only 'a' has a key (Q's): 'q' cannot stay in its place, which 'a' holds, and A's place is free.
  platform::KeyLayout moved;
  // Letters that have a key take their places first; the others fall back to their QWERTY place
  // only if it is still free.
  moved.Build([](char letter) { return letter == 'a' ? SDL_SCANCODE_Q : SDL_SCANCODE_UNKNOWN; });
  EXPECT_EQ(moved.Dik(SDL_SCANCODE_Q), DIK_A);
  // 'w' has no key in this layout and nothing has taken its place, so it stays there.
  EXPECT_EQ(moved.Dik(SDL_SCANCODE_W), DIK_W);
  // 'a' has moved to Q's place, and its old place must not go on giving DIK_A, or two keys would
  // share one code.
  EXPECT_EQ(moved.Dik(SDL_SCANCODE_A), 0);
  // Scancodes past SDL's table read as nothing.
  EXPECT_EQ(moved.Dik(SDL_Scancode(SDL_NUM_SCANCODES)), 0);
}

}  // namespace
