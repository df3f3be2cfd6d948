// Drawing: the line rule, colours per drawing, opaque text boxes, the advancing cursor, context rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/texts.h"
#include "media/drawing.h"
#include "media/interface.h"
#include "media/platform/font/font.h"
#include "media/runtime.h"
#include "media/formats/text_encoding.h"
#include "tests/support/test_runtime.h"

namespace {

constexpr int kW = 120, kH = 80;
constexpr uint16_t kMarker = 0x001F;  // ScreenClear(0, 0, 255)

using Pixels = std::vector<std::pair<int64_t, int64_t>>;

// Classic integer Bresenham along the major axis; a tie keeps the minor coordinate.
Pixels ReferenceLine(int64_t x0, int64_t y0, int64_t dx, int64_t dy) {
  Pixels out;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy), sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  int64_t d = 2 * minor - major, p = 0, q = 0;
  for (int64_t i = 0; i < major; ++i) {
    out.push_back(xMajor ? std::pair{x0 + sx * p, y0 + sy * q} : std::pair{x0 + sx * q, y0 + sy * p});
    ++p;
    if (d > 0) {
      ++q;
      d -= 2 * major;
    }
    d += 2 * minor;
  }
  return out;
}

font::Mask MaskOf(const std::string& cp1252) {
  font::Mask m;
  EXPECT_TRUE(font::Render(text_encoding::Cp1252ToUtf8(cp1252), &m));
  return m;
}

// Coverage c of 255 mixes the channels of back (0x00BBGGRR) and front, rounded to the nearest value.
uint16_t Blend(uint32_t back, uint32_t front, uint32_t c) {
  auto channel = [&](int shift) {
    const double b = (back >> shift) & 255, f = (front >> shift) & 255;
    return uint32_t(std::lround(b + (f - b) * c / 255.0));
  };
  return uint16_t((channel(0) >> 3) << 11 | (channel(8) >> 2) << 5 | (channel(16) >> 3));
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::FreshPlatform();
    DrawInit();
    ASSERT_EQ(ScreenInit(), 1);
    ASSERT_EQ(ScreenOpen(kW, kH, 16, "test"), 1);
    ASSERT_TRUE(font::Open());
    ScreenClear(0, 0, 255);
  }

  static const std::vector<uint16_t>& Back() { return screen::ComposedBackBuffer().pixels; }
  static uint16_t At(int64_t x, int64_t y) { return Back()[size_t(y * kW + x)]; }

  static std::vector<uint16_t> WithPixels(const Pixels& pixels, uint16_t colour) {
    std::vector<uint16_t> out(kW * kH, kMarker);
    for (const auto& [x, y] : pixels)
      if (x >= 0 && x < kW && y >= 0 && y < kH) out[size_t(y * kW + x)] = colour;
    return out;
  }

  // The frame after a text box with mask m was drawn at (x, y) over `under`.
  static std::vector<uint16_t> WithText(std::vector<uint16_t> under, const font::Mask& m, int64_t x, int64_t y,
                                        uint32_t back, uint32_t front) {
    for (int r = 0; r < m.height; ++r)
      for (int c = 0; c < m.width; ++c) {
        const int64_t X = x + c, Y = y + r;
        if (X >= 0 && X < kW && Y >= 0 && Y < kH) under[size_t(Y * kW + X)] = Blend(back, front, m.coverage[size_t(r * m.width + c)]);
      }
    return under;
  }

  static void Begin() { ASSERT_NE(DrawBegin(ScreenDrawContext()), nullptr); }
};

TEST_F(DrawingTest, FortyFiveDegreeLinesLeaveOutTheirEndPoint) {
  Begin();
  DrawLine(0, 0, 50, 50);
  DrawLine(60, 70, 50, -50);
  DrawEnd();
  Pixels expected;
  for (int i = 0; i < 50; ++i) expected.push_back({i, i});
  for (int i = 0; i < 50; ++i) expected.push_back({60 + i, 70 - i});
  EXPECT_EQ(Back(), WithPixels(expected, 0x0000));
  EXPECT_EQ(At(50, 50), kMarker);
  EXPECT_EQ(At(110, 20), kMarker);
}

TEST_F(DrawingTest, LinesFollowBresenhamInEveryOctant) {
  struct Case {
    int x, y, dx, dy;
  } cases[] = {
      {10, 5, -4, 0},  {3, 2, 0, 5},    {3, 2, 0, -3},   {20, 20, 9, 4},   {20, 20, 4, 9},  {20, 20, -9, 4},
      {20, 20, -4, 9}, {20, 20, 9, -4}, {20, 20, 4, -9}, {20, 20, -9, -4}, {20, 20, -4, -9}, {0, 0, 119, 1},
      {0, 0, 2, 1},    {0, 0, 4, 1},    {5, 5, 1, 1},    {-30, -10, 200, 77}, {130, 90, -170, -60},
      {-5, 40, 300, -3}, {60, -100, 7, 300},
  };
  for (const Case& c : cases) {
    ScreenClear(0, 0, 255);
    Begin();
    DrawFrontColor(255, 255, 255);
    DrawLine(c.x, c.y, c.dx, c.dy);
    DrawEnd();
    EXPECT_EQ(Back(), WithPixels(ReferenceLine(c.x, c.y, c.dx, c.dy), 0xFFFF))
        << "(" << c.x << ", " << c.y << ") by (" << c.dx << ", " << c.dy << ")";
  }
}

TEST_F(DrawingTest, LinesFromFarAwayDrawOnlyTheirVisiblePart) {
  Begin();
  DrawFrontColor(255, 255, 255);
  DrawLine(-1000000000, -1000000000, 2000000000, 2000000000);
  DrawLine(-2000000000, 5, INT_MAX, 0);
  DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // ends at (-1, -1)
  DrawLine(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  DrawLine(INT_MAX, 0, INT_MIN, 0);  // ends at x = -1 on row 0
  DrawEnd();
  Pixels expected;
  for (int i = 0; i < kH; ++i) expected.push_back({i, i});
  for (int x = 0; x < kW; ++x) expected.push_back({x, 5});
  for (int x = 0; x < kW; ++x) expected.push_back({x, 0});
  EXPECT_EQ(Back(), WithPixels(expected, 0xFFFF));

  // A shallow line over four billion columns rises 40 rows; the screen's columns are steps 2e9 to
  // 2e9 + 119 of it, which all lie on row 37 (2e9 * 40 / (2^31 - 1) is 37.25).
  ScreenClear(0, 0, 255);
  Begin();
  DrawLine(INT_MIN, -100, -1, 250);
  DrawLine(-2000000000, 0, INT_MAX, 40);
  DrawEnd();
  Pixels far;
  for (int64_t x = 0; x < kW; ++x) far.push_back({x, 37});
  EXPECT_EQ(Back(), WithPixels(far, 0x0000));
}

// A line cut by a rectangle, as the frame record draws it into each changed area: exactly the pixels
// of the whole line that lie inside, for lines in every octant and rectangles that cut them on every
// side, including ones that hold none of them.
TEST(PlotLine, ACutLineDrawsExactlyItsPixelsInsideTheRectangle) {
  std::mt19937 random(31);
  const auto below = [&](int n) { return int(random() % uint32_t(n)); };
  for (int trial = 0; trial < 400; ++trial) {
    const int64_t x0 = below(kW + 40) - 20, y0 = below(kH + 40) - 20;
    const int64_t dx = below(121) - 60, dy = below(121) - 60;
    const PixelArea clip = trial % 7 == 0 ? PixelArea{0, 0, kW, kH}
                                          : PixelArea{below(kW), below(kH), 1 + below(40), 1 + below(30)};
    Surface s;
    s.width = kW;
    s.height = kH;
    s.pixels.assign(size_t(kW) * kH, kMarker);
    drawing::PlotLine(s, x0, y0, dx, dy, 0xFFFF, clip);
    std::vector<uint16_t> expected(size_t(kW) * kH, kMarker);
    for (const auto& [x, y] : ReferenceLine(x0, y0, dx, dy))
      if (x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h && x < kW && y < kH)
        expected[size_t(y * kW + x)] = 0xFFFF;
    ASSERT_EQ(s.pixels, expected) << "line (" << x0 << "," << y0 << ") by (" << dx << "," << dy << ") in {"
                                  << clip.x << "," << clip.y << " " << clip.w << "x" << clip.h << "}";
  }
}

TEST_F(DrawingTest, ALineOfLengthZeroDrawsNothingAndLeavesTheCursorThere) {
  Begin();
  DrawBackColor(0, 0, 0);
  DrawLine(30, 40, 0, 0);
  EXPECT_EQ(Back(), std::vector<uint16_t>(kW * kH, kMarker));
  DrawString("x");
  DrawEnd();
  const font::Mask m = MaskOf("x");
  EXPECT_EQ(Back(), WithText(std::vector<uint16_t>(kW * kH, kMarker), m, 30, 40, 0x000000, 0x000000));
}

TEST_F(DrawingTest, ColoursBelongToOneDrawing) {
  DrawFrontColor(255, 0, 0);  // no drawing begun: forgotten
  Begin();
  DrawLine(0, 0, 3, 0);
  DrawFrontColor(255, 0, 0);
  DrawLine(0, 1, 3, 0);
  DrawLineColor(0, 2, 3, 0, 0x00FF0000);  // blue in the third byte
  DrawEnd();
  Begin();
  DrawLine(0, 3, 3, 0);
  DrawEnd();
  EXPECT_EQ(At(0, 0), 0x0000);
  EXPECT_EQ(At(2, 1), 0xF800);
  EXPECT_EQ(At(1, 2), 0x001F);
  EXPECT_EQ(At(0, 3), 0x0000);
  DrawLine(0, 4, 3, 0);  // after DrawEnd: nothing
  EXPECT_EQ(At(0, 4), kMarker);
}

TEST_F(DrawingTest, TextStandsOnAWhiteBoxUntilTheBackColourIsSet) {
  const font::Mask m = MaskOf("Hi");
  ASSERT_GT(m.width, 0);
  EXPECT_EQ(m.height, font::CellHeight());
  Begin();
  DrawMoveTo(10, 20);
  DrawString("Hi");
  DrawEnd();
  const std::vector<uint16_t> white = WithText(std::vector<uint16_t>(kW * kH, kMarker), m, 10, 20, 0xFFFFFF, 0);
  EXPECT_EQ(Back(), white);
  EXPECT_EQ(At(10, 20), 0xFFFF);  // the box's corner: no ink there
  EXPECT_EQ(At(10 + m.width, 20), kMarker);
  EXPECT_EQ(At(10, 20 + m.height), kMarker);

  Begin();
  DrawBackColor(0, 0, 0);
  DrawFrontColor(255, 255, 0);
  DrawMoveTo(10, 50);
  DrawString("Hi");
  DrawEnd();
  EXPECT_EQ(Back(), WithText(white, m, 10, 50, 0x000000, 0x00FFFF));
  bool inked = false;
  for (uint16_t p : Back()) inked = inked || p == 0xFFE0;
  EXPECT_TRUE(inked);
}

TEST_F(DrawingTest, GlyphEdgesAreShadesBetweenTheBoxAndTheInk) {
  // Black text on the white box, and yellow text on a black box, where the glyphs cover c of 255.
  const struct {
    uint8_t coverage;
    uint16_t blackOnWhite, yellowOnBlack;
  } kShades[] = {{0, 0xFFFF, 0x0000},   {32, 0xDEFB, 0x2100},  {51, 0xCE79, 0x3180},  {64, 0xBDF7, 0x4200},
                 {96, 0x9CF3, 0x6300},  {128, 0x7BEF, 0x8400}, {160, 0x5AEB, 0xA500}, {192, 0x39E7, 0xC600},
                 {224, 0x18E3, 0xE700}, {255, 0x0000, 0xFFE0}};
  const font::Mask m = MaskOf("Wg@");
  ASSERT_LE(m.height * 2, kH);
  Begin();
  DrawString("Wg@");
  DrawBackColor(0, 0, 0);
  DrawFrontColor(255, 255, 0);
  DrawMoveTo(0, m.height);
  DrawString("Wg@");
  DrawEnd();
  int found = 0;
  for (const auto& s : kShades) {
    const auto at = std::find(m.coverage.begin(), m.coverage.end(), s.coverage);
    if (at == m.coverage.end()) continue;
    ++found;
    const int64_t i = at - m.coverage.begin(), x = i % m.width, y = i / m.width;
    EXPECT_EQ(At(x, y), s.blackOnWhite) << int(s.coverage);
    EXPECT_EQ(At(x, m.height + y), s.yellowOnBlack) << int(s.coverage);
  }
  EXPECT_GE(found, 3);  // the box, the ink and at least one shade between
}

TEST_F(DrawingTest, TwoTextsInARowFormOneLine) {
  const font::Mask a = MaskOf("Ab"), c = MaskOf("cd");
  Begin();
  DrawMoveTo(7, 9);
  DrawString("Ab");
  DrawString("cd");
  DrawEnd();
  std::vector<uint16_t> expected = WithText(std::vector<uint16_t>(kW * kH, kMarker), a, 7, 9, 0xFFFFFF, 0);
  expected = WithText(expected, c, 7 + a.width, 9, 0xFFFFFF, 0);
  EXPECT_EQ(Back(), expected);
}

TEST_F(DrawingTest, TextAfterALineStartsAtTheLinesEndPoint) {
  const font::Mask m = MaskOf("Q");
  Begin();
  DrawBackColor(0, 0, 0);
  DrawFrontColor(255, 255, 255);
  DrawLine(5, 30, 20, -10);
  DrawString("Q");
  DrawEnd();
  std::vector<uint16_t> expected = WithPixels(ReferenceLine(5, 30, 20, -10), 0xFFFF);
  EXPECT_EQ(Back(), WithText(expected, m, 25, 20, 0x000000, 0xFFFFFF));
}

TEST_F(DrawingTest, RenderedTextsTakeTheColourOfEachDrawing) {
  const font::Mask m = MaskOf("Du bist in Level : ");
  // Back and front colour as 0x00BBGGRR; each change of either one shows in the next text. The last
  // ones mix every channel, as the level line's colour at rest does, back darker or lighter.
  const std::pair<uint32_t, uint32_t> colours[] = {
      {0x000000, 0x0000FF}, {0x000000, 0x00FF00}, {0x000000, 0x0000FF}, {0xFFFFFF, 0x0000FF}, {0x000000, 0x0000FF},
      {0x000000, 0xC13A7F}, {0x123456, 0xFEDCBA}, {0xFFFFFF, 0x030201}, {0x808080, 0x7F7F7F}, {0xA5E01C, 0x1CE0A5}};
  for (const auto& [back, front] : colours) {
    Begin();
    DrawBackColor(int32_t(back & 255), int32_t((back >> 8) & 255), int32_t(back >> 16));
    DrawFrontColor(int32_t(front & 255), int32_t((front >> 8) & 255), int32_t(front >> 16));
    DrawMoveTo(0, 0);
    DrawString("Du bist in Level : ");
    DrawEnd();
    EXPECT_EQ(Back(), WithText(std::vector<uint16_t>(kW * kH, kMarker), m, 0, 0, back, front))
        << std::hex << back << " " << front;
  }
}

TEST_F(DrawingTest, TextsArriveInWindows1252) {
  font::Mask utf8;
  ASSERT_TRUE(font::Render("f\xC3\xBCr \xC2\xB4L\xC2\xB4 \xE2\x82\xAC", &utf8));
  Begin();
  DrawString("f\xFCr \xB4L\xB4 \x80");
  DrawEnd();
  EXPECT_EQ(Back(), WithText(std::vector<uint16_t>(kW * kH, kMarker), utf8, 0, 0, 0xFFFFFF, 0));
  // A text ends at its NUL.
  ScreenClear(0, 0, 255);
  Begin();
  DrawString(std::string_view("f\xFCr\0zzz", 7));
  DrawEnd();
  EXPECT_EQ(Back(), WithText(std::vector<uint16_t>(kW * kH, kMarker), MaskOf("f\xFCr"), 0, 0, 0xFFFFFF, 0));
}

TEST_F(DrawingTest, TextCoversASpriteAndIsClippedAtTheEdges) {
  Surface* sprite = SpriteCreate(1, 30, 20);
  ASSERT_NE(sprite, nullptr);
  std::fill(sprite->pixels.begin(), sprite->pixels.end(), 0x7777);
  SpriteDrawKeyed(1, 0, 0);
  const std::vector<uint16_t> withSprite = Back();
  const font::Mask m = MaskOf("Wg");
  Begin();
  DrawBackColor(0, 0, 0);
  DrawMoveTo(-3, -4);
  DrawString("Wg");
  DrawMoveTo(kW - 5, kH - 6);
  DrawString("Wg");
  DrawMoveTo(INT_MAX - 2, INT_MIN);
  DrawString("Wg");
  DrawString("Wg");  // the cursor is now beyond the int32 range
  DrawString("");
  DrawEnd();
  std::vector<uint16_t> expected = WithText(withSprite, m, -3, -4, 0, 0);
  EXPECT_EQ(Back(), WithText(expected, m, kW - 5, kH - 6, 0, 0));
}

TEST_F(DrawingTest, EmptyTextDrawsNothingAndKeepsTheCursor) {
  const font::Mask m = MaskOf("k");
  Begin();
  DrawMoveTo(40, 10);
  DrawString("");
  DrawString("k");
  DrawEnd();
  EXPECT_EQ(Back(), WithText(std::vector<uint16_t>(kW * kH, kMarker), m, 40, 10, 0xFFFFFF, 0));
}

TEST_F(DrawingTest, EachDrawingStartsWithAFreshContext) {
  Begin();
  DrawBackColor(0, 0, 0);
  DrawFrontColor(255, 0, 0);
  DrawMoveTo(50, 50);
  DrawEnd();
  Begin();
  DrawString("x");
  DrawEnd();
  EXPECT_EQ(Back(), WithText(std::vector<uint16_t>(kW * kH, kMarker), MaskOf("x"), 0, 0, 0xFFFFFF, 0));
}

TEST_F(DrawingTest, TheBackBuffersContextIsHeldOnce) {
  Begin();
  // Asking again while it is out gives none; DrawBegin(none) ends the old drawing and begins none.
  DrawContext* again = ScreenDrawContext();
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(DrawBegin(again), nullptr);
  DrawLine(0, 0, 10, 0);
  DrawString("x");
  EXPECT_EQ(Back(), std::vector<uint16_t>(kW * kH, kMarker));
  DrawEnd();
  DrawEnd();
  // The old drawing gave its context back.
  Begin();
  DrawLine(0, 0, 10, 0);
  DrawEnd();
  EXPECT_EQ(At(9, 0), 0x0000);
  EXPECT_EQ(DrawBegin(nullptr), nullptr);
  DrawLine(0, 1, 10, 0);
  EXPECT_EQ(At(0, 1), kMarker);
}

TEST_F(DrawingTest, AFlipTakesTheContextBackFromAnUnfinishedDrawing) {
  Begin();
  ScreenFlip();
  DrawLine(0, 0, 10, 0);  // the context is no longer out: nothing reaches the buffer
  EXPECT_EQ(At(0, 0), kMarker);
  DrawEnd();
  EXPECT_NE(ScreenDrawContext(), nullptr);
  ScreenDrawContextRelease();
  ScreenDrawContextRelease();

  // A drawing left unfinished over a flip: the next frame's DrawBegin ends it, and ending it must not
  // give back the context that the new drawing was just handed.
  Begin();
  ScreenFlip();
  Begin();
  DrawLine(0, 2, 10, 0);
  EXPECT_EQ(At(0, 2), 0x0000);
  DrawEnd();
  EXPECT_NE(ScreenDrawContext(), nullptr);
  ScreenDrawContextRelease();
  // Other kinds of context: a window's own (kind 1) has nothing to draw on here.
  DrawContext window{};
  window.kind = 1;
  EXPECT_EQ(DrawBegin(&window), nullptr);
}

TEST(FontLayout, ControlLinesFitLeftOfTheTilesAndCellsFitTheLineSpacing) {
  ASSERT_TRUE(font::Open());
  EXPECT_LE(font::CellHeight(), 18);
  EXPECT_GE(font::CellHeight(), 12);
  // The control lines start at x = 10; the tiles of the left wheel begin at x = 300.
  for (const char* line : {texts::kControls, texts::kSpaceLine, texts::kArrowLine, texts::kSaveLine,
                           texts::kLoadLine, texts::kEscLine}) {
    const font::Mask m = MaskOf(line);
    EXPECT_LE(10 + m.width, 300) << line;
  }
}

}  // namespace
