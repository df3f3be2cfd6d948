// The extras on virtual time: the help panel and Esc's rule, undo with its reversed frames, the move count,
// the best level's record file, and the English texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/best_level.h"
#include "game/board_rules.h"
#include "game/game.h"
#include "game/help_panel.h"
#include "game/save_format.h"
#include "game/texts.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "media/storage/game_files.h"
#include "tests/support/child_and_files.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"
#include "tests/support/watched_platform.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessPlatform;
using test_support::EventKind;
using test_support::MixedBoard;
using test_support::ReadBytes;

// One presented frame and the virtual time it was shown at.
struct Shown {
  uint32_t ms;
  std::vector<uint16_t> pixels;
};

uint16_t Rgb565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }
// The help panel's ground, and a point on it that the playing screen leaves black.
const uint16_t kPanelGround = Rgb565(16, 20, 44);
constexpr int kPanelProbeX = 100, kPanelProbeY = 300;
uint16_t At(const std::vector<uint16_t>& frame, int x, int y) { return frame[size_t(y) * 800 + size_t(x)]; }

// Pixels that differ between two frames in the square of `radius` around the hub point (hx, hy),
// leaving out the band of the selection marker around (mx, my), whose colour is new in every frame.
size_t DifferingAroundHub(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int hx, int hy, int mx,
                          int my, int radius = 80) {
  size_t differing = 0;
  for (int y = hy - radius; y <= hy + radius; ++y)
    for (int x = hx - radius; x <= hx + radius; ++x) {
      if (std::abs(std::abs(x - mx) + std::abs(y - my) - 50) <= 6) continue;
      if (At(a, x, y) != At(b, x, y)) ++differing;
    }
  return differing;
}

// A game on its own watched platform, started in a fresh program folder and past its first pass.
class ExtrasTest : public ::testing::Test {
 protected:
  virtual uint32_t Seed() const { return 5; }
  // Set-up of the program folder before the start (a record file, say).
  virtual void PrepareFolder(const std::string& /*dir*/) {}
  virtual texts::Language Language() const { return texts::Language::kGerman; }

  void SetUp() override {
    test_support::FreshPlatform();
    platform_ = std::make_unique<test_support::WatchedPlatform>();
    platform_->SetExitHandler([](int code) { throw test_support::ProgramEnded{code}; });
    platform::Install(platform_.get());
    platform_->SetSeed(Seed());
    dir_ = test_support::FreshProgramDir();
    PrepareFolder(dir_);
    game_files::SetProgramFolder(dir_);
    game_.UseLanguage(Language());
    game_.StartUp();
    ASSERT_TRUE(game_.Pass());
    ASSERT_EQ(game_.state.level, 1);
    platform_->onPresent = [this](const std::vector<uint16_t>& frame) {
      if (recording_) recording_->push_back({platform_->Now(), frame});
    };
  }
  void TearDown() override { test_support::FreshPlatform(); }

  void Hold(int code) { platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, code}); }
  void Release(int code) { platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, code}); }
  // One pass with `code` down at its poll; the key is let go afterwards.
  bool PassWith(int code) {
    Hold(code);
    const bool goesOn = game_.Pass();
    Release(code);
    return goesOn;
  }
  // The frames presented while `body` runs.
  std::vector<Shown> Record(const std::function<void()>& body) {
    std::vector<Shown> frames;
    recording_ = &frames;
    body();
    recording_ = nullptr;
    return frames;
  }
  void RunOuterTurnOut() {
    for (int i = 0; i < 100 && game_.state.turnStep != 0; ++i) ASSERT_TRUE(game_.Pass());
    ASSERT_EQ(game_.state.turnStep, 0);
  }
  size_t Mark() const { return platform_->Events().size(); }
  size_t TurnSoundsSince(size_t mark) const {
    return test_support::Select(platform_->Events(), EventKind::kSound, "1", mark).size();
  }
  std::string SaveNow() {
    game_.SaveGame();
    return ReadBytes(dir_ + save_format::kFileName);
  }
  std::string RecordFile() const { return ReadBytes(dir_ + best_level::kFileName); }

  std::unique_ptr<test_support::WatchedPlatform> platform_;
  Game game_;
  std::string dir_;
  std::vector<Shown>* recording_ = nullptr;
};

void ExpectFramesEvery20Ms(const std::vector<Shown>& frames) {
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].ms - frames[i - 1].ms, 20u) << "frame " << i;
}

// ---- Undo ----

TEST_F(ExtrasTest, UndoOfAnOuterTurnRunsItsFramesBackwardsAndGivesBackTheBoard) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelRight;
  const Board before = game_.state.board;
  const std::string saveBefore = SaveNow();

  // The turn's frames: the one shown before it, then offsets 3, 5, ..., 49.
  const std::vector<Shown> forward = Record([&] {
    ASSERT_TRUE(PassWith(DIK_SPACE));
    RunOuterTurnOut();
    ASSERT_TRUE(game_.Pass());
  });
  ASSERT_EQ(forward.size(), 25u);
  EXPECT_EQ(game_.MoveCount(), 1);
  ASSERT_NE(game_.state.board, before);

  const size_t mark = Mark();
  // The undo's: the turned board, then offsets 49, 47, ..., 3, the last shown by the next pass.
  const std::vector<Shown> backward = Record([&] {
    ASSERT_TRUE(PassWith(DIK_U));
    ASSERT_TRUE(game_.Pass());
  });
  ASSERT_EQ(backward.size(), 25u);
  ExpectFramesEvery20Ms({forward.begin() + 1, forward.end()});
  ExpectFramesEvery20Ms(backward);

  const int hx = 525, hy = 325;  // wheel 2's hub point, where the marker is too
  const auto forwardAt = [&](int d) -> const std::vector<uint16_t>& { return forward[size_t(1 + (d - 3) / 2)].pixels; };
  // Offset 3 is left out: the forward turn's first frame still has the wheel's cells under its tiles.
  for (int d = 5; d <= 49; d += 2) {
    const std::vector<uint16_t>& undoFrame = backward[size_t(1 + (49 - d) / 2)].pixels;
    EXPECT_EQ(DifferingAroundHub(undoFrame, forwardAt(d), hx, hy, hx, hy), 0u) << "offset " << d;
  }
  // Neighbouring offsets do differ there, so the comparison sees the tiles move.
  EXPECT_GT(DifferingAroundHub(forwardAt(5), forwardAt(7), hx, hy, hx, hy), 100u);

  // One turn sound, with the last frame, as the forward turn's comes with its last.
  const auto sounds = test_support::Select(platform_->Events(), EventKind::kSound, "1", mark);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].ms, backward.back().ms);
  EXPECT_EQ(game_.state.board, before);
  EXPECT_EQ(game_.state.selectedWheel, kWheelRight);
  EXPECT_EQ(game_.MoveCount(), 0);
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(game_.state.wheelVisible[w], 1) << w;
  EXPECT_EQ(SaveNow(), saveBefore);
}

TEST_F(ExtrasTest, UndoOfACentreTurnRunsItsFramesBackwardsAndGivesBackTheBoard) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelCentre;
  const Board before = game_.state.board;
  const std::string saveBefore = SaveNow();
  ASSERT_TRUE(game_.Pass());  // composes the board set here, for the turn's pass to show first

  // The frame shown before the turn, then offsets 0, 2, ..., 48, all inside the pass.
  const std::vector<Shown> forward = Record([&] { ASSERT_TRUE(PassWith(DIK_SPACE)); });
  ASSERT_EQ(forward.size(), 26u);
  ASSERT_TRUE(game_.Pass());

  const size_t mark = Mark();
  const std::vector<Shown> backward = Record([&] { ASSERT_TRUE(PassWith(DIK_BACK)); });
  ASSERT_EQ(backward.size(), 26u);
  ExpectFramesEvery20Ms(backward);
  const int hx = 425, hy = 325;
  for (int s = 0; s <= 48; s += 2) {
    const auto& undoFrame = backward[size_t(1 + (48 - s) / 2)].pixels;
    EXPECT_EQ(DifferingAroundHub(undoFrame, forward[size_t(1 + s / 2)].pixels, hx, hy, hx, hy), 0u) << "offset " << s;
  }
  EXPECT_GT(DifferingAroundHub(forward[1].pixels, forward[2].pixels, hx, hy, hx, hy), 100u);
  const auto sounds = test_support::Select(platform_->Events(), EventKind::kSound, "1", mark);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].ms, backward.back().ms);
  EXPECT_EQ(game_.state.board, before);
  EXPECT_EQ(SaveNow(), saveBefore);

  // The frame after the undo is the whole board given back, as after a forward centre turn.
  const std::vector<Shown> after = Record([&] { ASSERT_TRUE(game_.Pass()); });
  ASSERT_EQ(after.size(), 1u);
  // A point of the top centre cell away from the marker.
  EXPECT_EQ(At(after[0].pixels, 410, 262), At(forward[0].pixels, 410, 262)) << "the top centre cell is back";
}

TEST_F(ExtrasTest, TurnsAreTakenBackLastFirstAndEachCountsOffTheMoves) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelCentre;
  const Board start = game_.state.board;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  const Board afterCentre = game_.state.board;
  game_.state.selectedWheel = kWheelTop;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  RunOuterTurnOut();
  EXPECT_EQ(game_.MoveCount(), 2);

  ASSERT_TRUE(PassWith(DIK_U));
  EXPECT_EQ(game_.state.board, afterCentre);
  EXPECT_EQ(game_.MoveCount(), 1);
  ASSERT_TRUE(game_.Pass());
  // Held, the key takes back one turn: it acts when it goes down.
  Hold(DIK_U);
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  Release(DIK_U);
  EXPECT_EQ(game_.state.board, start);
  EXPECT_EQ(game_.MoveCount(), 0);
}

TEST_F(ExtrasTest, WithNothingToUndoTheKeysChangeNothing) {
  // After the start the only turn is the scramble's, which is not the player's. Then after a load,
  // and after a new level.
  const std::vector<std::function<void()>> situations = {
      [] {},
      [&] {
        ASSERT_TRUE(PassWith(DIK_SPACE));  // a turn of the player's, then a save and a load of it
        game_.SaveGame();
        game_.LoadGame();
      },
      [&] {
        ASSERT_TRUE(PassWith(DIK_SPACE));
        game_.ScrambleLevel();
      },
  };
  for (size_t i = 0; i < situations.size(); ++i) {
    SCOPED_TRACE(i);
    situations[i]();
    ASSERT_TRUE(game_.Pass());
    const Board board = game_.state.board;
    const size_t mark = Mark();
    const uint32_t t = platform_->Now();
    for (int key : {DIK_U, DIK_BACK}) ASSERT_TRUE(PassWith(key));
    EXPECT_EQ(game_.state.board, board);
    EXPECT_EQ(game_.MoveCount(), 0);
    EXPECT_EQ(TurnSoundsSince(mark), 0u);
    EXPECT_EQ(test_support::Select(platform_->Events(), EventKind::kFlip, {}, mark).size(), 2u);
    EXPECT_EQ(platform_->Now() - t, 2 * HeadlessPlatform::kRefreshMs);
  }
}

TEST_F(ExtrasTest, UndoDuringAnOuterTurnWaitsForItsEndAndTakesItBack) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelLeft;
  const Board before = game_.state.board;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(PassWith(DIK_U));
  EXPECT_NE(game_.state.turnStep, 0) << "the turn goes on";
  EXPECT_EQ(game_.state.board, before);
  const size_t mark = Mark();
  RunOuterTurnOut();
  // The pass in which the turn ended also took it back.
  EXPECT_EQ(game_.state.board, before);
  EXPECT_EQ(game_.MoveCount(), 0);
  EXPECT_EQ(TurnSoundsSince(mark), 2u);
}

TEST_F(ExtrasTest, AnUndoThatSolvesTheBoardEndsTheLevel) {
  game_.state.board = board_rules::InitialState().board;
  game_.state.selectedWheel = kWheelCentre;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  ASSERT_EQ(game_.state.solvedCount, 12);
  ASSERT_TRUE(game_.Pass());
  const size_t mark = Mark();
  ASSERT_TRUE(PassWith(DIK_U));
  EXPECT_EQ(game_.state.solvedCount, 16);
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(test_support::Select(platform_->Events(), EventKind::kSound, "2", mark).size(), 1u);
  EXPECT_EQ(game_.state.level, 2);
  EXPECT_EQ(game_.MoveCount(), 0);
}

// ---- Redo ----

TEST_F(ExtrasTest, RedoMakesAnOuterTurnTakenBackAgainWithItsForwardFrames) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelRight;
  const std::vector<Shown> forward = Record([&] {
    ASSERT_TRUE(PassWith(DIK_SPACE));
    RunOuterTurnOut();
    ASSERT_TRUE(game_.Pass());
  });
  const Board turned = game_.state.board;
  ASSERT_TRUE(PassWith(DIK_U));
  ASSERT_TRUE(game_.Pass());
  ASSERT_NE(game_.state.board, turned);

  const size_t mark = Mark();
  // The board before, then offsets 3, 5, ..., 49, the last shown by the next pass.
  const std::vector<Shown> redo = Record([&] {
    ASSERT_TRUE(PassWith(DIK_R));
    ASSERT_TRUE(game_.Pass());
  });
  ASSERT_EQ(redo.size(), 25u);
  ExpectFramesEvery20Ms(redo);
  const int hx = 525, hy = 325;
  for (int d = 5; d <= 49; d += 2) {
    const size_t frame = size_t(1 + (d - 3) / 2);
    EXPECT_EQ(DifferingAroundHub(redo[frame].pixels, forward[frame].pixels, hx, hy, hx, hy), 0u) << "offset " << d;
  }
  const auto sounds = test_support::Select(platform_->Events(), EventKind::kSound, "1", mark);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].ms, redo.back().ms);
  EXPECT_EQ(game_.state.board, turned);
  EXPECT_EQ(game_.MoveCount(), 1);
  EXPECT_EQ(game_.state.selectedWheel, kWheelRight);
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(game_.state.wheelVisible[w], 1) << w;
}

TEST_F(ExtrasTest, RedoMakesACentreTurnTakenBackAgainWithItsForwardFrames) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelCentre;
  ASSERT_TRUE(game_.Pass());
  const std::vector<Shown> forward = Record([&] { ASSERT_TRUE(PassWith(DIK_SPACE)); });
  const Board turned = game_.state.board;
  ASSERT_TRUE(PassWith(DIK_U));
  ASSERT_TRUE(game_.Pass());
  const size_t mark = Mark();
  const std::vector<Shown> redo = Record([&] { ASSERT_TRUE(PassWith(DIK_R)); });
  ASSERT_EQ(redo.size(), 26u);
  ExpectFramesEvery20Ms(redo);
  const int hx = 425, hy = 325;
  for (int s = 0; s <= 48; s += 2) {
    const size_t frame = size_t(1 + s / 2);
    EXPECT_EQ(DifferingAroundHub(redo[frame].pixels, forward[frame].pixels, hx, hy, hx, hy), 0u) << "offset " << s;
  }
  EXPECT_EQ(TurnSoundsSince(mark), 1u);
  EXPECT_EQ(game_.state.board, turned);
  EXPECT_EQ(game_.MoveCount(), 1);
}

TEST_F(ExtrasTest, RedoGoesBackOverTheUndosInOrderUntilANewTurnClearsThem) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelCentre;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  const Board afterOne = game_.state.board;
  game_.state.selectedWheel = kWheelTop;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  RunOuterTurnOut();
  const Board afterTwo = game_.state.board;
  // Each key acts as it goes down, so a pass without it comes between two presses.
  const auto press = [&](int key) {
    ASSERT_TRUE(PassWith(key));
    ASSERT_TRUE(game_.Pass());
  };
  press(DIK_U);
  press(DIK_U);
  ASSERT_EQ(game_.MoveCount(), 0);
  press(DIK_R);
  EXPECT_EQ(game_.state.board, afterOne);
  press(DIK_R);
  EXPECT_EQ(game_.state.board, afterTwo);
  EXPECT_EQ(game_.MoveCount(), 2);
  // Nothing more to redo.
  size_t mark = Mark();
  press(DIK_R);
  EXPECT_EQ(game_.state.board, afterTwo);
  EXPECT_EQ(TurnSoundsSince(mark), 0u);

  // Taken back, then a new turn: what was taken back cannot be made again.
  press(DIK_U);
  game_.state.selectedWheel = kWheelCentre;
  press(DIK_SPACE);
  const Board afterNew = game_.state.board;
  mark = Mark();
  press(DIK_R);
  EXPECT_EQ(game_.state.board, afterNew);
  EXPECT_EQ(TurnSoundsSince(mark), 0u);
  EXPECT_EQ(game_.MoveCount(), 2);

  // The same with an outer turn, and R pressed while it still animates does nothing either.
  press(DIK_U);
  game_.state.selectedWheel = kWheelRight;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  ASSERT_TRUE(PassWith(DIK_R));
  RunOuterTurnOut();
  Board afterOuter = afterOne;
  board_rules::RotateRow(afterOuter, kWheelRight);
  EXPECT_EQ(game_.state.board, afterOuter);
  press(DIK_R);
  EXPECT_EQ(game_.state.board, afterOuter);
  EXPECT_EQ(game_.MoveCount(), 2);
}

TEST_F(ExtrasTest, ARedoIsCountedAsItsTurnWasAndCanEndTheLevel) {
  // Three centre turns from solved; the fourth solves it and is taken back in the same pass.
  Board board = board_rules::InitialState().board;
  for (int i = 0; i < 3; ++i) board_rules::RotateCentre(board);
  game_.state.board = board;
  game_.state.selectedWheel = kWheelCentre;
  ASSERT_TRUE(game_.Pass());
  Hold(DIK_SPACE);
  Hold(DIK_U);
  ASSERT_TRUE(game_.Pass());
  Release(DIK_SPACE);
  Release(DIK_U);
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.level, 1);
  ASSERT_EQ(game_.state.board, board);
  ASSERT_TRUE(PassWith(DIK_R));
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.level, 2);
}

// ---- The help panel ----

TEST_F(ExtrasTest, F1OpensThePanelOverTheScreenAndF1ClosesIt) {
  const auto panelShown = [&] {
    const auto frames = Record([&] { ASSERT_TRUE(game_.Pass()); });
    return !frames.empty() && At(frames.back().pixels, kPanelProbeX, kPanelProbeY) == kPanelGround;
  };
  EXPECT_FALSE(panelShown());
  // Held for several passes it opens once.
  Hold(DIK_F1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game_.Pass());
  Release(DIK_F1);
  EXPECT_TRUE(game_.helpOpen);
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(panelShown());
  ASSERT_TRUE(PassWith(DIK_F1));
  EXPECT_FALSE(game_.helpOpen);
  EXPECT_FALSE(panelShown());
}

TEST_F(ExtrasTest, EscClosesTheOpenPanelAndMustBeLetGoBeforeItEndsTheGame) {
  ASSERT_TRUE(PassWith(DIK_F1));
  Hold(DIK_ESCAPE);
  EXPECT_TRUE(game_.Pass()) << "Esc closed the panel instead";
  EXPECT_FALSE(game_.helpOpen);
  EXPECT_TRUE(game_.Pass()) << "the same Esc, still held";
  Release(DIK_ESCAPE);
  EXPECT_TRUE(game_.Pass());
  EXPECT_FALSE(PassWith(DIK_ESCAPE)) << "a new Esc ends the game";
}

TEST_F(ExtrasTest, BeneathTheOpenPanelATurnUnderWayGoesOnAndEveryFrameShowsIt) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelRight;
  const Board before = game_.state.board;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  // The panel opens while the outer turn animates, one frame a pass; the keys of the game do nothing now.
  ASSERT_TRUE(PassWith(DIK_F1));
  const auto frames = Record([&] {
    ASSERT_TRUE(PassWith(DIK_SPACE));
    RunOuterTurnOut();
    ASSERT_TRUE(PassWith(DIK_U));
    ASSERT_TRUE(game_.Pass());
  });
  EXPECT_TRUE(game_.helpOpen);
  EXPECT_EQ(game_.MoveCount(), 1);
  Board turned = before;
  board_rules::RotateRow(turned, kWheelRight);
  EXPECT_EQ(game_.state.board, turned);
  ASSERT_GT(frames.size(), 20u);
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_EQ(At(frames[i].pixels, kPanelProbeX, kPanelProbeY), kPanelGround) << "frame " << i;
}

TEST_F(ExtrasTest, BeneathTheOpenPanelAnUndoAskedForBeforeItOpenedTakesTheTurnBack) {
  game_.state.board = MixedBoard();
  game_.state.selectedWheel = kWheelRight;
  const Board before = game_.state.board;
  ASSERT_TRUE(PassWith(DIK_SPACE));
  ASSERT_TRUE(PassWith(DIK_U));
  ASSERT_TRUE(PassWith(DIK_F1));
  RunOuterTurnOut();
  ASSERT_TRUE(game_.Pass());
  EXPECT_TRUE(game_.helpOpen);
  EXPECT_EQ(game_.state.board, before);
  EXPECT_EQ(game_.MoveCount(), 0);
}

TEST_F(ExtrasTest, ThePanelShowsTheMoveCount) {
  ASSERT_TRUE(PassWith(DIK_F1));
  const auto panelWith = [&](int32_t moves) {
    game_.turnsThisLevel.assign(size_t(moves), {});
    const auto frames = Record([&] { ASSERT_TRUE(game_.Pass()); });
    return frames.back().pixels;
  };
  const auto none = panelWith(0), none2 = panelWith(0), three = panelWith(3);
  // The moves line (y 434 to 456 on the panel's left half) is all that changes.
  size_t inLine = 0, elsewhere = 0;
  for (int y = 80; y < 528; ++y)
    for (int x = 94; x < 706; ++x) {
      const bool differs = At(none2, x, y) != At(three, x, y);
      if (!differs) continue;
      (y >= 434 && y < 456 && x < 400 ? inLine : elsewhere)++;
    }
  EXPECT_GT(inLine, 10u);
  EXPECT_EQ(elsewhere, 0u);
  EXPECT_EQ(DifferingAroundHub(none, none2, 300, 300, 0, 0, 200), 0u) << "the same count, the same panel";
}

// With a controller plugged in, the keys whose work a button does name it too: the arrows, Space, H, U,
// F1 and Esc, in both languages; nothing else of the panel changes, and with the controller gone the
// panel is as before. Plugged in while the panel is open, it shows at the next frame.
TEST_F(ExtrasTest, WithAGamepadPluggedInThePanelNamesItsButtonsBesideTheirKeys) {
  // The panel's key lines, 18 pixels apart from y 184; the key column from x 126 to the values at 290.
  constexpr int kFirstKeyLine = 184, kKeyLines = 10, kKeyColumn = 126, kKeyColumnEnd = 290;
  const std::vector<int> kWithButton = {0, 1, 2, 3, 6, 9};
  ASSERT_TRUE(PassWith(DIK_F1));
  for (texts::Language language : {texts::Language::kGerman, texts::Language::kEnglish}) {
    SCOPED_TRACE(language == texts::Language::kGerman ? "German" : "English");
    game_.UseLanguage(language);
    const auto panelNow = [&] {
      const auto frames = Record([&] { ASSERT_TRUE(game_.Pass()); });
      return frames.empty() ? std::vector<uint16_t>() : frames.back().pixels;
    };
    platform_->gamepad = false;
    const auto keysOnly = panelNow();
    platform_->gamepad = true;
    const auto withPad = panelNow();
    platform_->gamepad = false;
    const auto padGone = panelNow();
    ASSERT_FALSE(keysOnly.empty() || withPad.empty() || padGone.empty());
    // Within the panel's border: the level line below it changes its colour every frame.
    const auto forEachPanelPixel = [](auto&& visit) {
      for (int y = 80; y < 528; ++y)
        for (int x = 94; x < 706; ++x) visit(x, y);
    };
    size_t stayed = 0;
    forEachPanelPixel([&](int x, int y) { stayed += At(keysOnly, x, y) != At(padGone, x, y); });
    EXPECT_EQ(stayed, 0u) << "the controller's names stayed after it went";

    std::vector<size_t> perLine(kKeyLines, 0);
    size_t elsewhere = 0;
    forEachPanelPixel([&](int x, int y) {
        if (At(keysOnly, x, y) == At(withPad, x, y)) return;
        const int line = (y - kFirstKeyLine) / 18;
        if (y >= kFirstKeyLine && line < kKeyLines && x >= kKeyColumn && x < kKeyColumnEnd) ++perLine[size_t(line)];
        else ++elsewhere;
    });
    EXPECT_EQ(elsewhere, 0u) << "outside the key column";
    for (int line = 0; line < kKeyLines; ++line) {
      const bool named = std::find(kWithButton.begin(), kWithButton.end(), line) != kWithButton.end();
      // The longer name covers more of the panel's ground.
      const auto inked = [&](const std::vector<uint16_t>& frame) {
        size_t n = 0;
        for (int y = kFirstKeyLine + 18 * line; y < kFirstKeyLine + 18 * (line + 1); ++y)
          for (int x = kKeyColumn; x < kKeyColumnEnd; ++x) n += At(frame, x, y) != kPanelGround;
        return n;
      };
      if (named) EXPECT_GT(inked(withPad), inked(keysOnly) + 20) << "key line " << line << " names no button";
      else EXPECT_EQ(perLine[size_t(line)], 0u) << "key line " << line << " has no button to name";
    }
  }
}

TEST(HelpPanelPathTest, IsShownInTheGamesEncodingAndKeepsItsEnd) {
  const struct {
    std::string path, shown;
  } cases[] = {
      {"/home/p/.local/share/kolorundell/Kolorundell.txt", "/home/p/.local/share/kolorundell/Kolorundell.txt"},
      {"/home/j\xC3\xBCrgen/Spiele/IMG/Kolorundell.txt", "/home/j\xFCrgen/Spiele/IMG/Kolorundell.txt"},
      {"/home/\xC3\x9F\xC2\xA0x", "/home/\xDF\xA0x"},
      {"/home/\xE2\x82\xAC/x", "/home/?/x"},         // the euro sign: three bytes, one '?'
      {"/home/\xF0\x9F\x98\x80/x", "/home/?/x"},     // beyond the first plane
      {"/home/\xC2\x85/x", "/home/?/x"},               // a control character of Latin-1
      {"/home/\xFC/x", "/home/?/x"},                    // a stray byte, no UTF-8 at all
      {"/home/\xC3", "/home/?"},                        // cut off after its lead byte
      {std::string(60, 'a') + "/" + std::string(20, 'b') + "/Kolorundell.txt",
       "..." + std::string(32, 'a') + "/" + std::string(20, 'b') + "/Kolorundell.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(help_panel::DrawablePath(c.path), c.shown);
    EXPECT_LE(help_panel::DrawablePath(c.path).size(), help_panel::kMaxPathChars);
  }
}

// ---- The best level's record ----

struct RecordCase {
  const char* name;
  std::optional<std::string> file;  // none: no record file
  int32_t best;                     // what the game takes from it
  std::string afterFirstLevel;      // the file once the first level has begun
};

class BestLevelTest : public ExtrasTest, public ::testing::WithParamInterface<RecordCase> {
 protected:
  void PrepareFolder(const std::string& dir) override {
    if (GetParam().file) std::ofstream(dir + best_level::kFileName, std::ios::binary) << *GetParam().file;
  }
};

TEST_P(BestLevelTest, IsReadAtTheStartAndAMissingOrDamagedOneIsRewrittenAsLevelOne) {
  EXPECT_EQ(game_.bestLevel, GetParam().best);
  EXPECT_EQ(RecordFile(), GetParam().afterFirstLevel);
  // A damaged record (every file here that gives level 1) is told on stderr at the start; a missing one
  // is no fault: there is no record before the first game.
  if (GetParam().file) std::ofstream(dir_ + best_level::kFileName, std::ios::binary) << *GetParam().file;
  Game next;
  testing::internal::CaptureStderr();
  next.ReadBestLevel();
  const bool damaged = GetParam().file && GetParam().best == 1;
  const std::string why = GetParam().file && GetParam().file->size() > best_level::kMaxFileBytes
                              ? "damaged: longer than 64 bytes"
                              : "damaged";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            damaged ? "kolorundell: cannot read the best level from " + dir_ + best_level::kFileName + ": " + why + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BestLevelTest,
    ::testing::Values(RecordCase{"missing", std::nullopt, 1, "1\r\n"},
                      // A good record above the new level stays as it is, line end and all.
                      RecordCase{"good", "7\r\n", 7, "7\r\n"}, RecordCase{"lf", "12\n", 12, "12\n"},
                      RecordCase{"no_line_end", "3", 3, "3"}, RecordCase{"largest", "2147483647\r\n", 2147483647, "2147483647\r\n"},
                      RecordCase{"empty", "", 1, "1\r\n"}, RecordCase{"letters", "seven\r\n", 1, "1\r\n"},
                      RecordCase{"zero", "0\r\n", 1, "1\r\n"}, RecordCase{"negative", "-4\r\n", 1, "1\r\n"},
                      RecordCase{"too_large", "2147483648\r\n", 1, "1\r\n"}, RecordCase{"space", "5 \r\n", 1, "1\r\n"},
                      RecordCase{"two_lines", "5\r\n6\r\n", 1, "1\r\n"}, RecordCase{"bare_cr", "5\r", 1, "1\r\n"},
                      RecordCase{"long", std::string(100, '9'), 1, "1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class BestLevelRisesTest : public ExtrasTest {
 protected:
  void PrepareFolder(const std::string& dir) override {
    std::ofstream(dir + best_level::kFileName, std::ios::binary) << "1\n";
  }
  void SolveWithACentreTurn() {
    Board b = board_rules::InitialState().board;
    for (int i = 0; i < 3; ++i) board_rules::RotateCentre(b);
    game_.state.board = b;
    game_.state.selectedWheel = kWheelCentre;
    ASSERT_TRUE(PassWith(DIK_SPACE));
    ASSERT_TRUE(game_.Pass());
    ASSERT_TRUE(game_.Pass());
  }
};

TEST_F(BestLevelRisesTest, ANewLevelPastTheBestIsWrittenAndReadByTheNextStart) {
  EXPECT_EQ(RecordFile(), "1\n") << "level 1 is no new best";
  ASSERT_NO_FATAL_FAILURE(SolveWithACentreTurn());
  ASSERT_EQ(game_.state.level, 2);
  EXPECT_EQ(game_.bestLevel, 2);
  EXPECT_EQ(RecordFile(), "2\r\n");
  // A loaded lower level leaves the best as it is; the next start reads it.
  game_.state.level = 1;
  game_.SaveGame();
  game_.LoadGame();
  EXPECT_EQ(game_.bestLevel, 2);
  Game next;
  game_files::SetProgramFolder(dir_);
  next.StartUp();
  EXPECT_EQ(next.bestLevel, 2);
}

TEST_F(BestLevelRisesTest, ARecordThatCannotBeWrittenIsTriedAgainAtTheNextLevel) {
  platform_->FailStep("rename");
  testing::internal::CaptureStderr();
  ASSERT_NO_FATAL_FAILURE(SolveWithACentreTurn());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kolorundell: cannot write the best level to " + dir_ + best_level::kFileName + ": replacing the old file failed\n");
  EXPECT_EQ(game_.bestLevel, 2);
  EXPECT_EQ(RecordFile(), "1\n");
  EXPECT_TRUE(game_.bestLevelToWrite);
}

// A record that is there but cannot be read: told at the start, and each write that fails is told too.
TEST_F(BestLevelRisesTest, ARecordThatCannotBeReadOrWrittenIsToldOnStderr) {
  const std::string path = dir_ + best_level::kFileName;
  fs::remove(path);
  fs::create_directory(path);
  Game next;
  testing::internal::CaptureStderr();
  next.ReadBestLevel();
  next.state.level = 4;
  next.NoteLevelReached();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kolorundell: cannot read the best level from " + path + ": Is a directory\n"
            "kolorundell: cannot write the best level to " + path + ": replacing the old file: Is a directory\n");
  EXPECT_EQ(next.bestLevel, 4);
  EXPECT_TRUE(fs::is_directory(path));
}

// Two games sharing one folder, each with the record it read at its start: every new level either of
// them reaches reads the file again, so the record only ever rises, and a game behind learns of it.
TEST_F(BestLevelRisesTest, TwoGamesSharingTheFolderNeverMakeTheRecordGoDown) {
  Game other;
  other.ReadBestLevel();
  ASSERT_EQ(other.bestLevel, 1);
  ASSERT_EQ(game_.bestLevel, 1);
  const struct {
    Game* game;
    int32_t level;      // the new level it reaches
    const char* file;   // the record afterwards
    int32_t best;       // what that game then takes for the best level
  } kSteps[] = {
      {&other, 7, "7\r\n", 7},
      {&game_, 3, "7\r\n", 7},  // behind the other: the record stays
      {&game_, 9, "9\r\n", 9},
      {&other, 8, "9\r\n", 9},
      {&other, 9, "9\r\n", 9},  // level with it: nothing to write
      {&other, 12, "12\r\n", 12},
      {&game_, 10, "12\r\n", 12},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE((step.game == &game_ ? "this game reaches " : "the other reaches ") + std::to_string(step.level));
    step.game->state.level = step.level;
    step.game->NoteLevelReached();
    EXPECT_EQ(RecordFile(), step.file);
    EXPECT_EQ(step.game->bestLevel, step.best);
    EXPECT_FALSE(step.game->bestLevelToWrite);
  }
}

// ---- English ----

class EnglishTest : public ExtrasTest {
 protected:
  texts::Language Language() const override { return texts::Language::kEnglish; }
};

TEST_F(EnglishTest, TheTextsAreEnglishAndTheRestOfTheFrameIsAsInGerman) {
  // The same seed in German: the same board, the same random colours, other texts.
  // The third frame is the first of play: the second shows the first level's scramble once more.
  const std::vector<uint16_t> english = Record([&] {
                                          ASSERT_TRUE(game_.Pass());
                                          ASSERT_TRUE(game_.Pass());
                                        }).back().pixels;
  std::vector<uint16_t> german;
  {
    Game other;
    auto& p = test_support::FreshPlatform();
    p.SetSeed(Seed());
    game_files::SetProgramFolder(test_support::FreshProgramDir());
    other.StartUp();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(other.Pass());
    german = p.VisibleFrame();
    platform::Install(platform_.get());
  }
  size_t board = 0, controls = 0, credits = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      if (At(english, x, y) == At(german, x, y)) continue;
      // The board: its top wheel reaches up beside the control lines, which end short of it.
      if ((x >= 340 && x < 610 && y >= 140 && y < 510) || (x >= 240 && x < 340 && y >= 280 && y < 510)) {
        if (board++ == 0) ADD_FAILURE() << "first board difference at " << x << ", " << y;
      }
      else if (x < 330 && y >= 170 && y < 280) ++controls;
      else if (y >= 550) ++credits;
    }
  EXPECT_EQ(board, 0u);
  EXPECT_GT(controls, 100u);
  EXPECT_GT(credits, 100u);
}

TEST_F(EnglishTest, NoticesAndTheFarewellAreEnglish) {
  game_.LoadGame();
  EXPECT_EQ(game_.noticeText, texts::kEnglish.noSave);
  const size_t mark = Mark();
  EXPECT_THROW(game_.End(), test_support::ProgramEnded);
  const auto messages = test_support::Select(platform_->Events(), EventKind::kMessage, {}, mark);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].detail,
            "\"Kolorundell V1.5    by the Kolorundell workshop\" \"Thanks for playing! More free games at "
            "www.kolorundell.example\"");
}

TEST(EnglishTextsTest, EveryTextIsThereAndDiffersFromTheGerman) {
  const char* const* german = &texts::kGerman.authorNotice;
  const char* const* english = &texts::kEnglish.authorNotice;
  constexpr size_t kCount = sizeof(texts::Texts) / sizeof(const char*);
  for (size_t i = 0; i < kCount; ++i) {
    ASSERT_NE(english[i], nullptr) << i;
    // The farewell caption names the program and its version in both.
    if (std::string(german[i]) == "Kolorundell V1.5    ") continue;
    EXPECT_STRNE(english[i], german[i]) << i;
  }
}

TEST(HeadlessDriverLanguageTest, TakesLangAndRefusesOtherLanguages) {
  test_support::HeadlessRun run;
  run.keys = "1500 down Esc\n";
  run.language = "en";
  const auto english = test_support::RunHeadless(run);
  EXPECT_EQ(english.exitStatus, 0) << english.stderrText;
  const auto farewell = english.Of(EventKind::kMessage);
  ASSERT_EQ(farewell.size(), 1u);
  EXPECT_NE(farewell[0].detail.find("Thanks for playing!"), std::string::npos) << farewell[0].detail;

  run.language = "fr";
  const auto wrong = test_support::RunHeadless(run);
  EXPECT_EQ(wrong.exitStatus, 2);
  EXPECT_NE(wrong.stderrText.find("--lang takes en or de"), std::string::npos) << wrong.stderrText;
}

}  // namespace
