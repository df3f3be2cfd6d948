// Keyboard: one snapshot of all 256 keys per poll, read key by key until the next poll.
#include "media/keyboard.h"

#include <cstring>

#include "media/interface.h"
#include "media/platform/platform.h"

namespace {

constexpr int kKeyCount = 256;
constexpr uint8_t kDownBit = 0x80;

// Bit 7 of entry i: scan code i was down at the last successful poll.
uint8_t keyState[kKeyCount] = {};

}  // namespace

namespace keyboard {

void Reset() { std::memset(keyState, 0, sizeof keyState); }

}  // namespace keyboard

int32_t KeyboardInit() { return platform::Get().KeyboardInit() ? 1 : 0; }

int32_t KeyboardPoll() {
  // The platform leaves its buffer alone when it fails, but the snapshot must not depend on that.
  uint8_t fresh[kKeyCount];
  if (!platform::Get().KeyboardRead(fresh)) return 0;
  std::memcpy(keyState, fresh, sizeof keyState);
  return 1;
}

int32_t KeyDown(int32_t code) {
  if (code == -1) {
    // Scan code 255 is left out of "any key".
    for (int i = 0; i < kKeyCount - 1; ++i)
      if (keyState[i] & kDownBit) return 1;
    return 0;
  }
  if (code < 0 || code >= kKeyCount) return 0;
  return keyState[code] & kDownBit;
}
