// Real keys through a virtual X server: xdotool presses reach KeyDown as the game's scan codes, taps
// between two polls are seen once, and letters follow the keyboard's layout.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/interface.h"
#include "media/key_codes.h"
#include "media/runtime.h"
#include "media/platform/sdl/sdl_platform.h"
#include "tests/support/x11_session.h"

// SDL's D-Bus connection and Mesa's GL driver keep a few allocations for the life of the process;
// the slow unwinder still names Mesa's library after it has been unloaded.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libGLX_mesa.so\n"; }

namespace {

bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Polls as the game's loop would, until `done` holds or two seconds have passed.
template <typename Done>
bool PollUntil(platform::SdlPlatform& sdl, Done done) {
  const Uint32 start = SDL_GetTicks();
  while (SDL_GetTicks() - start < 2000) {
    sdl.PumpWindowEvents();
    KeyboardPoll();
    if (done()) return true;
    SDL_Delay(5);
  }
  return false;
}

class SdlKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(KOLORUNDELL_NO_X11_TESTS)
    GTEST_SKIP() << "tests in an X server are off in this build (KOLORUNDELL_E2E=OFF)";
#endif
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_TRUE(x.Start(1024, 768, 24)) << "Xvfb did not start";
    setenv("DISPLAY", x.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    runtime::Reset();
    // The game's window, open and with the keyboard's focus, as the game starts it.
    platform::Install(&sdl);
    ASSERT_TRUE(sdl.VideoInit());
    ASSERT_EQ(KeyboardInit(), 1);
    ASSERT_TRUE(sdl.ScreenOpen(800, 600, "keys"));
    ASSERT_TRUE(PollUntil(sdl, [&] { return KeyboardPoll() == 1; })) << "the window never got the focus";
  }
  void TearDown() override { platform::Install(nullptr); }
  bool Xdotool(const std::string& args) const { return x.Run("xdotool " + args) == 0; }
  // Holds `keysym` down until a snapshot has `code` down, then lets it go; the other codes down in that
  // snapshot, or "never down".
  std::string OthersDownWhileHeld(const char* keysym, int32_t code) {
    if (!Xdotool(std::string("keydown ") + keysym)) return "no xdotool";
    const bool down = PollUntil(sdl, [&] { return KeyDown(code) == 128; });
    if (!Xdotool(std::string("keyup ") + keysym) || !down) return "never down";
    std::string others;
    for (int other = 0; other < 256; ++other)
      if (other != code && KeyDown(other) != 0) {
        others += ' ';
        others += std::to_string(other);
      }
    return others;
  }

  test_support::XServer x;
  platform::SdlPlatform sdl;  // closes its window before the X server ends
};

TEST_F(SdlKeyboardTest, HeldKeysReachKeyDownAsScanCodes) {
  const struct {
    const char* keysym;
    int32_t code;
  } kKeys[] = {{"space", DIK_SPACE}, {"Left", DIK_LEFT},     {"Right", DIK_RIGHT},
               {"Up", DIK_UP},       {"Down", DIK_DOWN},     {"s", DIK_S},
               {"l", DIK_L},         {"Escape", DIK_ESCAPE}, {"a", DIK_A},
               {"F1", DIK_F1},       {"Home", DIK_HOME},     {"Super_L", DIK_LWIN},
               {"KP_Enter", DIK_NUMPADENTER},                {"KP_Divide", DIK_DIVIDE}};
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.keysym);
    ASSERT_EQ(OthersDownWhileHeld(k.keysym, k.code), "");
    EXPECT_EQ(KeyDown(-1), 1);
    EXPECT_TRUE(PollUntil(sdl, [&] { return KeyDown(-1) == 0; }));
  }
}

// Space held while another window takes the focus: the game's snapshot has every key up at once, with
// Space still held, and gets the keys back as they are when the focus returns.
TEST_F(SdlKeyboardTest, AnotherWindowWithTheFocusLeavesEveryKeyUp) {
  ASSERT_TRUE(Xdotool("keydown space"));
  ASSERT_TRUE(PollUntil(sdl, [] { return KeyDown(DIK_SPACE) == 128; }));

  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  SDL_SetWindowInputFocus(other);
  const bool away = PollUntil(sdl, [&] { return SDL_GetKeyboardFocus() == other; });
  EXPECT_TRUE(away);
  EXPECT_EQ(KeyboardPoll(), 0);
  const int32_t spaceAway = KeyDown(DIK_SPACE);
  const int32_t anyAway = KeyDown(-1);
  // Polling on as the game does while it is away, the held key never reads down.
  const bool seenLater = PollUntil(sdl, [] { return KeyDown(-1) != 0; });
  EXPECT_EQ(KeyboardPoll(), 0);
  const int32_t spaceLater = KeyDown(DIK_SPACE);
  ASSERT_TRUE(Xdotool("keyup space"));
  EXPECT_EQ(spaceAway, 0);
  EXPECT_EQ(anyAway, 0);
  EXPECT_FALSE(seenLater);
  EXPECT_EQ(spaceLater, 0);

  // As a player clicking back into the game.
  ASSERT_TRUE(Xdotool("search --name '^keys$' windowfocus --sync"));
  ASSERT_TRUE(Xdotool("keydown Escape"));
  const bool back = PollUntil(sdl, [] { return KeyDown(DIK_ESCAPE) == 128; });
  ASSERT_TRUE(Xdotool("keyup Escape"));
  EXPECT_TRUE(back) << "the game's window did not get the keys back";
  EXPECT_EQ(KeyDown(DIK_SPACE), 0);
  SDL_DestroyWindow(other);
}

// Pumps SDL's events, without a poll of ours, until an event of `type` is queued (so that everything
// sent before it has reached SDL's state too), for up to two seconds.
bool QueuedSoon(Uint32 type) {
  const Uint32 start = SDL_GetTicks();
  while (SDL_GetTicks() - start < 2000) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) > 0) return true;
    SDL_Delay(5);
  }
  return false;
}

// xdotool's bare `key` and `click` send the press and the release at once: both reach SDL before the
// next poll, whose snapshot has the key or button down once; the poll after it has it up.
TEST_F(SdlKeyboardTest, ATapOrClickWhollyBetweenTwoPollsIsSeenByTheNextPollOnly) {
  ASSERT_TRUE(Xdotool("search --name '^keys$' mousemove --window %1 400 300"));
  ASSERT_TRUE(QueuedSoon(SDL_MOUSEMOTION));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ASSERT_TRUE(Xdotool("key s"));
  ASSERT_TRUE(Xdotool("click 1"));
  ASSERT_TRUE(QueuedSoon(SDL_MOUSEBUTTONUP));
  EXPECT_EQ(KeyPressedSincePoll(DIK_S), 1);
  // The state SDL keeps has them up again.
  int count = 0;
  EXPECT_EQ(SDL_GetKeyboardState(&count)[SDL_SCANCODE_S], 0);
  EXPECT_EQ(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK, 0u);
  ASSERT_EQ(KeyboardPoll(), 1);
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_EQ(KeyDown(DIK_S), 128);
  EXPECT_EQ(MouseClicked(MOUSE_LEFT), 1);
  EXPECT_EQ(KeyPressedSincePoll(DIK_S), 0);
  sdl.PumpWindowEvents();
  ASSERT_EQ(KeyboardPoll(), 1);
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_EQ(KeyDown(-1), 0);
  EXPECT_EQ(MouseClicked(MOUSE_LEFT), 0);
}

// The letters go by the labels of the keyboard's layout, found again when it changes; the other keys
// by their place. Under Dvorak the key labelled S lies where QWERTY has its semicolon.
TEST_F(SdlKeyboardTest, LetterKeysFollowTheLayoutAndChangeWithIt) {
  if (!OnPath("setxkbmap")) GTEST_SKIP() << "needs setxkbmap";
  ASSERT_EQ(x.Run("setxkbmap -display " + x.Display() + " dvorak"), 0);
  const auto dvorak = [] { return SDL_GetScancodeFromKey(SDLK_s) == SDL_SCANCODE_SEMICOLON; };
  ASSERT_TRUE(PollUntil(sdl, dvorak)) << "SDL did not see the new layout";
  const struct {
    const char* keysym;
    int32_t code;
  } kKeys[] = {{"s", DIK_S}, {"o", DIK_O}, {"l", DIK_L}, {"u", DIK_U}, {"space", DIK_SPACE}, {"Left", DIK_LEFT},
               {"Escape", DIK_ESCAPE}, {"BackSpace", DIK_BACK}, {"Return", DIK_RETURN}, {"F1", DIK_F1}};
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.keysym);
    ASSERT_EQ(OthersDownWhileHeld(k.keysym, k.code), "");
    EXPECT_TRUE(PollUntil(sdl, [&] { return KeyDown(-1) == 0; }));
  }
  ASSERT_EQ(x.Run("setxkbmap -display " + x.Display() + " us"), 0);
  ASSERT_TRUE(PollUntil(sdl, [] { return SDL_GetScancodeFromKey(SDLK_s) == SDL_SCANCODE_S; }));
  ASSERT_TRUE(Xdotool("keydown s"));
  const bool s = PollUntil(sdl, [] { return KeyDown(DIK_S) == 128; });
  ASSERT_TRUE(Xdotool("keyup s"));
  EXPECT_TRUE(s) << "the key labelled S on the US layout again";
}

// A quit request (SDL_QUIT, as a window manager's close button or Alt+F4 gives it) is seen and stays
// seen; it is taken off the queue, while the other events wait for the window pump.
TEST(SdlCloseRequestTest, AQuitIsSeenOnceQueuedAndOtherEventsStay) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::SdlPlatform sdl;
  platform::Install(&sdl);
  ASSERT_TRUE(sdl.VideoInit()) << SDL_GetError();
  ASSERT_EQ(KeyboardInit(), 1);
  EXPECT_FALSE(sdl.CloseRequested());
  SDL_Event other{};
  other.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&other), 1);
  EXPECT_FALSE(sdl.CloseRequested());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_TRUE(sdl.CloseRequested());
  EXPECT_TRUE(sdl.CloseRequested());
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 0);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);

  // The window pump drops the events it has no use for; a quit queued before it is not lost.
  ASSERT_EQ(KeyboardInit(), 1);  // a new start forgets the old request
  EXPECT_FALSE(sdl.CloseRequested());
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  sdl.PumpWindowEvents();
  EXPECT_TRUE(sdl.CloseRequested());
  sdl.VideoRelease();
  platform::Install(nullptr);
}

}  // namespace
