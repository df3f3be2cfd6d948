// The fewest clockwise turns from a board to the solved one, and the wheel to turn first: pure rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/game_state.h"

namespace hint_solver {

// A shortest way: how many turns, and the wheel (1 to 5) that starts it; wheel 0 when no turn is needed.
struct Way {
  int32_t turns = 0;
  int32_t wheel = 0;
};

// Whether the sixteen outer cells hold four tiles of each colour 1 to 4. Turns only move tiles between
// these cells, so no other board can ever be solved.
bool Solvable(const Board& board);

// Searches with two pattern tables (where two colours stand, the other two not told apart), which it
// builds when made: a few milliseconds and about 2 MB, kept as long as the solver lives.
class Solver {
 public:
  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // The shortest way to the board on which every outer cell has its wheel's colour, by the game's
  // clockwise turns of the four outer wheels and the centre. The board must be Solvable; a solved
  // board gives 0 turns.
  Way ShortestWay(const Board& board) const;
  // The memory the tables take.
  size_t TableBytes() const;

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

// What the hint says, in the game's terms: the turns after which the game's own solved check ends the
// level. That check sees a board only through the count of the last turn: it ends the level on the
// second pass that finds a count of 16, and a count of 16 left over from a finished level (the scramble
// does not count again) has to be broken by a turn that leaves the board unsolved first.
struct Hint {
  enum class Kind {
    kLevelEnds,  // the check ends the level without another turn
    kNoWay,      // the board does not hold four tiles of each colour
    kTurns,      // `way` ends the level
  };
  Kind kind = Kind::kNoWay;
  Way way;
};

// The hint for the board and the solved check's two counters as they stand between two checks (after
// a pass's check, or after a turn or an undo that counted again).
Hint HintFor(const Solver& solver, const Board& board, int32_t solvedCount, int32_t solvedFrames);

}  // namespace hint_solver
