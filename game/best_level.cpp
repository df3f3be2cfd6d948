// The best level's record file: its one line, its check, and the game's reading and writing of it.
#include "game/best_level.h"

#include <string>

#include "game/file_reports.h"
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

// The level the record file holds now; nothing when it is missing, damaged or unreadable, and then,
// unless it is just missing (no record yet) or `quiet`, a line on stderr says why.
std::optional<int32_t> ReadRecord(bool quiet) {
  std::string bytes;
  const LoadResult read = FileReadAll(best_level::kFileName, best_level::kMaxFileBytes, &bytes);
  if (!read) {
    const std::string why = FileFailureReason();
    if (read.error != LoadError::kNotFound && !quiet)
      file_reports::Report("read the best level from", best_level::kFileName,
                           read.error == LoadError::kTooLarge ? "damaged: " + why : why);
    return std::nullopt;
  }
  const std::optional<int32_t> level = best_level::Parse(bytes);
  if (!level && !quiet) file_reports::Report("read the best level from", best_level::kFileName, "damaged");
  return level;
}

}  // namespace

void Game::ReadBestLevel() {
  FileRemoveStaleTemps(best_level::kFileName);
  const std::optional<int32_t> level = ReadRecord(/*quiet=*/false);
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
  // Another game may share the folder and have set a higher record since this one read it: the file
  // is read again, and only a higher level replaces it. Its faults were told at the start.
  if (const std::optional<int32_t> recorded = ReadRecord(/*quiet=*/true); recorded && *recorded >= bestLevel) {
    bestLevel = *recorded;
    bestLevelToWrite = false;
    return;
  }
  // Written as the save is: a new file beside the old one replaces it only when complete and on disk.
  // A record that cannot be written now is tried again at the next new level.
  bool written = false;
  if (FileCreateTemp(kRecordFileNumber, best_level::kFileName)) {
    FileWriteLine(IntToText(bestLevel));
    written = FileCommit(kRecordFileNumber, best_level::kFileName) != 0;
  }
  if (!written) file_reports::Report("write the best level to", best_level::kFileName, FileFailureReason());
  bestLevelToWrite = !written;
}
