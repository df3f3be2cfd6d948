// Mouse: one snapshot of the buttons and the pointer per poll; a click is a button pressed since the
// poll before, also one let go again before this poll (a quick tap, an automated click), or one held
// when the window comes back, and is made where it went down.
#include "media/interface.h"
#include "media/platform/platform.h"
#include "media/runtime.h"

namespace {

mouse::MouseState& State() { return runtime::Get().mouse; }

uint8_t ButtonBit(int32_t button) {
  switch (button) {
    case MOUSE_LEFT: return 1;
    case MOUSE_RIGHT: return 2;
  }
  return 0;
}

}  // namespace

int32_t MousePoll() {
  mouse::MouseState& m = State();
  platform::Platform::PointerState now;
  if (!platform::Get().PointerRead(&now)) {
    // In the background nothing is clicked; a button held when the window comes back is a click then.
    m.buttonsBefore = m.buttons;
    m.clicks = 0;
    m.clickedAt[0] = m.clickedAt[1] = {};
    return 0;
  }
  m.buttonsBefore = m.buttons;
  m.buttons = (now.buttons | now.pressed) & 3;
  m.clicks = (now.pressed | (m.buttons & ~m.buttonsBefore)) & 3;
  m.over = now.over;
  m.x = now.x;
  m.y = now.y;
  // A latched press clicks where it went down; a button found held without one, where the pointer is.
  for (int b = 0; b < 2; ++b) {
    const bool latched = now.pressed >> b & 1;
    const platform::Platform::PointerSpot at = latched ? now.pressedAt[b] : platform::Platform::PointerSpot{now.over, now.x, now.y};
    m.clickedAt[b] = {(m.clicks >> b & 1) && at.over, at.x, at.y};
  }
  return 1;
}

int32_t MouseDown(int32_t button) { return (State().buttons & ButtonBit(button)) != 0; }

int32_t MouseClicked(int32_t button) { return (State().clicks & ButtonBit(button)) != 0; }

bool MousePosition(int32_t* x, int32_t* y) {
  const mouse::MouseState& m = State();
  if (!m.over) return false;
  if (x) *x = m.x;
  if (y) *y = m.y;
  return true;
}

bool MouseClickPosition(int32_t button, int32_t* x, int32_t* y) {
  const uint8_t bit = ButtonBit(button);
  if (bit == 0) return false;
  const mouse::MouseState::Spot& at = State().clickedAt[bit >> 1];
  if (!at.over) return false;
  if (x) *x = at.x;
  if (y) *y = at.y;
  return true;
}
