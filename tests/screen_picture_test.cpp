// The picture in the window's memory: after every update it is exactly the new frame drawn whole, and
// what it hands to the display covers every screen pixel that changed.
#include "media/platform/sdl/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace present {
namespace {

constexpr int kW = 800, kH = 600;

using Frame = std::vector<uint16_t>;

constexpr platform::FrameArea kWholeFrame[] = {{0, 0, kW, kH}};

// The frame drawn whole onto a black screen: what the window must show.
std::vector<uint32_t> Expected(const Frame& frame, int w, int h) {
  SharpScaler scaler;
  scaler.Configure(kW, kH, w, h);
  std::vector<uint32_t> s(size_t(w) * size_t(h), 0);
  scaler.Draw(frame.data(), scaler.Picture(), s.data(), size_t(w) * sizeof(uint32_t));
  return s;
}

// A playing screen's shape: mostly black, some sprites, and a diamond whose colour changes every frame.
Frame Scene(uint16_t markerColour) {
  Frame f(size_t(kW) * kH, 0);
  for (int y = 40; y < 120; ++y)
    for (int x = 155; x < 625; ++x) f[size_t(y) * kW + size_t(x)] = uint16_t(x * 7 + y);
  for (int i = 0; i < 50; ++i)
    for (int d = 0; d < 3; ++d) {
      f[size_t(300 - i - d) * kW + size_t(350 + i - d)] = markerColour;
      f[size_t(250 + i - d) * kW + size_t(400 + i - d)] = markerColour;
    }
  return f;
}

struct Sizes {
  int w, h;
};
constexpr Sizes kScreens[] = {{800, 600}, {1280, 1024}, {1920, 1080}, {1700, 1300}, {640, 480}, {500, 300}};

class ScreenPictureTest : public testing::TestWithParam<Sizes> {
 protected:
  void SetUp() override {
    w_ = GetParam().w;
    h_ = GetParam().h;
    // Whatever the window's memory held before: the first update must not leave any of it.
    target_.assign(size_t(w_) * size_t(h_), 0xABABABAB);
    picture_.SetTarget(kW, kH, w_, h_);
  }

  // Updates with `frame` and checks the target against the frame drawn whole, and that every target
  // pixel that changed lies inside a rectangle handed to the display. Returns those rectangles.
  std::vector<Area> Show(const Frame& frame, const std::string& what,
                         std::span<const platform::FrameArea> changed = kWholeFrame) {
    const std::vector<uint32_t> before = target_;
    const std::vector<Area> areas = picture_.Update(frame.data(), changed, target_.data(), size_t(w_) * sizeof(uint32_t));
    const std::vector<uint32_t> want = Expected(frame, w_, h_);
    int wrong = 0, unsent = 0;
    std::vector<bool> sent(target_.size(), false);
    for (const Area& a : areas) {
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w_ && a.y + a.h <= h_) << what;
      for (int y = std::max(a.y, 0); y < std::min(a.y + a.h, h_); ++y)
        for (int x = std::max(a.x, 0); x < std::min(a.x + a.w, w_); ++x) sent[size_t(y) * size_t(w_) + size_t(x)] = true;
    }
    for (size_t i = 0; i < target_.size(); ++i) {
      wrong += target_[i] != want[i];
      unsent += target_[i] != before[i] && !sent[i];
    }
    EXPECT_EQ(wrong, 0) << what << " on " << w_ << "x" << h_;
    EXPECT_EQ(unsent, 0) << what << " on " << w_ << "x" << h_;
    return areas;
  }

  int w_ = 0, h_ = 0;
  std::vector<uint32_t> target_;
  ScreenPicture picture_;
};

TEST_P(ScreenPictureTest, StaysExactlyTheFrameAndSendsOnlyWhatChanged) {
  picture_.SetFindChanges(true);
  const Frame black(size_t(kW) * kH, 0);
  // A new target is cleared whole, bars included, and sent whole.
  EXPECT_EQ(Show(black, "the first, black frame"), (std::vector<Area>{{0, 0, w_, h_}}));

  Show(Scene(0x1111), "the first scene");
  // The same frame again: nothing to draw, nothing to send.
  EXPECT_TRUE(Show(Scene(0x1111), "the same scene").empty());
  EXPECT_EQ(picture_.PixelsWritten(), 0u);

  // At rest only the marker changes: a small part of the screen is sent.
  Show(Scene(0x2222), "the marker's next colour");
  EXPECT_LT(picture_.PixelsWritten(), uint64_t(w_) * uint64_t(h_) / 50);

  // Single pixels on seams, on the picture's edges and corners, then random ones.
  Frame f = Scene(0x2222);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 0}, std::pair{0, 599}, std::pair{799, 599},
                            std::pair{2, 2}, std::pair{3, 4}, std::pair{401, 299}}) {
    f[size_t(y) * kW + size_t(x)] ^= 0xFFFF;
    Show(f, "pixel " + std::to_string(x) + "," + std::to_string(y));
  }
  std::mt19937 random(99);
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 200; ++i) f[random() % f.size()] = uint16_t(random());
    Show(f, "random pixels, round " + std::to_string(round));
  }
  Frame noise(size_t(kW) * kH);
  for (uint16_t& p : noise) p = uint16_t(random());
  Show(noise, "every pixel new");
  Show(black, "back to black");
}

// Fills the part of a rectangle that lies inside the frame.
void Fill(Frame& f, int x0, int y0, int w, int h, uint16_t colour) {
  for (int y = std::max(y0, 0); y < std::min(y0 + h, kH); ++y)
    for (int x = std::max(x0, 0); x < std::min(x0 + w, kW); ++x) f[size_t(y) * kW + size_t(x)] = colour;
}

// Random frames, each drawn over the last: rectangles of many widths that touch and overlap, often on
// the 16-pixel tile grid so that runs of changed tiles in consecutive bands start in the same column
// with other widths; then strokes as lines and texts make them, and noise. After every update the
// picture is the frame drawn whole.
TEST_P(ScreenPictureTest, AfterRandomFramesThePictureIsTheFrameDrawnWhole) {
  std::mt19937 random(uint32_t(2026 + w_ + h_));
  auto below = [&](unsigned n) { return int(random() % n); };
  Frame f(size_t(kW) * kH, 0);
  Show(f, "black");
  for (int round = 0; round < 80; ++round) {
    for (int i = below(8); i >= 0; --i) {
      const bool onGrid = below(2) == 0;
      const int x = onGrid ? 16 * below(kW / 16) : below(kW), y = onGrid ? 16 * below(kH / 16) : below(kH);
      const int w = 1 + below(below(3) == 0 ? 400 : 48), h = 1 + below(below(3) == 0 ? 200 : 40);
      Fill(f, x, y, w, h, uint16_t(random()));
      // Right below it, from the same column, one of another width.
      if (below(2) == 0) Fill(f, x, y + h, 1 + below(400), 1 + below(60), uint16_t(random()));
    }
    for (int i = below(30); i > 0; --i) {
      const int x0 = below(kW), y0 = below(kH), len = below(40);
      for (int k = 0; k <= len && x0 + k < kW; ++k) f[size_t(std::min(kH - 1, y0 + k / 3)) * kW + size_t(x0 + k)] ^= 0xFFFF;
    }
    for (int i = below(100); i > 0; --i) f[random() % f.size()] = uint16_t(random());
    Show(f, "random frame " + std::to_string(round));
    if (HasFailure()) return;
  }
}

TEST_P(ScreenPictureTest, AfterTheDisplayLostItSendsTheWholeFrameOnce) {
  picture_.SetFindChanges(true);
  const Frame scene = Scene(0x3333);
  Show(scene, "the first scene");
  // Focus back: the picture whole, not the bars.
  picture_.Invalidate(/*bars=*/false);
  const std::vector<Area> whole = Show(scene, "after the focus came back");
  ASSERT_FALSE(whole.empty());
  const Area p = picture_.Scaler().Picture();
  EXPECT_EQ(picture_.PixelsWritten(), uint64_t(p.w) * uint64_t(p.h));
  EXPECT_TRUE(Show(scene, "once only").empty());
  // Exposed or resized: bars too, as on a new target.
  picture_.Invalidate(/*bars=*/true);
  EXPECT_EQ(Show(scene, "after an expose"), (std::vector<Area>{{0, 0, w_, h_}}));
  // Someone drew over the bars meanwhile; a new target (the same memory, after a resize) clears them.
  target_[0] = 0x123456;
  picture_.SetTarget(kW, kH, w_, h_);
  Show(scene, "after a new target");
}

TEST_P(ScreenPictureTest, AlwaysWholeSendsThePictureEveryTime) {
  const Frame scene = Scene(0x4444);
  Show(scene, "the first scene");
  picture_.SetAlwaysWhole(true);
  for (int i = 0; i < 2; ++i) {
    const std::vector<Area> areas = Show(scene, "whole, unchanged");
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], picture_.Scaler().Picture());
  }
}

// Told where the frame changed, the picture draws just those areas, and after every update it is the
// frame drawn whole; a lost display (focus, expose) gets the whole frame whatever the areas say.
TEST_P(ScreenPictureTest, DrawsTheAreasItIsToldOfAndStaysTheFrame) {
  std::mt19937 random(7);
  Frame f = Scene(0x5555);
  EXPECT_EQ(Show(f, "the first frame"), (std::vector<Area>{{0, 0, w_, h_}}));
  for (int round = 0; round < 30; ++round) {
    std::vector<platform::FrameArea> changed;
    const int count = int(random() % 4);
    for (int i = 0; i < count; ++i) {
      // Some reach past the frame's edges: only their part inside it counts.
      platform::FrameArea a{int(random() % (kW + 40)) - 20, int(random() % (kH + 40)) - 20, int(random() % 120) + 1,
                            int(random() % 90) + 1};
      for (int y = std::max(a.y, 0); y < std::min(a.y + a.h, kH); ++y)
        for (int x = std::max(a.x, 0); x < std::min(a.x + a.w, kW); ++x) f[size_t(y) * kW + size_t(x)] = uint16_t(random());
      changed.push_back(a);
    }
    const std::vector<Area> sent = Show(f, "round " + std::to_string(round), changed);
    if (changed.empty()) {
      EXPECT_TRUE(sent.empty());
    }
    if (round % 10 == 9) {
      picture_.Invalidate(/*bars=*/round % 20 == 19);
      // A change outside the areas named is not the caller's to make, but after a lost display the
      // whole frame is drawn anew anyway.
      f[0] ^= 0xFFFF;
      Show(f, "after the display lost it", {});
    }
  }
}

// Changes a few pixels apart are drawn and sent as one rectangle, changes far apart as one each.
TEST_P(ScreenPictureTest, ChangesCloseTogetherAreSentAsOneRectangle) {
  picture_.SetFindChanges(true);
  Frame f = Scene(0x6666);
  Show(f, "the first scene");
  const struct {
    const char* name;
    std::pair<int, int> a, b;
    size_t rectangles;
  } cases[] = {{"three pixels apart", {300, 300}, {303, 301}, 1},
               {"diagonal neighbours in two tiles", {319, 319}, {320, 320}, 1},
               {"far apart", {300, 300}, {500, 420}, 2}};
  for (const auto& c : cases) {
    for (const auto& [x, y] : {c.a, c.b}) f[size_t(y) * kW + size_t(x)] ^= 0x7BEF;
    const platform::FrameArea changed[] = {{c.a.first, c.a.second, 1, 1}, {c.b.first, c.b.second, 1, 1}};
    EXPECT_EQ(Show(f, c.name, changed).size(), c.rectangles) << c.name;
  }
}

// An area the runtime knows to hold next to only changed pixels is drawn whole, without looking inside
// it; one it does not is narrowed to the pixels that changed.
TEST_P(ScreenPictureTest, ATightAreaIsDrawnAsItIs) {
  picture_.SetFindChanges(true);
  Frame f = Scene(0x6666);
  Show(f, "the first scene");
  const SharpScaler& scaler = picture_.Scaler();
  for (const bool tight : {false, true}) {
    // One pixel changes in the middle of a 40 x 30 area.
    f[size_t(315) * kW + size_t(320)] ^= 0x7BEF;
    const platform::FrameArea changed[] = {{300, 300, 40, 30, tight}};
    const std::vector<Area> sent = Show(f, tight ? "tight" : "loose", changed);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], scaler.ScreenAreaOf(tight ? Area{300, 300, 40, 30} : Area{320, 315, 1, 1}));
  }
  // The pixels of a tight area not drawn before are still known as shown: a later loose area finds
  // only what changed after.
  f[size_t(310) * kW + size_t(305)] ^= 0x1234;
  const platform::FrameArea loose[] = {{300, 300, 40, 30}};
  const std::vector<Area> sent = Show(f, "loose after tight", loose);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], scaler.ScreenAreaOf({305, 310, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPictureTest, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Sizes>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace

void PrintTo(const Area& a, std::ostream* out) { *out << "{" << a.x << "," << a.y << " " << a.w << "x" << a.h << "}"; }

}  // namespace present
