// Playing with the mouse on virtual time: clicks select and turn wheels at the pass's poll, the right
// button undoes, a held button is one click, a click made while the game is busy acts at the next poll
// and where its button went down; the key script's mouse lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board_rules.h"
#include "game/game.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::HeadlessEvent;
using platform::HeadlessPlatform;
using test_support::EventKind;
using Input = HeadlessPlatform::InputEvent;

// The middle of each wheel's hub square, by wheel (the centre's is the black square).
constexpr int kHubMiddle[6][2] = {{0, 0}, {425, 225}, {525, 325}, {425, 425}, {325, 325}, {425, 325}};

class MousePlayTest : public test_support::StartedGameTest {
 protected:
  void MoveTo(int x, int y, uint32_t at) { platform_->AddInputEvent({at, Input::kMove, 0, x, y}); }
  void Press(uint32_t at, int button = 1) { platform_->AddInputEvent({at, Input::kPress, button}); }
  void Lift(uint32_t at, int button = 1) { platform_->AddInputEvent({at, Input::kRelease, button}); }
  // One pass with the left button going down at (x, y) just before its poll, then one with it up.
  void ClickPasses(int x, int y) {
    MoveTo(x, y, platform_->Now());
    Press(platform_->Now());
    ASSERT_TRUE(game_.Pass());
    Lift(platform_->Now());
    ASSERT_TRUE(game_.Pass());
  }
  // Passes without input until the outer animation is idle.
  void RunOuterAnimationOut() {
    for (int passes = 0; game_.state.turnStep != 0 && passes < 100; ++passes) ASSERT_TRUE(game_.Pass());
  }
};

TEST_F(MousePlayTest, AClickOnAWheelsHubOrTileSelectsItAtOnce) {
  // Every wheel from another one, by its hub and by a tile of its own (the centre's: one it shares).
  const struct {
    int from, x, y, to;
  } kClicks[] = {{5, 425, 225, 1}, {5, 425, 175, 1}, {5, 525, 325, 2}, {5, 575, 325, 2}, {5, 425, 425, 3},
                 {5, 375, 425, 3}, {5, 325, 325, 4}, {5, 275, 325, 4}, {1, 425, 325, 5}, {2, 425, 325, 5},
                 {2, 425, 275, 1}, {1, 475, 325, 2}, {4, 425, 375, 3}, {3, 375, 325, 4}, {1, 525, 225, 1},
                 {3, 100, 100, 3}, {2, 425, 0, 2}};
  for (const auto& c : kClicks) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " at (" << c.x << ", " << c.y << ")");
    game_.state.selectedWheel = c.from;
    const Board board = game_.state.board;
    // An idle pass for the time a pass takes without any pause (after one that takes up the pacing).
    ASSERT_TRUE(game_.Pass());
    uint32_t before = platform_->Now();
    ASSERT_TRUE(game_.Pass());
    const uint32_t idle = platform_->Now() - before;
    MoveTo(c.x, c.y, platform_->Now());
    Press(platform_->Now());
    before = platform_->Now();
    ASSERT_TRUE(game_.Pass());
    EXPECT_EQ(game_.state.selectedWheel, c.to);
    EXPECT_EQ(platform_->Now() - before, idle) << "a click selects without the arrows' pause";
    Lift(platform_->Now());
    ASSERT_TRUE(game_.Pass());
    EXPECT_EQ(game_.state.turnStep, 0);
    EXPECT_EQ(game_.state.board, board);
  }
}

// What the player sees and hears, and the board, after turning wheel `wheel` and taking the turn back,
// by keys (Space, then U) or by the mouse (a click on the selected wheel, then the right button); the
// undo comes `undoAfter` passes after the turn began, while an outer turn still animates or after it.
struct Seen {
  std::vector<HeadlessEvent> events;
  std::vector<uint16_t> frame;
  Board board{}, turned{}, before{};
};
Seen TurnAndUndo(bool mouse, int32_t wheel, int undoAfter) {
  Game game;
  HeadlessPlatform& p = test_support::StartFresh(game, 7);
  EXPECT_TRUE(game.Pass());
  game.state.selectedWheel = wheel;
  Seen seen;
  seen.before = game.state.board;
  // One pass with the key or button down at its poll, then it goes up.
  auto press = [&](int key, int button) {
    if (mouse) {
      p.AddInputEvent({p.Now(), Input::kMove, 0, kHubMiddle[wheel][0], kHubMiddle[wheel][1]});
      p.AddInputEvent({p.Now(), Input::kPress, button});
    } else {
      p.AddInputEvent({p.Now(), Input::kDown, key});
    }
    EXPECT_TRUE(game.Pass());
    p.AddInputEvent({p.Now(), mouse ? Input::kRelease : Input::kUp, mouse ? button : key});
  };
  press(DIK_SPACE, 1);
  for (int i = 1; i < undoAfter; ++i) EXPECT_TRUE(game.Pass());
  if (undoAfter > 30) seen.turned = game.state.board;
  press(DIK_U, 2);
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(game.Pass());
  seen.events = p.Events();
  seen.frame = p.VisibleFrame();
  seen.board = game.state.board;
  return seen;
}

TEST(MousePlay, AClickTurnsTheSelectedWheelAndTheRightButtonTakesTheTurnBackAsTheKeysDo) {
  const struct { int32_t wheel, undoAfter; } kCases[] = {{2, 40}, {2, 5}, {5, 40}, {5, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "wheel " << c.wheel << ", undo " << c.undoAfter << " passes after the turn");
    const Seen byKeys = TurnAndUndo(false, c.wheel, c.undoAfter), byMouse = TurnAndUndo(true, c.wheel, c.undoAfter);
    EXPECT_EQ(byMouse.events, byKeys.events);
    EXPECT_TRUE(byMouse.frame == byKeys.frame);
    // The turn was made, and taken back.
    if (c.undoAfter > 30) {
      Board turned = byMouse.before;
      if (c.wheel == 5) board_rules::RotateCentre(turned);
      else board_rules::RotateRow(turned, c.wheel);
      EXPECT_EQ(byMouse.turned, turned);
    }
    EXPECT_EQ(byMouse.board, byMouse.before);
    // The scramble's turn, the player's, the undo's.
    EXPECT_EQ(test_support::Select(byMouse.events, EventKind::kSound, "1").size(), 3u);
  }
}

TEST_F(MousePlayTest, AButtonHeldDownIsOneClick) {
  game_.state.selectedWheel = 2;
  const Board before = game_.state.board;
  const int sounds = Sounds(1);
  MoveTo(525, 325, platform_->Now());
  Press(platform_->Now());
  // Space held restarts the animation in every pass; the held button started it once, so it ends.
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(Sounds(1), sounds + 1);
  EXPECT_EQ(game_.state.board, [&] {
    Board b = before;
    board_rules::RotateRow(b, 2);
    return b;
  }());
  EXPECT_EQ(game_.state.turnStep, 0);
}

// A held button is one click also where the pass's poll fails: the right button takes back one turn
// however long it stays down, and a click made just before the window went to the background turns
// the wheel once, not again in every pass there.
TEST_F(MousePlayTest, AHeldButtonActsOnceAlsoInTheBackground) {
  game_.state.selectedWheel = 2;
  const Board before = game_.state.board;
  Board once = before;
  board_rules::RotateRow(once, 2);
  const int turns = Sounds(1);
  for (int i = 0; i < 2; ++i) {
    ClickPasses(525, 325);
    RunOuterAnimationOut();
  }
  Board twice = once;
  board_rules::RotateRow(twice, 2);
  ASSERT_EQ(game_.state.board, twice);
  Press(platform_->Now(), 2);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.board, once) << "a held right button took back more than one turn";
  Lift(platform_->Now(), 2);
  ASSERT_TRUE(game_.Pass());

  // The left button goes down on the selected wheel, the window loses the focus in that pass, and the
  // button stays down there.
  const int before2 = Sounds(1);
  MoveTo(525, 325, platform_->Now());
  Press(platform_->Now());
  ASSERT_TRUE(game_.Pass());
  platform_->AddInputEvent({platform_->Now(), Input::kBlur});
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(Sounds(1), before2 + 1) << "the click turned the wheel again in the background";
  EXPECT_EQ(game_.state.board, twice);
  Lift(platform_->Now());
  platform_->AddInputEvent({platform_->Now(), Input::kFocus});
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(Sounds(1), turns + 4);

  // So does a right click: it takes back one turn, not one in every pass in the background.
  Press(platform_->Now(), 2);
  Lift(platform_->Now(), 2);
  ASSERT_TRUE(game_.Pass());
  platform_->AddInputEvent({platform_->Now(), Input::kBlur});
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.board, once) << "the right click took back more than one turn in the background";
}

TEST_F(MousePlayTest, APressWhileTheGameIsBusyIsAClickAtTheNextPollAlsoIfLetGoBefore) {
  const struct {
    uint32_t downAfter, upAfter;  // ms after the centre turn began; 0: not released
    int32_t selected;
  } kCases[] = {{100, 200, 1}, {100, 0, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "pressed " << c.downAfter << " ms into the turn, released at " << c.upAfter);
    game_.state.selectedWheel = 5;
    const uint32_t start = platform_->Now();
    MoveTo(425, 225, start);
    Press(start + c.downAfter);
    if (c.upAfter) Lift(start + c.upAfter);
    // Space turns the centre: 25 frames of 20 ms inside this pass, no poll meanwhile.
    PassWith(DIK_SPACE);
    ASSERT_GE(platform_->Now() - start, 500u);
    ASSERT_TRUE(game_.Pass());
    EXPECT_EQ(game_.state.selectedWheel, c.selected);
    Lift(platform_->Now());
    ASSERT_TRUE(game_.Pass());
    EXPECT_EQ(game_.state.turnStep, 0) << "one click: a second on the wheel now selected would turn it";
  }
}

// A click acts where its button went down, also when the pointer is elsewhere by the poll: a click
// let go at once and followed by a move (as remote desktops and automation send them), or a button
// held while the pointer moves on.
TEST_F(MousePlayTest, AClickActsWhereItsButtonWentDownWhereverThePointerIsAtThePoll) {
  const struct {
    const char* how;
    int downX, downY;  // where the button went down
    int pollX, pollY;  // where the pointer is at the poll
    bool letGo;        // let go again before the poll
    int32_t selected;
    int againX = -1, againY = -1;  // where it was clicked once more before the poll, if it was
  } kCases[] = {{"an instant click on the top wheel, then over the left one", 425, 225, 325, 325, true, 1},
                {"an instant click on the top wheel, then one on the left wheel", 425, 225, 325, 325, true, 1, 325, 325},
                {"an instant click on the top wheel, then off the picture", 425, 225, 900, 100, true, 1},
                {"held on the top wheel, moved over the left one", 425, 225, 325, 325, false, 1},
                {"an instant click beside the wheels, then over the top one", 100, 100, 425, 225, true, 5},
                {"an instant click off the picture, then over the top wheel", -1, -1, 425, 225, true, 5}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.how);
    game_.state.selectedWheel = 5;
    ASSERT_TRUE(game_.Pass());
    const uint32_t now = platform_->Now();
    MoveTo(c.downX, c.downY, now);
    Press(now);
    if (c.letGo) Lift(now);
    if (c.againX >= 0) {
      MoveTo(c.againX, c.againY, now);
      Press(now);
      Lift(now);
    }
    MoveTo(c.pollX, c.pollY, now);
    ASSERT_TRUE(game_.Pass());
    EXPECT_EQ(game_.state.selectedWheel, c.selected);
    Lift(platform_->Now());
    ASSERT_TRUE(game_.Pass());
    EXPECT_EQ(game_.state.turnStep, 0);
  }
}

// Both buttons clicked between two polls are two clicks: the left one selects, the right one takes back.
TEST_F(MousePlayTest, EachButtonClickedBetweenTwoPollsActs) {
  game_.state.board = test_support::MixedBoard();
  game_.state.selectedWheel = kWheelCentre;
  PassWith(DIK_SPACE);
  ASSERT_EQ(game_.MoveCount(), 1);
  const uint32_t now = platform_->Now();
  MoveTo(kHubMiddle[kWheelTop][0], kHubMiddle[kWheelTop][1], now);
  Press(now, 1);
  Lift(now, 1);
  Press(now, 2);
  Lift(now, 2);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, kWheelTop);
  EXPECT_EQ(game_.MoveCount(), 0);
}

TEST_F(MousePlayTest, NoClickOffThePictureOrInTheBackground) {
  game_.state.selectedWheel = 5;
  // The pointer left the window: the button goes down where it was last seen, yet outside.
  MoveTo(425, 225, platform_->Now());
  platform_->AddInputEvent({platform_->Now(), Input::kLeave});
  ClickPasses(-1, -1);
  EXPECT_EQ(game_.state.selectedWheel, 5);
  // Past the frame's edges.
  ClickPasses(800, 225);
  ClickPasses(425, 600);
  EXPECT_EQ(game_.state.selectedWheel, 5);
  // In the background the poll fails and nothing is clicked.
  platform_->AddInputEvent({platform_->Now(), Input::kBlur});
  ClickPasses(425, 225);
  platform_->AddInputEvent({platform_->Now(), Input::kFocus});
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, 5);
  // A click made before the window went away belongs to no poll after it comes back.
  const uint32_t now = platform_->Now();
  MoveTo(425, 225, now);
  Press(now);
  Lift(now);
  platform_->AddInputEvent({now, Input::kBlur});
  platform_->AddInputEvent({now, Input::kFocus});
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, 5);
  // The right button selects nothing.
  MoveTo(425, 225, platform_->Now());
  Press(platform_->Now(), 2);
  ASSERT_TRUE(game_.Pass());
  Lift(platform_->Now(), 2);
  ASSERT_TRUE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, 5);
  // And then a click where the pointer is selects as usual.
  ClickPasses(425, 225);
  EXPECT_EQ(game_.state.selectedWheel, 1);
}

TEST_F(MousePlayTest, ClicksComeAfterEscAndTheKeysBeforeIt) {
  // A click and Esc in one pass: the game ends there, the click does not act.
  game_.state.selectedWheel = 5;
  MoveTo(425, 225, platform_->Now());
  Press(platform_->Now());
  Hold(DIK_ESCAPE);
  EXPECT_FALSE(game_.Pass());
  EXPECT_EQ(game_.state.selectedWheel, 5);
  Release(DIK_ESCAPE);
  Lift(platform_->Now());
  ASSERT_TRUE(game_.Pass());
  // Up and a click on the bottom wheel in one pass: the arrow first (to wheel 1), then the click.
  MoveTo(425, 425, platform_->Now());
  Press(platform_->Now());
  PassWith(DIK_UP);
  EXPECT_EQ(game_.state.selectedWheel, 3);
}

TEST(MouseScriptTest, KeyScriptLinesMoveThePointerAndPressTheButtons) {
  HeadlessPlatform p;
  std::string error;
  ASSERT_TRUE(p.ParseKeyScript("0 move 10 20\n0 press left\n0 press right\n5 release left\n8 move -3 700\n"
                               "9 leave\n",
                               &error))
      << error;
  const struct {
    uint32_t at;
    uint8_t buttons;
    bool over;
    int x, y;
  } kSteps[] = {{0, 3, true, 10, 20}, {5, 2, true, 10, 20}, {8, 2, false, 0, 0}, {9, 2, false, 0, 0}};
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.at);
    p.Sleep(s.at - p.Now());
    platform::Platform::PointerState state;
    ASSERT_TRUE(p.PointerRead(&state));
    EXPECT_EQ(state.buttons, s.buttons);
    EXPECT_EQ(state.over, s.over);
    if (s.over) {
      EXPECT_EQ(state.x, s.x);
      EXPECT_EQ(state.y, s.y);
    }
  }
  for (const char* bad : {"0 move 10\n", "0 move 10 20 30\n", "0 move x 20\n", "0 press middle\n", "0 press\n",
                          "0 release left right\n", "0 leave now\n", "0 down Space 3\n", "0 move +1 2\n"}) {
    HeadlessPlatform q;
    EXPECT_FALSE(q.ParseKeyScript(bad, &error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
  }
}

// The pointer is over the picture up to its last column and row and not one pixel past them; what
// follows a '#' on a line is a comment.
TEST(MouseScriptTest, ThePointerIsOverThePictureUpToItsLastPixel) {
  HeadlessPlatform p;
  std::string error;
  ASSERT_TRUE(p.ParseKeyScript("0 move 799 599  # the last pixel\n# a line of its own\n1 move 800 599\n"
                               "2 move 799 600\n3 move 0 0\n",
                               &error))
      << error;
  const struct {
    uint32_t at;
    bool over;
  } kSteps[] = {{0, true}, {1, false}, {2, false}, {3, true}};
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.at);
    p.Sleep(s.at - p.Now());
    platform::Platform::PointerState state;
    ASSERT_TRUE(p.PointerRead(&state));
    EXPECT_EQ(state.over, s.over);
  }
}

// Once the pointer has left the window, the game knows no place of it, not the last one it had.
TEST(MousePositionTest, IsUnknownOnceThePointerLeaves) {
  HeadlessPlatform& p = test_support::FreshPlatform();
  p.AddInputEvent({0, Input::kMove, 0, 425, 225});
  ASSERT_EQ(MousePoll(), 1);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(MousePosition(&x, &y));
  EXPECT_EQ(x, 425);
  EXPECT_EQ(y, 225);
  p.AddInputEvent({p.Now(), Input::kLeave});
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_FALSE(MousePosition(&x, &y));
}

// Each button reads as held while it is down; a press made again between two polls while the button
// was down at the first (let go and pressed anew) is a click of its own.
TEST(MouseButtonsTest, EachReadsAsHeldAndAPressAgainBetweenPollsIsAClick) {
  HeadlessPlatform& p = test_support::FreshPlatform();
  p.AddInputEvent({0, Input::kMove, 0, 10, 10});
  p.AddInputEvent({0, Input::kPress, 2});
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_TRUE(MouseDown(MOUSE_RIGHT));
  EXPECT_FALSE(MouseDown(MOUSE_LEFT));
  EXPECT_TRUE(MouseClicked(MOUSE_RIGHT));
  p.AddInputEvent({0, Input::kPress, 1});
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_TRUE(MouseDown(MOUSE_LEFT));
  EXPECT_TRUE(MouseDown(MOUSE_RIGHT));
  EXPECT_FALSE(MouseClicked(MOUSE_RIGHT)) << "a held button clicked again";
  // Let go and pressed again before the next poll: down at both polls, yet a new click.
  p.AddInputEvent({0, Input::kRelease, 1});
  p.AddInputEvent({0, Input::kPress, 1});
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_TRUE(MouseClicked(MOUSE_LEFT)) << "the second press between the polls was lost";
  EXPECT_FALSE(MouseClicked(MOUSE_RIGHT));
}

// A tap between two polls reads as down at the next one only; a click has a place at its own poll only,
// none in the background and none off the picture.
TEST(MouseButtonsTest, ATapIsDownAtOnePollAndAClickHasAPlaceOnlyAtItsPollOnThePicture) {
  HeadlessPlatform& p = test_support::FreshPlatform();
  int32_t x = -1, y = -1;
  const auto tap = [&] {
    p.AddInputEvent({0, Input::kPress, 1});
    p.AddInputEvent({0, Input::kRelease, 1});
  };
  p.AddInputEvent({0, Input::kMove, 0, 10, 20});
  tap();
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_TRUE(MouseDown(MOUSE_LEFT));
  ASSERT_TRUE(MouseClickPosition(MOUSE_LEFT, &x, &y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_FALSE(MouseDown(MOUSE_LEFT));
  EXPECT_FALSE(MouseClickPosition(MOUSE_LEFT, &x, &y)) << "a place without a click";
  // Held over two polls: a click with its place at the first only.
  p.AddInputEvent({0, Input::kPress, 1});
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_TRUE(MouseClickPosition(MOUSE_LEFT, &x, &y));
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_TRUE(MouseDown(MOUSE_LEFT));
  EXPECT_FALSE(MouseClickPosition(MOUSE_LEFT, &x, &y)) << "a held button has a place at every poll";
  p.AddInputEvent({0, Input::kRelease, 1});
  ASSERT_EQ(MousePoll(), 1);
  // Clicked, then the window goes to the background: the polls there click nothing anywhere.
  tap();
  ASSERT_EQ(MousePoll(), 1);
  p.AddInputEvent({0, Input::kBlur});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(MousePoll(), 0);
    EXPECT_FALSE(MouseClicked(MOUSE_LEFT)) << "a click before the window went, again in the background";
    EXPECT_FALSE(MouseClickPosition(MOUSE_LEFT, &x, &y));
  }
  p.AddInputEvent({0, Input::kFocus});
  ASSERT_EQ(MousePoll(), 1);
  // The pointer left the window: the button goes down where it was last seen, yet off the picture.
  p.AddInputEvent({0, Input::kLeave});
  tap();
  ASSERT_EQ(MousePoll(), 1);
  EXPECT_TRUE(MouseClicked(MOUSE_LEFT));
  EXPECT_FALSE(MouseClickPosition(MOUSE_LEFT, &x, &y)) << "a click outside the window has a place";
}

TEST(MouseScriptTest, TheDriverPlaysByMouse) {
  // After the first scramble (which ends at 816 ms with the centre selected): a click on the right
  // wheel selects it, a second click turns it; its turn is heard 24 frames of 20 ms later.
  const auto r = test_support::RunKeys("1000 move 525 325\n1000 press left\n1100 release left\n"
                                       "1200 press left\n1300 release left\n3000 down Esc\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const auto turns = r.Of(EventKind::kSound, "1");
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_GE(turns[1].ms, 1200u + 23 * 20);
  EXPECT_LE(turns[1].ms, 1200u + 25 * 20 + 16);
}

TEST(PointerVisibilityTest, HiddenUntilTheMouseMovesThenForThreeSecondsAfterItStops) {
  HeadlessPlatform& p = test_support::FreshPlatform();
  ASSERT_TRUE(p.ScreenOpen(800, 600, ""));
  p.AddInputEvent({1000, Input::kMove, 0, 5, 5});
  p.AddInputEvent({2000, Input::kMove, 0, 6, 5});
  const struct {
    uint32_t at;
    bool shown;
  } kTimes[] = {{0, false}, {999, false}, {1000, true}, {4999, true}, {5000, false}, {9000, false}};
  for (const auto& t : kTimes) {
    p.Sleep(t.at - p.Now());
    p.PumpWindowEvents();
    EXPECT_EQ(p.PointerShown(), t.shown) << t.at;
  }
  // A screen opened anew hides a pointer that has not moved since.
  p.AddInputEvent({9000, Input::kMove, 0, 7, 5});
  p.PumpWindowEvents();
  EXPECT_TRUE(p.PointerShown());
  ASSERT_TRUE(p.ScreenOpen(800, 600, ""));
  EXPECT_FALSE(p.PointerShown());
}

}  // namespace
