// Test support: runs the headless driver as a child process and reads back its event log.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct LogEvent {
  uint32_t ms = 0;
  std::string kind;  // flip, sound, message, end, stop
  std::string rest;  // what follows the kind: the frame or sound number, the message texts, the code
};

struct HeadlessRun {
  // The program folder of the run; empty: a fresh copy of the build's IMG folder in a temporary folder.
  std::string dir;
  bool seeded = true;
  uint32_t seed = 1;
  std::string keys;  // the key script's text
  int64_t untilMs = -1;
  std::vector<std::pair<uint32_t, std::string>> shots;  // (ms, file)
  std::string startFolder;  // the current folder the driver starts in; empty: the test's own
};

struct HeadlessResult {
  int exitStatus = -1;
  std::string dir;  // the program folder that was used
  std::vector<LogEvent> events;
  std::string stderrText;

  // Events of one kind, optionally only those whose rest equals `rest`.
  std::vector<LogEvent> Of(const std::string& kind, const std::string& rest = "") const;
  size_t Count(const std::string& kind, const std::string& rest = "") const { return Of(kind, rest).size(); }
};

// A new temporary program folder holding a copy of the build's IMG folder (images and sounds).
std::string FreshProgramDir();

HeadlessResult RunHeadless(const HeadlessRun& run);

}  // namespace test_support
