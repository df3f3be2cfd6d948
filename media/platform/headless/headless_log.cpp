// The headless platform's event log: writing an event as its line and reading a line back.
#include "media/platform/headless/headless_log.h"

#include <algorithm>
#include <iterator>

#include "media/interface.h"

namespace platform {

namespace {

constexpr const char* kKindNames[] = {"flip", "sound", "message", "end", "stop", "screen"};

}  // namespace

// A message may span lines; in the log each event keeps to one, its breaks written as \n.
std::string LogLine(const HeadlessEvent& e) {
  std::string line = std::to_string(e.ms) + " " + kKindNames[size_t(e.kind)];
  if (!e.detail.empty()) line += " ";
  for (char c : e.detail) {
    if (c == '\\') line += "\\\\";
    else if (c == '\n') line += "\\n";
    else line += c;
  }
  return line;
}

std::ostream& operator<<(std::ostream& out, const HeadlessEvent& e) { return out << LogLine(e); }

std::optional<HeadlessEvent> ParseLogLine(std::string_view line) {
  HeadlessEvent e;
  const size_t space = line.find(' ');
  int64_t ms = 0;
  if (space == std::string_view::npos || ReadDecimal(line.substr(0, space), 0, UINT32_MAX, &ms) != DecimalFault::kNone)
    return std::nullopt;
  e.ms = uint32_t(ms);
  std::string_view rest = line.substr(space + 1);
  const size_t end = rest.find(' ');
  const std::string_view kind = rest.substr(0, end);
  const auto named = std::find(std::begin(kKindNames), std::end(kKindNames), kind);
  if (named == std::end(kKindNames)) return std::nullopt;
  e.kind = HeadlessEvent::Kind(named - std::begin(kKindNames));
  if (end == std::string_view::npos) return e;
  const std::string_view detail = rest.substr(end + 1);
  for (size_t i = 0; i < detail.size(); ++i) {
    if (detail[i] != '\\') {
      e.detail += detail[i];
      continue;
    }
    if (++i == detail.size()) return std::nullopt;
    if (detail[i] == 'n') e.detail += '\n';
    else if (detail[i] == '\\') e.detail += '\\';
    else return std::nullopt;
  }
  return e;
}

}  // namespace platform
