// The real game in a virtual X server as players start it: from another folder, and without sound.
#include <gtest/gtest.h>

#include <cstdlib>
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

namespace {

using test_support::PixelsUnlike;

class X11RobustnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test_support::X11SkipReason(); !why.empty()) GTEST_SKIP() << why;
    // The build's game and its images and sounds in a folder of their own, with no save file.
    dir_ = test_support::FreshProgramDirWithGame();
    ASSERT_TRUE(x_.Start(800, 600, 24));
  }

  // Runs the game as `program` from the folder `workDir`, with the audio driver `audio`, past the first
  // level's scramble.
  void Run(const std::string& program, const std::string& workDir, const std::string& audio) {
    ASSERT_TRUE(game_.Start(program, workDir, {"DISPLAY=" + x_.Display(), "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=" + audio},
                            dir_ + "stderr.txt"));
    // Past the first level's scramble: the start screen, or the end of the program.
    const bool shown =
        test_support::WaitUntil([&] { return !game_.Running() || PixelsUnlike(Shot(), false) == 0; }, 30000);
    ASSERT_TRUE(game_.Running()) << Stderr();
    ASSERT_TRUE(shown) << "the start screen never showed";
  }

  std::string Stderr() const { return test_support::ReadBytes(dir_ + "stderr.txt"); }

  Image Shot() const {
    Image shot;
    EXPECT_TRUE(x_.Screenshot(&shot));
    return shot;
  }

  std::string dir_;
  test_support::XServer x_;
  test_support::ChildProcess game_;
};

TEST_F(X11RobustnessTest, StartedFromTheRootFolderByARelativePathItShowsTheWholeStartScreen) {
  // From / the game's folder is the path without its leading slash.
  Run(dir_.substr(1) + "kolorundell", "/", "dummy");
  EXPECT_EQ(PixelsUnlike(Shot(), false), 0) << "banner, tiles, texts: not all shown";
  EXPECT_EQ(Stderr(), "");
}

TEST_F(X11RobustnessTest, WithoutASoundDeviceItSaysSoOnceAndPlays) {
  Run(dir_ + "kolorundell", dir_, "nonexistent");
  EXPECT_EQ(PixelsUnlike(Shot(), false), 0);
  x_.Press("space");
  EXPECT_TRUE(test_support::WaitUntil([&] { return PixelsUnlike(Shot(), true) == 0; }, 10000))
      << "the centre did not turn";
  const std::string err = Stderr();
  EXPECT_TRUE(err.starts_with("kolorundell: cannot open the audio device: ")) << err;
  EXPECT_TRUE(err.ends_with("; the game plays without sound\n")) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "more than one line: " << err;
  EXPECT_TRUE(game_.Running());
}

}  // namespace
