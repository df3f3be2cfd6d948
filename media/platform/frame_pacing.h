// Absolute-deadline pacing of presented frames at the display's refresh rate, on any clock.
#pragma once

#include <chrono>

namespace platform {

// Both platforms pace their presents by this one rule: the SDL platform on the steady clock, the
// headless platform on its virtual milliseconds.
template <typename ClockType>
class BasicFramePacer {
 public:
  using Clock = ClockType;
  using Duration = typename Clock::duration;
  using TimePoint = typename Clock::time_point;

  // A rate of 0 or less means the display did not say; 60 Hz is the common case then.
  static Duration PeriodOf(int refreshHz) {
    const int hz = refreshHz > 0 ? refreshHz : 60;
    return std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(1'000'000'000LL / hz));
  }

  void SetRate(int refreshHz) { period_ = PeriodOf(refreshHz); }
  void SetPeriod(Duration period) { period_ = period; }
  Duration Period() const { return period_; }
  // The next frame may be shown at once; the slots after it follow from there.
  void Restart() { started_ = false; }

  // The moment a frame that is ready at `now` may be shown (at once if that moment has passed);
  // books the slot after it. Deadlines are absolute, so time spent composing is not added to the
  // period. A frame late by up to a period keeps the rhythm (the next one follows sooner); after a
  // longer gap, such as a long delay in the game, the rhythm starts again from now instead of
  // showing a burst of frames.
  TimePoint Schedule(TimePoint now) {
    if (!started_ || next_ + period_ < now) {
      next_ = now;
      started_ = true;
    }
    const TimePoint showAt = next_;
    next_ += period_;
    return showAt;
  }

 private:
  Duration period_ = PeriodOf(0);
  TimePoint next_{};
  bool started_ = false;
};

using FramePacer = BasicFramePacer<std::chrono::steady_clock>;

}  // namespace platform
