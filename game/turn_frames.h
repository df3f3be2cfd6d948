// The frames of a turning wheel: the offsets its tiles are drawn at and the time between two frames.
#pragma once

#include <cstdint>

namespace turn_frames {

// Every frame of a turn comes this long after the one before.
inline constexpr int32_t kDelayMs = 20;
// The centre's frames, all in one pass: offsets 0, 2, ..., kCentreLast.
inline constexpr int32_t kCentreLast = 48;
// An outer wheel's frames, one a pass: offsets 3, 5, ..., kOuterLast; the step past kOuterTurnsPast
// is the last, and turns the wheel.
inline constexpr int32_t kOuterFirst = 3;
inline constexpr int32_t kOuterLast = 49;
inline constexpr int32_t kOuterTurnsPast = 47;

}  // namespace turn_frames
