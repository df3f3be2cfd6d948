// Quick presses and clicks on virtual time: a tap that falls between two polls acts once, as a press
// held over the next poll does; a key acting on its press acts again when pressed again between two
// polls; Esc ends a long scramble at its next step; the open help panel takes the game's keys and
// clicks and closes on a left click.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::HeadlessEvent;
using platform::HeadlessPlatform;
using test_support::EventKind;
using test_support::ProgramEnded;
using Input = HeadlessPlatform::InputEvent;

// The middle of each wheel's hub square, by wheel (the centre's is the black square).
constexpr int kHubMiddle[6][2] = {{0, 0}, {425, 225}, {525, 325}, {425, 425}, {325, 325}, {425, 325}};
constexpr int kLeftButton = 1;

// ---- Taps between two polls ----

// A sequence that reads no keys while it runs, started by `key` held at a pass's poll on `selected`
// (key 0: the first pass's progress screen, which the pass's own poll follows), and a tap inside it.
struct TapCase {
  const char* during;
  int32_t selected;
  int key;
  uint32_t tapFrom, tapTo;  // ms after the sequence's pass began
  int tapKey;               // the key tapped, or 0 for a left click on the selected wheel's hub
  int turns;                // the turns the tap makes
};

enum class Tap { kNone, kBetweenPolls, kHeldOverThePoll };

struct Played {
  std::vector<HeadlessEvent> events;
  std::vector<uint16_t> frame;
  Board board{};
  int32_t selected = 0;
  bool ended = false;
};

Played Play(const TapCase& c, Tap tap) {
  Game game;
  HeadlessPlatform& p = test_support::StartFresh(game, 7);
  const bool click = c.tapKey == 0;
  const auto input = [&](uint32_t at, Input::Kind kind, int code) { p.AddInputEvent({at, kind, code}); };
  uint32_t start = 0;
  if (c.key != 0) {
    EXPECT_TRUE(game.Pass());  // the first level's scramble
    game.state.board = test_support::MixedBoard();
    game.state.selectedWheel = c.selected;
    EXPECT_TRUE(game.Pass());
    start = p.Now();
    input(start, Input::kDown, c.key);
  }
  if (click) p.AddInputEvent({start, Input::kMove, 0, kHubMiddle[c.selected][0], kHubMiddle[c.selected][1]});
  const int code = click ? kLeftButton : c.tapKey;
  if (tap != Tap::kNone) input(start + c.tapFrom, click ? Input::kPress : Input::kDown, code);
  if (tap == Tap::kBetweenPolls) input(start + c.tapTo, click ? Input::kRelease : Input::kUp, code);
  Played played;
  played.ended = !game.Pass();
  if (c.key != 0 && !played.ended) {
    EXPECT_GT(p.Now(), start + c.tapTo) << "the tap does not lie inside the sequence";
    input(p.Now(), Input::kUp, c.key);
    played.ended = !game.Pass();  // the poll after the sequence
  }
  if (tap == Tap::kHeldOverThePoll) input(p.Now(), click ? Input::kRelease : Input::kUp, code);
  for (int i = 0; i < 40 && !played.ended; ++i) played.ended = !game.Pass();
  played.events = p.Events();
  played.frame = p.VisibleFrame();
  played.board = game.state.board;
  played.selected = game.state.selectedWheel;
  return played;
}

size_t TurnSounds(const Played& p) { return test_support::Select(p.events, EventKind::kSound, "1").size(); }

TEST(TapTest, APressAndReleaseBetweenTwoPollsActsOnceAsAPressHeldOverThePollDoes) {
  const TapCase kCases[] = {
      {"an arrow's pause", kWheelRight, DIK_RIGHT, 50, 130, DIK_SPACE, 1},
      {"an arrow's pause", kWheelRight, DIK_RIGHT, 50, 130, 0, 1},
      {"an arrow's pause", kWheelRight, DIK_RIGHT, 50, 130, DIK_ESCAPE, 0},
      {"a centre turn", kWheelCentre, DIK_SPACE, 100, 300, DIK_UP, 0},
      {"a centre turn", kWheelCentre, DIK_SPACE, 100, 300, 0, 1},
      {"a save", kWheelBottom, DIK_S, 200, 500, DIK_SPACE, 1},
      {"a save", kWheelBottom, DIK_S, 200, 500, 0, 1},
      {"a progress screen", kWheelCentre, 0, 100, 300, DIK_SPACE, 1},
      {"a progress screen", kWheelCentre, 0, 100, 300, 0, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "during " << c.during << ", tapped " << (c.tapKey ? "key " : "click ")
                                    << c.tapKey);
    const Played none = Play(c, Tap::kNone), tapped = Play(c, Tap::kBetweenPolls), held = Play(c, Tap::kHeldOverThePoll);
    EXPECT_EQ(tapped.events, held.events);
    EXPECT_TRUE(tapped.frame == held.frame);
    EXPECT_EQ(tapped.board, held.board);
    EXPECT_EQ(tapped.selected, held.selected);
    EXPECT_EQ(tapped.ended, held.ended);
    // The tap did something, and its turns were made once each.
    EXPECT_NE(tapped.events, none.events);
    EXPECT_EQ(TurnSounds(tapped), TurnSounds(none) + size_t(c.turns));
    EXPECT_EQ(tapped.ended, c.tapKey == DIK_ESCAPE);
    if (c.tapKey == DIK_UP) {
      EXPECT_EQ(tapped.selected, kWheelTop);
    }
  }
}

// ---- Keys let go and pressed again between two polls ----

// A started game of its own for each case, with the keys as the tests hold them.
struct KeyedGame {
  KeyedGame() : p(test_support::StartFresh(game, 7)) {
    EXPECT_TRUE(game.Pass());  // the first level's scramble
    game.state.board = test_support::MixedBoard();
    EXPECT_TRUE(game.Pass());
  }
  void Input(Input::Kind kind, int code) { p.AddInputEvent({p.Now(), kind, code}); }
  // One pass with `code` down at its poll and let go after it; false if the game ended.
  bool PassWith(int code) {
    Input(Input::kDown, code);
    const bool on = game.Pass();
    Input(Input::kUp, code);
    return on;
  }
  void CentreTurns(int turns) {
    game.state.selectedWheel = kWheelCentre;
    for (int i = 0; i < turns; ++i) EXPECT_TRUE(PassWith(DIK_SPACE) && game.Pass());
  }
  int TurnSounds() const { return int(test_support::Select(p.Events(), EventKind::kSound, "1").size()); }

  Game game;
  HeadlessPlatform& p;
  bool ended = false;
};

// A key that acts as it goes down acts once however long it is held, and again when let go and
// pressed anew between two polls, although it is down at both. Each case holds `held`, then lets go
// `again` and presses it once more before the next poll; `seen` is what the key changes.
TEST(PressedAgainTest, AKeyThatActsOnItsPressActsAgainWhenPressedAgainBetweenTwoPolls) {
  using Prepare = void (*)(KeyedGame&);
  using Seen = int (*)(const KeyedGame&);
  const Prepare nothing = [](KeyedGame&) {};
  const Prepare threeTurns = [](KeyedGame& g) { g.CentreTurns(3); };
  const Prepare threeUndone = [](KeyedGame& g) {
    g.CentreTurns(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.PassWith(DIK_U) && g.game.Pass());
  };
  const Prepare helpOpen = [](KeyedGame& g) { EXPECT_TRUE(g.PassWith(DIK_F1) && g.game.Pass()); };
  const Seen moves = [](const KeyedGame& g) { return int(g.game.MoveCount()); };
  const Seen windowed = [](const KeyedGame& g) { return int(g.p.Windowed()); };
  const struct {
    const char* name;
    std::initializer_list<int> held;
    int again;
    Prepare prepare;
    Seen seen;
  } kCases[] = {
      {"F1", {DIK_F1}, DIK_F1, nothing, [](const KeyedGame& g) { return int(g.game.helpOpen); }},
      {"U", {DIK_U}, DIK_U, threeTurns, moves},
      {"Backspace", {DIK_BACK}, DIK_BACK, threeTurns, moves},
      {"R", {DIK_R}, DIK_R, threeUndone, moves},
      {"F11", {DIK_F11}, DIK_F11, nothing, windowed},
      {"Alt+Enter", {DIK_LMENU, DIK_RETURN}, DIK_RETURN, nothing, windowed},
      {"Enter+Alt", {DIK_NUMPADENTER, DIK_RMENU}, DIK_RMENU, nothing, windowed},
      {"M", {DIK_M}, DIK_M, nothing, [](const KeyedGame& g) { return int(g.game.settings.soundOn); }},
      {"F2", {DIK_F2}, DIK_F2, helpOpen, [](const KeyedGame& g) { return int(g.game.language); }},
      // The first H shows the hint, the next makes its turn.
      {"H", {DIK_H}, DIK_H, [](KeyedGame& g) { g.game.state.selectedWheel = kWheelCentre; },
       [](const KeyedGame& g) { return int(g.game.hintShown) + 2 * g.TurnSounds(); }},
      // The Esc that closed the panel ends the game once pressed again.
      {"Esc", {DIK_ESCAPE}, DIK_ESCAPE, helpOpen,
       [](const KeyedGame& g) { return int(g.game.helpOpen) + 2 * int(g.ended); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    KeyedGame g;
    c.prepare(g);
    const int before = c.seen(g);
    for (int key : c.held) g.Input(Input::kDown, key);
    g.ended = !g.game.Pass();
    const int first = c.seen(g);
    EXPECT_NE(first, before) << "the first press";
    for (int i = 0; i < 3 && !g.ended; ++i) g.ended = !g.game.Pass();
    EXPECT_EQ(c.seen(g), first) << "held over three more polls";
    g.Input(Input::kUp, c.again);
    g.Input(Input::kDown, c.again);
    g.ended = g.ended || !g.game.Pass();
    EXPECT_NE(c.seen(g), first) << "pressed again between two polls";
  }
}

// ---- Esc during a scramble ----

// One pass before the end of a level: the next pass pauses 2 s and scrambles level + 1 turns.
void SolvedBefore(Game& game, int32_t level) {
  game.state.level = level;
  game.state.solvedCount = 16;
  game.state.solvedFrames = 1;
}

TEST(EscDuringAScrambleTest, EndsTheGameAtTheNextProgressStep) {
  Game game;
  HeadlessPlatform& p = test_support::StartFresh(game, 5);
  ASSERT_TRUE(game.Pass());
  SolvedBefore(game, 1000);
  const uint32_t start = p.Now();
  const size_t mark = p.Events().size();
  // 100 ms into the first of 1001 progress screens, which follow the 2 s pause.
  p.AddInputEvent({start + 2100, Input::kDown, DIK_ESCAPE});
  p.AddInputEvent({start + 2180, Input::kUp, DIK_ESCAPE});
  int code = -1;
  try {
    game.Pass();
  } catch (const ProgramEnded& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);
  // The first screen ran to its end, the second did not begin: one scramble turn was heard.
  EXPECT_EQ(test_support::Select(p.Events(), EventKind::kSound, "1", mark).size(), 1u);
  EXPECT_GE(p.Now(), start + 2000 + 800);
  EXPECT_LE(p.Now(), start + 2000 + 850);
  ASSERT_EQ(test_support::Select(p.Events(), EventKind::kMessage, "", mark).size(), 1u);
  EXPECT_FALSE(p.ScreenIsOpen());
}

TEST(EscDuringAScrambleTest, WithTheHelpPanelOpenItClosesThePanelAfterTheScramble) {
  Game game;
  HeadlessPlatform& p = test_support::StartFresh(game, 5);
  ASSERT_TRUE(game.Pass());
  game.helpOpen = true;
  SolvedBefore(game, 3);
  p.AddInputEvent({p.Now() + 2100, Input::kDown, DIK_ESCAPE});
  p.AddInputEvent({p.Now() + 2180, Input::kUp, DIK_ESCAPE});
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(game.state.level, 4);
  EXPECT_FALSE(game.helpOpen);
  EXPECT_TRUE(game.Pass());
}

// ---- The help panel in front ----

class HelpPanelInFrontTest : public test_support::StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    // A save that L would load and a turn that U would take back.
    game_.state.board = test_support::MixedBoard();
    game_.state.selectedWheel = kWheelRight;
    ASSERT_TRUE(game_.Pass());
    game_.SaveGame();
    saved_ = ReadSave();
    PassWith(DIK_SPACE);
    for (int i = 0; i < 30 && game_.state.turnStep != 0; ++i) ASSERT_TRUE(game_.Pass());
    ASSERT_EQ(game_.MoveCount(), 1);
    PassWith(DIK_F1);
    ASSERT_TRUE(game_.helpOpen);
  }
  std::string ReadSave() const {
    std::string bytes;
    EXPECT_TRUE(FileReadAll(save_format::kFileName, 1000, &bytes));
    return bytes;
  }
  void MoveTo(int wheel) {
    platform_->AddInputEvent({platform_->Now(), Input::kMove, 0, kHubMiddle[wheel][0], kHubMiddle[wheel][1]});
  }
  // One pass with `button` pressed and let go before its poll.
  void ClickPass(int button) {
    platform_->AddInputEvent({platform_->Now(), Input::kPress, button});
    platform_->AddInputEvent({platform_->Now(), Input::kRelease, button});
    ASSERT_TRUE(game_.Pass());
  }

  std::string saved_;
};

TEST_F(HelpPanelInFrontTest, TakesTheGamesKeysAndClicksAndALeftClickClosesIt) {
  const Board board = game_.state.board;
  const size_t mark = Mark();
  const uint32_t before = platform_->Now();
  for (int key : {DIK_SPACE, DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_S, DIK_L, DIK_U, DIK_BACK}) {
    SCOPED_TRACE(key);
    PassWith(key);
    ASSERT_TRUE(game_.Pass());
    EXPECT_TRUE(game_.helpOpen);
  }
  // The right button, which would take the turn back.
  MoveTo(kWheelRight);
  ClickPass(2);
  ClickPass(2);
  EXPECT_TRUE(game_.helpOpen);
  EXPECT_EQ(game_.state.board, board);
  EXPECT_EQ(game_.state.selectedWheel, kWheelRight);
  EXPECT_EQ(game_.state.turnStep, 0);
  EXPECT_EQ(game_.MoveCount(), 1);
  EXPECT_TRUE(Since(mark, EventKind::kSound).empty()) << "nothing turned, saved, loaded or taken back";
  EXPECT_EQ(ReadSave(), saved_);
  // Nothing paused either: twenty quiet passes of one frame each.
  EXPECT_LE(platform_->Now() - before, 20u * 17u);

  // A left click on a wheel closes the panel and does nothing to the wheel.
  MoveTo(kWheelTop);
  ClickPass(kLeftButton);
  EXPECT_FALSE(game_.helpOpen);
  EXPECT_EQ(game_.state.selectedWheel, kWheelRight);
  ASSERT_TRUE(game_.Pass());
  // Now the game has its keys and clicks back.
  ClickPass(kLeftButton);
  EXPECT_EQ(game_.state.selectedWheel, kWheelTop);
  PassWith(DIK_SPACE);
  EXPECT_NE(game_.state.turnStep, 0);
}

TEST_F(HelpPanelInFrontTest, ScreenSwitchAndTheKeysThatCloseItStillAct) {
  PassWith(DIK_F11);
  EXPECT_TRUE(platform_->Windowed());
  EXPECT_TRUE(game_.helpOpen);
  // The key that closes the panel does not also play: Space with F1 in one poll does not turn.
  Hold(DIK_SPACE);
  PassWith(DIK_F1);
  Release(DIK_SPACE);
  EXPECT_FALSE(game_.helpOpen);
  EXPECT_EQ(game_.state.turnStep, 0);
  ASSERT_TRUE(game_.Pass());
  PassWith(DIK_F1);
  PassWith(DIK_ESCAPE);
  EXPECT_FALSE(game_.helpOpen);
  EXPECT_TRUE(game_.Pass()) << "the Esc that closed the panel ends nothing";
}

}  // namespace
