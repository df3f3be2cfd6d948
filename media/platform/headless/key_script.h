// The headless platform's key scripts: timed key, focus and close events, read from lines of text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A scripted input event at a virtual time: a key going down or up, the window's focus, or the
// desktop asking the program to close.
struct ScriptedInput {
  uint32_t ms = 0;
  enum Kind { kDown, kUp, kBlur, kFocus, kClose } kind = kDown;
  int code = 0;
};

// Reads lines `MS down KEY`, `MS up KEY`, `MS blur`, `MS focus`, `MS close`; '#' starts a comment.
// Appends the events of the lines read to `events`; at a malformed line stops there, sets `error`
// and returns false.
bool ParseKeyScript(const std::string& text, std::vector<ScriptedInput>* events, std::string* error);

}  // namespace platform
