// Absolute-deadline pacing of presented frames at the display's refresh rate.
#pragma once

#include <chrono>

namespace platform {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // A rate of 0 or less means the display did not say; 60 Hz is the common case then.
  static Clock::duration PeriodOf(int refreshHz) {
    const int hz = refreshHz > 0 ? refreshHz : 60;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000LL / hz));
  }

  void SetRate(int refreshHz) { period_ = PeriodOf(refreshHz); }
  Clock::duration Period() const { return period_; }
  // The next frame may be shown at once; the slots after it follow from there.
  void Restart() { started_ = false; }

  // The moment a frame that is ready at `now` may be shown; books the slot after it.
  // Deadlines are absolute, so time spent composing is not added to the period. A frame late by
  // less than a period keeps the rhythm (the next one follows sooner); after a longer gap, such as
  // a long delay in the game, the rhythm starts again from now instead of showing a burst of frames.
  Clock::time_point Schedule(Clock::time_point now) {
    if (!started_ || next_ + period_ < now) {
      next_ = now;
      started_ = true;
    }
    const Clock::time_point showAt = next_;
    next_ += period_;
    return showAt;
  }

 private:
  Clock::duration period_ = PeriodOf(0);
  Clock::time_point next_{};
  bool started_ = false;
};

}  // namespace platform
