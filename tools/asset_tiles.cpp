// The four colour tiles: a bevelled plate in the colour with its own raised sign on it.
#include "tools/asset_tiles.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

// Sizes on the 50-pixel tile; smaller tiles scale them.
constexpr double kDesignSize = 50;
constexpr double kMargin = 1.0;      // keeps neighbouring tiles apart
constexpr double kCorner = 7.0;      // corner radius of the plate
constexpr double kBevel = 5.5;       // width of the plate's rounded rim
constexpr double kSignBevel = 2.6;   // width of the sign's rim

// The sign that tells the colours apart without their hue: circle, cross, triangle, diamond.
double SignDistance(TileColour colour, Vec2 p) {
  switch (colour) {
    case kBlue:
      return CircleDistance(p, {0, 0}, 11.5);
    case kBrown:
      return std::min(RoundedBoxDistance(p, {0, 0}, {13, 4.8}, 1.8),
                      RoundedBoxDistance(p, {0, 0}, {4.8, 13}, 1.8));
    case kYellow:
      return PolygonDistance(p, {{0, -12.0}, {12.6, 9.8}, {-12.6, 9.8}}) - 1.6;
    case kRed:
      return PolygonDistance(p, {{0, -12.6}, {12.6, 0}, {0, 12.6}, {-12.6, 0}}) - 1.4;
  }
  return 1e9;
}

}  // namespace

Colour TileBase(TileColour colour) {
  // Lightness keeps the colours apart for red-green colour blindness too: yellow light, red
  // medium, brown dark; blue stays apart by its hue.
  switch (colour) {
    case kBlue:
      return FromBytes(36, 96, 226);
    case kBrown:
      return FromBytes(84, 50, 24);
    case kYellow:
      return FromBytes(246, 204, 34);
    case kRed:
      return FromBytes(240, 68, 40);
  }
  return {};
}

Sample TileSample(TileColour colour, double size, Vec2 p) {
  const double k = size / kDesignSize;
  const Vec2 q = p * (1 / k);  // design coordinates
  const Vec2 centre{kDesignSize / 2, kDesignSize / 2};
  const Vec2 half{kDesignSize / 2 - kMargin, kDesignSize / 2 - kMargin};
  auto plate = [&](Vec2 v) { return RoundedBoxDistance(v, centre, half, kCorner); };
  const double dPlate = plate(q);
  if (dPlate > 0) return {};

  const Colour base = TileBase(colour);
  // A faint sheen over the face, lighter at the upper left.
  const double sheen = 1.06 - 0.12 * ((q.x + q.y) / (2 * kDesignSize));
  double light = sheen;
  Colour face = base;

  if (-dPlate < kBevel) {
    const double t = 1 + dPlate / kBevel;  // 0 where the rim starts, 1 at the edge
    light = Lighting(FieldGradient(plate, q), 0.25 + 0.7 * t * t) * sheen;
  } else {
    auto sign = [&](Vec2 v) { return SignDistance(colour, v - centre); };
    const double dSign = sign(q);
    if (dSign <= 0) {
      face = Mix(base, Colour{1, 1, 1}, colour == kYellow ? 0.30 : 0.22);
      if (-dSign < kSignBevel) {
        const double t = 1 + dSign / kSignBevel;
        light = Lighting(FieldGradient(sign, q), 0.3 + 0.65 * t) * sheen;
      }
    } else if (dSign < 1.6) {
      // The sign's foot: a thin shadow where it stands on the plate, deeper to the lower right.
      const Vec2 out = FieldGradient(sign, q);
      const double cast = std::max(0.0, (out.x + out.y) * 0.7071);
      light = sheen * (1 - 0.28 * (1 - dSign / 1.6) * (0.4 + 0.6 * cast));
    }
  }
  return {Lit(face, light), true};
}

Canvas PaintTile(TileColour colour, int size) {
  Canvas c(size, size);
  c.Render(size >= 30 ? 5 : 6, [&](double x, double y) { return TileSample(colour, size, {x, y}); });
  return c;
}

}  // namespace assets
