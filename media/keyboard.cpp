// Keyboard: one snapshot of all 256 keys per poll, read key by key until the next poll; a key tapped
// between two polls is down in the snapshot after it, and a key let go and pressed again between them
// went down anew.
#include <cstring>

#include "media/interface.h"
#include "media/platform/platform.h"
#include "media/runtime.h"

namespace {

constexpr uint8_t kDownBit = 0x80;

keyboard::KeyboardState& State() { return runtime::Get().keyboard; }
uint8_t* Keys() { return State().keys; }

}  // namespace

int32_t KeyboardInit() { return platform::Get().KeyboardInit() ? 1 : 0; }

int32_t KeyboardPoll() {
  // The platform leaves its buffer alone when it fails, but the snapshot must not depend on that.
  keyboard::KeyboardState& k = State();
  uint8_t fresh[keyboard::kKeyCount];
  uint8_t pressed[keyboard::kKeyCount] = {};
  if (!platform::Get().KeyboardRead(fresh, pressed)) {
    // The window is in the background: its keys are no longer ours to see. A key that was down when
    // the focus went would otherwise go on acting (saving, turning) for as long as the game stays
    // there, so every key reads as up until a poll succeeds again.
    std::memset(k.keys, 0, keyboard::kKeyCount);
    std::memset(k.wentDown, 0, keyboard::kKeyCount);
    return 0;
  }
  for (int i = 0; i < keyboard::kKeyCount; ++i) {
    const bool down = fresh[i] & kDownBit;
    const bool before = k.keys[i] & kDownBit;
    k.wentDown[i] = down && (!before || (pressed[i] & kDownBit)) ? kDownBit : 0;
  }
  std::memcpy(k.keys, fresh, sizeof fresh);
  return 1;
}

int32_t KeyPressedSincePoll(int32_t code) {
  if (code < 0 || code >= keyboard::kKeyCount) return 0;
  return platform::Get().KeyboardPressed(uint8_t(code)) ? 1 : 0;
}

int32_t GamepadConnected() { return platform::Get().GamepadConnected() ? 1 : 0; }

int32_t KeyWentDown(int32_t code) {
  if (code < 0 || code >= keyboard::kKeyCount) return 0;
  return (State().wentDown[code] & kDownBit) ? 1 : 0;
}

int32_t KeyDown(int32_t code) {
  const uint8_t* keys = Keys();
  if (code == -1) {
    // Scan code 255 is left out of "any key".
    for (int i = 0; i < keyboard::kKeyCount - 1; ++i)
      if (keys[i] & kDownBit) return 1;
    return 0;
  }
  if (code < 0 || code >= keyboard::kKeyCount) return 0;
  return keys[code] & kDownBit;
}
