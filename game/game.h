// The puzzle game: one object that owns the game state and runs the program.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_state.h"

class Game {
 public:
  GameState state;

  // An on-screen notice (for a save or load that did not happen) and when it disappears.
  std::string noticeText;
  uint32_t noticeUntilMs = 0;
  // S is being answered: a close request from the desktop waits for the save to end.
  bool saveUnderWay = false;
  // F11 or Alt+Enter was down at the last poll: holding it switches the screen once.
  bool screenModeKeysDown = false;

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
  // The key actions of a pass, read from the snapshot just taken (Space, Left, Right, Up, Down, S, L, Esc),
  // then the keys and clicks that only a player who uses them meets.
  bool HandleKeys();
  // What Space does: the selected wheel turns, the centre at once, an outer wheel over the next passes.
  void TurnSelectedWheel();
  // F11 or Alt+Enter as it goes down: full screen to the desktop window or back.
  void HandleScreenModeKeys();
  // Left click on a wheel selects it, on the selected wheel turns it; the right click takes back a turn.
  void HandleClicks();

  // ---- Turns ----
  void TurnOuterWheel();
  void TurnCentreWheel();
  void CountSolved();
  void AnimateCentreTurn();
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

  // ---- Save file ----
  void SaveGame();
  void LoadGame();
  // Shows `text` on the playing screen for about three seconds.
  void ShowNotice(const std::string& text);
};
