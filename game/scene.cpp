// The playing screen and the progress screen: where everything sits, in which colour, in which order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "game/game.h"
#include "game/scene_drawing.h"
#include "game/texts.h"
#include "game/wheel_layout.h"
#include "media/interface.h"

namespace scene_drawing {
namespace {

struct TextAt {
  int32_t x, y;
  const char* text;
};

// One outer cell: its place in the board.
struct CellAt {
  int32_t wheel, cell;
};

// In drawing order. Wheel 3 goes 3, 2, 1, 4 and wheel 4 goes 1, 4, 3, 2.
constexpr CellAt kCells[16] = {
    {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4},
    {3, 3}, {3, 2}, {3, 1}, {3, 4}, {4, 1}, {4, 4}, {4, 3}, {4, 2},
};

bool IsCentreCell(const CellAt& c) {
  return (c.wheel == 1 && c.cell == 3) || (c.wheel == 2 && c.cell == 4) || (c.wheel == 3 && c.cell == 1) ||
         (c.wheel == 4 && c.cell == 2);
}

bool IsDrawn(const GameState& state, const CellAt& c, Cells which) {
  switch (which) {
    case Cells::kAll: return true;
    case Cells::kVisibleWheels: return state.wheelVisible[size_t(c.wheel)] == 1;
    case Cells::kAllButCentre: return !IsCentreCell(c);
    case Cells::kCentreOnly: return IsCentreCell(c);
  }
  return false;
}

void DrawTexts(const TextAt* lines, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    DrawMoveTo(lines[i].x, lines[i].y);
    DrawString(lines[i].text);
  }
}

void DrawLevelLine(const texts::Texts& text, int32_t level) {
  DrawMoveTo(330, 560);
  DrawString(std::string(text.levelLine) + IntToText(level));
}

void DrawCreditLines(const texts::Texts& text) {
  // Built once per language rather than in every frame.
  static const std::string internetLines[2] = {std::string(texts::kGerman.internet) + texts::kWebAddress,
                                               std::string(texts::kEnglish.internet) + texts::kWebAddress};
  const std::string& internetLine = internetLines[&text == &texts::kEnglish ? 1 : 0];
  const TextAt lines[] = {{10, 550, text.creditLine},
                          {10, 570, text.rightsLine},
                          {500, 550, text.freeSoftware},
                          {500, 570, internetLine.c_str()}};
  DrawTexts(lines, std::size(lines));
}

void DrawControlLines(const texts::Texts& text) {
  // The Space line is drawn before the arrow line although it sits below it.
  const TextAt lines[] = {{10, 170, text.controls}, {10, 206, text.spaceLine}, {10, 188, text.arrowLine},
                          {10, 224, text.saveLine}, {10, 242, text.loadLine},  {10, 260, text.escLine}};
  DrawTexts(lines, std::size(lines));
}

// A step count for the progress line; the level may be the largest 32-bit value, so add in 64 bits.
std::string CountText(int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) return IntToText(int32_t(value));
  return std::to_string(value);
}

}  // namespace

int32_t ClampPosition(int64_t value) { return int32_t(std::clamp(value, -kPositionLimit, kPositionLimit)); }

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

void DrawHubSprites(const GameState& state) {
  const int64_t cx = state.centreX, cy = state.centreY;
  // Each outer wheel's hub shows its own colour, whose sprite has the wheel's number.
  for (int32_t w = kWheelTop; w <= kWheelLeft; ++w) {
    const wheel_layout::Offset at = wheel_layout::kHubCorner[w];
    SpriteDrawKeyed(w, ClampPosition(cx + at.dx), ClampPosition(cy + at.dy));
  }
}

void DrawCells(const GameState& state, Cells which) {
  const int64_t cx = state.centreX, cy = state.centreY;
  for (const CellAt& c : kCells) {
    if (!IsDrawn(state, c, which)) continue;
    // A colour id outside 1 to 4 goes to the sprite table as it is: 0 and 5 name the backdrop images.
    const wheel_layout::Offset at = wheel_layout::CellCorner(c.wheel, c.cell);
    SpriteDrawKeyed(state.board[size_t(c.wheel)][size_t(c.cell)], ClampPosition(cx + at.dx), ClampPosition(cy + at.dy));
  }
}

void DrawMovingTiles(int64_t hx, int64_t hy, int32_t d, const int32_t colours[4]) {
  SpriteDrawKeyed(colours[0], ClampPosition(hx - 25 + d), ClampPosition(hy - 75 + d));
  SpriteDrawKeyed(colours[1], ClampPosition(hx + 25 - d), ClampPosition(hy - 25 + d));
  SpriteDrawKeyed(colours[2], ClampPosition(hx - 25 - d), ClampPosition(hy + 25 - d));
  SpriteDrawKeyed(colours[3], ClampPosition(hx - 75 + d), ClampPosition(hy - 25 - d));
}

}  // namespace scene_drawing

using scene_drawing::Cells;

void Game::DrawBannerAndTemplates() {
  SpriteDrawKeyed(SPRITE_BANNER, 155, 40);
  SpriteDrawKeyed(SPRITE_TEMPLATE, 10, 40);
  SpriteDrawKeyed(SPRITE_TEMPLATE, 710, 40);
}

void Game::DrawSelectionMarker() {
  int64_t hx, hy;
  // A loaded selection that names no wheel has no hub point to surround.
  if (!scene_drawing::HubPoint(state, state.selectedWheel, &hx, &hy)) return;
  // Three diamonds one pixel apart; each row: start relative to the hub point, then the direction.
  static constexpr int32_t kLines[12][4] = {
      {-50, 0, 50, -50},  {-50, 0, 50, 50},  {0, -50, 50, 50},  {0, 50, 50, -50},
      {-51, -1, 50, -50}, {-49, -1, 50, 50}, {-1, -49, 50, 50}, {-1, 49, 50, -50},
      {-52, -2, 50, -50}, {-48, -2, 50, 50}, {-2, -48, 50, 50}, {-2, 48, 50, -50},
  };
  for (const auto& l : kLines)
    DrawLine(scene_drawing::ClampPosition(hx + l[0]), scene_drawing::ClampPosition(hy + l[1]), l[2], l[3]);
}

void Game::StartFrame() {
  ScreenClear(0, 0, 0);
  DrawBannerAndTemplates();
  DrawBegin(ScreenDrawContext());
  DrawBackColor(0, 0, 0);
}

void Game::DrawSceneBackground(Marker marker) {
  StartFrame();
  scene_drawing::SetRandomFrontColour();
  if (marker == Marker::kShown) DrawSelectionMarker();
  scene_drawing::DrawLevelLine(*text, state.level);
  DrawFrontColor(255, 255, 0);
  scene_drawing::DrawCreditLines(*text);
  scene_drawing::DrawControlLines(*text);
  DrawNotice();
  DrawEnd();
}

void Game::DrawScene() {
  Present();
  DrawSceneBackground(Marker::kShown);
  scene_drawing::DrawCells(state, Cells::kVisibleWheels);
  scene_drawing::DrawHubSprites(state);
  DrawHint();
}

void Game::DrawScrambleProgress() {
  Present();
  StartFrame();
  DrawFrontColor(255, 255, 0);
  scene_drawing::DrawLevelLine(*text, state.level);
  scene_drawing::DrawCreditLines(*text);
  DrawMoveTo(220, 120);
  DrawString(text->progressStart + scene_drawing::CountText(int64_t(state.scrambleStep) + 1) +
             text->progressMiddle + scene_drawing::CountText(int64_t(state.level) + 1) + text->progressEnd);
  scene_drawing::DrawControlLines(*text);
  DrawSelectionMarker();
  DrawEnd();

  scene_drawing::DrawCells(state, Cells::kAll);
  scene_drawing::DrawHubSprites(state);
  Present();
  DelayMs(800);
}
