// Real keys through a virtual X server: xdotool presses reach KeyDown as the game's scan codes.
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
    ASSERT_TRUE(Xdotool(std::string("keydown ") + k.keysym));
    const bool down = PollUntil(sdl, [&] { return KeyDown(k.code) == 128; });
    ASSERT_TRUE(Xdotool(std::string("keyup ") + k.keysym));
    ASSERT_TRUE(down);
    int others = 0;
    std::string which;
    for (int code = 0; code < 256; ++code)
      if (code != k.code && KeyDown(code) != 0) {
        ++others;
        which += ' ';
        which += std::to_string(code);
      }
    EXPECT_EQ(others, 0) << which;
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
  SDL_Delay(50);
  EXPECT_EQ(KeyboardPoll(), 0);
  const int32_t spaceLater = KeyDown(DIK_SPACE);
  ASSERT_TRUE(Xdotool("keyup space"));
  EXPECT_EQ(spaceAway, 0);
  EXPECT_EQ(anyAway, 0);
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
