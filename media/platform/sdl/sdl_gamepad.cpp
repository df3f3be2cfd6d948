// Game controllers as keys: SDL's game controllers (its own mapping database and SDL_GAMECONTROLLERCONFIG,
// as Steam sets it), opened as they are plugged in, their buttons and left stick read as the game's keys.
#include "media/platform/sdl/sdl_gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "media/key_codes.h"
#include "media/platform/press_latch.h"
#include "media/platform/sdl/sdl_platform.h"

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

// A stick counts as pushed past half its travel, so that a worn stick resting a little off its centre
// and a thumb resting on it select nothing.
constexpr int kHalfTravel = SDL_JOYSTICK_AXIS_MAX / 2 + 1;

bool StickPushed(const StickKey& s, int value) { return value * s.sign > kHalfTravel; }

struct Controllers {
  bool started = false;
  std::vector<SDL_GameController*> open;
  // Set by the event watch as SDL queues the events, which the window pump later drops: controllers
  // came or went.
  std::atomic<bool> devicesChanged{false};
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
    // A press goes into the same latch as the keyboard's, so that one let go before the next read
    // still counts, there and in the game's look at presses between two reads.
    case SDL_CONTROLLERBUTTONDOWN:
      for (const ButtonKey& b : kButtons)
        if (event->cbutton.button == b.button) SdlPresses().MarkKey(b.dik);
      break;
    case SDL_CONTROLLERAXISMOTION:
      for (const StickKey& s : kStick)
        if (event->caxis.axis == s.axis && StickPushed(s, event->caxis.value)) SdlPresses().MarkKey(s.dik);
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

}  // namespace

bool Start() {
  if (controllers.started) return true;
  // SDL reads its mapping database and SDL_GAMECONTROLLERCONFIG(_FILE) as the subsystem starts.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_ClearError();
    return false;
  }
  controllers.started = true;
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
  for (SDL_GameController* c : controllers.open) {
    for (const ButtonKey& b : kButtons)
      if (SDL_GameControllerGetButton(c, b.button)) keys[b.dik] |= 0x80;
    for (const StickKey& s : kStick)
      if (StickPushed(s, SDL_GameControllerGetAxis(c, s.axis))) keys[s.dik] |= 0x80;
  }
}

bool Connected() { return controllers.started && !controllers.open.empty(); }

}  // namespace platform::gamepad
