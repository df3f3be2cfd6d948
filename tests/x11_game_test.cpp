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
#include "tests/support/x11_session.h"

namespace fs = std::filesystem;
using test_support::Image;
using test_support::Rgb;

namespace {

// A 24-bit bottom-up BMP as the asset generator writes it, read for its own pixel colours.
struct Bmp {
  int width = 0, height = 0;
  std::vector<Rgb> px;  // top row first
  Rgb At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
  bool IsKey(int x, int y) const {
    const Rgb c = At(x, y);
    return c.r == 255 && c.g == 0 && c.b == 255;
  }
};

bool LoadBmp(const std::string& path, Bmp* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
  auto u32 = [&](size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24; };
  const uint32_t offset = u32(10);
  const int w = int(u32(18)), h = int(u32(22));
  if (d[28] != 24 || w <= 0 || h <= 0) return false;
  const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
  if (d.size() < offset + row * size_t(h)) return false;
  out->width = w;
  out->height = h;
  out->px.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &d[offset + row * size_t(h - 1 - y) + size_t(x) * 3];
      out->px[size_t(y) * size_t(w) + size_t(x)] = {p[2], p[1], p[0]};
    }
  return true;
}

// What a sprite pixel looks like on the 16-bit screen: 5-6-5 bits, widened again by the display.
bool Close(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 10 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 10; }

// Maps a point of the 800 x 600 picture to the screen: scaled with its aspect kept, centred.
struct Mapping {
  double scale = 1;
  int offsetX = 0, offsetY = 0;
  // The picture in an area of w x h whose top left is at (x, y) of the screen.
  static Mapping For(int screenW, int screenH, int x = 0, int y = 0) {
    Mapping m;
    m.scale = std::min(screenW / 800.0, screenH / 600.0);
    m.offsetX = x + int((screenW - 800 * m.scale) / 2);
    m.offsetY = y + int((screenH - 600 * m.scale) / 2);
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

  // Starts the game on a new X server of w x h, with `options` on its command line.
  void StartGame(int w, int h, const std::string& options = "") {
    ASSERT_TRUE(x_.Start(w, h, 24));
    mapping_ = Mapping::For(w, h);
    audioPath_ = dir_ + "audio.raw";
    std::string program = dir_ + "kolorundell";
    if (!options.empty()) {
      program = dir_ + "run.sh";
      std::ofstream(program) << "#!/bin/sh\nexec " << dir_ << "kolorundell " << options << "\n";
      fs::permissions(program, fs::perms::owner_all);
    }
    ASSERT_TRUE(game_.Start(program, dir_,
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

  // The disk audio driver appends each mixed buffer as it is played, and the mixer sleeps while
  // nothing sounds, so the file's length is no clock, but when it grew is. Watches it for `ms` of
  // real time: (seconds since `from`, bytes) whenever the length changed.
  std::vector<std::pair<double, uintmax_t>> WatchAudioFile(std::chrono::steady_clock::time_point from, int ms) const {
    std::vector<std::pair<double, uintmax_t>> growth;
    const auto end = from + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      std::error_code ec;
      const uintmax_t bytes = fs::file_size(audioPath_, ec);
      const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
      if (!ec && (growth.empty() || bytes != growth.back().second)) growth.emplace_back(at, bytes);
      test_support::RealSleepMs(2);
    }
    return growth;
  }

  // The game window's X id and place: x, y, width, height.
  std::pair<std::string, std::array<int, 4>> GameWindow() const {
    std::istringstream ids(x_.Output("xdotool search --name '^Standard' 2>/dev/null"));
    std::string id;
    ids >> id;
    const std::string info = x_.Output("xwininfo -id " + id + " 2>/dev/null");
    std::array<int, 4> g{};
    const char* names[4] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    for (int i = 0; i < 4; ++i) {
      const size_t at = info.find(names[i]);
      g[size_t(i)] = at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(names[i]));
    }
    return {id, g};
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
  const auto spaceAt = std::chrono::steady_clock::now();
  x_.Press("space");
  const auto growth = WatchAudioFile(spaceAt, 1400);
  const BoardView turned = Board(Shot());
  BoardView expected = before;
  expected[2][2] = before[2][1];
  expected[2][3] = before[2][2];
  expected[2][4] = before[2][3];
  expected[2][1] = before[2][4];
  EXPECT_EQ(turned, expected);

  // The turn sound starts at the end of the animation: 24 frames of at least 20 ms after the press.
  // A sound's onset in the file reached the file when the file first grew past it.
  std::string heardAt;
  bool heard = false;
  for (double t : SoundOnsets(audioPath_)) {
    const auto offset = uintmax_t(t * 44100) * 4;
    const auto past = std::find_if(growth.begin(), growth.end(), [&](const auto& g) { return g.second > offset; });
    if (past == growth.end() || past == growth.begin()) continue;  // before the press, or not yet written
    heard = heard || (past->first > 0.4 && past->first < 2.0);
    heardAt += ' ';
    heardAt += std::to_string(past->first);
  }
  std::printf("sound onsets after the Space press (s):%s\n", heardAt.c_str());
  EXPECT_TRUE(heard) << "no turn sound between 0.4 and 2.0 s after the press; sounds began at (s)" << heardAt;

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

// Screen pixels where two screenshots differ, outside what changes colour in every frame at rest:
// the selection marker around the centre wheel and the level line.
int DifferencesAtRest(const Image& a, const Image& b, const Mapping& m) {
  auto changing = [&](int x, int y) {
    auto inFrame = [&](int fx0, int fy0, int fw, int fh) {
      return x >= m.offsetX + (fx0 - 1) * m.scale && x <= m.offsetX + (fx0 + fw + 1) * m.scale &&
             y >= m.offsetY + (fy0 - 1) * m.scale && y <= m.offsetY + (fy0 + fh + 1) * m.scale;
    };
    return inFrame(347, 247, 106, 106) || inFrame(330, 558, 240, 24);
  };
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      n += (p.r != q.r || p.g != q.g || p.b != q.b) && !changing(x, y);
    }
  return n;
}

TEST_F(X11GameTest, AfterAnExposeOrAFocusChangeTheScreenShowsTheFrame) {
  StartGame(1280, 1024);
  const Image before = Shot();
  ExpectStartPicture(before);
  const std::string id = GameWindow().first;
  // Unmapped and mapped again, the window holds nothing until the game draws it again.
  ASSERT_EQ(x_.Run("xdotool windowunmap --sync " + id + " windowmap --sync " + id + " windowfocus --sync " + id), 0);
  test_support::RealSleepMs(150);
  const Image exposed = Shot();
  EXPECT_EQ(DifferencesAtRest(before, exposed, mapping_), 0) << "after an expose";
  // The focus goes to the root window and comes back.
  const std::string root = x_.Output("xwininfo -root | awk '/Window id/ {print $4}'");
  ASSERT_EQ(x_.Run("xdotool windowfocus " + root), 0);
  test_support::RealSleepMs(300);
  ASSERT_EQ(x_.Run("xdotool windowfocus --sync " + id), 0);
  test_support::RealSleepMs(150);
  EXPECT_EQ(DifferencesAtRest(before, Shot(), mapping_), 0) << "after the focus came back";
  EXPECT_TRUE(game_.Running()) << Stderr();
}

TEST_F(X11GameTest, PlaysInAWindowThatKeepsThePicturesAspect) {
  // Without a window manager the usable area is the whole 1700 x 1300 screen: room for x2.
  StartGame(1700, 1300, "--window");
  auto [id, g] = GameWindow();
  EXPECT_EQ(g[2], 1600);
  EXPECT_EQ(g[3], 1200);
  mapping_ = Mapping::For(g[2], g[3], g[0], g[1]);
  ExpectStartPicture(Shot());

  ASSERT_EQ(x_.Run("xdotool windowsize --sync " + id + " 1000 600"), 0);
  test_support::RealSleepMs(200);
  g = GameWindow().second;
  ASSERT_EQ(g[2], 1000);
  mapping_ = Mapping::For(g[2], g[3], g[0], g[1]);
  const Image resized = Shot();
  ExpectStartPicture(resized);
  // The picture at x1 in the middle of the window, black bars of 100 columns at its sides.
  for (int y = g[1]; y < g[1] + g[3]; y += 25)
    for (int x : {g[0] + 2, g[0] + 97, g[0] + 903, g[0] + 997}) {
      const Rgb c = resized.At(x, y);
      EXPECT_EQ(c.r + c.g + c.b, 0) << x << "," << y;
    }

  // The scripted turn: Right then Space turns wheel 2 one cell clockwise.
  const BoardView before = Board(resized);
  x_.Press("Right");
  test_support::RealSleepMs(400);
  x_.Press("space");
  test_support::RealSleepMs(1400);
  BoardView expected = before;
  expected[2][2] = before[2][1];
  expected[2][3] = before[2][2];
  expected[2][4] = before[2][3];
  expected[2][1] = before[2][4];
  EXPECT_EQ(Board(Shot()), expected);
  EXPECT_TRUE(game_.Running()) << Stderr();
}

}  // namespace
