// The board's rules: initial state, the two turns, the solved count and the selection table.
#include <gtest/gtest.h>

#include "game/board_rules.h"
#include "game/game.h"
#include "media/key_codes.h"
#include "tests/support/test_runtime.h"

namespace {

using board_rules::InitialState;

TEST(BoardRulesTest, InitialState) {
  const GameState s = InitialState();
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(s.board[w][c], w);
  // Row 5 is the centre wheel. It starts with a different colour in each cell, unlike the outer
  // rows, which hold their own number four times.
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(s.board[5][c], c);
  // Wheels and cells count from 1, so row 0 and column 0 stay zero. Column 5 is zero too until a
  // turn writes to it.
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(s.board[0][i], 0);
    EXPECT_EQ(s.board[i][0], 0);
    EXPECT_EQ(s.board[i][5], 0);
  }
  EXPECT_EQ(s.selectedWheel, 5);
  EXPECT_EQ(s.level, 0);
  EXPECT_EQ(s.centreX, 400);
  EXPECT_EQ(s.centreY, 300);
  // Entry 0 only fills the unused index and is not compared. The outer hubs lie 100 pixels above,
  // right of, below and left of the centre hub at (425, 325).
  const int32_t hubs[6][2] = {{0, 0}, {425, 225}, {525, 325}, {425, 425}, {325, 325}, {425, 325}};
  for (int w = 1; w <= 5; ++w) {
    EXPECT_EQ(s.hubTable.hubX[w], hubs[w][0]) << w;
    EXPECT_EQ(s.hubTable.hubY[w], hubs[w][1]) << w;
  }
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(s.wheelVisible[w], 1);
}

TEST(BoardRulesTest, CentreTurnFromTheSolvedBoard) {
  GameState s = InitialState();
  // The centre wheel shares one cell with each outer wheel: (1,3), (2,4), (3,1) and (4,2). A turn
  // passes each colour on to the next wheel and the last one back to wheel 1, so every outer wheel
  // keeps 3 of its 4 cells and the count falls from 16 to 12.
  board_rules::RotateCentre(s.board);
  EXPECT_EQ(s.board[1][3], 4);
  EXPECT_EQ(s.board[2][4], 1);
  EXPECT_EQ(s.board[3][1], 2);
  EXPECT_EQ(s.board[4][2], 3);
  // After a turn column 5 still holds a copy of the value that wrapped round. It is not a cell of
  // the wheel.
  EXPECT_EQ(s.board[5][5], s.board[1][3]);
  EXPECT_EQ(board_rules::CountSolvedCells(s.board), 12);
}

TEST(BoardRulesTest, OuterTurnMovesEachCellClockwise) {
  Board b{};
  // Four different values make the movement visible; a solved row would look the same after any
  // turn.
  b[2] = {0, 1, 2, 3, 4, 0};
  board_rules::RotateRow(b, 2);
  EXPECT_EQ(b[2][1], 4);
  EXPECT_EQ(b[2][2], 1);
  EXPECT_EQ(b[2][3], 2);
  EXPECT_EQ(b[2][4], 3);
  EXPECT_EQ(b[2][5], b[2][1]);
}

TEST(BoardRulesTest, FourTurnsOfOneWheelRestoreTheBoard) {
  GameState s = InitialState();
  board_rules::RotateCentre(s.board);
  // The centre must turn first. Row 3 then holds 2, 3, 3, 3 and becomes 3, 2, 3, 3; on the solved
  // board this turn would change nothing.
  board_rules::RotateRow(s.board, 3);  // a mixed board
  for (int wheel = 1; wheel <= 5; ++wheel) {
    Board b = s.board;
    for (int i = 0; i < 4; ++i) {
      // Wheel 5 needs RotateCentre, because RotateRow with 5 moves row 5 alone and leaves the
      // shared cells where they are.
      if (wheel == 5) board_rules::RotateCentre(b);
      else board_rules::RotateRow(b, wheel);
    }
    // Column 5 is left out, since a turn leaves its copy there and does not restore it.
    for (int w = 1; w <= 5; ++w)
      for (int c = 1; c <= 4; ++c) EXPECT_EQ(b[w][c], s.board[w][c]) << wheel;
  }
}

TEST(BoardRulesTest, RowFiveTurnsAloneAndIsNeverCounted) {
  GameState s = InitialState();
  const Board before = s.board;
  board_rules::RotateRow(s.board, 5);
  EXPECT_EQ(s.board[5][1], 4);
  EXPECT_EQ(s.board[5][2], 1);
  EXPECT_EQ(s.board[5][3], 2);
  EXPECT_EQ(s.board[5][4], 3);
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(s.board[w], before[w]);
  // Nines match no wheel, so a count that included row 5 or its spare column would not be tied to
  // these 16 cells.
  s.board[5] = {0, 9, 9, 9, 9, 9};
  EXPECT_EQ(board_rules::CountSolvedCells(s.board), 16);
}

TEST(BoardRulesTest, RowsOutsideTheBoardAreLeftAlone) {
  GameState s = InitialState();
  const Board before = s.board;
  // Indexes such as -1 and 1000 would reach outside the array, so RotateRow has to check the row
  // before touching it.
  for (int w : {0, 6, -1, 1000}) board_rules::RotateRow(s.board, w);
  EXPECT_EQ(s.board, before);
}

TEST(BoardRulesTest, OuterTurnsKeepTheSolvedBoardSolved) {
  GameState s = InitialState();
  for (int w = 1; w <= 4; ++w) {
    board_rules::RotateRow(s.board, w);
    EXPECT_EQ(board_rules::CountSolvedCells(s.board), 16);
  }
}

TEST(SelectionTableTest, EveryRowAndKey) {
  // A key with no wheel in its direction may keep the selection, as left does from 4. The moves
  // are not all reversible: right from 1 gives 2, but left from 2 gives 5. A selection outside 1
  // to 5 comes back unchanged for all four keys.
  const struct {
    int32_t selected, left, right, up, down;
  } kRows[] = {{1, 4, 2, 1, 5}, {2, 5, 2, 1, 3}, {3, 4, 2, 5, 3}, {4, 4, 5, 1, 3}, {5, 4, 2, 1, 3},
               {0, 0, 0, 0, 0}, {6, 6, 6, 6, 6}, {-3, -3, -3, -3, -3}};
  for (const auto& r : kRows) {
    EXPECT_EQ(board_rules::NextSelection(r.selected, DIK_LEFT), r.left) << r.selected;
    EXPECT_EQ(board_rules::NextSelection(r.selected, DIK_RIGHT), r.right) << r.selected;
    EXPECT_EQ(board_rules::NextSelection(r.selected, DIK_UP), r.up) << r.selected;
    EXPECT_EQ(board_rules::NextSelection(r.selected, DIK_DOWN), r.down) << r.selected;
  }
}

TEST(GameTurnsTest, TurnsPlayTheTurnSoundAndRecount) {
  auto& p = test_support::FreshPlatform();
  Game g;
  g.state = InitialState();
  g.state.selectedWheel = 1;
  g.TurnOuterWheel();  // a one-colour wheel: unchanged, but sound and recount happen
  EXPECT_EQ(g.state.solvedCount, 16);
  g.state.selectedWheel = 5;
  g.TurnCentreWheel();
  EXPECT_EQ(g.state.solvedCount, 12);
  const platform::HeadlessEvent turnSound{0, platform::HeadlessEvent::Kind::kSound, "1"};
  // The whole event list is compared, so each turn must play its sound once and nothing else may
  // be recorded.
  EXPECT_EQ(p.Events(), std::vector<platform::HeadlessEvent>(2, turnSound));
}

}  // namespace
