// Reading an uncompressed BMP held in memory: header fields at fixed offsets, bounds checks, pixel rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bmp {

// The only fields the sprite loader reads, each at its fixed offset from the first byte.
struct Header {
  uint32_t pixelOffset = 0;  // @10
  int32_t width = 0;         // @18
  int32_t height = 0;        // @22, rows stored bottom row first
  uint16_t bitsPerPixel = 0; // @28
  uint32_t compression = 0;  // @30
};

// A file shorter than this cannot hold the fields above.
constexpr size_t kHeaderBytes = 34;
// The largest width or height accepted; keeps every size computation and allocation sane.
constexpr int32_t kMaxSide = 16384;

enum class HeaderStatus { kOk, kTooShort, kNotBitmap, kCompressed };

HeaderStatus ReadHeader(const uint8_t* bytes, size_t size, Header* out);

// Bytes one source pixel occupies as the converter reads it: 1 for a memory block, 2 at 16 bits,
// 4 at 32 bits, 3 otherwise (24 bits, and 0 read as 24).
int SourceBytesPerPixel(uint16_t bitsPerPixel, bool memoryBlock);

// Bytes of one source row: width pixels rounded up to a multiple of 4.
uint64_t RowStride(int64_t width, int bytesPerPixel);

// Whether width and height lie in 1..kMaxSide and every pixel of the height rows lies inside the file.
bool PixelsInsideFile(const Header& header, int bytesPerPixel, size_t fileSize);

// One source pixel as RGB565: a 16-bit X1R5G5B5 word becomes r5 * 2048 + g5 * 64 + b5; bytes B, G, R
// become (R >> 3) * 2048 + (G >> 2) * 32 + (B >> 3).
uint16_t SourcePixelTo565(const uint8_t* src, int bytesPerPixel);

// Writes the image as RGB565, top row first, rows of width pixels. Requires PixelsInsideFile.
void ConvertTo565(const Header& header, const uint8_t* bytes, uint16_t* out);

// Copies the width index bytes of each row, top row first, without gaps. Requires PixelsInsideFile
// with one byte per pixel.
void CopyIndexRows(const Header& header, const uint8_t* bytes, uint8_t* out);

}  // namespace bmp
