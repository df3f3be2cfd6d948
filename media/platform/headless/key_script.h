// The headless platform's key scripts: timed key, focus and close events, read from lines of text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A scripted input event at a virtual time: a key going down or up, the window's focus, the
// desktop asking the program to close, or the mouse: the pointer moved to frame pixel (x, y) or off
// the window, a button (`code` 1 left, 2 right) pressed or released.
struct ScriptedInput {
  uint32_t ms = 0;
  enum Kind { kDown, kUp, kBlur, kFocus, kClose, kMove, kLeave, kPress, kRelease } kind = kDown;
  int code = 0;
  int x = 0, y = 0;
};

// Reads lines `MS down KEY`, `MS up KEY`, `MS blur`, `MS focus`, `MS close`, and for the mouse
// `MS move X Y`, `MS leave`, `MS press BUTTON`, `MS release BUTTON` (BUTTON `left` or `right`);
// '#' starts a comment.
// Appends the events of the lines read to `events`; at a malformed line stops there, sets `error`
// and returns false.
bool ParseKeyScript(const std::string& text, std::vector<ScriptedInput>* events, std::string* error);

}  // namespace platform
