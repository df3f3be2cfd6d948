// The puzzle game: one object that owns the game state and runs the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/hint_solver.h"
#include "game/settings.h"
#include "game/texts.h"

class Game {
 public:
  GameState state;

  // An on-screen notice (for a save or load that did not happen) and when it disappears.
  std::string noticeText;
  uint32_t noticeUntilMs = 0;
  // S is being answered: a close request from the desktop waits for the save to end.
  bool saveUnderWay = false;

  // The one language of every text the game shows, and its texts; UseLanguage sets both.
  const texts::Texts* text = &texts::kGerman;
  texts::Language language = texts::Language::kGerman;

  // The settings as their file keeps them. `greetNewPlayer`: there was no file at this start, so the
  // first playing screen says how to open the help (the greeting is then due) and the file is made.
  settings::Settings settings;
  bool greetNewPlayer = false;
  bool greetingDue = false;

  // ---- Extras: help, undo, the move count and the best level, all idle until their keys are used ----
  // A turn the player made in this level, with the board as it was before it.
  struct TurnMade {
    Board before;
    int32_t wheel;  // the row that turned, or kWheelCentre with `centre`
    bool centre;
  };
  // The player's turns of this level, the last one last; their number is the move count.
  std::vector<TurnMade> turnsThisLevel;
  // Undos asked for while an outer turn was still animating; each runs once no turn animates.
  int32_t undosWaiting = 0;
  bool helpOpen = false;
  // An Esc that closed the help ends nothing until it has been let go.
  bool escClosedHelp = false;
  // The turns taken back with U, the last one last, for R to make again; a new turn clears them.
  std::vector<TurnMade> turnsUndone;
  // The hint: its solver is made at the first H; the hint shows until the next turn, undo, load or
  // level. `hintWaiting`: H came while a turn was under way, so the hint is shown once it is made.
  std::unique_ptr<hint_solver::Solver> hintSolver;
  hint_solver::Hint hint;
  bool hintShown = false;
  bool hintWaiting = false;
  // The highest level reached, as the record file beside the save keeps it; `bestLevelToWrite`: the
  // file is missing, damaged or behind, and is written at the next new level.
  int32_t bestLevel = 1;
  bool bestLevelToWrite = true;

  // ---- Main program ----
  // The whole program: start-up, the main loop and the end. Does not return.
  [[noreturn]] void Main();
  // Start-up in its order; ends the program with exit code 1 if the video or keyboard device, the font
  // or opening the screen fails. Without a sound device it goes on silently.
  void StartUp();
  // One pass of the main loop; false once Esc has ended the loop.
  bool Pass();
  // The end: leave full screen, farewell box, ProgramEnd.
  [[noreturn]] void End();
  // The key actions of a pass, read from the snapshot just taken (Space, Left, Right, Up, Down, S, L, Esc,
  // then the extras' F1, U and Backspace, F11 or Alt+Enter, and the clicks).
  bool HandleKeys();
  // What Space does: the selected wheel turns, the centre at once, an outer wheel over the next passes.
  void TurnSelectedWheel();
  // F11 or Alt+Enter as it goes down: full screen to the desktop window or back.
  void HandleScreenModeKeys();
  // Whether the game's own keys and clicks act: not while the help panel is in front, where only the
  // keys that close it (F1, Esc, a left click) or switch the screen do. Every key that plays asks this.
  bool GameKeysLive() const;
  // Left click on a wheel selects it, on the selected wheel turns it; the right click takes back a turn.
  // Not `live` (the panel in front): a left click closes the panel, nothing else acts.
  void HandleClicks(bool live);
  // Presents the back buffer, with the help panel drawn over it while it is open.
  void Present();

  // ---- Turns ----
  void TurnOuterWheel();
  void TurnCentreWheel();
  void CountSolved();
  void AnimateCentreTurn();
  // The centre's frames (or the same backwards) onto the background composed before the first.
  void AnimateCentreFrames(int32_t wheel, const int32_t colours[4], bool backwards);
  // Draws the turned centre cells and the hub sprites onto the background that AnimateCentreTurn leaves,
  // so the frame shown before the next scene is the whole board, without a marker.
  void DrawTurnedCentre();
  void AnimateOuterTurnStep();

  // ---- Levels ----
  void ScrambleLevel();
  void LevelStartCheck();
  void SolvedCheck();

  // ---- Scene ----
  void DrawScene();
  void DrawScrambleProgress();
  void DrawBannerAndTemplates();
  void DrawSelectionMarker();
  // How every screen starts: the back buffer cleared, the backdrop sprites, drawing begun on black.
  void StartFrame();
  enum class Marker { kShown, kLeftOut };
  // The playing screen without its cells and hubs: backdrop, marker, texts and notice, drawing ended.
  void DrawSceneBackground(Marker marker);
  // Draws the current notice at its place, if one is showing; called while drawing is begun.
  void DrawNotice();

  // ---- Extras ----
  // The keys that come after Esc: F1 opens and closes the help, U and Backspace undo (when `live`).
  void HandleExtraKeys(bool live);
  // What U does: takes back the player's last turn of this level, animated backwards; waits while an
  // outer turn animates; does nothing when there is nothing to take back.
  void UndoTurn();
  // Runs the waiting undos' next one, once no outer turn animates.
  void RunWaitingUndo();
  // The last turn of this level shown backwards, then the board as it was before it.
  void ReverseLastTurn();
  // What R does: the last turn taken back is made again, shown forwards and counted as a move.
  void RedoTurn();
  // A turn's frames, forwards or backwards, all in this call; the last stays in the back buffer.
  enum class Direction { kForwards, kBackwards };
  void ShowOuterTurn(const TurnMade& turn, Direction direction);
  void ShowCentreTurn(const TurnMade& turn, Direction direction);
  // One frame's moving part of a turn: the marker in a new random colour, then the four tiles at
  // offset d around the hub of `wheel`.
  void DrawTurningTiles(int32_t wheel, int32_t d, const int32_t colours[4]);
  // A new level or a loaded position: nothing of it can be taken back.
  void ForgetTurns();
  int32_t MoveCount() const { return int32_t(turnsThisLevel.size()); }
  void DrawHelpPanel();
  // H and R as they go down, when the game's keys are `live` (the help panel not in front).
  void HandleHintKeys(bool live);
  // What H does: shows the hint, or, while one is shown, turns the hinted wheel as Space would.
  void PressHint();
  // Works out the hint for the board as it stands and draws it onto the frame being composed.
  void ShowHint();
  void ClearHint() { hintShown = false; }
  // The hint's line and the mark around the hinted wheel's hub, while a hint is shown.
  void DrawHint();
  // The record of the best level, read at start-up and written when a new level passes it.
  void ReadBestLevel();
  void NoteLevelReached();

  // ---- Settings ----
  // The settings read at start, and whether a missing file makes this the first start that greets
  // the player (the real game only).
  void TakeSettings(const settings::Kept& kept, bool greetIfNew);
  // Every text in `chosen`: the playing screen, the notices, the farewell and the help panel.
  void UseLanguage(texts::Language chosen);
  // At start-up: the sound as kept, and on a first start the greeting and the file.
  void UseSettings();
  // M switches the sound off and on when `live` (the help not in front), F2 in the help the language;
  // each change is kept. Shows the greeting when it is due.
  void HandleSettingsKeys(bool live);
  // Keeps `changed` if it differs from the settings kept: written only when the player changed one.
  void KeepSettings(const settings::Settings& changed);
  // Writes the settings file; a failure is said on stderr, and the settings last until the game ends.
  void WriteSettings();

  // ---- Save file ----
  void SaveGame();
  void LoadGame();
  // Shows `text` on the playing screen for about three seconds.
  void ShowNotice(const std::string& text);
};
