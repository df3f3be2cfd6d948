// Finds the format record and the sample data of a RIFF WAVE image without reading outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/platform/platform.h"

namespace wav {

enum class Error {
  kNone,
  kNotRiff,            // no "RIFF" at offset 0
  kNoFormatChunk,      // no "fmt " at offset 12
  kTruncatedHeader,    // the file ends inside the format chunk or the data chunk's header
  kShortFormat,        // a format chunk of fewer than 16 bytes
  kDataPastEnd,        // the data size runs past the end of the file
  kNoChannels,         // a format with zero channels
  kNoSampleRate,       // a format with a sample rate of zero
  kUnsupportedFormat,  // not PCM of 8, 16 or 32 bits, nor 32-bit float
  kNoSamples,          // less data than one sample frame
};

struct Image {
  platform::AudioFormat format;
  const uint8_t* data = nullptr;  // points into the parsed bytes
  size_t dataSize = 0;
  size_t dataOffset = 0;
};

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;

// The format chunk must come first and the data chunk right after it: the second chunk's identifier
// is not looked at, so whatever chunk follows the format is taken for the samples.
Error Parse(const uint8_t* bytes, size_t size, Image* out);

// True for the sample encodings the platforms can convert.
bool IsSupportedEncoding(uint16_t formatTag, uint16_t bitsPerSample);

// Bytes per sample frame of a format (channels times bytes per sample).
uint32_t FrameBytes(const platform::AudioFormat& format);

}  // namespace wav
