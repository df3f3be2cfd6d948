// Test support: an installed tree's file list, and its game played from another folder and home.
#pragma once

#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/x11_game.h"

namespace test_support {

// The files an installed tree holds below its prefix: the game in `binDir`, its data in `dataDir`,
// and (for the package) compressed manuals and the package's documents.
std::vector<std::string> InstalledFiles(const std::string& binDir, const std::string& dataDir, bool package);
// The regular files below `root`, relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& root);
// Runs a command through the shell; its exit status, and its output in `output` if given.
int RunCommand(const std::string& command, std::string* output = nullptr);

class InstalledGameTest : public RealGameTest {
 protected:
  // Plays the installed `program` from another folder with a fresh HOME and no XDG_DATA_HOME or
  // XDG_CONFIG_HOME: the first level shows with the tiles of `dataDir` once the first start's greeting
  // is gone, the settings file is made in the home's .config/kolorundell/, S writes the save into the home's
  // .local/share/kolorundell/ with the bytes the game writes there, no file beside the data or in
  // the build's own IMG/ changes, and Esc ends it with 0.
  void ExpectItPlaysFromAnotherFolder(const std::string& program, const std::string& dataDir);
};

}  // namespace test_support
