// Presses since the last read: a key or button that went down and up again between two reads of the
// snapshot still reads as down once, in the read that follows, a button with the place it went down
// at. Both platforms keep one; any source of the game's keys (the keyboard, a script, a game
// controller) and the pointer may mark it, from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace platform {

class PressLatch {
 public:
  // Where a button went down, in the platform's own coordinates; `inside` whether on its window.
  struct Spot {
    bool inside = false;
    int x = 0, y = 0;
  };
  // What TakeButtons hands over: the buttons pressed (bit 0 left, bit 1 right) and, for each, where
  // it first went down since the take before.
  struct Buttons {
    uint8_t pressed = 0;
    std::array<Spot, 2> at{};
  };

  // `code` (a DirectInput scan code) went down.
  void MarkKey(uint8_t code) { keys_[code / 32].fetch_or(1u << (code % 32), std::memory_order_relaxed); }
  // The mouse buttons of `bits` (bit 0 left, bit 1 right) went down at `spot`. A button pressed again
  // before the take keeps the place of its first press: that one is the click.
  void MarkButtons(uint8_t bits, Spot spot) {
    const std::lock_guard<std::mutex> lock(buttonsMutex_);
    for (size_t b = 0; b < buttons_.at.size(); ++b)
      if ((bits >> b & 1u) && !(buttons_.pressed >> b & 1u)) buttons_.at[b] = spot;
    buttons_.pressed = uint8_t(buttons_.pressed | (bits & 3u));
  }

  // Whether `code` went down since the last TakeKeys; the press stays for that.
  bool KeyPressed(uint8_t code) const {
    return (keys_[code / 32].load(std::memory_order_relaxed) >> (code % 32)) & 1u;
  }
  // Sets bit 7 of every key in `keys` and in `pressed` (256 bytes each) that went down since the last
  // take, and forgets them.
  void TakeKeys(uint8_t keys[256], uint8_t pressed[256]) {
    for (size_t word = 0; word < keys_.size(); ++word) {
      const uint32_t bits = keys_[word].exchange(0, std::memory_order_relaxed);
      for (uint32_t b = bits; b != 0; b &= b - 1) {
        const size_t code = word * 32 + size_t(__builtin_ctz(b));
        keys[code] |= 0x80;
        pressed[code] |= 0x80;
      }
    }
  }
  // The buttons that went down since the last take, forgotten with it.
  Buttons TakeButtons() {
    const std::lock_guard<std::mutex> lock(buttonsMutex_);
    return std::exchange(buttons_, Buttons{});
  }

  // The focus went or came: what was pressed before it belongs to no read after it.
  void Forget() {
    for (std::atomic<uint32_t>& word : keys_) word.store(0, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(buttonsMutex_);
    buttons_ = Buttons{};
  }

 private:
  std::array<std::atomic<uint32_t>, 8> keys_{};
  std::mutex buttonsMutex_;
  Buttons buttons_;
};

}  // namespace platform
