// The sharp scaler: the picture's place on the screen, whole-number scales as exact blocks, even
// pixels with one blended seam pixel at the scales of 1280 x 1024 and 1920 x 1080, and area averages
// on screens smaller than the frame.
#include "media/platform/sdl/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace present {
namespace {

constexpr int kW = 800, kH = 600;

struct Screen {
  int width, height;
  std::vector<uint32_t> px;
  Screen(int w, int h, uint32_t fill) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
  uint32_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// Draws the whole picture of `frame` onto a screen filled with `fill`.
Screen Scale(const std::vector<uint16_t>& frame, int w, int h, uint32_t fill = 0xDEADBEEF) {
  SharpScaler scaler;
  scaler.Configure(kW, kH, w, h);
  Screen s(w, h, fill);
  scaler.Draw(frame.data(), scaler.Picture(), s.px.data(), size_t(w) * sizeof(uint32_t));
  return s;
}

std::string Hex(uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%06X", c);
  return b;
}

TEST(Rgb565ToXrgb, WidensEachFieldByRepeatingItsTopBits) {
  EXPECT_EQ(Rgb565ToXrgb(0x0000), 0x000000u);
  EXPECT_EQ(Rgb565ToXrgb(0xFFFF), 0xFFFFFFu);
  EXPECT_EQ(Rgb565ToXrgb(0xF81F), 0xFF00FFu);
  EXPECT_EQ(Rgb565ToXrgb(0x8410), 0x848284u);
  EXPECT_EQ(Rgb565ToXrgb(0x07E0), 0x00FF00u);
}

TEST(SharpScaler, PlacesThePictureAsLargeAsFitsAndCentred) {
  struct Case {
    int w, h;
    Area picture;
  };
  for (const Case& c : {Case{800, 600, {0, 0, 800, 600}}, Case{1280, 1024, {0, 32, 1280, 960}},
                        Case{1920, 1080, {240, 0, 1440, 1080}}, Case{1600, 1300, {0, 50, 1600, 1200}},
                        Case{1700, 1300, {0, 12, 1700, 1275}},
                        Case{1000, 600, {100, 0, 800, 600}}}) {
    SharpScaler scaler;
    scaler.Configure(kW, kH, c.w, c.h);
    EXPECT_EQ(scaler.Picture(), c.picture) << c.w << "x" << c.h;
  }
}

TEST(SharpScaler, WholeNumberScalesShowEachPixelAsAnExactBlockAndLeaveTheBars) {
  std::mt19937 random(7);
  std::vector<uint16_t> frame(size_t(kW) * kH);
  for (uint16_t& p : frame) p = uint16_t(random());
  struct Case {
    int w, h, k, ox, oy;
  };
  for (const Case& c : {Case{800, 600, 1, 0, 0}, Case{800, 650, 1, 0, 25}, Case{900, 600, 1, 50, 0},
                        Case{1600, 1200, 2, 0, 0}, Case{2400, 1800, 3, 0, 0}, Case{1600, 1300, 2, 0, 50}}) {
    const Screen s = Scale(frame, c.w, c.h);
    int wrong = 0, barsTouched = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int fx = x - c.ox, fy = y - c.oy;
        if (fx < 0 || fy < 0 || fx >= kW * c.k || fy >= kH * c.k) {
          barsTouched += s.At(x, y) != 0xDEADBEEF;
          continue;
        }
        wrong += s.At(x, y) != Rgb565ToXrgb(frame[size_t(fy / c.k) * kW + size_t(fx / c.k)]);
      }
    EXPECT_EQ(wrong, 0) << "x" << c.k << " on " << c.w << "x" << c.h;
    EXPECT_EQ(barsTouched, 0) << "x" << c.k << " on " << c.w << "x" << c.h;
  }
}

// Five frame columns (or rows) in red, green, blue, white and black, repeated. At 1.6 each becomes 1.6
// screen pixels: five frame pixels are eight screen pixels, and a screen pixel that two frame pixels
// share is mixed by their shares (60/40, 20/80, 80/20, 40/60). At 1.8 five are nine.
struct SeamCase {
  int w, h;
  std::vector<uint32_t> period;
};

const SeamCase kSeamCases[] = {
    {1280, 1024, {0xFF0000, 0x996600, 0x00FF00, 0x0033CC, 0x3333FF, 0xFFFFFF, 0x666666, 0x000000}},
    {1920, 1080, {0xFF0000, 0xCC3300, 0x00FF00, 0x009966, 0x0000FF, 0x9999FF, 0xFFFFFF, 0x333333, 0x000000}},
};
constexpr uint16_t kStripes[5] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000};

TEST(SharpScaler, OtherScalesGiveEveryPixelTheSameWidthAndBlendOnlyTheSeam) {
  for (const SeamCase& c : kSeamCases) {
    std::vector<uint16_t> columns(size_t(kW) * kH), rows(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        columns[size_t(y) * kW + size_t(x)] = kStripes[x % 5];
        rows[size_t(y) * kW + size_t(x)] = kStripes[y % 5];
      }
    const Screen byColumn = Scale(columns, c.w, c.h), byRow = Scale(rows, c.w, c.h);
    SharpScaler scaler;
    scaler.Configure(kW, kH, c.w, c.h);
    const Area p = scaler.Picture();
    const size_t n = c.period.size();
    int wrongColumns = 0, wrongRows = 0;
    std::string first;
    for (int y = p.y; y < p.y + p.h; y += 7)
      for (int x = p.x; x < p.x + p.w; ++x) {
        const uint32_t want = c.period[size_t(x - p.x) % n], got = byColumn.At(x, y);
        if (got != want && wrongColumns++ == 0) first = std::to_string(x) + ": " + Hex(got) + " not " + Hex(want);
      }
    for (int x = p.x; x < p.x + p.w; x += 7)
      for (int y = p.y; y < p.y + p.h; ++y) wrongRows += byRow.At(x, y) != c.period[size_t(y - p.y) % n];
    EXPECT_EQ(wrongColumns, 0) << c.w << "x" << c.h << ", first at column " << first;
    EXPECT_EQ(wrongRows, 0) << c.w << "x" << c.h;
  }
}

// Uniform squares (as the tiles are) keep their exact colour wherever a screen pixel lies wholly
// inside one: here every screen pixel whose middle is a frame pixel or more from a square's edge.
TEST(SharpScaler, UniformSquaresKeepTheirExactColourInside) {
  std::vector<uint16_t> frame(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) frame[size_t(y) * kW + size_t(x)] = uint16_t(0x1234 + 0x0841 * ((x / 50) + 16 * (y / 50)));
  for (const auto& [w, h] : {std::pair{1280, 1024}, std::pair{1920, 1080}, std::pair{1600, 1200}}) {
    const Screen s = Scale(frame, w, h);
    SharpScaler scaler;
    scaler.Configure(kW, kH, w, h);
    const Area p = scaler.Picture();
    const double scale = double(p.w) / kW;
    int inside = 0, wrong = 0;
    for (int y = p.y; y < p.y + p.h; ++y)
      for (int x = p.x; x < p.x + p.w; ++x) {
        const double fx = (x - p.x + 0.5) / scale, fy = (y - p.y + 0.5) / scale;
        const double ex = std::fmod(fx, 50.0), ey = std::fmod(fy, 50.0);
        if (ex < 1 || ex > 49 || ey < 1 || ey > 49) continue;
        ++inside;
        wrong += s.At(x, y) != Rgb565ToXrgb(frame[size_t(fy) * kW + size_t(fx)]);
      }
    EXPECT_GT(inside, p.w * p.h * 8 / 10);
    EXPECT_EQ(wrong, 0) << w << "x" << h;
  }
}

// The screen pixels that a changed frame pixel reaches: its own and the seam pixels it shares.
TEST(SharpScaler, ScreenAreaOfAFramePixelTakesInItsSeams) {
  struct Case {
    int w, h;
    Area frame, screen;
  };
  const Case cases[] = {
      {800, 600, {10, 20, 3, 1}, {10, 20, 3, 1}},
      {1600, 1200, {10, 20, 3, 1}, {20, 40, 6, 2}},
      // At 1.6: frame pixel 0 is screen 0 and half of 1; 1 is part of 1, all of 2, part of 3; 2 is
      // parts of 3 and 4. The picture starts 32 rows down.
      {1280, 1024, {0, 0, 1, 1}, {0, 32, 2, 2}},
      {1280, 1024, {1, 1, 1, 1}, {1, 33, 3, 3}},
      {1280, 1024, {2, 2, 1, 1}, {3, 35, 2, 2}},
      {1280, 1024, {799, 599, 1, 1}, {1278, 990, 2, 2}},
      // At 1.8 the picture starts 240 columns in.
      {1920, 1080, {1, 0, 2, 1}, {241, 0, 5, 2}},
  };
  for (const Case& c : cases) {
    SharpScaler scaler;
    scaler.Configure(kW, kH, c.w, c.h);
    EXPECT_EQ(scaler.ScreenAreaOf(c.frame), c.screen) << c.w << "x" << c.h;
  }
}

// Below a scale of 1: a plain box filter in floating point. The screen pixel (x, y) of the picture
// covers the frame's square [x / scale, (x + 1) / scale) x [y / scale, (y + 1) / scale); its colour is
// the mean of the frame's widened colours over that square, each pixel by the area it has in it.
uint32_t BoxFilterReference(const std::vector<uint16_t>& frame, double scale, int x, int y) {
  const double x0 = x / scale, x1 = (x + 1) / scale, y0 = y / scale, y1 = (y + 1) / scale;
  double sum[3] = {0, 0, 0}, area = 0;
  for (int fy = int(y0); fy < kH && fy < y1; ++fy)
    for (int fx = int(x0); fx < kW && fx < x1; ++fx) {
      const double a = (std::min(x1, fx + 1.0) - std::max(x0, double(fx))) *
                       (std::min(y1, fy + 1.0) - std::max(y0, double(fy)));
      if (a <= 0) continue;
      const uint32_t c = Rgb565ToXrgb(frame[size_t(fy) * kW + size_t(fx)]);
      sum[0] += a * (c >> 16 & 0xFF);
      sum[1] += a * (c >> 8 & 0xFF);
      sum[2] += a * (c & 0xFF);
      area += a;
    }
  uint32_t out = 0;
  for (double v : sum) out = out << 8 | uint32_t(std::lround(v / area));
  return out;
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}

struct SmallScreen {
  int w, h;
  Area picture;
};
const SmallScreen kSmallScreens[] = {
    {400, 300, {0, 0, 400, 300}},   {640, 480, {0, 0, 640, 480}},   {500, 300, {50, 0, 400, 300}},
    {533, 420, {0, 10, 533, 399}},  {799, 599, {0, 0, 798, 599}},   {123, 97, {0, 2, 123, 92}},
};

// Random pixels, one-pixel lines in both directions and a small text-like pattern: every kind of detail
// a box filter must average rather than drop or pick.
std::vector<uint16_t> DetailedFrame() {
  std::mt19937 random(11);
  std::vector<uint16_t> frame(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint16_t& p = frame[size_t(y) * kW + size_t(x)];
      if (y < 200) p = uint16_t(random());
      else if (y < 400) p = (x % 7 == 0 || y % 5 == 0) ? 0xFFE0 : 0x0000;
      else p = ((x / 3 + y / 2) % 4 == 0) ? 0xFFFF : 0x001F;
    }
  return frame;
}

TEST(SharpScaler, BelowAScaleOfOneEachScreenPixelIsTheAverageOfTheFramePixelsItCovers) {
  const std::vector<uint16_t> frame = DetailedFrame();
  for (const SmallScreen& c : kSmallScreens) {
    SharpScaler scaler;
    scaler.Configure(kW, kH, c.w, c.h);
    ASSERT_EQ(scaler.Picture(), c.picture) << c.w << "x" << c.h;
    const Screen s = Scale(frame, c.w, c.h);
    const double scale = std::min(double(c.w) / kW, double(c.h) / kH);
    int off = 0, exact = 0, barsTouched = 0;
    std::string first;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int px = x - c.picture.x, py = y - c.picture.y;
        if (px < 0 || py < 0 || px >= c.picture.w || py >= c.picture.h) {
          barsTouched += s.At(x, y) != 0xDEADBEEF;
          continue;
        }
        const uint32_t want = BoxFilterReference(frame, scale, px, py), got = s.At(x, y);
        // The reference rounds a mean computed in floating point; a mean that lies on a half can round
        // either way there.
        if (ChannelDistance(got, want) > 1 && off++ == 0)
          first = std::to_string(x) + "," + std::to_string(y) + ": " + Hex(got) + " not " + Hex(want);
        exact += got == want;
      }
    EXPECT_EQ(off, 0) << c.w << "x" << c.h << ", first at " << first;
    EXPECT_GT(exact, c.picture.w * c.picture.h * 99 / 100) << c.w << "x" << c.h;
    EXPECT_EQ(barsTouched, 0) << c.w << "x" << c.h;
  }
}

// A change of a few frame pixels reaches only the screen pixels ScreenAreaOf names, however the
// footprints of the screen pixels overlap; a redraw of that area alone gives the whole picture. Above
// a scale of 1 a row is scaled for just the area's columns: its first and last, the seams at its edges
// and the frame's last column must come out as in the whole picture.
TEST(SharpScaler, TheScreenAreaOfAChangeHoldsAllItReachesAndDrawnAloneGivesTheWholePicture) {
  const std::vector<uint16_t> frame = DetailedFrame();
  const Area changes[] = {{0, 0, 1, 1},     {1, 1, 1, 1},     {399, 299, 3, 2}, {797, 598, 3, 2},
                          {100, 250, 240, 24}, {0, 0, 800, 1},  {0, 599, 800, 1}, {798, 0, 2, 600},
                          {0, 0, 1, 600},   {331, 562, 120, 11}};
  std::vector<SmallScreen> screens(std::begin(kSmallScreens), std::end(kSmallScreens));
  // Above 1: exactly 1, a hair above (a seam in nearly every column), the game's usual scales and a
  // whole multiple.
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{801, 601}, std::pair{1280, 1024}, std::pair{1920, 1080},
                             std::pair{1700, 1300}, std::pair{1600, 1200}})
    screens.push_back({w, h, {}});
  for (const SmallScreen& c : screens)
    for (const Area& change : changes) {
      std::vector<uint16_t> changed = frame;
      for (int y = change.y; y < change.y + change.h; ++y)
        for (int x = change.x; x < change.x + change.w; ++x) changed[size_t(y) * kW + size_t(x)] ^= 0xFFFF;
      SharpScaler scaler;
      scaler.Configure(kW, kH, c.w, c.h);
      Screen partly = Scale(frame, c.w, c.h);
      const Area reach = scaler.ScreenAreaOf(change);
      scaler.Draw(changed.data(), reach, partly.px.data(), size_t(c.w) * sizeof(uint32_t));
      const Screen whole = Scale(changed, c.w, c.h);
      int wrong = 0;
      for (size_t i = 0; i < whole.px.size(); ++i) wrong += whole.px[i] != partly.px[i];
      EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " change at " << change.x << "," << change.y;
    }
}

// Rows scaled with AVX2's gathers and without give the same picture, at every kind of scale above 1,
// for areas of any width and place, up to the picture's right edge.
TEST(SharpScaler, WithAndWithoutGathersTheSamePicture) {
  std::mt19937 random(5);
  std::vector<uint16_t> frame(size_t(kW) * kH);
  for (uint16_t& p : frame) p = uint16_t(random());
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{801, 601}, std::pair{1280, 1024}, std::pair{1920, 1080},
                             std::pair{1700, 1300}, std::pair{3840, 2160}}) {
    SharpScaler gathered, plain;
    gathered.Configure(kW, kH, w, h);
    plain.Configure(kW, kH, w, h);
    plain.SetWithoutGathers(true);
    const Area picture = plain.Picture();
    std::vector<Area> areas = {picture, {picture.x + picture.w - 3, picture.y, 3, 5}, {picture.x, picture.y, 1, 1}};
    for (int i = 0; i < 40; ++i) {
      const int x = picture.x + int(random() % uint32_t(picture.w)), y = picture.y + int(random() % uint32_t(picture.h));
      areas.push_back({x, y, 1 + int(random() % uint32_t(picture.x + picture.w - x)), 1 + int(random() % 30)});
    }
    // Both screens get the same draws: they stay equal, and outside the area drawn nothing changes.
    std::vector<uint32_t> withGathers(size_t(w) * size_t(h), 0x01020304), without = withGathers;
    for (const Area& a : areas) {
      gathered.Draw(frame.data(), a, withGathers.data(), size_t(w) * sizeof(uint32_t));
      plain.Draw(frame.data(), a, without.data(), size_t(w) * sizeof(uint32_t));
      int wrong = 0;
      for (int y = a.y; y < std::min(a.y + a.h, h); ++y)
        for (int x = a.x; x < std::min(a.x + a.w, w); ++x)
          wrong += withGathers[size_t(y) * size_t(w) + size_t(x)] != without[size_t(y) * size_t(w) + size_t(x)];
      EXPECT_EQ(wrong, 0) << w << "x" << h << " area " << a.x << "," << a.y << " " << a.w << "x" << a.h;
    }
    EXPECT_TRUE(withGathers == without) << w << "x" << h;
  }
}

}  // namespace

void PrintTo(const Area& a, std::ostream* out) { *out << "{" << a.x << "," << a.y << " " << a.w << "x" << a.h << "}"; }

}  // namespace present
