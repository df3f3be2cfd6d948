// Presses since the last read: a key or button that went down and up again between two reads of the
// snapshot still reads as down once, in the read that follows. Both platforms keep one; any source of
// the game's keys (the keyboard, a script, a game controller) may mark it, from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace platform {

class PressLatch {
 public:
  // `code` (a DirectInput scan code) went down.
  void MarkKey(uint8_t code) { keys_[code / 32].fetch_or(1u << (code % 32), std::memory_order_relaxed); }
  // The mouse buttons of `bits` (bit 0 left, bit 1 right) went down.
  void MarkButtons(uint8_t bits) { buttons_.fetch_or(bits, std::memory_order_relaxed); }

  // Whether `code` went down since the last TakeKeys; the press stays for that.
  bool KeyPressed(uint8_t code) const {
    return (keys_[code / 32].load(std::memory_order_relaxed) >> (code % 32)) & 1u;
  }
  // Sets bit 7 of every key in `keys` (256 bytes) that went down since the last take, and forgets them.
  void TakeKeys(uint8_t keys[256]) {
    for (size_t word = 0; word < keys_.size(); ++word) {
      const uint32_t bits = keys_[word].exchange(0, std::memory_order_relaxed);
      for (uint32_t b = bits; b != 0; b &= b - 1) keys[word * 32 + size_t(__builtin_ctz(b))] |= 0x80;
    }
  }
  // The buttons that went down since the last take, forgotten with it.
  uint8_t TakeButtons() { return buttons_.exchange(0, std::memory_order_relaxed); }

  // The focus went or came: what was pressed before it belongs to no read after it.
  void Forget() {
    for (std::atomic<uint32_t>& word : keys_) word.store(0, std::memory_order_relaxed);
    buttons_.store(0, std::memory_order_relaxed);
  }

 private:
  std::array<std::atomic<uint32_t>, 8> keys_{};
  std::atomic<uint8_t> buttons_{0};
};

}  // namespace platform
