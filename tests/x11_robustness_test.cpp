// The real game in a virtual X server as players start it: from another folder, and without sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "media/key_codes.h"
#include "tests/support/child_and_files.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"
#include "tests/support/x11_session.h"

namespace fs = std::filesystem;
using platform::HeadlessPlatform;
using test_support::Image;

namespace {

// The picture the headless platform shows after the first level's scramble, and after one Space on it
// (the centre is selected): the real game shows the same at the same point, but for the colours of the
// selection marker and the level line, which are drawn anew at random in every frame.
std::vector<uint16_t> HeadlessPicture(bool afterSpace, uint32_t seed) {
  Game game;
  HeadlessPlatform& p = test_support::StartFresh(game, seed);
  for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(game.Pass());
  if (afterSpace) {
    p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kDown, DIK_SPACE});
    EXPECT_TRUE(game.Pass());
    p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kUp, DIK_SPACE});
    for (int pass = 0; pass < 2; ++pass) EXPECT_TRUE(game.Pass());
  }
  return p.VisibleFrame();
}

// Pixels of an 800 x 600 screenshot that are not the RGB565 colour of the headless picture, as the
// display widens it; the random colours, which differ between runs of other seeds, are left out.
int PixelsUnlike(const Image& shot, bool afterSpace) {
  const std::vector<uint16_t> frame = HeadlessPicture(afterSpace, 1);
  const std::vector<uint16_t> others[] = {HeadlessPicture(afterSpace, 2), HeadlessPicture(afterSpace, 3)};
  if (shot.width != 800 || shot.height != 600 || frame.size() != 800u * 600u) return -1;
  int unlike = 0, steady = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] != others[0][i] || frame[i] != others[1][i]) continue;
    ++steady;
    const uint16_t c = frame[i];
    const test_support::Rgb s = shot.At(int(i % 800), int(i / 800));
    const int r = (c >> 11) * 255 / 31, g = ((c >> 5) & 63) * 255 / 63, b = (c & 31) * 255 / 31;
    unlike += std::abs(s.r - r) > 8 || std::abs(s.g - g) > 8 || std::abs(s.b - b) > 8;
  }
  // Only the marker's lines and the level line change colour: a few hundred pixels.
  EXPECT_GT(steady, 800 * 600 - 2000);
  return unlike;
}

class X11RobustnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test_support::X11SkipReason(); !why.empty()) GTEST_SKIP() << why;
    // The build's game and its images and sounds in a folder of their own, with no save file.
    dir_ = test_support::FreshProgramDir();
    fs::copy_file(test_support::BinaryDir() + "/kolorundell", dir_ + "kolorundell");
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
