// The main program: start-up and its failures, the keys of a pass, the end with its farewell box.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "media/formats/bmp_file.h"
#include "media/storage/game_files.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "media/platform/platform.h"
#include "tests/support/child_and_files.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessEvent;
using platform::HeadlessPlatform;
using test_support::EventKind;
using test_support::ProgramEnded;
using test_support::ReadBytes;

class MainProgramTest : public test_support::StartedGameTest {};

// The end as Esc gives it: the farewell box, then the end with exit code 0, as the last two events.
void ExpectFarewellThenEnd(const std::vector<HeadlessEvent>& events) {
  ASSERT_GE(events.size(), 2u);
  const HeadlessEvent& box = events[events.size() - 2];
  EXPECT_EQ(box.kind, EventKind::kMessage);
  EXPECT_EQ(box.detail.rfind("\"Kolorundell V1.5    ", 0), 0u) << box.detail;
  EXPECT_NE(box.detail.find("\"Und nicht vergessen meine Homepage zu besuchen unter "), std::string::npos);
  EXPECT_EQ(events.back().kind, EventKind::kEnd);
  EXPECT_EQ(events.back().detail, "0");
  EXPECT_EQ(events.back().ms, box.ms);
}

TEST_F(MainProgramTest, ArrowHeldAtThePollMovesTheSelectionAfter200Ms) {
  const struct {
    int32_t from;
    int key;
    int32_t to;
  } kMoves[] = {{5, DIK_RIGHT, 2}, {2, DIK_RIGHT, 2}, {2, DIK_DOWN, 3},
                {3, DIK_UP, 5},    {5, DIK_LEFT, 4},  {4, DIK_UP, 1}};
  for (const auto& m : kMoves) {
    game_.state.selectedWheel = m.from;
    Hold(m.key);
    const uint32_t before = platform_->Now();
    ASSERT_TRUE(game_.Pass());
    Release(m.key);
    EXPECT_EQ(game_.state.selectedWheel, m.to) << m.from << " key " << m.key;
    // The pass's flip comes long after its slot (the pass before ended with a pause) and is shown at
    // once; then the arrow's pause.
    EXPECT_EQ(platform_->Now() - before, 200u);
  }
}

TEST_F(MainProgramTest, ArrowsOfOnePassActInOrderOnTheSelectionLeftBefore) {
  // Each pair ends elsewhere when taken the other way round or both from the pass's first selection.
  const struct {
    int32_t from;
    int first, second;
    int32_t to;
  } kPairs[] = {
      {5, DIK_LEFT, DIK_RIGHT, 5}, {2, DIK_LEFT, DIK_RIGHT, 2}, {5, DIK_RIGHT, DIK_UP, 1}, {1, DIK_UP, DIK_DOWN, 5}};
  for (const auto& c : kPairs) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " keys " << c.first << ", " << c.second);
    game_.state.selectedWheel = c.from;
    Hold(c.first);
    Hold(c.second);
    const uint32_t before = platform_->Now();
    ASSERT_TRUE(game_.Pass());
    Release(c.first);
    Release(c.second);
    EXPECT_EQ(game_.state.selectedWheel, c.to);
    EXPECT_EQ(platform_->Now() - before, 400u);
  }
}

TEST_F(MainProgramTest, SpaceActsBeforeTheArrows) {
  // On the centre: the centre turns first, then Left selects wheel 4; no outer animation starts.
  game_.state.selectedWheel = 5;
  Board turned = game_.state.board;
  board_rules::RotateCentre(turned);
  Hold(DIK_SPACE);
  Hold(DIK_LEFT);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.board, turned);
  EXPECT_EQ(game_.state.selectedWheel, 4);
  EXPECT_EQ(game_.state.turnStep, 0);
}

TEST_F(MainProgramTest, SaveAndLoadFollowTheArrowsAndPrecedeEsc) {
  game_.state.selectedWheel = 1;
  game_.SaveGame();  // an older save that a load before the new one would bring back
  game_.state.selectedWheel = 5;
  const int soundsBefore = Sounds(1);
  for (int key : {DIK_DOWN, DIK_S, DIK_L, DIK_ESCAPE}) Hold(key);
  EXPECT_FALSE(game_.Pass());
  // Down selects 3, S saves it, L loads it back, and only then Esc ends the loop.
  EXPECT_EQ(game_.state.selectedWheel, 3);
  EXPECT_EQ(Sounds(1) - soundsBefore, 42);
  const auto values = save_format::Parse(ReadBytes(dir_ + save_format::kFileName));
  ASSERT_TRUE(values);
  EXPECT_EQ((*values)[26], 3);
}

TEST_F(MainProgramTest, KeysAreReadAfterTheLongStepsOfThePass) {
  // A level of 0 (as a load may bring) scrambles in this pass; Right goes down on its progress screen.
  game_.state.level = 0;
  platform_->AddInputEvent({platform_->Now() + 100, HeadlessPlatform::InputEvent::kDown, DIK_RIGHT});
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.level, 1);
  EXPECT_EQ(game_.state.selectedWheel, 2);  // the scramble left the centre selected
}

TEST_F(MainProgramTest, TheLevelStartScrambleComesBeforeTheOuterAnimationStep) {
  // The animation starts on wheel 1 and the selection moves on to wheel 2 in the same pass.
  game_.state.selectedWheel = 1;
  Hold(DIK_SPACE);
  Hold(DIK_RIGHT);
  ASSERT_TRUE(game_.Pass());
  Release(DIK_SPACE);
  Release(DIK_RIGHT);
  ASSERT_EQ(game_.state.turnStep, 3);
  ASSERT_EQ(game_.state.selectedWheel, 2);
  // A level of 0 scrambles first, which leaves the centre selected, so the step never touches wheel 2.
  game_.state.level = 0;
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, 5);
  EXPECT_EQ(game_.state.turnStep, 5);
  EXPECT_EQ(game_.state.wheelVisible[1], 0);
  EXPECT_EQ(game_.state.wheelVisible[2], 1);
}

TEST_F(MainProgramTest, SpaceOnTheCentreTurnsIt) {
  const Board before = game_.state.board;
  game_.state.selectedWheel = 5;
  const int soundsBefore = Sounds(1);
  Hold(DIK_SPACE);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.board[2][4], before[1][3]);
  EXPECT_EQ(game_.state.board[3][1], before[2][4]);
  EXPECT_EQ(game_.state.board[4][2], before[3][1]);
  EXPECT_EQ(game_.state.board[1][3], before[4][2]);
  EXPECT_EQ(Sounds(1), soundsBefore + 1);
  EXPECT_EQ(game_.state.turnStep, 0);
}

TEST_F(MainProgramTest, SpaceOnAnOuterWheelStartsItsAnimation) {
  game_.state.selectedWheel = 3;
  Hold(DIK_SPACE);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.turnStep, 3);
}

TEST_F(MainProgramTest, EscEndsTheLoopAfterTheOtherKeys) {
  game_.state.selectedWheel = 5;
  Hold(DIK_DOWN);
  Hold(DIK_ESCAPE);
  EXPECT_FALSE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, 3);
}

// Notes whether the screen was still open when a message box came up.
class MessageWatchingPlatform : public HeadlessPlatform {
 public:
  bool Message(const char* caption, const char* text) override {
    screenOpenAtMessage.push_back(ScreenIsOpen());
    return HeadlessPlatform::Message(caption, text);
  }
  std::vector<bool> screenOpenAtMessage;
};

TEST(MainProgramEndTest, FarewellAfterLeavingFullScreenThenExitZero) {
  test_support::FreshPlatform();  // resets the runtime's tables
  MessageWatchingPlatform p;
  p.SetExitHandler([](int code) { throw ProgramEnded{code}; });
  platform::Install(&p);
  const std::string dir = test_support::FreshProgramDir();
  game_files::SetProgramFolder(dir);
  Game g;
  g.StartUp();
  EXPECT_TRUE(p.ScreenIsOpen());
  int code = -1;
  try {
    g.End();
  } catch (const ProgramEnded& e) {
    code = e.code;
  }
  test_support::FreshPlatform();  // nothing may go on using the local platform
  EXPECT_EQ(code, 0);
  EXPECT_EQ(p.screenOpenAtMessage, std::vector<bool>{false});
  ExpectFarewellThenEnd(p.Events());
}

TEST(MainProgramStartUpTest, FailuresShowTheirMessageAndExitOne) {
  const struct {
    const char* step;
    const char* text;
  } kCases[] = {{"video", "DirectX 7 Fehler!"},
                {"keyboard", "DirectX 7 Fehler!"},
                {"screen", "Es konnte kein Bildschirm aufgebaut werden"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.step);
    auto& p = test_support::FreshPlatform();
    p.FailStep(c.step);
    Game g;
    int code = -1;
    try {
      g.StartUp();
    } catch (const ProgramEnded& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 1);
    ASSERT_EQ(p.Events().size(), 2u);
    EXPECT_EQ(p.Events()[0], (HeadlessEvent{0, EventKind::kMessage, std::string("\"Error\" \"") + c.text + "\""}));
    EXPECT_FALSE(p.ScreenIsOpen());
  }
}

// ---- The game's own files: found from any folder, and named with the reason when they are broken ----

TEST(StartUpFilesTest, ABrokenImageEndsStartUpWithTheFileAndTheReason) {
  const struct {
    const char* file;
    std::function<void(const std::string& path)> damage;
    const char* message;
  } kCases[] = {
      {"IMG/blau.bmp", [](const std::string& p) { std::filesystem::remove(p); }, "IMG/blau.bmp: file not found"},
      {"IMG/banner.bmp", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }, "IMG/banner.bmp: empty"},
      {"IMG/gelb.bmp", [](const std::string& p) { std::filesystem::resize_file(p, 1000); },
       "IMG/gelb.bmp: truncated"},
      {"IMG/vorlage1.bmp",
       [](const std::string& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       },
       "IMG/vorlage1.bmp: not a regular file"},
      {"IMG/rot.bmp", [](const std::string& p) { std::ofstream(p, std::ios::trunc) << "no picture\n"; },
       "IMG/rot.bmp: not a BMP file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    test_support::HeadlessRun run;
    run.dir = test_support::FreshProgramDir();
    c.damage(run.dir + c.file);
    run.keys = "1000 down Esc\n";
    const auto r = test_support::RunHeadless(run);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stderrText, std::string("kolorundell: ") + c.message + "\n");
    // The start-up error box, off the full screen, and no frame was ever shown.
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].kind, EventKind::kMessage);
    EXPECT_EQ(r.events[0].detail, std::string("\"Error\" \"") + c.message + "\"");
    EXPECT_EQ(r.events[1].kind, EventKind::kEnd);
    EXPECT_EQ(r.events[1].detail, "1");
  }
}

TEST(StartUpFilesTest, AMissingSoundIsAWarningAndTheGamePlaysWithoutIt) {
  test_support::HeadlessRun run;
  run.dir = test_support::FreshProgramDir();
  std::filesystem::remove(run.dir + "IMG/rad.wav");
  // A turn of the centre wheel (selected at the start) and then Esc.
  run.keys = "2000 down Space\n2100 up Space\n4000 down Esc\n";
  const auto r = test_support::RunHeadless(run);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.stderrText, "kolorundell: IMG/rad.wav: file not found; the game plays without this sound\n");
  // The turn is made and still asks for its sound, which the empty slot does not play. Then the farewell.
  size_t turnSounds = 0;
  for (const auto& e : r.Of(EventKind::kSound, "1")) turnSounds += e.ms > 2000 && e.ms < 4000;
  EXPECT_EQ(turnSounds, 1u);
  ASSERT_EQ(r.Count(EventKind::kMessage), 1u);
  EXPECT_EQ(r.Of(EventKind::kMessage)[0].detail.rfind("\"Kolorundell V1.5    ", 0), 0u);
}

TEST(StartUpFilesTest, StartedFromAnotherFolderTheGameFindsItsFiles) {
  // The same run from the build folder and from the root folder shows the same picture.
  std::vector<std::string> shots;
  for (const char* start : {"", "/"}) {
    SCOPED_TRACE(start);
    test_support::HeadlessRun run;
    run.startFolder = start;
    const std::string shot = test_support::TempDir() + "shot.bmp";
    run.shots = {{1500, shot}};
    run.keys = "2000 down Esc\n";
    const auto r = test_support::RunHeadless(run);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(r.Count(EventKind::kMessage), 1u);  // the farewell only
    shots.push_back(ReadBytes(shot));
  }
  ASSERT_EQ(shots[0].size(), 54u + 800u * 600u * 3u);
  EXPECT_EQ(shots[1], shots[0]);
}

TEST(HeadlessDriverTest, EscGivesTheFarewellAndEndZero) {
  const auto r = test_support::RunKeys("1000 down Esc\n1100 up Esc\n");
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_EQ(r.Count(EventKind::kMessage), 1u);
  // The box comes after the last frame, and the end after the box.
  ExpectFarewellThenEnd(r.events);
}

TEST(HeadlessDriverTest, EscTappedDuringABlockingSequenceEndsTheGameAtTheNextPoll) {
  // The first pass scrambles level 0 with an 800 ms progress screen; a tap inside it is seen by the
  // poll that follows it.
  const auto r = test_support::RunKeys("100 down Esc\n300 up Esc\n", 3000);
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ExpectFarewellThenEnd(r.events);
  ASSERT_FALSE(r.events.empty());
  EXPECT_LT(r.events.back().ms, 900u);
}

TEST(HeadlessDriverTest, SaveAndEscTogetherSaveThenEnd) {
  const auto r = test_support::RunKeys("1000 down S\n1000 down Esc\n");
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_TRUE(std::filesystem::exists(r.dir + "IMG/Kolorundell.txt"));
  // The save's 21 turn sounds come between the last frame and the farewell box.
  size_t lastFlip = 0, message = 0;
  for (size_t i = 0; i < r.events.size(); ++i) {
    if (r.events[i].kind == EventKind::kFlip) lastFlip = i;
    if (r.events[i].kind == EventKind::kMessage) message = i;
  }
  int sounds = 0;
  for (size_t i = lastFlip; i < message; ++i)
    sounds += r.events[i].kind == EventKind::kSound && r.events[i].detail == "1";
  EXPECT_EQ(sounds, test_support::kPacedSteps);
}

// S or Space held down while another window takes the focus acts once, as a tap would: not again in
// every pass for as long as the game stays in the background (a save every 0.86 s, a turn every half
// second). The key is never released in the script.
TEST(HeadlessDriverTest, AKeyHeldWhenTheFocusGoesActsOnce) {
  const struct {
    const char* key;
    size_t turnSounds;  // a save is heard as 21 of them, a centre turn as one
  } kCases[] = {{"S", 21}, {"Space", 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    const auto r = test_support::RunKeys(std::string("1000 down ") + c.key + "\n1100 blur\n", 8000);
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    size_t sounds = 0;
    for (const HeadlessEvent& e : r.Of(EventKind::kSound, "1")) sounds += e.ms >= 1000;
    EXPECT_EQ(sounds, c.turnSounds);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back().kind, EventKind::kStop);
  }
}

TEST(HeadlessDriverTest, RejectsMalformedKeyScripts) {
  for (const char* keys : {"100 press Space\n", "100 close Space\n", "100 blur Space\n", "100 focus Space\n",
                           "-5 down Space\n", "-0 down Space\n", "100 down\n", "100 down Space Space\n",
                           "1e2 down Space\n"}) {
    SCOPED_TRACE(keys);
    // Until a time, so that a script taken by mistake ends too.
    const auto r = test_support::RunKeys(keys, 1000);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.stderrText.find("line 1"), std::string::npos) << r.stderrText;
  }
}

// Besides the eight names, a key script gives any scan code by its number, 255 included.
TEST(HeadlessDriverTest, KeyScriptsTakeScanCodesByNumberFrom0To255) {
  const struct {
    const char* script;
    int code;  // the key the script holds down, or -1 if the script is refused
  } kCases[] = {{"0 down 0\n", 0}, {"0 down 254\n", 254}, {"0 down 255\n", 255},
                {"0 down 256\n", -1}, {"0 down 1000\n", -1}, {"0 down -1\n", -1},
                // The hint's, redo's and undo's letters by name.
                {"0 down H\n", DIK_H}, {"0 down R\n", DIK_R}, {"0 down U\n", DIK_U}, {"0 down h\n", -1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    HeadlessPlatform p;
    std::string error;
    ASSERT_EQ(p.ParseKeyScript(c.script, &error), c.code >= 0) << error;
    if (c.code < 0) continue;
    uint8_t keys[256], pressed[256] = {};
    ASSERT_TRUE(p.KeyboardRead(keys, pressed));
    for (int code = 0; code < 256; ++code) EXPECT_EQ(keys[code], code == c.code ? 0x80 : 0) << code;
  }
}

// A time that does not fit the virtual clock is refused, not wrapped to an early one; so is a sign.
TEST(HeadlessDriverTest, KeyScriptTimesAreWholeMillisecondsOfTheClock) {
  const struct {
    const char* script;
    bool read;
  } kCases[] = {{"4294967295 down Space\n", true},  {"0004294967295 down Space\n", true},
                {"4294967296 down Space\n", false}, {"18446744073709551616 down Space\n", false},
                {"+100 down Space\n", false},        {"100x down Space\n", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    HeadlessPlatform p;
    std::string error;
    EXPECT_EQ(p.ParseKeyScript(c.script, &error), c.read) << error;
  }
}

TEST(HeadlessLogTest, LinesReadBackAsTheEventsTheyRecord) {
  const HeadlessEvent kEvents[] = {
      {16, EventKind::kFlip, "1"},
      {4294967295u, EventKind::kSound, "-1"},
      {40, EventKind::kMessage, "\"Error\" \"Es konnte kein Bildschirm aufgebaut werden\""},
      {7, EventKind::kEnd, "0"},
      {900, EventKind::kStop, ""}};
  const char* kLines[] = {"16 flip 1", "4294967295 sound -1",
                          "40 message \"Error\" \"Es konnte kein Bildschirm aufgebaut werden\"", "7 end 0", "900 stop"};
  for (size_t i = 0; i < std::size(kEvents); ++i) {
    EXPECT_EQ(platform::LogLine(kEvents[i]), kLines[i]);
    EXPECT_EQ(platform::ParseLogLine(kLines[i]), kEvents[i]);
  }
  for (const char* notAnEvent :
       {"", "16", "16 ", "flip 1", "x16 flip 1", "16 blink 1", "4294967296 flip 1", "-1 end 0"})
    EXPECT_FALSE(platform::ParseLogLine(notAnEvent)) << notAnEvent;
}

// A shot at ms shows the frame on the display at ms: one flipped at exactly that time, not the one
// before it; between flips, the last one shown.
TEST(HeadlessShotTest, AShotShowsTheFrameOnTheDisplayAtItsTime) {
  auto& p = test_support::FreshPlatform();
  const std::string dir = test_support::TempDir();
  ASSERT_TRUE(p.ScreenOpen(2, 1, ""));
  const struct {
    uint32_t ms;
    uint16_t shows;  // the colour of the frame flipped at 0, 16, 32 and 48 ms: 1, 2, 3, 4
  } kShots[] = {{0, 1}, {15, 1}, {16, 2}, {17, 2}, {32, 3}, {48, 4}};
  for (const auto& s : kShots) p.AddShot(s.ms, dir + std::to_string(s.ms) + ".bmp");
  for (uint16_t colour = 1; colour <= 4; ++colour) {
    const uint16_t pixels[2] = {colour, colour};
    const platform::FrameArea whole[] = {{0, 0, 2, 1}};
    p.Present(pixels, 2, 1, whole);
    EXPECT_EQ(p.Now(), 16u * (colour - 1u));
  }
  // The last one is written at the end.
  EXPECT_THROW(p.Stop(), test_support::ProgramEnded);
  for (const auto& s : kShots) {
    bmp_file::Picture shot;
    ASSERT_EQ(bmp_file::Read(dir + std::to_string(s.ms) + ".bmp", &shot), bmp_file::ReadResult::kOk) << s.ms;
    const uint16_t colour[2] = {s.shows, s.shows};
    EXPECT_EQ(shot.pixels, bmp_file::FromRgb565(colour, 2, 1).pixels) << "the shot at " << s.ms << " ms";
  }
}

TEST(HeadlessDriverTest, RelativePathsAreTakenFromTheFolderItStartsIn) {
  const std::string start = test_support::TempDir();
  fs::create_directories(start + "out");
  const std::string programDir = test_support::FreshProgramDir();
  const std::string relativeDir = fs::relative(programDir, start).string();
  ASSERT_FALSE(relativeDir.empty());
  ASSERT_NE(relativeDir.front(), '/');
  std::ofstream(start + "keys.txt") << "1000 down S\n1010 up S\n";

  const std::string args = "--dir " + test_support::Quote(relativeDir) +
                           " --keys keys.txt --log out/log.txt --shot 100:out/shot.bmp --until 2500";
  std::string err;
  ASSERT_EQ(test_support::RunDriver(start, args, &err), 0) << err;
  EXPECT_EQ(fs::file_size(start + "out/shot.bmp"), 54u + 800u * 600u * 3u);
  std::ifstream log(start + "out/log.txt");
  std::string first;
  ASSERT_TRUE(std::getline(log, first));
  EXPECT_EQ(platform::ParseLogLine(first), (HeadlessEvent{0, EventKind::kFlip, "1"}));
  // The key script was read, and the game's own files are in the program folder.
  EXPECT_TRUE(save_format::Parse(ReadBytes(programDir + save_format::kFileName)));
}

TEST(HeadlessDriverTest, AShotOrLogThatCannotBeWrittenIsAnError) {
  const struct {
    const char* what;
    std::string args;
    const char* named;
  } kCases[] = {{"a shot into a missing folder", "--shot 100:missing/shot.bmp", "missing/shot.bmp"},
                {"a shot onto a full disk", "--shot 100:/dev/full", "/dev/full"},
                {"a log in a missing folder", "--log missing/log.txt", "missing/log.txt"},
                {"a log onto a full disk", "--log /dev/full", "/dev/full"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string start = test_support::TempDir();
    const std::string dir = test_support::FreshProgramDir();
    std::string err;
    EXPECT_EQ(test_support::RunDriver(start, "--dir " + test_support::Quote(dir) + " --until 1000 " + c.args, &err), 2);
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
  }
}

// ---- Closing the window from the desktop ----

// Puts the game one pass before the end of level 1000: the next pass pauses 2 s and scrambles 1001 turns.
void SolvedBeforeLevel1000(Game& game) {
  game.state.level = 1000;
  game.state.solvedCount = 16;
  game.state.solvedFrames = 1;
}

// Passes until the program ends; its exit code, or -1 if it is still running after `passes` passes.
int PassUntilTheEnd(Game& game, int passes) {
  try {
    for (int i = 0; i < passes; ++i) game.Pass();
  } catch (const ProgramEnded& e) {
    return e.code;
  }
  return -1;
}

TEST(CloseRequestTest, EndsTheGameAsEscDoesWithinATenthOfASecondWhereverItComes) {
  const struct {
    const char* during;
    void (*setUp)(Game&);
    int key;  // held from the close's pass on, or 0 for none
    uint32_t closeAfterMs;
  } kCases[] = {
      {"idle passes", [](Game&) {}, 0, 50},
      {"an arrow's pause", [](Game&) {}, DIK_RIGHT, 100},
      {"a centre turn", [](Game& g) { g.state.selectedWheel = kWheelCentre; }, DIK_SPACE, 250},
      {"an outer turn", [](Game& g) { g.state.selectedWheel = kWheelRight; }, DIK_SPACE, 250},
      {"a load", [](Game& g) { g.SaveGame(); }, DIK_L, 300},
      {"the pause after a solved level", SolvedBeforeLevel1000, 0, 500},
      // Ten progress screens of 816 ms after the pause, 400 ms into the eleventh.
      {"the scramble of level 1000", SolvedBeforeLevel1000, 0, 2000 + 10 * 816 + 400},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.during);
    Game game;
    auto& p = test_support::StartFresh(game, 5);
    ASSERT_TRUE(game.Pass());
    c.setUp(game);
    const int32_t level = game.state.level;
    if (c.key) p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kDown, c.key});
    const uint32_t closeAt = p.Now() + c.closeAfterMs;
    p.AddInputEvent({closeAt, HeadlessPlatform::InputEvent::kClose, 0});

    EXPECT_EQ(PassUntilTheEnd(game, 1000), 0);
    ExpectFarewellThenEnd(p.Events());
    EXPECT_GE(p.Now(), closeAt);
    EXPECT_LE(p.Now() - closeAt, 100u);
    EXPECT_FALSE(p.ScreenIsOpen());
    EXPECT_EQ(game.state.level, level) << "a scramble under way is not finished";
  }
}

TEST(CloseRequestTest, ASaveUnderWayIsFinishedFirst) {
  Game game;
  std::string dir;
  auto& p = test_support::StartFresh(game, 5, &dir);
  ASSERT_TRUE(game.Pass());
  game.state.selectedWheel = kWheelBottom;
  const size_t mark = p.Events().size();
  const uint32_t start = p.Now();
  p.AddInputEvent({start, HeadlessPlatform::InputEvent::kDown, DIK_S});
  p.AddInputEvent({start + 100, HeadlessPlatform::InputEvent::kClose, 0});

  EXPECT_EQ(PassUntilTheEnd(game, 10), 0);
  ExpectFarewellThenEnd(p.Events());
  // All 21 steps of the save (840 ms), then the end at once; still within the second.
  EXPECT_EQ(test_support::Select(p.Events(), EventKind::kSound, "1", mark).size(), size_t(test_support::kPacedSteps));
  EXPECT_EQ(p.Now(), start + test_support::kPacingMs);
  const std::string bytes = ReadBytes(dir + save_format::kFileName);
  EXPECT_EQ(bytes, save_format::FileText(save_format::ValuesOf(game.state)));
  for (const auto& e : fs::directory_iterator(dir + "IMG"))
    EXPECT_FALSE(e.path().filename().string().starts_with("Kolorundell.txt.")) << e.path();
}

TEST(HeadlessDriverTest, AScriptedCloseEndsTheRunWithTheFarewell) {
  // 400 ms into the first progress screen.
  const auto r = test_support::RunKeys("400 close\n");
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ExpectFarewellThenEnd(r.events);
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events.back().ms, 432u);  // the first check after 400: the delay's slices start at 32
}

// The headless driver run without a shell, so that its own peak memory can be read when it ends: its
// largest resident set in KiB, or -1 when it did not run and stop normally. The sanitizers' quarantine,
// which holds freed memory back by design, is turned off for the child, so the figure is the program's.
long DriverPeakKib(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  const std::string program = test_support::BinaryDir() + "/kolorundell-headless";
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// An idle game flips 62 times a virtual second. Twenty times as long a run needs no more memory: events
// are not kept, with a log or without, and the log is written as the run goes.
TEST(HeadlessDriverTest, ALongRunsMemoryStaysFlat) {
  const std::string dir = test_support::FreshProgramDir();
  const std::string log = test_support::TempDir() + "log.txt";
  for (bool logged : {false, true}) {
    SCOPED_TRACE(logged ? "with --log" : "without a log");
    std::vector<std::string> args = {"--dir", dir, "--seed", "1"};
    if (logged) args.insert(args.end(), {"--log", log});
    args.insert(args.end(), {"--until", "100000"});
    const long shortRun = DriverPeakKib(args);
    args.back() = "2000000";
    const long longRun = DriverPeakKib(args);
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    // 2,000 s hold about 118,000 flips more than 100 s: kept, even 40 bytes each would be 4.5 MiB.
    EXPECT_LT(longRun - shortRun, 1024) << "peak " << shortRun << " KiB after 100 s, " << longRun << " KiB after 2000 s";
    if (logged) {
      std::ifstream in(log);
      const long lines = std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
      EXPECT_GT(lines, 2000000 / 17);
    }
  }
}

}  // namespace
