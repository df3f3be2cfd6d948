// Sound (placeholder).
#include "media/interface.h"
#include "media/platform/platform.h"

int32_t SoundInit() { return platform::Get().AudioInit() ? 1 : 0; }
SoundBuffer* SoundLoad(int32_t, const char*) { return nullptr; }
SoundBuffer* SoundLoadImage(int32_t, const uint8_t*, size_t) { return nullptr; }
void SoundPlay(int32_t n, int32_t loop) { platform::Get().AudioPlay(n, nullptr, loop != 0); }
void SoundPlayOnce(int32_t n) { SoundPlay(n, 0); }
void SoundFree(int32_t) {}
void SoundEnd() { platform::Get().AudioEnd(); }
