// The real game as a Wayland client of weston, with no X11 display: the picture, a turn, a save, the
// end with Esc, the application id, and the end when the compositor goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_and_files.h"
#include "tests/support/headless_picture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"
#include "tests/support/wayland_session.h"

namespace fs = std::filesystem;
using test_support::Image;
using Clock = std::chrono::steady_clock;

namespace {

// How many colours an area of a screenshot shows: a text scaled smoothly by the compositor shows
// hundreds where the same text drawn in the display's own pixels shows a few.
int DistinctColours(const Image& shot, int x0, int y0, int w, int h) {
  std::set<int> colours;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const test_support::Rgb c = shot.At(x, y);
      colours.insert((c.r << 16) | (c.g << 8) | c.b);
    }
  return int(colours.size());
}

class WaylandGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test_support::WestonSession::SkipReason(); !why.empty()) GTEST_SKIP() << why;
    dir_ = test_support::FreshProgramDirWithGame();
    // The compositor's output fills the X screen, so that its screenshots are the game's picture.
    ASSERT_TRUE(weston_.Start(800, 600));
  }

  void StartGame(const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = weston_.ClientEnv();
    env.insert(env.end(), {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy", "XCOMPOSEFILE="});
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    ASSERT_TRUE(game_.Start(dir_ + "kolorundell", dir_, env, dir_ + "stderr.txt"));
  }

  // Waits up to `ms` for the screen to show the headless picture; the pixels unlike it at the end.
  int UnlikeWithin(bool afterSpace, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    int unlike = -1;
    do {
      Image shot;
      if (weston_.X().Screenshot(&shot)) unlike = test_support::PixelsUnlike(shot, afterSpace);
      if (unlike == 0 || !game_.Running()) break;
      test_support::RealSleepMs(100);
    } while (Clock::now() < end);
    return unlike;
  }

  std::string Stderr() const { return test_support::ReadBytes(dir_ + "stderr.txt"); }

  std::string dir_;
  test_support::WestonSession weston_;
  test_support::ChildProcess game_;
};

TEST_F(WaylandGameTest, PlaysAsOnX11AndEndsWithEsc) {
  StartGame();
  EXPECT_EQ(UnlikeWithin(false, 15000), 0) << "not the first level's picture; " << Stderr();
  weston_.Press("space");
  EXPECT_EQ(UnlikeWithin(true, 5000), 0) << "the centre did not turn";

  // S writes the same save as the headless game after the same keys.
  const std::string expected = test_support::HeadlessSaveAfterSpace();
  ASSERT_FALSE(expected.empty());
  weston_.Press("s");
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (test_support::ReadBytes(dir_ + "IMG/Kolorundell.txt") != expected && Clock::now() < end)
    test_support::RealSleepMs(100);
  EXPECT_EQ(test_support::ReadBytes(dir_ + "IMG/Kolorundell.txt"), expected);

  // Esc ends the game with 0; a farewell box, where one shows, is answered by Return.
  weston_.Press("Escape");
  int status = -1;
  for (int i = 0; i < 20 && status < 0; ++i) {
    status = game_.Wait(500);
    if (status < 0) weston_.Press("Return");
  }
  EXPECT_EQ(status, 0) << Stderr();
  const std::string err = Stderr();
  EXPECT_EQ(err.find("xkbcommon"), std::string::npos) << err;
  EXPECT_EQ(err.find("cannot open"), std::string::npos) << err;
}

// On a desktop scaled to 200 % the window asks for the display's pixels: the picture is as sharp as on
// one unscaled, pixel for pixel the headless picture with its texts in as few colours, and a click on
// the selected centre wheel turns it as Space does.
TEST_F(WaylandGameTest, AtOutputScaleTwoThePictureIsAsSharpAsUnscaledAndClicksHit) {
  int colours[3] = {};
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "output scale " << scale);
    if (scale != 1) {
      weston_.Stop();
      ASSERT_TRUE(weston_.Start(800, 600, scale));
    }
    StartGame();
    EXPECT_EQ(UnlikeWithin(false, 15000), 0) << Stderr();
    Image shot;
    ASSERT_TRUE(weston_.X().Screenshot(&shot));
    // The control texts, yellow on black.
    colours[scale] = DistinctColours(shot, 10, 170, 290, 110);
    // A tile of the centre wheel, which is selected.
    weston_.Click(425, 275);
    // The compositor draws the pointer into the picture until the game hides it, 3 s after it stopped.
    EXPECT_EQ(UnlikeWithin(true, 8000), 0) << "the click did not turn the centre";
    game_.Kill();
  }
  std::printf("distinct colours of the control texts: %d unscaled, %d at output scale 2\n", colours[1], colours[2]);
  EXPECT_EQ(colours[2], colours[1]);
}

TEST_F(WaylandGameTest, TheWindowCarriesTheDesktopEntrysApplicationId) {
  // The client's side of the protocol, as libwayland logs it.
  StartGame({"WAYLAND_DEBUG=client"});
  EXPECT_EQ(UnlikeWithin(false, 15000), 0);
  game_.Kill();
  EXPECT_NE(Stderr().find("set_app_id(\"kolorundell\")"), std::string::npos);
}

TEST_F(WaylandGameTest, WhenTheCompositorGoesAwayTheGameEndsWithinASecond) {
  for (int run = 0; run < 3; ++run) {
    if (run > 0) {
      ASSERT_TRUE(weston_.Start(800, 600));
    }
    StartGame();
    ASSERT_EQ(UnlikeWithin(false, 15000), 0) << "run " << run << ": " << Stderr();
    if (run == 1) weston_.Press("space", 50);  // in a turn
    weston_.Kill();
    EXPECT_EQ(game_.Wait(1000), 1) << "run " << run << ": " << Stderr();
    game_.Kill();
    EXPECT_EQ(Stderr(), "kolorundell: the connection to the display was lost; the game ends\n") << "run " << run;
    weston_.Stop();
  }
}

}  // namespace
