// Averages of the sample points of each pixel, as sprite and as icon.
#include "tools/asset_canvas.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

constexpr uint32_t kKey = 0xFFFF00FF;  // opaque (255, 0, 255)

// Clamping comes first because shading can push a channel past 1; a mean of 0.25 gives 63.75 and
// rounds to 64.
uint8_t ToByte(double v) {
  const double c = std::clamp(v, 0.0, 1.0);
  return static_cast<uint8_t>(std::lround(c * 255.0));
}

// 0xAARRGGBB of a sum of `count` colours' mean.
uint32_t Pack(const Colour& sum, int count, uint8_t alpha) {
  // Alpha is widened before the shift, since a promoted signed int would overflow from 128 up.
  return uint32_t(alpha) << 24 | uint32_t(ToByte(sum.r / count)) << 16 | uint32_t(ToByte(sum.g / count)) << 8 |
         ToByte(sum.b / count);
}

}  // namespace

Colour Mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

Colour FromBytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// Each pixel starts with no hits and one sample, so an unrendered canvas reads as all key.
Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}

void Canvas::Put(int x, int y, int hits, int samples, const Colour& sum) {
  pixels_[size_t(y) * width_ + x] = {sum, hits, samples};
}

bmp_file::Picture Canvas::Keyed() const {
  bmp_file::Picture p{width_, height_, std::vector<uint32_t>(pixels_.size(), kKey)};
  for (size_t i = 0; i < pixels_.size(); ++i) {
    // With 4 of 16 points covered in white, the sum is 4 per channel and 4 / 16 gives an opaque
    // grey of 64.
    const Coverage& c = pixels_[i];
    // Averaging over all samples, the uncovered ones counting as black.
    if (c.hits > 0) p.pixels[i] = Pack(c.sum, c.samples, 0xFF);
  }
  return p;
}

std::vector<uint8_t> Canvas::EncodeBmp() const { return bmp_file::Encode(Keyed()); }

bmp_file::Picture Canvas::WithAlpha() const {
  bmp_file::Picture p{width_, height_, std::vector<uint32_t>(pixels_.size(), kKey & 0xFFFFFF)};
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Coverage& c = pixels_[i];
    // Dividing by the hits keeps the colour undarkened: the same 4 of 16 white points give 255 per
    // channel with alpha 64. The test for hits also prevents a division by zero.
    if (c.hits > 0) p.pixels[i] = Pack(c.sum, c.hits, ToByte(double(c.hits) / c.samples));
  }
  return p;
}

}  // namespace assets
