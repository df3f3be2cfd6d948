// The installed platform.
#include "media/platform/platform.h"

#include <cassert>

namespace platform {
namespace {
Platform* installed = nullptr;
}

Platform& Get() {
  assert(installed && "a platform must be installed before the runtime is used");
  return *installed;
}

void Install(Platform* p) { installed = p; }

}  // namespace platform
