// The headless platform: virtual time instead of waiting, scripted keys, frames kept for inspection.
#include "media/platform/headless/headless_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

// Stands for a loaded sound: only the format and the byte count are kept, since nothing is played
// and AudioCreate ignores the sample data.
struct HeadlessSound : PlatformSound {
  HeadlessSound(const AudioFormat& f, size_t b) : format(f), bytes(b) {}
  AudioFormat format;
  size_t bytes = 0;
};

HeadlessPlatform::HeadlessPlatform() : visible_(size_t(width_) * size_t(height_), 0) {
  pacer_.SetPeriod(VirtualClock::duration(kRefreshMs));
}

HeadlessPlatform::~HeadlessPlatform() {
  if (log_) std::fclose(log_);
}

bool HeadlessPlatform::ParseKeyScript(const std::string& text, std::string* error) {
  std::vector<ScriptedInput> events;
  // The qualifier picks the free function; unqualified, the name would find this member. Whatever
  // events the parser delivered are queued below, also when it reports an error.
  const bool ok = platform::ParseKeyScript(text, &events, error);
  for (const ScriptedInput& e : events) AddInputEvent(e);
  return ok;
}

// The search starts at nextInput_, so events already applied stay untouched. An event dated before
// now_ still lands among the pending ones and takes effect at the next read. With 100, 200 and 300
// pending, another 200 goes between 200 and 300.
void HeadlessPlatform::AddInputEvent(const InputEvent& e) {
  // Keep the events ordered by time, later additions after earlier ones of the same time.
  auto at = std::upper_bound(input_.begin() + long(nextInput_), input_.end(), e.ms,
                             [](uint32_t ms, const InputEvent& x) { return ms < x.ms; });
  input_.insert(at, e);
}

// Replaces a log already open and empties an existing file. After a failure log_ is null, so Log
// writes no lines.
bool HeadlessPlatform::OpenLog(const std::string& path, std::string* error) {
  if (log_) std::fclose(log_);
  logPath_ = path;
  log_ = std::fopen(path.c_str(), "w");
  if (!log_ && error) *error = std::strerror(errno);
  return log_ != nullptr;
}

void HeadlessPlatform::Log(HeadlessEvent::Kind kind, std::string detail) {
  HeadlessEvent e{now_, kind, std::move(detail)};
  if (log_) {
    std::fputs(LogLine(e).c_str(), log_);
    std::fputc('\n', log_);
    if (std::ferror(log_)) OutputFailed("the log " + logPath_);
  }
  if (keepEvents_) events_.push_back(std::move(e));
}

// Applies each due event once, in time order; nextInput_ only moves forward. Readers call this
// with now_, so one call may cover a long jump: a key down at 100 and up at 110, first read at
// 116, is already up in keys_, and only presses_ still knows of the tap.
void HeadlessPlatform::ApplyInputUpTo(uint32_t ms) {
  while (nextInput_ < input_.size() && input_[nextInput_].ms <= ms) {
    const InputEvent& e = input_[nextInput_++];
    switch (e.kind) {
      case InputEvent::kDown:
        keys_[e.code] = 0x80;
        // Only the window with the focus gets key presses.
        if (active_) presses_.MarkKey(uint8_t(e.code));
        break;
      case InputEvent::kUp: keys_[e.code] = 0; break;
      case InputEvent::kBlur:
        active_ = false;
        // Presses not yet collected are dropped with the focus, but keys_ and the held buttons
        // stay, so a key held throughout reads as down again once the focus is back.
        presses_.Forget();
        break;
      case InputEvent::kFocus:
        active_ = true;
        presses_.Forget();
        break;
      case InputEvent::kClose: closeRequested_ = true; break;
      case InputEvent::kMove:
        pointer_.x = e.x;
        pointer_.y = e.y;
        pointerInWindow_ = true;
        pointerShown_.Moved(e.ms);
        break;
      case InputEvent::kLeave: pointerInWindow_ = false; break;
      case InputEvent::kPress:
        pointer_.buttons = uint8_t(pointer_.buttons | e.code);
        // The place is taken now, because a later move in the same batch would change pointer_
        // before anyone reads the press.
        if (active_) presses_.MarkButtons(uint8_t(e.code), {PointerOnScreen(), pointer_.x, pointer_.y});
        break;
      case InputEvent::kRelease: pointer_.buttons = uint8_t(pointer_.buttons & ~e.code); break;
    }
  }
}

void HeadlessPlatform::WriteShotsBefore(uint32_t ms) {
  std::string failure;
  if (!shots_.WriteBefore(ms, visible_, width_, height_, &failure)) OutputFailed(failure);
}

bool HeadlessPlatform::Fails(const char* step) const {
  return std::find(failures_.begin(), failures_.end(), step) != failures_.end();
}

bool HeadlessPlatform::VideoInit() { return !Fails("video"); }

bool HeadlessPlatform::ScreenOpen(int width, int height, const char*) {
  if (Fails("screen") || width <= 0 || height <= 0) return false;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    // Only a new size clears the picture; reopening at the same size keeps the last one.
    visible_.assign(size_t(width_) * size_t(height_), 0);
  }
  open_ = true;
  pacer_.Restart();
  pointerShown_.Hide();
  return true;
}

void HeadlessPlatform::ScreenClose() { open_ = false; }

void HeadlessPlatform::VideoRelease() { ScreenClose(); }

bool HeadlessPlatform::PumpWindowEvents() {
  ApplyInputUpTo(now_);
  return active_;
}

void HeadlessPlatform::Present(const uint16_t* pixels, int width, int height, std::span<const FrameArea> changed) {
  // The display takes a frame at its slot; a frame ready after its slot is shown at once.
  const VirtualClock::time_point ready{VirtualClock::duration(now_)};
  // Virtual time jumps to the moment of showing and never goes back. With the next slot at 116, a
  // frame ready at 105 moves now_ to 116, while one ready at 120 is shown at 120.
  now_ = uint32_t(std::max(ready, pacer_.Schedule(ready)).time_since_epoch().count());
  // Must come before the copy below: shots due earlier than this frame have to show the picture it
  // replaces.
  WriteShotsBefore(now_);
  // Only the changed areas are taken, as a display that is handed just those would show them: a
  // frame that changed outside them shows up here as a wrong picture.
  if (keepFrames_ && width == width_ && height == height_)
    for (const FrameArea& a : changed) {
      // Clips the area to the frame: x = -5 with width 20 copies columns 0 to 14. An area wholly
      // outside gives x1 <= x0, and the check before the copy keeps that negative width from
      // becoming a huge size.
      const int x0 = std::max(a.x, 0), y0 = std::max(a.y, 0);
      const int x1 = std::min(a.x + a.w, width), y1 = std::min(a.y + a.h, height);
      for (int y = y0; y < y1; ++y) {
        const size_t at = size_t(y) * size_t(width) + size_t(x0);
        if (x1 > x0) std::memcpy(visible_.data() + at, pixels + at, size_t(x1 - x0) * sizeof(uint16_t));
      }
    }
  ++frames_;
  Log(HeadlessEvent::Kind::kFlip, std::to_string(frames_));
}

// Moving the clock is what makes a later focus event due; a caller looping until the window is
// active would otherwise never get there.
void HeadlessPlatform::WaitWhileInactive() { now_ += kRefreshMs; }

bool HeadlessPlatform::CloseRequested() {
  ApplyInputUpTo(now_);
  return closeRequested_;
}

bool HeadlessPlatform::ScreenSwitch(bool windowed) {
  if (!open_) return false;
  // Compared before windowed_ is updated, so asking for the current mode succeeds without a log
  // entry.
  if (windowed != windowed_) Log(HeadlessEvent::Kind::kScreen, windowed ? "window" : "full");
  windowed_ = windowed;
  return true;
}

// The headless screen shows the frame pixel for pixel, in either mode.
bool HeadlessPlatform::PointerRead(PointerState* state) {
  // Input comes first because it may change active_, which decides whether the read succeeds. On
  // failure the caller's state is left as it was.
  ApplyInputUpTo(now_);
  if (!active_) return false;
  *state = pointer_;
  // Follows the copy of pointer_, which overwrites the whole state, including the press fields
  // filled in here.
  const PressLatch::Buttons presses = presses_.TakeButtons();
  state->pressed = presses.pressed;
  for (size_t b = 0; b < presses.at.size(); ++b)
    state->pressedAt[b] = {presses.at[b].inside, presses.at[b].x, presses.at[b].y};
  state->over = PointerOnScreen();
  return true;
}

bool HeadlessPlatform::PointerOnScreen() const {
  // pointer_ keeps its last place after a leave event, hence the separate flag. The right and
  // lower bounds are exclusive: at width 640 the last column is 639.
  return pointerInWindow_ && pointer_.x >= 0 && pointer_.x < width_ && pointer_.y >= 0 && pointer_.y < height_;
}

bool HeadlessPlatform::KeyboardInit() { return !Fails("keyboard"); }

bool HeadlessPlatform::KeyboardRead(uint8_t keys[256], uint8_t pressed[256]) {
  ApplyInputUpTo(now_);
  if (!active_) return false;
  // Copied before TakeKeys gets the same buffer; in the other order the copy would wipe out
  // anything it sets there.
  std::memcpy(keys, keys_, 256);
  presses_.TakeKeys(keys, pressed);
  return true;
}

bool HeadlessPlatform::KeyboardPressed(uint8_t code) {
  ApplyInputUpTo(now_);
  return active_ && presses_.KeyPressed(code);
}

bool HeadlessPlatform::AudioInit() { return !Fails("audio"); }

PlatformSound* HeadlessPlatform::AudioCreate(const AudioFormat& format, const uint8_t*, size_t size) {
  if (format.channels == 0 || format.samplesPerSec == 0) return nullptr;
  // The caller owns the result and gives it back through AudioFree.
  return new HeadlessSound(format, size);
}

void HeadlessPlatform::AudioPlay(int slot, PlatformSound*, bool) {
  Log(HeadlessEvent::Kind::kSound, std::to_string(slot));
}

void HeadlessPlatform::AudioFree(PlatformSound* sound) { delete sound; }

void HeadlessPlatform::AudioChannels(int) {}

void HeadlessPlatform::AudioEnd() {}

bool HeadlessPlatform::Message(const char* captionUtf8, const char* textUtf8) {
  Log(HeadlessEvent::Kind::kMessage, std::string("\"") + captionUtf8 + "\" \"" + textUtf8 + "\"");
  return true;
}

void HeadlessPlatform::Exit(int code) { Finish(HeadlessEvent::Kind::kEnd, code); }

void HeadlessPlatform::Stop() { Finish(HeadlessEvent::Kind::kStop, 0); }

// Both endings pass through here. The remaining shots and the last event are written before the
// exit handler runs, and if that returns, the process ends with the code.
void HeadlessPlatform::Finish(HeadlessEvent::Kind kind, int code) {
  WriteShotsBefore(UINT32_MAX);
  Log(kind, kind == HeadlessEvent::Kind::kEnd ? std::to_string(code) : std::string());
  // Output is buffered, so a write error may only show at this flush.
  if (log_ && std::fflush(log_) != 0) OutputFailed("the log " + logPath_ + ": " + std::strerror(errno));
  if (exitHandler_) exitHandler_(code);
  std::exit(code);
}

bool HeadlessPlatform::FileSync(int fd) { return Platform::FileSync(fd) && !Fails("fsync"); }

// The real close runs first, so a scripted failure reports an error without leaving the descriptor
// open.
bool HeadlessPlatform::FileClose(int fd) { return Platform::FileClose(fd) && !Fails("close"); }

bool HeadlessPlatform::FileRename(const char* from, const char* to) {
  // Here the scripted failure is checked first: a rename that fails on purpose leaves both files
  // as they were.
  return !Fails("rename") && Platform::FileRename(from, to);
}

bool HeadlessPlatform::FolderSync(const std::string& folder) {
  return Platform::FolderSync(folder) && !Fails("folder sync");
}

void HeadlessPlatform::OutputFailed(const std::string& what) {
  std::fprintf(stderr, "kolorundell-headless: cannot write %s\n", what.c_str());
  // The log is given up: nothing more of it can be trusted to reach the file.
  if (log_) std::fclose(log_);
  // Keeps the destructor and any later Log call from using the closed file if the exit handler
  // does not return here.
  log_ = nullptr;
  shots_.Clear();
  if (exitHandler_) exitHandler_(2);
  std::exit(2);
}

}  // namespace platform
