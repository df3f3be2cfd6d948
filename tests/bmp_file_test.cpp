// The BMP writer and reader: pictures read back, the header readers expect, why a file is refused.
#include "media/formats/bmp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/bmp_fixture.h"
#include "tests/support/test_runtime.h"

namespace {

using bmp_file::Picture;
using bmp_file::ReadResult;

// Joins four bytes with the lowest first, so the result does not depend on the host's byte order.
// Each byte is widened to uint32_t before its shift, because a byte of 0x80 or more shifted by 24
// would not fit a signed int. The caller must make sure that at + 3 lies inside the vector, since
// operator[] does not check.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Every pixel different, so a swapped row, column or channel shows.
Picture Gradient(int width, int height, bool alpha) {
  Picture p{width, height, {}};
  // Pixels are appended row by row from the top, so (x, y) sits at index y * width + x. The steps
  // are small enough that no channel leaves its byte at the sizes used here: x = 4 gives red 81
  // and alpha 44, y = 3 gives green 92.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.pixels.push_back(uint32_t(alpha ? 0x10 + 7 * x : 0xFF) << 24 | uint32_t(20 * x + 1) << 16 |
                         uint32_t(30 * y + 2) << 8 | uint32_t(x + y + 3));
  return p;
}

TEST(BmpFileTest, WrittenPicturesReadBackPixelForPixel) {
  // Widths 1, 2 and 3 give 24-bit rows of 1, 2 and 3 padding bytes.
  for (const auto& [width, height, bits] : {std::tuple{1, 1, 24}, std::tuple{2, 3, 24}, std::tuple{3, 2, 24},
                                          std::tuple{5, 4, 24}, std::tuple{3, 2, 32}}) {
    // Alpha varies only at 32 bits. A 24-bit file has no room for it, so the original must hold
    // 0xFF there to equal what the reader fills in.
    const Picture original = Gradient(width, height, bits == 32);
    const std::string path = test_support::TempDir() + "p.bmp";
    ASSERT_TRUE(bmp_file::Write(path, original, uint16_t(bits)));
    Picture back;
    ASSERT_EQ(bmp_file::Read(path, &back), ReadResult::kOk) << width << "x" << height << "x" << bits;
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.pixels, original.pixels) << width << "x" << height << "x" << bits;
  }
}

TEST(BmpFileTest, HeaderIsAnUncompressedBottomUpBitmap) {
  const std::vector<uint8_t> f = bmp_file::Encode(Gradient(3, 2, false));
  // Three 24-bit pixels take 9 bytes, rounded up to a row of 12. Two rows after the 14-byte file
  // header and the 40-byte info header make 78 bytes.
  ASSERT_EQ(f.size(), 54u + 2 * 12);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  // Offset 2 holds the size of the whole file, offset 10 the start of the pixels, and offset 14
  // the length of the info header alone.
  EXPECT_EQ(Le32(f, 2), f.size());
  EXPECT_EQ(Le32(f, 10), 54u);
  EXPECT_EQ(Le32(f, 14), 40u);
  EXPECT_EQ(Le32(f, 18), 3u);
  EXPECT_EQ(Le32(f, 22), 2u);  // positive: the bottom row comes first
  EXPECT_EQ(f[26] | f[27] << 8, 1);
  EXPECT_EQ(f[28] | f[29] << 8, 24);
  EXPECT_EQ(Le32(f, 30), 0u);
  // The image size counts the padding: 2 rows of 12 bytes, not 2 rows of 9.
  EXPECT_EQ(Le32(f, 34), 24u);
  EXPECT_EQ(Le32(f, 38), 2835u);
  EXPECT_EQ(Le32(f, 42), 2835u);
  // The first stored pixel is the bottom-left one, blue first.
  const uint32_t bottomLeft = Gradient(3, 2, false).At(0, 1);
  // Pixel (0, 1) of the gradient is 0xFF012004, so byte 54 is blue, 0x04, and byte 56 is red,
  // 0x01. The cast to uint8_t keeps just the lowest byte.
  EXPECT_EQ(f[54], uint8_t(bottomLeft));
  EXPECT_EQ(f[56], uint8_t(bottomLeft >> 16));
  // Padding bytes are the ones asked for.
  EXPECT_EQ(bmp_file::Encode(Gradient(3, 2, false), 24, 0xAB)[54 + 9], 0xAB);
  // Without a pad argument the padding is zero. Byte 54 + 9 is the first one after the three
  // pixels of the bottom row.
  EXPECT_EQ(f[54 + 9], 0);
}

TEST(BmpFileTest, RefusedFilesSayWhy) {
  const std::vector<uint8_t> good = bmp_file::Encode(Gradient(3, 2, false));
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // Each case changes one thing in a valid 78-byte file. Cutting 4 bytes removes the 3 padding
  // bytes and one byte of the last pixel, so real picture data is lost. Moving the pixel offset to
  // 60 makes the last row end past byte 78 even without its padding. The unchanged case shows that
  // the refusals come from the edits.
  const struct {
    const char* what;
    Edit edit;
    ReadResult expected;
  } cases[] = {
      {"empty", [](auto& f) { f.clear(); }, ReadResult::kNotBmp},
      {"other signature", [](auto& f) { f[0] = 'M', f[1] = 'B'; }, ReadResult::kNotBmp},
      {"BM only", [](auto& f) { f.resize(2); }, ReadResult::kTruncated},
      {"header cut", [](auto& f) { f.resize(30); }, ReadResult::kTruncated},
      {"last row cut", [](auto& f) { f.resize(f.size() - 4); }, ReadResult::kTruncated},
      {"compressed", [](auto& f) { bmp_fixture::Put32(f, 30, 1); }, ReadResult::kUnsupported},
      {"16 bits", [](auto& f) { bmp_fixture::Put16(f, 28, 16); }, ReadResult::kUnsupported},
      {"top-down", [](auto& f) { bmp_fixture::Put32(f, 22, uint32_t(-2)); }, ReadResult::kUnsupported},
      {"zero width", [](auto& f) { bmp_fixture::Put32(f, 18, 0); }, ReadResult::kUnsupported},
      {"pixels past the end", [](auto& f) { bmp_fixture::Put32(f, 10, 60); }, ReadResult::kTruncated},
      {"unchanged", [](auto&) {}, ReadResult::kOk},
  };
  for (const auto& c : cases) {
    // Every case starts from its own copy, or the edits would pile up.
    std::vector<uint8_t> f = good;
    c.edit(f);
    Picture p;
    EXPECT_EQ(bmp_file::Decode(f, &p), c.expected) << c.what;
  }
  Picture p;
  const std::string dir = test_support::TempDir();
  EXPECT_EQ(bmp_file::Read(dir + "absent.bmp", &p), ReadResult::kCannotOpen);
  // A folder exists but cannot be read as a file, and must give the same answer as a missing one.
  EXPECT_EQ(bmp_file::Read(dir, &p), ReadResult::kCannotOpen) << "a folder";
  // Write reports a missing parent folder by returning false.
  EXPECT_FALSE(bmp_file::Write(dir + "no/such/folder.bmp", Gradient(1, 1, false)));
  EXPECT_STREQ(bmp_file::Describe(ReadResult::kTruncated), "truncated");
}

TEST(BmpFileTest, Rgb565WidensEachChannelByItsHighBits) {
  const uint16_t frame[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0841, 0x0000, 0x8410};
  const Picture p = bmp_file::FromRgb565(frame, 7, 1);
  // The top bits of a channel are repeated below it, so full strength becomes 255 and not 248. In
  // 0x8410 red and blue are 16, giving 128 + 4 = 0x84, and green is 32 of 63, giving 128 + 2 =
  // 0x82. Alpha is set to 0xFF throughout.
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF080808,
                                             0xFF000000, 0xFF848284}));
}

}  // namespace
