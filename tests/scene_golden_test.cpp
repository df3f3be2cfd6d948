// Golden frames of the playing screen on the headless platform, compared pixel for pixel.
//
// KOLORUNDELL_UPDATE_GOLDEN=1 rewrites tests/golden/*.bmp from the frames of this run instead of
// comparing; look at every rewritten image before keeping it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/texts.h"
#include "media/formats/bmp_file.h"
#include "media/storage/game_files.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"
#include "tests/support/watched_platform.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessPlatform;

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

using test_support::WatchedPlatform;

// A started game past its first pass, with a fixed seed so every random colour repeats.
class SceneGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::FreshPlatform();  // a fresh runtime, on which this fixture's own platform goes
    platform_ = std::make_unique<WatchedPlatform>();
    platform_->SetExitHandler([](int code) { throw test_support::ProgramEnded{code}; });
    platform::Install(platform_.get());
    platform_->SetSeed(3);
    const std::string dir = test_support::FreshProgramDir();
    game_files::SetProgramFolder(dir);
    game_.StartUp();
    ASSERT_TRUE(game_.Pass());
  }
  void TearDown() override {
    test_support::FreshPlatform();  // nothing may reach this fixture's platform once it is gone
  }

  void PassWith(int code) {
    platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, code});
    ASSERT_TRUE(game_.Pass());
    platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, code});
  }
  // Times of the flips logged since event number `mark`.
  std::vector<uint32_t> FlipsSince(size_t mark) const {
    std::vector<uint32_t> out;
    for (const auto& e : test_support::Select(platform_->Events(), test_support::EventKind::kFlip, {}, mark))
      out.push_back(e.ms);
    return out;
  }
  void Capture(const std::string& name, const std::vector<uint16_t>& frame) {
    ASSERT_TRUE(HeadlessPlatform::WriteBmp(ActualPath(name), frame, platform_->FrameWidth(),
                                           platform_->FrameHeight()));
  }
  void CaptureVisible(const std::string& name) { Capture(name, platform_->VisibleFrame()); }

  std::unique_ptr<WatchedPlatform> platform_;
  Game game_;
};

// The start of a run through the driver: the solved board at level 0, then the first progress screen.
TEST(SceneGoldenRunTest, FirstFramesOfASeededRun) {
  test_support::HeadlessRun run;
  run.seed = 1;
  run.untilMs = 900;
  // The first pass flips at 0 (the black screen, at once on the new screen), 16 (solved board,
  // level 0) and 32 (progress screen), one 16 ms slot after another.
  run.shots = {{24, ActualPath("start_solved_level0")}, {500, ActualPath("start_progress_1_of_1")}};
  const auto r = test_support::RunHeadless(run);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const auto flips = r.Of(test_support::EventKind::kFlip);
  ASSERT_GE(flips.size(), 4u);
  ASSERT_EQ(flips[1].ms, 16u);
  ASSERT_EQ(flips[2].ms, 32u);
  ASSERT_GT(flips[3].ms, 500u);
  ExpectGolden("start_solved_level0");
  ExpectGolden("start_progress_1_of_1");
}

TEST_F(SceneGoldenTest, OuterAnimationAtOffset25) {
  game_.state.selectedWheel = 2;
  PassWith(DIK_SPACE);
  while (game_.state.turnStep != 25 && game_.state.turnStep != 0) ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.turnStep, 25);
  game_.DrawScene();  // presents the frame the step at 25 drew onto
  CaptureVisible("outer_offset25");
  ExpectGolden("outer_offset25");
}

// Frames of a centre turn, counted from the first flip of the pass with Space: 0 presents the frame
// before, 1 to 25 the centre frames at offsets 0 to 48, and 26, the next pass's first flip, the frame
// after the turn.
struct CentreTurnFrame {
  const char* golden;
  bool notice;
  size_t flip;
};

class CentreTurnGoldenTest : public SceneGoldenTest, public ::testing::WithParamInterface<CentreTurnFrame> {};

TEST_P(CentreTurnGoldenTest, MatchesItsGolden) {
  const CentreTurnFrame& c = GetParam();
  game_.state.selectedWheel = 5;
  if (c.notice) game_.ShowNotice(texts::kNoSave);
  size_t flips = 0;
  platform_->onPresent = [&](const std::vector<uint16_t>& frame) {
    if (flips++ == c.flip) Capture(c.golden, frame);
  };
  PassWith(DIK_SPACE);
  ASSERT_EQ(flips, 26u);
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(flips, 27u);
  ExpectGolden(c.golden);
}

INSTANTIATE_TEST_SUITE_P(Frames, CentreTurnGoldenTest,
                         ::testing::Values(CentreTurnFrame{"centre_offset24", false, 13},
                                           CentreTurnFrame{"centre_offset24_notice", true, 13},
                                           CentreTurnFrame{"centre_turn_done", false, 26}),
                         [](const auto& info) { return std::string(info.param.golden); });

// The frame after a centre turn shows the board as the scene that follows it does, marker aside.
TEST_F(SceneGoldenTest, FrameAfterACentreTurnShowsTheWholeTurnedBoard) {
  game_.state.selectedWheel = 5;
  PassWith(DIK_SPACE);
  game_.state.selectedWheel = 0;  // names no wheel: the next scene draws no marker either
  ASSERT_TRUE(game_.Pass());      // shows the frame the turn left
  const std::vector<uint16_t> afterTurn = platform_->VisibleFrame();
  ASSERT_TRUE(game_.Pass());      // shows the scene of the turned board
  const std::vector<uint16_t>& scene = platform_->VisibleFrame();
  const size_t w = size_t(platform_->FrameWidth());
  // The sixteen cells, the five hub squares and nothing of the texts.
  for (size_t y = 150; y < 500; ++y) {
    const auto row = [&](const std::vector<uint16_t>& f) {
      return std::vector<uint16_t>(f.begin() + std::ptrdiff_t(y * w + 250), f.begin() + std::ptrdiff_t(y * w + 600));
    };
    ASSERT_EQ(row(afterTurn), row(scene)) << "row " << y;
  }
}

// Yellow pixels where a notice stands; no other part of the playing screen reaches there.
int NoticePixels(const std::vector<uint16_t>& frame, size_t width) {
  int n = 0;
  for (size_t y = 118; y < 145; ++y) {
    const auto row = frame.begin() + std::ptrdiff_t(y * width);
    n += int(std::count(row + 220, row + 700, uint16_t(0xFFE0)));
  }
  return n;
}

// Every frame of a centre turn composed while the notice lasts shows it, and none composed after.
TEST_F(SceneGoldenTest, NoticeStaysThroughACentreTurnUntilItExpires) {
  const size_t w = size_t(platform_->FrameWidth());
  // Left of the notice's three seconds when the turn starts: all of them, or a part that ends mid-turn.
  for (uint32_t leftMs : {3000u, 250u}) {
    SCOPED_TRACE(testing::Message() << leftMs << " ms left");
    game_.state.selectedWheel = 5;
    game_.ShowNotice(texts::kNoSave);
    DelayMs(int32_t(3000 - leftMs));
    const uint32_t until = game_.noticeUntilMs;
    // Each frame of the turn and the one after it is composed right after the flip before it.
    std::vector<int> noticePixels;
    std::vector<bool> lastedAtFlip;
    platform_->onPresent = [&](const std::vector<uint16_t>& frame) {
      if (!lastedAtFlip.empty()) noticePixels.push_back(NoticePixels(frame, w));
      lastedAtFlip.push_back(int32_t(until - platform_->Now()) > 0);
    };
    PassWith(DIK_SPACE);
    ASSERT_TRUE(game_.Pass());  // shows the frame after the turn
    platform_->onPresent = nullptr;

    ASSERT_EQ(noticePixels.size(), 26u);
    for (size_t k = 0; k < noticePixels.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "frame " << k + 1);
      if (lastedAtFlip[k]) EXPECT_GT(noticePixels[k], 20);
      else EXPECT_EQ(noticePixels[k], 0);
    }
    EXPECT_TRUE(lastedAtFlip[1]);
    EXPECT_EQ(lastedAtFlip[25], leftMs == 3000u) << "the notice ends inside the turn, or after it";
  }
}

TEST_F(SceneGoldenTest, FrameHeldAfterASolvedLevel) {
  game_.state.board = board_rules::InitialState().board;
  for (int i = 0; i < 3; ++i) board_rules::RotateCentre(game_.state.board);
  game_.state.selectedWheel = 5;
  PassWith(DIK_SPACE);  // solves
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.solvedFrames, 1);
  // In the next pass the level ends: its first flip's frame stays through the 2 s pause. The pass
  // before presented without a pause after it, so this flip waits for the next slot.
  const uint32_t held = platform_->Now() + kRefresh;
  platform_->AddShot(held + 1000, ActualPath("solved_pause"));
  const size_t mark = platform_->Events().size();
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.level, 2);
  const auto flips = FlipsSince(mark);
  ASSERT_GE(flips.size(), 2u);
  ASSERT_EQ(flips[0], held);
  ASSERT_EQ(flips[1], held + 2000);
  ExpectGolden("solved_pause");
}

TEST_F(SceneGoldenTest, ProgressScreenOfALongerScramble) {
  game_.state.level = 5;
  // Each screen: a flip at once (the pause before it is long over its slot), the progress flip on the
  // next slot, 800 ms.
  const uint32_t first = platform_->Now();
  const uint32_t fourthShown = first + kRefresh + 3 * (800 + kRefresh);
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
