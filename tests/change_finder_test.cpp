// The change finder: which rectangles of a frame differ from the frame last shown.
#include "media/platform/sdl/change_finder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace present {

void PrintTo(const Area& a, std::ostream* out) { *out << "{" << a.x << "," << a.y << " " << a.w << "x" << a.h << "}"; }

namespace {

struct Frame {
  int width, height;
  std::vector<uint16_t> px;
  Frame(int w, int h, uint16_t fill = 0) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
  uint16_t& At(int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// A frame with something on it everywhere, so that a change is not merely black against black.
Frame Busy(int w, int h) {
  Frame f(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.At(x, y) = uint16_t((x * 31 + y * 17) % 7 == 0 ? 0xF81F : (x + y) % 3);
  return f;
}

std::vector<Area> Changes(const Frame& now, const Frame& before) {
  std::vector<Area> out;
  FindChanges(now.px.data(), before.px.data(), now.width, now.height, &out);
  return out;
}

struct Case {
  const char* name;
  std::vector<Area> changed;  // rectangles whose pixels the new frame changes
  std::vector<Area> expected;
};

TEST(FindChanges, GivesTheExactRectanglesOfWhatDiffers) {
  const Case cases[] = {
      {"identical frames", {}, {}},
      {"one pixel at each corner",
       {{0, 0, 1, 1}, {799, 0, 1, 1}, {0, 599, 1, 1}, {799, 599, 1, 1}},
       {{0, 0, 1, 1}, {799, 0, 1, 1}, {0, 599, 1, 1}, {799, 599, 1, 1}}},
      {"one whole row", {{0, 300, 800, 1}}, {{0, 300, 800, 1}}},
      {"one row, in two neighbouring tiles", {{100, 7, 1, 1}, {110, 7, 1, 1}, {115, 7, 1, 1}}, {{100, 7, 16, 1}}},
      {"everywhere", {{0, 0, 800, 600}}, {{0, 0, 800, 600}}},
      // Tiles 0 and 2 of a band, with tile 1 unchanged between them, stay two areas.
      {"two tiles apart in one band", {{3, 20, 1, 1}, {40, 25, 1, 1}}, {{3, 20, 1, 1}, {40, 25, 1, 1}}},
      // The same columns in every band are one area.
      {"a bar down the frame", {{64, 0, 16, 600}}, {{64, 0, 16, 600}}},
  };
  for (const Case& c : cases) {
    const Frame before = Busy(800, 600);
    Frame now = before;
    for (const Area& a : c.changed)
      for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) now.At(x, y) ^= 0x0841;
    EXPECT_EQ(Changes(now, before), c.expected) << c.name;
  }
}

// Any pattern of differences, on frame sizes that are not whole tiles: every differing pixel lies in
// exactly one rectangle, and each rectangle's edges touch a difference (nothing needless is sent).
TEST(FindChanges, CoversEveryDifferenceOnceAndTightly) {
  std::mt19937 random(12345);
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{37, 21}, std::pair{17, 1}, std::pair{1, 40}}) {
    for (int trial = 0; trial < 30; ++trial) {
      const Frame before = Busy(w, h);
      Frame now = before;
      const int changes = int(random() % 60);
      for (int i = 0; i < changes; ++i) {
        // Short strokes and single pixels, as lines and text make them.
        const int x0 = int(random() % unsigned(w)), y0 = int(random() % unsigned(h)), len = int(random() % 9);
        for (int k = 0; k <= len && x0 + k < w; ++k) now.At(x0 + k, std::min(h - 1, y0 + k / 3)) ^= 0xFFFF;
      }
      const std::vector<Area> areas = Changes(now, before);
      std::vector<int> cover(size_t(w) * size_t(h), 0);
      for (const Area& a : areas) {
        ASSERT_FALSE(a.Empty());
        ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w && a.y + a.h <= h);
        bool top = false, bottom = false, left = false, right = false;
        for (int y = a.y; y < a.y + a.h; ++y)
          for (int x = a.x; x < a.x + a.w; ++x) {
            ++cover[size_t(y) * size_t(w) + size_t(x)];
            const bool d = now.At(x, y) != before.px[size_t(y) * size_t(w) + size_t(x)];
            top |= d && y == a.y;
            bottom |= d && y == a.y + a.h - 1;
            left |= d && x == a.x;
            right |= d && x == a.x + a.w - 1;
          }
        EXPECT_TRUE(top && bottom && left && right) << w << "x" << h << " trial " << trial;
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t i = size_t(y) * size_t(w) + size_t(x);
          ASSERT_LE(cover[i], 1) << "overlap at " << x << "," << y;
          if (now.px[i] != before.px[i]) {
            ASSERT_EQ(cover[i], 1) << "missed " << x << "," << y;
          }
        }
    }
  }
}

}  // namespace
}  // namespace present
