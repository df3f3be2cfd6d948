// The turning animations: the blocking centre turn and the outer turn that advances one frame per pass.
#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "game/scene_layout.h"
#include "media/interface.h"

namespace {

constexpr int32_t kFrameDelayMs = 20;
constexpr int32_t kCentreLastOffset = 49;  // the centre frames run 0, 2, ..., 48
constexpr int32_t kOuterLastOffset = 47;   // the outer step that passes this offset turns the wheel

}  // namespace

void Game::AnimateCentreTurn() {
  const int32_t centreColours[4] = {state.board[1][3], state.board[2][4], state.board[3][1], state.board[4][2]};
  int64_t hx = 0, hy = 0;
  const bool hasHub = scene_layout::HubPoint(state, state.selectedWheel, &hx, &hy);

  for (int32_t s = 0; s <= kCentreLastOffset; s += 2) {
    DelayMs(kFrameDelayMs);
    DrawBegin(ScreenDrawContext());
    scene_layout::SetRandomFrontColour();
    DrawSelectionMarker();
    DrawEnd();
    if (hasHub) scene_layout::DrawMovingTiles(hx, hy, s, centreColours);
    scene_layout::DrawHubSprites(state);
    ScreenFlip();

    // The next frame's background; its marker, centre tiles and hubs follow at the top of the loop.
    // After the last frame this background is what the main loop's next flip shows.
    ScreenClear(0, 0, 0);
    DrawBannerAndTemplates();
    DrawBegin(ScreenDrawContext());
    DrawBackColor(0, 0, 0);
    scene_layout::SetRandomFrontColour();
    scene_layout::DrawLevelLine(state.level);
    DrawFrontColor(255, 255, 0);
    scene_layout::DrawCreditLines();
    scene_layout::DrawControlLines();
    DrawEnd();
    scene_layout::DrawCells(state, /*onlyVisible=*/false, /*skipCentreCells=*/true);
  }
}

void Game::AnimateOuterTurnStep() {
  state.turnStep += 2;
  // The step follows whatever wheel is selected now, so a selection moved mid-turn carries the
  // animation along; a wheel left behind stays hidden until the end.
  const int32_t w = state.selectedWheel;
  if (w >= WHEEL_TOP && w <= WHEEL_LEFT) state.wheelVisible[size_t(w)] = 0;
  DelayMs(kFrameDelayMs);

  DrawBegin(ScreenDrawContext());
  scene_layout::SetRandomFrontColour();
  DrawSelectionMarker();
  DrawEnd();

  int64_t hx = 0, hy = 0;
  // With the centre selected the tiles are row 5, which belongs to no visible wheel.
  if (scene_layout::HubPoint(state, w, &hx, &hy)) {
    const auto& row = state.board[size_t(w)];
    const int32_t colours[4] = {row[1], row[2], row[3], row[4]};
    scene_layout::DrawMovingTiles(hx, hy, state.turnStep, colours);
  }

  if (state.turnStep > kOuterLastOffset) {
    state.turnStep = 0;
    for (int32_t v = WHEEL_TOP; v <= WHEEL_LEFT; ++v) state.wheelVisible[size_t(v)] = 1;
    TurnOuterWheel();
  }
}
