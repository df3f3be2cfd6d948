// SDL2 keyboard (placeholder).
#include <SDL.h>

#include <cstring>

#include "media/platform/sdl/sdl_platform.h"

namespace platform {

bool SdlPlatform::KeyboardInit() { return true; }
bool SdlPlatform::KeyboardRead(uint8_t keys[256]) {
  std::memset(keys, 0, 256);
  return false;
}

}  // namespace platform
