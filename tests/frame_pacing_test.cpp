// Presentation pacing: absolute deadlines at the display's rate, and a fresh start after a long gap.
#include "media/platform/sdl/frame_pacing.h"

#include <gtest/gtest.h>

#include <chrono>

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

}  // namespace
