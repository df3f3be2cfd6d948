// The player's settings file as the runtime keeps it: read whole, and replaced whole by a flushed new one.
#include <string>

#include "media/files.h"
#include "media/interface.h"
#include "media/storage/game_files.h"

LoadResult SettingsReadAll(size_t limit, std::string* bytes) {
  const std::string path = game_files::SettingsPath();
  if (path.empty()) {
    bytes->clear();
    return {LoadError::kNotFound};
  }
  return {game_files::ReadWhole(path, game_files::FileUse::kPlayer, limit, bytes)};
}

int32_t SettingsWrite(std::string_view text) {
  const std::string path = game_files::SettingsPath();
  if (path.empty()) return 0;
  game_files::MakeSettingsFolder();
  std::string temp;
  const int fd = files::CreateTempBeside(path, &temp);
  if (fd < 0) return 0;
  const int writeError = files::WriteAll(fd, text);
  return files::CommitTemp(fd, writeError, temp, path);
}

std::string SettingsPath() { return game_files::SettingsPath(); }
