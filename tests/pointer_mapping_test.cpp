// From the pointer on the screen to the frame: the pixel the scaler shows there, at every scale, with
// bars, and the wheel a click there selects.
#include "media/platform/sdl/pointer_mapping.h"

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

#include "game/board_rules.h"
#include "game/click_targets.h"
#include "media/platform/sdl/sharp_scaler.h"

namespace present {
namespace {

constexpr int kW = 800, kH = 600;

struct ScreenSize {
  int w, h;
};
// Whole scales, fractions with bars above and below or at the sides, a window with bars, and a screen
// smaller than the frame.
constexpr ScreenSize kScreens[] = {{800, 600},  {1600, 1200}, {2400, 1800}, {1280, 1024}, {1920, 1080},
                                   {1000, 600}, {1700, 1300}, {1024, 768},  {640, 480},   {801, 601}};

// Frame pixels coded by one coordinate, spread over the colours so that no blend of two neighbours
// gives a third's exact colour.
uint16_t Code(int v) { return uint16_t(v * 81); }

// The whole picture of a frame whose pixel (x, y) is Code(x) (or Code(y)), drawn by the scaler.
std::vector<uint32_t> Draw(SharpScaler& scaler, int w, int h, bool byColumn) {
  std::vector<uint16_t> frame(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) frame[size_t(y) * kW + size_t(x)] = Code(byColumn ? x : y);
  std::vector<uint32_t> screen(size_t(w) * size_t(h), 0xDEADBEEF);
  scaler.Draw(frame.data(), scaler.Picture(), screen.data(), size_t(w) * sizeof(uint32_t));
  return screen;
}

TEST(PointerMapping, EachScreenPixelPointsAtTheFramePixelTheScalerShowsThere) {
  std::unordered_map<uint32_t, int> decode;
  for (int v = 0; v < kW; ++v) decode[Rgb565ToXrgb(Code(v))] = v;
  for (const ScreenSize& s : kScreens) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    SharpScaler scaler;
    scaler.Configure(kW, kH, s.w, s.h);
    const Area picture = scaler.Picture();
    const std::vector<uint32_t> columns = Draw(scaler, s.w, s.h, true), rows = Draw(scaler, s.w, s.h, false);
    int64_t exact = 0, mismatched = 0, inside = 0;
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        int fx = -1, fy = -1;
        const bool over = FramePixelAt(picture, kW, kH, x, y, &fx, &fy);
        const bool onPicture = x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h;
        ASSERT_EQ(over, onPicture) << "(" << x << ", " << y << ")";
        if (!over) {
          EXPECT_EQ(fx, -1);
          continue;
        }
        ++inside;
        ASSERT_TRUE(fx >= 0 && fx < kW && fy >= 0 && fy < kH) << "(" << x << ", " << y << ")";
        // Where the screen pixel shows one frame pixel unblended, it is the one pointed at.
        for (const auto& [shown, pointed] : {std::pair{&columns, fx}, std::pair{&rows, fy}}) {
          const auto found = decode.find((*shown)[size_t(y) * size_t(s.w) + size_t(x)]);
          if (found == decode.end()) continue;
          found->second == pointed ? ++exact : ++mismatched;
        }
      }
    }
    EXPECT_EQ(mismatched, 0);
    // At a whole scale every screen pixel shows one frame pixel; at larger ones the seams are blends
    // (and below a scale of 1 a screen pixel may show several frame pixels).
    if (picture.w % kW == 0 && picture.h % kH == 0) {
      EXPECT_EQ(exact, 2 * inside);
    } else if (picture.w > kW) {
      EXPECT_GT(exact, 0);
    }
  }
}

TEST(PointerMapping, AClickOnEachWheelSelectsItAtEveryScaleAndWithBars) {
  const GameState state = board_rules::InitialState();
  // Top-left corners of a wheel's hub square and of one of its own tiles (for the centre: its black hub
  // and the tile it shares with the top wheel, which goes to it when it is selected).
  struct Target {
    int wheel, hubX, hubY, tileX, tileY;
  };
  constexpr Target kTargets[] = {{1, 400, 200, 400, 150}, {2, 500, 300, 550, 300}, {3, 400, 400, 350, 400},
                                 {4, 300, 300, 250, 300}, {5, 400, 300, 400, 250}};
  for (const ScreenSize& s : kScreens) {
    SharpScaler scaler;
    scaler.Configure(kW, kH, s.w, s.h);
    const Area p = scaler.Picture();
    // A frame point's place on this screen: its screen pixel, through the picture's scale and bars.
    auto screenX = [&](int fx) { return p.x + int(int64_t(fx) * p.w / kW); };
    auto screenY = [&](int fy) { return p.y + int(int64_t(fy) * p.h / kH); };
    for (const Target& t : kTargets) {
      for (const auto& [x0, y0] : {std::pair{t.hubX, t.hubY}, std::pair{t.tileX, t.tileY}}) {
        // The square's middle and points near its corners, 3 frame pixels in.
        for (const auto& [dx, dy] : {std::pair{25, 25}, std::pair{3, 3}, std::pair{46, 46}, std::pair{3, 46}}) {
          int fx = -1, fy = -1;
          ASSERT_TRUE(FramePixelAt(p, kW, kH, screenX(x0 + dx), screenY(y0 + dy), &fx, &fy));
          const int selected = t.wheel == 5 ? 5 : 1 + t.wheel % 4;  // some other wheel, or the centre itself
          EXPECT_EQ(click_targets::WheelAt(state, fx, fy, selected), t.wheel)
              << s.w << " x " << s.h << ", wheel " << t.wheel << " at frame (" << x0 + dx << ", " << y0 + dy
              << "), mapped to (" << fx << ", " << fy << ")";
        }
      }
    }
    // The bars lead nowhere.
    int fx = 0, fy = 0;
    if (p.x > 0) {
      EXPECT_FALSE(FramePixelAt(p, kW, kH, p.x - 1, p.y + p.h / 2, &fx, &fy)) << s.w;
    }
    if (p.y > 0) {
      EXPECT_FALSE(FramePixelAt(p, kW, kH, p.x + p.w / 2, p.y + p.h, &fx, &fy)) << s.w;
    }
  }
}

TEST(PointerMapping, WindowPointsReachTheWindowsMemoryScaledWhereTheDesktopScalesWindows) {
  struct Case {
    int at, windowSize, memorySize, expected;
  } kCases[] = {{0, 800, 800, 0}, {799, 800, 800, 799}, {400, 800, 1600, 800}, {799, 800, 1600, 1598},
                {1000, 2000, 1000, 500}, {5, 0, 100, 5}};
  for (const Case& c : kCases)
    EXPECT_EQ(ToMemory(c.at, c.windowSize, c.memorySize), c.expected) << c.at << " of " << c.windowSize;
}

}  // namespace
}  // namespace present
