// The program's start-up, one pass of the main loop with its keys, and the end.
#include <cstdio>
#include <string>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "game/texts.h"
#include "media/interface.h"

namespace {

// DirectInput scan codes of the game's keys.
constexpr int32_t DIK_ESCAPE = 1;
constexpr int32_t DIK_S = 31;
constexpr int32_t DIK_L = 38;
constexpr int32_t DIK_SPACE = 57;
constexpr int32_t DIK_UP = 200;
constexpr int32_t DIK_LEFT = 203;
constexpr int32_t DIK_RIGHT = 205;
constexpr int32_t DIK_DOWN = 208;

constexpr const char* kSpriteFiles[6] = {"IMG/banner.bmp", "IMG/blau.bmp", "IMG/braun.bmp",
                                         "IMG/gelb.bmp",   "IMG/rot.bmp",  "IMG/vorlage1.bmp"};

// A start-up failure is reported and ends the program; exit code 1, as it is no normal end.
[[noreturn]] void FailStartUp(const char* text) {
  ShowMessage(texts::kErrorCaption, text, 0);
  ProgramEnd(1);
}

// A failure whose reason the runtime knows: named in the box and, for a terminal or a log, on stderr.
// The box shows each part of the reason on a line of its own, so that it fits an 800-pixel screen.
[[noreturn]] void FailStartUpNaming(const std::string& reason) {
  std::fprintf(stderr, "kolorundell: %s\n", reason.c_str());
  std::string lines = reason;
  for (size_t at = 0; (at = lines.find("; ", at)) != std::string::npos;) lines.replace(at, 2, ";\n");
  FailStartUp(lines.c_str());
}

}  // namespace

void Game::StartUp() {
  state = GameState{};
  ProgramFolder();
  DrawInit();
  FileInit();
  // A save that a crash cut short left its temporary file; the next start takes it away.
  FileRemoveStaleTemps(save_format::kFileName);
  RandomInit();

  if (!ScreenInit() || !KeyboardInit()) FailStartUp(texts::kDeviceError);
  // Without a sound device the game plays silently; the runtime has said so on stderr.
  SoundInit();
  // Texts are the controls and the level: a game that cannot draw them is not started.
  std::string fontProblem;
  if (!DrawFontOpen(&fontProblem)) FailStartUpNaming(fontProblem);
  if (!ScreenOpen(800, 600, 16, texts::kWindowTitle)) FailStartUp(texts::kScreenError);

  for (int32_t n = 0; n <= 5; ++n) {
    SpriteLoad(n, kSpriteFiles[n]);
    SpriteSetColorKey(n, 255, 0, 255);
  }
  SoundLoad(SOUND_TURN, "IMG/rad.wav");
  SoundLoad(SOUND_SOLVED, "IMG/farbe.wav");

  state = board_rules::InitialState();
}

bool Game::Pass() {
  DrawScene();
  LevelStartCheck();
  if (state.turnStep != 0) AnimateOuterTurnStep();
  SolvedCheck();
  KeyboardPoll();
  return HandleKeys();
}

bool Game::HandleKeys() {
  if (KeyDown(DIK_SPACE)) {
    if (state.selectedWheel == WHEEL_CENTRE) {
      AnimateCentreTurn();
      TurnCentreWheel();
    } else {
      state.turnStep = 1;
      AnimateOuterTurnStep();
    }
  }
  // Each arrow looks up the selection left by the arrows before it in this pass.
  for (int32_t key : {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN}) {
    if (KeyDown(key)) {
      DelayMs(200);
      state.selectedWheel = board_rules::NextSelection(state.selectedWheel, key);
    }
  }
  if (KeyDown(DIK_S)) SaveGame();
  if (KeyDown(DIK_L)) LoadGame();
  return !KeyDown(DIK_ESCAPE);
}

void Game::End() {
  ScreenClose();
  const std::string caption = std::string(texts::kFarewellCaptionStart) + texts::kAuthorNotice;
  const std::string text = std::string(texts::kFarewellTextStart) + texts::kWebAddress;
  ShowMessage(caption.c_str(), text.c_str(), 0);
  ProgramEnd(0);
}

void Game::Main() {
  StartUp();
  while (Pass()) {
  }
  End();
}
