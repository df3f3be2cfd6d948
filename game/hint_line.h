// The hint's line as the player reads it, in the language of the game's texts.
#pragma once

#include <string>

#include "game/hint_solver.h"
#include "game/texts.h"

namespace hint_line {

// "Noch 7 Züge", "Noch 1 Zug", "Nicht lösbar" (or the English ones); empty for a level that ends
// without another turn.
std::string Text(const texts::Texts& text, const hint_solver::Hint& hint);

}  // namespace hint_line
