// The hint's solver: known distances, agreement with a breadth-first search near the solved board, and
// the game's solved check (a count left over from a finished level, boards that no turns can solve).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game_state.h"
#include "game/hint_solver.h"

namespace {

using hint_solver::Hint;
using hint_solver::Solver;

// Sixteen colours, wheel by wheel, cells 1 to 4: "1121 2233 1334 4244" is wheel 1 = 1, 1, 2, 1, ...
Board FromText(const std::string& text) {
  Board b = board_rules::InitialState().board;
  int k = 0;
  for (char ch : text) {
    if (ch == ' ') continue;
    b[size_t(k / 4 + 1)][size_t(k % 4 + 1)] = ch - '0';
    ++k;
  }
  return b;
}

std::string TextOf(const Board& b) {
  std::string text;
  for (int w = 1; w <= 4; ++w) {
    if (w > 1) text += ' ';
    for (int c = 1; c <= 4; ++c) text += std::to_string(b[size_t(w)][size_t(c)]);
  }
  return text;
}

// The board after the game's clockwise turns of `wheels`, in order.
Board Turned(Board b, std::initializer_list<int32_t> wheels) {
  for (int32_t w : wheels) {
    if (w == kWheelCentre) board_rules::RotateCentre(b);
    else board_rules::RotateRow(b, w);
  }
  return b;
}

const Board kSolved = board_rules::InitialState().board;

const Solver& TheSolver() {
  static const Solver solver;
  return solver;
}

// The distances of every board within `depth` turns of the solved one, by turning it backwards (three
// clockwise turns) breadth first: an answer found without the solver.
std::map<std::string, int> NearSolved(int depth) {
  std::map<std::string, int> distance{{TextOf(kSolved), 0}};
  std::vector<Board> level{kSolved};
  for (int d = 1; d <= depth; ++d) {
    std::vector<Board> next;
    for (const Board& b : level)
      for (int32_t w = kWheelTop; w <= kWheelCentre; ++w) {
        const Board before = Turned(b, {w, w, w});
        if (distance.emplace(TextOf(before), d).second) next.push_back(before);
      }
    level = std::move(next);
  }
  return distance;
}

TEST(HintSolverTest, KnownBoardsAndTheTurnTheyAreHinted) {
  const struct {
    const char* name;
    Board board;
    int turns;
  } kCases[] = {
      {"solved", kSolved, 0},
      // The one board a single turn away: an outer wheel of the solved board holds one colour, so only
      // the centre's turns lead there.
      {"three centre turns", Turned(kSolved, {5, 5, 5}), 1},
      {"mixed", FromText("1121 2233 1334 4244"), 4},
      {"a farthest", FromText("1444 1341 2122 3233"), 25},
      {"the first level's scramble", Turned(kSolved, {5}), 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const hint_solver::Way way = TheSolver().ShortestWay(c.board);
    EXPECT_EQ(way.turns, c.turns);
    if (c.turns == 0) {
      EXPECT_EQ(way.wheel, 0);
      continue;
    }
    ASSERT_GE(way.wheel, kWheelTop);
    ASSERT_LE(way.wheel, kWheelCentre);
    EXPECT_EQ(TheSolver().ShortestWay(Turned(c.board, {way.wheel})).turns, c.turns - 1);
  }
}

TEST(HintSolverTest, EveryTurnOfTheMixedBoardLeadsWhereItShould) {
  const Board mixed = FromText("1121 2233 1334 4244");
  const int kAfter[6] = {0, 7, 6, 7, 7, 3};
  for (int32_t w = kWheelTop; w <= kWheelCentre; ++w)
    EXPECT_EQ(TheSolver().ShortestWay(Turned(mixed, {w})).turns, kAfter[w]) << "wheel " << w;
  EXPECT_EQ(TheSolver().ShortestWay(mixed).wheel, kWheelCentre);
}

TEST(HintSolverTest, AgreesWithABreadthFirstSearchOnEveryBoardWithinSevenTurns) {
  const std::map<std::string, int> near = NearSolved(7);
  ASSERT_EQ(near.size(), 1u + 1 + 5 + 19 + 68 + 241 + 814 + 2607);
  for (const auto& [text, distance] : near) {
    const Board b = FromText(text);
    const hint_solver::Way way = TheSolver().ShortestWay(b);
    ASSERT_EQ(way.turns, distance) << text;
    if (distance == 0) continue;
    const auto after = near.find(TextOf(Turned(b, {way.wheel})));
    ASSERT_NE(after, near.end()) << text;
    EXPECT_EQ(after->second, distance - 1) << text;
  }
}

TEST(HintSolverTest, TheHintedWayFromAFarthestBoardSolvesItInTwentyFiveTurns) {
  Board b = FromText("1444 1341 2122 3233");
  for (int left = 25; left > 0; --left) {
    const hint_solver::Way way = TheSolver().ShortestWay(b);
    ASSERT_EQ(way.turns, left);
    b = Turned(b, {way.wheel});
  }
  EXPECT_EQ(board_rules::CountSolvedCells(b), 16);
}

TEST(HintSolverTest, OnlyBoardsWithFourTilesOfEachColourCanBeSolved) {
  EXPECT_TRUE(hint_solver::Solvable(kSolved));
  EXPECT_TRUE(hint_solver::Solvable(FromText("1444 1341 2122 3233")));
  // Row 5 and the scratch cells belong to no wheel the check counts.
  Board rowFive = kSolved;
  rowFive[5] = {0, 9, 9, 9, 9, 9};
  rowFive[2][5] = 7;
  EXPECT_TRUE(hint_solver::Solvable(rowFive));
  for (const char* text : {"1111 1222 2333 3444", "1111 2222 3333 4440", "1111 2222 3333 4445", "1112 2223 3334 4441"})
    EXPECT_EQ(hint_solver::Solvable(FromText(text)), std::string(text) == "1112 2223 3334 4441") << text;
}

// ---- The game's solved check ----

// The solved check as the main loop runs it between turns: each turn counts the board again, then the
// passes' checks follow; the second one in a row to find 16 ends the level.
struct LevelModel {
  Board board;
  int32_t count;
  int32_t frames;

  void Check() {
    if (count == 16) frames = std::min(frames + 1, 3);
    else count = frames = 0;
  }
  // A turn and the checks until the next one; true if they end the level.
  bool Turn(int32_t wheel) {
    board = Turned(board, {wheel});
    count = board_rules::CountSolvedCells(board);
    Check();
    if (frames != 1) return false;
    Check();
    return frames == 2;
  }
};

// The fewest turns (up to `limit`) after which the model ends the level, by trying every sequence.
int FewestTurnsToEnd(const LevelModel& start, int limit) {
  std::vector<LevelModel> level{start};
  for (int turns = 1; turns <= limit; ++turns) {
    std::vector<LevelModel> next;
    for (const LevelModel& m : level)
      for (int32_t w = kWheelTop; w <= kWheelCentre; ++w) {
        LevelModel after = m;
        if (after.Turn(w)) return turns;
        next.push_back(after);
      }
    level = std::move(next);
  }
  return limit + 1;
}

TEST(HintSolverTest, TheHintEndsTheLevelByTheGamesOwnCheckInTheFewestTurns) {
  const struct {
    const char* name;
    Board board;
    int32_t count, frames;
    int turns;
  } kCases[] = {
      // Solved and left from the level before: the count of 16 stands until a turn unsolves the board,
      // and only the centre does; three more centre turns bring it back.
      {"solved, count left over", kSolved, 16, 3, 4},
      {"solved, count left over by the level just ended", kSolved, 16, 2, 4},
      // Solved but counted lower (a loaded board): any outer turn keeps it solved and counts 16.
      {"solved, not counted", kSolved, 0, 0, 1},
      {"solved, counted 12 and not checked yet", kSolved, 12, 1, 1},
      // One centre turn from solved, but after a finished level that turn would not count: an outer
      // turn unsolves it, and four turns solve it from there.
      {"three centre turns, count left over", Turned(kSolved, {5, 5, 5}), 16, 3, 5},
      {"three centre turns", Turned(kSolved, {5, 5, 5}), 0, 0, 1},
      {"the first level's scramble", Turned(kSolved, {5}), 0, 0, 3},
      {"the first level's scramble, count left over", Turned(kSolved, {5}), 16, 3, 3},
      {"two turns away, count left over", Turned(kSolved, {5, 5}), 16, 3, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Hint hint = hint_solver::HintFor(TheSolver(), c.board, c.count, c.frames);
    ASSERT_EQ(hint.kind, Hint::Kind::kTurns);
    EXPECT_EQ(hint.way.turns, c.turns);
    LevelModel start{c.board, c.count, c.frames};
    start.Check();  // the check of the pass in which the hint is asked for
    EXPECT_EQ(FewestTurnsToEnd(start, c.turns), c.turns);
    // Walking the hint: each turn is hinted afresh and the last one ends the level.
    LevelModel walk{c.board, c.count, c.frames};
    walk.Check();
    for (int left = c.turns; left > 0; --left) {
      const Hint now = hint_solver::HintFor(TheSolver(), walk.board, walk.count, walk.frames);
      ASSERT_EQ(now.kind, Hint::Kind::kTurns);
      ASSERT_EQ(now.way.turns, left);
      ASSERT_EQ(walk.Turn(now.way.wheel), left == 1) << left << " turns left";
    }
  }
}

TEST(HintSolverTest, EachOuterWheelEndsTheLevelOfAnUncountedSolvedBoardInOneTurn) {
  for (int32_t w = kWheelTop; w <= kWheelLeft; ++w) {
    LevelModel m{kSolved, 0, 0};
    EXPECT_TRUE(m.Turn(w)) << w;
  }
  LevelModel centre{kSolved, 0, 0};
  EXPECT_FALSE(centre.Turn(kWheelCentre));
}

TEST(HintSolverTest, ALevelAboutToEndNeedsNoTurnAndABoardWithoutFourOfEachHasNoWay) {
  const Board fiveBlue = FromText("1111 1222 2333 3444");
  const struct {
    const char* name;
    Board board;
    int32_t count, frames;
    Hint::Kind kind;
  } kCases[] = {
      {"solved by the last turn, checked once", kSolved, 16, 1, Hint::Kind::kLevelEnds},
      {"solved by an undo, not checked yet", kSolved, 16, 0, Hint::Kind::kLevelEnds},
      // The next check ends the level whatever a load put on the board since the count.
      {"five blue, loaded after a solving turn", fiveBlue, 16, 1, Hint::Kind::kLevelEnds},
      {"five blue", fiveBlue, 0, 0, Hint::Kind::kNoWay},
      {"five blue, count left over", fiveBlue, 16, 3, Hint::Kind::kNoWay},
      {"a colour id no tile has", FromText("1111 2222 3333 4440"), 0, 0, Hint::Kind::kNoWay},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hint_solver::HintFor(TheSolver(), c.board, c.count, c.frames).kind, c.kind);
  }
}

}  // namespace
