// The icon painted from the tile art, and its PNG files written with libpng.
#include "tools/asset_icon.h"

#include <png.h>

#include "tools/asset_tiles.h"

namespace assets {
namespace {

// Paints four tiles as one square picture and packs pictures into PNG bytes in memory. WriteIcons
// passes PaintIcon's canvas, with alpha, to EncodePng, where libpng hands its output piece by
// piece to AppendToVector. The table is indexed row first.
constexpr TileColour kClockwise[2][2] = {{kBlue, kBrown}, {kRed, kYellow}};

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

Canvas PaintIcon(int size) {
  const double half = size / 2.0;
  Canvas c(size, size);
  c.Render(6, [&](double x, double y) {
    const int column = x < half ? 0 : 1, row = y < half ? 0 : 1;
    // Takes the quadrant's origin off the point, as TileSample counts from a tile's own corner: at
    // size 16, (10, 3) becomes (2, 3) in the brown tile.
    return TileSample(kClockwise[row][column], half, {x - column * half, y - row * half});
  });
  return c;
}

std::vector<uint8_t> EncodePng(const bmp_file::Picture& picture) {
  std::vector<uint8_t> rows(picture.pixels.size() * 4);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint32_t p = picture.pixels[i];
    // Shifts give R, G, B, A on either byte order: 0x80112233 becomes 11 22 33 80.
    rows[i * 4] = uint8_t(p >> 16);
    rows[i * 4 + 1] = uint8_t(p >> 8);
    rows[i * 4 + 2] = uint8_t(p);
    rows[i * 4 + 3] = uint8_t(p >> 24);
  }
  std::vector<png_bytep> rowPointers(size_t(picture.height));
  // These pointers reach into rows, which must keep its size until the write is done.
  for (int y = 0; y < picture.height; ++y) rowPointers[size_t(y)] = &rows[size_t(y) * size_t(picture.width) * 4];

  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  // libpng reports its errors by jumping back here; only plain values live between here and there.
  if (setjmp(png_jmpbuf(png))) {
    // A failed write returns an empty vector, dropping whatever out already holds.
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // png_write_png takes header and rows from info, so both are set before it.
  png_set_rows(png, info, rowPointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace assets
