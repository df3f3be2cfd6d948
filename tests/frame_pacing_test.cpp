// Presentation pacing: absolute deadlines at the display's rate, and a fresh start after a long gap;
// the headless platform's virtual clock paced by the same rule.
#include "media/platform/frame_pacing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "media/platform/headless/headless_platform.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::FramePacer;
using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, PeriodFollowsTheRefreshRateWithSixtyHertzWhenUnknown) {
  struct Case {
    int hz;
    std::chrono::nanoseconds period;
  };
  for (const Case c : {Case{0, 16'666'666ns}, Case{-1, 16'666'666ns}, Case{60, 16'666'666ns},
                       Case{75, 13'333'333ns}, Case{144, 6'944'444ns}}) {
    EXPECT_EQ(FramePacer::PeriodOf(c.hz), c.period) << c.hz << " Hz";
  }
}

TEST(FramePacer, DeadlinesAreAbsoluteSoComposingTimeIsNotAddedToThePeriod) {
  FramePacer pacer;
  pacer.SetRate(50);
  const Clock::time_point t0 = Clock::now();
  EXPECT_EQ(pacer.Schedule(t0), t0) << "the first frame is shown at once";
  // Each frame is ready 5 ms after the previous one was shown; it still waits for its slot.
  Clock::time_point shown = t0;
  for (int k = 1; k <= 10; ++k) {
    shown = pacer.Schedule(shown + 5ms);
    EXPECT_EQ(shown, t0 + k * 20ms) << "frame " << k;
  }
}

TEST(FramePacer, ALateFrameKeepsTheRhythmAndALongGapStartsItAgain) {
  FramePacer pacer;
  pacer.SetRate(50);
  const Clock::time_point t0 = Clock::now();
  pacer.Schedule(t0);
  // Ready 30 ms late for the 20 ms slot: shown at once (its slot has passed), and the slot after it
  // stays on the old grid.
  EXPECT_EQ(pacer.Schedule(t0 + 30ms), t0 + 20ms);
  EXPECT_EQ(pacer.Schedule(t0 + 31ms), t0 + 40ms);
  // After a 2 s pause the next frames do not rush to fill the missed slots.
  const Clock::time_point later = t0 + 2040ms;
  EXPECT_EQ(pacer.Schedule(later), later);
  EXPECT_EQ(pacer.Schedule(later + 1ms), later + 20ms);
  EXPECT_EQ(pacer.Schedule(later + 2ms), later + 40ms);
  // A restart (a new screen) shows the next frame at once.
  pacer.Restart();
  EXPECT_EQ(pacer.Schedule(later + 3ms), later + 3ms);
}

// The headless display: a flip ready at t is shown at the later of t and its slot, and the clock
// goes on from there.
TEST(HeadlessClock, FlipsAreShownAtTheLaterOfTheirTimeAndTheirSlot) {
  struct Step {
    uint32_t composeMs;  // virtual time spent before the flip
    uint32_t shownAt;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } kCases[] = {
      {"flips without a pause take one 16 ms slot each", {{0, 0}, {0, 16}, {0, 32}, {0, 48}}},
      {"a frame ready inside its slot waits for it", {{0, 0}, {5, 16}, {5, 32}, {20, 52}}},
      {"animation frames 20 ms apart are shown at once", {{0, 0}, {20, 20}, {20, 40}, {20, 60}, {20, 80}, {20, 100}}},
      {"a frame late by up to 16 ms keeps the rhythm", {{0, 0}, {30, 30}, {0, 32}, {0, 48}}},
      {"a frame late by more starts it again", {{0, 0}, {33, 33}, {0, 49}, {0, 65}}},
      {"after a long pause the next frame is shown at once", {{0, 0}, {800, 800}, {0, 816}, {2000, 2816}}},
  };
  const uint16_t pixels[4] = {};
  const platform::FrameArea kWhole[] = {{0, 0, 2, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto& p = test_support::FreshPlatform();
    ASSERT_TRUE(p.ScreenOpen(2, 2, ""));
    for (const Step& s : c.steps) {
      p.Sleep(s.composeMs);
      p.Present(pixels, 2, 2, kWhole);
      EXPECT_EQ(p.Now(), s.shownAt);
      ASSERT_FALSE(p.Events().empty());
      EXPECT_EQ(p.Events().back().ms, s.shownAt);
    }
  }
}

TEST(HeadlessClock, ANewScreenShowsItsFirstFrameAtOnceAndAnInactiveFlipWaits16Ms) {
  const uint16_t pixels[4] = {};
  const platform::FrameArea kWhole[] = {{0, 0, 2, 2}};
  auto& p = test_support::FreshPlatform();
  ASSERT_TRUE(p.ScreenOpen(2, 2, ""));
  p.Present(pixels, 2, 2, kWhole);
  p.Sleep(3);
  p.ScreenClose();
  ASSERT_TRUE(p.ScreenOpen(2, 2, ""));
  p.Present(pixels, 2, 2, kWhole);
  EXPECT_EQ(p.Now(), 3u) << "the slot booked on the old screen does not hold the new one's first frame";
  p.Sleep(2);
  p.WaitWhileInactive();
  EXPECT_EQ(p.Now(), 21u);
  EXPECT_EQ(p.FramesPresented(), 2u);
}

}  // namespace
