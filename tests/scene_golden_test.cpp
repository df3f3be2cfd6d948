// Golden frames of the playing screen on the headless platform, compared pixel for pixel.
//
// KOLORUNDELL_UPDATE_GOLDEN=1 rewrites tests/golden/*.bmp from the frames of this run instead of
// comparing; look at every rewritten image before keeping it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "media/bmp_file.h"
#include "media/files.h"
#include "media/interface.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessPlatform;

constexpr int kSpace = 57;
constexpr uint32_t kRefresh = HeadlessPlatform::kRefreshMs;

using Picture = bmp_file::Picture;

std::string OutputDir() {
  const std::string dir = test_support::BinaryDir() + "/golden-frames/";
  fs::create_directories(dir);
  return dir;
}

std::string ActualPath(const std::string& name) { return OutputDir() + name + ".actual.bmp"; }

// Compares the captured frame with tests/golden/NAME.bmp, tolerance 0. On a mismatch the actual
// frame, the expected one and a difference picture (differing pixels red over a dimmed actual frame)
// are left side by side in the build folder.
void ExpectGolden(const std::string& name) {
  const std::string actualPath = ActualPath(name);
  const std::string goldenPath = test_support::SourceDir() + "/tests/golden/" + name + ".bmp";
  Picture actual;
  ASSERT_EQ(bmp_file::Read(actualPath, &actual), bmp_file::ReadResult::kOk)
      << "no frame was captured at " << actualPath;

  const char* update = std::getenv("KOLORUNDELL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    fs::create_directories(fs::path(goldenPath).parent_path());
    ASSERT_TRUE(bmp_file::Write(goldenPath, actual));
    std::printf("golden rewritten: %s\n", goldenPath.c_str());
    return;
  }

  Picture expected;
  ASSERT_EQ(bmp_file::Read(goldenPath, &expected), bmp_file::ReadResult::kOk)
      << "missing golden " << goldenPath << "; the frame of this run is " << actualPath
      << " (KOLORUNDELL_UPDATE_GOLDEN=1 writes it)";
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);

  Picture diff = actual;
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      if (differing++ == 0) first = i;
      diff.pixels[i] = 0xFF0000;
    } else {
      diff.pixels[i] = (actual.pixels[i] >> 2) & 0x3F3F3F;
    }
  }
  if (differing == 0) return;
  const std::string expectedCopy = OutputDir() + name + ".expected.bmp";
  const std::string diffPath = OutputDir() + name + ".diff.bmp";
  EXPECT_TRUE(bmp_file::Write(expectedCopy, expected));
  EXPECT_TRUE(bmp_file::Write(diffPath, diff));
  const int w = actual.width;
  ADD_FAILURE() << name << ": " << differing << " pixels differ, the first at (" << int(first % size_t(w)) << ", "
                << int(first / size_t(w)) << ")\n  actual:   " << actualPath << "\n  expected: " << expectedCopy
                << "\n  diff:     " << diffPath;
}

// The display time of a flip the headless platform performs at `now`.
uint32_t NextRefresh(uint32_t now) { return (now / kRefresh + 1) * kRefresh; }

// A started game past its first pass, with a fixed seed so every random colour repeats.
class SceneGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = &test_support::FreshPlatform();
    platform_->SetSeed(3);
    const std::string dir = test_support::FreshProgramDir();
    files::SetProgramFolder(dir);
    fs::current_path(dir);
    game_.StartUp();
    ASSERT_TRUE(game_.Pass());
  }
  void TearDown() override { fs::current_path(test_support::BinaryDir()); }

  void PassWith(int code) {
    platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, code});
    ASSERT_TRUE(game_.Pass());
    platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, code});
  }
  // Times of the flips logged since event number `mark`.
  std::vector<uint32_t> FlipsSince(size_t mark) const {
    std::vector<uint32_t> out;
    const auto& all = platform_->Events();
    for (size_t i = mark; i < all.size(); ++i)
      if (all[i].find(" flip ") != std::string::npos) out.push_back(uint32_t(std::stoul(all[i])));
    return out;
  }
  void CaptureVisible(const std::string& name) {
    ASSERT_TRUE(HeadlessPlatform::WriteBmp(ActualPath(name), platform_->VisibleFrame(), platform_->FrameWidth(),
                                           platform_->FrameHeight()));
  }

  HeadlessPlatform* platform_ = nullptr;
  Game game_;
};

// The start of a run through the driver: the solved board at level 0, then the first progress screen.
TEST(SceneGoldenRunTest, FirstFramesOfASeededRun) {
  test_support::HeadlessRun run;
  run.seed = 1;
  run.untilMs = 900;
  // The first pass flips at 16 (the black screen), 32 (solved board, level 0) and 48 (progress screen).
  run.shots = {{40, ActualPath("start_solved_level0")}, {500, ActualPath("start_progress_1_of_1")}};
  const auto r = test_support::RunHeadless(run);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const auto flips = r.Of("flip");
  ASSERT_GE(flips.size(), 4u);
  ASSERT_EQ(flips[1].ms, 32u);
  ASSERT_EQ(flips[2].ms, 48u);
  ASSERT_GT(flips[3].ms, 500u);
  ExpectGolden("start_solved_level0");
  ExpectGolden("start_progress_1_of_1");
}

TEST_F(SceneGoldenTest, OuterAnimationAtOffset25) {
  game_.state.selectedWheel = 2;
  PassWith(kSpace);
  while (game_.state.turnStep != 25 && game_.state.turnStep != 0) ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.turnStep, 25);
  game_.DrawScene();  // presents the frame the step at 25 drew onto
  CaptureVisible("outer_offset25");
  ExpectGolden("outer_offset25");
}

TEST_F(SceneGoldenTest, CentreAnimationHalfway) {
  game_.state.selectedWheel = 5;
  // The pass flips once, then each centre frame waits 20 ms and flips at the next refresh.
  const uint32_t passFlip = NextRefresh(platform_->Now());
  const uint32_t frame12 = passFlip + 13 * 2 * kRefresh;  // offset 24
  platform_->AddShot(frame12 + 1, ActualPath("centre_offset24"));
  const size_t mark = platform_->Events().size();
  PassWith(kSpace);
  const auto flips = FlipsSince(mark);
  ASSERT_EQ(flips.size(), 26u);
  ASSERT_EQ(flips[13], frame12);
  ExpectGolden("centre_offset24");
}

TEST_F(SceneGoldenTest, FrameHeldAfterASolvedLevel) {
  game_.state.board = board_rules::InitialState().board;
  for (int i = 0; i < 3; ++i) board_rules::RotateCentre(game_.state.board);
  game_.state.selectedWheel = 5;
  PassWith(kSpace);  // solves
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.solvedFrames, 1);
  // In the next pass the level ends: its first flip's frame stays through the 2 s pause.
  const uint32_t held = NextRefresh(platform_->Now());
  platform_->AddShot(held + 1000, ActualPath("solved_pause"));
  const size_t mark = platform_->Events().size();
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.level, 2);
  const auto flips = FlipsSince(mark);
  ASSERT_GE(flips.size(), 2u);
  ASSERT_EQ(flips[0], held);
  ASSERT_GE(flips[1], held + 2000);
  ExpectGolden("solved_pause");
}

TEST_F(SceneGoldenTest, ProgressScreenOfALongerScramble) {
  game_.state.level = 5;
  // Each screen: a flip, the progress flip, 800 ms.
  const uint32_t first = NextRefresh(platform_->Now());
  const uint32_t fourthShown = first + kRefresh + 3 * (800 + 2 * kRefresh);
  platform_->AddShot(fourthShown + 400, ActualPath("progress_4_of_6"));
  const size_t mark = platform_->Events().size();
  game_.ScrambleLevel();
  const auto flips = FlipsSince(mark);
  ASSERT_EQ(flips.size(), 12u);
  ASSERT_EQ(flips[7], fourthShown);
  ExpectGolden("progress_4_of_6");
}

// A wheel hidden by an outer turn is missing from the scene, its hub is not; the progress screen shows it.
TEST_F(SceneGoldenTest, HiddenWheelIsLeftOutOfTheSceneButNotOutOfTheProgressScreen) {
  game_.state.selectedWheel = 1;  // keeps the marker away from wheel 3
  const int w = platform_->FrameWidth();
  auto square = [&](const std::vector<uint16_t>& frame, int x0, int y0) {
    std::vector<uint16_t> out(50 * 50);
    for (size_t y = 0; y < 50; ++y)
      for (size_t x = 0; x < 50; ++x) out[y * 50 + x] = frame[(size_t(y0) + y) * size_t(w) + size_t(x0) + x];
    return out;
  };
  auto scene = [&](int32_t visible) {
    game_.state.wheelVisible[3] = visible;
    RandomSeed(9);  // the same marker colour both times
    game_.DrawScene();
    ScreenFlip();
    return platform_->VisibleFrame();
  };
  const auto shown = scene(1);
  const auto hidden = scene(0);
  const int kCells[4][2] = {{400, 350}, {450, 400}, {400, 450}, {350, 400}};
  for (const auto& c : kCells) {
    SCOPED_TRACE(testing::Message() << "cell at " << c[0] << ", " << c[1]);
    const auto cell = square(hidden, c[0], c[1]);
    EXPECT_EQ(cell, std::vector<uint16_t>(cell.size(), 0));
    EXPECT_NE(square(shown, c[0], c[1]), cell);
  }
  EXPECT_EQ(square(hidden, 400, 400), square(shown, 400, 400));  // the hub sprite of wheel 3

  game_.state.wheelVisible[3] = 1;
  game_.DrawScrambleProgress();
  const auto progressShown = platform_->VisibleFrame();
  game_.state.wheelVisible[3] = 0;
  game_.DrawScrambleProgress();
  EXPECT_EQ(platform_->VisibleFrame(), progressShown);
}

}  // namespace
