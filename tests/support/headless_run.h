// Test support: the headless platform's events as values, and runs of the headless driver as a child process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/platform/headless/headless_platform.h"

namespace test_support {

using platform::HeadlessEvent;
using EventKind = platform::HeadlessEvent::Kind;

// The events from number `from` on that are of `kind` and, unless `detail` is empty, have that detail.
std::vector<HeadlessEvent> Select(const std::vector<HeadlessEvent>& events, EventKind kind,
                                  std::string_view detail = {}, size_t from = 0);

// The locale of a driver's run unless a test gives another: the game's own texts.
inline constexpr const char* kCLocale = "LANG=C";

struct HeadlessRun {
  // The program folder of the run; empty: a fresh copy of the build's IMG folder in a temporary folder.
  std::string dir;
  bool seeded = true;
  uint32_t seed = 1;
  std::string keys;  // the key script's text
  int64_t untilMs = -1;
  std::vector<std::pair<uint32_t, std::string>> shots;  // (ms, file)
  std::string startFolder;  // the current folder the driver starts in; empty: the test's own
  std::string language;     // given to --lang unless empty
  std::string locale = kCLocale;  // the driver's locale variables, as RunDriver takes them
};

struct HeadlessResult {
  int exitStatus = -1;
  std::string dir;  // the program folder that was used
  std::vector<HeadlessEvent> events;  // read back from the driver's log
  std::string stderrText;

  std::vector<HeadlessEvent> Of(EventKind kind, std::string_view detail = {}) const {
    return Select(events, kind, detail);
  }
  size_t Count(EventKind kind, std::string_view detail = {}) const { return Of(kind, detail).size(); }
};

// A new temporary program folder holding a copy of the build's IMG folder (images and sounds).
std::string FreshProgramDir();
// The same with a copy of the build's game program beside IMG, for tests of the real game, and a
// settings file of the defaults, so that the game is not on its first start and shows the picture
// it always showed.
std::string FreshProgramDirWithGame();

// Runs the headless driver with `args` (shell words) in the folder `startIn`; its exit status, or -1.
// The variables of the language rule (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) are unset, then `locale`
// (NAME=VALUE shell words) is set.
int RunDriver(const std::string& startIn, const std::string& args, std::string* stderrText,
              const std::string& locale = kCLocale);
// A shell word that stands for `s` as it is.
std::string Quote(const std::string& s);

HeadlessResult RunHeadless(const HeadlessRun& run);
// The key script `keys` run with seed 1 in a fresh program folder, until `untilMs` (-1: until the program ends).
HeadlessResult RunKeys(const std::string& keys, int64_t untilMs = -1);

}  // namespace test_support
