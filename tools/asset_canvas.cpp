// Pixel canvases for the generated pictures: colour-over-black composition and 24-bit BMP encoding.
#include "tools/asset_canvas.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

constexpr uint8_t kKeyR = 255, kKeyG = 0, kKeyB = 255;

uint8_t ToByte(double v) {
  const double c = std::clamp(v, 0.0, 1.0);
  return static_cast<uint8_t>(std::lround(c * 255.0));
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

Colour Mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

Colour FromBytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

Canvas::Canvas(int width, int height) : width_(width), height_(height), rgb_(size_t(width) * height * 3) {
  for (size_t i = 0; i < rgb_.size(); i += 3) {
    rgb_[i] = kKeyR;
    rgb_[i + 1] = kKeyG;
    rgb_[i + 2] = kKeyB;
  }
}

void Canvas::Put(int x, int y, int hits, int samples, const Colour& sum) {
  uint8_t* p = &rgb_[(size_t(y) * width_ + x) * 3];
  if (hits == 0) {
    p[0] = kKeyR;
    p[1] = kKeyG;
    p[2] = kKeyB;
    return;
  }
  // Averaging over all samples, the uncovered ones counting as black.
  p[0] = ToByte(sum.r / samples);
  p[1] = ToByte(sum.g / samples);
  p[2] = ToByte(sum.b / samples);
}

std::vector<uint8_t> Canvas::EncodeBmp() const {
  const uint32_t stride = (uint32_t(width_) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * uint32_t(height_);
  std::vector<uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutLe(out, 54 + imageSize, 4);  // file size
  PutLe(out, 0, 4);               // reserved
  PutLe(out, 54, 4);              // pixel data offset
  PutLe(out, 40, 4);              // BITMAPINFOHEADER
  PutLe(out, uint32_t(width_), 4);
  PutLe(out, uint32_t(height_), 4);  // positive: bottom row first
  PutLe(out, 1, 2);                  // planes
  PutLe(out, 24, 2);                 // bits per pixel
  PutLe(out, 0, 4);                  // BI_RGB
  PutLe(out, imageSize, 4);
  PutLe(out, 2835, 4);  // 72 dpi
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);  // colours used
  PutLe(out, 0, 4);  // important colours
  for (int y = height_ - 1; y >= 0; --y) {
    const uint8_t* row = &rgb_[size_t(y) * width_ * 3];
    for (int x = 0; x < width_; ++x) {
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3]);
    }
    for (uint32_t pad = uint32_t(width_) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace assets
