// The best level's record file: its one line, its check, and the game's reading and writing of it.
#include "game/best_level.h"

#include <string>

#include "game/game.h"
#include "media/interface.h"

namespace best_level {

std::optional<int32_t> Parse(std::string_view bytes) {
  if (bytes.ends_with("\r\n")) bytes.remove_suffix(2);
  else if (bytes.ends_with('\n')) bytes.remove_suffix(1);
  int64_t value = 0;
  if (ReadDecimal(bytes, 1, INT32_MAX, &value) != DecimalFault::kNone) return std::nullopt;
  return int32_t(value);
}

}  // namespace best_level

namespace {

// File number 0 is the save's.
constexpr int32_t kRecordFileNumber = 1;

}  // namespace

void Game::ReadBestLevel() {
  FileRemoveStaleTemps(best_level::kFileName);
  std::string bytes;
  const LoadResult read = FileReadAll(best_level::kFileName, best_level::kMaxFileBytes, &bytes);
  const std::optional<int32_t> level = read ? best_level::Parse(bytes) : std::nullopt;
  // A missing or damaged record counts as level 1 and is made anew at the next new level.
  bestLevel = level.value_or(1);
  bestLevelToWrite = !level;
}

void Game::NoteLevelReached() {
  if (state.level > bestLevel) {
    bestLevel = state.level;
    bestLevelToWrite = true;
  }
  if (!bestLevelToWrite) return;
  // Written as the save is: a new file beside the old one replaces it only when complete and on disk.
  // A record that cannot be written now is tried again at the next new level.
  if (!FileCreateTemp(kRecordFileNumber, best_level::kFileName)) return;
  FileWriteLine(IntToText(bestLevel));
  bestLevelToWrite = !FileCommit(kRecordFileNumber, best_level::kFileName);
}
