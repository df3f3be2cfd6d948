// The keyboard's state: the snapshot of all 256 keys taken by the last poll (all up after a failed one),
// a key down in it also when it was only tapped since the poll before, and the keys that went down for it.
#pragma once

#include <cstdint>

namespace keyboard {

constexpr int kKeyCount = 256;

struct KeyboardState {
  // Bit 7 of entry i: scan code i was down at the last poll or went down since the one before; a failed
  // poll leaves every key up.
  uint8_t keys[kKeyCount] = {};
  // Bit 7 of entry i: scan code i is down in that snapshot and was up in the one before, or went down
  // again since: a press that acts once, however long it is held.
  uint8_t wentDown[kKeyCount] = {};
};

}  // namespace keyboard
