// Saving and loading the position in 21 paced, heard steps; a failure leaves game and file as they were.
#include "game/game.h"
#include "game/save_format.h"
#include "game/texts.h"
#include "media/interface.h"

namespace {

constexpr int32_t kFileNumber = 0;
constexpr uint32_t kNoticeMs = 3000;
constexpr int32_t kNoticeX = 220;  // where the scramble's progress line stands: free on the playing screen
constexpr int32_t kNoticeY = 120;

// The step a save or a load takes after each cell and each hub pair.
void Pace() {
  DelayMs(40);
  SoundPlay(SOUND_TURN, 0);
}

}  // namespace

void Game::SaveGame() {
  const save_format::Values values = save_format::ValuesOf(state);
  // The new file is written beside the old one and replaces it only when complete and on disk.
  if (!FileCreateTemp(kFileNumber, save_format::kFileName)) {
    ShowNotice(text->saveFailed);
    return;
  }
  for (size_t line = 0; line < save_format::kLineCount; ++line) {
    FileWriteLine(IntToText(values[line]));
    if (save_format::PacedAfter(line)) Pace();
  }
  if (!FileCommit(kFileNumber, save_format::kFileName)) {
    ShowNotice(text->saveFailed);
    return;
  }
  noticeText.clear();
}

void Game::LoadGame() {
  // The whole file is checked before anything of the game changes, so a refused file changes nothing.
  // Anything but a readable regular file (a folder, a FIFO) counts as damaged.
  std::string bytes;
  const LoadResult read = FileReadAll(save_format::kFileName, save_format::kMaxFileBytes, &bytes);
  if (read.error == LoadError::kNotFound) {
    ShowNotice(text->noSave);
    return;
  }
  const std::optional<save_format::Values> values = read ? save_format::Parse(bytes) : std::nullopt;
  if (!values) {
    ShowNotice(text->damagedSave);
    return;
  }
  for (size_t line = 0; line < save_format::kLineCount; ++line) {
    save_format::StoreValue(state, line, (*values)[line]);
    if (save_format::PacedAfter(line)) Pace();
  }
  // The loaded position has no turns of its own to take back.
  ForgetTurns();
  noticeText.clear();
}

void Game::ShowNotice(const std::string& text) {
  noticeText = text;
  noticeUntilMs = TimerMs() + kNoticeMs;
}

void Game::DrawNotice() {
  if (noticeText.empty()) return;
  // Compared as a difference, so the clock may wrap around.
  if (int32_t(noticeUntilMs - TimerMs()) <= 0) {
    noticeText.clear();
    return;
  }
  DrawFrontColor(255, 255, 0);
  DrawMoveTo(kNoticeX, kNoticeY);
  DrawString(noticeText);
}
