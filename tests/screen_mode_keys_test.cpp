// F11 and Alt+Enter on virtual time: each press switches between full screen and the window once, the
// game going on meanwhile exactly as it would have.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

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

// Fixture on an already started game: keys are held and released in groups, and the mode changes
// are read back from the platform's event log.
class ScreenModeKeysTest : public test_support::StartedGameTest {
 protected:
  void HoldAll(std::initializer_list<int> keys) {
    for (int k : keys) Hold(k);
  }
  void ReleaseAll(std::initializer_list<int> keys) {
    for (int k : keys) Release(k);
  }
  // Gives the details in log order, so one comparison checks both how many switches happened and
  // which way each went.
  std::vector<std::string> ScreenEventsSince(size_t mark) const {
    std::vector<std::string> modes;
    for (const HeadlessEvent& e : Since(mark, EventKind::kScreen)) modes.push_back(e.detail);
    return modes;
  }
};

TEST_F(ScreenModeKeysTest, EachPressSwitchesOnceHoweverLongItIsHeld) {
  // The first element names its type because the bare braces after it give the compiler nothing to
  // deduce from.
  for (const auto keys : {std::initializer_list<int>{DIK_F11}, {DIK_LMENU, DIK_RETURN}, {DIK_RMENU, DIK_RETURN},
                          {DIK_LMENU, DIK_NUMPADENTER}}) {
    SCOPED_TRACE(testing::Message() << "first key " << *keys.begin());
    // Marked afresh for each combination, so the list compared at the end holds only its own
    // switches.
    const size_t mark = Mark();
    ASSERT_TRUE(game_.Pass());
    // Window first, then full screen, so each combination leaves the mode as the next one expects
    // to find it.
    for (bool toWindow : {true, false}) {
      HoldAll(keys);
      const uint32_t before = platform_->Now();
      for (int i = 0; i < 5; ++i) ASSERT_TRUE(game_.Pass());
      // Five passes of 16 ms: the switch adds no pause.
      EXPECT_EQ(platform_->Now() - before, 5 * HeadlessPlatform::kRefreshMs);
      EXPECT_EQ(platform_->Windowed(), toWindow);
      EXPECT_EQ(ScreenIsWindowed(), toWindow);
      ReleaseAll(keys);
      // A pass with the keys up separates this press from the next.
      ASSERT_TRUE(game_.Pass());
    }
    // The mode checks alone would miss a switch on every held pass: five toggles end in the same
    // mode as one. The event list would then hold ten entries, not two.
    EXPECT_EQ(ScreenEventsSince(mark), (std::vector<std::string>{"window", "full"}));
  }
}

TEST_F(ScreenModeKeysTest, OtherKeysAndHalvesOfTheCombinationSwitchNothing) {
  const size_t mark = Mark();
  for (int key : {DIK_RETURN, DIK_LMENU, DIK_RMENU, DIK_NUMPADENTER, DIK_F10, DIK_F12, DIK_LCONTROL}) {
    PassWith(key);
    ASSERT_TRUE(game_.Pass());
  }
  EXPECT_TRUE(ScreenEventsSince(mark).empty());
  EXPECT_FALSE(platform_->Windowed());
}

// The events of a game that turns wheel 2 and, if asked, switches to the window and back during the turn.
std::vector<HeadlessEvent> TurnWith(bool switching) {
  Game game;
  HeadlessPlatform& p = test_support::StartFresh(game, 3);
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(game.Pass());
  game.state.selectedWheel = 2;
  const uint32_t at = p.Now();
  p.AddInputEvent({at, HeadlessPlatform::InputEvent::kDown, DIK_SPACE});
  p.AddInputEvent({at + 1, HeadlessPlatform::InputEvent::kUp, DIK_SPACE});
  if (switching) {
    // Two presses of 50 ms each, starting 100 and 300 ms after Space goes down; at 16 ms a pass,
    // the 40 passes below cover about 640 ms.
    for (uint32_t t : {at + 100, at + 300}) {
      p.AddInputEvent({t, HeadlessPlatform::InputEvent::kDown, DIK_F11});
      p.AddInputEvent({t + 50, HeadlessPlatform::InputEvent::kUp, DIK_F11});
    }
  }
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(game.Pass());
  std::vector<HeadlessEvent> events;
  // Screen events are the one difference allowed between the two runs, so they are left out of the
  // comparison.
  for (const HeadlessEvent& e : p.Events())
    if (e.kind != EventKind::kScreen) events.push_back(e);
  // Without this count, a run in which F11 did nothing would equal the plain run and prove
  // nothing.
  EXPECT_EQ(test_support::Select(p.Events(), EventKind::kScreen).size(), switching ? 2u : 0u);
  return events;
}

TEST(ScreenModeSwitch, TheGameGoesOnAsItWouldHaveAcrossTheSwitch) {
  EXPECT_EQ(TurnWith(true), TurnWith(false));
}

TEST(ScreenModeSwitch, OnlyAnOpenScreenSwitches) {
  HeadlessPlatform& p = test_support::FreshPlatform();
  ASSERT_EQ(ScreenInit(), 1);
  EXPECT_EQ(ScreenSetWindowed(true), 0);
  EXPECT_FALSE(ScreenIsWindowed());
  ASSERT_EQ(ScreenOpen(800, 600, 16, "Standard"), 1);
  EXPECT_EQ(ScreenSetWindowed(true), 1);
  EXPECT_TRUE(ScreenIsWindowed());
  // Asking for the mode already in force succeeds but logs no event, hence one event after two
  // successful calls.
  EXPECT_EQ(ScreenSetWindowed(true), 1);
  EXPECT_EQ(test_support::Select(p.Events(), EventKind::kScreen).size(), 1u);
  // Closing also drops the window mode, so the query answers false again.
  ScreenClose();
  EXPECT_FALSE(ScreenIsWindowed());
}

}  // namespace
