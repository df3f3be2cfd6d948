// Fuzzes the WAVE loader: nothing is read outside the file, and a refused file leaves the slot alone.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/interface.h"
#include "media/platform/headless/headless_platform.h"
#include "media/sound.h"
#include "media/formats/wav_parser.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Slot 1 holds this before every input, so that a refused input has something to leave in place.
std::vector<uint8_t> KnownSound() {
  std::vector<uint8_t> w = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                            'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
                            0x22, 0x56, 0,   0,   0x44, 0xAC, 0, 0, 2,   0,   16,  0,
                            'd',  'a',  't', 'a', 4,    0,    0, 0, 1,   2,   3,   4};
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::HeadlessPlatform* headless = [] {
    auto* p = new platform::HeadlessPlatform;
    platform::Install(p);
    return p;
  }();
  (void)headless;

  wav::Image image;
  const wav::Error error = wav::Parse(data, size, &image);
  if (error == wav::Error::kNone) {
    Check(image.data == data + image.dataOffset);
    Check(image.dataOffset <= size && image.dataSize <= size - image.dataOffset);
    Check(image.format.channels != 0 && image.format.samplesPerSec != 0);
    Check(image.dataSize >= wav::FrameBytes(image.format));
    // Touch every sample byte, so that a sanitizer sees a range that leaves the input.
    unsigned sum = 0;
    for (size_t i = 0; i < image.dataSize; ++i) sum += image.data[i];
    Check(sum <= 255u * image.dataSize);
  }

  const std::vector<uint8_t> known = KnownSound();
  Check(static_cast<bool>(SoundLoadImage(1, known.data(), known.size())));
  platform::PlatformSound* before = sound::Slot(1);
  const LoadResult loaded = SoundLoadImage(1, data, size);
  // The headless platform takes every format the parser lets through.
  Check(static_cast<bool>(loaded) == (error == wav::Error::kNone));
  Check(loaded ? sound::Slot(1) != before : sound::Slot(1) == before);
  SoundFree(1);
  return 0;
}
