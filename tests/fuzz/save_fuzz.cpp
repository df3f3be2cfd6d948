// Fuzzes the save file's check: it never crashes, and what it accepts is what the game would load.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/save_format.h"
#include "media/interface.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// The lines as the runtime's line reader gives them: up to LF, CR or NUL; after a CR one byte is dropped.
std::vector<std::string> ReaderLines(std::string_view bytes, size_t count) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (lines.size() < count) {
    std::string line;
    while (pos < bytes.size()) {
      const char b = bytes[pos++];
      if (b == '\0' || b == '\n') break;
      if (b == '\r') {
        if (pos < bytes.size()) ++pos;
        break;
      }
      line += b;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  save_format::Fault fault = save_format::Fault::kNone;
  const auto values = save_format::Parse(bytes, &fault);
  if (!values) {
    Require(fault != save_format::Fault::kNone);
    return 0;
  }
  Require(fault == save_format::Fault::kNone);

  // In the game's reach.
  for (size_t i = 0; i < 16; ++i) Require((*values)[i] >= 1 && (*values)[i] <= 4);
  Require((*values)[26] >= 1 && (*values)[26] <= 5);
  Require((*values)[27] >= 0 && (*values)[27] <= save_format::kMaxLevel);

  // What we would write for it loads back the same, with CR LF and with LF line ends.
  const std::string text = save_format::FileText(*values);
  const auto again = save_format::Parse(text);
  Require(again && *again == *values);
  std::string lf;
  for (char c : text)
    if (c != '\r') lf += c;
  const auto fromLf = save_format::Parse(lf);
  Require(fromLf && *fromLf == *values);

  // And it stores into a state exactly the values read.
  GameState state{};
  for (size_t i = 0; i < values->size(); ++i) save_format::StoreValue(state, i, (*values)[i]);
  Require(save_format::ValuesOf(state) == *values);

  // The line reader and number conversion of the runtime read the same values from the accepted file.
  const auto lines = ReaderLines(bytes, save_format::kLineCount);
  for (size_t i = 0; i < lines.size(); ++i) Require(TextToInt(lines[i]) == (*values)[i]);
  return 0;
}
