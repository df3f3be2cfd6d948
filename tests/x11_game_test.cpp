// The real game in a real (virtual) X server: picture, keys, sound file, save file and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_runtime.h"
#include "tests/support/x11_game.h"

namespace fs = std::filesystem;
using test_support::Image;
using test_support::Rgb;

namespace {

using test_support::BoardView;
using test_support::SpriteMatch;

class X11GameTest : public test_support::RealGameTest {
 protected:
  void SetUp() override {
    if (const std::string why = test_support::X11SkipReason(); !why.empty()) GTEST_SKIP() << why;
    const std::string build = test_support::BinaryDir();
    ASSERT_TRUE(fs::exists(build + "/kolorundell"));
    // A fresh copy of the build folder's game and assets, so no earlier save file is found.
    dir_ = test_support::TempDir();
    fs::copy_file(build + "/kolorundell", dir_ + "kolorundell");
    fs::create_directories(dir_ + "IMG");
    for (const char* f : {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp", "rad.wav",
                          "farbe.wav"})
      fs::copy_file(build + "/IMG/" + f, dir_ + "IMG/" + f);
    LoadSprites(dir_);
    // Started from the root folder by a relative path, as from a shell there: its files are found all the same.
    program_ = dir_.substr(1) + "kolorundell";
    workDir_ = "/";
  }

  std::vector<std::string> SaveLines() const {
    std::ifstream in(dir_ + "IMG/Kolorundell.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < s.size()) {
      const size_t crlf = s.find("\r\n", start);
      if (crlf == std::string::npos) {
        lines.push_back("<no CR LF>" + s.substr(start));
        break;
      }
      lines.push_back(s.substr(start, crlf - start));
      start = crlf + 2;
    }
    return lines;
  }
};

// Onsets (seconds from the start of the file) of sounds in the disk driver's output: 16-bit stereo, 44100 Hz.
std::vector<double> SoundOnsets(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frames = raw.size() / 4;
  std::vector<double> onsets;
  bool loud = false;
  size_t quietFrames = 0;
  for (size_t i = 0; i < frames; ++i) {
    int16_t l;
    std::memcpy(&l, &raw[i * 4], 2);
    const bool now = std::abs(int(l)) > 800;
    if (now && !loud) onsets.push_back(double(i) / 44100.0);
    if (now) {
      loud = true;
      quietFrames = 0;
    } else if (loud && ++quietFrames > 441) {
      loud = false;
    }
  }
  return onsets;
}

TEST_F(X11GameTest, PlaysAsAPlayerMeetsIt) {
  StartGame(800, 600);
  const Image start = Shot();
  ExpectStartPicture(start);
  const BoardView before = Board(start);

  // Right then Space turns wheel 2 one cell clockwise.
  x_.Press("Right");
  test_support::RealSleepMs(400);
  const double spaceAt = AudioSeconds();
  x_.Press("space");
  test_support::RealSleepMs(1500);
  const BoardView turned = Board(Shot());
  BoardView expected = before;
  expected[2][2] = before[2][1];
  expected[2][3] = before[2][2];
  expected[2][4] = before[2][3];
  expected[2][1] = before[2][4];
  EXPECT_EQ(turned, expected);

  // The turn sound starts at the end of the animation: 24 frames of at least 20 ms after the press.
  const auto onsets = SoundOnsets(audioPath_);
  const bool heard = std::any_of(onsets.begin(), onsets.end(),
                                 [&](double t) { return t > spaceAt + 0.4 && t < spaceAt + 2.0; });
  std::string heardAt;
  for (double t : onsets) {
    heardAt += ' ';
    heardAt += std::to_string(t - spaceAt);
  }
  std::printf("sound onsets relative to the Space press (s):%s\n", heardAt.c_str());
  EXPECT_TRUE(heard) << "no turn sound between " << spaceAt + 0.4 << " and " << spaceAt + 2.0
                     << " s of the audio; sounds began at (relative)" << heardAt;

  // After S the picture and the file agree.
  x_.Press("s");
  test_support::RealSleepMs(1500);
  const BoardView saved = Board(Shot());
  const auto lines = SaveLines();
  ASSERT_EQ(lines.size(), 28u);
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(lines[size_t(4 * (w - 1) + c - 1)], std::to_string(saved[w][c]));

  // L after a hand-edited file shows the edited position.
  std::vector<std::string> edited = lines;
  for (int i = 0; i < 16; ++i) edited[size_t(i)] = std::to_string(1 + (i * 7 + 3) % 4);
  {
    std::ofstream out(dir_ + "IMG/Kolorundell.txt", std::ios::binary | std::ios::trunc);
    for (const auto& l : edited) out << l << "\r\n";
  }
  x_.Press("l");
  test_support::RealSleepMs(1500);
  const BoardView loaded = Board(Shot());
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(loaded[w][c], 1 + ((4 * (w - 1) + c - 1) * 7 + 3) % 4) << w << "," << c;

  // L on a damaged file shows the notice, and the game goes on.
  std::ofstream(dir_ + "IMG/Kolorundell.txt", std::ios::binary | std::ios::trunc) << "kaputt\r\n";
  const int yellowBefore = YellowPixels(Shot(), 150, 118, 500, 22);
  x_.Press("l");
  test_support::RealSleepMs(400);
  EXPECT_GT(YellowPixels(Shot(), 150, 118, 500, 22), yellowBefore + 100) << "no notice";
  EXPECT_EQ(Board(Shot()), loaded);
  EXPECT_TRUE(game_.Running());

  // Esc: the full-screen window goes, the farewell box appears, confirming it ends the game with 0.
  x_.Press("Escape");
  bool box = false;
  for (int i = 0; i < 50 && !box; ++i) {
    test_support::RealSleepMs(100);
    for (const auto& name : x_.MappedWindowNames()) box = box || name.rfind("Kolorundell V1.5", 0) == 0;
  }
  ASSERT_TRUE(box) << "no farewell box";
  const Image farewell = Shot();
  EXPECT_LT(SpriteMatch(farewell, mapping_, sprites_[0], 155, 40), 0.5) << "the game's picture is still shown";
  EXPECT_TRUE(game_.Running()) << "ended before the box was confirmed";
  EXPECT_TRUE(x_.PressInWindow("Kolorundell V1.5", "Return"));
  EXPECT_EQ(game_.Wait(5000), 0) << Stderr();
}

TEST_F(X11GameTest, LargerScreenShowsThePictureScaledWithItsAspect) {
  StartGame(1280, 1024);
  const Image shot = Shot();
  ASSERT_EQ(shot.width, 1280);
  ExpectStartPicture(shot);
  // Black bars above and below the 1280 x 960 picture.
  for (int x = 0; x < 1280; x += 40) {
    const Rgb top = shot.At(x, 5), bottom = shot.At(x, 1018);
    EXPECT_EQ(top.r + top.g + top.b, 0) << x;
    EXPECT_EQ(bottom.r + bottom.g + bottom.b, 0) << x;
  }
  EXPECT_EQ(Leave(), 0) << Stderr();
}

}  // namespace
