// The save file's format: the 28 values of a position, their text, and the check of a whole file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/game_state.h"

namespace save_format {

inline constexpr const char* kFileName = "IMG/Kolorundell.txt";
inline constexpr size_t kLineCount = 28;
// The longest text a value can have, "-2147483648".
inline constexpr size_t kMaxLineChars = 11;
// Our files are at most 28 x 13 bytes; anything this large is not one of them.
inline constexpr size_t kMaxFileBytes = 4096;
// The highest level we take from a file, and the highest the game reaches (the scramble stops there).
// Level n scrambles n + 1 turns of 800 ms each, during which no key is read: level 9999 is over two
// hours of it, which no player reaches; a higher level in a file could hold the game for years.
inline constexpr int32_t kMaxLevel = 9999;

// The values of the file's lines, in file order: 16 cells, 5 hub pairs, the selection, the level.
using Values = std::array<int32_t, kLineCount>;

// Why a file was refused.
enum class Fault {
  kNone,
  kTooFewLines,    // fewer than 28 lines end in LF (a bare-CR file has none)
  kLineTooLong,    // more than 11 characters before the line end
  kNotANumber,     // empty, or anything but an optional '-' and digits (spaces, '+', CR, NUL...)
  kOverflow,       // does not fit in 32 bits
  kOutOfRange,     // a cell, the selection or the level the game could not have
};
const char* FaultName(Fault fault);

// Whether saving and loading pause and play the turn sound after line `line` (0-based):
// after each cell and after each hub pair, 21 times in all.
bool PacedAfter(size_t line);

Values ValuesOf(const GameState& state);
// Puts the value of line `line` (0-based) where it belongs in `state`.
void StoreValue(GameState& state, size_t line, int32_t value);
// The file as the game writes it: each value's decimal text, then CR LF.
std::string FileText(const Values& values);

// The values of a file's first 28 lines, or nothing (and why, in `fault`, and on which line, 1 to 28, in
// `faultLine`) if they are not a save the game can load. Lines may end in CR LF or LF; numbers may carry
// leading zeros; what follows is not read.
std::optional<Values> Parse(std::string_view bytes, Fault* fault = nullptr, size_t* faultLine = nullptr);

}  // namespace save_format
