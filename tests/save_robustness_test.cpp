// Saves cut short: a file size limit fails the save like a full disk, and what a crash during a save
// left behind goes at the next start or save, with nothing else of a similar name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/best_level.h"
#include "game/game.h"
#include "game/save_format.h"
#include "game/texts.h"
#include "media/files.h"
#include "media/storage/game_files.h"
#include "media/interface.h"
#include "tests/support/child_and_files.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessPlatform;
using test_support::InChild;
using test_support::ReadBytes;

constexpr int kS = 31;
constexpr const char* kTempStart = "Kolorundell.txt.new-";

// The names in `folder` that FileCreateTemp's files for the save start with.
std::set<std::string> TempNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with(kTempStart)) names.insert(n);
  }
  return names;
}

// A process number that belongs to no process now: that of a child that has ended.
pid_t EndedPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// ---- A file size limit ----

class SizeLimitTest : public test_support::StartedGameTest {
 protected:
  void SetUp() override {
    // As a shell hands it on: the signal's default action ends the process. The start-up must change it.
    signal(SIGXFSZ, SIG_DFL);
    StartedGameTest::SetUp();
  }
};

TEST_F(SizeLimitTest, ASaveOverTheLimitFailsLikeOnAFullDiskAndLeavesNothing) {
  const std::string save = dir_ + save_format::kFileName;
  const std::string old = "the previous save\r\n";
  std::ofstream(save, std::ios::binary) << old;
  const int code = InChild([&] {
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;  // ulimit -f 0
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    Hold(kS);
    if (!game_.Pass()) return 2;
    Release(kS);
    if (game_.noticeText != texts::kSaveFailed) return 3;
    // The game goes on.
    return game_.Pass() ? 0 : 4;
  });
  EXPECT_NE(code, 128 + SIGXFSZ) << "the size limit's signal ended the game";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(save), old);
  EXPECT_EQ(TempNames(dir_ + "IMG"), std::set<std::string>{});
}

// ---- Leftovers of a crash during a save ----

// The headless platform, killed at its nth wait: during a save, a crash between two paced lines.
class CrashingPlatform : public HeadlessPlatform {
 public:
  void Sleep(uint32_t ms) override {
    if (waitsLeft > 0 && --waitsLeft == 0) raise(SIGKILL);
    HeadlessPlatform::Sleep(ms);
  }
  int waitsLeft = 0;
};

// Starts a game with `dir` as its program folder in a child process and kills it in the middle of a save.
int KilledDuringASave(const std::string& dir) {
  return InChild([&] {
    test_support::FreshPlatform();
    CrashingPlatform crashing;
    platform::Install(&crashing);
    game_files::SetProgramFolder(dir);
    Game game;
    game.StartUp();
    if (!game.Pass()) return 2;
    crashing.waitsLeft = 6;
    game.SaveGame();
    return 3;
  });
}

// Starts a game in `dir` in this process, as the next run of the program.
void StartIn(const std::string& dir) {
  test_support::FreshPlatform();
  game_files::SetProgramFolder(dir);
  Game game;
  game.StartUp();
}

TEST(LeftoverTest, EachKilledSaveLeavesOneFileWhichTheNextStartRemoves) {
  const std::string dir = test_support::FreshProgramDir(), img = dir + "IMG/";
  std::set<std::string> earlier;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(KilledDuringASave(dir), 128 + SIGKILL);
    const std::set<std::string> left = TempNames(img);
    // The run started by removing what the run before it left: one file, its own, half written.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(earlier.count(*left.begin()), 0u);
    earlier.insert(*left.begin());
    EXPECT_GT(fs::file_size(img + *left.begin()), 0u);
    EXPECT_LT(fs::file_size(img + *left.begin()), 104u);
  }
  EXPECT_FALSE(fs::exists(img + "Kolorundell.txt"));
  StartIn(dir);
  EXPECT_EQ(TempNames(img), std::set<std::string>{});
}

// The best level's record is written the same way; what a crash during its write left beside it goes
// at the next start too.
TEST(LeftoverTest, TheStartRemovesTheBestLevelRecordsLeftoversToo) {
  const std::string dir = test_support::FreshProgramDir();
  const std::string ended = dir + best_level::kFileName + ".new-" + std::to_string(EndedPid()) + "-1";
  std::ofstream(ended) << "7\r\n";
  StartIn(dir);
  EXPECT_FALSE(fs::exists(ended)) << "a crashed write's file stayed";
}

TEST(LeftoverTest, TheStartRemovesOnlyFilesOfTheSavesOwnNamesOfEndedRuns) {
  const std::string dir = test_support::FreshProgramDir(), img = dir + "IMG/";
  const std::string ended = std::to_string(EndedPid()), ours = std::to_string(getpid());
  enum Kind { kFile, kFolder, kLink, kAnotherUsersFile };
  const struct {
    std::string name;
    Kind kind;
    bool removed;
  } kCases[] = {
      {kTempStart + ended + "-1", kFile, true},
      {kTempStart + ended + "-4294967295", kFile, true},
      // An earlier process that had our number: none of ours is being written yet.
      {kTempStart + ours + "-999", kFile, true},
      {kTempStart + ended + "-1.bak", kFile, false},
      {kTempStart + ended + "-1-2", kFile, false},
      {kTempStart + ended + "-", kFile, false},
      {kTempStart + ended, kFile, false},
      {std::string(kTempStart) + "-1", kFile, false},
      {kTempStart + ("0" + ended) + "-1", kFile, false},
      {kTempStart + ended + "-01", kFile, false},
      {kTempStart + ended + "-4294967296", kFile, false},
      {std::string(kTempStart) + "99999999999-1", kFile, false},
      {"kolorundell.txt.new-" + ended + "-1", kFile, false},
      {"Kolorundell.txt.old-" + ended + "-1", kFile, false},
      {"Other.txt.new-" + ended + "-1", kFile, false},
      {kTempStart + ended + "-2", kFolder, false},
      {kTempStart + ended + "-3", kLink, false},
      {kTempStart + ended + "-5", kAnotherUsersFile, false},
  };
  std::ofstream(dir + "target") << "kept";
  for (const auto& c : kCases) {
    if (c.kind == kFile) std::ofstream(img + c.name) << "1\r\n";
    if (c.kind == kFolder) fs::create_directory(img + c.name);
    if (c.kind == kLink) fs::create_symlink(dir + "target", img + c.name);
    if (c.kind == kAnotherUsersFile) {
      std::ofstream(img + c.name) << "1\r\n";
      ASSERT_EQ(chown((img + c.name).c_str(), geteuid() + 1, getegid()), 0)
          << "giving a file to another user takes root, as the tests run: " << std::strerror(errno);
    }
  }
  // The save's own name, but not in its folder.
  const std::string beside = std::string(kTempStart) + ended + "-1";
  std::ofstream(dir + beside) << "1\r\n";

  StartIn(dir);
  for (const auto& c : kCases)
    EXPECT_EQ(fs::exists(fs::symlink_status(img + c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(dir + beside));
  EXPECT_EQ(ReadBytes(dir + "target"), "kept");
}

TEST(LeftoverTest, AFileOfAnotherRunningGameStaysThoseOfAnotherProgramOrAnUnreapedEndGo) {
  if (!fs::exists("/bin/cat")) GTEST_SKIP() << "no /bin/cat to stand for another program";
  const std::string dir = test_support::FreshProgramDir(), img = dir + "IMG/";
  // Two processes that live until the pipe closes: this program (a copy of this test) and another one.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::fflush(nullptr);
  const pid_t instance = fork();
  if (instance == 0) {
    close(gate[1]);
    char byte;
    _exit(read(gate[0], &byte, 1) < 0 ? 1 : 0);
  }
  const pid_t other = fork();
  if (other == 0) {
    dup2(gate[0], 0);
    close(gate[1]);
    execl("/bin/cat", "cat", static_cast<char*>(nullptr));
    _exit(127);
  }
  // A game that crashed and whose parent has not reaped it yet: it still has its number.
  const pid_t unreaped = fork();
  if (unreaped == 0) _exit(0);
  close(gate[0]);
  const std::string instanceFile = kTempStart + std::to_string(instance) + "-1";
  const std::string otherFile = kTempStart + std::to_string(other) + "-1";
  const std::string unreapedFile = kTempStart + std::to_string(unreaped) + "-1";
  for (const auto& name : {instanceFile, otherFile, unreapedFile}) std::ofstream(img + name) << "1\r\n";
  // Wait until the other program runs as itself, not as the copy of this one that fork made, and until
  // the unreaped child has ended.
  const std::string comm = "/proc/" + std::to_string(other) + "/comm";
  for (int i = 0; i < 100000 && ReadBytes(comm) != "cat\n"; ++i) sched_yield();
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_PID, id_t(unreaped), &ended, WEXITED | WNOWAIT), 0);

  StartIn(dir);
  EXPECT_TRUE(fs::exists(img + instanceFile)) << "another game may be saving into it right now";
  EXPECT_FALSE(fs::exists(img + otherFile)) << "its number went to another program: its game has ended";
  EXPECT_FALSE(fs::exists(img + unreapedFile)) << "a process that has ended writes nothing more";
  close(gate[1]);
  for (pid_t child : {instance, other, unreaped}) waitpid(child, nullptr, 0);
}

class LeftoverSaveTest : public test_support::StartedGameTest {};

TEST_F(LeftoverSaveTest, TheNextSaveRemovesThemToo) {
  const std::string img = dir_ + "IMG/";
  const std::string left = kTempStart + std::to_string(EndedPid()) + "-1";
  std::ofstream(img + left) << "1\r\n";
  Hold(kS);
  ASSERT_TRUE(game_.Pass());
  Release(kS);
  EXPECT_EQ(game_.noticeText, "");
  EXPECT_EQ(ReadBytes(img + "Kolorundell.txt").size(), 104u);
  EXPECT_EQ(TempNames(img), std::set<std::string>{});
}

}  // namespace
