// Reading an uncompressed BMP held in memory; every read is checked against the file's length first.
#include "media/formats/bmp_loader.h"

#include <cstring>

namespace bmp {
namespace {

// Bytes are combined low byte first, so the result depends neither on the host's byte order nor on
// alignment.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

HeaderStatus ReadHeader(const uint8_t* bytes, size_t size, Header* out) {
  // The signature first, so that a short file of something else is told from a cut-off bitmap.
  if (!bytes || size < 2) return HeaderStatus::kTooShort;
  // "BM" read low byte first: 'B' is 0x42, 'M' is 0x4D.
  if (Read16(bytes) != 0x4D42) return HeaderStatus::kNotBitmap;
  if (size < kHeaderBytes) return HeaderStatus::kTooShort;
  // Filled locally, so a refused file leaves `*out` untouched.
  Header h;
  h.pixelOffset = Read32(bytes + 10);
  // The cast keeps the sign: a negative width or height passes here and is refused by
  // PixelsInsideFile.
  h.width = int32_t(Read32(bytes + 18));
  h.height = int32_t(Read32(bytes + 22));
  h.bitsPerPixel = Read16(bytes + 28);
  h.compression = Read32(bytes + 30);
  if (h.compression != 0) return HeaderStatus::kCompressed;
  *out = h;
  return HeaderStatus::kOk;
}

int SourceBytesPerPixel(uint16_t bitsPerPixel, bool memoryBlock) {
  if (memoryBlock) return 1;
  if (bitsPerPixel == 16) return 2;
  if (bitsPerPixel == 32) return 4;
  return 3;
}

uint64_t RowStride(int64_t width, int bytesPerPixel) {
  // Adding 3 and clearing the low two bits rounds up: 5 pixels of 3 bytes give 15, then 18, then
  // 16; 4 pixels stay at 12.
  return (uint64_t(width) * uint64_t(bytesPerPixel) + 3) & ~uint64_t(3);
}

bool PixelsInsideFile(const Header& h, int bytesPerPixel, size_t fileSize) {
  // Must come first: a negative side would turn into a huge unsigned number in the sums below.
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide) return false;
  // The last row needs only its pixels, not its padding. All terms stay far below 2^64.
  const uint64_t stride = RowStride(h.width, bytesPerPixel);
  // A 5 x 2 picture of 3 bytes per pixel at offset 54 ends at 54 + 16 + 15 = 85.
  const uint64_t end = uint64_t(h.pixelOffset) + stride * uint64_t(h.height - 1) +
                       uint64_t(h.width) * uint64_t(bytesPerPixel);
  return end <= uint64_t(fileSize);
}

uint16_t SourcePixelTo565(const uint8_t* src, int bytesPerPixel) {
  if (bytesPerPixel == 2) {
    const uint16_t w = Read16(src);
    // The top bit is ignored. Green times 64 lands one bit above the field's lowest, which stays
    // 0: 0x7FFF becomes 0xFFDF.
    const uint16_t r5 = (w >> 10) & 31, g5 = (w >> 5) & 31, b5 = w & 31;
    return uint16_t(r5 * 2048 + g5 * 64 + b5);
  }
  // A fourth byte, if the pixel has one, is skipped.
  const uint8_t b = src[0], g = src[1], r = src[2];
  return uint16_t((r >> 3) * 2048 + (g >> 2) * 32 + (b >> 3));
}

void ConvertTo565(const Header& h, const uint8_t* bytes, uint16_t* out) {
  const int bpp = SourceBytesPerPixel(h.bitsPerPixel, false);
  const uint64_t stride = RowStride(h.width, bpp);
  for (int32_t i = 0; i < h.height; ++i) {
    const uint8_t* src = bytes + h.pixelOffset + stride * uint64_t(i);
    // Flips the rows: of 3, stored row 0 goes to output row 2.
    uint16_t* dst = out + size_t(h.height - 1 - i) * size_t(h.width);
    for (int32_t x = 0; x < h.width; ++x) dst[x] = SourcePixelTo565(src + size_t(x) * size_t(bpp), bpp);
  }
}

void CopyIndexRows(const Header& h, const uint8_t* bytes, uint8_t* out) {
  // Source rows advance by the padded stride, output rows by the width alone: 8 against 5 for
  // width 5.
  const uint64_t stride = RowStride(h.width, 1);
  for (int32_t i = 0; i < h.height; ++i)
    std::memcpy(out + size_t(h.height - 1 - i) * size_t(h.width), bytes + h.pixelOffset + stride * uint64_t(i),
                size_t(h.width));
}

}  // namespace bmp
