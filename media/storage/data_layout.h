// Where the game's files live: the data folder found from the program's folder, and the save folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace data_layout {

// Whether a folder exists at a path. FolderExists asks the file system; tests may pass a table.
using FolderProbe = std::function<bool(const std::string& path)>;
bool FolderExists(const std::string& path);

// The variables the save and settings folders of an installed game follow (XDG Base Directory);
// unset and empty are alike.
struct Environment {
  std::string home;           // HOME
  std::string xdgDataHome;    // XDG_DATA_HOME
  std::string xdgConfigHome;  // XDG_CONFIG_HOME
  static Environment OfThisProcess();
};

struct Layout {
  bool installed = false;
  std::string dataFolder;  // holds IMG/ (images and sounds) and icons/; ends with '/'
  std::string saveFolder;  // where Kolorundell.txt goes, ends with '/'; empty: nowhere (no usable home)
  std::string settingsFolder;  // where the settings file goes, ends with '/'; empty: nowhere
};

// The name of the player's settings file in its folder.
inline constexpr const char* kSettingsFileName = "settings";

struct Lookup {
  std::optional<Layout> layout;
  std::vector<std::string> lookedAt;  // the IMG/ folders tried, in order
  // One line naming the places looked at, for start-up to show when nothing was found; without the
  // program's name, which the caller puts before it on stderr.
  std::string FailureMessage() const;
};

// The layout of a program in `programFolder` (its real absolute path, ending with '/'); the first
// candidate whose IMG/ folder exists holds the data:
//   programFolder                           portable (a build folder): the save in its IMG/ as well
//   programFolder/../share/kolorundell/     installed by cmake --install
//   programFolder/../share/games/kolorundell/  only for a program in a folder named games (the
//                                           Debian package's /usr/games)
// Installed, the save goes to $XDG_DATA_HOME/kolorundell/ (an absolute XDG_DATA_HOME only), else
// to $HOME/.local/share/kolorundell/ (an absolute HOME only), else nowhere; the settings go to
// $XDG_CONFIG_HOME/kolorundell/, else $HOME/.config/kolorundell/ by the same rule. A portable game keeps
// its settings beside its save. Being relative to the program, a moved or unpacked tree
// still finds its data.
[[nodiscard]] Lookup FindLayout(const std::string& programFolder, const FolderProbe& exists, const Environment& env);

// Makes the save folder and any missing parents, each made with mode 0700; true if `folder` is a
// folder afterwards. Folders that exist already keep their mode.
[[nodiscard]] bool MakeSaveFolder(const std::string& folder);

}  // namespace data_layout
