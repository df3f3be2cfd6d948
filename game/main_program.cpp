// The program's start-up, one pass of the main loop with its keys, and the end.
#include <cstdio>
#include <string>
#include <utility>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "game/texts.h"
#include "media/interface.h"
#include "media/key_codes.h"

namespace {

constexpr const char* kSpriteFiles[kGameImageCount] = {"IMG/banner.bmp", "IMG/blau.bmp", "IMG/braun.bmp",
                                                       "IMG/gelb.bmp",   "IMG/rot.bmp",  "IMG/vorlage1.bmp"};

// A start-up failure is reported and ends the program; exit code 1, as it is no normal end.
[[noreturn]] void FailStartUp(const char* text) {
  ShowMessage(texts::kErrorCaption, text, 0);
  ProgramEnd(1);
}

// "IMG/blau.bmp: file not found"
std::string LoadFailure(const char* file, LoadResult result) {
  return std::string(file) + ": " + LoadErrorText(result.error);
}

// A failure whose reason the runtime knows: named in the box and on stderr, where a box may go unseen.
// The box is shown off the full screen, as the farewell is, with each part of the reason on a line of
// its own, so that it fits an 800-pixel screen.
[[noreturn]] void FailStartUpNaming(const std::string& reason) {
  std::fprintf(stderr, "kolorundell: %s\n", reason.c_str());
  ScreenClose();
  std::string lines = reason;
  for (size_t at = 0; (at = lines.find("; ", at)) != std::string::npos;) lines.replace(at, 2, ";\n");
  FailStartUp(lines.c_str());
}

}  // namespace

void Game::StartUp() {
  state = GameState{};
  ForgetTurns();
  helpOpen = escClosedHelp = false;
  ProgramFolder();
  DrawInit();
  FileInit();
  // A save that a crash cut short left its temporary file; the next start takes it away.
  FileRemoveStaleTemps(save_format::kFileName);
  ReadBestLevel();
  RandomInit();

  if (!ScreenInit() || !KeyboardInit()) FailStartUp(text->deviceError);
  // Without a sound device the game plays silently; the runtime has said so on stderr.
  static_cast<void>(SoundInit());
  UseSettings();
  // Texts are the controls and the level: a game that cannot draw them is not started.
  std::string fontProblem;
  if (!DrawFontOpen(&fontProblem)) FailStartUpNaming(fontProblem);
  if (!ScreenOpen(800, 600, 16, texts::kWindowTitle)) FailStartUp(text->screenError);

  // Without its images the game cannot be played; it says which file is wrong and why.
  for (int32_t n = 0; n < kGameImageCount; ++n) {
    const LoadResult loaded = SpriteLoad(n, kSpriteFiles[n]);
    if (!loaded) FailStartUpNaming(LoadFailure(kSpriteFiles[n], loaded));
    SpriteSetColorKey(n, 255, 0, 255);
  }
  // Without a sound the game plays on silently in that slot.
  for (const auto& [slot, file] : {std::pair{SOUND_TURN, "IMG/rad.wav"}, std::pair{SOUND_SOLVED, "IMG/farbe.wav"}}) {
    const LoadResult loaded = SoundLoad(slot, file);
    if (!loaded) std::fprintf(stderr, "kolorundell: %s; the game plays without this sound\n", LoadFailure(file, loaded).c_str());
  }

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
  MousePoll();
  return HandleKeys();
}

void Game::TurnSelectedWheel() {
  ClearHint();
  if (state.selectedWheel == kWheelCentre) {
    AnimateCentreTurn();
    TurnCentreWheel();
    DrawTurnedCentre();
  } else {
    state.turnStep = 1;
    AnimateOuterTurnStep();
  }
}

bool Game::GameKeysLive() const { return !helpOpen; }

bool Game::HandleKeys() {
  // Decided once for the whole poll, so that a key or click that closes the panel does not play too.
  const bool live = GameKeysLive();
  if (live && KeyDown(DIK_SPACE)) TurnSelectedWheel();
  // Each arrow looks up the selection left by the arrows before it in this pass.
  for (int32_t key : {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN}) {
    if (live && KeyDown(key)) {
      DelayMs(200);
      state.selectedWheel = board_rules::NextSelection(state.selectedWheel, key);
    }
  }
  if (live && KeyDown(DIK_S)) {
    saveUnderWay = true;
    SaveGame();
    saveUnderWay = false;
  }
  if (live && KeyDown(DIK_L)) LoadGame();
  // Esc closes an open help instead of ending the game, and ends nothing until it has been let go
  // (also when let go and pressed again between two polls).
  if (!KeyDown(DIK_ESCAPE)) {
    escClosedHelp = false;
  } else if (helpOpen) {
    helpOpen = false;
    escClosedHelp = true;
  } else if (!escClosedHelp || KeyWentDown(DIK_ESCAPE)) {
    return false;
  }
  HandleExtraKeys(live);
  HandleSettingsKeys(live);
  HandleScreenModeKeys();
  HandleClicks(live);
  return true;
}

void Game::HandleExtraKeys(bool live) {
  if (KeyWentDown(DIK_F1)) helpOpen = !helpOpen;
  // A key held while the panel closes does not act then: it has to go down anew.
  if (live && (KeyWentDown(DIK_U) || KeyWentDown(DIK_BACK))) UndoTurn();
  // An undo asked for before the panel opened is a turn under way: it goes on beneath the panel.
  RunWaitingUndo();
  HandleHintKeys(live);
}

void Game::Present() {
  if (helpOpen) DrawHelpPanel();
  ScreenFlip();
}

void Game::End() {
  ScreenClose();
  const std::string caption = std::string(text->farewellCaptionStart) + text->authorNotice;
  const std::string farewell = std::string(text->farewellTextStart) + texts::kWebAddress;
  ShowMessage(caption.c_str(), farewell.c_str(), 0);
  ProgramEnd(0);
}

void Game::Main() {
  StartUp();
  while (Pass()) {
  }
  End();
}
