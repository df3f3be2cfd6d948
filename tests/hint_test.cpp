// The hint on H in the running game: what it shows, when it goes, H again walking a level to its end, and
// the boards the solved check treats apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/hint_line.h"
#include "game/hint_solver.h"
#include "game/texts.h"
#include "game/turn_frames.h"
#include "media/key_codes.h"
#include "tests/support/game_fixture.h"

namespace {

using hint_solver::Hint;
using test_support::EventKind;

uint16_t Rgb565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }
const uint16_t kHintColour = Rgb565(96, 255, 96);
uint16_t At(const std::vector<uint16_t>& frame, int x, int y) { return frame[size_t(y) * 800 + size_t(x)]; }

// The ring around the hub point (hx, hy): the hint's colour on all sides, black just inside and outside.
bool RingAround(const std::vector<uint16_t>& frame, int hx, int hy) {
  for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
    if (At(frame, hx + 36 * dx, hy + 36 * dy) != kHintColour) return false;
    if (At(frame, hx + 33 * dx, hy + 33 * dy) != 0 || At(frame, hx + 39 * dx, hy + 39 * dy) != 0) return false;
  }
  for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{-1, -1}})
    if (At(frame, hx + 25 * dx, hy + 25 * dy) != kHintColour) return false;
  return true;
}

// Lit pixels on the hint's line under the bottom wheel, which the playing screen leaves black.
int LinePixels(const std::vector<uint16_t>& frame) {
  int count = 0;
  for (int y = 512; y < 540; ++y)
    for (int x = 320; x < 560; ++x) count += At(frame, x, y) != 0;
  return count;
}

const Board kSolved = board_rules::InitialState().board;

class HintTest : public test_support::StartedGameTest {
 protected:
  // H down at one pass's poll; the next pass presents the frame it drew on.
  void PressH() {
    PassWith(DIK_H);
    ASSERT_TRUE(game_.Pass());
  }
  void RunTurnOut() {
    for (int i = 0; i < 100 && game_.state.turnStep != 0; ++i) ASSERT_TRUE(game_.Pass());
    ASSERT_EQ(game_.state.turnStep, 0);
  }
  const std::vector<uint16_t>& Shown() const { return platform_->VisibleFrame(); }
  bool RingAroundWheel(int32_t w) const {
    return RingAround(Shown(), game_.state.hubTable.hubX[size_t(w)], game_.state.hubTable.hubY[size_t(w)]);
  }
  // Puts `board` on the game with the solved check's counters, and composes it.
  void Put(const Board& board, int32_t count, int32_t frames) {
    game_.state.board = board;
    game_.state.solvedCount = count;
    game_.state.solvedFrames = frames;
    ASSERT_TRUE(game_.Pass());
  }
  // Presses H until the level ends, each press once the turn before it is made; the number of turns.
  int WalkToTheLevelsEnd() {
    const int32_t level = game_.state.level;
    int turns = 0;
    for (; turns < 40 && game_.state.level == level; ++turns) {
      EXPECT_TRUE(game_.hintShown);
      const Board before = game_.state.board;
      const int32_t wheel = game_.hint.way.wheel;
      PassWith(DIK_H);
      if (::testing::Test::HasFatalFailure()) return -1;
      EXPECT_EQ(game_.state.selectedWheel, wheel);
      RunTurnOut();
      // The level ends in the second pass after its last turn.
      for (int i = 0; i < 2 && game_.state.level == level; ++i) EXPECT_TRUE(game_.Pass());
      if (game_.state.level == level) {
        EXPECT_NE(game_.state.board, before) << "turn " << turns;
      }
    }
    return turns;
  }
};

TEST_F(HintTest, NothingIsWorkedOutBeforeTheFirstHWhichShowsTheLineAndTheRingAndLeavesTheSelection) {
  PassWith(DIK_SPACE);  // the centre turns
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.hintSolver, nullptr);
  EXPECT_EQ(LinePixels(Shown()), 0);

  game_.state.selectedWheel = kWheelTop;
  game_.state.board = test_support::MixedBoard();
  ASSERT_TRUE(game_.Pass());
  PressH();
  ASSERT_NE(game_.hintSolver, nullptr);
  ASSERT_TRUE(game_.hintShown);
  ASSERT_EQ(game_.hint.kind, Hint::Kind::kTurns);
  EXPECT_EQ(game_.hint.way.turns, game_.hintSolver->ShortestWay(game_.state.board).turns);
  EXPECT_EQ(game_.state.selectedWheel, kWheelTop);
  EXPECT_GT(LinePixels(Shown()), 100);
  EXPECT_TRUE(RingAroundWheel(game_.hint.way.wheel));
  for (int32_t w = kWheelTop; w <= kWheelCentre; ++w)
    if (w != game_.hint.way.wheel) {
      EXPECT_FALSE(RingAroundWheel(w)) << w;
    }
  // It stays while nothing turns; the arrows move the selection only.
  PassWith(DIK_LEFT);
  ASSERT_TRUE(game_.Pass());
  EXPECT_TRUE(game_.hintShown);
  EXPECT_TRUE(RingAroundWheel(game_.hint.way.wheel));
}

TEST_F(HintTest, HAgainWalksEachLevelToItsEndInExactlyTheHintedNumberOfTurns) {
  for (int32_t level = 1; level <= 6; ++level) {
    ASSERT_EQ(game_.state.level, level);
    const int32_t selected = game_.state.selectedWheel;
    PressH();
    ASSERT_EQ(game_.hint.kind, Hint::Kind::kTurns);
    EXPECT_EQ(game_.state.selectedWheel, selected);
    const int hinted = game_.hint.way.turns;
    const int turnSounds = Sounds(SOUND_TURN), solvedSounds = Sounds(SOUND_SOLVED);
    // Each further hint counts one turn less.
    const int walked = WalkToTheLevelsEnd();
    EXPECT_EQ(walked, hinted) << "level " << level;
    EXPECT_EQ(Sounds(SOUND_SOLVED), solvedSounds + 1);
    // The hinted turns, then the next level's scramble of level + 1 turns.
    EXPECT_EQ(Sounds(SOUND_TURN) - turnSounds, hinted + level + 1);
  }
}

TEST_F(HintTest, EachFurtherHintCountsOneTurnLessAndTheCentresComesAtOnce) {
  // One centre turn from solved: three more, each hinted with one turn less.
  Board start = kSolved;
  board_rules::RotateCentre(start);
  Put(start, 0, 0);
  PressH();
  ASSERT_EQ(game_.hint.way.turns, 3);
  ASSERT_EQ(game_.hint.way.wheel, kWheelCentre);
  PassWith(DIK_H);
  // The centre's turn runs inside the pass, and the next hint is worked out in the same pass.
  EXPECT_EQ(game_.MoveCount(), 1);
  EXPECT_TRUE(game_.hintShown);
  EXPECT_EQ(game_.hint.way.turns, 2);
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  EXPECT_TRUE(RingAroundWheel(kWheelCentre));
}

TEST_F(HintTest, TheHintGoesAtTheNextTurnUndoLoadAndLevel) {
  game_.SaveGame();
  const struct {
    const char* name;
    std::function<void()> act;
  } kCases[] = {
      {"Space", [&] { PassWith(DIK_SPACE); }},
      {"undo", [&] { PassWith(DIK_U); }},
      {"load", [&] { PassWith(DIK_L); }},
      {"a new level", [&] { game_.ScrambleLevel(); }},
      // A turn taken back, the hint asked for again, and the turn made again.
      {"redo", [&] {
         PassWith(DIK_U);
         PressH();
         ASSERT_TRUE(game_.hintShown);
         PassWith(DIK_R);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    game_.state.board = test_support::MixedBoard();
    game_.state.selectedWheel = kWheelCentre;
    PassWith(DIK_SPACE);  // a turn to undo
    ASSERT_TRUE(game_.Pass());
    PressH();
    ASSERT_TRUE(game_.hintShown);
    ASSERT_TRUE(RingAroundWheel(game_.hint.way.wheel));
    const int32_t wheel = game_.hint.way.wheel;
    c.act();
    RunTurnOut();
    ASSERT_TRUE(game_.Pass());
    ASSERT_TRUE(game_.Pass());
    EXPECT_FALSE(game_.hintShown);
    EXPECT_FALSE(RingAroundWheel(wheel));
    EXPECT_EQ(LinePixels(Shown()), 0);
  }
}

TEST_F(HintTest, WithTheHelpOpenHAndRDoNothing) {
  PassWith(DIK_SPACE);
  PassWith(DIK_U);
  PassWith(DIK_F1);
  ASSERT_TRUE(game_.helpOpen);
  const Board before = game_.state.board;
  PassWith(DIK_H);
  PassWith(DIK_R);
  EXPECT_FALSE(game_.hintShown);
  EXPECT_EQ(game_.hintSolver, nullptr);
  EXPECT_EQ(game_.state.board, before);
  EXPECT_EQ(game_.MoveCount(), 0);
  // F1 and H in one poll: the panel closes, and H, which it took, does nothing.
  Hold(DIK_F1);
  Hold(DIK_H);
  ASSERT_TRUE(game_.Pass());
  Release(DIK_F1);
  Release(DIK_H);
  ASSERT_FALSE(game_.helpOpen);
  EXPECT_FALSE(game_.hintShown);
  // Closed, both work.
  ASSERT_TRUE(game_.Pass());
  PassWith(DIK_R);
  EXPECT_EQ(game_.MoveCount(), 1);
  PassWith(DIK_H);
  EXPECT_TRUE(game_.hintShown);
}

TEST_F(HintTest, HHeldOverManyPassesShowsTheHintOnceAndTurnsOnlyWhenPressedAgain) {
  const Board mixed = test_support::MixedBoard();
  Put(mixed, 0, 0);
  Hold(DIK_H);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(game_.Pass());
  Release(DIK_H);
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.hintShown);
  EXPECT_EQ(game_.state.board, mixed);
  EXPECT_EQ(game_.MoveCount(), 0);
  // Pressed again it turns once; the tables made at the first H serve every further hint.
  const hint_solver::Solver* tables = game_.hintSolver.get();
  PassWith(DIK_H);
  RunTurnOut();
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.MoveCount(), 1);
  EXPECT_TRUE(game_.hintShown);
  EXPECT_EQ(game_.hintSolver.get(), tables);
}

// H while a turn animates and undos wait for it: the hint comes once the last of them is done, for the
// board they leave; a load meanwhile drops it.
TEST_F(HintTest, AHintAskedForWhileTurnsAndUndosAreUnderWayWaitsForThemAll) {
  const Board mixed = test_support::MixedBoard();
  const struct {
    const char* name;
    bool inTheTurnsLastPass;  // else in the pass after the turn began
    bool load;
  } kCases[] = {
      {"H while the turn animates", false, false},
      {"H in the pass that ends the turn, an undo still waiting", true, false},
      {"H while the turn animates, then a load", false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put(mixed, 0, 0);
    game_.SaveGame();
    game_.state.selectedWheel = kWheelTop;
    PassWith(DIK_SPACE);
    RunTurnOut();
    game_.state.selectedWheel = kWheelRight;
    PassWith(DIK_SPACE);
    PassWith(DIK_U);
    PassWith(DIK_U);
    if (!c.inTheTurnsLastPass) PassWith(DIK_H);
    if (c.load) PassWith(DIK_L);
    while (game_.state.turnStep != 0 && game_.state.turnStep + 2 <= turn_frames::kOuterTurnsPast) ASSERT_TRUE(game_.Pass());
    ASSERT_NE(game_.state.turnStep, 0);
    if (c.inTheTurnsLastPass) PassWith(DIK_H);
    else ASSERT_TRUE(game_.Pass());
    ASSERT_EQ(game_.state.turnStep, 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(game_.Pass());
    ASSERT_EQ(game_.undosWaiting, 0);
    if (c.load) {
      EXPECT_FALSE(game_.hintShown);
      continue;
    }
    EXPECT_EQ(game_.state.board, mixed);
    EXPECT_EQ(game_.MoveCount(), 0);
    ASSERT_TRUE(game_.hintShown);
    EXPECT_EQ(game_.hint.way.turns, game_.hintSolver->ShortestWay(mixed).turns);
    EXPECT_TRUE(RingAroundWheel(game_.hint.way.wheel));
  }
}

TEST_F(HintTest, ABoardWithoutFourTilesOfEachColourHasNoWayAndHAgainTurnsNothing) {
  Board fiveBlue = kSolved;
  fiveBlue[2][1] = 1;
  Put(fiveBlue, 0, 0);
  PressH();
  ASSERT_TRUE(game_.hintShown);
  EXPECT_EQ(game_.hint.kind, Hint::Kind::kNoWay);
  EXPECT_GT(LinePixels(Shown()), 100);
  for (int32_t w = kWheelTop; w <= kWheelCentre; ++w) EXPECT_FALSE(RingAroundWheel(w)) << w;
  const int sounds = Sounds(SOUND_TURN);
  PressH();
  RunTurnOut();
  EXPECT_EQ(game_.state.board, fiveBlue);
  EXPECT_EQ(Sounds(SOUND_TURN), sounds);
  EXPECT_TRUE(game_.hintShown);
}

TEST_F(HintTest, ASolvedBoardLeftByTheScrambleIsWalkedToTheLevelsEndInFourCentreTurns) {
  // As after a level whose scramble happened to give the solved board: the old count of 16 stands.
  Put(kSolved, 16, 3);
  ASSERT_EQ(game_.state.level, 1);
  PressH();
  ASSERT_EQ(game_.hint.kind, Hint::Kind::kTurns);
  EXPECT_EQ(game_.hint.way.turns, 4);
  EXPECT_EQ(game_.hint.way.wheel, kWheelCentre);
  EXPECT_EQ(WalkToTheLevelsEnd(), 4);
  EXPECT_EQ(game_.state.level, 2);
}

TEST_F(HintTest, HWhileAnOuterTurnAnimatesShowsTheHintOnceTheTurnIsMade) {
  game_.state.board = test_support::MixedBoard();
  game_.state.selectedWheel = kWheelRight;
  PassWith(DIK_SPACE);
  PassWith(DIK_H);
  EXPECT_FALSE(game_.hintShown);
  RunTurnOut();
  ASSERT_TRUE(game_.Pass());
  EXPECT_TRUE(game_.hintShown);
  EXPECT_EQ(game_.hint.way.turns, game_.hintSolver->ShortestWay(game_.state.board).turns);
}

TEST(HintLineTest, SaysHowManyTurnsAreLeftInEachLanguage) {
  Hint seven{Hint::Kind::kTurns, {7, 2}}, one{Hint::Kind::kTurns, {1, 5}}, none{Hint::Kind::kNoWay, {}};
  EXPECT_EQ(hint_line::Text(texts::kGerman, seven), "Noch 7 Z\xFCge");
  EXPECT_EQ(hint_line::Text(texts::kGerman, one), "Noch 1 Zug");
  EXPECT_EQ(hint_line::Text(texts::kGerman, none), "Nicht l\xF6sbar");
  EXPECT_EQ(hint_line::Text(texts::kEnglish, seven), "7 turns to go");
  EXPECT_EQ(hint_line::Text(texts::kEnglish, one), "1 turn to go");
  EXPECT_EQ(hint_line::Text(texts::kEnglish, none), "No way to solve this board");
  EXPECT_EQ(hint_line::Text(texts::kEnglish, Hint{Hint::Kind::kLevelEnds, {}}), "");
}

}  // namespace
