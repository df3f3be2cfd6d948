// The WAVE parser: every size the file gives is checked against its length before anything is read.
#include "media/formats/wav_parser.h"

#include <cstring>

namespace wav {
namespace {

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint64_t kFormatAt = 20;  // the format record follows "fmt " and its size

}  // namespace

bool IsSupportedEncoding(uint16_t formatTag, uint16_t bitsPerSample) {
  if (formatTag == kFormatPcm) return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 32;
  if (formatTag == kFormatFloat) return bitsPerSample == 32;
  return false;
}

uint32_t FrameBytes(const platform::AudioFormat& format) {
  return uint32_t(format.channels) * (uint32_t(format.bitsPerSample) / 8);
}

Error Parse(const uint8_t* bytes, size_t size, Image* out) {
  if (size < 4 || std::memcmp(bytes, "RIFF", 4) != 0) return Error::kNotRiff;
  if (size < 16 || std::memcmp(bytes + 12, "fmt ", 4) != 0) return Error::kNoFormatChunk;
  if (size < kFormatAt) return Error::kTruncatedHeader;

  // Sizes come from the file: compare them with its length in 64 bits, so that no sum can wrap.
  const uint64_t fileSize = size;
  const uint64_t formatSize = Read32(bytes + 16);
  if (formatSize < 16) return Error::kShortFormat;
  const uint64_t dataHeaderAt = kFormatAt + formatSize;
  if (dataHeaderAt + 8 > fileSize) return Error::kTruncatedHeader;
  const uint64_t dataSize = Read32(bytes + dataHeaderAt + 4);
  const uint64_t dataAt = dataHeaderAt + 8;
  if (dataSize > fileSize - dataAt) return Error::kDataPastEnd;

  const uint8_t* record = bytes + kFormatAt;
  Image image;
  image.format.formatTag = Read16(record + 0);
  image.format.channels = Read16(record + 2);
  image.format.samplesPerSec = Read32(record + 4);
  image.format.avgBytesPerSec = Read32(record + 8);
  image.format.blockAlign = Read16(record + 12);
  image.format.bitsPerSample = Read16(record + 14);
  if (image.format.channels == 0) return Error::kNoChannels;
  if (image.format.samplesPerSec == 0) return Error::kNoSampleRate;
  if (!IsSupportedEncoding(image.format.formatTag, image.format.bitsPerSample))
    return Error::kUnsupportedFormat;
  if (dataSize < FrameBytes(image.format)) return Error::kNoSamples;

  image.data = bytes + dataAt;
  image.dataSize = size_t(dataSize);
  image.dataOffset = size_t(dataAt);
  if (out) *out = image;
  return Error::kNone;
}

}  // namespace wav
