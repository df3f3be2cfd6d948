// Signed distances of the simple shapes the pictures are drawn from, and the light that shades them.
#pragma once

#include <vector>

#include "tools/asset_canvas.h"

namespace assets {

struct Vec2 {
  double x = 0, y = 0;
};

Vec2 operator+(Vec2 a, Vec2 b);
Vec2 operator-(Vec2 a, Vec2 b);
Vec2 operator*(Vec2 a, double k);
double Dot(Vec2 a, Vec2 b);
double Length(Vec2 a);

// Signed distances in pixels: negative inside, positive outside.
double RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 halfSize, double radius);
double CircleDistance(Vec2 p, Vec2 centre, double radius);
// A convex polygon whose vertices run in either direction.
double PolygonDistance(Vec2 p, const std::vector<Vec2>& vertices);
// Distance to a segment (unsigned); `nearest` receives the closest point.
double SegmentDistance(Vec2 p, Vec2 a, Vec2 b, Vec2* nearest);
// Distance to the arc of the circle (centre, radius) from angle a0 to a1 (radians, a1 > a0,
// measured the way the caller's axes turn); `nearest` receives the closest point.
double ArcDistance(Vec2 p, Vec2 centre, double radius, double a0, double a1, Vec2* nearest);

// Outward unit direction of a distance field at p, by central differences.
template <typename Field>
Vec2 FieldGradient(Field&& field, Vec2 p) {
  constexpr double e = 0.01;
  Vec2 g{field(Vec2{p.x + e, p.y}) - field(Vec2{p.x - e, p.y}),
         field(Vec2{p.x, p.y + e}) - field(Vec2{p.x, p.y - e})};
  const double len = Length(g);
  return len > 1e-12 ? g * (1.0 / len) : Vec2{0, 0};
}

// The light of every picture falls from the upper left. `outward` is the direction in which the
// surface slopes down (screen axes, y down) and `slope` how steeply: 0 flat, 1 vertical.
// The result is 1 for a flat surface, below 1 in shade and above 1 where the light catches it.
double Lighting(Vec2 outward, double slope);

// A base colour lit by `light` (from Lighting): darkened below 1, brightened towards white above.
Colour Lit(const Colour& base, double light);

}  // namespace assets
