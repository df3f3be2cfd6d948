// The headless platform: a virtual clock, scripted keys, captured frames and an event log.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/platform/frame_pacing.h"
#include "media/platform/headless/headless_log.h"
#include "media/platform/headless/headless_shots.h"
#include "media/platform/headless/key_script.h"
#include "media/platform/platform.h"
#include "media/platform/pointer_visibility.h"
#include "media/platform/press_latch.h"

namespace platform {

// Whole virtual milliseconds, as the headless platform's clock counts them.
struct VirtualClock {
  using rep = int64_t;
  using period = std::milli;
  using duration = std::chrono::duration<rep, period>;
  using time_point = std::chrono::time_point<VirtualClock>;
  static constexpr bool is_steady = true;
};

class HeadlessPlatform : public Platform {
 public:
  using InputEvent = ScriptedInput;

  // A display that refreshes every 16 ms.
  static constexpr uint32_t kRefreshMs = 16;

  HeadlessPlatform();
  ~HeadlessPlatform() override;

  // ---- Set-up by drivers and tests ----
  // Adds the events of a key script (key_script.h); false with `error` set on a malformed line.
  bool ParseKeyScript(const std::string& text, std::string* error);
  void AddInputEvent(const InputEvent& e);
  // The frame shown at `ms` is written to `path` as a BMP once the clock has passed `ms` (or at the end).
  void AddShot(uint32_t ms, const std::string& path) { shots_.Add(ms, path); }
  // False with the reason in `error` if the file cannot be opened for writing.
  [[nodiscard]] bool OpenLog(const std::string& path, std::string* error);
  void SetSeed(uint32_t seed) { seed_ = seed; }
  // Whether presented frames are kept for VisibleFrame and shots; a long soak needs only their count.
  void SetKeepFrames(bool keep) { keepFrames_ = keep; }
  // Whether events are kept for Events() (tests) or only written to the log, if one is open: a long
  // run that keeps them all grows without bound.
  void SetKeepEvents(bool keep) { keepEvents_ = keep; }
  // Makes the named step fail: at start-up "video", "screen", "keyboard" or "audio"; in a save "fsync",
  // "close" or "folder sync" (done, then reported as failed) or "rename" (not done).
  void FailStep(const std::string& step) { failures_.push_back(step); }
  // Called instead of ending the process (tests); must not return.
  void SetExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }

  // ---- Observation ----
  uint32_t Now() const { return now_; }
  uint32_t FramesPresented() const { return frames_; }
  // The frame the display shows now (black before the first present).
  const std::vector<uint16_t>& VisibleFrame() const { return visible_; }
  int FrameWidth() const { return width_; }
  int FrameHeight() const { return height_; }
  bool ScreenIsOpen() const { return open_; }
  bool Windowed() const { return windowed_; }
  // Whether the pointer shows over the screen now.
  bool PointerShown() const { return pointerShown_.Shown(now_); }
  // Everything logged so far, in order, unless events are not kept.
  const std::vector<HeadlessEvent>& Events() const { return events_; }
  // Logs `T stop`, writes pending shots and ends the process with status 0.
  [[noreturn]] void Stop();

  // Writes an RGB565 frame as an uncompressed bottom-up 24-bit BMP.
  static bool WriteBmp(const std::string& path, const std::vector<uint16_t>& pixels, int width, int height) {
    return WriteFrameBmp(path, pixels, width, height);
  }

  // ---- Platform ----
  bool VideoInit() override;
  bool ScreenOpen(int width, int height, const char* titleUtf8) override;
  void ScreenClose() override;
  void VideoRelease() override;
  bool PumpWindowEvents() override;
  void Present(const uint16_t* pixels, int width, int height, std::span<const FrameArea> changed) override;
  void WaitWhileInactive() override;
  bool CloseRequested() override;
  bool ScreenSwitch(bool windowed) override;
  bool ScreenWindowed() const override { return windowed_; }
  bool KeyboardInit() override;
  bool KeyboardRead(uint8_t keys[256], uint8_t pressed[256]) override;
  bool KeyboardPressed(uint8_t code) override;
  bool PointerRead(PointerState* state) override;
  bool AudioInit() override;
  PlatformSound* AudioCreate(const AudioFormat& format, const uint8_t* data, size_t size) override;
  void AudioPlay(int slot, PlatformSound* sound, bool loop) override;
  void AudioFree(PlatformSound* sound) override;
  void AudioChannels(int count) override;
  void AudioEnd() override;
  uint32_t Ticks() override { return now_; }
  uint32_t SeedTicks() override { return seed_ ? *seed_ : now_; }
  void Sleep(uint32_t ms) override { now_ += ms; }
  bool Message(const char* captionUtf8, const char* textUtf8) override;
  [[noreturn]] void Exit(int code) override;
  bool FileSync(int fd) override;
  bool FileClose(int fd) override;
  bool FileRename(const char* from, const char* to) override;
  bool FolderSync(const std::string& folder) override;

 private:
  void Log(HeadlessEvent::Kind kind, std::string detail);
  void ApplyInputUpTo(uint32_t ms);
  void WriteShotsBefore(uint32_t ms);
  // Writes the pending shots and the end of the log, then ends the process with `code`.
  [[noreturn]] void Finish(HeadlessEvent::Kind kind, int code);
  // A shot or the log could not be written: says so on stderr and ends the process with status 2.
  [[noreturn]] void OutputFailed(const std::string& what);
  bool Fails(const char* step) const;
  // Whether the pointer is over the picture now: in the window and within the frame.
  bool PointerOnScreen() const;

  uint32_t now_ = 0;
  BasicFramePacer<VirtualClock> pacer_;
  std::optional<uint32_t> seed_;
  std::vector<InputEvent> input_;  // sorted by time
  size_t nextInput_ = 0;
  uint8_t keys_[256] = {};
  // The keys and buttons that went down since the last read, as the SDL platform keeps them.
  PressLatch presses_;
  // The pointer: its frame pixel, whether it is over the window at all, the buttons held.
  PointerState pointer_;
  bool pointerInWindow_ = false;
  PointerVisibility pointerShown_;
  bool windowed_ = false;
  bool active_ = true;
  bool closeRequested_ = false;
  bool open_ = false;
  bool keepFrames_ = true;
  bool keepEvents_ = true;
  int width_ = 800;
  int height_ = 600;
  std::vector<uint16_t> visible_;
  uint32_t frames_ = 0;
  PendingShots shots_;
  FILE* log_ = nullptr;
  std::string logPath_;
  std::vector<HeadlessEvent> events_;
  std::vector<std::string> failures_;
  std::function<void(int)> exitHandler_;
};

}  // namespace platform
