// Game controllers as keys: SDL's game controllers (its own mapping database and SDL_GAMECONTROLLERCONFIG,
// as Steam sets it), opened as they are plugged in, their buttons and left stick read as the game's keys.
#include "media/platform/sdl/sdl_gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

#include "media/key_codes.h"

namespace platform::gamepad {
namespace {

struct ButtonKey {
  SDL_GameControllerButton button;
  uint8_t dik;
};

// The D-pad is the arrows; the face buttons turn, take back, hint and help; Start opens the help as well,
// and Back leaves as Esc does.
constexpr ButtonKey kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, DIK_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, DIK_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, DIK_UP},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, DIK_DOWN},
    {SDL_CONTROLLER_BUTTON_A, DIK_SPACE},        {SDL_CONTROLLER_BUTTON_B, DIK_U},
    {SDL_CONTROLLER_BUTTON_X, DIK_H},            {SDL_CONTROLLER_BUTTON_Y, DIK_F1},
    {SDL_CONTROLLER_BUTTON_START, DIK_F1},       {SDL_CONTROLLER_BUTTON_BACK, DIK_ESCAPE},
};

// A direction of the left stick: the axis and its sign (SDL's stick is negative to the left and up).
struct StickKey {
  SDL_GameControllerAxis axis;
  int sign;
  uint8_t dik;
};

constexpr StickKey kStick[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, -1, DIK_LEFT},
    {SDL_CONTROLLER_AXIS_LEFTX, +1, DIK_RIGHT},
    {SDL_CONTROLLER_AXIS_LEFTY, -1, DIK_UP},
    {SDL_CONTROLLER_AXIS_LEFTY, +1, DIK_DOWN},
};

constexpr int kButtonCount = int(std::size(kButtons));
static_assert(kButtonCount + std::size(kStick) <= 32, "one bit per control");

// A stick counts as pushed past half its travel, so that a worn stick resting a little off its centre
// and a thumb resting on it select nothing.
constexpr int kHalfTravel = SDL_JOYSTICK_AXIS_MAX / 2 + 1;

bool StickPushed(const StickKey& s, int value) { return value * s.sign > kHalfTravel; }

struct Controllers {
  bool started = false;
  std::vector<SDL_GameController*> open;
  // Set by the event watch as SDL queues the events, which the window pump later drops: controllers
  // came or went, and the controls (bit i: kButtons[i], then kStick) pressed since the last read.
  std::atomic<bool> devicesChanged{false};
  std::atomic<uint32_t> pressed{0};
};
Controllers controllers;

int SDLCALL WatchControllers(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      controllers.devicesChanged = true;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      for (int i = 0; i < kButtonCount; ++i)
        if (event->cbutton.button == kButtons[i].button) controllers.pressed |= 1u << i;
      break;
    case SDL_CONTROLLERAXISMOTION:
      for (int i = 0; i < int(std::size(kStick)); ++i)
        if (event->caxis.axis == kStick[i].axis && StickPushed(kStick[i], event->caxis.value))
          controllers.pressed |= 1u << (kButtonCount + i);
      break;
  }
  return 0;
}

bool IsOpen(SDL_JoystickID id) {
  return std::any_of(controllers.open.begin(), controllers.open.end(), [id](SDL_GameController* c) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
  });
}

// Lets go of the controllers that were unplugged and opens those that came, each once.
void OpenPlugged() {
  std::erase_if(controllers.open, [](SDL_GameController* c) {
    if (SDL_GameControllerGetAttached(c)) return false;
    SDL_GameControllerClose(c);
    return true;
  });
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i) || IsOpen(SDL_JoystickGetDeviceInstanceID(i))) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers.open.push_back(c);
  }
}

// The controls held on any controller now, one bit each as in `pressed`.
uint32_t HeldNow() {
  uint32_t held = 0;
  for (SDL_GameController* c : controllers.open) {
    for (int i = 0; i < kButtonCount; ++i)
      if (SDL_GameControllerGetButton(c, kButtons[i].button)) held |= 1u << i;
    for (int i = 0; i < int(std::size(kStick)); ++i)
      if (StickPushed(kStick[i], SDL_GameControllerGetAxis(c, kStick[i].axis))) held |= 1u << (kButtonCount + i);
  }
  return held;
}

}  // namespace

bool Start() {
  if (controllers.started) return true;
  // SDL reads its mapping database and SDL_GAMECONTROLLERCONFIG(_FILE) as the subsystem starts.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_ClearError();
    return false;
  }
  controllers.started = true;
  controllers.pressed = 0;
  SDL_AddEventWatch(WatchControllers, nullptr);
  OpenPlugged();
  controllers.devicesChanged = false;
  return true;
}

void Stop() {
  if (!controllers.started) return;
  SDL_DelEventWatch(WatchControllers, nullptr);
  for (SDL_GameController* c : controllers.open) SDL_GameControllerClose(c);
  controllers.open.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  controllers.started = false;
}

void AddKeys(uint8_t keys[256]) {
  if (!controllers.started) return;
  if (controllers.devicesChanged.exchange(false)) OpenPlugged();
  const uint32_t down = controllers.pressed.exchange(0) | HeldNow();
  for (int i = 0; i < kButtonCount; ++i)
    if (down & (1u << i)) keys[kButtons[i].dik] |= 0x80;
  for (int i = 0; i < int(std::size(kStick)); ++i)
    if (down & (1u << (kButtonCount + i))) keys[kStick[i].dik] |= 0x80;
}

void ForgetPresses() { controllers.pressed = 0; }

}  // namespace platform::gamepad
