// The program's start-up, one pass of the main loop with its keys, and the end.
#include <string>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/texts.h"
#include "media/interface.h"
#include "media/key_codes.h"

namespace {

constexpr const char* kSpriteFiles[6] = {"IMG/banner.bmp", "IMG/blau.bmp", "IMG/braun.bmp",
                                         "IMG/gelb.bmp",   "IMG/rot.bmp",  "IMG/vorlage1.bmp"};

// A start-up failure is reported and ends the program; exit code 1, as it is no normal end.
[[noreturn]] void FailStartUp(const char* text) {
  ShowMessage(texts::kErrorCaption, text, 0);
  ProgramEnd(1);
}

}  // namespace

void Game::StartUp() {
  state = GameState{};
  ProgramFolder();
  DrawInit();
  FileInit();
  RandomInit();

  if (!ScreenInit() || !KeyboardInit() || !SoundInit()) FailStartUp(texts::kDeviceError);
  if (!ScreenOpen(800, 600, 16, texts::kWindowTitle)) FailStartUp(texts::kScreenError);

  for (int32_t n = 0; n <= 5; ++n) {
    SpriteLoad(n, kSpriteFiles[n]);
    SpriteSetColorKey(n, 255, 0, 255);
  }
  SoundLoad(SOUND_TURN, "IMG/rad.wav");
  SoundLoad(SOUND_SOLVED, "IMG/farbe.wav");

  state = board_rules::InitialState();
  // Closing the window ends the game as Esc does, from wherever the runtime notices it. A save
  // under way (at most 21 x 40 ms) is finished first: the position the player asked to keep is
  // kept, and no half-written file is left behind.
  OnCloseRequest([this] {
    if (!saveUnderWay) End();
  });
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
  if (KeyDown(DIK_S)) {
    saveUnderWay = true;
    SaveGame();
    saveUnderWay = false;
  }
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
