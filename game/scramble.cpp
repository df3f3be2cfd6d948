// How levels begin and end: the scramble with its progress screens, and the two checks of every pass.
#include <cstdint>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "media/interface.h"
#include "media/key_codes.h"

namespace {

// Only 0, 1, 2 and "more than 2" mean anything, so the count stops at 3 instead of running on.
constexpr int32_t kSolvedFramesCap = 3;
constexpr int32_t kSolvedCells = 16;

}  // namespace

void Game::ScrambleLevel() {
  // The steps run to the old level inclusive: a level n scramble makes n + 1 turns, a negative one none.
  state.scrambleStep = 0;
  for (int64_t step = 0; step <= int64_t(state.level); ++step) {
    // A long scramble reads no keys, but Esc must not wait for its end: pressed meanwhile, it ends the
    // game at the next step, as closing the window does. With the help panel in front it is the
    // panel's, which it closes at the next poll.
    if (!helpOpen && KeyPressedSincePoll(DIK_ESCAPE)) End();
    state.scrambleStep = int32_t(step);
    state.selectedWheel = RandomInt(4) + 1;
    // One redraw only: the second draw stands even when it repeats the wheel again.
    if (state.selectedWheel == state.lastScramblePick) state.selectedWheel = RandomInt(4) + 1;
    state.lastScramblePick = state.selectedWheel;
    // Every scramble opens with the centre, while the pick remembers the wheel that was drawn.
    if (step == 0) state.selectedWheel = kWheelCentre;

    // The cell moves of a turn without its recount: solvedCount keeps the value of the last real turn.
    SoundPlay(SOUND_TURN, 0);
    if (state.selectedWheel == kWheelCentre) board_rules::RotateCentre(state.board);
    else board_rules::RotateRow(state.board, state.selectedWheel);
    DrawScrambleProgress();
  }
  // The step after the last one, as a counting loop leaves it; the largest level wraps instead of overflowing.
  state.scrambleStep = int32_t(uint32_t(state.level) + 1u);
  if (state.level < 0) state.scrambleStep = 0;
  // The level stops at the highest a save can hold: a solved level 9999 is scrambled again as 9999, so
  // every position the game reaches saves into a file it loads.
  if (state.level < save_format::kMaxLevel) ++state.level;
  // A new level: the turns of the last one cannot be taken back, and the best level may have risen.
  ForgetTurns();
  NoteLevelReached();
}

void Game::LevelStartCheck() {
  if (state.level == 0) ScrambleLevel();
}

void Game::SolvedCheck() {
  if (state.solvedCount == kSolvedCells) {
    if (state.solvedFrames < kSolvedFramesCap) ++state.solvedFrames;
  } else {
    state.solvedCount = 0;
    state.solvedFrames = 0;
  }
  if (state.solvedFrames == 2) {
    SoundPlay(SOUND_SOLVED, 0);
    DelayMs(2000);
    ScrambleLevel();
  }
}
