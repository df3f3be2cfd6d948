// The SDL2 platform: window and presentation, keyboard, audio device, clock and message boxes.
#pragma once

#include <cstdint>
#include <string>

#include "media/platform/platform.h"
#include "media/platform/press_latch.h"

struct SDL_Window;

namespace platform {

class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  // ---- Set-up before VideoInit ----
  // An ordinary resizable desktop window instead of full screen: the largest whole multiple of the
  // frame that fits the desktop's usable area (at least one), the picture's aspect kept when resized.
  void SetWindowed(bool windowed);
  // The window's icon: a BMP file, loaded when the window is made; a missing or unreadable file
  // means no icon.
  void SetIconFile(const std::string& bmpPath);
  // Presents every frame whole instead of only what changed: the cost to compare against.
  void SetPresentWhole(bool whole);
  // Looks for the pixels that changed inside the areas each present names: for a runtime that names
  // the whole frame every time (the cost to compare against).
  void SetFindChanges(bool find);

  // ---- Observation ----
  // Screen pixels converted and handed to the display by the last present.
  uint64_t PixelsLastPresented() const;

  bool VideoInit() override;
  bool ScreenOpen(int width, int height, const char* titleUtf8) override;
  void ScreenClose() override;
  void VideoRelease() override;
  bool PumpWindowEvents() override;
  void Present(const uint16_t* pixels, int width, int height, std::span<const FrameArea> changed) override;
  void WaitWhileInactive() override;
  bool CloseRequested() override;
  bool ScreenSwitch(bool windowed) override;
  bool ScreenWindowed() const override;

  bool KeyboardInit() override;
  bool KeyboardRead(uint8_t keys[256], uint8_t pressed[256]) override;
  bool KeyboardPressed(uint8_t code) override;
  bool GamepadConnected() override;
  bool PointerRead(PointerState* state) override;

  bool AudioInit() override;
  PlatformSound* AudioCreate(const AudioFormat& format, const uint8_t* data, size_t size) override;
  void AudioPlay(int slot, PlatformSound* sound, bool loop) override;
  void AudioFree(PlatformSound* sound) override;
  void AudioChannels(int count) override;
  void AudioEnd() override;
  std::string AudioError() override { return audioError_; }

  uint32_t Ticks() override;
  // Milliseconds since the system started (32 bits), so that every start plays another game.
  uint32_t SeedTicks() override;
  void Sleep(uint32_t ms) override;
  bool Message(const char* captionUtf8, const char* textUtf8) override;
  [[noreturn]] void Exit(int code) override;

  // Each part keeps its own state, defined in its own source file.
  struct Video;
  struct Audio;

 private:
  // Brings the window's memory up to `frame`, which changed only inside `changed` (all of it, bars too,
  // if `whole`), and lists the rectangles the display must be given; false if the window has no memory
  // to draw in.
  bool DrawFrame(const uint16_t* frame, std::span<const FrameArea> changed, bool whole);

  Video* video_;
  Audio* audio_;
  std::string audioError_;  // SDL's words when the audio device did not open
};

// The window's state, shared by video (which owns it) and input (which checks the focus).
SDL_Window* SdlWindow(const SdlPlatform::Video* video);
// The frame pixel shown at point (x, y) of the window; false over the bars or while nothing is shown.
bool SdlFramePixelAt(const SdlPlatform::Video* video, int x, int y, int* frameX, int* frameY);

// The keys and buttons pressed since the last read (sdl_input.cpp): SDL's key and button presses mark
// it as they are queued; another source of the game's keys marks it too, by DirectInput code.
PressLatch& SdlPresses();

// The pointer over the open screen (sdl_pointer.cpp): hidden until the mouse moves and again a while
// after it stops. Start when the screen opens, show or hide at every presented frame, stop at close.
void PointerWatchStart(SDL_Window* window);
void PointerShowWhileUsed();
void PointerWatchStop();
// Whether the pointer shows over the screen now.
bool PointerShown();

}  // namespace platform
