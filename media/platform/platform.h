// The seam below the runtime: everything that needs a real device, a clock or the desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The format record of a WAVE file's format chunk, as the sound loader read it.
struct AudioFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// One platform sound, already in the device's format. Each platform derives its own kind.
struct PlatformSound {
  virtual ~PlatformSound() = default;
};

// A rectangle of a frame: left, top, width, height.
struct FrameArea {
  int x, y, w, h;
  // The runtime knows it holds next to only pixels that changed: looking inside it for those that did
  // not would find next to none.
  bool tight = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- Video ----
  // Starts the video subsystem and creates the (hidden) window, once.
  virtual bool VideoInit() = 0;
  // Full screen over the whole desktop showing a width x height frame, pointer hidden.
  virtual bool ScreenOpen(int width, int height, const char* titleUtf8) = 0;
  // Leaves full screen, shows the pointer, hides the window. Harmless when not open.
  virtual void ScreenClose() = 0;
  // Closes the screen and shuts the video subsystem down.
  virtual void VideoRelease() = 0;
  // Handles pending window events; returns whether the window is active afterwards.
  virtual bool PumpWindowEvents() = 0;
  // Shows an RGB565 frame and waits for the display (paced at its refresh rate). `pixels` is always the
  // whole frame; outside the `changed` rectangles it equals the frame presented before, so the platform
  // must draw at least those and may draw more.
  virtual void Present(const uint16_t* pixels, int width, int height, std::span<const FrameArea> changed) = 0;
  // While inactive: waits up to one refresh period for window events instead of spinning.
  virtual void WaitWhileInactive() = 0;
  // Whether the desktop has asked the program to close (a window manager's close button, Alt+F4).
  // Once asked, the answer stays yes; other pending window events are left to PumpWindowEvents.
  virtual bool CloseRequested() = 0;
  // Switches the open screen between full screen and the desktop window (the one `--window` opens),
  // keeping its frame, pacing and focus rule; false if it stays as it was.
  virtual bool ScreenSwitch(bool windowed) = 0;
  // Whether the screen shows as the desktop window.
  virtual bool ScreenWindowed() const = 0;

  // ---- Keyboard ----
  virtual bool KeyboardInit() = 0;
  // Fills 256 bytes by DirectInput scan code, bit 7 set for a key that is down or went down since the
  // last read (a tap between two reads is seen once), and bit 7 of `pressed` (256 bytes, cleared by the
  // caller) for those that went down since the last read, also when held now. False while not in the
  // foreground; presses made before the focus went or came back are not kept.
  virtual bool KeyboardRead(uint8_t keys[256], uint8_t pressed[256]) = 0;
  // Whether `code` went down since the last KeyboardRead, asked now; the press stays for that read.
  // False while not in the foreground.
  virtual bool KeyboardPressed(uint8_t code) = 0;
  // Whether a game controller is plugged in and read as keys, as of the last KeyboardRead.
  virtual bool GamepadConnected() { return false; }

  // ---- Mouse ----
  // Bit 0 the left button, bit 1 the right, held now and pressed since the last read (even if let go
  // again); `over` whether the pointer is on the picture, and then the frame pixel under it (the
  // picture's scaling and bars taken off); for each button of `pressed` the same of the place where it
  // first went down since the last read (the left in pressedAt[0]), which a quick click acts on.
  struct PointerSpot {
    bool over = false;
    int x = 0, y = 0;
  };
  struct PointerState {
    uint8_t buttons = 0;
    uint8_t pressed = 0;
    bool over = false;
    int x = 0, y = 0;
    PointerSpot pressedAt[2];
  };
  // The pointer now. False while not in the foreground.
  virtual bool PointerRead(PointerState* state) = 0;

  // ---- Audio ----
  virtual bool AudioInit() = 0;
  // Why the last AudioInit failed, in the audio library's words; empty if it gave no reason.
  virtual std::string AudioError() { return {}; }
  // Converts the samples to the device's format once. Null if the format cannot be converted.
  virtual PlatformSound* AudioCreate(const AudioFormat& format, const uint8_t* data, size_t size) = 0;
  // Starts `sound` on the channel of `slot` from its first sample; a busy channel is cut off.
  virtual void AudioPlay(int slot, PlatformSound* sound, bool loop) = 0;
  virtual void AudioFree(PlatformSound* sound) = 0;
  // Makes sure at least `count` channels exist.
  virtual void AudioChannels(int count) = 0;
  virtual void AudioEnd() = 0;

  // ---- Services ----
  virtual uint32_t Ticks() = 0;
  // The value that seeds the random generator at start-up: normally the tick count.
  virtual uint32_t SeedTicks() { return Ticks(); }
  virtual void Sleep(uint32_t ms) = 0;
  // Shows a modal box with one OK button; returns false if no box could be shown.
  virtual bool Message(const char* captionUtf8, const char* textUtf8) = 0;
  [[noreturn]] virtual void Exit(int code) = 0;

  // ---- Files: the steps that make a written file last, each true on success ----
  // Both platforms use the system's own; a test platform can make one fail.
  virtual bool FileSync(int fd);
  // Closes fd; it is gone afterwards even when this reports a failure.
  virtual bool FileClose(int fd);
  virtual bool FileRename(const char* from, const char* to);
  // Flushes the folder itself (its list of names), so that a rename in it outlasts a power cut.
  virtual bool FolderSync(const std::string& folder);
};

// The platform in use. The program installs one before calling any runtime operation.
Platform& Get();
void Install(Platform* platform);

}  // namespace platform
