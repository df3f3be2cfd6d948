// The installed layout's file list, and one run of an installed game checked as a player meets it.
#include "tests/support/installed_game.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace fs = std::filesystem;

namespace test_support {
namespace {

// Lists what an installation should hold and what a folder really holds, and plays an installed
// game once against the headless one. InstalledFiles and FilesBelow both return sorted paths
// relative to the root, so a test can compare them directly. The play check takes its expected
// save from a headless run, then looks at the start picture, the saved bytes and where they
// landed. A file that cannot be read counts as empty here.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The save of the first level's position right after its scramble, as the headless game writes it:
// the first scramble is always one centre turn, whatever the random numbers.
std::string FirstLevelSave() {
  // A save takes 21 steps of 40 ms, 840 ms together, so a press at 3000 is finished long before
  // the stop at 8000.
  HeadlessRun run;
  run.keys = "3000 down S\n3010 up S\n";
  run.untilMs = 8000;
  const HeadlessResult r = RunHeadless(run);
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  return ReadBytes(r.dir + "IMG/Kolorundell.txt");
}

}  // namespace

std::vector<std::string> InstalledFiles(const std::string& binDir, const std::string& dataDir, bool package) {
  const std::string manual = package ? "kolorundell.6.gz" : "kolorundell.6";
  std::vector<std::string> files = {binDir + "/kolorundell",
                                    dataDir + "/icons/kolorundell.bmp",
                                    "share/applications/example.kolorundell.kolorundell.desktop",
                                    "share/metainfo/example.kolorundell.kolorundell.metainfo.xml",
                                    "share/man/man6/" + manual,
                                    "share/man/de/man6/" + manual};
  for (const char* f : {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp", "rad.wav",
                        "farbe.wav"})
    files.push_back(dataDir + "/IMG/" + f);
  for (const char* size : {"16", "32", "48", "64", "128", "256"})
    files.push_back(std::string("share/icons/hicolor/") + size + "x" + size + "/apps/kolorundell.png");
  if (package) {
    files.push_back("share/doc/kolorundell/changelog.gz");
    files.push_back("share/doc/kolorundell/copyright");
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}


int RunCommand(const std::string& command, std::string* output) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  // The pipe is read to its end before pclose, so a command with much output cannot block on a
  // full pipe. Only standard output arrives here.
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = pclose(p);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void InstalledGameTest::ExpectItPlaysFromAnotherFolder(const std::string& program, const std::string& dataDir) {
  const std::string expectedSave = FirstLevelSave();
  ASSERT_FALSE(expectedSave.empty());
  const std::string buildSave = BinaryDir() + "/IMG/Kolorundell.txt";
  const bool buildSaveWas = fs::exists(buildSave);
  const std::string buildSaveBytes = ReadBytes(buildSave);

  LoadSprites(dataDir);
  dir_ = TempDir();
  const std::string home = TempDir();
  program_ = program;
  workDir_ = TempDir();  // neither the program's folder nor its data's
  env_ = {"HOME=" + home, "XDG_DATA_HOME=", "XDG_CONFIG_HOME="};
  // The home is new: this is the player's first start, whose greeting the start waits past.
  ASSERT_NO_FATAL_FAILURE(StartGame(800, 600));
  ExpectStartPicture(Shot());
  // The first start made the settings file, in the home's .config/kolorundell/.
  EXPECT_EQ(ReadBytes(home + ".config/kolorundell/settings"), "sound=on\n") << Stderr();

  x_.Press("s");
  const std::string saveFolder = home + ".local/share/kolorundell";
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(saveFolder + "/Kolorundell.txt") == expectedSave; }, 5000));
  EXPECT_EQ(ReadBytes(saveFolder + "/Kolorundell.txt"), expectedSave) << Stderr();
  struct stat info;
  ASSERT_EQ(stat(saveFolder.c_str(), &info), 0) << "no save folder " << saveFolder;
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(dataDir + "IMG/Kolorundell.txt")) << "saved beside the installed data";
  EXPECT_EQ(fs::exists(buildSave), buildSaveWas);
  EXPECT_EQ(ReadBytes(buildSave), buildSaveBytes) << "the build's own save changed";
  EXPECT_EQ(Leave(), 0) << Stderr();
}

}  // namespace test_support
