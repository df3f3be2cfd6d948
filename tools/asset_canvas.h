// Pixel canvases for the generated pictures: the sprites' colour-over-black and the icons' alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "media/formats/bmp_file.h"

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

// A rendered picture: each pixel's summed colour and how many of its sample points were covered.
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

  // As a sprite: opaque colours or the transparent key (255, 0, 255). Partly covered pixels are
  // blended against black, the colour of the screen behind every sprite, so no edge pixel drifts
  // towards the key.
  bmp_file::Picture Keyed() const;
  // The 24-bit BMP file of Keyed().
  std::vector<uint8_t> EncodeBmp() const;
  // As an icon: the colour of the covered points, their share of the pixel as alpha. Uncovered
  // pixels are the key with alpha 0, so a reader that knows only the key sees them clear too.
  bmp_file::Picture WithAlpha() const;

 private:
  void Put(int x, int y, int hits, int samples, const Colour& sum);

  struct Coverage {
    Colour sum;
    int hits = 0, samples = 1;
  };
  int width_, height_;
  std::vector<Coverage> pixels_;  // top row first
};

}  // namespace assets
