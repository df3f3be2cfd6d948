// SDL2 window and presentation (placeholder).
#include <SDL.h>

#include "media/platform/sdl/sdl_platform.h"

namespace platform {

struct SdlPlatform::Video {
  SDL_Window* window = nullptr;
};

SDL_Window* SdlWindow(const SdlPlatform::Video* video) { return video ? video->window : nullptr; }

SdlPlatform::SdlPlatform() : video_(new Video), audio_(nullptr) {}
SdlPlatform::~SdlPlatform() { delete video_; }

bool SdlPlatform::VideoInit() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
bool SdlPlatform::ScreenOpen(int, int, const char*) { return false; }
void SdlPlatform::ScreenClose() {}
void SdlPlatform::VideoRelease() {}
bool SdlPlatform::PumpWindowEvents() { return false; }
void SdlPlatform::Present(const uint16_t*, int, int) {}
void SdlPlatform::WaitWhileInactive() { SDL_Delay(16); }

}  // namespace platform
