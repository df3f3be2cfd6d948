// Pixel canvases for the generated pictures: colour-over-black composition and 24-bit BMP encoding.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

struct Colour {
  double r = 0, g = 0, b = 0;  // 0..1, sRGB-encoded
};

Colour Mix(const Colour& a, const Colour& b, double t);
Colour Scale(const Colour& c, double k);
Colour FromBytes(int r, int g, int b);

// One sample of a picture: a colour and how much of the pixel it covers.
struct Sample {
  Colour colour;
  bool covered = false;
};

// A picture whose pixels are either opaque colours or the transparent key (255, 0, 255).
// Partly covered pixels are blended against black, the colour of the screen behind every sprite,
// so no edge pixel drifts towards the key.
class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Fills every pixel from `shader`, called on an n x n grid of points inside each pixel
  // (pixel (x, y) spans x..x+1, y..y+1). Pixels none of whose points are covered become the key.
  template <typename Shader>
  void Render(int n, Shader&& shader) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        Colour sum;
        int hits = 0;
        for (int j = 0; j < n; ++j)
          for (int i = 0; i < n; ++i) {
            const Sample s = shader(x + (i + 0.5) / n, y + (j + 0.5) / n);
            if (!s.covered) continue;
            sum.r += s.colour.r;
            sum.g += s.colour.g;
            sum.b += s.colour.b;
            ++hits;
          }
        Put(x, y, hits, n * n, sum);
      }
  }

  // The uncompressed bottom-up 24-bit BMP file of the picture.
  std::vector<uint8_t> EncodeBmp() const;

 private:
  void Put(int x, int y, int hits, int samples, const Colour& sum);

  int width_, height_;
  std::vector<uint8_t> rgb_;  // top row first, r g b per pixel
};

}  // namespace assets
