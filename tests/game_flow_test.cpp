// Whole-game flows on virtual time: outer and centre turns with their key interplay, levels and scrambles.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/scene_drawing.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::HeadlessEvent;
using platform::HeadlessPlatform;
using test_support::EventKind;
using test_support::MixedBoard;

Board SolvedBoard() { return board_rules::InitialState().board; }

// `board` with row `w` turned once.
Board RowTurned(Board board, int32_t w) {
  board_rules::RotateRow(board, w);
  return board;
}

using test_support::StartFresh;

// A started game past its first pass (the first level's scramble), on a fresh headless platform.
class GameFlowTest : public test_support::StartedGameTest {
 protected:
  uint32_t Seed() const override { return 11; }
  // Puts the mixed board under the selection `wheel` and returns it.
  Board StartOnMixedBoard(int32_t wheel) {
    game_.state.board = MixedBoard();
    game_.state.selectedWheel = wheel;
    return game_.state.board;
  }
  void ExpectEveryWheelVisible() const {
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(game_.state.wheelVisible[w], 1) << w;
  }
  // Passes without keys until the outer animation is idle; returns how many ran.
  int RunOuterAnimationOut() {
    int passes = 0;
    while (game_.state.turnStep != 0 && passes < 100) {
      EXPECT_TRUE(game_.Pass());
      ++passes;
    }
    return passes;
  }
};

TEST_F(GameFlowTest, OuterTurnRuns24FramesAndTurnsWithItsSoundAtTheEnd) {
  const Board before = StartOnMixedBoard(2);
  const size_t mark = Mark();

  PassWith(DIK_SPACE);
  std::vector<int32_t> steps{game_.state.turnStep};
  EXPECT_EQ(game_.state.wheelVisible[2], 0);
  while (game_.state.turnStep != 0 && steps.size() < 100) {
    EXPECT_EQ(game_.state.board, before) << "the cells move only at the end";
    EXPECT_TRUE(Since(mark, EventKind::kSound, "1").empty());
    const size_t passMark = Mark();
    ASSERT_TRUE(game_.Pass());
    // The step's 20 ms come after the pass's one flip.
    const auto flips = Since(passMark, EventKind::kFlip);
    ASSERT_EQ(flips.size(), 1u);
    EXPECT_EQ(platform_->Now() - flips[0].ms, 20u);
    steps.push_back(game_.state.turnStep);
  }

  std::vector<int32_t> expected;
  for (int32_t d = 3; d <= 47; d += 2) expected.push_back(d);
  expected.push_back(0);
  EXPECT_EQ(steps, expected);  // 24 steps: offsets 3 to 49, the last one ends the animation
  // Each pass's flip comes 20 ms after the one before, within a 16 ms slot of it, and is shown at
  // once: the turn takes 24 x 20 ms, as on a real display.
  const auto flips = Since(mark, EventKind::kFlip);
  ASSERT_EQ(flips.size(), 24u);
  for (size_t i = 1; i < flips.size(); ++i) EXPECT_EQ(flips[i].ms - flips[i - 1].ms, 20u) << i;
  EXPECT_EQ(platform_->Now() - flips[0].ms, 480u);
  EXPECT_EQ(Since(mark, EventKind::kSound, "1").size(), 1u);
  // The sound comes with the last step, after that pass's flip.
  EXPECT_EQ(platform_->Events().back().kind, EventKind::kSound);

  const Board turned = RowTurned(before, 2);
  EXPECT_EQ(game_.state.board, turned);
  ExpectEveryWheelVisible();

  // The next pass presents the last moving frame and composes the turned board; nothing more happens.
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.board, turned);
  EXPECT_EQ(Since(mark, EventKind::kSound, "1").size(), 1u);
}

TEST_F(GameFlowTest, SpaceAgainDuringTheAnimationRestartsItAndGivesOneTurn) {
  const Board before = StartOnMixedBoard(1);
  const size_t mark = Mark();

  PassWith(DIK_SPACE);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.turnStep, 9);
  PassWith(DIK_SPACE);  // the regular step draws 11, then Space starts again at 3
  EXPECT_EQ(game_.state.turnStep, 3);
  EXPECT_EQ(RunOuterAnimationOut(), 23);

  EXPECT_EQ(game_.state.board, RowTurned(before, 1));
  EXPECT_EQ(Since(mark, EventKind::kSound, "1").size(), 1u);
}

TEST_F(GameFlowTest, SelectionMovedDuringTheAnimationTakesItAlong) {
  const Board before = StartOnMixedBoard(1);

  PassWith(DIK_SPACE);
  PassWith(DIK_RIGHT);  // step at 5 on wheel 1, then the selection moves to wheel 2
  EXPECT_EQ(game_.state.selectedWheel, 2);
  EXPECT_EQ(game_.state.turnStep, 5);
  int passes = 0;
  while (game_.state.turnStep != 0 && passes < 100) {
    ASSERT_TRUE(game_.Pass());
    ++passes;
    if (game_.state.turnStep != 0) {
      EXPECT_EQ(game_.state.wheelVisible[1], 0) << "the wheel left behind stays hidden";
      EXPECT_EQ(game_.state.wheelVisible[2], 0);
      EXPECT_EQ(game_.state.wheelVisible[3], 1);
      EXPECT_EQ(game_.state.wheelVisible[4], 1);
    }
  }
  EXPECT_EQ(passes, 22);  // 7 to 49 continue at the current offset

  EXPECT_EQ(game_.state.board, RowTurned(before, 2));
  ExpectEveryWheelVisible();
}

TEST_F(GameFlowTest, SelectionMovedToTheCentreTurnsRowFiveAndSpaceTurnsTheCentreAtOnce) {
  const Board before = StartOnMixedBoard(1);
  const size_t mark = Mark();

  PassWith(DIK_SPACE);
  PassWith(DIK_DOWN);  // wheel 1 to the centre
  EXPECT_EQ(game_.state.selectedWheel, 5);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.wheelVisible[1], 0);
  for (int w = 2; w <= 4; ++w) EXPECT_EQ(game_.state.wheelVisible[w], 1) << w;

  // Space on the centre meanwhile: the blocking centre turn, and the outer animation goes on.
  const int32_t stepBefore = game_.state.turnStep;
  const size_t spaceMark = Mark();
  PassWith(DIK_SPACE);
  EXPECT_EQ(Since(spaceMark, EventKind::kFlip).size(), 26u);  // the pass's own flip and 25 centre frames
  EXPECT_EQ(Since(spaceMark, EventKind::kSound, "1").size(), 1u);
  EXPECT_EQ(game_.state.turnStep, stepBefore + 2);
  Board expected = before;
  board_rules::RotateCentre(expected);
  EXPECT_EQ(game_.state.board, expected);

  RunOuterAnimationOut();
  EXPECT_EQ(game_.state.board, RowTurned(expected, 5)) << "row 5 turns, the puzzle cells do not";
  EXPECT_EQ(game_.state.board[5][1], before[5][4]);
  EXPECT_EQ(Since(mark, EventKind::kSound, "1").size(), 2u);
  ExpectEveryWheelVisible();
}

TEST_F(GameFlowTest, CentreTurnTakes25FramesOf20MsAndIsHeardAfterTheLast) {
  game_.state.selectedWheel = 5;
  const size_t mark = Mark();
  PassWith(DIK_SPACE);
  const auto flips = Since(mark, EventKind::kFlip);
  ASSERT_EQ(flips.size(), 26u);
  // Each frame waits 20 ms and is shown at once, as its slot has passed: the turn takes 500 ms.
  for (size_t i = 1; i < flips.size(); ++i) EXPECT_EQ(flips[i].ms - flips[i - 1].ms, 20u) << i;
  EXPECT_EQ(flips.back().ms - flips.front().ms, 500u);
  // The turn follows the animation: its sound is logged after the last centre frame.
  EXPECT_EQ(platform_->Events().back().kind, EventKind::kSound);
}

// Each outer wheel, the left one too, is left out of the scene while it turns; the others stay.
TEST_F(GameFlowTest, WhileAnOuterWheelTurnsTheSceneLeavesOutItsCellsAndOnlyThose) {
  // Top-left corners of the 50 x 50 resting cells of wheels 1 to 4 on the 800 x 600 screen.
  const int kCellCorners[5][4][2] = {{},
                                     {{400, 150}, {450, 200}, {400, 250}, {350, 200}},
                                     {{500, 250}, {550, 300}, {500, 350}, {450, 300}},
                                     {{400, 450}, {450, 400}, {400, 350}, {350, 400}},
                                     {{300, 250}, {250, 300}, {300, 350}, {350, 300}}};
  const int width = platform_->FrameWidth();
  auto allBlack = [&](const std::vector<uint16_t>& frame, int x0, int y0) {
    for (int y = y0; y < y0 + 50; ++y)
      for (int x = x0; x < x0 + 50; ++x)
        if (frame[size_t(y * width + x)] != 0) return false;
    return true;
  };
  for (int32_t turning = kWheelTop; turning <= kWheelLeft; ++turning) {
    SCOPED_TRACE(testing::Message() << "wheel " << turning << " turning");
    StartOnMixedBoard(turning);
    PassWith(DIK_SPACE);
    // The next pass's scene, composed with nothing selected so that no marker crosses the cells.
    game_.state.selectedWheel = 0;
    game_.DrawScene();
    ScreenFlip();
    const std::vector<uint16_t> frame = platform_->VisibleFrame();
    for (int32_t w = kWheelTop; w <= kWheelLeft; ++w)
      for (const auto& c : kCellCorners[w])
        EXPECT_EQ(allBlack(frame, c[0], c[1]), w == turning) << "wheel " << w << ", cell at " << c[0] << ", " << c[1];
    game_.state.selectedWheel = turning;
    RunOuterAnimationOut();
    ExpectEveryWheelVisible();
  }
}

// How a level ends: the pass in which the solved count is seen for the second time.
TEST_F(GameFlowTest, LevelSolvedByACentreTurnEndsOnTheSecondSolvedPass) {
  Board oneTurnAway = SolvedBoard();
  for (int i = 0; i < 3; ++i) board_rules::RotateCentre(oneTurnAway);
  game_.state.board = oneTurnAway;
  game_.state.selectedWheel = 5;

  PassWith(DIK_SPACE);
  EXPECT_EQ(game_.state.solvedCount, 16);
  EXPECT_EQ(game_.state.solvedFrames, 0);  // the turn came after this pass's check

  size_t mark = Mark();
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.solvedFrames, 1);
  EXPECT_TRUE(Since(mark, EventKind::kSound, "2").empty());
  EXPECT_EQ(game_.state.level, 1);

  mark = Mark();
  ASSERT_TRUE(game_.Pass());
  const auto solved = Since(mark, EventKind::kSound, "2");
  ASSERT_EQ(solved.size(), 1u);
  EXPECT_EQ(game_.state.level, 2);
  // The frame stays for 2 s, then the two progress screens of level 1's successor; the first of
  // them comes long after its slot and is shown at once.
  const auto flips = Since(mark, EventKind::kFlip);
  ASSERT_EQ(flips.size(), 5u);
  EXPECT_EQ(flips[0].ms, solved[0].ms);
  EXPECT_EQ(flips[1].ms - solved[0].ms, 2000u);
  EXPECT_EQ(Since(mark, EventKind::kSound, "1").size(), 2u);
}

TEST_F(GameFlowTest, LevelSolvedByAnOuterTurnCountsItsOwnPassFirst) {
  // Solved cells with a stale count, as a load leaves them: the turn's recount finds 16.
  game_.state.board = SolvedBoard();
  game_.state.solvedCount = 0;
  game_.state.selectedWheel = 3;
  PassWith(DIK_SPACE);
  while (game_.state.turnStep != 0) {
    ASSERT_TRUE(game_.Pass());
    if (game_.state.turnStep != 0) {
      EXPECT_EQ(game_.state.solvedFrames, 0);
    }
  }
  // The last step ran before the check of its own pass.
  EXPECT_EQ(game_.state.solvedFrames, 1);
  EXPECT_EQ(game_.state.level, 1);

  const size_t mark = Mark();
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(Since(mark, EventKind::kSound, "2").size(), 1u);
  EXPECT_EQ(game_.state.level, 2);
}

TEST_F(GameFlowTest, ScrambleThatLeavesTheBoardSolvedCannotEndTheLevel) {
  // Just after a level ended: count still 16, the new level's scramble left the board solved.
  game_.state.board = SolvedBoard();
  game_.state.solvedCount = 16;
  game_.state.solvedFrames = 2;
  game_.state.selectedWheel = 5;
  const int32_t level = game_.state.level;
  const size_t mark = Mark();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.solvedFrames, 3);  // stops counting at 3
  EXPECT_EQ(game_.state.level, level);
  EXPECT_TRUE(Since(mark, EventKind::kSound, "2").empty());

  PassWith(DIK_SPACE);  // unsolves: the next check clears both counts
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.solvedCount, 0);
  EXPECT_EQ(game_.state.solvedFrames, 0);
  for (int i = 0; i < 3; ++i) PassWith(DIK_SPACE);  // solved again
  ASSERT_TRUE(game_.Pass());
  EXPECT_TRUE(Since(mark, EventKind::kSound, "2").empty());
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(Since(mark, EventKind::kSound, "2").size(), 1u);
  EXPECT_EQ(game_.state.level, level + 1);
}

TEST_F(GameFlowTest, ScrambleOfLevelNShowsNPlusOneProgressScreensAndTurns) {
  for (int32_t n : {0, 1, 4, 9}) {
    SCOPED_TRACE(n);
    game_.state.level = n;
    const size_t mark = Mark();
    game_.ScrambleLevel();
    EXPECT_EQ(game_.state.level, n + 1);
    EXPECT_EQ(game_.state.scrambleStep, n + 1);
    const auto flips = Since(mark, EventKind::kFlip);
    const auto turns = Since(mark, EventKind::kSound, "1");
    ASSERT_EQ(flips.size(), size_t(2 * (n + 1)));  // each screen: the flip before it and its own
    ASSERT_EQ(turns.size(), size_t(n + 1));
    for (int k = 0; k <= n; ++k) {
      // Turn, then the screen, which stays 800 ms before the next turn.
      EXPECT_LE(turns[size_t(k)].ms, flips[size_t(2 * k)].ms);
      const uint32_t shownUntil = k < n ? turns[size_t(k) + 1].ms : platform_->Now();
      EXPECT_EQ(shownUntil - flips[size_t(2 * k + 1)].ms, 800u);
    }
    EXPECT_TRUE(Since(mark, EventKind::kSound, "2").empty());
  }
}

TEST(FirstPassTest, ShowsTheSolvedBoardAtLevelZeroThenScramblesOneCentreTurn) {
  Game game;
  auto& p = StartFresh(game, 4);
  EXPECT_EQ(game.state.board, SolvedBoard());
  EXPECT_EQ(game.state.level, 0);
  ASSERT_TRUE(p.Events().empty());
  ASSERT_TRUE(game.Pass());

  // The black start screen, shown at once on the new screen; the solved board at level 0 with the
  // turn heard just before it and the progress screen, each on the next 16 ms slot; then the
  // progress screen stays 800 ms.
  const std::vector<HeadlessEvent> events = {{0, EventKind::kFlip, "1"},
                                             {0, EventKind::kSound, "1"},
                                             {16, EventKind::kFlip, "2"},
                                             {32, EventKind::kFlip, "3"}};
  EXPECT_EQ(p.Events(), events);
  EXPECT_EQ(p.Now(), 832u);

  EXPECT_EQ(game.state.level, 1);
  EXPECT_EQ(game.state.selectedWheel, 5);
  EXPECT_EQ(game.state.scrambleStep, 1);
  Board expected = SolvedBoard();
  board_rules::RotateCentre(expected);
  EXPECT_EQ(game.state.board, expected);
  EXPECT_EQ(game.state.solvedCount, 0);  // the scramble does not recount
}

// The scramble redraws a repeat of the previous pick once, opens with the centre and never recounts.
TEST(ScrambleTest, FollowsTheDrawsOfTheGenerator) {
  for (uint32_t seed : {1u, 2u, 3u, 99u, 12345u}) {
    SCOPED_TRACE(seed);
    Game game;
    StartFresh(game);
    game.state.solvedCount = 7;  // a stale count stays as it is

    // The same draws, replayed on a model of the rule.
    RandomSeed(seed);
    Board expected = game.state.board;
    int32_t last = 0, selected = 0;
    std::vector<int32_t> picks;
    for (int32_t level = 0; level < 6; ++level) {
      for (int32_t step = 0; step <= level; ++step) {
        int32_t w = RandomInt(4) + 1;
        if (w == last) w = RandomInt(4) + 1;
        last = w;
        picks.push_back(w);
        selected = step == 0 ? 5 : w;
        if (selected == 5) board_rules::RotateCentre(expected);
        else board_rules::RotateRow(expected, selected);
      }
    }

    RandomSeed(seed);
    for (int32_t level = 0; level < 6; ++level) {
      game.ScrambleLevel();
      ASSERT_EQ(game.state.level, level + 1);
    }
    EXPECT_EQ(game.state.board, expected);
    EXPECT_EQ(game.state.selectedWheel, selected);
    EXPECT_EQ(game.state.lastScramblePick, last);
    EXPECT_EQ(game.state.solvedCount, 7);
  }
}

TEST(ScrambleTest, FirstTurnIsTheCentreWhileThePickKeepsTheDraw) {
  Game game;
  StartFresh(game);
  RandomSeed(5);
  const int32_t drawn = RandomInt(4) + 1;  // lastScramblePick starts at 0: never redrawn
  RandomSeed(5);
  game.ScrambleLevel();
  EXPECT_EQ(game.state.lastScramblePick, drawn);
  EXPECT_EQ(game.state.selectedWheel, 5);
  EXPECT_EQ(game.state.board[1][3], 4);
  EXPECT_EQ(game.state.board[2][4], 1);
  EXPECT_EQ(game.state.board[3][1], 2);
  EXPECT_EQ(game.state.board[4][2], 3);
}

TEST(ScrambleTest, NegativeLevelTurnsNothingAndAddsOne) {
  Game game;
  auto& p = StartFresh(game);
  game.state.level = -3;
  const Board before = game.state.board;
  const size_t events = p.Events().size();
  const uint32_t now = p.Now();
  game.ScrambleLevel();
  EXPECT_EQ(game.state.level, -2);
  EXPECT_EQ(game.state.board, before);
  EXPECT_EQ(p.Events().size(), events);  // no turn sound, no progress screen
  EXPECT_EQ(p.Now(), now);
}

// Values a loaded file may hold: any hub point, any selection; nothing may overflow or index outside.
TEST(SceneArithmeticTest, PositionsAreClampedToTheOffScreenRange) {
  const struct {
    int64_t in;
    int32_t out;
  } kCases[] = {{0, 0},
                {-75, -75},
                {int64_t(1) << 30, int32_t(1) << 30},
                {int64_t(INT32_MAX) + 150, int32_t(1) << 30},
                {int64_t(INT32_MIN) - 150, -(int32_t(1) << 30)}};
  for (const auto& c : kCases) EXPECT_EQ(scene_drawing::ClampPosition(c.in), c.out) << c.in;
}

TEST(SceneArithmeticTest, ExtremeHubsAndSelectionsDrawAndAnimateSafely) {
  const struct {
    int32_t selected;
    int32_t hub;
  } kCases[] = {{5, INT32_MAX}, {2, INT32_MIN}, {0, 0}, {6, 0}, {-1, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << " hub " << c.hub);
    Game game;
    StartFresh(game);
    game.state.board = MixedBoard();
    game.state.board[1][1] = -7;  // a colour id that names no sprite
    for (int w = 1; w <= 5; ++w) game.state.hubTable.hubX[w] = game.state.hubTable.hubY[w] = c.hub;
    game.state.selectedWheel = c.selected;
    game.state.level = INT32_MAX;
    game.state.scrambleStep = INT32_MAX;
    const Board before = game.state.board;

    game.DrawScene();
    game.DrawScrambleProgress();
    game.AnimateCentreTurn();
    game.state.turnStep = 1;
    int steps = 0;
    do {
      game.AnimateOuterTurnStep();
      ++steps;
    } while (game.state.turnStep != 0 && steps < 100);
    EXPECT_EQ(steps, 24);
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(game.state.wheelVisible[w], 1) << w;
    // A selection that names no row turns nothing.
    if (c.selected < 1 || c.selected > 5) {
      EXPECT_EQ(game.state.board, before);
    }
  }
}

}  // namespace
