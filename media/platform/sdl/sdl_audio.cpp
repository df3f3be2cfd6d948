// SDL2 audio on SDL_mixer: one mixer channel per sound slot, samples converted once at load; while
// nothing sounds, the audio thread sleeps instead of mixing silence every buffer, and after a while of
// silence the device is closed, so that a sound server sleeps too, until the next sound opens it again.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "media/platform/sdl/sdl_platform.h"
#include "media/formats/wav_parser.h"

namespace platform {

struct SdlSound : PlatformSound {
  SdlSound(Mix_Chunk* c, Uint8* s) : chunk(c), samples(s) {}
  Mix_Chunk* chunk;
  Uint8* samples;  // the converted samples; SDL_mixer does not own them
};

// SDL's audio thread calls the mixer once per buffer even when every channel is silent, and a paused
// device does the same. So the mixer's first step (its music hook, unused otherwise) waits on a
// condition while nothing plays and nothing is asked for. Sounds are started by that thread too, at
// the start of its next buffer: a sound asked for while it sleeps is mixed into the very buffer that
// waking produces, so it still starts within one buffer. The audio thread holds SDL's audio lock while
// it waits, so every SDL_mixer call of the game's thread that takes that lock keeps the mixer awake
// (AwakeMixer) for as long as it runs.
//
// A sleeping mixer still leaves the device's stream open, and a sound server keeps serving an open
// stream (PulseAudio: hundreds of wake-ups a second). So after kIdleClose of silence a keeper thread
// of ours closes the device, and opens it again when a sound is asked for; the sound waits in
// `starts` meanwhile and begins in the first buffer of the opened device. Opening and closing happen
// on the keeper thread, so the game's thread never waits for a sound server; every SDL_mixer call of
// the game's thread holds `device` (DeviceCall), so that none meets an opening or closing.
struct SdlPlatform::Audio {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;       // output channels of the device
  int mixerChannels = 0;  // channels SDL_mixer mixes, one per sound slot

  struct Start {
    int slot;
    Mix_Chunk* chunk;
    int loops;
  };
  std::mutex mutex;
  std::condition_variable wake;  // the mixer's
  std::vector<Start> starts;     // asked for, in order, not yet begun
  int keepAwake = 0;             // calls of the game's thread that need SDL's audio lock

  std::mutex device;                   // held while the device opens or closes, and by DeviceCall
  std::condition_variable keeperWake;  // the keeper's
  std::thread keeper;
  bool open = false;     // the device is open (changed by the keeper, under `device` and `mutex`)
  bool closing = false;  // the device is closing: the mixer starts nothing now
  bool ending = false;
  bool quiet = false;  // the mixer sleeps, nothing playing
  std::chrono::steady_clock::time_point quietSince;
};

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that the sounds of play (a turn every second or so) keep the device open; short enough
// that a game left alone soon costs the sound server nothing.
constexpr auto kIdleClose = std::chrono::seconds(2);

void SDLCALL MixerFirstStep(void* user, Uint8*, int) {
  auto& a = *static_cast<SdlPlatform::Audio*>(user);
  std::unique_lock<std::mutex> lock(a.mutex);
  for (;;) {
    // While the device closes, whatever is asked for waits for the next opening.
    if (a.closing) return;
    // On this thread SDL_mixer's calls do not take the audio lock again: it is held already.
    for (const auto& s : a.starts) Mix_PlayChannel(s.slot, s.chunk, s.loops);
    a.starts.clear();
    if (a.keepAwake > 0 || Mix_Playing(-1) > 0) {
      a.quiet = false;
      return;
    }
    if (!a.quiet) {
      a.quiet = true;
      a.quietSince = Clock::now();
      a.keeperWake.notify_one();
    }
    a.wake.wait(lock);
  }
}

// Keeps the mixer from waiting while the game's thread calls into SDL_mixer, which takes the lock the
// waiting mixer holds.
class AwakeMixer {
 public:
  explicit AwakeMixer(SdlPlatform::Audio& a) : a_(a) {
    std::lock_guard<std::mutex> lock(a_.mutex);
    ++a_.keepAwake;
    a_.wake.notify_one();
  }
  ~AwakeMixer() {
    std::lock_guard<std::mutex> lock(a_.mutex);
    --a_.keepAwake;
  }
  AwakeMixer(const AwakeMixer&) = delete;
  AwakeMixer& operator=(const AwakeMixer&) = delete;

 private:
  SdlPlatform::Audio& a_;
};

// A call of the game's thread into SDL_mixer: the device neither opens nor closes meanwhile, and an
// open device's mixer is kept awake.
class DeviceCall {
 public:
  explicit DeviceCall(SdlPlatform::Audio& a) : device_(a.device) {
    if (a.open) awake_.emplace(a);
  }

 private:
  std::lock_guard<std::mutex> device_;
  std::optional<AwakeMixer> awake_;
};

// Small enough for a turn's click to start within about 12 ms of the key.
constexpr int kDeviceFrequency = 44100;
constexpr int kBufferFrames = 512;

bool SourceFormat(const AudioFormat& format, SDL_AudioFormat* out) {
  if (format.formatTag == wav::kFormatPcm) {
    switch (format.bitsPerSample) {
      case 8:
        *out = AUDIO_U8;
        return true;
      case 16:
        *out = AUDIO_S16LSB;
        return true;
      case 32:
        *out = AUDIO_S32LSB;
        return true;
    }
  } else if (format.formatTag == wav::kFormatFloat && format.bitsPerSample == 32) {
    *out = AUDIO_F32LSB;
    return true;
  }
  return false;
}

int BytesPerFrame(Uint16 format, int channels) { return int(SDL_AUDIO_BITSIZE(format) / 8) * channels; }

// Opens the device again as it was first opened: the sounds were converted to that format once.
// Called by the keeper only.
void OpenDevice(SdlPlatform::Audio& a) {
  std::lock_guard<std::mutex> device(a.device);
  if (Mix_OpenAudioDevice(a.frequency, a.format, a.channels, kBufferFrames, nullptr, 0) != 0) {
    // No device now (a sound server gone, say): the sounds asked for are dropped, the next one tries again.
    std::lock_guard<std::mutex> lock(a.mutex);
    a.starts.clear();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    a.open = true;
    a.quiet = false;
  }
  // The mixer's first buffer starts what waits in `starts`.
  Mix_AllocateChannels(a.mixerChannels);
  Mix_HookMusic(MixerFirstStep, &a);
}

// Closes the device if it is still silent and nothing is asked for. Called by the keeper only.
void CloseDevice(SdlPlatform::Audio& a) {
  std::lock_guard<std::mutex> device(a.device);
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    if (!a.open || !a.quiet || !a.starts.empty() || a.keepAwake > 0) return;
    a.closing = true;
    a.wake.notify_one();
  }
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  std::lock_guard<std::mutex> lock(a.mutex);
  a.closing = false;
  a.open = false;
  a.quiet = false;
}

// The keeper: closes the device after kIdleClose of silence and opens it for the next sound.
void Keep(SdlPlatform::Audio& a) {
  std::unique_lock<std::mutex> lock(a.mutex);
  while (!a.ending) {
    if (!a.open && !a.starts.empty()) {
      lock.unlock();
      OpenDevice(a);
      lock.lock();
    } else if (a.open && a.quiet && a.starts.empty()) {
      const auto closeAt = a.quietSince + kIdleClose;
      if (Clock::now() < closeAt) {
        a.keeperWake.wait_until(lock, closeAt);
        continue;
      }
      lock.unlock();
      CloseDevice(a);
      lock.lock();
    } else {
      a.keeperWake.wait(lock);
    }
  }
}

}  // namespace

bool SdlPlatform::AudioInit() {
  if (audio_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audioError_ = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(kDeviceFrequency, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
    audioError_ = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Audio* audio = new Audio;
  Mix_QuerySpec(&audio->frequency, &audio->format, &audio->channels);
  audio->mixerChannels = Mix_AllocateChannels(-1);
  audio->open = true;
  Mix_HookMusic(MixerFirstStep, audio);
  audio->keeper = std::thread(Keep, std::ref(*audio));
  audio_ = audio;
  return true;
}

PlatformSound* SdlPlatform::AudioCreate(const AudioFormat& format, const uint8_t* data, size_t size) {
  if (!audio_ || !data || format.channels == 0 || format.samplesPerSec == 0) return nullptr;
  if (format.samplesPerSec > uint32_t(INT_MAX)) return nullptr;
  SDL_AudioFormat source;
  if (!SourceFormat(format, &source)) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, source, Uint8(format.channels > 255 ? 0 : format.channels),
                        int(format.samplesPerSec), audio_->format, Uint8(audio_->channels),
                        audio_->frequency) < 0)
    return nullptr;

  // Whole frames only; the conversion works in place in a buffer len_mult times the input.
  const uint64_t inFrame = uint64_t(format.channels) * (format.bitsPerSample / 8);
  const uint64_t inBytes = uint64_t(size) / inFrame * inFrame;
  if (inBytes == 0 || inBytes * uint64_t(cvt.len_mult) > uint64_t(INT_MAX)) return nullptr;
  cvt.len = int(inBytes);
  cvt.buf = static_cast<Uint8*>(SDL_malloc(size_t(inBytes) * size_t(cvt.len_mult)));
  if (!cvt.buf) return nullptr;
  std::memcpy(cvt.buf, data, size_t(inBytes));
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    SDL_free(cvt.buf);
    return nullptr;
  }
  const int converted = cvt.needed ? cvt.len_cvt : cvt.len;
  const int outFrame = BytesPerFrame(audio_->format, audio_->channels);
  const Uint32 outBytes = Uint32(converted / outFrame * outFrame);
  Mix_Chunk* chunk = outBytes ? Mix_QuickLoad_RAW(cvt.buf, outBytes) : nullptr;
  if (!chunk) {
    SDL_free(cvt.buf);
    return nullptr;
  }
  return new SdlSound(chunk, cvt.buf);
}

void SdlPlatform::AudioPlay(int slot, PlatformSound* sound, bool loop) {
  if (!audio_ || !sound || slot < 0 || slot >= audio_->mixerChannels) return;
  // A channel that is still busy is halted and starts again from the chunk's first sample.
  std::lock_guard<std::mutex> lock(audio_->mutex);
  audio_->starts.push_back({slot, static_cast<SdlSound*>(sound)->chunk, loop ? -1 : 0});
  audio_->wake.notify_one();
  // A closed device is opened for it.
  if (!audio_->open) audio_->keeperWake.notify_one();
}

void SdlPlatform::AudioFree(PlatformSound* sound) {
  if (!sound) return;
  auto* s = static_cast<SdlSound*>(sound);
  if (audio_) {
    std::lock_guard<std::mutex> lock(audio_->mutex);
    std::erase_if(audio_->starts, [&](const Audio::Start& start) { return start.chunk == s->chunk; });
  }
  {
    std::optional<DeviceCall> call;
    if (audio_) call.emplace(*audio_);
    Mix_FreeChunk(s->chunk);  // halts every channel that still plays it
  }
  SDL_free(s->samples);
  delete s;
}

void SdlPlatform::AudioChannels(int count) {
  if (!audio_ || count <= audio_->mixerChannels) return;
  DeviceCall call(*audio_);
  // A closed device gets its channels when it opens again.
  audio_->mixerChannels = audio_->open ? Mix_AllocateChannels(count) : count;
}

void SdlPlatform::AudioEnd() {
  if (!audio_) return;
  {
    std::lock_guard<std::mutex> lock(audio_->mutex);
    audio_->ending = true;
    audio_->keeperWake.notify_one();
  }
  audio_->keeper.join();
  if (audio_->open) {
    {
      AwakeMixer awake(*audio_);
      Mix_HookMusic(nullptr, nullptr);
      Mix_HaltChannel(-1);
    }
    Mix_CloseAudio();
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete audio_;
  audio_ = nullptr;
}

}  // namespace platform
