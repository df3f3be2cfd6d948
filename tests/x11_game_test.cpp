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

#include "media/bmp_file.h"
#include "tests/support/test_runtime.h"
#include "tests/support/x11_session.h"

namespace fs = std::filesystem;
using test_support::Image;
using test_support::Rgb;

namespace {

// A sprite file as the asset generator writes it, read for its own pixel colours.
struct Bmp {
  bmp_file::Picture picture;
  int width = 0, height = 0;
  Rgb At(int x, int y) const {
    const uint32_t c = picture.At(x, y);
    return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
  }
  bool IsKey(int x, int y) const { return (picture.At(x, y) & 0xFFFFFF) == 0xFF00FF; }
};

bool LoadBmp(const std::string& path, Bmp* out) {
  if (bmp_file::Read(path, &out->picture) != bmp_file::ReadResult::kOk) return false;
  out->width = out->picture.width;
  out->height = out->picture.height;
  return true;
}

// What a sprite pixel looks like on the 16-bit screen: 5-6-5 bits, widened again by the display.
bool Close(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 10 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 10; }

// Maps a point of the 800 x 600 picture to the screen: scaled with its aspect kept, centred.
struct Mapping {
  double scale = 1;
  int offsetX = 0, offsetY = 0;
  static Mapping For(int screenW, int screenH) {
    Mapping m;
    m.scale = std::min(screenW / 800.0, screenH / 600.0);
    m.offsetX = int((screenW - 800 * m.scale) / 2);
    m.offsetY = int((screenH - 600 * m.scale) / 2);
    return m;
  }
  Rgb At(const Image& shot, int x, int y) const {
    // The middle of the screen pixels that show picture pixel (x, y).
    return shot.At(offsetX + int((x + 0.5) * scale), offsetY + int((y + 0.5) * scale));
  }
};

// The fraction of a sprite's opaque sample points that the screenshot shows in the sprite's own colour.
double SpriteMatch(const Image& shot, const Mapping& m, const Bmp& sprite, int x0, int y0) {
  int opaque = 0, same = 0;
  for (int y = 1; y < sprite.height; y += 3)
    for (int x = 1; x < sprite.width; x += 3) {
      if (sprite.IsKey(x, y)) continue;
      ++opaque;
      same += Close(m.At(shot, x0 + x, y0 + y), sprite.At(x, y));
    }
  return opaque ? double(same) / opaque : 0;
}

constexpr int kCells[16][4] = {  // wheel, cell, x, y (top-left, layout centre 400, 300)
    {1, 1, 400, 150}, {1, 2, 450, 200}, {1, 3, 400, 250}, {1, 4, 350, 200}, {2, 1, 500, 250}, {2, 2, 550, 300},
    {2, 3, 500, 350}, {2, 4, 450, 300}, {3, 3, 400, 450}, {3, 2, 450, 400}, {3, 1, 400, 350}, {3, 4, 350, 400},
    {4, 1, 300, 250}, {4, 4, 250, 300}, {4, 3, 300, 350}, {4, 2, 350, 300}};
constexpr int kHubs[4][2] = {{400, 200}, {500, 300}, {400, 400}, {300, 300}};

using BoardView = std::array<std::array<int, 5>, 5>;  // [wheel][cell], colour ids 1..4, 0 = not recognised

class X11GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(KOLORUNDELL_SANITIZED) || defined(KOLORUNDELL_NO_X11_TESTS)
    GTEST_SKIP() << "the real game in an X server is checked in the plain build";
#endif
    if (!test_support::X11ToolsAvailable()) GTEST_SKIP() << "Xvfb, xdotool, ImageMagick or xwininfo missing";
    const std::string build = test_support::BinaryDir();
    ASSERT_TRUE(fs::exists(build + "/kolorundell"));
    // A fresh copy of the build folder's game and assets, so no earlier save file is found.
    dir_ = test_support::TempDir();
    fs::copy_file(build + "/kolorundell", dir_ + "kolorundell");
    fs::create_directories(dir_ + "IMG");
    for (const char* f : {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp", "rad.wav",
                          "farbe.wav"})
      fs::copy_file(build + "/IMG/" + f, dir_ + "IMG/" + f);
    const char* names[6] = {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp"};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(LoadBmp(dir_ + "IMG/" + names[i], &sprites_[i])) << names[i];
  }

  void StartGame(int w, int h) {
    ASSERT_TRUE(x_.Start(w, h, 24));
    mapping_ = Mapping::For(w, h);
    audioPath_ = dir_ + "audio.raw";
    ASSERT_TRUE(game_.Start(dir_ + "kolorundell", dir_,
                            {"DISPLAY=" + x_.Display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioPath_,
                             "SDL_VIDEODRIVER="},
                            dir_ + "stderr.txt"));
    // The first pass scrambles the first level behind an 800 ms progress screen.
    test_support::RealSleepMs(3000);
    ASSERT_TRUE(game_.Running()) << Stderr();
  }

  std::string Stderr() const {
    std::ifstream in(dir_ + "stderr.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  Image Shot() {
    Image img;
    EXPECT_TRUE(x_.Screenshot(&img));
    return img;
  }

  // The colour id whose tile sprite the screenshot shows at (x, y), or 0.
  int TileAt(const Image& shot, int x, int y) const {
    int best = 0;
    double bestMatch = 0.8;
    for (int c = 1; c <= 4; ++c) {
      const double m = SpriteMatch(shot, mapping_, sprites_[c], x, y);
      if (m > bestMatch) {
        bestMatch = m;
        best = c;
      }
    }
    return best;
  }

  BoardView Board(const Image& shot) const {
    BoardView b{};
    for (const auto& cell : kCells) b[size_t(cell[0])][size_t(cell[1])] = TileAt(shot, cell[2], cell[3]);
    return b;
  }

  void ExpectStartPicture(const Image& shot) {
    EXPECT_GT(SpriteMatch(shot, mapping_, sprites_[0], 155, 40), 0.9) << "banner";
    EXPECT_GT(SpriteMatch(shot, mapping_, sprites_[5], 10, 40), 0.9) << "left template";
    EXPECT_GT(SpriteMatch(shot, mapping_, sprites_[5], 710, 40), 0.9) << "right template";
    for (int w = 1; w <= 4; ++w)
      EXPECT_EQ(TileAt(shot, kHubs[w - 1][0], kHubs[w - 1][1]), w) << "hub " << w;
    // The first scramble is one centre turn of the solved board.
    BoardView expected{};
    for (int w = 1; w <= 4; ++w)
      for (int c = 1; c <= 4; ++c) expected[w][c] = w;
    expected[1][3] = 4;
    expected[2][4] = 1;
    expected[3][1] = 2;
    expected[4][2] = 3;
    EXPECT_EQ(Board(shot), expected);
    // The control texts are yellow.
    EXPECT_GT(YellowPixels(shot, 10, 170, 290, 110), 200);
  }

  int YellowPixels(const Image& shot, int x0, int y0, int w, int h) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const Rgb c = mapping_.At(shot, x, y);
        n += c.r > 200 && c.g > 200 && c.b < 80;
      }
    return n;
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

  // How far the disk audio driver, which writes in real time, has got: 16-bit stereo at 44100 Hz.
  double AudioSeconds() const {
    std::error_code ec;
    const auto bytes = fs::file_size(audioPath_, ec);
    return ec ? 0.0 : double(bytes) / (4.0 * 44100.0);
  }

  std::string dir_, audioPath_;
  Bmp sprites_[6];
  test_support::XServer x_;
  test_support::ChildProcess game_;
  Mapping mapping_;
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
  x_.Press("Escape");
  bool confirmed = false;
  for (int i = 0; i < 50 && !confirmed; ++i) {
    test_support::RealSleepMs(100);
    confirmed = x_.PressInWindow("Kolorundell V1.5", "Return");
  }
  EXPECT_TRUE(confirmed) << "no farewell box";
  EXPECT_EQ(game_.Wait(5000), 0) << Stderr();
}

}  // namespace
