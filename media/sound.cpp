// Sound: a table of sounds loaded whole from WAVE files, each played on its own mixer channel.
#include "media/sound.h"

#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "media/interface.h"
#include "media/platform/platform.h"
#include "media/runtime.h"
#include "media/formats/wav_parser.h"

namespace sound {
namespace {

constexpr int32_t kTableStep = 50;

SoundTable& Table() { return runtime::Get().sound; }

void CreateTable() {
  SoundTable& table = Table();
  table.slots.assign(kTableStep, nullptr);
  table.exists = true;
  if (!table.silent) platform::Get().AudioChannels(kTableStep);
}

// Makes room for slot n; false when the table cannot grow that far.
bool MakeRoomFor(int32_t n) {
  SoundTable& table = Table();
  if (!table.exists) CreateTable();
  if (n < int32_t(table.slots.size())) return true;
  if (n > INT32_MAX - kTableStep) return false;
  try {
    table.slots.resize(size_t(n) + kTableStep, nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!table.silent) platform::Get().AudioChannels(int(table.slots.size()));
  return true;
}

LoadError WaveError(wav::Error error) {
  switch (error) {
    case wav::Error::kNone: return LoadError::kNone;
    case wav::Error::kNotRiff:
    case wav::Error::kNoFormatChunk: return LoadError::kNotWave;
    case wav::Error::kTruncatedHeader:
    case wav::Error::kDataPastEnd:
    case wav::Error::kNoSamples: return LoadError::kTruncated;
    case wav::Error::kShortFormat:
    case wav::Error::kNoChannels:
    case wav::Error::kNoSampleRate:
    case wav::Error::kUnsupportedFormat: return LoadError::kUnsupportedFormat;
  }
  return LoadError::kNotWave;
}

}  // namespace

int32_t TableSize() { return int32_t(Table().slots.size()); }

platform::PlatformSound* Slot(int32_t n) {
  const SoundTable& table = Table();
  if (n < 0 || n >= int32_t(table.slots.size())) return nullptr;
  return table.slots[size_t(n)];
}

void FreeAll() {
  for (int32_t n = 0; n < TableSize(); ++n) SoundFree(n);
}

}  // namespace sound

int32_t SoundInit() {
  sound::FreeAll();
  sound::CreateTable();
  if (!platform::Get().AudioInit()) {
    // A game that cannot sound still plays; the player hears of it once.
    runtime::Get().sound.silent = true;
    const std::string why = platform::Get().AudioError();
    std::fprintf(stderr, "kolorundell: cannot open the audio device%s%s; the game plays without sound\n",
                 why.empty() ? "" : ": ", why.c_str());
    return 0;
  }
  // The device's channels exist only once it is open.
  platform::Get().AudioChannels(sound::TableSize());
  return 1;
}

LoadResult SoundLoad(int32_t n, const char* file) {
  if (n < 0) return {LoadError::kNoSlot};
  if (!file) return {LoadError::kNotFound};
  std::string bytes;
  const LoadError read = game_files::ReadWhole(file, game_files::FileUse::kData, game_files::kNoLimit, &bytes);
  if (read != LoadError::kNone) return {read};
  return SoundLoadImage(n, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

LoadResult SoundLoadImage(int32_t n, const uint8_t* image, size_t size) {
  if (n < 0) return {LoadError::kNoSlot};
  if (!image || size == 0) return {LoadError::kEmpty};
  wav::Image wave;
  const LoadError parsed = sound::WaveError(wav::Parse(image, size, &wave));
  if (parsed != LoadError::kNone) return {parsed};
  // Without a device a good file still loads, as a slot that plays nothing.
  if (runtime::Get().sound.silent) return sound::MakeRoomFor(n) ? LoadResult{} : LoadResult{LoadError::kNoSlot};
  platform::PlatformSound* made = platform::Get().AudioCreate(wave.format, wave.data, wave.dataSize);
  if (!made) return {LoadError::kUnsupportedFormat};
  if (!sound::MakeRoomFor(n)) {
    platform::Get().AudioFree(made);
    return {LoadError::kNoSlot};
  }
  // The old sound goes only once the new one exists: a failed load keeps it.
  SoundFree(n);
  runtime::Get().sound.slots[size_t(n)] = made;
  return {};
}

void SoundPlay(int32_t n, int32_t loop) {
  // The platform hears of every start, also of an empty slot (it ignores a missing sound).
  const sound::SoundTable& table = runtime::Get().sound;
  if (table.silent || table.muted) return;
  platform::Get().AudioPlay(n, sound::Slot(n), loop != 0);
}

void SoundPlayOnce(int32_t n) { SoundPlay(n, 0); }

void SoundFree(int32_t n) {
  platform::PlatformSound* made = sound::Slot(n);
  if (!made) return;
  platform::Get().AudioFree(made);
  runtime::Get().sound.slots[size_t(n)] = nullptr;
}

void SoundSetMuted(bool muted) { runtime::Get().sound.muted = muted; }

bool SoundMuted() { return runtime::Get().sound.muted; }

void SoundEnd() {
  sound::FreeAll();
  if (!runtime::Get().sound.silent) platform::Get().AudioEnd();
}
