// Mouse: one snapshot of the buttons and the pointer per poll; a click is a button pressed since the
// poll before, also one let go again before this poll (a quick tap, an automated click), or one held
// when the window comes back.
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
    return 0;
  }
  m.buttonsBefore = m.buttons;
  m.buttons = (now.buttons | now.pressed) & 3;
  m.clicks = (now.pressed | (m.buttons & ~m.buttonsBefore)) & 3;
  m.over = now.over;
  m.x = now.x;
  m.y = now.y;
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
