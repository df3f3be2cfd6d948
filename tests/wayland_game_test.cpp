// The real game as a Wayland client of weston, with no X11 display: the picture, a turn, a save, the
// end with Esc, the application id, and the end when the compositor goes away; the picture through
// our own shared memory and through the renderer's texture, on both of weston's renderers, also
// after the output grows, and no OpenGL library in the game on the shared-memory way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <tuple>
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
    if (StartsWeston()) {
      ASSERT_TRUE(weston_.Start(800, 600));
    }
  }
  virtual bool StartsWeston() const { return true; }

  void StartGame(const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = weston_.ClientEnv();
    env.insert(env.end(), {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy", "XCOMPOSEFILE="});
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    ASSERT_TRUE(game_.Start(dir_ + "kolorundell", dir_, env, dir_ + "stderr.txt"));
  }

  // Waits up to `ms` for the screen's top left to show the headless picture, `scale` screen pixels to
  // a frame pixel each way; the pixels unlike it at the end.
  int UnlikeWithin(bool afterSpace, int ms, int scale = 1) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    int unlike = -1;
    do {
      Image shot;
      if (weston_.X().Screenshot(&shot)) unlike = test_support::PixelsUnlike(FramePixels(shot, scale), afterSpace);
      if (unlike == 0 || !game_.Running()) break;
      test_support::RealSleepMs(100);
    } while (Clock::now() < end);
    return unlike;
  }

  // One screen pixel of each scale x scale block of the screen's top left 800 x 600 frame pixels.
  static Image FramePixels(const Image& shot, int scale) {
    Image out;
    if (shot.width < 800 * scale || shot.height < 600 * scale) return out;
    out.width = 800;
    out.height = 600;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const size_t at = (size_t(y * scale) * size_t(shot.width) + size_t(x * scale)) * 3;
        out.rgb.insert(out.rgb.end(), shot.rgb.begin() + long(at), shot.rgb.begin() + long(at) + 3);
      }
    return out;
  }

  // The OpenGL libraries the game has mapped, one per line.
  std::string OpenGlLibraries() const {
    std::ifstream maps("/proc/" + std::to_string(game_.Pid()) + "/maps");
    const std::regex gl(R"((libEGL|libGL|libGLX|libGLES|swrast|_dri\.so))");
    std::string line, found;
    while (std::getline(maps, line))
      if (std::regex_search(line, gl)) found += line.substr(line.rfind(' ') + 1) + "\n";
    return found;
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
// the selected centre wheel turns it as Space does; through our own buffers and the renderer's texture.
TEST_F(WaylandGameTest, AtOutputScaleTwoThePictureIsAsSharpAsUnscaledAndClicksHit) {
  const struct {
    int scale;
    bool texture;
  } kRuns[] = {{1, false}, {2, false}, {2, true}};
  int unscaledColours = 0;
  for (const auto& run : kRuns) {
    SCOPED_TRACE(testing::Message() << "output scale " << run.scale << (run.texture ? ", texture" : ""));
    if (run.scale != 1) {
      weston_.Stop();
      weston_.SetOutputScale(run.scale);
      ASSERT_TRUE(weston_.Start(800, 600));
    }
    StartGame(run.texture ? std::vector<std::string>{"KOLORUNDELL_CANVAS=texture"} : std::vector<std::string>{});
    EXPECT_EQ(UnlikeWithin(false, 15000), 0) << Stderr();
    Image shot;
    ASSERT_TRUE(weston_.X().Screenshot(&shot));
    // The control texts, yellow on black.
    const int colours = DistinctColours(shot, 10, 170, 290, 110);
    if (run.scale == 1) unscaledColours = colours;
    std::printf("distinct colours of the control texts at output scale %d%s: %d\n", run.scale,
                run.texture ? " (texture)" : "", colours);
    EXPECT_EQ(colours, unscaledColours);
    // A tile of the centre wheel, which is selected.
    weston_.Click(425, 275);
    // The compositor draws the pointer into the picture until the game hides it, 3 s after it stopped.
    EXPECT_EQ(UnlikeWithin(true, 8000), 0) << "the click did not turn the centre";
    game_.Kill();
  }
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

// Each way to the screen, on each of weston's renderers: the shared-memory buffers of our own, and the
// renderer's texture as where those cannot be had (forced here).
class WaylandCanvasTest
    : public WaylandGameTest,
      public ::testing::WithParamInterface<std::tuple<test_support::WestonSession::Renderer, bool>> {
 protected:
  bool StartsWeston() const override { return false; }
};

TEST_P(WaylandCanvasTest, ShowsTheHeadlessPictureAlsoAfterTheOutputGrows) {
  const auto [renderer, texture] = GetParam();
  // Room for the output to grow to twice its size, where the picture is scaled by exactly 2.
  ASSERT_TRUE(weston_.Start(800, 600, renderer, 1600, 1200));
  StartGame(texture ? std::vector<std::string>{"KOLORUNDELL_CANVAS=texture"} : std::vector<std::string>{});
  ASSERT_EQ(UnlikeWithin(false, 15000), 0) << "not the first level's picture; " << Stderr();
  const std::string gl = OpenGlLibraries();
  if (texture) {
    EXPECT_NE(gl, "") << "the texture was not forced";
  } else {
    EXPECT_EQ(gl, "") << "OpenGL libraries on the shared-memory way";
  }
  weston_.Press("space");
  EXPECT_EQ(UnlikeWithin(true, 5000), 0) << "the centre did not turn";

  // A full-screen window keeps its size when the output grows; it takes the new size when it is
  // placed again: F11 to the window and back.
  ASSERT_TRUE(weston_.ResizeOutput(1600, 1200));
  test_support::RealSleepMs(500);
  weston_.Press("F11");
  test_support::RealSleepMs(500);
  weston_.Press("F11");
  EXPECT_EQ(UnlikeWithin(true, 10000, 2), 0) << "not the picture after the output grew; " << Stderr();
  ASSERT_TRUE(game_.Running()) << Stderr();
  game_.Kill();
  const std::string err = Stderr();
  EXPECT_EQ(err.find("cannot"), std::string::npos) << err;
}

using Renderer = test_support::WestonSession::Renderer;
INSTANTIATE_TEST_SUITE_P(RenderersAndWays, WaylandCanvasTest,
                         ::testing::Combine(::testing::Values(Renderer::kDefault, Renderer::kPixman),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Renderer::kPixman ? "Pixman" : "Gl") +
                                  (std::get<1>(info.param) ? "Texture" : "SharedMemory");
                         });

}  // namespace
