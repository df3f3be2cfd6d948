// The hint on H: how many turns are left on a shortest way and which wheel is next; H again takes that turn.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/game.h"
#include "game/hint_line.h"
#include "game/hint_solver.h"
#include "game/scene_drawing.h"
#include "media/interface.h"
#include "media/key_codes.h"

namespace {

// A colour no tile has, bright on the black screen.
constexpr int32_t kHintR = 96, kHintG = 255, kHintB = 96;
// Under the bottom wheel, where the playing screen is black, lined up with the level line below it.
constexpr int32_t kLineX = 330, kLineY = 516;
// The mark: a ring in the hint's colour around the hub square's corners, edged in black on both sides so
// that it stands out on tiles of every colour.
constexpr int32_t kRingInner = 34, kRingOuter = 38, kEdge = 1;

// Fills the ring between the radii `inner` and `outer` (both included) around (cx, cy), row by row.
void DrawRing(int64_t cx, int64_t cy, int32_t inner, int32_t outer) {
  for (int32_t dy = -outer; dy <= outer; ++dy) {
    const int32_t out = int32_t(std::floor(std::sqrt(double(outer) * outer + outer - double(dy) * dy)));
    const double inside = double(inner) * inner - inner - double(dy) * dy;
    const int32_t in = inside <= 0 ? 0 : int32_t(std::ceil(std::sqrt(inside)));
    const int32_t y = scene_drawing::ClampPosition(cy + dy);
    if (in > out) continue;
    if (in == 0) {
      DrawLine(scene_drawing::ClampPosition(cx - out), y, 2 * out + 1, 0);
      continue;
    }
    DrawLine(scene_drawing::ClampPosition(cx - out), y, out - in + 1, 0);
    DrawLine(scene_drawing::ClampPosition(cx + in), y, out - in + 1, 0);
  }
}

}  // namespace

namespace hint_line {

std::string Text(const texts::Texts& text, const hint_solver::Hint& hint) {
  switch (hint.kind) {
    case hint_solver::Hint::Kind::kLevelEnds: return {};
    case hint_solver::Hint::Kind::kNoWay: return text.hintNoWay;
    case hint_solver::Hint::Kind::kTurns: break;
  }
  const int32_t turns = hint.way.turns;
  return text.hintStart + IntToText(turns) + (turns == 1 ? text.hintOneTurn : text.hintTurns);
}

}  // namespace hint_line

void Game::HandleHintKeys(bool live) {
  // With the help in front the game's keys wait, these two among them; a key held while the panel
  // closes has to go down anew.
  if (live && KeyWentDown(DIK_H)) PressHint();
  if (live && KeyWentDown(DIK_R)) RedoTurn();
  // A hint asked for while a turn was under way is shown once the turn is made.
  if (hintWaiting && state.turnStep == 0 && undosWaiting == 0) {
    hintWaiting = false;
    ShowHint();
  }
}

void Game::PressHint() {
  if (state.turnStep != 0 || undosWaiting != 0) {
    hintWaiting = true;
    return;
  }
  if (!hintShown) {
    ShowHint();
    return;
  }
  // No way, no turn.
  if (hint.kind != hint_solver::Hint::Kind::kTurns) return;
  state.selectedWheel = hint.way.wheel;
  TurnSelectedWheel();
  // The next hint follows the turn: at once after the centre's, after the animation for an outer wheel.
  hintWaiting = true;
}

void Game::ShowHint() {
  // The tables are made at the first H, and kept.
  if (!hintSolver) hintSolver = std::make_unique<hint_solver::Solver>();
  hint = hint_solver::HintFor(*hintSolver, state.board, state.solvedCount, state.solvedFrames);
  // A level that ends without another turn needs no hint: the next pass ends it.
  hintShown = hint.kind != hint_solver::Hint::Kind::kLevelEnds;
  // Onto the frame this pass composed, so the next flip shows it.
  DrawHint();
}

void Game::DrawHint() {
  if (!hintShown) return;
  DrawBegin(ScreenDrawContext());
  DrawBackColor(0, 0, 0);
  DrawFrontColor(kHintR, kHintG, kHintB);
  DrawMoveTo(kLineX, kLineY);
  DrawString(hint_line::Text(*text, hint));
  int64_t hx = 0, hy = 0;
  if (hint.kind == hint_solver::Hint::Kind::kTurns && scene_drawing::HubPoint(state, hint.way.wheel, &hx, &hy)) {
    DrawFrontColor(0, 0, 0);
    DrawRing(hx, hy, kRingInner - kEdge, kRingOuter + kEdge);
    DrawFrontColor(kHintR, kHintG, kHintB);
    DrawRing(hx, hy, kRingInner, kRingOuter);
  }
  DrawEnd();
}
