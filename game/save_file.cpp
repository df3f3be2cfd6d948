// Saving and loading the position in 21 paced, heard steps; a failure leaves game and file as they were.
#include <string>

#include "game/file_reports.h"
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

// What is wrong with a file that Parse refused, for the line on stderr.
std::string DamageOf(save_format::Fault fault, size_t line) {
  if (fault == save_format::Fault::kTooFewLines)
    return "damaged: only " + std::to_string(line - 1) + " of " + std::to_string(save_format::kLineCount) + " lines";
  return "damaged: line " + std::to_string(line) + ": " + save_format::FaultName(fault);
}

}  // namespace

void Game::SaveGame() {
  const save_format::Values values = save_format::ValuesOf(state);
  // The new file is written beside the old one and replaces it only when complete and on disk.
  if (!FileCreateTemp(kFileNumber, save_format::kFileName)) {
    file_reports::Report("save the game to", save_format::kFileName, FileFailureReason());
    ShowNotice(text->saveFailed);
    return;
  }
  for (size_t line = 0; line < save_format::kLineCount; ++line) {
    FileWriteLine(IntToText(values[line]));
    if (save_format::PacedAfter(line)) Pace();
  }
  if (!FileCommit(kFileNumber, save_format::kFileName)) {
    file_reports::Report("save the game to", save_format::kFileName, FileFailureReason());
    ShowNotice(text->saveFailed);
    return;
  }
  noticeText.clear();
}

void Game::LoadGame() {
  // The whole file is checked before anything of the game changes, so a refused file changes nothing.
  std::string bytes;
  const LoadResult read = FileReadAll(save_format::kFileName, save_format::kMaxFileBytes, &bytes);
  if (!read) {
    const std::string why = FileFailureReason();
    file_reports::Report("load the game from", save_format::kFileName,
                         read.error == LoadError::kTooLarge ? "damaged: " + why : why);
    // A file far longer than any save is no save of ours; one that is there but cannot be read (no
    // permission, a folder, a FIFO, a loop of links) may be quite intact.
    ShowNotice(read.error == LoadError::kNotFound   ? text->noSave
               : read.error == LoadError::kTooLarge ? text->damagedSave
                                                    : text->unreadableSave);
    return;
  }
  save_format::Fault fault = save_format::Fault::kNone;
  size_t faultLine = 0;
  const std::optional<save_format::Values> values = save_format::Parse(bytes, &fault, &faultLine);
  if (!values) {
    file_reports::Report("load the game from", save_format::kFileName, DamageOf(fault, faultLine));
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
