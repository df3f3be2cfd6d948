// SDL2 audio (placeholder).
#include <SDL.h>

#include "media/platform/sdl/sdl_platform.h"

namespace platform {

bool SdlPlatform::AudioInit() { return true; }
PlatformSound* SdlPlatform::AudioCreate(const AudioFormat&, const uint8_t*, size_t) { return nullptr; }
void SdlPlatform::AudioPlay(int, PlatformSound*, bool) {}
void SdlPlatform::AudioFree(PlatformSound*) {}
void SdlPlatform::AudioChannels(int) {}
void SdlPlatform::AudioEnd() {}

}  // namespace platform
