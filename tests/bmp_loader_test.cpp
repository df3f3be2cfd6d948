// The BMP reader: header fields at their offsets, row strides, pixel conversion, row order, bounds.
#include "media/formats/bmp_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/bmp_fixture.h"

namespace {

using bmp_fixture::Make;
using bmp_fixture::Put32;

TEST(BmpHeader, ReadsEachFieldAtItsOffset) {
  std::vector<uint8_t> f = Make(3, 2, 24, std::vector<uint32_t>(6, 0));
  // Four different bytes show a wrong byte order. The offset lies far beyond this small file, yet
  // ReadHeader accepts it: whether the pixels fit is a separate question for PixelsInsideFile.
  Put32(f, 10, 0x01020304);
  Put32(f, 18, 0xFFFFFFFD);  // -3
  Put32(f, 22, 7);
  // Changing the low byte is enough, since the high byte of the 16-bit depth is already 0 for 24.
  f[28] = 32;
  bmp::Header h;
  ASSERT_EQ(bmp::ReadHeader(f.data(), f.size(), &h), bmp::HeaderStatus::kOk);
  EXPECT_EQ(h.pixelOffset, 0x01020304u);
  // Width and height are signed, so 0xFFFFFFFD must come back as -3 and not as a number near 4
  // billion.
  EXPECT_EQ(h.width, -3);
  EXPECT_EQ(h.height, 7);
  EXPECT_EQ(h.bitsPerPixel, 32);
  EXPECT_EQ(h.compression, 0u);
}

TEST(BmpHeader, RejectsShortFilesOtherSignaturesAndCompression) {
  const std::vector<uint8_t> good = Make(1, 1, 24, {0});
  bmp::Header h;
  // The size passed covers the header alone, although the file also has a 4-byte pixel row.
  // ReadHeader must not ask for pixels.
  EXPECT_EQ(bmp::ReadHeader(good.data(), bmp::kHeaderBytes, &h), bmp::HeaderStatus::kOk);
  EXPECT_EQ(bmp::ReadHeader(good.data(), bmp::kHeaderBytes - 1, &h), bmp::HeaderStatus::kTooShort);
  // With size 0 the pointer must not be read at all.
  EXPECT_EQ(bmp::ReadHeader(nullptr, 0, &h), bmp::HeaderStatus::kTooShort);
  std::vector<uint8_t> f = good;
  f[1] = 'A';
  EXPECT_EQ(bmp::ReadHeader(f.data(), f.size(), &h), bmp::HeaderStatus::kNotBitmap);
  // A short file is told by its first two bytes: a cut-off bitmap, or something else altogether.
  EXPECT_EQ(bmp::ReadHeader(f.data(), 2, &h), bmp::HeaderStatus::kNotBitmap);
  EXPECT_EQ(bmp::ReadHeader(good.data(), 2, &h), bmp::HeaderStatus::kTooShort);
  // One byte cannot settle the signature, so the answer is too short. The same goes for no bytes
  // at all, where bmp_file::Decode says kNotBmp instead.
  EXPECT_EQ(bmp::ReadHeader(good.data(), 1, &h), bmp::HeaderStatus::kTooShort);
  // The good signature has to be restored first, or kNotBitmap would hide the answer for the
  // compression field.
  f = good;
  Put32(f, 30, 1);
  EXPECT_EQ(bmp::ReadHeader(f.data(), f.size(), &h), bmp::HeaderStatus::kCompressed);
}

TEST(BmpRows, StrideIsRoundedUpToFourBytes) {
  struct Case {
    int64_t width;
    uint16_t depth;
    bool block;
    uint64_t stride;
  } cases[] = {
      {3, 24, false, 12}, {1, 16, false, 4}, {5, 32, false, 20}, {1, 24, false, 4}, {4, 24, false, 12},
      {3, 16, false, 8},  {2, 0, false, 8},  {5, 8, true, 8},    {4, 8, true, 4},
  };
  // The stride is width times bytes per pixel, rounded up to a multiple of 4. Three pixels at 24
  // bits are 9 bytes and take 12, while four are exactly 12 and get no padding. With the block
  // flag set, 8-bit pixels count as one byte each, so five of them take 8.
  for (const Case& c : cases)
    EXPECT_EQ(bmp::RowStride(c.width, bmp::SourceBytesPerPixel(c.depth, c.block)), c.stride)
        << c.width << " px at " << c.depth << " bits";
}

TEST(BmpPixels, EachSourceDepthConvertsExactly) {
  struct Case {
    uint16_t depth;
    uint32_t source;
    uint16_t expected;
  } cases[] = {
      {16, 0x7C1F, 0xF81F},      // X1R5G5B5 magenta
      {16, 0xFC1F, 0xF81F},      // bit 15 is ignored
      {16, 0x03E0, 0x07C0},      // green 31 lands in bits 6..10, bit 5 stays 0
      {16, 0x0421, 0x0841},      // r5 = g5 = b5 = 1
      {24, 0xFF00FF, 0xF81F},    // (B, G, R) = (255, 0, 255)
      {24, 0xF803F8, 0xF81F},    // the low bits are dropped
      {24, 0x070307, 0x0000},
      {24, 0x080408, 0x0821},
      {24, 0xFFFFFF, 0xFFFF},
      {32, 0x12FF00FF, 0xF81F},  // the fourth byte is ignored
      {32, 0xFF000000, 0x0000},
  };
  // Each case goes through the full order of calls: read the header, check the bounds, convert. As
  // an example, 24-bit 0x080408 loses 3 bits of red and blue and 2 of green, leaving 1 in each
  // channel: 0x0800 + 0x0020 + 0x0001 = 0x0821.
  for (const Case& c : cases) {
    const std::vector<uint8_t> f = Make(1, 1, c.depth, {c.source});
    bmp::Header h;
    ASSERT_EQ(bmp::ReadHeader(f.data(), f.size(), &h), bmp::HeaderStatus::kOk);
    // ConvertTo565 is given no file size, so this check has to pass before it may read the pixels.
    ASSERT_TRUE(bmp::PixelsInsideFile(h, bmp::SourceBytesPerPixel(h.bitsPerPixel, false), f.size()));
    // No case expects 0xBEEF, so a conversion that writes nothing fails.
    uint16_t out = 0xBEEF;
    bmp::ConvertTo565(h, f.data(), &out);
    EXPECT_EQ(out, c.expected) << std::hex << c.source << " at " << std::dec << c.depth << " bits";
  }
}

TEST(BmpPixels, FirstRowInTheFileIsTheBottomRowAndPaddingIsSkipped) {
  // 3 x 2 at 24 bits: 9 bytes of pixels and 3 of padding per row.
  const std::vector<uint32_t> topFirst = {0xFF0000, 0x00FF00, 0x0000FF, 0x080808, 0x101010, 0x181818};
  // Padding of 0xFF would come out as bright pixels if a row were read without skipping it.
  const std::vector<uint8_t> f = Make(3, 2, 24, topFirst, 0xFF);
  ASSERT_EQ(f.size(), 54u + 24u);
  // The file's first row holds the bottom row.
  EXPECT_EQ(f[54], 0x08);
  bmp::Header h;
  ASSERT_EQ(bmp::ReadHeader(f.data(), f.size(), &h), bmp::HeaderStatus::kOk);
  std::vector<uint16_t> out(6, 0);
  // The output has no padding and starts with the top row, the reverse of the file. Grey 0x101010
  // becomes red 2, green 4 and blue 2, which is 0x1082; green keeps one bit more than the others.
  bmp::ConvertTo565(h, f.data(), out.data());
  EXPECT_EQ(out, (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0x0841, 0x1082, 0x18C3}));
}

TEST(BmpPixels, IndexRowsAreCopiedTopFirstWithoutGaps) {
  // Rows of 3 index bytes are stored with a stride of 4, so each ends in one 0xEE that must not
  // reach the output.
  const std::vector<uint8_t> f = Make(3, 2, 8, {1, 2, 3, 4, 5, 6}, 0xEE);
  bmp::Header h;
  ASSERT_EQ(bmp::ReadHeader(f.data(), f.size(), &h), bmp::HeaderStatus::kOk);
  ASSERT_TRUE(bmp::PixelsInsideFile(h, 1, f.size()));
  std::vector<uint8_t> out(6, 0);
  // The indices are copied as they are, with no colour lookup. The destination must hold width *
  // height bytes, here 6.
  bmp::CopyIndexRows(h, f.data(), out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(BmpBounds, EveryPixelMustLieInsideTheFile) {
  const std::vector<uint8_t> f = Make(3, 4, 24, std::vector<uint32_t>(12, 0));  // 54 + 4 * 12 bytes
  bmp::Header base;
  ASSERT_EQ(bmp::ReadHeader(f.data(), f.size(), &base), bmp::HeaderStatus::kOk);
  // The last row needs its pixels but not its padding: 54 + 3 * 12 + 9 = 99 bytes are enough and
  // 98 are not. The offset near 4 GiB catches 32-bit sums, because 0xFFFFFFF0 + 45 would wrap
  // round to 29 and seem to fit. With both sides huge and a 64-bit SIZE_MAX, the product still
  // fits the size, so the cap on the sides has to refuse it.
  struct Case {
    const char* what;
    uint32_t offset;
    int32_t width;
    int32_t height;
    size_t size;
    bool inside;
  } cases[] = {
      {"exact", 54, 3, 4, 102, true},
      {"last row without its padding", 54, 3, 4, 99, true},
      {"last row one byte short", 54, 3, 4, 98, false},
      {"one row too many", 54, 3, 5, 102, false},
      {"offset past the end", 103, 3, 4, 102, false},
      {"offset near 4 GiB", 0xFFFFFFF0u, 3, 4, 102, false},
      {"zero width", 54, 0, 4, 102, false},
      {"zero height", 54, 3, 0, 102, false},
      {"top-down (negative height)", 54, 3, -4, 102, false},
      {"negative width", 54, -3, 4, 102, false},
      {"width over the cap", 54, bmp::kMaxSide + 1, 1, size_t(1) << 20, false},
      {"height over the cap", 54, 1, bmp::kMaxSide + 1, size_t(1) << 20, false},
      {"both huge", 54, 0x7FFFFFFF, 0x7FFFFFFF, SIZE_MAX, false},
  };
  for (const Case& c : cases) {
    // Only the header fields and the size passed in are varied. PixelsInsideFile never sees the
    // file's bytes, so no matching file is needed.
    bmp::Header h = base;
    h.pixelOffset = c.offset;
    h.width = c.width;
    h.height = c.height;
    EXPECT_EQ(bmp::PixelsInsideFile(h, 3, c.size), c.inside) << c.what;
  }
}

}  // namespace
