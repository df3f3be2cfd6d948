// The mouse's state: the buttons and the pointer's frame pixel at the last two successful polls.
#pragma once

#include <cstdint>

namespace mouse {

struct MouseState {
  uint8_t buttons = 0;         // bit 0 left, bit 1 right, at the last successful poll
  uint8_t buttonsBefore = 0;   // the same at the poll before it
  bool over = false;           // the pointer was on the picture at the last successful poll
  int32_t x = 0, y = 0;        // and this frame pixel was under it
};

}  // namespace mouse
