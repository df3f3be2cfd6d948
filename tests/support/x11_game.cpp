// Sprites found on screenshots at the board's cells, and one game program's run from start to farewell.
#include "tests/support/x11_game.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support {
namespace {

// What a sprite pixel looks like on the 16-bit screen: 5-6-5 bits, widened again by the display.
bool Close(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 10 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 10; }

constexpr const char* kFarewellCaption = "Kolorundell V1.5";

}  // namespace

const int kCells[16][4] = {
    {1, 1, 400, 150}, {1, 2, 450, 200}, {1, 3, 400, 250}, {1, 4, 350, 200}, {2, 1, 500, 250}, {2, 2, 550, 300},
    {2, 3, 500, 350}, {2, 4, 450, 300}, {3, 3, 400, 450}, {3, 2, 450, 400}, {3, 1, 400, 350}, {3, 4, 350, 400},
    {4, 1, 300, 250}, {4, 4, 250, 300}, {4, 3, 300, 350}, {4, 2, 350, 300}};
const int kHubs[4][2] = {{400, 200}, {500, 300}, {400, 400}, {300, 300}};

Rgb Sprite::At(int x, int y) const {
  const uint32_t c = picture.At(x, y);
  return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

bool Sprite::IsKey(int x, int y) const { return (picture.At(x, y) & 0xFFFFFF) == 0xFF00FF; }

bool LoadSprite(const std::string& path, Sprite* out) {
  if (bmp_file::Read(path, &out->picture) != bmp_file::ReadResult::kOk) return false;
  out->width = out->picture.width;
  out->height = out->picture.height;
  return true;
}

Mapping Mapping::For(int screenW, int screenH, int x, int y) {
  Mapping m;
  m.scale = std::min(screenW / 800.0, screenH / 600.0);
  m.offsetX = x + int((screenW - 800 * m.scale) / 2);
  m.offsetY = y + int((screenH - 600 * m.scale) / 2);
  return m;
}

Rgb Mapping::At(const Image& shot, int x, int y) const {
  return shot.At(offsetX + int((x + 0.5) * scale), offsetY + int((y + 0.5) * scale));
}

double SpriteMatch(const Image& shot, const Mapping& m, const Sprite& sprite, int x0, int y0) {
  int opaque = 0, same = 0;
  for (int y = 1; y < sprite.height; y += 3)
    for (int x = 1; x < sprite.width; x += 3) {
      if (sprite.IsKey(x, y)) continue;
      ++opaque;
      same += Close(m.At(shot, x0 + x, y0 + y), sprite.At(x, y));
    }
  return opaque ? double(same) / opaque : 0;
}

bool RealGameTest::SkipReason(std::string* why) {
  *why = X11SkipReason();
  return !why->empty();
}

void RealGameTest::LoadSprites(const std::string& dataDir) {
  const char* names[6] = {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp"};
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(LoadSprite(dataDir + "IMG/" + names[i], &sprites_[i])) << names[i];
}

void RealGameTest::StartGame(int w, int h, const std::string& options) {
  ASSERT_TRUE(x_.Start(w, h, 24));
  mapping_ = Mapping::For(w, h);
  audioPath_ = dir_ + "audio.raw";
  std::vector<std::string> env = {"DISPLAY=" + x_.Display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioPath_,
                                  "SDL_VIDEODRIVER="};
  env.insert(env.end(), env_.begin(), env_.end());
  std::string program = program_;
  if (!options.empty()) {
    // The program with its options, through a script beside the run's files.
    const std::string script = dir_ + "run.sh";
    std::ofstream(script) << "#!/bin/sh\nexec \"$(dirname \"$0\")/" << program_.substr(program_.rfind('/') + 1)
                          << "\" " << options << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    program = script;
  }
  // A game run from its own folder keeps its settings beside its save: a settings file there makes this
  // a start like every start before the first-start greeting existed (an installed game's first start
  // is the test's own choice, through its home).
  const std::string programFolder = program_.substr(0, program_.rfind('/') + 1);
  const std::string portableSettings = (program_.front() == '/' ? "" : workDir_ + "/") + programFolder + "IMG/settings";
  if (std::filesystem::is_directory(std::filesystem::path(portableSettings).parent_path()) &&
      !std::filesystem::exists(portableSettings))
    std::ofstream(portableSettings) << "sound=on\n";
  ASSERT_TRUE(game_.Start(program, workDir_, env, dir_ + "stderr.txt"));
  // The first pass scrambles the first level behind an 800 ms progress screen, which shows the board
  // too, with its yellow progress line where the playing screen has none; no key is read meanwhile.
  const bool shown = WaitUntil(
      [&] {
        if (!game_.Running()) return true;
        const std::array<int, 4> g = GameWindow().second;
        if (g[2] <= 0 || g[3] <= 0) return false;
        mapping_ = Mapping::For(g[2], g[3], g[0], g[1]);
        Image shot;
        if (!x_.Screenshot(&shot) || SpriteMatch(shot, mapping_, sprites_[0], 155, 40) < 0.5 ||
            YellowPixels(shot, 220, 118, 480, 27) != 0)
          return false;
        // Past the level-0 frame of the solved board: the centre's cells show the first level's
        // colours (at some scales a cell is not recognised; none may show the solved colour).
        const BoardView b = Board(shot), first = FirstLevelBoard();
        int turned = 0;
        for (const auto& [w, c] : {std::pair{1, 3}, std::pair{2, 4}, std::pair{3, 1}, std::pair{4, 2}}) {
          if (b[w][c] == w) return false;
          turned += b[w][c] == first[w][c];
        }
        return turned >= 2;
      },
      30000);
  ASSERT_TRUE(game_.Running()) << Stderr();
  ASSERT_TRUE(shown) << "the first level never showed";
}

std::pair<std::string, std::array<int, 4>> RealGameTest::GameWindow() const {
  std::istringstream ids(x_.Output("xdotool search --name '^Kolorundell$' 2>/dev/null"));
  std::string id;
  ids >> id;
  std::array<int, 4> g{-1, -1, -1, -1};
  if (id.empty()) return {id, g};
  const std::string info = x_.Output("xwininfo -id " + id + " 2>/dev/null");
  const char* names[4] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
  for (int i = 0; i < 4; ++i) {
    const size_t at = info.find(names[i]);
    g[size_t(i)] = at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(names[i]));
  }
  return {id, g};
}

BoardView RealGameTest::FirstLevelBoard() {
  BoardView b{};
  for (int w = 1; w <= 4; ++w)
    for (int c = 1; c <= 4; ++c) b[w][c] = w;
  b[1][3] = 4;
  b[2][4] = 1;
  b[3][1] = 2;
  b[4][2] = 3;
  return b;
}

std::string RealGameTest::Stderr() const {
  std::ifstream in(dir_ + "stderr.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Image RealGameTest::Shot() {
  Image img;
  EXPECT_TRUE(x_.Screenshot(&img));
  return img;
}

int RealGameTest::TileAt(const Image& shot, int x, int y) const {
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

BoardView RealGameTest::Board(const Image& shot) const {
  BoardView b{};
  for (const auto& cell : kCells) b[size_t(cell[0])][size_t(cell[1])] = TileAt(shot, cell[2], cell[3]);
  return b;
}

void RealGameTest::ExpectStartPicture(const Image& shot) {
  EXPECT_GT(SpriteMatch(shot, mapping_, sprites_[0], 155, 40), 0.9) << "banner";
  EXPECT_GT(SpriteMatch(shot, mapping_, sprites_[5], 10, 40), 0.9) << "left template";
  EXPECT_GT(SpriteMatch(shot, mapping_, sprites_[5], 710, 40), 0.9) << "right template";
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(TileAt(shot, kHubs[w - 1][0], kHubs[w - 1][1]), w) << "hub " << w;
  EXPECT_EQ(Board(shot), FirstLevelBoard());
  // The control texts are yellow.
  EXPECT_GT(YellowPixels(shot, 10, 170, 290, 110), 200);
}

int RealGameTest::YellowPixels(const Image& shot, int x0, int y0, int w, int h) const {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Rgb c = mapping_.At(shot, x, y);
      n += c.r > 200 && c.g > 200 && c.b < 80;
    }
  return n;
}

int RealGameTest::Leave() {
  x_.Press("Escape");
  const bool confirmed = WaitUntil([&] { return x_.PressInWindow(kFarewellCaption, "Return"); }, 5000);
  EXPECT_TRUE(confirmed) << "no farewell box";
  return game_.Wait(5000);
}

}  // namespace test_support
