// Screen and window (placeholder until the software frame lands).
#include "media/interface.h"
#include "media/platform/platform.h"

int32_t ScreenInit() { return platform::Get().VideoInit() ? 1 : 0; }
int32_t ScreenOpen(int32_t width, int32_t height, int32_t, const char* title) {
  return platform::Get().ScreenOpen(width, height, title) ? 1 : 0;
}
void ScreenClear(int32_t, int32_t, int32_t) {}
Surface* ScreenFlip() {
  static uint16_t frame[800 * 600] = {};
  if (platform::Get().PumpWindowEvents()) platform::Get().Present(frame, 800, 600);
  else platform::Get().WaitWhileInactive();
  return nullptr;
}
void ScreenClose() { platform::Get().ScreenClose(); }
void ScreenRelease() { platform::Get().VideoRelease(); }
bool MediaWindowCreate() { return true; }
bool ScreenIsActive() { return true; }
int32_t ScreenSetRefreshRate(int32_t rate) { return rate; }
void* ScreenWindow() { return nullptr; }
int32_t ScreenBufferBegin() { return 0; }
void ScreenBufferEnd() {}
