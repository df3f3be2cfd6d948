// The WAVE loader's reading of the file: where format and samples are found, and which files it refuses.
#include "media/formats/wav_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/wav_images.h"

namespace {

using test_support::MakeWav;
using test_support::WavLayout;
using wav::Error;

// `n` must not exceed the size of `bytes`, since the end iterator is not checked; 0 gives an empty
// vector.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n));
}

// Parses a private copy and returns the loader's verdict. Offsets, sizes and format reach the
// caller, but the sample pointer does not, so tests that look at sample bytes call wav::Parse on a
// buffer they keep alive themselves.
Error ParseBytes(const std::vector<uint8_t>& bytes, wav::Image* image = nullptr) {
  // An exact-size copy, so that a sanitizer sees any read past the end.
  std::vector<uint8_t> exact(bytes);
  wav::Image scratch;
  const Error e = wav::Parse(exact.data(), exact.size(), &scratch);
  // The copy is made on refusal too, so this helper cannot show whether a failed parse left its
  // output untouched.
  if (image) {
    *image = scratch;
    image->data = nullptr;  // points into the copy
  }
  return e;
}

TEST(WavHeaderTest, SixteenByteFormatChunkPutsTheSamplesAt44) {
  WavLayout layout;
  layout.channels = 2;
  layout.samplesPerSec = 44100;
  layout.samples = {10, 20, 30, 40, 50, 60, 70, 80};
  const auto bytes = MakeWav(layout);
  wav::Image image;
  ASSERT_EQ(wav::Parse(bytes.data(), bytes.size(), &image), Error::kNone);
  // 12 bytes of RIFF header, 8 of chunk id and size, 16 of format record and 8 of data id and
  // size: 44.
  EXPECT_EQ(image.dataOffset, 44u);
  // The image points into the caller's buffer instead of owning a copy, so the buffer has to
  // outlive it.
  EXPECT_EQ(image.data, bytes.data() + 44);
  EXPECT_EQ(image.dataSize, 8u);
  EXPECT_EQ(image.data[0], 10);
  EXPECT_EQ(image.format.formatTag, 1);
  EXPECT_EQ(image.format.channels, 2);
  EXPECT_EQ(image.format.samplesPerSec, 44100u);
  // Two channels of 2 bytes make a 4-byte frame, hence 4 bytes for each of the 44100 frames in a
  // second.
  EXPECT_EQ(image.format.avgBytesPerSec, 44100u * 4);
  EXPECT_EQ(image.format.blockAlign, 4);
  EXPECT_EQ(image.format.bitsPerSample, 16);
}

// With a format chunk of F bytes the samples start at 12 + 8 + F + 8 = 28 + F, so 18 gives 46 and
// 40 gives 68.
TEST(WavHeaderTest, FormatChunkSizeDecidesWhereTheSamplesAre) {
  const struct {
    uint32_t formatBytes;
    size_t dataAt;
  } kCases[] = {{16, 44}, {18, 46}, {20, 48}, {40, 68}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("format chunk of " + std::to_string(c.formatBytes) + " bytes");
    WavLayout layout;
    layout.formatBytes = c.formatBytes;
    layout.samples = {0xAA, 0xBB, 0xCC, 0xDD};
    const auto bytes = MakeWav(layout);
    wav::Image image;
    ASSERT_EQ(wav::Parse(bytes.data(), bytes.size(), &image), Error::kNone);
    EXPECT_EQ(image.dataOffset, c.dataAt);
    EXPECT_EQ(image.dataSize, 4u);
    // The first and last sample bytes show that the pointer moved along with the offset.
    EXPECT_EQ(image.data[0], 0xAA);
    EXPECT_EQ(image.data[3], 0xDD);
  }
}

TEST(WavHeaderTest, RiffSizeFormTypeAndSecondChunkIdAreNotLookedAt) {
  WavLayout layout;
  layout.form = "ABCD";
  layout.dataId = "junk";
  auto bytes = MakeWav(layout);
  // Bytes 4 to 7 hold the RIFF size; all ones claims far more than the file has, and the file is
  // still accepted.
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xFF;
  EXPECT_EQ(ParseBytes(bytes), Error::kNone);
}

TEST(WavHeaderTest, AChunkBetweenFormatAndDataIsTakenForTheSamples) {
  // A 'LIST' chunk of 4 bytes, then the real data chunk: the LIST content is what plays.
  WavLayout layout;
  layout.dataId = "LIST";
  layout.samples = {'I', 'N', 'F', 'O'};
  // This real data chunk starts at 44 + 4 = 48 and declares 2 bytes. A loader that searched for it
  // would report a size of 2 and a later offset.
  layout.trailer = {'d', 'a', 't', 'a', 2, 0, 0, 0, 0x11, 0x22};
  wav::Image image;
  ASSERT_EQ(ParseBytes(MakeWav(layout), &image), Error::kNone);
  EXPECT_EQ(image.dataOffset, 44u);
  EXPECT_EQ(image.dataSize, 4u);
}

TEST(WavHeaderTest, BytesAfterTheSamplesAreLeftOut) {
  WavLayout layout;
  layout.samples = {1, 2, 3, 4};
  // The size has to come from the data chunk's own field: taking the rest of the file would give
  // 104 instead of 4.
  layout.trailer = std::vector<uint8_t>(100, 0x7F);
  wav::Image image;
  ASSERT_EQ(ParseBytes(MakeWav(layout), &image), Error::kNone);
  EXPECT_EQ(image.dataSize, 4u);
}

TEST(WavHeaderTest, SupportedEncodings) {
  // Tag and bit depth are judged as a pair: 32 bits pass with tags 1 and 3, but 16 bits only with
  // tag 1.
  const struct {
    uint16_t tag, bits;
    bool supported;
  } kCases[] = {{1, 8, true},   {1, 16, true},       {1, 32, true},  {3, 32, true},  {1, 24, false},
                {1, 12, false}, {1, 0, false},       {3, 16, false}, {3, 64, false}, {2, 4, false},
                {0, 16, false}, {0xFFFE, 16, false}, {6, 8, false},  {7, 8, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("tag " + std::to_string(c.tag) + ", " + std::to_string(c.bits) + " bits");
    WavLayout layout;
    layout.formatTag = c.tag;
    layout.bitsPerSample = c.bits;
    EXPECT_EQ(ParseBytes(MakeWav(layout)), c.supported ? Error::kNone : Error::kUnsupportedFormat);
  }
}

// A file of the right shape, then cut or bent in one place.
struct Malformed {
  const char* name;
  std::vector<uint8_t> bytes;
  Error expected;
};

std::vector<Malformed> MalformedFiles() {
  const auto good = MakeWav(WavLayout{});  // 16-bit mono, 8 bytes of samples: 52 bytes
  std::vector<Malformed> cases;
  // Each call starts from a fresh default layout, so one case's change never carries into the
  // next.
  auto bent = [](auto change) {
    WavLayout layout;
    change(layout);
    return MakeWav(layout);
  };
  // An empty vector may hand over a null pointer with size 0, so the length has to be checked
  // before the first read.
  cases.push_back({"empty", {}, Error::kNotRiff});
  cases.push_back({"three bytes of RIFF", Prefix(good, 3), Error::kNotRiff});
  cases.push_back({"RIFX", bent([](WavLayout& s) { s.riff = "RIFX"; }), Error::kNotRiff});
  cases.push_back({"lower-case riff", bent([](WavLayout& s) { s.riff = "riff"; }), Error::kNotRiff});
  // The fmt id fills bytes 12 to 15. With 15 bytes it is incomplete and counts as missing; from 16
  // bytes on it is found, and what lacks is a truncated header.
  cases.push_back({"ends inside the fmt id", Prefix(good, 15), Error::kNoFormatChunk});
  cases.push_back(
      {"LIST where fmt belongs", bent([](WavLayout& s) { s.fmtId = "LIST"; }), Error::kNoFormatChunk});
  cases.push_back(
      {"data where fmt belongs", bent([](WavLayout& s) { s.fmtId = "data"; }), Error::kNoFormatChunk});
  cases.push_back({"ends after the fmt id", Prefix(good, 16), Error::kTruncatedHeader});
  // F is the format chunk's size field, bytes 16 to 19; here its last byte is gone.
  cases.push_back({"ends inside F", Prefix(good, 19), Error::kTruncatedHeader});
  cases.push_back({"ends inside the format record", Prefix(good, 30), Error::kTruncatedHeader});
  // The data id at 36 to 39 is whole, but nothing of the size at 40 to 43 is left.
  cases.push_back({"ends before the data size", Prefix(good, 40), Error::kTruncatedHeader});
  cases.push_back({"ends inside the data size", Prefix(good, 43), Error::kTruncatedHeader});
  cases.push_back(
      {"format chunk of 14 bytes", bent([](WavLayout& s) { s.formatBytes = 14; }), Error::kShortFormat});
  cases.push_back(
      {"format chunk of 0 bytes", bent([](WavLayout& s) { s.formatBytes = 0; }), Error::kShortFormat});
  // Only the size field is changed here, so the refusal must rest on the declared size, not on the
  // bytes present.
  cases.push_back({"F of 15 over a full record", bent([](WavLayout& s) { s.formatSizeField = 15; }),
                   Error::kShortFormat});
  cases.push_back(
      {"F past the end", bent([](WavLayout& s) { s.formatSizeField = 100; }), Error::kTruncatedHeader});
  cases.push_back({"F of 2^32 - 1", bent([](WavLayout& s) { s.formatSizeField = 0xFFFFFFFFu; }),
                   Error::kTruncatedHeader});
  // 20 + F + 8 is exactly 2^32: a 32-bit sum would wrap to 0 and pass.
  cases.push_back({"F wrapping a 32-bit sum", bent([](WavLayout& s) { s.formatSizeField = 0xFFFFFFE4u; }),
                   Error::kTruncatedHeader});
  // 44 + 9 = 53, one more than the file's 52 bytes.
  cases.push_back(
      {"data one byte past the end", bent([](WavLayout& s) { s.dataSizeField = 9; }), Error::kDataPastEnd});
  cases.push_back(
      {"data size 2^32 - 1", bent([](WavLayout& s) { s.dataSizeField = 0xFFFFFFFFu; }), Error::kDataPastEnd});
  // 44 + D is exactly 2^32.
  cases.push_back({"data size wrapping a 32-bit sum",
                   bent([](WavLayout& s) { s.dataSizeField = 0xFFFFFFD4u; }), Error::kDataPastEnd});
  // The header still declares 8 bytes of samples, but only 50 - 44 = 6 remain.
  cases.push_back({"samples cut off", Prefix(good, 50), Error::kDataPastEnd});
  cases.push_back({"zero channels", bent([](WavLayout& s) { s.channels = 0; }), Error::kNoChannels});
  cases.push_back(
      {"zero sample rate", bent([](WavLayout& s) { s.samplesPerSec = 0; }), Error::kNoSampleRate});
  cases.push_back({"ADPCM", bent([](WavLayout& s) {
                     s.formatTag = 2;
                     s.bitsPerSample = 4;
                   }),
                   Error::kUnsupportedFormat});
  cases.push_back(
      {"24-bit PCM", bent([](WavLayout& s) { s.bitsPerSample = 24; }), Error::kUnsupportedFormat});
  cases.push_back({"no samples", bent([](WavLayout& s) { s.samples.clear(); }), Error::kNoSamples});
  // A 16-bit stereo frame takes 4 bytes, so 3 bytes hold no whole frame and count as no samples at
  // all.
  cases.push_back({"less than one stereo frame", bent([](WavLayout& s) {
                     s.channels = 2;
                     s.samples = {1, 2, 3};
                   }),
                   Error::kNoSamples});
  return cases;
}

TEST(WavMalformedTest, EachBrokenFileIsRefusedForItsOwnReason) {
  for (const Malformed& c : MalformedFiles()) {
    SCOPED_TRACE(c.name);
    // The exact code is compared, so changing the order of the loader's checks can fail a case
    // that is still refused.
    EXPECT_EQ(ParseBytes(c.bytes), c.expected);
  }
}

TEST(WavMalformedTest, EveryPrefixOfAGoodFileIsRefusedWithoutReadingPastIt) {
  WavLayout layout;
  layout.formatBytes = 18;
  const auto good = MakeWav(layout);
  // Lengths run from 0 to one byte short of the whole; ParseBytes gives each its own exact-size
  // buffer, which is what exposes a read past the cut.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE("first " + std::to_string(n) + " bytes");
    // The reason changes with the place of the cut, so only the refusal is checked.
    EXPECT_NE(ParseBytes(Prefix(good, n)), Error::kNone);
  }
  // The uncut file passes, which shows that the refusals above come from the cut and not from the
  // 18-byte format chunk.
  EXPECT_EQ(ParseBytes(good), Error::kNone);
}

TEST(WavMalformedTest, RefusalLeavesTheOutputAlone) {
  wav::Image image;
  // A marker value that a write to the output would replace.
  image.dataSize = 1234;
  const auto bytes = MakeWav([] {
    WavLayout s;
    // The channel count is known only once the format record has been read, so a loader that
    // filled the output as it went would be caught.
    s.channels = 0;
    return s;
  }());
  // Called directly because ParseBytes would overwrite the marker with its scratch image.
  EXPECT_EQ(wav::Parse(bytes.data(), bytes.size(), &image), Error::kNoChannels);
  EXPECT_EQ(image.dataSize, 1234u);
}

}  // namespace
