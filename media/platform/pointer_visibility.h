// When the pointer shows over the full screen: hidden until the mouse moves, and again a while after it
// stops. Both platforms keep it by this one rule, on their own clocks.
#pragma once

#include <cstdint>

namespace platform {

class PointerVisibility {
 public:
  // How long the pointer stays after the mouse stopped.
  static constexpr uint32_t kShowMs = 3000;

  // The screen has opened or changed mode: a pointer that has not moved stays hidden, as it was.
  void Hide() { moved_ = false; }
  void Moved(uint32_t nowMs) {
    moved_ = true;
    movedAt_ = nowMs;
  }
  // Whether the pointer shows at `nowMs` (on a clock that may wrap).
  bool Shown(uint32_t nowMs) const { return moved_ && uint32_t(nowMs - movedAt_) < kShowMs; }

 private:
  bool moved_ = false;
  uint32_t movedAt_ = 0;
};

}  // namespace platform
