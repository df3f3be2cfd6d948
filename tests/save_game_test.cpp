// Saving and loading in the running game: pacing, refused files, failing saves that keep the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "game/texts.h"
#include "media/formats/bmp_file.h"
#include "media/files.h"
#include "media/storage/game_files.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "tests/support/child_and_files.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_runtime.h"

namespace fs = std::filesystem;

namespace {

using platform::HeadlessPlatform;
using test_support::EventKind;
using test_support::InChild;
using test_support::ReadBytes;

using test_support::kPacedStepMs;
using test_support::kPacedSteps;
using test_support::kPacingMs;

bool SameState(const GameState& a, const GameState& b) {
  return a.board == b.board && a.selectedWheel == b.selectedWheel && a.level == b.level &&
         a.solvedCount == b.solvedCount && a.solvedFrames == b.solvedFrames && a.turnStep == b.turnStep &&
         a.wheelVisible == b.wheelVisible && a.centreX == b.centreX && a.centreY == b.centreY &&
         a.scrambleStep == b.scrambleStep && a.lastScramblePick == b.lastScramblePick &&
         a.hubTable.hubX == b.hubTable.hubX && a.hubTable.hubY == b.hubTable.hubY;
}

// Limits the size of the files this process writes to `bytes`: a write beyond it fails instead of ending
// the process with SIGXFSZ. For a child process, as the limit stays.
bool LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit fsize;
  getrlimit(RLIMIT_FSIZE, &fsize);
  fsize.rlim_cur = bytes;
  return setrlimit(RLIMIT_FSIZE, &fsize) == 0;
}

// Rows of four distinct colours: no wheel is solved, and a turn of any row shows.
void SetDistinctRows(GameState& s) {
  for (size_t w = 1; w <= 4; ++w)
    for (size_t c = 1; c <= 4; ++c) s.board[w][c] = int32_t((w + c) % 4 + 1);
}

// A started game past its first pass (the first level's scramble), in a program folder of its own.
class SaveGameTest : public test_support::StartedGameTest {
 protected:
  uint32_t Seed() const override { return 11; }

  std::string SavePath() const { return dir_ + save_format::kFileName; }
  std::string SaveBytes() const { return ReadBytes(SavePath()); }
  void PutSave(const std::string& bytes) { std::ofstream(SavePath(), std::ios::binary) << bytes; }
  // Files beside the save that a save left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ + "IMG")) {
      const std::string n = e.path().filename().string();
      if (n.starts_with("Kolorundell.txt") && n != "Kolorundell.txt") names.push_back(n);
    }
    return names;
  }
  int TurnSounds() const { return Sounds(SOUND_TURN); }
  void FinishAnimation() {
    for (int i = 0; i < 100 && game_.state.turnStep != 0; ++i) ASSERT_TRUE(game_.Pass());
    ASSERT_EQ(game_.state.turnStep, 0);
  }

  // What a call took: virtual milliseconds, turn sounds and presented frames.
  struct Cost {
    uint32_t ms;
    int sounds;
    uint32_t frames;
  };
  Cost Measure(void (Game::*action)()) {
    const uint32_t t = platform_->Now();
    const int s = TurnSounds();
    const uint32_t f = platform_->FramesPresented();
    (game_.*action)();
    return {platform_->Now() - t, TurnSounds() - s, platform_->FramesPresented() - f};
  }
  // The one line on stderr of a failed save or load: the save's path and `reason`.
  std::string FailureLine(const char* doing, const std::string& reason) const {
    return "kolorundell: cannot " + std::string(doing) + " " + SavePath() + ": " + reason + "\n";
  }
  // A load that leaves the position `before` as it was, plays no turn sound, shows `notice` and tells
  // `reason` on stderr; what it took. The old notice is cleared first, so the load's own shows. `before`
  // is a copy: the game's own state would always equal itself.
  Cost RefusedLoad(const GameState before, const char* notice, const std::string& reason) {
    game_.noticeText.clear();
    testing::internal::CaptureStderr();
    const Cost cost = Measure(&Game::LoadGame);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), FailureLine("load the game from", reason));
    EXPECT_TRUE(SameState(game_.state, before));
    EXPECT_EQ(game_.noticeText, notice);
    EXPECT_EQ(cost.sounds, 0);
    return cost;
  }

  // A position unlike the start: distinct rows, moved hubs, wheel 3, level 17.
  void SetOddPosition() {
    SetDistinctRows(game_.state);
    game_.state.hubTable.hubX[2] = -7;
    game_.state.hubTable.hubY[4] = 2147483647;
    game_.state.hubTable.hubX[5] = -2147483647 - 1;
    game_.state.selectedWheel = 3;
    game_.state.level = 17;
  }
};

TEST_F(SaveGameTest, SaveWritesTheExampleWith21PacedStepsAndNoFrames) {
  const GameState solved = board_rules::InitialState();
  game_.state.board = solved.board;
  game_.state.hubTable = solved.hubTable;
  game_.state.selectedWheel = 5;
  game_.state.level = 1;
  const GameState before = game_.state;

  const Cost cost = Measure(&Game::SaveGame);
  EXPECT_EQ(cost.ms, kPacingMs);
  EXPECT_EQ(cost.sounds, kPacedSteps);
  EXPECT_EQ(cost.frames, 0u);
  EXPECT_EQ(SaveBytes(),
            "1\r\n1\r\n1\r\n1\r\n2\r\n2\r\n2\r\n2\r\n3\r\n3\r\n3\r\n3\r\n4\r\n4\r\n4\r\n4\r\n"
            "425\r\n225\r\n525\r\n325\r\n425\r\n425\r\n325\r\n325\r\n425\r\n325\r\n5\r\n1\r\n");
  EXPECT_EQ(SaveBytes().size(), 104u);
  EXPECT_TRUE(SameState(game_.state, before));
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_TRUE(game_.noticeText.empty());
}

TEST_F(SaveGameTest, RoundTripGivesThePositionBackAndTheSameBytes) {
  SetOddPosition();
  const GameState saved = game_.state;
  game_.SaveGame();
  const std::string first = SaveBytes();
  ASSERT_EQ(first, save_format::FileText(save_format::ValuesOf(saved)));

  // Play on: other cells, hubs, selection and level; and the variables a load must not touch.
  game_.state = board_rules::InitialState();
  game_.state.level = 4;
  game_.state.solvedCount = 16;
  game_.state.solvedFrames = 1;
  game_.state.turnStep = 13;
  game_.state.wheelVisible = {0, 1, 0, 1, 1};
  game_.state.board[5] = {9, 8, 7, 6, 5, 4};
  for (size_t w = 1; w <= 4; ++w) game_.state.board[w][5] = int32_t(40 + w);
  game_.state.scrambleStep = 3;
  game_.state.lastScramblePick = 2;
  GameState expected = game_.state;
  expected.board = saved.board;
  for (size_t w = 1; w <= 5; ++w) expected.board[w][5] = game_.state.board[w][5];
  expected.board[5] = game_.state.board[5];
  expected.hubTable = saved.hubTable;
  expected.selectedWheel = saved.selectedWheel;
  expected.level = saved.level;

  const Cost cost = Measure(&Game::LoadGame);
  EXPECT_EQ(cost.ms, kPacingMs);
  EXPECT_EQ(cost.sounds, kPacedSteps);
  EXPECT_EQ(cost.frames, 0u);
  EXPECT_TRUE(SameState(game_.state, expected));
  EXPECT_TRUE(game_.noticeText.empty());

  game_.SaveGame();
  EXPECT_EQ(SaveBytes(), first);
}

// Every level the game reaches saves into a file it loads back: the first, the highest, and the highest
// solved, which is scrambled again as itself rather than rising past what a save may hold.
TEST_F(SaveGameTest, EveryLevelTheGameReachesSavesAndLoadsBack) {
  const auto roundTrip = [&] {
    const save_format::Values saved = save_format::ValuesOf(game_.state);
    game_.SaveGame();
    ASSERT_TRUE(game_.noticeText.empty());
    const std::string bytes = SaveBytes();
    game_.state.level = 5;
    game_.state.selectedWheel = kWheelTop;
    game_.LoadGame();
    EXPECT_TRUE(game_.noticeText.empty()) << game_.noticeText;
    EXPECT_EQ(save_format::ValuesOf(game_.state), saved);
    game_.SaveGame();
    EXPECT_EQ(SaveBytes(), bytes);
  };
  {
    SCOPED_TRACE("level 1");
    ASSERT_EQ(game_.state.level, 1);
    roundTrip();
  }
  {
    SCOPED_TRACE("level 9999");
    game_.state.level = save_format::kMaxLevel;
    roundTrip();
  }
  SCOPED_TRACE("level 9999 solved");
  // One centre turn from solved, then that turn: the second pass after it ends the level.
  game_.state.board = board_rules::InitialState().board;
  for (int i = 0; i < 3; ++i) board_rules::RotateCentre(game_.state.board);
  game_.state.selectedWheel = kWheelCentre;
  const int sounds = TurnSounds();
  PassWith(DIK_SPACE);
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  // The turn, then the scramble's 10,000 turns: it was scrambled as level 9999, and stays that level.
  EXPECT_EQ(TurnSounds() - sounds, 1 + save_format::kMaxLevel + 1);
  EXPECT_EQ(game_.state.level, save_format::kMaxLevel);
  roundTrip();
}

TEST_F(SaveGameTest, AFileWithLfLineEndsLoadsTheSame) {
  SetOddPosition();
  const GameState saved = game_.state;
  std::string lf;
  for (int32_t v : save_format::ValuesOf(saved)) lf += std::to_string(v) + "\n";
  PutSave(lf);
  game_.state = board_rules::InitialState();
  game_.LoadGame();
  EXPECT_EQ(save_format::ValuesOf(game_.state), save_format::ValuesOf(saved));
}

TEST_F(SaveGameTest, RefusedFilesChangeNothingAndSayTheSaveIsDamaged) {
  const std::string good = save_format::FileText(save_format::ValuesOf(game_.state));
  auto withLine = [&](int index, const std::string& text) {
    std::string s;
    const auto v = save_format::ValuesOf(game_.state);
    for (size_t i = 0; i < v.size(); ++i) s += (int(i) == index ? text : std::to_string(v[i])) + "\r\n";
    return s;
  };
  std::string bareCr = good;
  for (char& c : bareCr)
    if (c == '\n') c = '\r';
  const std::string half = good.substr(0, good.size() / 2);
  const std::string halfLines = std::to_string(std::count(half.begin(), half.end(), '\n'));
  // Each with what stderr says of it: the line and the fault, or the file's size.
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } kCases[] = {
      {"empty", "", "damaged: only 0 of 28 lines"},
      {"short", half, "damaged: only " + halfLines + " of 28 lines"},
      {"bare CR", bareCr, "damaged: only 0 of 28 lines"},
      {"space", withLine(3, " 2"), "damaged: line 4: not a number"},
      {"plus", withLine(16, "+425"), "damaged: line 17: not a number"},
      {"letters", withLine(20, "vier"), "damaged: line 21: not a number"},
      {"overflow", withLine(17, "4294967296"), "damaged: line 18: overflow"},
      {"cell out of range", withLine(12, "7"), "damaged: line 13: out of range"},
      {"wheel out of range", withLine(26, "9"), "damaged: line 27: out of range"},
      {"level out of range", withLine(27, "-3"), "damaged: line 28: out of range"},
      {"level above the highest", withLine(27, "10000"), "damaged: line 28: out of range"},
      {"level that would scramble for years", withLine(27, "2147483646"), "damaged: line 28: out of range"},
      {"NUL", withLine(1, std::string("\0", 1)), "damaged: line 2: not a number"},
      {"overlong line", withLine(18, "0000000000325"), "damaged: line 19: line too long"},
      {"larger than any save", good + std::string(5000, '\n'), "damaged: longer than 4096 bytes"},
  };
  SetOddPosition();
  const GameState before = game_.state;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PutSave(c.bytes);
    const Cost cost = RefusedLoad(before, texts::kDamagedSave, c.reason);
    EXPECT_EQ(game_.noticeUntilMs, platform_->Now() + 3000);
    EXPECT_EQ(cost.ms, 0u);
  }
  EXPECT_TRUE(game_.Pass());
}

// A save that is there and may be intact, but cannot be read, is not called damaged: the notice says
// it could not be read, and stderr says why in the system's words.
TEST_F(SaveGameTest, ASaveThatCannotBeReadIsNotCalledDamaged) {
  const std::string good = save_format::FileText(save_format::ValuesOf(game_.state));
  const std::string elsewhere = dir_ + "elsewhere";
  const struct {
    const char* name;
    std::function<void()> make;
    std::string reason;
  } kCases[] = {
      {"a folder in the file's place", [&] { fs::create_directory(SavePath()); }, "Is a directory"},
      {"a link to a folder",
       [&] {
         fs::create_directory(elsewhere);
         fs::create_symlink(elsewhere, SavePath());
       },
       "Is a directory"},
      {"a link to itself", [&] { fs::create_symlink(SavePath(), SavePath()); }, "Too many levels of symbolic links"},
      {"a loop of two links",
       [&] {
         fs::create_symlink(SavePath(), elsewhere);
         fs::create_symlink(elsewhere, SavePath());
       },
       "Too many levels of symbolic links"},
  };
  SetOddPosition();
  const GameState before = game_.state;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SavePath());
    fs::remove_all(elsewhere);
    c.make();
    RefusedLoad(before, texts::kUnreadableSave, c.reason);
  }

  // A good save its player may not read. Root reads whatever it likes: the load then runs as another user.
  fs::remove_all(SavePath());
  fs::remove_all(elsewhere);
  PutSave(good);
  const int code = InChild([&] {
    fs::permissions(SavePath(), fs::perms::owner_write);
    if (geteuid() == 0) {
      fs::permissions(dir_, fs::perms::all);
      fs::permissions(dir_ + "IMG", fs::perms::all);
      if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
    }
    testing::internal::CaptureStderr();
    game_.LoadGame();
    const std::string said = testing::internal::GetCapturedStderr();
    if (said != FailureLine("load the game from", "Permission denied")) return 2;
    if (game_.noticeText != texts::kUnreadableSave) return 3;
    return SameState(game_.state, before) ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(SaveGameTest, AFifoInTheSavesPlaceIsRefusedWithoutWaiting) {
  fs::remove(SavePath());
  ASSERT_EQ(mkfifo(SavePath().c_str(), 0644), 0);
  SetOddPosition();
  const GameState before = game_.state;
  // In a child with an alarm: a load that waited for a writer would be ended by it instead of hanging.
  const int code = InChild([&] {
    alarm(10);
    testing::internal::CaptureStderr();
    const Cost cost = Measure(&Game::LoadGame);
    if (testing::internal::GetCapturedStderr() != FailureLine("load the game from", "a FIFO, not a regular file")) return 5;
    if (game_.noticeText != texts::kUnreadableSave) return 2;
    if (!SameState(game_.state, before) || cost.ms != 0 || cost.sounds != 0) return 3;
    // Esc is read again at the next pass.
    Hold(DIK_ESCAPE);
    return game_.Pass() ? 4 : 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(SaveGameTest, LoadWithoutASaveSaysSoAndTheGameGoesOn) {
  ASSERT_FALSE(fs::exists(SavePath()));
  const GameState before = game_.state;
  const Cost cost = RefusedLoad(before, texts::kNoSave, "No such file or directory");
  EXPECT_EQ(game_.noticeUntilMs, platform_->Now() + 3000);
  EXPECT_EQ(cost.ms, 0u);
  EXPECT_TRUE(game_.Pass());
}

TEST_F(SaveGameTest, HeldKeysSaveAndLoadOncePerPass) {
  for (int key : {DIK_S, DIK_L}) {
    SCOPED_TRACE(key == DIK_S ? "S" : "L");
    Hold(key);
    for (int pass = 1; pass <= 3; ++pass) {
      const int sounds = TurnSounds();
      const uint32_t t = platform_->Now();
      ASSERT_TRUE(game_.Pass());
      EXPECT_EQ(TurnSounds() - sounds, kPacedSteps);
      // One presented frame, shown at once after the long step before it, and the pacing.
      EXPECT_EQ(platform_->Now() - t, kPacingMs);
    }
    Release(key);
  }
}

TEST_F(SaveGameTest, ASaveDuringAnOuterTurnStoresTheBoardBeforeTheTurn) {
  SetDistinctRows(game_.state);
  game_.state.selectedWheel = 2;
  const Board beforeTurn = game_.state.board;
  PassWith(DIK_SPACE);
  ASSERT_NE(game_.state.turnStep, 0);
  PassWith(DIK_S);
  ASSERT_NE(game_.state.turnStep, 0) << "the animation ended before the save";
  const std::string saved = SaveBytes();
  FinishAnimation();

  Board turned = beforeTurn;
  board_rules::RotateRow(turned, 2);
  EXPECT_EQ(game_.state.board, turned);
  GameState fromFile = game_.state;
  fromFile.board = beforeTurn;
  EXPECT_EQ(saved, save_format::FileText(save_format::ValuesOf(fromFile)));

  game_.LoadGame();
  for (size_t w = 1; w <= 4; ++w)
    for (size_t c = 1; c <= 4; ++c) EXPECT_EQ(game_.state.board[w][c], beforeTurn[w][c]) << w << "," << c;
}

TEST_F(SaveGameTest, ALoadDuringAnOuterTurnFinishesOnTheLoadedBoard) {
  // The saved position has wheel 3 selected, so the running animation ends by turning wheel 3.
  SetDistinctRows(game_.state);
  game_.state.selectedWheel = 3;
  const GameState saved = game_.state;
  game_.SaveGame();

  game_.state.board = board_rules::InitialState().board;
  board_rules::RotateCentre(game_.state.board);
  game_.state.selectedWheel = 2;
  PassWith(DIK_SPACE);
  const int32_t stepBefore = game_.state.turnStep;
  ASSERT_NE(stepBefore, 0);
  PassWith(DIK_L);
  EXPECT_GT(game_.state.turnStep, stepBefore) << "the load must not stop the animation";
  EXPECT_EQ(game_.state.selectedWheel, 3);
  FinishAnimation();

  Board expected = saved.board;
  board_rules::RotateRow(expected, 3);
  for (size_t w = 1; w <= 4; ++w)
    for (size_t c = 1; c <= 4; ++c) EXPECT_EQ(game_.state.board[w][c], expected[w][c]) << w << "," << c;
}

TEST_F(SaveGameTest, TheNoticeLastsAboutThreeSeconds) {
  game_.ShowNotice(texts::kSaveFailed);
  EXPECT_EQ(game_.noticeText, texts::kSaveFailed);
  EXPECT_EQ(game_.noticeUntilMs, platform_->Now() + 3000);
  DelayMs(2990);
  game_.DrawNotice();
  EXPECT_EQ(game_.noticeText, texts::kSaveFailed);
  DelayMs(10);
  game_.DrawNotice();
  EXPECT_TRUE(game_.noticeText.empty());
}

// A rectangle of the screen, from (x0, y0) up to (x1, y1) exclusive.
struct Area {
  int x0, y0, x1, y1;
};
// Where the notice stands (the progress line's place; the banner ends above it).
constexpr Area kNoticeArea{220, 118, 700, 145};
// Where the control lines stand, to tell that the scene draws its texts at all.
constexpr Area kControlLinesArea{10, 170, 200, 280};

// How many pixels of `area` are yellow, as `isYellow(x, y)` tells.
template <typename IsYellow>
int YellowPixels(const Area& area, IsYellow isYellow) {
  int n = 0;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) n += isYellow(x, y) ? 1 : 0;
  return n;
}
// Yellow pixels of `area` in a frame `width` pixels wide.
int FramePixels(const std::vector<uint16_t>& frame, int width, const Area& area) {
  return YellowPixels(area, [&](int x, int y) { return frame[size_t(y * width + x)] == 0xFFE0; });
}

TEST_F(SaveGameTest, TheNoticeShowsOnThePlayingScreenInYellow) {
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  const auto& frame = platform_->VisibleFrame();
  const int w = platform_->FrameWidth();
  // Start-up needs the font, so the control lines are always drawn: without them nothing here is seen.
  ASSERT_GT(FramePixels(frame, w, kControlLinesArea), 0) << "the scene draws no texts";
  EXPECT_EQ(FramePixels(frame, w, kNoticeArea), 0);

  game_.LoadGame();  // no save yet
  // One pass composes the notice, the next presents it.
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  EXPECT_GT(FramePixels(platform_->VisibleFrame(), w, kNoticeArea), 20);

  DelayMs(3000);
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(FramePixels(platform_->VisibleFrame(), w, kNoticeArea), 0);
}

// A save or a load that succeeds takes away a notice still showing from an earlier one that failed.
TEST_F(SaveGameTest, ASaveOrLoadThatSucceedsTakesAwayTheNoticeOfAnEarlierFailure) {
  const int w = platform_->FrameWidth();
  auto noticeShown = [&] {
    EXPECT_TRUE(game_.Pass());
    EXPECT_TRUE(game_.Pass());
    return FramePixels(platform_->VisibleFrame(), w, kNoticeArea) > 20;
  };
  ASSERT_TRUE(game_.Pass());
  ASSERT_TRUE(game_.Pass());
  ASSERT_GT(FramePixels(platform_->VisibleFrame(), w, kControlLinesArea), 0) << "the scene draws no texts";

  game_.LoadGame();  // no save yet
  ASSERT_EQ(game_.noticeText, texts::kNoSave);
  ASSERT_TRUE(noticeShown());
  game_.SaveGame();  // 840 ms: well within the notice's 3 s
  EXPECT_TRUE(game_.noticeText.empty());
  EXPECT_FALSE(noticeShown());

  const std::string good = SaveBytes();
  PutSave("1\r\n");
  game_.LoadGame();
  ASSERT_EQ(game_.noticeText, texts::kDamagedSave);
  ASSERT_TRUE(noticeShown());
  PutSave(good);
  game_.LoadGame();
  EXPECT_TRUE(game_.noticeText.empty());
  EXPECT_FALSE(noticeShown());
}

// ---- The runtime's whole-file operations under the save ----

class SaveFilesTest : public test_support::EmptyProgramFolderTest {
 protected:
  size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
};

TEST_F(SaveFilesTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  std::ofstream(dir_ + "a.txt", std::ios::binary) << "old\r\n";
  ASSERT_NE(FileCreateTemp(3, "a.txt"), 0);
  FileWriteLine("new");
  EXPECT_EQ(ReadBytes(dir_ + "a.txt"), "old\r\n");
  EXPECT_EQ(Entries(), 2u);
  EXPECT_FALSE(FileWriteFailed(3));
  EXPECT_EQ(FileCommit(3, "a.txt"), 1);
  EXPECT_EQ(ReadBytes(dir_ + "a.txt"), "new\r\n");
  EXPECT_EQ(Entries(), 1u);
  // The file number is free again, and committing it twice does nothing.
  EXPECT_EQ(FileCommit(3, "a.txt"), 0);
  EXPECT_EQ(ReadBytes(dir_ + "a.txt"), "new\r\n");

  const int code = InChild([&] {
    if (!LimitFileSize(3)) return 10;
    if (!FileCreateTemp(3, "a.txt")) return 11;
    FileWriteLine("12345");
    if (!FileWriteFailed(3)) return 12;
    return FileCommit(3, "a.txt") == 0 ? 0 : 13;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(dir_ + "a.txt"), "new\r\n");
  EXPECT_EQ(Entries(), 1u);
}

int ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A save the player made private (or shared) stays so when a new one replaces it; a first one gets
// the usual mode.
TEST_F(SaveFilesTest, TheNewFileKeepsThePermissionsOfTheOneItReplaces) {
  const mode_t mask = umask(022);
  for (int mode : {0600, 0640, 0604, 0660, 0666, 0700}) {
    SCOPED_TRACE(std::to_string(mode));
    std::ofstream(dir_ + "a.txt", std::ios::binary) << "old\r\n";
    ASSERT_EQ(chmod((dir_ + "a.txt").c_str(), mode_t(mode)), 0);
    ASSERT_NE(FileCreateTemp(3, "a.txt"), 0);
    FileWriteLine("new");
    ASSERT_EQ(FileCommit(3, "a.txt"), 1);
    EXPECT_EQ(ReadBytes(dir_ + "a.txt"), "new\r\n");
    EXPECT_EQ(ModeOf(dir_ + "a.txt"), mode);
  }
  ASSERT_NE(FileCreateTemp(3, "first.txt"), 0);
  ASSERT_EQ(FileCommit(3, "first.txt"), 1);
  EXPECT_EQ(ModeOf(dir_ + "first.txt"), 0644);
  umask(mask);
}

// The steps of a commit in order: the file flushed, closed, renamed over the old one, and then the
// folder flushed, so that the rename itself is on disk when the save reports success.
TEST_F(SaveFilesTest, TheFolderIsFlushedAfterTheRename) {
  struct Recording : HeadlessPlatform {
    std::vector<std::string> steps;
    std::string target;
    bool FileSync(int fd) override {
      steps.push_back("file sync");
      return HeadlessPlatform::FileSync(fd);
    }
    bool FileClose(int fd) override {
      steps.push_back("close");
      return HeadlessPlatform::FileClose(fd);
    }
    bool FileRename(const char* from, const char* to) override {
      steps.push_back("rename");
      return HeadlessPlatform::FileRename(from, to);
    }
    bool FolderSync(const std::string& folder) override {
      steps.push_back("folder sync " + folder + " of " + ReadBytes(target));
      return HeadlessPlatform::FolderSync(folder);
    }
  } recording;
  fs::create_directory(dir_ + "IMG");
  recording.target = dir_ + "IMG/a.txt";
  std::ofstream(recording.target, std::ios::binary) << "old\r\n";
  platform::Platform& before = platform::Get();
  platform::Install(&recording);
  const bool created = FileCreateTemp(3, "IMG/a.txt") != 0;
  FileWriteLine("new");
  const int32_t committed = FileCommit(3, "IMG/a.txt");
  platform::Install(&before);
  ASSERT_TRUE(created);
  EXPECT_EQ(committed, 1);
  const std::vector<std::string> expected = {"file sync", "close", "rename",
                                             "folder sync " + dir_ + "IMG/ of new\r\n"};
  EXPECT_EQ(recording.steps, expected);

  // A folder that cannot be flushed: the new file is in place, but the save is not known to last.
  static_cast<HeadlessPlatform&>(before).FailStep("folder sync");
  ASSERT_NE(FileCreateTemp(3, "IMG/a.txt"), 0);
  FileWriteLine("newer");
  EXPECT_EQ(FileCommit(3, "IMG/a.txt"), 0);
  EXPECT_EQ(FileFailureReason(), "flushing its folder failed");
  EXPECT_EQ(ReadBytes(recording.target), "newer\r\n");
}

// The platform's own folder flush opens the folder itself: a file or a missing folder cannot be.
TEST_F(SaveFilesTest, TheFolderFlushNeedsAFolder) {
  std::ofstream(dir_ + "a.txt") << "x";
  platform::Platform& p = platform::Get();
  EXPECT_TRUE(p.FolderSync(dir_));
  EXPECT_FALSE(p.FolderSync(dir_ + "a.txt"));
  EXPECT_FALSE(p.FolderSync(dir_ + "none/"));
}

TEST_F(SaveFilesTest, ReadAllTellsMissingFromUnreadable) {
  std::ofstream(dir_ + "ten", std::ios::binary) << "0123456789";
  std::ofstream(dir_ + "empty", std::ios::binary) << "";
  fs::create_directory(dir_ + "folder");
  ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0644), 0);
  std::string bytes = "stale";
  EXPECT_EQ(FileReadAll("ten", 10, &bytes).error, LoadError::kNone);
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(FileReadAll("ten", 9, &bytes).error, LoadError::kTooLarge);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(FileReadAll("empty", 10, &bytes).error, LoadError::kNone);
  EXPECT_EQ(bytes, "");
  const struct {
    const char* name;
    LoadError error;
  } kRefused[] = {{"none", LoadError::kNotFound},
                  {"nofolder/none", LoadError::kNotFound},
                  {"ten/none", LoadError::kNotFound},
                  {"folder", LoadError::kNotRegularFile},
                  {"fifo", LoadError::kNotRegularFile}};  // no writer will ever come: not waited for
  for (const auto& c : kRefused) {
    bytes = "stale";
    EXPECT_EQ(FileReadAll(c.name, 10, &bytes).error, c.error) << c.name;
    EXPECT_EQ(bytes, "") << c.name;
  }
  // The file table is not used: a line file open under number 0 stays open.
  ASSERT_NE(FileOpenRead(0, "ten"), 0);
  ASSERT_EQ(FileReadAll("ten", 10, &bytes).error, LoadError::kNone);
  EXPECT_EQ(FileReadLine(), "0123456789");
}

// A folder its player may write but not read cannot be opened to be flushed. The new save is in place
// and counts as saved, as on a file system that cannot flush folders: no notice, nothing on stderr.
TEST_F(SaveGameTest, AFolderThatCannotBeOpenedForItsFlushCountsAsFlushed) {
  PutSave("old\r\n");
  fs::permissions(SavePath(), fs::perms::all);
  std::string said;
  const int code = InChild([&] {
    fs::permissions(dir_ + "IMG", fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                      fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
    // Root opens any folder: the save then runs as another user, as the player the mode is for.
    if (geteuid() == 0) {
      fs::permissions(dir_, fs::perms::all);
      if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
    }
    // The folder truly cannot be opened here, and a file in it can be written.
    if (open((dir_ + "IMG").c_str(), O_RDONLY | O_DIRECTORY) >= 0 || errno != EACCES) return 11;
    if (!platform::Get().FolderSync(dir_ + "IMG/")) return 12;
    game_.noticeText.clear();
    game_.SaveGame();
    return game_.noticeText.empty() ? 0 : 2;
  }, &said);
  fs::permissions(dir_ + "IMG", fs::perms::all);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(said, "");
  EXPECT_EQ(SaveBytes(), save_format::FileText(save_format::ValuesOf(game_.state)));
  EXPECT_TRUE(Leftovers().empty());
}

// ---- Saves that cannot be completed ----

// 0 when a save fails as it should: the notice, the state unchanged, the game going on.
int SaveFailsAsItShould(Game& game) {
  const GameState before = game.state;
  game.noticeText.clear();
  game.SaveGame();
  if (game.noticeText != texts::kSaveFailed) return 2;
  if (!SameState(game.state, before)) return 3;
  if (!game.Pass()) return 4;
  return 0;
}

// Checks after a failed save: old file intact, nothing left beside it.
class FailingSaveTest : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    if (HasFatalFailure()) return;
    GameState previous = game_.state;
    SetDistinctRows(previous);
    previous.level = 9;
    previous.selectedWheel = 2;
    previousBytes_ = save_format::FileText(save_format::ValuesOf(previous));
    PutSave(previousBytes_);
    // The position being saved: the 104-byte example, so every line's place in the file is known.
    const GameState solved = board_rules::InitialState();
    game_.state.board = solved.board;
    game_.state.hubTable = solved.hubTable;
    game_.state.selectedWheel = 5;
  }

  void ExpectPreviousSaveKept() {
    EXPECT_EQ(SaveBytes(), previousBytes_);
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
  }

  std::string previousBytes_;
};

TEST_F(FailingSaveTest, CreateFailsWithoutTheImgFolder) {
  fs::remove_all(dir_ + "IMG");
  const uint32_t t = platform_->Now();
  const int sounds = TurnSounds();
  testing::internal::CaptureStderr();
  game_.SaveGame();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), FailureLine("save the game to", "No such file or directory"));
  EXPECT_EQ(game_.noticeText, texts::kSaveFailed);
  // Nothing was written, so there was no pacing either.
  EXPECT_EQ(platform_->Now() - t, 0u);
  EXPECT_EQ(TurnSounds(), sounds);
  EXPECT_FALSE(fs::exists(dir_ + "IMG"));
  EXPECT_TRUE(game_.Pass());
}

TEST_F(FailingSaveTest, CreateFailsWhenNoFileCanBeOpened) {
  std::string said;
  const int code = InChild([&] {
    // A pass first: the sanitizer's type checks need a free descriptor the first time they meet a type.
    if (!game_.Pass()) return 12;
    // The lowest free descriptor becomes the limit, so the next open fails with EMFILE.
    const int probe = dup(0);
    if (probe < 0) return 10;
    close(probe);
    const rlimit limit{rlim_t(probe), rlim_t(probe)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 11;
    return SaveFailsAsItShould(game_);
  }, &said);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(said, FailureLine("save the game to", "Too many open files"));
  ExpectPreviousSaveKept();
}

TEST_F(FailingSaveTest, EveryWriteThatFailsKeepsThePreviousSave) {
  const std::string text = save_format::FileText(save_format::ValuesOf(game_.state));
  ASSERT_EQ(text.size(), 104u);
  // A file size limit at each line's first byte (the write fails at once) and one byte into it
  // (part of the line is written, the rest fails).
  std::vector<size_t> limits;
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    limits.push_back(at);
    limits.push_back(at + 1);
  }
  ASSERT_EQ(limits.size(), 56u);
  for (size_t limit : limits) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    std::string said;
    const int code = InChild([&] {
      if (!LimitFileSize(rlim_t(limit))) return 10;
      const uint32_t t = platform_->Now();
      const int result = SaveFailsAsItShould(game_);
      // The pacing happened while writing, as with a save that works.
      if (result == 0 && platform_->Now() - t < kPacingMs) return 5;
      return result;
    }, &said);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(said, FailureLine("save the game to", "writing it: File too large"));
    ExpectPreviousSaveKept();
  }

  // The same limit set just high enough lets the save through: the limit, not the test, made them fail.
  const int code = InChild([&] {
    if (!LimitFileSize(104)) return 10;
    game_.SaveGame();
    return game_.noticeText.empty() ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SaveBytes(), text);
}

TEST_F(FailingSaveTest, FlushCloseOrRenameThatFailsKeepsThePreviousSave) {
  // The test platform fails these steps without a reason of the system's: stderr names the step.
  const struct {
    const char* step;
    const char* said;
  } kSteps[] = {{"fsync", "flushing it to disk failed"}, {"close", "closing it failed"},
                {"rename", "replacing the old file failed"}};
  for (const auto& [step, reason] : kSteps) {
    SCOPED_TRACE(step);
    // Each step fails alone, in a child of its own; the files it leaves are the parent's to check.
    std::string said;
    const int code = InChild([&] {
      platform_->FailStep(step);
      return SaveFailsAsItShould(game_);
    }, &said);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(said, FailureLine("save the game to", reason));
    ExpectPreviousSaveKept();
  }
  // With no step failing, the same save goes through.
  game_.SaveGame();
  EXPECT_TRUE(game_.noticeText.empty());
  EXPECT_NE(SaveBytes(), previousBytes_);
}

TEST_F(FailingSaveTest, AWriteProtectedSaveIsNotReplaced) {
  // A rename needs only the folder's permission; the file's own protection must still refuse the save.
  // Root is bound by it only as another user, so the save then runs as one.
  std::string said;
  const int code = InChild([&] {
    if (geteuid() == 0) {
      fs::permissions(dir_, fs::perms::all);
      fs::permissions(dir_ + "IMG", fs::perms::all);
      fs::permissions(SavePath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
      if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
    } else {
      fs::permissions(SavePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Refused before the first line, as a file that cannot be created: no pacing.
    const uint32_t t = platform_->Now();
    game_.SaveGame();
    if (platform_->Now() != t) return 5;
    return SaveFailsAsItShould(game_);
  }, &said);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(said, FailureLine("save the game to", "Permission denied") + FailureLine("save the game to", "Permission denied"));
  ExpectPreviousSaveKept();
}

TEST_F(FailingSaveTest, RenameFailsOverAFolderInTheFilesPlace) {
  fs::remove(SavePath());
  fs::create_directory(SavePath());
  std::ofstream(SavePath() + "/inside") << "kept";
  testing::internal::CaptureStderr();
  EXPECT_EQ(SaveFailsAsItShould(game_), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), FailureLine("save the game to", "replacing the old file: Is a directory"));
  EXPECT_TRUE(fs::is_directory(SavePath()));
  EXPECT_EQ(ReadBytes(SavePath() + "/inside"), "kept");
  EXPECT_TRUE(Leftovers().empty());
}

// ---- The whole program, driven by a key script ----

// Yellow pixels in the notice's place of a shot written by the headless driver.
int ShotNoticePixels(const std::string& path, int* controlPixels) {
  bmp_file::Picture shot;
  if (bmp_file::Read(path, &shot) != bmp_file::ReadResult::kOk || shot.width != 800 || shot.height != 600) return -1;
  auto yellow = [&](int x, int y) { return (shot.At(x, y) & 0xFFFFFF) == 0xFFFF00; };
  *controlPixels = YellowPixels(kControlLinesArea, yellow);
  return YellowPixels(kNoticeArea, yellow);
}

TEST(SaveGameRunTest, LoadWithoutASaveShowsTheNoticeAndPlayGoesOn) {
  test_support::HeadlessRun run;
  run.keys = "2000 down L\n2010 up L\n4000 down Right\n4010 up Right\n";
  run.untilMs = 7000;
  const std::string work = test_support::TempDir();
  run.shots = {{1900, work + "before.bmp"}, {2300, work + "notice.bmp"}, {5600, work + "after.bmp"}};
  const auto result = test_support::RunHeadless(run);
  ASSERT_EQ(result.exitStatus, 0) << result.stderrText;
  ASSERT_FALSE(result.events.empty());
  EXPECT_EQ(result.events.back().kind, EventKind::kStop) << "the program ended instead of playing on";
  EXPECT_EQ(result.Count(EventKind::kEnd), 0u);
  EXPECT_FALSE(fs::exists(result.dir + save_format::kFileName));
  // No pacing for a load that did not happen: no turn sound after the first level's scramble.
  for (const auto& e : result.Of(EventKind::kSound, "1")) EXPECT_LT(e.ms, 1900u);
  // Flips go on at the display's pace around the key press; only the Right key's pause is longer.
  uint32_t last = 0;
  for (const auto& e : result.Of(EventKind::kFlip)) {
    if (e.ms > 1900 && e.ms < 6000) {
      EXPECT_LE(e.ms - last, 200u) << "at " << e.ms;
    }
    last = e.ms;
  }

  int controls = 0;
  EXPECT_EQ(ShotNoticePixels(work + "before.bmp", &controls), 0);
  ASSERT_GT(controls, 0) << "the scene draws no texts";
  EXPECT_GT(ShotNoticePixels(work + "notice.bmp", &controls), 20);
  EXPECT_EQ(ShotNoticePixels(work + "after.bmp", &controls), 0);
}

TEST(SaveGameRunTest, SaveThenLoadInOneRun) {
  const auto result =
      test_support::RunKeys("2000 down S\n2010 up S\n4000 down Right\n4010 up Right\n5000 down L\n5010 up L\n", 7000);
  ASSERT_EQ(result.exitStatus, 0) << result.stderrText;
  EXPECT_EQ(result.events.back().kind, EventKind::kStop);

  // The save and the load: 21 turn sounds each, 40 ms apart, with no frame presented meanwhile.
  for (uint32_t pressed : {2000u, 5000u}) {
    SCOPED_TRACE(pressed);
    std::vector<uint32_t> sounds;
    for (const auto& e : result.Of(EventKind::kSound, "1"))
      if (e.ms >= pressed && e.ms < pressed + 1000) sounds.push_back(e.ms);
    ASSERT_EQ(sounds.size(), size_t(kPacedSteps));
    for (size_t i = 1; i < sounds.size(); ++i) EXPECT_EQ(sounds[i] - sounds[i - 1], kPacedStepMs);
    for (const auto& e : result.Of(EventKind::kFlip)) EXPECT_FALSE(e.ms > sounds.front() && e.ms < sounds.back());
  }

  const std::string bytes = ReadBytes(result.dir + save_format::kFileName);
  const auto values = save_format::Parse(bytes);
  ASSERT_TRUE(values);
  EXPECT_EQ(bytes, save_format::FileText(*values));
  EXPECT_EQ((*values)[27], 1);  // level 1: the first level's scramble came before the save
}

}  // namespace
