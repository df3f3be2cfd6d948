// The playing screen: where everything sits, in which colour, and the order in which a frame is drawn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "game/game.h"
#include "game/scene_layout.h"
#include "game/texts.h"
#include "media/interface.h"

namespace scene_layout {
namespace {

struct TextAt {
  int32_t x, y;
  const char* text;
};

// One outer cell: its place in the board and its top-left corner relative to the layout centre.
struct CellAt {
  int32_t wheel, cell;
  int32_t dx, dy;
};

// In drawing order. Wheel 3 goes 3, 2, 1, 4 and wheel 4 goes 1, 4, 3, 2.
constexpr CellAt kCells[16] = {
    {1, 1, 0, -150},  {1, 2, 50, -100}, {1, 3, 0, -50},    {1, 4, -50, -100},
    {2, 1, 100, -50}, {2, 2, 150, 0},   {2, 3, 100, 50},   {2, 4, 50, 0},
    {3, 3, 0, 150},   {3, 2, 50, 100},  {3, 1, 0, 50},     {3, 4, -50, 100},
    {4, 1, -100, -50}, {4, 4, -150, 0}, {4, 3, -100, 50},  {4, 2, -50, 0},
};

bool IsCentreCell(const CellAt& c) {
  return (c.wheel == 1 && c.cell == 3) || (c.wheel == 2 && c.cell == 4) || (c.wheel == 3 && c.cell == 1) ||
         (c.wheel == 4 && c.cell == 2);
}

void DrawTexts(const TextAt* lines, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    DrawMoveTo(lines[i].x, lines[i].y);
    DrawString(lines[i].text);
  }
}

}  // namespace

int32_t Position(int64_t value) { return int32_t(std::clamp(value, -kPositionLimit, kPositionLimit)); }

bool HubPoint(const GameState& state, int32_t wheel, int64_t* hx, int64_t* hy) {
  if (wheel < 1 || wheel > 5) return false;
  *hx = state.hubTable.hubX[size_t(wheel)];
  *hy = state.hubTable.hubY[size_t(wheel)];
  return true;
}

void SetRandomFrontColour() {
  const int32_t blue = RandomInt(255);
  const int32_t green = RandomInt(255);
  const int32_t red = RandomInt(255);
  DrawFrontColor(red, green, blue);
}

void DrawLevelLine(int32_t level) {
  DrawMoveTo(330, 560);
  DrawString(std::string(texts::kLevelLine) + IntToText(level));
}

void DrawCreditLines() {
  static const std::string internetLine = std::string(texts::kInternet) + texts::kWebAddress;
  const TextAt lines[] = {{10, 550, texts::kCreditLine},
                          {10, 570, texts::kRightsLine},
                          {500, 550, texts::kFreeSoftware},
                          {500, 570, internetLine.c_str()}};
  DrawTexts(lines, std::size(lines));
}

void DrawControlLines() {
  // The Space line is drawn before the arrow line although it sits below it.
  static constexpr TextAt kLines[] = {{10, 170, texts::kControls}, {10, 206, texts::kSpaceLine},
                                      {10, 188, texts::kArrowLine}, {10, 224, texts::kSaveLine},
                                      {10, 242, texts::kLoadLine},  {10, 260, texts::kEscLine}};
  DrawTexts(kLines, std::size(kLines));
}

void DrawHubSprites(const GameState& state) {
  const int64_t cx = state.centreX, cy = state.centreY;
  SpriteDrawKeyed(1, Position(cx), Position(cy - 100));
  SpriteDrawKeyed(2, Position(cx + 100), Position(cy));
  SpriteDrawKeyed(3, Position(cx), Position(cy + 100));
  SpriteDrawKeyed(4, Position(cx - 100), Position(cy));
}

void DrawCells(const GameState& state, bool onlyVisible, bool skipCentreCells) {
  const int64_t cx = state.centreX, cy = state.centreY;
  for (const CellAt& c : kCells) {
    if (onlyVisible && state.wheelVisible[size_t(c.wheel)] != 1) continue;
    if (skipCentreCells && IsCentreCell(c)) continue;
    // A colour id outside 1 to 4 goes to the sprite table as it is: 0 and 5 name the backdrop images.
    SpriteDrawKeyed(state.board[size_t(c.wheel)][size_t(c.cell)], Position(cx + c.dx), Position(cy + c.dy));
  }
}

void DrawMovingTiles(int64_t hx, int64_t hy, int32_t d, const int32_t colours[4]) {
  SpriteDrawKeyed(colours[0], Position(hx - 25 + d), Position(hy - 75 + d));
  SpriteDrawKeyed(colours[1], Position(hx + 25 - d), Position(hy - 25 + d));
  SpriteDrawKeyed(colours[2], Position(hx - 25 - d), Position(hy + 25 - d));
  SpriteDrawKeyed(colours[3], Position(hx - 75 + d), Position(hy - 25 - d));
}

}  // namespace scene_layout

namespace {

// A step count for the progress line; the level may be the largest 32-bit value, so add in 64 bits.
std::string CountText(int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) return IntToText(int32_t(value));
  return std::to_string(value);
}

}  // namespace

void Game::DrawBannerAndTemplates() {
  SpriteDrawKeyed(SPRITE_BANNER, 155, 40);
  SpriteDrawKeyed(SPRITE_TEMPLATE, 10, 40);
  SpriteDrawKeyed(SPRITE_TEMPLATE, 710, 40);
}

void Game::DrawSelectionMarker() {
  int64_t hx, hy;
  // A loaded selection that names no wheel has no hub point to surround.
  if (!scene_layout::HubPoint(state, state.selectedWheel, &hx, &hy)) return;
  // Three diamonds one pixel apart; each row: start relative to the hub point, then the direction.
  static constexpr int32_t kLines[12][4] = {
      {-50, 0, 50, -50},  {-50, 0, 50, 50},  {0, -50, 50, 50},  {0, 50, 50, -50},
      {-51, -1, 50, -50}, {-49, -1, 50, 50}, {-1, -49, 50, 50}, {-1, 49, 50, -50},
      {-52, -2, 50, -50}, {-48, -2, 50, 50}, {-2, -48, 50, 50}, {-2, 48, 50, -50},
  };
  for (const auto& l : kLines)
    DrawLine(scene_layout::Position(hx + l[0]), scene_layout::Position(hy + l[1]), l[2], l[3]);
}

void Game::DrawScene() {
  ScreenFlip();
  ScreenClear(0, 0, 0);
  DrawBannerAndTemplates();

  DrawBegin(ScreenDrawContext());
  DrawBackColor(0, 0, 0);
  scene_layout::SetRandomFrontColour();
  DrawSelectionMarker();
  scene_layout::DrawLevelLine(state.level);
  DrawFrontColor(255, 255, 0);
  scene_layout::DrawCreditLines();
  scene_layout::DrawControlLines();
  DrawNotice();
  DrawEnd();

  scene_layout::DrawCells(state, /*onlyVisible=*/true, /*skipCentreCells=*/false);
  scene_layout::DrawHubSprites(state);
}

void Game::DrawScrambleProgress() {
  ScreenFlip();
  ScreenClear(0, 0, 0);
  DrawBannerAndTemplates();

  DrawBegin(ScreenDrawContext());
  DrawBackColor(0, 0, 0);
  DrawFrontColor(255, 255, 0);
  scene_layout::DrawLevelLine(state.level);
  scene_layout::DrawCreditLines();
  DrawMoveTo(220, 120);
  DrawString(texts::kProgressStart + CountText(int64_t(state.scrambleStep) + 1) + texts::kProgressMiddle +
             CountText(int64_t(state.level) + 1) + texts::kProgressEnd);
  scene_layout::DrawControlLines();
  DrawSelectionMarker();
  DrawEnd();

  scene_layout::DrawCells(state, /*onlyVisible=*/false, /*skipCentreCells=*/false);
  scene_layout::DrawHubSprites(state);
  ScreenFlip();
  DelayMs(800);
}
