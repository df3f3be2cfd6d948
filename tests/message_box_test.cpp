// Message boxes: the lines of their text, their picture at the display's scale, and the box itself in a
// virtual X server without a window manager, answered from the keyboard.
#include "media/platform/sdl/message_box_picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "media/platform/font/font.h"
#include "media/platform/sdl/sdl_platform.h"
#include "tests/support/test_runtime.h"
#include "tests/support/x11_session.h"

// Last: Xlib's macros (None, Success, Bool, ...) must not meet the headers above.
#include <X11/Xlib.h>

namespace {

using message_box::Picture;

// One pixel per byte: lines are measured by their length.
int Bytes(std::string_view s) { return int(s.size()); }

TEST(MessageBoxLinesTest, BreaksAtLineBreaksAndBetweenWords) {
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } kCases[] = {
      {"kurz", 10, {"kurz"}},
      {"", 10, {""}},
      {"eins zwei drei", 9, {"eins zwei", "drei"}},
      {"eins zwei drei", 8, {"eins", "zwei", "drei"}},
      {"eins\nzwei drei", 20, {"eins", "zwei drei"}},
      {"eins\n\nzwei", 20, {"eins", "", "zwei"}},
      // A word longer than a line is cut where it must be, never inside a character.
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"a \xC3\xA4\xC3\xB6\xC3\xBC", 3, {"a", "\xC3\xA4", "\xC3\xB6", "\xC3\xBC"}},
      // Not even one character fits: it stands alone all the same.
      {"ab", 0, {"a", "b"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EXPECT_EQ(message_box::WrapLines(c.text, c.width, Bytes), c.lines);
  }
}

TEST(MessageBoxScaleTest, IsThePicturesScale) {
  EXPECT_DOUBLE_EQ(message_box::ScaleFor(800, 600), 1.0);
  EXPECT_DOUBLE_EQ(message_box::ScaleFor(1920, 1080), 1.8);
  EXPECT_DOUBLE_EQ(message_box::ScaleFor(3840, 2160), 3.6);
  EXPECT_DOUBLE_EQ(message_box::ScaleFor(1280, 1024), 1.6);
  EXPECT_DOUBLE_EQ(message_box::ScaleFor(400, 300), 0.5);
}

// No characters that xdotool's search would read as a pattern.
const char* kCaption = "Kolorundell V1.5    Testbox";
const char* kText = "Und nicht vergessen meine Homepage zu besuchen unter http://example.org/";

// Pixels of the picture inside `r` that are `colour`, or near white if `colour` is white (the edges
// of letters are blended into the ground).
int PixelsOf(const Picture& p, const message_box::Rect& r, uint32_t colour) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint32_t c = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
      n += colour == 0xFFFFFF ? (c & 0xC0C0C0) == 0xC0C0C0 : c == colour;
    }
  return n;
}

TEST(MessageBoxPictureTest, GrowsWithTheDisplayAndKeepsItsParts) {
  if (!font::Open()) GTEST_SKIP() << "no font here";
  Picture small, large;
  ASSERT_TRUE(message_box::Draw(kCaption, kText, 1.0, 720, &small));
  ASSERT_TRUE(message_box::Draw(kCaption, kText, 3.6, 3456, &large));
  ASSERT_EQ(small.pixels.size(), size_t(small.width) * size_t(small.height));
  // Text, caption and button are set in a font 3.6 times as large: the box grows with them.
  for (const auto& [s, l] : {std::pair{small.width, large.width}, std::pair{small.height, large.height}}) {
    EXPECT_GT(l, s * 3.2) << s << " -> " << l;
    EXPECT_LT(l, s * 4.0) << s << " -> " << l;
  }
  for (const Picture* p : {&small, &large}) {
    const message_box::Rect whole{0, 0, p->width, p->height};
    const message_box::Rect& ok = p->okButton;
    EXPECT_TRUE(whole.Contains(ok.x, ok.y) && whole.Contains(ok.x + ok.w - 1, ok.y + ok.h - 1));
    // The button's yellow edge, white text (its letters, the caption's, the text's) and the ground.
    EXPECT_GT(PixelsOf(*p, ok, 0xFFFF00), 2 * (ok.w + ok.h));
    EXPECT_GT(PixelsOf(*p, ok, 0xFFFFFF), 10);
    EXPECT_GT(PixelsOf(*p, {0, 0, p->width, ok.y}, 0xFFFFFF), 200);
  }
  // A box no wider than the room it is given: the text takes more lines instead.
  Picture narrow;
  ASSERT_TRUE(message_box::Draw(kCaption, kText, 1.0, 330, &narrow));
  EXPECT_LE(narrow.width, 330);
  EXPECT_GT(narrow.height, small.height);
}

// A click answers the box exactly where its button is drawn: every pixel of the button (its fill, its
// edge, its word) and none of the ground around it, at each scale.
TEST(MessageBoxPictureTest, TheClickAreaIsTheDrawnButton) {
  if (!font::Open()) GTEST_SKIP() << "no font here";
  for (const double scale : {1.0, 1.8, 2.7}) {
    SCOPED_TRACE(scale);
    Picture p;
    ASSERT_TRUE(message_box::Draw(kCaption, kText, scale, 5000, &p));
    const message_box::Rect& ok = p.okButton;
    ASSERT_GT(ok.w, 0);
    ASSERT_GT(ok.h, 0);
    const uint32_t ground = p.pixels[size_t(ok.y - 2) * size_t(p.width) + size_t(ok.x)];
    int wrong = 0;
    for (int y = ok.y - 3; y < ok.y + ok.h + 3; ++y)
      for (int x = ok.x - 3; x < ok.x + ok.w + 3; ++x) {
        const bool drawn = p.pixels[size_t(y) * size_t(p.width) + size_t(x)] != ground;
        if (ok.Contains(x, y) != drawn && wrong++ < 5)
          ADD_FAILURE() << "(" << x << ", " << y << ") " << (drawn ? "is drawn as the button" : "is ground")
                        << " but a click there " << (drawn ? "does not answer" : "answers");
      }
    EXPECT_EQ(wrong, 0);
  }
}

// ---- The box in an X server without a window manager ----

class SdlMessageBoxTest : public testing::Test {
 protected:
  void SetUp() override {
#if defined(KOLORUNDELL_NO_X11_TESTS)
    GTEST_SKIP() << "tests in an X server are off in this build (KOLORUNDELL_E2E=OFF)";
#endif
    if (!test_support::X11ToolsAvailable()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not installed";
    if (!font::Open()) GTEST_SKIP() << "no font here";
  }
  void TearDown() override {
    sdl_.VideoRelease();
    platform::Install(nullptr);
  }

  void StartServer(int w, int h) {
    ASSERT_TRUE(x_.Start(w, h, 24));
    setenv("DISPLAY", x_.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_TRUE(sdl_.VideoInit()) << SDL_GetError();
  }

  // Whether a top-level window named `name` is mapped.
  bool Shown(const std::string& name) const {
    for (const auto& n : x_.MappedWindowNames())
      if (n == name) return true;
    return false;
  }
  // Waits in real time, up to three seconds, until the box is shown or gone.
  bool BoxBecomes(bool shown) const {
    for (int i = 0; i < 300; ++i) {
      if (Shown(kCaption) == shown) return true;
      test_support::RealSleepMs(10);
    }
    return false;
  }
  // The box's size on the screen, as the X server has it.
  std::pair<int, int> BoxSize() const {
    std::istringstream in(
        x_.Output(std::string("xdotool search --name '^") + kCaption + "$' getwindowgeometry --shell 2>/dev/null"));
    int w = 0, h = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
      if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
    }
    return {w, h};
  }

  // Where OK is in the box on a screen of w x h.
  static message_box::Rect OkOn(int w, int h) {
    Picture picture;
    EXPECT_TRUE(message_box::Draw(kCaption, kText, message_box::ScaleFor(w, h), w * 9 / 10, &picture));
    return picture.okButton;
  }
  // Clicks `button` at (x, y) of the box.
  void ClickInBox(int x, int y, int button = 1) const {
    x_.Run(std::string("xdotool search --name '^") + kCaption + "$' mousemove --window %1 " + std::to_string(x) +
           " " + std::to_string(y) + " click " + std::to_string(button));
  }

  test_support::XServer x_;
  platform::SdlPlatform sdl_;
};

// Each of Return, Enter, Space and Esc answers the box without a window manager and without a click;
// another key does not; a key held as the box opens (the Esc that ended the game) answers only once
// pressed again. At 1920 x 1080 and 3840 x 2160 the box is drawn twice as large on the larger screen.
TEST_F(SdlMessageBoxTest, AnsweredByItsKeysWithoutAWindowManagerAtTheDisplaysScale) {
  const struct {
    int w, h;
  } kScreens[] = {{1920, 1080}, {3840, 2160}};
  int heights[2] = {};
  for (int s = 0; s < 2; ++s) {
    const auto [w, h] = kScreens[s];
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    StartServer(w, h);
    if (HasFatalFailure()) return;
    for (const char* key : {"Return", "KP_Enter", "space", "Escape"}) {
      SCOPED_TRACE(key);
      const bool first = key == std::string("Return");
      // For the first key, Esc is held as the box opens and let go while it shows.
      if (first) x_.Run("xdotool keydown Escape");
      std::atomic<bool> shown{false}, stayedForOtherKeys{false}, gone{false};
      std::pair<int, int> size;
      std::thread player([&] {
        shown = BoxBecomes(true);
        if (!shown) return;
        size = BoxSize();
        if (first) {
          x_.Run("import -window root " + test_support::BinaryDir() + "/message_box_" + std::to_string(w) + "x" +
                 std::to_string(h) + ".png");
          x_.Run("xdotool keyup Escape");
        }
        x_.Press("a");
        x_.Press("Tab");
        test_support::RealSleepMs(300);
        stayedForOtherKeys = Shown(kCaption);
        x_.Press(key);
        gone = BoxBecomes(false);
        // Not answered: a click on its button (about 30 design pixels above the bottom, in the middle)
        // ends the wait all the same.
        if (!gone) {
          const double scale = message_box::ScaleFor(w, h);
          x_.Run(std::string("xdotool search --name '^") + kCaption + "$' mousemove --window %1 " +
                 std::to_string(size.first / 2) + " " + std::to_string(size.second - int(30 * scale)) + " click 1");
        }
      });
      const bool answered = sdl_.Message(kCaption, kText);
      player.join();
      EXPECT_TRUE(answered);
      ASSERT_TRUE(shown) << "no box";
      EXPECT_TRUE(stayedForOtherKeys) << "a key other than Return, Space or Esc answered the box";
      EXPECT_TRUE(gone) << "the box was not answered";
      heights[s] = size.second;
      EXPECT_GT(size.first, w / 4);
      EXPECT_LE(size.first, w);
    }
    sdl_.VideoRelease();
    x_.Stop();
  }
  EXPECT_GT(heights[0], 150) << "SDL's own box is 100 pixels high at every size";
  EXPECT_NEAR(double(heights[1]) / heights[0], 2.0, 0.2) << heights[0] << " -> " << heights[1];
}

// Only a left click on OK answers the box: not one just outside its button on any side, not another
// button on it, and then one on the button's far corner does.
TEST_F(SdlMessageBoxTest, AnsweredByALeftClickOnOkAlone) {
  StartServer(1920, 1080);
  if (HasFatalFailure()) return;
  const message_box::Rect ok = OkOn(1920, 1080);
  std::atomic<bool> shown{false}, stayed{false}, gone{false};
  std::thread player([&] {
    shown = BoxBecomes(true);
    if (!shown) return;
    ClickInBox(ok.x + ok.w, ok.y + ok.h / 2);
    ClickInBox(ok.x - 1, ok.y + ok.h / 2);
    ClickInBox(ok.x + ok.w / 2, ok.y - 1);
    ClickInBox(ok.x + ok.w / 2, ok.y + ok.h);
    ClickInBox(ok.x + ok.w / 2, ok.y + ok.h / 2, 3);
    test_support::RealSleepMs(300);
    stayed = Shown(kCaption);
    ClickInBox(ok.x + ok.w - 1, ok.y + ok.h - 1);
    gone = BoxBecomes(false);
    if (!gone) x_.Run("xdotool key --clearmodifiers Return");
  });
  EXPECT_TRUE(sdl_.Message(kCaption, kText));
  player.join();
  ASSERT_TRUE(shown) << "no box";
  EXPECT_TRUE(stayed) << "a click beside OK, or not of the left button, answered the box";
  EXPECT_TRUE(gone) << "a left click on OK's corner did not answer the box";
}

// A key held as the box opens does not answer it however long it stays down and repeats (the Esc that
// ended the game, held on); once let go and pressed again, it does.
TEST_F(SdlMessageBoxTest, AKeyHeldAsItOpensAnswersOnlyWhenPressedAgain) {
  StartServer(1920, 1080);
  if (HasFatalFailure()) return;
  const message_box::Rect ok = OkOn(1920, 1080);
  x_.Run("xdotool keydown Escape");
  std::atomic<bool> shown{false}, stayedWhileHeld{false}, stayedWhenLetGo{false}, gone{false};
  std::thread player([&] {
    shown = BoxBecomes(true);
    // Longer than the X server waits before it repeats a held key.
    test_support::RealSleepMs(1500);
    stayedWhileHeld = Shown(kCaption);
    x_.Run("xdotool keyup Escape");
    test_support::RealSleepMs(300);
    stayedWhenLetGo = Shown(kCaption);
    x_.Press("Escape");
    gone = BoxBecomes(false);
    if (!gone) ClickInBox(ok.x + ok.w / 2, ok.y + ok.h / 2);
  });
  EXPECT_TRUE(sdl_.Message(kCaption, kText));
  player.join();
  x_.Run("xdotool keyup Escape");
  ASSERT_TRUE(shown) << "no box";
  EXPECT_TRUE(stayedWhileHeld) << "the key held as the box opened answered it";
  EXPECT_TRUE(stayedWhenLetGo) << "letting the key go answered the box";
  EXPECT_TRUE(gone) << "the key pressed again did not answer the box";
}

// The desktop closing the box (a window manager's close button sends WM_DELETE_WINDOW) answers it.
TEST_F(SdlMessageBoxTest, AnsweredWhenTheDesktopClosesIt) {
  StartServer(1920, 1080);
  if (HasFatalFailure()) return;
  const message_box::Rect ok = OkOn(1920, 1080);
  std::atomic<bool> shown{false}, gone{false};
  std::thread desktop([&] {
    shown = BoxBecomes(true);
    if (!shown) return;
    std::istringstream ids(x_.Output(std::string("xdotool search --name '^") + kCaption + "$' 2>/dev/null"));
    unsigned long id = 0;
    ids >> id;
    if (Display* d = XOpenDisplay(x_.Display().c_str())) {
      XEvent close{};
      close.xclient.type = ClientMessage;
      close.xclient.window = id;
      close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
      close.xclient.format = 32;
      close.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
      close.xclient.data.l[1] = CurrentTime;
      XSendEvent(d, id, False, NoEventMask, &close);
      XCloseDisplay(d);
    }
    gone = BoxBecomes(false);
    if (!gone) ClickInBox(ok.x + ok.w / 2, ok.y + ok.h / 2);
  });
  EXPECT_TRUE(sdl_.Message(kCaption, kText));
  desktop.join();
  ASSERT_TRUE(shown) << "no box";
  EXPECT_TRUE(gone) << "closing the box did not answer it";
}

}  // namespace
