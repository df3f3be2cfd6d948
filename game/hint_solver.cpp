// The shortest way by iterative deepening (IDA*), bounded below by two pattern tables of colour pairs.
#include "game/hint_solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

#include "game/board_rules.h"

namespace hint_solver {
namespace {

using std::size_t;

// A board as four 16-bit lanes of one word, lane k the cells of colour k + 1. Bit 4(w - 1) + (c - 1) of
// a lane is cell (w, c): each outer wheel is a nibble, cell 1 its lowest bit.
using Lanes = uint64_t;

constexpr Lanes kEveryLane = 0x0001000100010001ull;
// The centre wheel's cells (1,3), (2,4), (3,1), (4,2), in the order its clockwise turn moves them.
constexpr int kCentreBits[4] = {2, 7, 8, 13};
constexpr int kCentre = 4;  // move numbers 0 to 3 are the outer wheels 1 to 4, 4 the centre
constexpr int kMoves = 5;
constexpr int kMaxTurns = 64;  // far beyond the farthest board's 25

// A clockwise turn: an outer wheel's nibble rotates up by one bit (cell 4 to cell 1); the centre's
// four bits move one place along their cycle.
Lanes Turn(Lanes x, int move) {
  if (move < kCentre) {
    const int s = 4 * move;
    const Lanes nibble = (0xFull * kEveryLane) << s;
    return (x & ~nibble) | ((x << 1) & ((0xEull * kEveryLane) << s)) | ((x >> 3) & (kEveryLane << s));
  }
  const Lanes a = kEveryLane << kCentreBits[0], b = kEveryLane << kCentreBits[1];
  const Lanes c = kEveryLane << kCentreBits[2], d = kEveryLane << kCentreBits[3];
  return (x & ~(a | b | c | d)) | ((x & a) << 5) | ((x & b) << 1) | ((x & c) << 5) | ((x & d) >> 11);
}

// The same turn backwards, on one lane: the pattern tables are filled from the goal outwards.
uint16_t TurnBack(uint16_t m, int move) {
  if (move < kCentre) {
    const int s = 4 * move;
    const uint16_t n = uint16_t((m >> s) & 0xF);
    const uint16_t back = uint16_t(((n >> 1) | (n << 3)) & 0xF);
    return uint16_t((m & ~(0xF << s)) | (back << s));
  }
  const uint16_t a = 1 << kCentreBits[0], b = 1 << kCentreBits[1], c = 1 << kCentreBits[2], d = 1 << kCentreBits[3];
  return uint16_t((m & ~(a | b | c | d)) | ((m & b) >> 5) | ((m & c) >> 1) | ((m & d) >> 5) | ((m & a) << 11));
}

// The picture turned a quarter clockwise, backwards: cell (w, c) goes to (w - 1, c - 1). It maps the
// turns onto the turns (wheel w onto wheel w - 1, the centre onto itself) and the colours' goals onto
// each other, so one table serves every pair of colours that lie as its pair does.
Lanes QuarterBack(Lanes x) {
  const Lanes wheels = ((x >> 4) & (0x0FFFull * kEveryLane)) | ((x << 12) & (0xF000ull * kEveryLane));
  return ((wheels >> 1) & (0x7777ull * kEveryLane)) | ((wheels << 3) & (0x8888ull * kEveryLane));
}

uint16_t Lane(Lanes x, int colourIndex) { return uint16_t(x >> (16 * colourIndex)); }

bool IsSolved(Lanes x) {
  return x == (0x000Full | 0x00F0ull << 16 | 0x0F00ull << 32 | 0xF000ull << 48);
}

Lanes LanesOf(const Board& board) {
  Lanes x = 0;
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) {
      const int32_t colour = board[size_t(w)][size_t(c)];
      x |= Lanes(1) << (16 * (colour - 1) + 4 * (w - 1) + (c - 1));
    }
  return x;
}

// Where two colours stand: the 8 cells of both (one of C(16, 8) = 12870) and which 4 of those hold the
// first (one of C(8, 4) = 70).
constexpr size_t kUnions = 12870, kSelections = 70, kPatterns = kUnions * kSelections;

}  // namespace

struct Solver::Tables {
  std::array<uint16_t, 65536> unionRank{};       // by the 8-cell mask
  std::array<uint16_t, kUnions> unionOf{};
  std::array<std::array<uint8_t, 256>, 256> packed{};     // [cells][chosen]: the chosen bits of `cells`, packed low
  std::array<std::array<uint8_t, 256>, 256> spread{};     // [cells][packed]: packed bits put back onto `cells`
  std::array<uint8_t, 256> selectionRank{};
  std::array<uint8_t, kSelections> selectionOf{};
  // The fewest turns that bring colours 1 and 2 home; by the quarter turns of the picture also those of
  // 2 and 3, 3 and 4, 4 and 1. (A table for the opposite pairs was tried: it sharpened the bound too
  // little to pay for its time and room.)
  std::vector<uint8_t> pairTable;

  Tables();
  size_t Index(uint16_t first, uint16_t second) const;
  void Patterns(size_t index, uint16_t* first, uint16_t* second) const;
  void Fill(std::vector<uint8_t>& table, uint16_t firstHome, uint16_t secondHome) const;
  int LowerBound(Lanes x) const;
  bool Search(Lanes x, int turns, int bound, int last, int run, int* nextBound, int* firstMove) const;
};

Solver::Tables::Tables() {
  uint16_t rank = 0;
  for (uint32_t m = 0; m < 65536; ++m)
    if (std::popcount(m) == 8) {
      unionRank[m] = rank;
      unionOf[rank++] = uint16_t(m);
    }
  uint8_t selection = 0;
  for (uint32_t m = 0; m < 256; ++m)
    if (std::popcount(m) == 4) {
      selectionRank[m] = selection;
      selectionOf[selection++] = uint8_t(m);
    }
  for (uint32_t cells = 0; cells < 256; ++cells)
    for (uint32_t bits = 0; bits < 256; ++bits) {
      // The i-th cell of `cells` (from the low end) is bit i of the packed form.
      uint32_t pack = 0, put = 0, i = 0;
      for (uint32_t b = 0; b < 8; ++b) {
        if (!(cells >> b & 1)) continue;
        if (bits >> b & 1) pack |= 1u << i;
        if (bits >> i & 1) put |= 1u << b;
        ++i;
      }
      packed[cells][bits] = uint8_t(pack);
      spread[cells][bits] = uint8_t(put);
    }
  Fill(pairTable, 0x000F, 0x00F0);
}

size_t Solver::Tables::Index(uint16_t first, uint16_t second) const {
  const uint16_t both = first | second;
  const unsigned low = both & 0xFF, high = both >> 8;
  const unsigned chosen = packed[low][first & 0xFF] | unsigned(packed[high][first >> 8]) << std::popcount(low);
  return size_t(unionRank[both]) * kSelections + selectionRank[chosen];
}

void Solver::Tables::Patterns(size_t index, uint16_t* first, uint16_t* second) const {
  const uint16_t both = unionOf[index / kSelections];
  const unsigned chosen = selectionOf[index % kSelections];
  const unsigned low = both & 0xFF, high = both >> 8;
  const int lowCount = std::popcount(low);
  *first = uint16_t(spread[low][chosen & ((1u << lowCount) - 1)] | spread[high][(chosen >> lowCount) & 0xFF] << 8);
  *second = uint16_t(both & ~*first);
}

void Solver::Tables::Fill(std::vector<uint8_t>& table, uint16_t firstHome, uint16_t secondHome) const {
  constexpr uint8_t kUnseen = 0xFF;
  table.assign(kPatterns, kUnseen);
  table[Index(firstHome, secondHome)] = 0;
  // Breadth first from the goal, a level at a time, found by scanning the table for the last level.
  for (uint8_t depth = 0;; ++depth) {
    bool grew = false;
    for (size_t i = 0; i < kPatterns; ++i) {
      if (table[i] != depth) continue;
      uint16_t first, second;
      Patterns(i, &first, &second);
      for (int move = 0; move < kMoves; ++move) {
        uint8_t& entry = table[Index(TurnBack(first, move), TurnBack(second, move))];
        if (entry == kUnseen) {
          entry = uint8_t(depth + 1);
          grew = true;
        }
      }
    }
    if (!grew) break;
  }
}

int Solver::Tables::LowerBound(Lanes x) const {
  int bound = pairTable[Index(Lane(x, 0), Lane(x, 1))];
  // Each quarter turn back brings the next colour's wheel onto wheel 1's place.
  for (int k = 1; k < 4; ++k) {
    x = QuarterBack(x);
    bound = std::max<int>(bound, pairTable[Index(Lane(x, k), Lane(x, (k + 1) % 4))]);
  }
  return bound;
}

// Outer wheels share no cell, so their turns commute: between two centre turns only the order
// wheel 1, 2, 3, 4 is tried. Four turns of one wheel in a row undo themselves, so runs stop at three.
bool Solver::Tables::Search(Lanes x, int turns, int bound, int last, int run, int* nextBound, int* firstMove) const {
  const int estimate = turns + LowerBound(x);
  if (estimate > bound) {
    *nextBound = std::min(*nextBound, estimate);
    return false;
  }
  if (IsSolved(x)) return true;
  for (int move = 0; move < kMoves; ++move) {
    if (move == last && run == 3) continue;
    if (move < kCentre && last < kCentre && move < last) continue;
    if (Search(Turn(x, move), turns + 1, bound, move, move == last ? run + 1 : 1, nextBound, firstMove)) {
      if (turns == 0) *firstMove = move;
      return true;
    }
  }
  return false;
}

bool Solvable(const Board& board) {
  int counts[5] = {};
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) {
      const int32_t colour = board[size_t(w)][size_t(c)];
      if (colour < 1 || colour > 4) return false;
      ++counts[colour];
    }
  return counts[1] == 4 && counts[2] == 4 && counts[3] == 4 && counts[4] == 4;
}

Solver::Solver() : tables_(std::make_unique<Tables>()) {}
Solver::~Solver() = default;

size_t Solver::TableBytes() const {
  return sizeof(Tables) + tables_->pairTable.capacity();
}

Way Solver::ShortestWay(const Board& board) const {
  const Lanes x = LanesOf(board);
  if (IsSolved(x)) return {};
  // No move was made before the first, so every move may start the way (kMoves is no wheel's number).
  for (int bound = tables_->LowerBound(x); bound <= kMaxTurns;) {
    int nextBound = kMaxTurns + 1, firstMove = 0;
    if (tables_->Search(x, 0, bound, kMoves, 0, &nextBound, &firstMove)) return {bound, firstMove + 1};
    bound = nextBound;
  }
  return {};  // not reached for a solvable board: every colouring lies within 25 turns
}

namespace {

// The board after the game's clockwise turn of `wheel`.
Board Turned(Board board, int32_t wheel) {
  if (wheel == kWheelCentre) board_rules::RotateCentre(board);
  else board_rules::RotateRow(board, wheel);
  return board;
}

bool IsSolvedBoard(const Board& board) { return board_rules::CountSolvedCells(board) == 16; }

// The best way whose first turn leaves the board unsolved, then goes the shortest way back.
Way WayBreakingTheCount(const Solver& solver, const Board& board) {
  Way best{kMaxTurns + 1, 0};
  for (int32_t wheel = kWheelTop; wheel <= kWheelCentre; ++wheel) {
    const Board next = Turned(board, wheel);
    if (IsSolvedBoard(next)) continue;
    const int32_t turns = 1 + solver.ShortestWay(next).turns;
    if (turns < best.turns) best = {turns, wheel};
  }
  return best;
}

// After a finished level the count of 16 stands until a turn leaves the board unsolved.
Way WayAfterStaleCount(const Solver& solver, const Board& board) {
  const Way direct = solver.ShortestWay(board);
  // A shortest way of two or more turns passes only unsolved boards before its last turn, so its first
  // turn already breaks the old count.
  if (direct.turns >= 2) return direct;
  Way best = WayBreakingTheCount(solver, board);
  for (int32_t wheel = kWheelTop; wheel <= kWheelCentre; ++wheel) {
    const Board next = Turned(board, wheel);
    if (!IsSolvedBoard(next)) continue;
    // Solved again with the old count still standing: the count has yet to be broken from there.
    const int32_t turns = 1 + WayBreakingTheCount(solver, next).turns;
    if (turns < best.turns) best = {turns, wheel};
  }
  return best;
}

}  // namespace

Hint HintFor(const Solver& solver, const Board& board, int32_t solvedCount, int32_t solvedFrames) {
  constexpr int32_t kSolvedCells = 16;
  Hint hint;
  // The next checks count 1 and 2 (or just 2) and end the level, whatever the board.
  if (solvedCount == kSolvedCells && solvedFrames < 2) {
    hint.kind = Hint::Kind::kLevelEnds;
    return hint;
  }
  if (!Solvable(board)) {
    hint.kind = Hint::Kind::kNoWay;
    return hint;
  }
  hint.kind = Hint::Kind::kTurns;
  if (solvedCount == kSolvedCells) {
    hint.way = WayAfterStaleCount(solver, board);
  } else if (IsSolvedBoard(board)) {
    // A solved board that no turn has counted (a loaded one): an outer turn leaves it solved, and its
    // count is the one the check needs.
    hint.way = {1, kWheelTop};
  } else {
    hint.way = solver.ShortestWay(board);
  }
  return hint;
}

}  // namespace hint_solver
