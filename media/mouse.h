// The mouse's state: the buttons and the pointer's frame pixel at the last successful poll, and the
// clicks it found with the places they were made at.
#pragma once

#include <cstdint>

namespace mouse {

struct MouseState {
  uint8_t buttons = 0;         // bit 0 left, bit 1 right: down at the last successful poll, or pressed since the one before
  uint8_t buttonsBefore = 0;   // the same at the poll before it
  uint8_t clicks = 0;          // the buttons clicked at the last poll
  bool over = false;           // the pointer was on the picture at the last successful poll
  int32_t x = 0, y = 0;        // and this frame pixel was under it
  // Where each click of the last poll was made (the left first): on the picture, and at which pixel.
  struct Spot {
    bool over = false;
    int32_t x = 0, y = 0;
  };
  Spot clickedAt[2];
};

}  // namespace mouse
