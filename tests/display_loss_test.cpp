// The real game when its X server goes away under it, idle, in a turn, in a scramble and in a save:
// it ends within a second with exit code 1 and one line, every time, and a save is whole or untouched.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_and_files.h"
#include "tests/support/headless_picture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"
#include "tests/support/x11_session.h"

namespace fs = std::filesystem;
using test_support::Image;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kLostLine = "kolorundell: the connection to the display was lost; the game ends\n";

enum class Doing { kIdle, kTurning, kScrambling, kSaving };

const char* Name(Doing d) {
  switch (d) {
    case Doing::kIdle: return "idle";
    case Doing::kTurning: return "in a turn";
    case Doing::kScrambling: return "in a scramble";
    case Doing::kSaving: return "in a save";
  }
  return "?";
}

class DisplayLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test_support::X11SkipReason(); !why.empty()) GTEST_SKIP() << why;
    dir_ = test_support::FreshProgramDirWithGame();
  }

  std::string SavePath() const { return dir_ + "IMG/Kolorundell.txt"; }
  std::string Stderr() const { return test_support::ReadBytes(dir_ + "stderr.txt"); }

  // Waits up to `ms` for the screen to show the headless picture of the first level.
  bool ShowsFirstLevel(const test_support::XServer& x, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end && game_.Running()) {
      Image shot;
      if (x.Screenshot(&shot) && test_support::PixelsUnlike(shot, false) == 0) return true;
      test_support::RealSleepMs(50);
    }
    return false;
  }

  // Waits up to `ms` for any of the game's picture (the scramble's progress screen comes first).
  bool ShowsAnything(const test_support::XServer& x, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end && game_.Running()) {
      Image shot;
      if (x.Screenshot(&shot))
        for (size_t i = 0; i < shot.rgb.size(); ++i)
          if (shot.rgb[i] != 0) return true;
      test_support::RealSleepMs(10);
    }
    return false;
  }

  // One run: the game up to `doing`, the server killed, the game's end timed. Counts in `cutShort` the
  // saves that the end cut short (their temporary file left behind).
  void KillServerWhile(Doing doing, int run, int* cutShort) {
    SCOPED_TRACE(std::string(Name(doing)) + ", run " + std::to_string(run));
    test_support::XServer x;
    ASSERT_TRUE(x.Start(800, 600, 24));
    ASSERT_TRUE(game_.Start(dir_ + "kolorundell", dir_, {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"},
                            dir_ + "stderr.txt"));
    std::string before;
    if (doing == Doing::kScrambling) {
      // The first pass scrambles the first level behind an 800 ms progress screen.
      ASSERT_TRUE(ShowsAnything(x, 10000)) << Stderr();
    } else {
      ASSERT_TRUE(ShowsFirstLevel(x, 10000)) << Stderr();
    }
    if (doing == Doing::kTurning) x.Press("space", 60);
    if (doing == Doing::kSaving) {
      // A first save, whole; then a second one, 21 steps of 40 ms, cut short.
      x.Press("s", 60);
      const auto end = Clock::now() + std::chrono::seconds(5);
      while (Clock::now() < end && LinesOf(test_support::ReadBytes(SavePath())) != 28) test_support::RealSleepMs(50);
      before = test_support::ReadBytes(SavePath());
      ASSERT_EQ(LinesOf(before), 28);
      x.Press("s", 60);
      // Into the second save, at a different step each run.
      test_support::RealSleepMs(150 + 100 * run);
    }
    x.Kill();
    const auto killed = Clock::now();
    const int status = game_.Wait(3000);
    const double took = std::chrono::duration<double>(Clock::now() - killed).count();
    // A game that did not end and one that a signal ended are told apart, with what the first is doing.
    const std::string threads = game_.Threads();
    const int signal = game_.EndingSignal();
    game_.Kill();
    EXPECT_EQ(status, 1) << Stderr() << (signal ? "ended by signal " + std::to_string(signal) : "")
                         << (threads.empty() ? "" : "still running; its threads:\n" + threads);
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(Stderr(), kLostLine);
    if (doing == Doing::kSaving) {
      const std::string after = test_support::ReadBytes(SavePath());
      EXPECT_TRUE(after == before || LinesOf(after) == 28) << "a torn save: " << after;
      for (const auto& entry : fs::directory_iterator(dir_ + "IMG")) {
        if (entry.path().filename().string().rfind("Kolorundell.txt.new-", 0) != 0) continue;
        ++*cutShort;
        EXPECT_EQ(after, before) << "cut short, yet the save changed";
        fs::remove(entry.path());
      }
    }
  }

  // Lines ending in CR LF, if every line does; -1 otherwise.
  static int LinesOf(const std::string& s) {
    int lines = 0;
    for (size_t at = 0; at < s.size();) {
      const size_t crlf = s.find("\r\n", at);
      if (crlf == std::string::npos) return -1;
      ++lines;
      at = crlf + 2;
    }
    return lines;
  }

  std::string dir_;
  test_support::ChildProcess game_;
};

TEST_F(DisplayLossTest, TheGameEndsWithinASecondWhateverItIsDoing) {
  int cutShort = 0;
  for (int run = 0; run < 3; ++run)
    for (Doing doing : {Doing::kIdle, Doing::kTurning, Doing::kScrambling, Doing::kSaving})
      KillServerWhile(doing, run, &cutShort);
  // The kills in a save landed inside it, not only before or after.
  EXPECT_GT(cutShort, 0);
}

}  // namespace
