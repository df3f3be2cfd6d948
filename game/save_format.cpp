// Line numbers to places in the game state and back, and a strict reader of decimal lines.
#include "game/save_format.h"

#include "media/interface.h"

namespace save_format {
namespace {

constexpr size_t kCellLines = 16;
constexpr size_t kHubLines = 10;
constexpr size_t kSelectionLine = kCellLines + kHubLines;
constexpr size_t kLevelLine = kSelectionLine + 1;

// Board[w][c] of cell line `line`, w and c 1 to 4.
int32_t CellWheel(size_t line) { return int32_t(line / 4 + 1); }
int32_t CellIndex(size_t line) { return int32_t(line % 4 + 1); }
// Hub line `line`: the wheel, and whether it is the x (first of the pair) or the y.
int32_t HubWheel(size_t line) { return int32_t((line - kCellLines) / 2 + 1); }
bool HubIsX(size_t line) { return (line - kCellLines) % 2 == 0; }

bool InReach(size_t line, int64_t value) {
  if (line < kCellLines) return value >= 1 && value <= 4;
  if (line == kSelectionLine) return value >= kWheelTop && value <= kWheelCentre;
  if (line == kLevelLine) return value >= 0 && value <= kMaxLevel;
  return true;  // hub points: the game draws whatever they say
}

// One line's text, without its line end: an optional '-' and at least one digit, in 32 bits.
Fault ReadNumber(std::string_view text, int64_t* value) {
  if (text.size() > kMaxLineChars) return Fault::kLineTooLong;
  switch (ReadDecimal(text, INT32_MIN, INT32_MAX, value)) {
    case DecimalFault::kNone: return Fault::kNone;
    case DecimalFault::kNotANumber: return Fault::kNotANumber;
    case DecimalFault::kOutOfRange: return Fault::kOverflow;
  }
  return Fault::kNotANumber;
}

}  // namespace

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kNone: return "none";
    case Fault::kTooFewLines: return "too few lines";
    case Fault::kLineTooLong: return "line too long";
    case Fault::kNotANumber: return "not a number";
    case Fault::kOverflow: return "overflow";
    case Fault::kOutOfRange: return "out of range";
  }
  return "?";
}

bool PacedAfter(size_t line) {
  if (line < kCellLines) return true;
  if (line < kSelectionLine) return !HubIsX(line);
  return false;
}

Values ValuesOf(const GameState& state) {
  Values v{};
  for (size_t line = 0; line < kLineCount; ++line) {
    if (line < kCellLines) {
      v[line] = state.board[size_t(CellWheel(line))][size_t(CellIndex(line))];
    } else if (line < kSelectionLine) {
      const auto& hubs = HubIsX(line) ? state.hubTable.hubX : state.hubTable.hubY;
      v[line] = hubs[size_t(HubWheel(line))];
    } else if (line == kSelectionLine) {
      v[line] = state.selectedWheel;
    } else {
      v[line] = state.level;
    }
  }
  return v;
}

void StoreValue(GameState& state, size_t line, int32_t value) {
  if (line < kCellLines) {
    state.board[size_t(CellWheel(line))][size_t(CellIndex(line))] = value;
  } else if (line < kSelectionLine) {
    auto& hubs = HubIsX(line) ? state.hubTable.hubX : state.hubTable.hubY;
    hubs[size_t(HubWheel(line))] = value;
  } else if (line == kSelectionLine) {
    state.selectedWheel = value;
  } else if (line == kLevelLine) {
    state.level = value;
  }
}

std::string FileText(const Values& values) {
  std::string text;
  for (int32_t v : values) {
    text += IntToText(v);
    text += "\r\n";
  }
  return text;
}

std::optional<Values> Parse(std::string_view bytes, Fault* fault, size_t* faultLine) {
  size_t line = 0;
  auto refuse = [fault, faultLine, &line](Fault why) -> std::optional<Values> {
    if (fault) *fault = why;
    if (faultLine) *faultLine = line + 1;
    return std::nullopt;
  };
  Values values{};
  size_t pos = 0;
  for (; line < kLineCount; ++line) {
    // Every line ends in LF, the 28th too: a file cut short inside its last number is refused.
    const size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) return refuse(Fault::kTooFewLines);
    std::string_view text = bytes.substr(pos, lf - pos);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    int64_t value = 0;
    const Fault why = ReadNumber(text, &value);
    if (why != Fault::kNone) return refuse(why);
    if (!InReach(line, value)) return refuse(Fault::kOutOfRange);
    values[line] = int32_t(value);
    pos = lf + 1;
  }
  // Whatever follows the 28th line is not read.
  if (fault) *fault = Fault::kNone;
  return values;
}

}  // namespace save_format
