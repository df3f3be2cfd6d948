// The headless platform's event log: what a player would see or hear, one line per event.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// One thing the headless platform did that a player would see or hear, at a virtual time.
struct HeadlessEvent {
  enum class Kind { kFlip, kSound, kMessage, kEnd, kStop, kScreen };
  uint32_t ms = 0;
  Kind kind = Kind::kFlip;
  // The frame's number, the sound's slot, `"CAPTION" "TEXT"`, the exit code; empty for a stop; the
  // screen's new mode, `window` or `full`.
  std::string detail;

  bool operator==(const HeadlessEvent&) const = default;
};

// The event as a line of the log: `MS KIND DETAIL`, or `MS stop`.
std::string LogLine(const HeadlessEvent& e);
// The event a line of the log records; nothing if the line is not one.
std::optional<HeadlessEvent> ParseLogLine(std::string_view line);
// Writes the event's log line (as test failures show it).
std::ostream& operator<<(std::ostream& out, const HeadlessEvent& e);

}  // namespace platform
