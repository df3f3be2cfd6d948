// Keyboard (placeholder): one snapshot of 256 keys per poll.
#include <cstring>

#include "media/interface.h"
#include "media/platform/platform.h"

namespace {
uint8_t keyState[256] = {};
}

int32_t KeyboardInit() { return platform::Get().KeyboardInit() ? 1 : 0; }
int32_t KeyboardPoll() {
  uint8_t fresh[256];
  if (!platform::Get().KeyboardRead(fresh)) return 0;
  std::memcpy(keyState, fresh, sizeof keyState);
  return 1;
}
int32_t KeyDown(int32_t code) {
  if (code < 0 || code > 255) return 0;
  return keyState[code] & 0x80;
}
