// SDL2 audio on SDL_mixer: one mixer channel per sound slot, samples converted once at load.
#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cstring>

#include "media/platform/sdl/sdl_platform.h"
#include "media/wav_parser.h"

namespace platform {

struct SdlSound : PlatformSound {
  SdlSound(Mix_Chunk* c, Uint8* s) : chunk(c), samples(s) {}
  Mix_Chunk* chunk;
  Uint8* samples;  // the converted samples; SDL_mixer does not own them
};

struct SdlPlatform::Audio {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;       // output channels of the device
  int mixerChannels = 0;  // channels SDL_mixer mixes, one per sound slot
};

namespace {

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
  Mix_PlayChannel(slot, static_cast<SdlSound*>(sound)->chunk, loop ? -1 : 0);
}

void SdlPlatform::AudioFree(PlatformSound* sound) {
  if (!sound) return;
  auto* s = static_cast<SdlSound*>(sound);
  Mix_FreeChunk(s->chunk);  // halts every channel that still plays it
  SDL_free(s->samples);
  delete s;
}

void SdlPlatform::AudioChannels(int count) {
  if (!audio_ || count <= audio_->mixerChannels) return;
  audio_->mixerChannels = Mix_AllocateChannels(count);
}

void SdlPlatform::AudioEnd() {
  if (!audio_) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete audio_;
  audio_ = nullptr;
}

}  // namespace platform
