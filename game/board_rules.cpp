// The turns as cell copies through a scratch cell, and the arrow keys' moves as one table.
#include "game/board_rules.h"

#include <cstddef>

#include "game/wheel_layout.h"
#include "media/key_codes.h"

namespace board_rules {

using std::size_t;

// Provides the board's rules as functions on the values passed in: the start position, the turns,
// the count of solved cells and the arrow keys' selection. Wheels and cells are numbered from 1,
// and a fifth column serves the turns as scratch space, so what it holds after a turn is no part
// of the position. InitialState uses DefaultHubTable to place the hubs around its layout centre.
HubTable DefaultHubTable(int32_t centreX, int32_t centreY) {
  HubTable t;
  for (size_t w = 1; w <= 5; ++w) {
    t.hubX[w] = centreX + wheel_layout::kHubCorner[w].dx + wheel_layout::kSquare / 2;
    t.hubY[w] = centreY + wheel_layout::kHubCorner[w].dy + wheel_layout::kSquare / 2;
  }
  return t;
}

GameState InitialState() {
  GameState s;
  for (int32_t w = 1; w <= 4; ++w)
    for (int32_t c = 1; c <= 4; ++c) s.board[w][c] = w;
  for (int32_t c = 1; c <= 4; ++c) s.board[5][c] = c;
  s.level = 0;
  s.turnStep = 0;
  for (int32_t w = 1; w <= 4; ++w) s.wheelVisible[w] = 1;
  s.centreX = 400;
  s.centreY = 300;
  s.selectedWheel = kWheelCentre;
  s.hubTable = DefaultHubTable(s.centreX, s.centreY);
  return s;
}

void RotateRow(Board& b, int32_t w) {
  if (w < 1 || w > 5) return;  // only a foreign save file could name another row
  auto& row = b[size_t(w)];
  // Saves cell 4 before it is overwritten, then copies from the end backwards: 1 2 3 4 becomes 4 1
  // 2 3.
  row[5] = row[4];
  row[4] = row[3];
  row[3] = row[2];
  row[2] = row[1];
  row[1] = row[5];
}

void RotateCentre(Board& b) {
  // Cell (4,2) is overwritten first, so it is the one saved.
  b[5][5] = b[4][2];
  b[4][2] = b[3][1];
  b[3][1] = b[2][4];
  b[2][4] = b[1][3];
  b[1][3] = b[5][5];
}

int32_t CountSolvedCells(const Board& b) {
  int32_t count = 0;
  for (int32_t w = 1; w <= 4; ++w)
    for (int32_t c = 1; c <= 4; ++c)
      if (b[size_t(w)][size_t(c)] == w) ++count;
  return count;
}

int32_t NextSelection(int32_t selected, int32_t key) {
  // Rows: selected wheel 1 to 5; columns: Left, Right, Up, Down.
  static constexpr int32_t kTable[6][4] = {
      {0, 0, 0, 0}, {4, 2, 1, 5}, {5, 2, 1, 3}, {4, 2, 5, 3}, {4, 5, 1, 3}, {4, 2, 1, 3}};
  int column;
  switch (key) {
    case DIK_LEFT: column = 0; break;
    case DIK_RIGHT: column = 1; break;
    case DIK_UP: column = 2; break;
    case DIK_DOWN: column = 3; break;
    default: return selected;
  }
  if (selected < 1 || selected > 5) return selected;
  // From wheel 1, Left gives 4 and Down gives 5, while Up stays on 1.
  return kTable[selected][column];
}

}  // namespace board_rules
