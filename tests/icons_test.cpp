// The generated icons: each theme size and the window's BMP, four tiles with clear corners, stable bytes.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/formats/bmp_file.h"
#include "tests/support/test_runtime.h"

namespace {

const int kSizes[] = {16, 32, 48, 64, 128, 256};

std::string IconDir() { return test_support::BinaryDir() + "/icons/"; }
std::string PngName(int size) { return "kolorundell-" + std::to_string(size) + ".png"; }

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A PNG file as 0xAARRGGBB, top row first, through libpng's own reader.
bool ReadPng(const std::string& path, bmp_file::Picture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // in memory, lowest byte first: 0xAARRGGBB
  out->width = int(image.width);
  out->height = int(image.height);
  out->pixels.assign(size_t(image.width) * image.height, 0);
  return png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
}

uint32_t Alpha(uint32_t p) { return p >> 24; }
int Red(uint32_t p) { return int(p >> 16 & 0xFF); }
int Green(uint32_t p) { return int(p >> 8 & 0xFF); }
int Blue(uint32_t p) { return int(p & 0xFF); }

TEST(IconsTest, EachSizeShowsTheFourTilesWithClearCorners) {
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    bmp_file::Picture p;
    ASSERT_TRUE(ReadPng(IconDir() + PngName(size), &p));
    ASSERT_EQ(p.width, size);
    ASSERT_EQ(p.height, size);
    // At 16 pixels the rounded corners are about one pixel: blended, never solid.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{size - 1, 0}, std::pair{0, size - 1},
                              std::pair{size - 1, size - 1}, std::pair{size / 2, size / 2}}) {
      if (size >= 32) {
        EXPECT_EQ(Alpha(p.At(x, y)), 0u) << "(" << x << ", " << y << ") is not clear";
      }
      EXPECT_LT(Alpha(p.At(x, y)), 255u) << "(" << x << ", " << y << ")";
    }
    // Each tile's face off its sign: blue top left, brown top right, yellow bottom right, red bottom left.
    auto face = [&](int column, int row) { return p.At(column * size / 2 + size / 8, row * size / 2 + size / 8); };
    const uint32_t blue = face(0, 0), brown = face(1, 0), red = face(0, 1), yellow = face(1, 1);
    for (uint32_t c : {blue, brown, red, yellow}) EXPECT_EQ(Alpha(c), 255u);
    EXPECT_GT(Blue(blue), Red(blue) + 60);
    EXPECT_GT(Red(red), Green(red) + 60);
    EXPECT_GT(Red(yellow), 150);
    EXPECT_GT(Green(yellow), 120);
    EXPECT_LT(Red(brown) + Green(brown) + Blue(brown), Red(yellow) + Green(yellow) + Blue(yellow) - 200);
    // The rounded edges are blended through alpha, not against a colour.
    int partial = 0;
    for (uint32_t px : p.pixels) partial += Alpha(px) > 0 && Alpha(px) < 255;
    EXPECT_GT(partial, size / 2);
  }
}

TEST(IconsTest, WindowIconIsTheSamePictureWithTheKeyWhereClear) {
  bmp_file::Picture window, png;
  ASSERT_EQ(bmp_file::Read(IconDir() + "kolorundell.bmp", &window), bmp_file::ReadResult::kOk);
  ASSERT_TRUE(ReadPng(IconDir() + PngName(64), &png));
  ASSERT_EQ(window.width, 64);
  ASSERT_EQ(window.height, 64);
  ASSERT_EQ(window.pixels.size(), png.pixels.size());
  for (size_t i = 0; i < png.pixels.size(); ++i) {
    if (Alpha(png.pixels[i]) == 0) {
      ASSERT_EQ(window.pixels[i], 0x00FF00FFu) << "clear pixel " << i << " is not the key with alpha 0";
    } else {
      ASSERT_EQ(window.pixels[i], png.pixels[i]) << "pixel " << i;
    }
  }
}

TEST(IconsTest, EveryRunWritesTheSameBytes) {
  const std::string dir = test_support::TempDir();
  // Built up piece by piece: GCC 12 warns falsely about one long chain of string additions.
  std::string command = "\"";
  command += test_support::BinaryDir() + "/kolorundell-assets\" \"" + dir + "IMG\" \"" + dir + "icons\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> names = {"kolorundell.bmp"};
  for (int size : kSizes) names.push_back(PngName(size));
  for (const auto& name : names) {
    const std::vector<char> built = ReadAll(IconDir() + name);
    EXPECT_FALSE(built.empty()) << name;
    EXPECT_TRUE(built == ReadAll(dir + "icons/" + name)) << name << " differs between two runs";
  }
}

}  // namespace
