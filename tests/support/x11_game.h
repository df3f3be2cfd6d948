// Test support: the real game in a private X server, read as a player sees it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "media/formats/bmp_file.h"
#include "tests/support/x11_session.h"

namespace test_support {

// A sprite file as the asset generator writes it, read for its own pixel colours.
struct Sprite {
  bmp_file::Picture picture;
  int width = 0, height = 0;
  Rgb At(int x, int y) const;
  bool IsKey(int x, int y) const;
};
bool LoadSprite(const std::string& path, Sprite* out);

// Maps a point of the 800 x 600 picture to the screen: scaled with its aspect kept, centred.
struct Mapping {
  double scale = 1;
  int offsetX = 0, offsetY = 0;
  // The picture in an area of w x h whose top left is at (x, y) of the screen.
  static Mapping For(int screenW, int screenH, int x = 0, int y = 0);
  // The middle of the screen pixels that show picture pixel (x, y).
  Rgb At(const Image& shot, int x, int y) const;
};

// The fraction of a sprite's opaque sample points that the screenshot shows in the sprite's own colour.
double SpriteMatch(const Image& shot, const Mapping& m, const Sprite& sprite, int x0, int y0);

// Wheel, cell, x, y (top-left, layout centre 400, 300) of the 16 cells, and the hubs' positions.
extern const int kCells[16][4];
extern const int kHubs[4][2];

using BoardView = std::array<std::array<int, 5>, 5>;  // [wheel][cell], colour ids 1..4, 0 = not recognised

// A fixture running one program of the game under Xvfb with the disk audio driver. The test sets
// program_, workDir_, dir_ (for its sprites' IMG/ and the files the run leaves) and env_.
class RealGameTest : public ::testing::Test {
 protected:
  // Skips where the real game in an X server is not checked: the sanitizer build, KOLORUNDELL_E2E=OFF,
  // or missing tools.
  static bool SkipReason(std::string* why);
  // Loads the six sprites from IMG/ of `dataDir`.
  void LoadSprites(const std::string& dataDir);
  // Starts an X server of w x h and the program with `options` on its command line; waits until the
  // first level is on the screen, and maps the picture to where the game's window shows it. A program
  // with IMG/ beside it and no settings file there gets one of the defaults first, so that it is not
  // on its first start.
  void StartGame(int w, int h, const std::string& options = "");
  // The game window's X id and place: x, y, width, height (-1 where xwininfo does not say).
  std::pair<std::string, std::array<int, 4>> GameWindow() const;
  // The first level's board: one centre turn of the solved board.
  static BoardView FirstLevelBoard();
  Image Shot();
  std::string Stderr() const;

  // The colour id whose tile sprite the screenshot shows at (x, y), or 0.
  int TileAt(const Image& shot, int x, int y) const;
  BoardView Board(const Image& shot) const;
  // The banner, both templates, the hubs, the first level's board and the yellow control texts.
  void ExpectStartPicture(const Image& shot);
  int YellowPixels(const Image& shot, int x0, int y0, int w, int h) const;
  // Esc, then Return in the farewell box once it shows; the program's exit code, or -1.
  int Leave();

  std::string program_, workDir_, dir_, audioPath_;
  std::vector<std::string> env_;
  Sprite sprites_[6];
  XServer x_;
  ChildProcess game_;
  Mapping mapping_;
};

}  // namespace test_support
