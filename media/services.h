// The state of the runtime services: the random generator's lagged Fibonacci register.
#pragma once

#include <cstdint>

namespace services {

struct RandomState {
  uint32_t w[17][2] = {};
  int p1 = 0;
  int p2 = 10;
};

}  // namespace services
