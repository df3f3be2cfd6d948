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
  // The key actions of a pass, read from the snapshot just taken (Space, Left, Right, Up, Down, S, L, Esc).
  bool HandleKeys();

  // ---- Board ----
  void TurnOuterWheel();
  void TurnCentreWheel();
  void CountSolved();

  // ---- Levels ----
  void ScrambleLevel();
  void LevelStartCheck();
  void SolvedCheck();

  // ---- Scene ----
  void DrawScene();
  void DrawScrambleProgress();
  void DrawBannerAndTemplates();
  void DrawSelectionMarker();
  // Draws the current notice at its place, if one is showing; called inside DrawScene's drawing.
  void DrawNotice();

  // ---- Animations ----
  void AnimateCentreTurn();
  void AnimateOuterTurnStep();

  // ---- Save file ----
  void SaveGame();
  void LoadGame();
  // Shows `text` on the playing screen for about three seconds.
  void ShowNotice(const std::string& text);
};
