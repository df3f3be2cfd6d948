// The data, save and settings folders of portable, installed and packaged trees, the XDG cases, the 0700 folder.
#include "media/storage/data_layout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using data_layout::Environment;
using data_layout::FindLayout;

// Checks where the game finds its data and where it may write, by running FindLayout on a program
// folder, a folder-exists test and an environment. The first test builds real trees and passes the
// real FolderExists; later ones pass lambdas that fake the disk, so fixed paths such as
// /usr/games/ can be tried anywhere. The environment is always handed in as a value, so the
// tester's own HOME and XDG variables play no part. The last test makes save folders on disk and
// reads back their modes.
const Environment kHome{"/home/p", "", ""};

TEST(DataLayoutTest, FindsTheDataOfEachTree) {
  const struct {
    const char* what;
    std::vector<std::string> folders;  // made under a fresh root
    std::string program;               // the program's folder under the root
    std::string data;                  // the data folder under the root; empty: none found
    // Also selects the save folder expected below. Rows that find no data leave the loop before it
    // is compared.
    bool installed;
    // In the order tried, ending with the first folder that exists; if none does, every candidate
    // is listed.
    std::vector<std::string> lookedAt;  // under the root
  } cases[] = {
      {"build folder", {"build/IMG"}, "build/", "build/", false, {"build/IMG/"}},
      {"cmake --install prefix", {"p/bin", "p/share/kolorundell/IMG"}, "p/bin/", "p/share/kolorundell/", true,
       {"p/bin/IMG/", "p/share/kolorundell/IMG/"}},
      {"Debian package", {"usr/games", "usr/share/games/kolorundell/IMG"}, "usr/games/",
       "usr/share/games/kolorundell/", true,
       {"usr/games/IMG/", "usr/share/kolorundell/IMG/", "usr/share/games/kolorundell/IMG/"}},
      {"IMG beside the program comes first", {"p/bin/IMG", "p/share/kolorundell/IMG"}, "p/bin/", "p/bin/", false,
       {"p/bin/IMG/"}},
      {"a games folder also takes a prefix's share", {"usr/games", "usr/share/kolorundell/IMG"}, "usr/games/",
       "usr/share/kolorundell/", true, {"usr/games/IMG/", "usr/share/kolorundell/IMG/"}},
      {"share/games only for a games folder", {"p/bin", "p/share/games/kolorundell/IMG"}, "p/bin/", "", false,
       {"p/bin/IMG/", "p/share/kolorundell/IMG/"}},
      {"nothing", {"usr/games"}, "usr/games/", "", false,
       {"usr/games/IMG/", "usr/share/kolorundell/IMG/", "usr/share/games/kolorundell/IMG/"}},
      {"the program folder given without its slash", {"usr/games", "usr/share/games/kolorundell/IMG"}, "usr/games",
       "usr/share/games/kolorundell/", true,
       {"usr/games/IMG/", "usr/share/kolorundell/IMG/", "usr/share/games/kolorundell/IMG/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = test_support::TempDir();
    // The root is joined without a separator, so these paths count on TempDir ending in a slash.
    for (const auto& f : c.folders) fs::create_directories(root + f);
    const auto lookup = FindLayout(root + c.program, data_layout::FolderExists, kHome);
    std::vector<std::string> looked;
    // The random root is cut off so that the table can hold fixed paths. A path outside the root
    // stays whole and shows up as a mismatch.
    for (const auto& l : lookup.lookedAt)
      looked.push_back(l.substr(0, root.size()) == root ? l.substr(root.size()) : l);
    EXPECT_EQ(looked, c.lookedAt);
    if (c.data.empty()) {
      EXPECT_FALSE(lookup.layout.has_value());
      continue;
    }
    ASSERT_TRUE(lookup.layout.has_value());
    EXPECT_EQ(lookup.layout->dataFolder, root + c.data);
    EXPECT_EQ(lookup.layout->installed, c.installed);
    // An installed game saves under the home folder from kHome, never under the root. A portable
    // one saves inside IMG itself: data folder build/ gives build/IMG/.
    EXPECT_EQ(lookup.layout->saveFolder, c.installed ? "/home/p/.local/share/kolorundell/" : root + c.data + "IMG/");
  }
}

TEST(DataLayoutTest, AFileNamedImgIsNoDataFolder) {
  const std::string root = test_support::TempDir();
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // lookup.
  std::ofstream(root + "IMG") << "x";
  EXPECT_FALSE(FindLayout(root, data_layout::FolderExists, kHome).layout.has_value());
}

TEST(DataLayoutTest, FailureNamesEveryPlaceLookedAt) {
  // Since nothing exists for this lambda, the search runs through all its candidates. The program
  // folder is named games, which adds the third one, share/games.
  const auto lookup = FindLayout("/opt/x/games/", [](const std::string&) { return false; }, kHome);
  EXPECT_EQ(lookup.FailureMessage(),
            "cannot find the game's data; looked for /opt/x/games/IMG/, /opt/x/share/kolorundell/IMG/, "
            "/opt/x/share/games/kolorundell/IMG/");
}

// The two folders are resolved separately: an absolute XDG variable wins, then an absolute HOME,
// and otherwise the result is empty. With HOME "relhome" and XDG_DATA_HOME "/data", the save
// folder is /data/kolorundell/ while the settings folder is empty.
TEST(DataLayoutTest, SaveAndSettingsFoldersOfAnInstalledGameFollowXdg) {
  const struct {
    Environment env;  // HOME, XDG_DATA_HOME, XDG_CONFIG_HOME
    std::string save;
    std::string settings;
  } cases[] = {
      {{"/home/p", "", ""}, "/home/p/.local/share/kolorundell/", "/home/p/.config/kolorundell/"},
      {{"/home/p/", "", ""}, "/home/p/.local/share/kolorundell/", "/home/p/.config/kolorundell/"},
      {{"/home/p", "/data", ""}, "/data/kolorundell/", "/home/p/.config/kolorundell/"},
      {{"/home/p", "/data/", "/conf/"}, "/data/kolorundell/", "/conf/kolorundell/"},
      {{"/home/p", "", "/conf"}, "/home/p/.local/share/kolorundell/", "/conf/kolorundell/"},
      {{"", "/data", "/conf"}, "/data/kolorundell/", "/conf/kolorundell/"},
      // Not absolute: ignored.
      {{"/home/p", "relative/data", "relative/conf"}, "/home/p/.local/share/kolorundell/", "/home/p/.config/kolorundell/"},
      {{"", "relative/data", "relative/conf"}, "", ""},
      // A relative HOME is no home: the files would go below the folder the game was started in.
      {{"relhome", "", ""}, "", ""},
      {{"./relhome", "relative/data", ""}, "", ""},
      {{"relhome", "/data", ""}, "/data/kolorundell/", ""},
      {{"relhome", "", "/conf"}, "", "/conf/kolorundell/"},
      {{"~", "", ""}, "", ""},
      {{"", "", ""}, "", ""},  // no usable home: no save folder, no settings folder
  };
  // Accepts only the last candidate tried for /usr/games/, so the layout counts as installed.
  const auto installed = [](const std::string& path) { return path == "/usr/share/games/kolorundell/IMG/"; };
  const auto portable = [](const std::string& path) { return path == "/b/IMG/"; };
  for (const auto& c : cases) {
    SCOPED_TRACE("HOME=" + c.env.home + " XDG_DATA_HOME=" + c.env.xdgDataHome + " XDG_CONFIG_HOME=" + c.env.xdgConfigHome);
    const auto lookup = FindLayout("/usr/games/", installed, c.env);
    // Holds for the rows without a usable home too: the data is still found, and only the writable
    // folders come back empty.
    ASSERT_TRUE(lookup.layout.has_value());
    EXPECT_EQ(lookup.layout->saveFolder, c.save);
    EXPECT_EQ(lookup.layout->settingsFolder, c.settings);
    // The portable game keeps its save and settings beside its data, whatever the environment says.
    EXPECT_EQ(FindLayout("/b/", portable, c.env).layout->saveFolder, "/b/IMG/");
    EXPECT_EQ(FindLayout("/b/", portable, c.env).layout->settingsFolder, "/b/IMG/");
  }
}

int ModeOf(const std::string& path) {
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray one
  // fails the comparison with 0700. The -1 for a failed stat equals no mode.
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

TEST(DataLayoutTest, SaveFolderIsMadePrivateWithItsParents) {
  const std::string home = test_support::TempDir();
  // Set to something other than 0700, so that the check after the loop can tell an untouched
  // folder from one that was made private.
  ASSERT_EQ(chmod(home.c_str(), 0755), 0);
  // A permissive umask must not widen the folders; a strict one must not narrow them below 0700.
  for (const mode_t mask : {mode_t(0), mode_t(0777)}) {
    SCOPED_TRACE(mask);
    // The mask is printed in decimal, giving m0 and m511 (0777 octal). Each mask thus gets its own
    // tree, in which every level has to be made.
    const std::string share = home + "m" + std::to_string(mask) + "/.local/share/";
    const mode_t before = umask(mask);
    const bool made = data_layout::MakeSaveFolder(share + "kolorundell/");
    // The umask belongs to the whole process. It is put back before the ASSERT, which leaves the
    // test on failure and would otherwise let the mask spoil files made later.
    umask(before);
    ASSERT_TRUE(made);
    EXPECT_EQ(ModeOf(share + "kolorundell"), 0700);
    EXPECT_EQ(ModeOf(share), 0700);
    EXPECT_EQ(ModeOf(home + "m" + std::to_string(mask)), 0700);
  }
  EXPECT_EQ(ModeOf(home), 0755) << "a folder that was there keeps its mode";
  EXPECT_TRUE(data_layout::MakeSaveFolder(home + "m0/.local/share/kolorundell/")) << "made already";
  // A regular file stands where a parent folder is needed, so the path beneath it cannot be made.
  std::ofstream(home + "blocker") << "x";
  EXPECT_FALSE(data_layout::MakeSaveFolder(home + "blocker/kolorundell/"));
  // The empty path is what FindLayout gives as save folder when there is no usable home.
  EXPECT_FALSE(data_layout::MakeSaveFolder(""));
}

}  // namespace
