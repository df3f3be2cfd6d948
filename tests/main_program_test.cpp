// The main program: start-up and its failures, the keys of a pass, the end with its farewell box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "media/files.h"
#include "media/interface.h"
#include "media/platform/platform.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::HeadlessPlatform;
using test_support::ProgramEnded;

constexpr int kSpace = 57, kLeft = 203, kRight = 205, kUp = 200, kDown = 208, kS = 31, kL = 38, kEsc = 1;

class MainProgramTest : public test_support::StartedGameTest {};

TEST_F(MainProgramTest, ArrowHeldAtThePollMovesTheSelectionAfter200Ms) {
  const struct {
    int32_t from;
    int key;
    int32_t to;
  } kMoves[] = {{5, kRight, 2}, {2, kRight, 2}, {2, kDown, 3}, {3, kUp, 5}, {5, kLeft, 4}, {4, kUp, 1}};
  for (const auto& m : kMoves) {
    game_.state.selectedWheel = m.from;
    Hold(m.key);
    const uint32_t before = platform_->Now();
    ASSERT_TRUE(game_.Pass());
    Release(m.key);
    EXPECT_EQ(game_.state.selectedWheel, m.to) << m.from << " key " << m.key;
    // One flip (at most one 16 ms refresh) plus the arrow's pause.
    const uint32_t spent = platform_->Now() - before;
    EXPECT_GE(spent, 200u);
    EXPECT_LE(spent, 216u);
  }
}

TEST_F(MainProgramTest, ArrowsOfOnePassActInOrderOnTheSelectionLeftBefore) {
  // Each pair ends elsewhere when taken the other way round or both from the pass's first selection.
  const struct {
    int32_t from;
    int first, second;
    int32_t to;
  } kPairs[] = {{5, kLeft, kRight, 5}, {2, kLeft, kRight, 2}, {5, kRight, kUp, 1}, {1, kUp, kDown, 5}};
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
    EXPECT_GE(platform_->Now() - before, 400u);
  }
}

TEST_F(MainProgramTest, SpaceActsBeforeTheArrows) {
  // On the centre: the centre turns first, then Left selects wheel 4; no outer animation starts.
  game_.state.selectedWheel = 5;
  Board turned = game_.state.board;
  board_rules::RotateCentre(turned);
  Hold(kSpace);
  Hold(kLeft);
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
  for (int key : {kDown, kS, kL, kEsc}) Hold(key);
  EXPECT_FALSE(game_.Pass());
  // Down selects 3, S saves it, L loads it back, and only then Esc ends the loop.
  EXPECT_EQ(game_.state.selectedWheel, 3);
  EXPECT_EQ(Sounds(1) - soundsBefore, 42);
  std::ifstream in(dir_ + save_format::kFileName, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto values = save_format::Parse(bytes);
  ASSERT_TRUE(values);
  EXPECT_EQ((*values)[26], 3);
}

TEST_F(MainProgramTest, KeysAreReadAfterTheLongStepsOfThePass) {
  // A level of 0 (as a load may bring) scrambles in this pass; Right goes down on its progress screen.
  game_.state.level = 0;
  platform_->AddInputEvent({platform_->Now() + 100, HeadlessPlatform::InputEvent::kDown, kRight});
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.level, 1);
  EXPECT_EQ(game_.state.selectedWheel, 2);  // the scramble left the centre selected
}

TEST_F(MainProgramTest, TheLevelStartScrambleComesBeforeTheOuterAnimationStep) {
  // The animation starts on wheel 1 and the selection moves on to wheel 2 in the same pass.
  game_.state.selectedWheel = 1;
  Hold(kSpace);
  Hold(kRight);
  ASSERT_TRUE(game_.Pass());
  Release(kSpace);
  Release(kRight);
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
  Hold(kSpace);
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
  Hold(kSpace);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.turnStep, 3);
}

TEST_F(MainProgramTest, EscEndsTheLoopAfterTheOtherKeys) {
  game_.state.selectedWheel = 5;
  Hold(kDown);
  Hold(kEsc);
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
  files::SetProgramFolder(dir);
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
  ASSERT_GE(p.Events().size(), 2u);
  const std::string message = p.Events()[p.Events().size() - 2];
  EXPECT_NE(message.find("message \"Kolorundell V1.5    "), std::string::npos) << message;
  EXPECT_NE(message.find("\"Und nicht vergessen meine Homepage zu besuchen unter "), std::string::npos);
  EXPECT_TRUE(p.Events().back().ends_with("end 0"));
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
    EXPECT_EQ(p.Events()[0], std::string("0 message \"Error\" \"") + c.text + "\"");
    EXPECT_FALSE(p.ScreenIsOpen());
  }
}

TEST(HeadlessDriverTest, EscGivesTheFarewellAndEndZero) {
  test_support::HeadlessRun run;
  run.keys = "1000 down Esc\n1100 up Esc\n";
  const auto r = test_support::RunHeadless(run);
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ASSERT_EQ(r.Count("message"), 1u);
  EXPECT_EQ(r.Of("message")[0].rest.rfind("\"Kolorundell V1.5    ", 0), 0u);
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events.back().kind, "end");
  EXPECT_EQ(r.events.back().rest, "0");
  // The box comes after the last frame, and the end after the box.
  EXPECT_EQ(r.events[r.events.size() - 2].kind, "message");
}

TEST(HeadlessDriverTest, EscTappedDuringABlockingSequenceIsLost) {
  // The first pass scrambles level 0 with an 800 ms progress screen; a tap inside it is never polled.
  test_support::HeadlessRun run;
  run.keys = "100 down Esc\n300 up Esc\n";
  run.untilMs = 3000;
  const auto r = test_support::RunHeadless(run);
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_EQ(r.Count("message"), 0u);
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events.back().kind, "stop");
}

TEST(HeadlessDriverTest, SaveAndEscTogetherSaveThenEnd) {
  test_support::HeadlessRun run;
  run.keys = "1000 down S\n1000 down Esc\n";
  const auto r = test_support::RunHeadless(run);
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_TRUE(std::filesystem::exists(r.dir + "IMG/Kolorundell.txt"));
  // The save's 21 turn sounds come between the last frame and the farewell box.
  size_t lastFlip = 0, message = 0;
  for (size_t i = 0; i < r.events.size(); ++i) {
    if (r.events[i].kind == "flip") lastFlip = i;
    if (r.events[i].kind == "message") message = i;
  }
  int sounds = 0;
  for (size_t i = lastFlip; i < message; ++i) sounds += r.events[i].kind == "sound" && r.events[i].rest == "1";
  EXPECT_EQ(sounds, 21);
}

TEST(HeadlessDriverTest, RejectsMalformedKeyScripts) {
  test_support::HeadlessRun run;
  run.keys = "100 press Space\n";
  const auto r = test_support::RunHeadless(run);
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_NE(r.stderrText.find("line 1"), std::string::npos) << r.stderrText;
}

}  // namespace
