// The state of the runtime services: the random generator's register and the game's close handler.
#pragma once

#include <cstdint>
#include <functional>

namespace services {

struct RandomState {
  uint32_t w[17][2] = {};
  int p1 = 0;
  int p2 = 10;
};

// What the game does when the desktop asks the program to close; nothing until the game says.
struct CloseState {
  std::function<void()> handler;
};

}  // namespace services
