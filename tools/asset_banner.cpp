// The title banner: "Kolorundell" in bevelled letters of the four tile colours, drawn from a
// stroke alphabet of our own.
#include "tools/asset_banner.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/asset_geometry.h"
#include "tools/asset_tiles.h"

namespace assets {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Letter metrics in pixels. Strokes are round-capped lines and arcs of one width; their centre
// lines run between kBottom and kXHeight (small letters) or kAscender (K, l, d).
constexpr double kHalfWidth = 6.0;
constexpr double kBottom = kHalfWidth;
constexpr double kXHeight = 44 - kHalfWidth;
constexpr double kAscender = 64 - kHalfWidth;
constexpr double kRound = (kXHeight - kBottom) / 2;  // radius of the bowls
constexpr double kMid = kBottom + kRound;
constexpr double kGap = 5.0;     // space between letters
constexpr double kDepth = 4.0;   // how far the letters' sides reach down and right
constexpr double kRim = 3.6;     // width of the rounded rim of each stroke

// Glyph coordinates: x to the right from the letter's left edge, y up from the baseline.
struct Stroke {
  bool arc;
  Vec2 a, b;         // segment ends
  Vec2 centre;       // arc
  double radius, a0, a1;
};

Stroke Line(double x0, double y0, double x1, double y1) { return {false, {x0, y0}, {x1, y1}, {}, 0, 0, 0}; }
Stroke Arc(double cx, double cy, double r, double fromDeg, double toDeg) {
  return {true, {}, {}, {cx, cy}, r, fromDeg * kDeg, toDeg * kDeg};
}

struct Glyph {
  std::vector<Stroke> strokes;
  double width;  // outer width, stroke ends included
};

Glyph GlyphFor(char c) {
  const double left = kHalfWidth, right = kHalfWidth + 2 * kRound, cx = kHalfWidth + kRound;
  const double roundWidth = right + kHalfWidth;
  switch (c) {
    case 'K': {
      const double armFromX = left + 2.5, armFromY = 25, armToX = 36, armToY = kAscender;
      const double legX = armFromX + 0.36 * (armToX - armFromX), legY = armFromY + 0.36 * (armToY - armFromY);
      return {{Line(left, kBottom, left, kAscender), Line(armFromX, armFromY, armToX, armToY),
               Line(legX, legY, 37, kBottom)},
              37 + kHalfWidth};
    }
    case 'o':
      return {{Arc(cx, kMid, kRound, 0, 360)}, roundWidth};
    case 'l':
      return {{Line(left, kBottom, left, kAscender)}, 2 * kHalfWidth};
    case 'r': {
      const double r = 13;
      const double endAngle = 42;
      return {{Line(left, kBottom, left, kXHeight), Arc(left + r, kXHeight - r, r, endAngle, 180)},
              left + r + r * std::cos(endAngle * kDeg) + kHalfWidth};
    }
    case 'u':
      return {{Line(left, kXHeight, left, kMid), Arc(cx, kMid, kRound, 180, 360), Line(right, kBottom, right, kXHeight)},
              roundWidth};
    case 'n':
      return {{Line(left, kBottom, left, kXHeight), Arc(cx, kMid, kRound, 0, 180), Line(right, kMid, right, kBottom)},
              roundWidth};
    case 'd':
      return {{Arc(cx, kMid, kRound, 0, 360), Line(right, kBottom, right, kAscender)}, roundWidth};
    case 'e':
      return {{Line(left, kMid, right, kMid), Arc(cx, kMid, kRound, 0, 298)}, roundWidth};
  }
  return {{}, 0};
}

// The tile colours, brown a little lighter: the tiles' dark brown would sink into the black screen
// as thin letter strokes.
Colour LetterColour(TileColour c) { return c == kBrown ? FromBytes(132, 80, 40) : TileBase(c); }

struct PlacedLetter {
  Glyph glyph;
  double x;  // left edge on the banner
  Colour colour;
};

// Distance from p (glyph coordinates) to the letter's centre lines, and the nearest point on them.
double SkeletonDistance(const Glyph& g, Vec2 p, Vec2* nearest) {
  double best = 1e30;
  for (const Stroke& s : g.strokes) {
    Vec2 q;
    const double d = s.arc ? ArcDistance(p, s.centre, s.radius, s.a0, s.a1, &q) : SegmentDistance(p, s.a, s.b, &q);
    if (d < best) {
      best = d;
      *nearest = q;
    }
  }
  return best;
}

class Banner {
 public:
  Banner() {
    const char* title = "Kolorundell";
    const TileColour cycle[] = {kBlue, kBrown, kYellow, kRed};
    double width = 0;
    int i = 0;
    for (const char* c = title; *c; ++c, ++i) {
      Glyph g = GlyphFor(*c);
      letters_.push_back({g, width, LetterColour(cycle[i % 4])});
      width += g.width + kGap;
    }
    width -= kGap;
    const double left = std::floor((kBannerWidth - (width + kDepth)) / 2);
    for (PlacedLetter& l : letters_) l.x += left;
    baseline_ = std::floor((kBannerHeight + (kAscender + kHalfWidth) - kDepth) / 2);
  }

  Sample At(double x, double y) const {
    // The letter faces first; where no face is, the letters' sides, which lie below and right of them.
    const PlacedLetter* best = nullptr;
    double bestDistance = 1e30;
    Vec2 bestNearest, bestPoint;
    for (const PlacedLetter& l : letters_) {
      if (x < l.x - 2 * kHalfWidth || x > l.x + l.glyph.width + 2 * kHalfWidth) continue;
      const Vec2 p{x - l.x, baseline_ - y};
      Vec2 q;
      const double d = SkeletonDistance(l.glyph, p, &q);
      if (d < bestDistance) {
        bestDistance = d;
        best = &l;
        bestNearest = q;
        bestPoint = p;
      }
    }
    if (best && bestDistance <= kHalfWidth) return {Face(*best, bestPoint, bestNearest, bestDistance), true};
    for (double o = 0.5; o <= kDepth; o += 0.5) {
      for (const PlacedLetter& l : letters_) {
        if (x - o < l.x - kHalfWidth || x - o > l.x + l.glyph.width + kHalfWidth) continue;
        Vec2 q;
        if (SkeletonDistance(l.glyph, {x - o - l.x, baseline_ - (y - o)}, &q) <= kHalfWidth)
          return {Scale(l.colour, 0.5 - 0.06 * o), true};
      }
    }
    return {};
  }

 private:
  Colour Face(const PlacedLetter& l, Vec2 p, Vec2 nearest, double distance) const {
    // Lighter at the top of the letter, like the tiles' sheen.
    const double sheen = 1.07 - 0.14 * std::clamp(1 - p.y / (kAscender + kHalfWidth), 0.0, 1.0);
    const double rimStart = kHalfWidth - kRim;
    if (distance <= rimStart || distance <= 1e-9) return Lit(l.colour, sheen);
    const Vec2 u = (p - nearest) * (1 / distance);
    const double t = (distance - rimStart) / kRim;
    return Lit(l.colour, Lighting({u.x, -u.y}, 0.25 + 0.7 * t * t) * sheen);
  }

  std::vector<PlacedLetter> letters_;
  double baseline_ = 0;
};

}  // namespace

Canvas PaintBanner() {
  const Banner banner;
  Canvas c(kBannerWidth, kBannerHeight);
  c.Render(4, [&](double x, double y) { return banner.At(x, y); });
  return c;
}

}  // namespace assets
