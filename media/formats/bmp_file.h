// Whole-picture BMP files, written and read for frame shots, golden frames, fixtures, assets and icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmp_file {

// A picture as 0xAARRGGBB per pixel, top row first. Files of 24 bits read as opaque (AA = 0xFF) and
// are written without AA.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Bytes of one stored row: width pixels of `bitsPerPixel` rounded up to a multiple of 4.
size_t RowBytes(int32_t width, uint16_t bitsPerPixel);

// The file of an uncompressed bottom-up BMP (BITMAPINFOHEADER, pixels at 54, 72 dpi) of the picture:
// each pixel stored as its lowest bitsPerPixel / 8 bytes, lowest first, so 24 bits are blue, green,
// red and 32 bits add alpha (fixtures also store 16-bit words and 8-bit indices). Row padding bytes
// are `padding`.
std::vector<uint8_t> Encode(const Picture& picture, uint16_t bitsPerPixel = 24, uint8_t padding = 0);
[[nodiscard]] bool Write(const std::string& path, const Picture& picture, uint16_t bitsPerPixel = 24);

enum class ReadResult { kOk, kCannotOpen, kNotBmp, kUnsupported, kTruncated };
const char* Describe(ReadResult result);

// Reads an uncompressed bottom-up BMP of 24 or 32 bits, with the sprite loader's checked header.
[[nodiscard]] ReadResult Decode(const std::vector<uint8_t>& bytes, Picture* out);
[[nodiscard]] ReadResult Read(const std::string& path, Picture* out);

// A frame of RGB565 pixels (top row first) as the display shows it: each channel widened to 8 bits
// by repeating its high bits, so full intensity stays 255.
Picture FromRgb565(const uint16_t* pixels, int width, int height);

}  // namespace bmp_file
