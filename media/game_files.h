// Where the game's files are found, and the one reader that takes a file in whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "media/interface.h"

namespace game_files {

struct FolderState {
  std::string programFolder;  // ends with '/'; empty until first asked for or set
};

// The folder of the running executable, ending with '/' ("./" if it cannot be found).
std::string ExecutableFolder();
// Sets the folder that file names are resolved against (a driver's or a test's own); '/' is added.
void SetProgramFolder(const std::string& folder);
// The path rule for every file the game names: an absolute name stays, any other name is found in the
// program folder. The current folder never matters. An installed layout would be chosen here.
std::string ResolveGamePath(std::string_view name);

constexpr size_t kNoLimit = static_cast<size_t>(-1);

// Opens a file of the game for reading without ever waiting (a FIFO would block a plain open) and keeps
// it only if it is a regular file. Returns the descriptor, or -1 with the reason in `error`.
int OpenForReading(std::string_view name, LoadError* error);
// Reads the whole file into `bytes` (empty on failure), refusing a file longer than `limit`.
LoadError ReadWhole(std::string_view name, size_t limit, std::string* bytes);

}  // namespace game_files
