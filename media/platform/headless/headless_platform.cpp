// The headless platform: virtual time instead of waiting, scripted keys, frames kept for inspection.
#include "media/platform/headless/headless_platform.h"

#include "media/bmp_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace platform {

struct HeadlessSound : PlatformSound {
  HeadlessSound(const AudioFormat& f, size_t b) : format(f), bytes(b) {}
  AudioFormat format;
  size_t bytes = 0;
};

namespace {

int KeyCodeByName(const std::string& name) {
  static const struct {
    const char* name;
    int code;
  } kKeys[] = {{"Space", 57}, {"Left", 203}, {"Right", 205}, {"Up", 200},
               {"Down", 208}, {"S", 31},     {"L", 38},      {"Esc", 1}};
  for (const auto& k : kKeys)
    if (name == k.name) return k.code;
  if (name.empty() || name.size() > 3) return -1;
  for (char c : name)
    if (c < '0' || c > '9') return -1;
  const int code = std::atoi(name.c_str());
  return code <= 255 ? code : -1;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() : visible_(size_t(width_) * size_t(height_), 0) {}

HeadlessPlatform::~HeadlessPlatform() {
  if (log_) std::fclose(log_);
}

bool HeadlessPlatform::ParseKeyScript(const std::string& text, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string ms, what, key, extra;
    if (!(words >> ms)) continue;
    words >> what >> key >> extra;
    InputEvent e;
    char* end = nullptr;
    const unsigned long t = std::strtoul(ms.c_str(), &end, 10);
    bool ok = end && *end == '\0' && !ms.empty() && ms[0] != '-' && extra.empty();
    e.ms = uint32_t(t);
    if (ok && what == "down") e.kind = InputEvent::kDown;
    else if (ok && what == "up") e.kind = InputEvent::kUp;
    else if (ok && what == "blur" && key.empty()) e.kind = InputEvent::kBlur;
    else if (ok && what == "focus" && key.empty()) e.kind = InputEvent::kFocus;
    else ok = false;
    if (ok && (e.kind == InputEvent::kDown || e.kind == InputEvent::kUp)) {
      e.code = KeyCodeByName(key);
      ok = e.code >= 0;
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(lineNo) + ": cannot read '" + line + "'";
      return false;
    }
    AddInputEvent(e);
  }
  return true;
}

void HeadlessPlatform::AddInputEvent(const InputEvent& e) {
  // Keep the events ordered by time, later additions after earlier ones of the same time.
  auto at = std::upper_bound(input_.begin() + long(nextInput_), input_.end(), e.ms,
                             [](uint32_t ms, const InputEvent& x) { return ms < x.ms; });
  input_.insert(at, e);
}

void HeadlessPlatform::AddShot(uint32_t ms, const std::string& path) { shots_.push_back({ms, path}); }

bool HeadlessPlatform::OpenLog(const std::string& path) {
  log_ = std::fopen(path.c_str(), "w");
  return log_ != nullptr;
}

void HeadlessPlatform::Log(const std::string& line) {
  const std::string entry = std::to_string(now_) + " " + line;
  events_.push_back(entry);
  if (log_) {
    std::fputs(entry.c_str(), log_);
    std::fputc('\n', log_);
  }
}

void HeadlessPlatform::ApplyInputUpTo(uint32_t ms) {
  while (nextInput_ < input_.size() && input_[nextInput_].ms <= ms) {
    const InputEvent& e = input_[nextInput_++];
    switch (e.kind) {
      case InputEvent::kDown: keys_[e.code] = 0x80; break;
      case InputEvent::kUp: keys_[e.code] = 0; break;
      case InputEvent::kBlur: active_ = false; break;
      case InputEvent::kFocus: active_ = true; break;
    }
  }
}

void HeadlessPlatform::AdvanceToNextRefresh() { now_ = (now_ / kRefreshMs + 1) * kRefreshMs; }

void HeadlessPlatform::WriteShotsBefore(uint32_t ms) {
  for (auto it = shots_.begin(); it != shots_.end();) {
    if (it->ms < ms) {
      WriteBmp(it->path, visible_, width_, height_);
      it = shots_.erase(it);
    } else {
      ++it;
    }
  }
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
    visible_.assign(size_t(width_) * size_t(height_), 0);
  }
  open_ = true;
  return true;
}

void HeadlessPlatform::ScreenClose() { open_ = false; }

void HeadlessPlatform::VideoRelease() { ScreenClose(); }

bool HeadlessPlatform::PumpWindowEvents() {
  ApplyInputUpTo(now_);
  return active_;
}

void HeadlessPlatform::Present(const uint16_t* pixels, int width, int height) {
  AdvanceToNextRefresh();
  WriteShotsBefore(now_);
  if (keepFrames_ && width == width_ && height == height_)
    std::memcpy(visible_.data(), pixels, visible_.size() * sizeof(uint16_t));
  ++frames_;
  Log("flip " + std::to_string(frames_));
}

void HeadlessPlatform::WaitWhileInactive() { AdvanceToNextRefresh(); }

bool HeadlessPlatform::KeyboardInit() { return !Fails("keyboard"); }

bool HeadlessPlatform::KeyboardRead(uint8_t keys[256]) {
  ApplyInputUpTo(now_);
  if (!active_) return false;
  std::memcpy(keys, keys_, 256);
  return true;
}

bool HeadlessPlatform::AudioInit() { return !Fails("audio"); }

PlatformSound* HeadlessPlatform::AudioCreate(const AudioFormat& format, const uint8_t*, size_t size) {
  if (format.channels == 0 || format.samplesPerSec == 0) return nullptr;
  return new HeadlessSound(format, size);
}

void HeadlessPlatform::AudioPlay(int slot, PlatformSound*, bool) { Log("sound " + std::to_string(slot)); }

void HeadlessPlatform::AudioFree(PlatformSound* sound) { delete sound; }

void HeadlessPlatform::AudioChannels(int) {}

void HeadlessPlatform::AudioEnd() {}

bool HeadlessPlatform::Message(const char* captionUtf8, const char* textUtf8) {
  Log(std::string("message \"") + captionUtf8 + "\" \"" + textUtf8 + "\"");
  return true;
}

void HeadlessPlatform::Exit(int code) {
  WriteShotsBefore(UINT32_MAX);
  Log("end " + std::to_string(code));
  if (log_) std::fflush(log_);
  if (exitHandler_) exitHandler_(code);
  std::exit(code);
}

void HeadlessPlatform::Stop() {
  WriteShotsBefore(UINT32_MAX);
  Log("stop");
  if (log_) std::fflush(log_);
  if (exitHandler_) exitHandler_(0);
  std::exit(0);
}

bool HeadlessPlatform::WriteBmp(const std::string& path, const std::vector<uint16_t>& pixels, int width,
                                int height) {
  if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return false;
  return bmp_file::Write(path, bmp_file::FromRgb565(pixels.data(), width, height));
}

}  // namespace platform
