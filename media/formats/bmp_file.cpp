// Header fields at their fixed offsets, rows bottom row first; reading checks the header as the sprite loader does.
#include "media/formats/bmp_file.h"

#include <algorithm>
#include <cstdio>

#include "media/formats/bmp_loader.h"

namespace bmp_file {
namespace {

// Converts between pictures in memory, with pixels as 0xAARRGGBB and the top row first, and
// uncompressed BMP files of 24 or 32 bits. Encode builds the whole file in memory and Write stores
// it; Read loads a file whole and passes it to Decode, which fills the picture only after its
// checks have passed. Both directions take the row length from RowBytes, so they agree on the
// padding. FromRgb565 makes such a picture from 16-bit pixels.
constexpr uint32_t kHeaderBytes = 54;
// 72 / 0.0254 is about 2834.6, rounded up.
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi

void Put16(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}
// Lowest byte first, as BMP stores its numbers: 54 becomes 36 00 00 00 in hex. The caller makes
// sure that four bytes fit at `at`.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

// BMP rows are filled up to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and are
// stored in 12. Rows of 32 bits need no filling.
size_t RowBytes(int32_t width, uint16_t bitsPerPixel) {
  return (size_t(width) * bitsPerPixel / 8 + 3) & ~size_t(3);
}

std::vector<uint8_t> Encode(const Picture& p, uint16_t bitsPerPixel, uint8_t padding) {
  const size_t bytesPerPixel = bitsPerPixel / 8, stride = RowBytes(p.width, bitsPerPixel);
  const size_t dataBytes = stride * size_t(p.height);
  // Everything starts as `padding` and the header is then cleared, so after the pixel loop only
  // the filler at the row ends still holds that value.
  std::vector<uint8_t> f(kHeaderBytes + dataBytes, padding);
  std::fill(f.begin(), f.begin() + kHeaderBytes, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, uint32_t(f.size()));
  Put32(f, 10, kHeaderBytes);
  Put32(f, 14, 40);  // BITMAPINFOHEADER
  Put32(f, 18, uint32_t(p.width));
  Put32(f, 22, uint32_t(p.height));  // positive: bottom row first
  Put16(f, 26, 1);                   // planes
  Put16(f, 28, bitsPerPixel);
  Put32(f, 34, uint32_t(dataBytes));  // compression (30) stays 0: BI_RGB
  Put32(f, 38, kPixelsPerMetre);
  Put32(f, 42, kPixelsPerMetre);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* row = &f[kHeaderBytes + stride * size_t(p.height - 1 - y)];
    // Taking the low byte first writes blue, green, red and, at 32 bits, alpha; at 24 bits the
    // alpha is dropped.
    for (int x = 0; x < p.width; ++x)
      for (size_t b = 0; b < bytesPerPixel; ++b) row[size_t(x) * bytesPerPixel + b] = uint8_t(p.At(x, y) >> (8 * b));
  }
  return f;
}

bool Write(const std::string& path, const Picture& picture, uint16_t bitsPerPixel) {
  const std::vector<uint8_t> bytes = Encode(picture, bitsPerPixel);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. It also flushes the
  // buffer, so a full disk may show only here.
  return std::fclose(f) == 0 && written;
}

const char* Describe(ReadResult result) {
  switch (result) {
    case ReadResult::kOk:
      return "ok";
    case ReadResult::kCannotOpen:
      return "cannot be opened";
    case ReadResult::kNotBmp:
      return "not a BMP file";
    case ReadResult::kUnsupported:
      return "not an uncompressed bottom-up BMP of 24 or 32 bits";
    case ReadResult::kTruncated:
      return "truncated";
  }
  return "?";
}

ReadResult Decode(const std::vector<uint8_t>& bytes, Picture* out) {
  bmp::Header h;
  switch (bmp::ReadHeader(bytes.data(), bytes.size(), &h)) {
    case bmp::HeaderStatus::kOk:
      break;
    case bmp::HeaderStatus::kTooShort:
      // Too few bytes for a header: a leading "BM" tells a BMP cut short from some other kind of
      // file.
      return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? ReadResult::kTruncated : ReadResult::kNotBmp;
    case bmp::HeaderStatus::kNotBitmap:
      return ReadResult::kNotBmp;
    case bmp::HeaderStatus::kCompressed:
      return ReadResult::kUnsupported;
  }
  // A negative height marks a BMP stored top row first, which is refused. The limit on the sides
  // also bounds the memory taken below.
  if ((h.bitsPerPixel != 24 && h.bitsPerPixel != 32) || h.width <= 0 || h.height <= 0 || h.width > bmp::kMaxSide ||
      h.height > bmp::kMaxSide)
    return ReadResult::kUnsupported;
  const int bytesPerPixel = h.bitsPerPixel / 8;
  // Must come before the row loop, which indexes `bytes` without a check of its own.
  if (!bmp::PixelsInsideFile(h, bytesPerPixel, bytes.size())) return ReadResult::kTruncated;
  const size_t stride = RowBytes(h.width, h.bitsPerPixel);
  out->width = h.width;
  out->height = h.height;
  out->pixels.assign(size_t(h.width) * size_t(h.height), 0);
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* row = &bytes[h.pixelOffset + stride * size_t(h.height - 1 - y)];
    for (int x = 0; x < h.width; ++x) {
      const uint8_t* p = row + size_t(x) * size_t(bytesPerPixel);
      // Pixels of 24 bits become opaque; at 32 bits the fourth byte is taken as it is, even when
      // it is 0.
      const uint32_t alpha = bytesPerPixel == 4 ? p[3] : 0xFF;
      out->pixels[size_t(y) * size_t(h.width) + size_t(x)] =
          alpha << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  }
  return ReadResult::kOk;
}

ReadResult Read(const std::string& path, Picture* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return ReadResult::kCannotOpen;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread returns 0 at the end of the file and on an error alike, so ferror has to tell them apart
  // while the file is still open.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? ReadResult::kCannotOpen : Decode(bytes, out);
}

Picture FromRgb565(const uint16_t* pixels, int width, int height) {
  Picture p{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const uint32_t c = pixels[i], r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
    // The top bits are repeated below to span the full range: red 31 gives 248 | 7 = 255 and 16
    // gives 128 | 4 = 132, where a plain shift would end at 248.
    p.pixels[i] = 0xFF000000u | ((r5 << 3) | (r5 >> 2)) << 16 | ((g6 << 2) | (g6 >> 4)) << 8 | ((b5 << 3) | (b5 >> 2));
  }
  return p;
}

}  // namespace bmp_file
