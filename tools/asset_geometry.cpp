// Signed distances of the simple shapes the pictures are drawn from, and the light that shades them.
#include "tools/asset_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assets {

// Measures how far a point lies from a shape's edge and turns a surface's tilt into light and
// colour. TileSample takes the sign as inside or outside, passes the distance field to
// FieldGradient for an outward direction, feeds that with a slope to Lighting, and hands the light
// to Lit. The functions share no state.
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

// Measures against a box shrunk by the radius, then subtracts the radius, which rounds the
// corners. Centre (25, 25), half size 24 and radius 7: the point (25, 1) gives qx -17, qy 7, so 7
// + 0 - 7 = 0, on the edge.
double RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 halfSize, double radius) {
  const double qx = std::fabs(p.x - centre.x) - halfSize.x + radius;
  const double qy = std::fabs(p.y - centre.y) - halfSize.y + radius;
  const double outside = Length(Vec2{std::max(qx, 0.0), std::max(qy, 0.0)});
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double CircleDistance(Vec2 p, Vec2 centre, double radius) { return Length(p - centre) - radius; }

double SegmentDistance(Vec2 p, Vec2 a, Vec2 b, Vec2* nearest) {
  const Vec2 ab = b - a;
  const double len2 = Dot(ab, ab);
  // Clamping keeps the closest point between the ends; a segment of zero length uses a instead of
  // dividing by zero.
  const double t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  const Vec2 q = a + ab * t;
  if (nearest) *nearest = q;
  return Length(p - q);
}

double PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  double best = 1e30;
  bool inside = true;
  double orientation = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec2 a = v[i], b = v[(i + 1) % v.size()];
    best = std::min(best, SegmentDistance(p, a, b, nullptr));
    const Vec2 e = b - a, w = p - a;
    const double cross = e.x * w.y - e.y * w.x;
    // The first non-zero cross product sets the winding; a later one of opposite sign puts p
    // outside.
    if (orientation == 0) orientation = cross;
    if (cross * orientation < 0) inside = false;
  }
  return inside ? -best : best;
}

double ArcDistance(Vec2 p, Vec2 centre, double radius, double a0, double a1, Vec2* nearest) {
  const Vec2 d = p - centre;
  double angle = std::atan2(d.y, d.x);
  // Brings atan2's angle into [a0, a0 + one turn), so one comparison with a1 decides: a0 = 3 turns
  // -3 into about 3.28.
  constexpr double kTurn = 2 * std::numbers::pi;
  while (angle < a0) angle += kTurn;
  while (angle >= a0 + kTurn) angle -= kTurn;
  if (angle <= a1) {
    const Vec2 q = centre + Vec2{std::cos(angle), std::sin(angle)} * radius;
    if (nearest) *nearest = q;
    return Length(p - q);
  }
  const Vec2 e0 = centre + Vec2{std::cos(a0), std::sin(a0)} * radius;
  const Vec2 e1 = centre + Vec2{std::cos(a1), std::sin(a1)} * radius;
  const double d0 = Length(p - e0), d1 = Length(p - e1);
  if (nearest) *nearest = d0 <= d1 ? e0 : e1;
  return std::min(d0, d1);
}

double Lighting(Vec2 outward, double slope) {
  // Light direction towards the viewer's upper left, normalised.
  constexpr double lx = -0.55, ly = -0.70, lz = 1.0;
  const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  const double s = std::clamp(slope, 0.0, 0.97);
  const double c = std::sqrt(1 - s * s);
  const double nx = outward.x * s, ny = outward.y * s, nz = c;
  // Dividing by the flat surface's share makes flat exactly 1.
  const double diffuse = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ll) / (lz / ll);
  // A narrow glint where the surface faces the light's mirror direction.
  const double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1;
  const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  const double facing = std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl);
  const double flat = hz / hl;
  // Subtracting the flat surface's own glint keeps flat at 1.
  const double glint = std::max(0.0, std::pow(facing, 24) - std::pow(flat, 24)) * 1.2;
  return diffuse + glint;
}

// Light 1.4 mixes in 0.3 of white; shade stops at 0.18.
Colour Lit(const Colour& base, double light) {
  if (light <= 1) return Scale(base, std::max(light, 0.18));
  return Mix(base, Colour{1, 1, 1}, std::min(1.0, (light - 1) * 0.75));
}

}  // namespace assets
