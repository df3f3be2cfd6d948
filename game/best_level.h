// The record of the best level beside the save: one line holding the highest level the player reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace best_level {

// Beside the save, by the same path rule: the player's folder, or IMG/ of a game run where it was built.
inline constexpr const char* kFileName = "IMG/Kolorundell-best.txt";
// A level's text and its line end are at most 12 bytes; anything much longer is no record of ours.
inline constexpr size_t kMaxFileBytes = 64;

// The level of a record file: one line of digits (no sign), ending in CR LF, LF or the end of the file,
// from 1 to the largest 32-bit level. Anything else is a damaged record: nothing.
std::optional<int32_t> Parse(std::string_view bytes);

}  // namespace best_level
