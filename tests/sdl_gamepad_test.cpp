// Game controllers through SDL's virtual joystick in a private X server: each control as its key, the
// stick past half its travel, presses between polls, plugging in and out, SDL_GAMECONTROLLERCONFIG, and
// the game played with a controller.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "media/platform/sdl/sdl_event_pump.h"
#include "media/platform/sdl/sdl_gamepad.h"
#include "media/platform/sdl/sdl_platform.h"
#include "media/runtime.h"
#include "media/storage/game_files.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"
#include "tests/support/x11_session.h"

// SDL's D-Bus connection and Mesa's GL driver keep a few allocations for the life of the process;
// the slow unwinder still names Mesa's library after it has been unloaded.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libGLX_mesa.so\n"; }

namespace {

constexpr int kNoKey = -1;
// The generic virtual pad's vendor and product, and SDL's id for it (see VirtualPad).
constexpr uint16_t kGenericVendor = 0x1234, kGenericProduct = 0x5678;
constexpr const char* kGenericPadGuid = "ff000000341200007856000000007600";

bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Which keys the last snapshot has down, as "57 203" (none: empty).
std::string KeysDown() {
  std::string down;
  for (int code = 0; code < 256; ++code)
    if (KeyDown(code)) {
      if (!down.empty()) down += ' ';
      down += std::to_string(code);
    }
  return down;
}

std::string KeyList(int code) { return code == kNoKey ? "" : std::to_string(code); }

// A controller plugged in through SDL's virtual joystick: by default one SDL knows as a game controller,
// with every button and axis of one; `generic` is a plain joystick of four buttons and two axes that
// SDL has no mapping for.
class VirtualPad {
 public:
  explicit VirtualPad(bool generic = false) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    if (generic) {
      desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
      desc.naxes = 2;
      desc.nbuttons = 4;
      desc.vendor_id = kGenericVendor;
      desc.product_id = kGenericProduct;
      desc.name = "Kolorundell generic pad";
    } else {
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.naxes = SDL_CONTROLLER_AXIS_MAX;
      desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
      desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
      desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
      desc.name = "Kolorundell virtual pad";
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_) id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Plugged() const { return joystick_ != nullptr; }
  std::string Guid() const {
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
    return text;
  }
  // A controller's button, by the number SDL gives it on a game controller (the generic pad: its own).
  void Button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
  void Axis(int axis, int value) { SDL_JoystickSetVirtualAxis(joystick_, axis, Sint16(value)); }
  void Unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    joystick_ = nullptr;
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

// The game's window open under a private X server and with the focus, as the game starts it, and SDL's
// joysticks held by the test so that its virtual controllers outlive the platform's own use of them.
class GamepadSession {
 public:
  // Empty on success, else why the session could not be had.
  std::string Start() {
    if (!OnPath("Xvfb")) return "needs Xvfb";
    if (!x.Start(1024, 768, 24)) return "Xvfb did not start";
    setenv("DISPLAY", x.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!sdl.VideoInit()) return "no SDL video";
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return SDL_GetError();
    joysticks = true;
    if (!sdl.KeyboardInit()) return "no keyboard";
    if (!sdl.ScreenOpen(800, 600, "pad")) return "no screen";
    uint8_t keys[256], pressed[256] = {};
    for (const Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 2000; SDL_Delay(5)) {
      sdl.PumpWindowEvents();
      if (sdl.KeyboardRead(keys, pressed)) return "";
    }
    return "the window never got the focus";
  }
  // Gives SDL's joysticks back and takes them again: as at a new start, with the virtual ones gone.
  void RestartJoysticks() {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }
  ~GamepadSession() {
    sdl.VideoRelease();
    if (joysticks) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  test_support::XServer x;
  platform::SdlPlatform sdl;  // closes its window before the X server ends
  bool joysticks = false;
};

// ---- The key snapshot ----

class SdlGamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(KOLORUNDELL_NO_X11_TESTS)
    GTEST_SKIP() << "tests in an X server are off in this build (KOLORUNDELL_E2E=OFF)";
#endif
    runtime::Reset();
    platform::Install(&session_.sdl);
    const std::string failed = session_.Start();
    if (failed == "needs Xvfb") GTEST_SKIP() << failed;
    ASSERT_EQ(failed, "");
  }
  void TearDown() override { platform::Install(nullptr); }

  // One pass's poll as the game makes it: after a wait, with the window's events handled.
  void Poll() {
    platform::sdl_events::MarkStale();
    session_.sdl.PumpWindowEvents();
    KeyboardPoll();
  }

  GamepadSession session_;
};

struct ControlCase {
  const char* name;
  int button;          // SDL_CONTROLLER_BUTTON_..., or -1 for an axis
  int axis, value;     // the left stick pushed this far
  int key;             // the key it reads as, or kNoKey
};

constexpr ControlCase kControls[] = {
    {"D-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, DIK_LEFT},
    {"D-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, DIK_RIGHT},
    {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, DIK_UP},
    {"D-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, DIK_DOWN},
    {"A", SDL_CONTROLLER_BUTTON_A, 0, 0, DIK_SPACE},
    {"B", SDL_CONTROLLER_BUTTON_B, 0, 0, DIK_U},
    {"X", SDL_CONTROLLER_BUTTON_X, 0, 0, DIK_H},
    {"Y", SDL_CONTROLLER_BUTTON_Y, 0, 0, DIK_F1},
    {"Start", SDL_CONTROLLER_BUTTON_START, 0, 0, DIK_F1},
    {"Back", SDL_CONTROLLER_BUTTON_BACK, 0, 0, DIK_ESCAPE},
    {"Guide", SDL_CONTROLLER_BUTTON_GUIDE, 0, 0, kNoKey},
    {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, kNoKey},
    {"stick left, all the way", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, DIK_LEFT},
    {"stick right, past half", -1, SDL_CONTROLLER_AXIS_LEFTX, 17000, DIK_RIGHT},
    {"stick up, past half", -1, SDL_CONTROLLER_AXIS_LEFTY, -17000, DIK_UP},
    {"stick down, all the way", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, DIK_DOWN},
    {"stick right, short of half", -1, SDL_CONTROLLER_AXIS_LEFTX, 16000, kNoKey},
    {"stick up, short of half", -1, SDL_CONTROLLER_AXIS_LEFTY, -16000, kNoKey},
    {"stick up, half way exactly", -1, SDL_CONTROLLER_AXIS_LEFTY, -16384, kNoKey},
    {"stick up, one step past half", -1, SDL_CONTROLLER_AXIS_LEFTY, -16385, DIK_UP},
    {"right stick", -1, SDL_CONTROLLER_AXIS_RIGHTX, 32767, kNoKey},
    {"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, kNoKey},
};

// Each control held over three polls reads as its key at each of them and as nothing else; let go, it
// reads as up at the next poll. The press is made after the controller was plugged in while the game
// ran; the other controls of the same pad stay at rest.
TEST_F(SdlGamepadTest, EachControlHeldReadsAsItsKeyAtEveryPoll) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  Poll();
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    if (c.button >= 0) pad.Button(c.button, true);
    else pad.Axis(c.axis, c.value);
    for (int poll = 0; poll < 3; ++poll) {
      Poll();
      EXPECT_EQ(KeysDown(), KeyList(c.key)) << "poll " << poll;
    }
    if (c.button >= 0) pad.Button(c.button, false);
    else pad.Axis(c.axis, 0);
    Poll();
    EXPECT_EQ(KeysDown(), "");
  }
}

// A press let go before the next poll reads as down at that poll, once; the stick too.
TEST_F(SdlGamepadTest, APressBetweenTwoPollsCountsOnce) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  Poll();
  const auto between = [&](auto press, auto release) {
    press();
    platform::sdl_events::MarkStale();
    session_.sdl.PumpWindowEvents();  // the frame's wait sees the press...
    release();
    Poll();                           // ...and the next poll comes after the release
  };
  between([&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }, [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, false); });
  EXPECT_EQ(KeysDown(), std::to_string(DIK_SPACE));
  Poll();
  EXPECT_EQ(KeysDown(), "");

  between([&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000); }, [&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0); });
  EXPECT_EQ(KeysDown(), std::to_string(DIK_DOWN));
  Poll();
  EXPECT_EQ(KeysDown(), "");

  // A nudge short of half the travel is no press, however quick.
  between([&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 16000); }, [&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); });
  EXPECT_EQ(KeysDown(), "");
}

// A press let go and followed by another window taking the focus is not carried over to the first poll
// after the focus returns: while the window was elsewhere its presses were not the game's.
TEST_F(SdlGamepadTest, APressBeforeTheFocusWentIsForgotten) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  Poll();
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
  platform::sdl_events::MarkStale();
  session_.sdl.PumpWindowEvents();
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);

  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  SDL_SetWindowInputFocus(other);
  const auto pollUntil = [&](auto done) {
    for (const Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 2000; SDL_Delay(5)) {
      Poll();
      if (done()) return true;
    }
    return false;
  };
  EXPECT_TRUE(pollUntil([&] { return SDL_GetKeyboardFocus() == other; }));
  ASSERT_EQ(session_.x.Run("xdotool search --name '^pad$' windowfocus --sync"), 0);
  EXPECT_TRUE(pollUntil([&] { return SDL_GetKeyboardFocus() && SDL_GetKeyboardFocus() != other; }));
  EXPECT_EQ(KeysDown(), "");
  SDL_DestroyWindow(other);
}

// Pulled out while a button is held, the controller's keys go up at once (and the game no longer counts it
// plugged in); plugged in again, it plays.
TEST_F(SdlGamepadTest, AControllerUnpluggedWhileHeldLetsGoAndPlaysWhenBack) {
  std::optional<VirtualPad> pad(std::in_place);
  ASSERT_TRUE(pad->Plugged()) << SDL_GetError();
  Poll();
  EXPECT_TRUE(GamepadConnected()) << "the help would not name the controller's buttons";
  pad->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Poll();
  ASSERT_EQ(KeysDown(), std::to_string(DIK_UP));
  pad.reset();
  Poll();
  EXPECT_EQ(KeysDown(), "");
  // (A controller of the machine's own would still be there.)
  if (SDL_NumJoysticks() == 0) {
    EXPECT_FALSE(GamepadConnected()) << "the help names a controller that went";
  }

  pad.emplace();
  ASSERT_TRUE(pad->Plugged()) << SDL_GetError();
  pad->Button(SDL_CONTROLLER_BUTTON_BACK, true);
  Poll();
  EXPECT_EQ(KeysDown(), std::to_string(DIK_ESCAPE));
}

// A controller SDL knows no mapping for plays through the mapping SDL_GAMECONTROLLERCONFIG gives it, as
// Steam gives it to the games it starts: here with its buttons in an unusual order.
TEST_F(SdlGamepadTest, SdlGameControllerConfigMapsAnUnknownController) {
  {
    VirtualPad unknown(/*generic=*/true);
    ASSERT_TRUE(unknown.Plugged()) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(SDL_NumJoysticks() - 1)) << "SDL already knows the generic pad";
    // SDL's id of a virtual joystick: bus 0xFF, vendor, product and the driver's 'v'; the name's
    // checksum (bytes 2 and 3) left out, as a mapping may.
    ASSERT_EQ(unknown.Guid().substr(0, 4) + "0000" + unknown.Guid().substr(8), kGenericPadGuid);
  }
  const std::string mapping = std::string(kGenericPadGuid) + ",Kolorundell generic pad,a:b3,b:b0,back:b1,leftx:a0,lefty:a1";
  setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
  // As at a start of the game with that setting: SDL reads it as its joysticks start.
  platform::gamepad::Stop();
  session_.RestartJoysticks();
  const bool started = platform::gamepad::Start();
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  ASSERT_TRUE(started);
  VirtualPad pad(/*generic=*/true);
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  struct {
    int button;
    int key;
  } kButtons[] = {{3, DIK_SPACE}, {0, DIK_U}, {1, DIK_ESCAPE}, {2, kNoKey}};
  for (const auto& b : kButtons) {
    SCOPED_TRACE(b.button);
    pad.Button(b.button, true);
    Poll();
    EXPECT_EQ(KeysDown(), KeyList(b.key));
    pad.Button(b.button, false);
    Poll();
  }
  pad.Axis(0, -30000);
  Poll();
  EXPECT_EQ(KeysDown(), std::to_string(DIK_LEFT));
}

// ---- The game played with a controller ----

// The headless platform (virtual time, frames kept) with the real SDL platform's keyboard, which the
// controllers feed; each wait lets SDL fetch new events, as the real platform's waits do.
class PadPlatform : public platform::HeadlessPlatform {
 public:
  explicit PadPlatform(platform::SdlPlatform& sdl) : sdl_(sdl) {}
  bool KeyboardRead(uint8_t keys[256], uint8_t pressed[256]) override { return sdl_.KeyboardRead(keys, pressed); }
  bool KeyboardPressed(uint8_t code) override { return sdl_.KeyboardPressed(code); }
  bool PumpWindowEvents() override {
    sdl_.PumpWindowEvents();
    return HeadlessPlatform::PumpWindowEvents();
  }
  void Present(const uint16_t* pixels, int width, int height, std::span<const platform::FrameArea> changed) override {
    platform::sdl_events::MarkStale();
    HeadlessPlatform::Present(pixels, width, height, changed);
    if (onPresent) onPresent();
  }
  // Runs after each present: the test's hand on the controller in the middle of what the game does.
  std::function<void()> onPresent;
  void Sleep(uint32_t ms) override {
    platform::sdl_events::MarkStale();
    HeadlessPlatform::Sleep(ms);
  }

 private:
  platform::SdlPlatform& sdl_;
};

class GamepadPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(KOLORUNDELL_NO_X11_TESTS)
    GTEST_SKIP() << "tests in an X server are off in this build (KOLORUNDELL_E2E=OFF)";
#endif
    const std::string failed = session_.Start();
    if (failed == "needs Xvfb") GTEST_SKIP() << failed;
    ASSERT_EQ(failed, "");
    platform_.SetSeed(7);
    platform_.SetExitHandler([](int code) { throw test_support::ProgramEnded{code}; });
    platform::Install(&platform_);
    runtime::Reset();
    game_files::SetProgramFolder(test_support::FreshProgramDir());
    game_.StartUp();
    ASSERT_TRUE(game_.Pass());  // the first level's scramble, played without a controller
    ASSERT_EQ(game_.state.level, 1);
  }
  void TearDown() override { platform::Install(nullptr); }

  // One pass of the game; the virtual milliseconds it took.
  uint32_t TimedPass(bool* goesOn = nullptr) {
    const uint32_t start = platform_.Now();
    const bool on = game_.Pass();
    if (goesOn) *goesOn = on;
    return platform_.Now() - start;
  }
  // Passes until an outer wheel's turn (or its undo) has run its course.
  void PassUntilStill() {
    for (int i = 0; i < 100 && (game_.state.turnStep != 0 || game_.undosWaiting != 0); ++i) ASSERT_TRUE(game_.Pass());
  }
  // A press held over one pass and let go.
  void Tap(int button) {
    pad_->Button(button, true);
    ASSERT_TRUE(game_.Pass());
    pad_->Button(button, false);
    ASSERT_TRUE(game_.Pass());
  }

  GamepadSession session_;
  PadPlatform platform_{session_.sdl};
  Game game_;
  std::optional<VirtualPad> pad_;
};

// Plugged in while the game runs, the controller selects with the D-pad and the stick, turns with A,
// takes the turn back with B, opens and closes the help with Y and Start, asks for a hint with X, and
// leaves with Back.
TEST_F(GamepadPlayTest, AControllerPluggedInWhilePlayingPlaysTheGame) {
  pad_.emplace();
  ASSERT_TRUE(pad_->Plugged()) << SDL_GetError();

  int32_t expected = board_rules::NextSelection(game_.state.selectedWheel, DIK_UP);
  Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(game_.state.selectedWheel, expected);
  expected = board_rules::NextSelection(expected, DIK_LEFT);
  pad_->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  ASSERT_TRUE(game_.Pass());
  pad_->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, expected);

  game_.state.board = test_support::MixedBoard();  // every turn moves tiles
  const Board before = game_.state.board;
  Board turned = before;
  if (expected == kWheelCentre) board_rules::RotateCentre(turned);
  else board_rules::RotateRow(turned, expected);
  Tap(SDL_CONTROLLER_BUTTON_A);
  PassUntilStill();
  EXPECT_EQ(game_.MoveCount(), 1);
  EXPECT_EQ(game_.state.board, turned);
  Tap(SDL_CONTROLLER_BUTTON_B);
  PassUntilStill();
  EXPECT_EQ(game_.MoveCount(), 0);
  EXPECT_EQ(game_.state.board, before);

  Tap(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_TRUE(game_.helpOpen);
  Tap(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(game_.helpOpen);
  Tap(SDL_CONTROLLER_BUTTON_X);
  EXPECT_TRUE(game_.hintShown) << "X gave no hint";

  pad_->Button(SDL_CONTROLLER_BUTTON_BACK, true);
  bool goesOn = true;
  TimedPass(&goesOn);
  EXPECT_FALSE(goesOn) << "Back did not end the game";
}

// Back pressed and let go while a level is scrambled (which reads no keys until it ends) ends the game
// at the scramble's next step, as Esc does.
TEST_F(GamepadPlayTest, BackTappedDuringTheScrambleEndsTheGame) {
  pad_.emplace();
  ASSERT_TRUE(pad_->Plugged()) << SDL_GetError();
  ASSERT_TRUE(game_.Pass());
  ASSERT_GE(game_.state.level, 1);  // a scramble of two steps or more
  int presents = 0;
  platform_.onPresent = [&] {
    ++presents;
    if (presents == 1) pad_->Button(SDL_CONTROLLER_BUTTON_BACK, true);
    if (presents == 2) pad_->Button(SDL_CONTROLLER_BUTTON_BACK, false);
  };
  int ended = -1;
  try {
    game_.ScrambleLevel();
  } catch (const test_support::ProgramEnded& e) {
    ended = e.code;
  }
  platform_.onPresent = nullptr;
  EXPECT_GE(presents, 2) << "the scramble showed too few frames for the tap";
  EXPECT_EQ(ended, 0) << "the scramble ran to its end";
}

// Held over passes, a direction selects again at every pass, each pass taking the arrow keys' 200 ms
// pause (within which the next frame's slot comes), and no more. Both the D-pad and the stick.
TEST_F(GamepadPlayTest, AHeldDirectionRepeatsAtTheArrowsPace) {
  pad_.emplace();
  ASSERT_TRUE(pad_->Plugged()) << SDL_GetError();
  ASSERT_TRUE(game_.Pass());
  const uint32_t idle = TimedPass();
  struct {
    const char* name;
    std::function<void(bool)> hold;
    int32_t key;
  } kDirections[] = {
      {"D-pad right", [&](bool on) { pad_->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, on); }, DIK_RIGHT},
      {"stick down", [&](bool on) { pad_->Axis(SDL_CONTROLLER_AXIS_LEFTY, on ? 25000 : 0); }, DIK_DOWN},
  };
  for (const auto& d : kDirections) {
    SCOPED_TRACE(d.name);
    d.hold(true);
    int32_t expected = game_.state.selectedWheel;
    for (int pass = 0; pass < 4; ++pass) {
      expected = board_rules::NextSelection(expected, d.key);
      const uint32_t took = TimedPass();
      EXPECT_GE(took, 200u) << "pass " << pass;
      EXPECT_LE(took, 200 + idle) << "pass " << pass;
      EXPECT_EQ(game_.state.selectedWheel, expected) << "pass " << pass;
    }
    d.hold(false);
    EXPECT_LE(TimedPass(), idle);
    EXPECT_EQ(game_.state.selectedWheel, expected);
  }
}

}  // namespace
