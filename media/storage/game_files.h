// Where the game's files are found, and the one reader that takes a file in whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "media/interface.h"

namespace game_files {

// Whose a file is: the game's own data (images and sounds), or the player's (the save: line files).
enum class FileUse { kData, kPlayer };

struct FolderState {
  std::string programFolder;  // ends with '/'; empty until first asked for or set
  // Where the program was found to keep its data and its player's files; until then both are the program
  // folder, as in a build folder. An empty player folder is none at all (an installed game without a home).
  std::optional<std::string> dataFolder;
  std::optional<std::string> playerFolder;
  // Where the player's settings are kept; until set, beside the player's other files. Empty: nowhere.
  std::optional<std::string> settingsFolder;
};

// The folder of the running executable, ending with '/' ("./" if it cannot be found).
std::string ExecutableFolder();
// Sets the folder that file names are resolved against (a driver's or a test's own); '/' is added.
void SetProgramFolder(const std::string& folder);
// The folders of the layout the program was found in, each ending with '/' (or an empty player folder).
void UseLayout(const std::string& dataFolder, const std::string& playerFolder);
// The path rule for every file the game names. An absolute name stays. Data is found in the data folder
// under its name ("IMG/blau.bmp"); a player's file goes to the player folder under its file name alone
// ("Kolorundell.txt"), or nowhere (an empty path) when there is none. The current folder never matters.
std::string ResolveGamePath(std::string_view name, FileUse use = FileUse::kData);
// Makes a missing player folder (mode 0700) before a player's file is written there.
void MakePlayerFolder();
// The folder of the player's settings file, ending with '/' (or empty: nowhere).
void UseSettingsFolder(const std::string& folder);
// The settings file's path: in the settings folder once one is set, else beside the save by the path
// rule of the player's files; empty when there is no such place.
std::string SettingsPath();
// Makes a missing settings folder (mode 0700) before the settings are written there.
void MakeSettingsFolder();

constexpr size_t kNoLimit = static_cast<size_t>(-1);

// Opens a file of the game for reading without ever waiting (a FIFO would block a plain open) and keeps
// it only if it is a regular file. Returns the descriptor, or -1 with the reason in `error` and, if asked,
// in the system's words in `why` ("Permission denied", "a FIFO, not a regular file").
int OpenForReading(std::string_view name, FileUse use, LoadError* error, std::string* why = nullptr);
// Reads the whole file into `bytes` (empty on failure), refusing a file longer than `limit`; `why` as above.
LoadError ReadWhole(std::string_view name, FileUse use, size_t limit, std::string* bytes, std::string* why = nullptr);

}  // namespace game_files
