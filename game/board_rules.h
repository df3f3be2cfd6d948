// The board's rules as plain values, free of sound, delays and drawing: start, turns, count, selection.
#pragma once

#include "game/game_state.h"

namespace board_rules {

// The board and the other variables as start-up sets them, with the layout centre (400, 300).
GameState InitialState();
// The hub points derived from the layout centre.
HubTable DefaultHubTable(int32_t centreX, int32_t centreY);
// Moves row w one cell clockwise through its scratch cell; rows outside 1 to 5 are left alone.
void RotateRow(Board& board, int32_t w);
// Moves the four centre cells (1,3) -> (2,4) -> (3,1) -> (4,2) -> (1,3) through Board[5][5].
void RotateCentre(Board& board);
// Outer-wheel cells holding their wheel's colour, 0 to 16.
int32_t CountSolvedCells(const Board& board);
// The selection after an arrow key (DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN); unknown selections stay.
int32_t NextSelection(int32_t selected, int32_t key);

}  // namespace board_rules
