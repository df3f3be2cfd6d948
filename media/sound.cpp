// Sound: a table of sounds loaded whole from WAVE files, each played on its own mixer channel.
#include "media/sound.h"

#include <climits>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "media/interface.h"
#include "media/platform/platform.h"
#include "media/wav_parser.h"

struct SoundBuffer {
  platform::PlatformSound* sound = nullptr;
};

namespace {

constexpr int32_t kTableStep = 50;

// Slot n plays on channel n, so starting a slot again cuts off only that slot's sound. The table is
// never destroyed: sounds still loaded when the process ends stay reachable, as with a heap that is
// released as a whole.
std::vector<SoundBuffer*>& table = *new std::vector<SoundBuffer*>;
bool tableExists = false;
// Set when SoundInit found no device: the game plays on without sound, so no sound reaches the platform.
bool silent = false;

void CreateTable() {
  table.assign(kTableStep, nullptr);
  tableExists = true;
  platform::Get().AudioChannels(kTableStep);
}

// Makes room for slot n; false when the table cannot grow that far.
bool MakeRoomFor(int32_t n) {
  if (!tableExists) CreateTable();
  if (n < int32_t(table.size())) return true;
  if (n > INT32_MAX - kTableStep) return false;
  try {
    table.resize(size_t(n) + kTableStep, nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!silent) platform::Get().AudioChannels(int(table.size()));
  return true;
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  // Read until the end rather than trusting a size asked for beforehand: a folder opens, too.
  bool ok = true;
  uint8_t chunk[16384];
  try {
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
      bytes->insert(bytes->end(), chunk, chunk + got);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

namespace sound {

int32_t TableSize() { return int32_t(table.size()); }

SoundBuffer* Slot(int32_t n) {
  if (n < 0 || n >= int32_t(table.size())) return nullptr;
  return table[size_t(n)];
}

void Reset() {
  for (int32_t n = 0; n < int32_t(table.size()); ++n) SoundFree(n);
  table.clear();
  tableExists = false;
  silent = false;
}

}  // namespace sound

int32_t SoundInit() {
  sound::Reset();
  CreateTable();
  if (!platform::Get().AudioInit()) {
    // A game that cannot sound still plays; the player hears of it once.
    silent = true;
    const std::string why = platform::Get().AudioError();
    std::fprintf(stderr, "kolorundell: cannot open the audio device%s%s; the game plays without sound\n",
                 why.empty() ? "" : ": ", why.c_str());
    return 0;
  }
  // The device's channels exist only once it is open.
  platform::Get().AudioChannels(int(table.size()));
  return 1;
}

SoundBuffer* SoundLoad(int32_t n, const char* file) {
  if (n < 0 || !file) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, &bytes)) return nullptr;
  return SoundLoadImage(n, bytes.data(), bytes.size());
}

SoundBuffer* SoundLoadImage(int32_t n, const uint8_t* image, size_t size) {
  if (n < 0 || !image) return nullptr;
  wav::Image wave;
  if (wav::Parse(image, size, &wave) != wav::Error::kNone) return nullptr;
  // Without a device a good file still fills its slot, with a sound that plays nothing.
  platform::PlatformSound* made =
      silent ? nullptr : platform::Get().AudioCreate(wave.format, wave.data, wave.dataSize);
  if (!made && !silent) return nullptr;
  if (!MakeRoomFor(n)) {
    if (made) platform::Get().AudioFree(made);
    return nullptr;
  }
  // The old sound goes only once the new one exists: a failed load keeps it.
  SoundFree(n);
  SoundBuffer* buffer = new SoundBuffer{made};
  table[size_t(n)] = buffer;
  return buffer;
}

void SoundPlay(int32_t n, int32_t loop) {
  // The platform hears of every start, also of an empty slot (it ignores a missing sound).
  if (silent) return;
  SoundBuffer* buffer = sound::Slot(n);
  platform::Get().AudioPlay(n, buffer ? buffer->sound : nullptr, loop != 0);
}

void SoundPlayOnce(int32_t n) { SoundPlay(n, 0); }

void SoundFree(int32_t n) {
  SoundBuffer* buffer = sound::Slot(n);
  if (!buffer) return;
  if (buffer->sound) platform::Get().AudioFree(buffer->sound);
  delete buffer;
  table[size_t(n)] = nullptr;
}

void SoundEnd() {
  for (int32_t n = 0; n < int32_t(table.size()); ++n) SoundFree(n);
  if (!silent) platform::Get().AudioEnd();
}
