// Screen and window: colour conversion, opening and closing, the flip into the platform, activity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/interface.h"
#include "media/formats/pixel_format.h"
#include "media/platform/platform.h"
#include "media/runtime.h"
#include "tests/support/test_runtime.h"

namespace {

// The back buffer as the frame drawn so far makes it.
const Surface& BackBuffer() { return screen::ComposedBackBuffer(); }
const std::vector<uint16_t>& Back() { return BackBuffer().pixels; }

std::vector<uint16_t> Filled(size_t n, uint16_t v) { return std::vector<uint16_t>(n, v); }

platform::HeadlessPlatform& OpenedScreen(int w = 800, int h = 600) {
  platform::HeadlessPlatform& p = test_support::FreshPlatform();
  EXPECT_EQ(ScreenInit(), 1);
  EXPECT_EQ(ScreenOpen(w, h, 16, "Standard"), 1);
  return p;
}

TEST(ScreenColour, TruncatingDivisionWithoutClamping) {
  OpenedScreen(4, 2);
  struct Case {
    int32_t r, g, b;
    uint16_t expected;
  } cases[] = {
      {0, 0, 0, 0x0000},     {255, 0, 255, 0xF81F}, {255, 255, 255, 0xFFFF}, {8, 4, 8, 0x0821},
      {7, 3, 7, 0x0000},     {0, 255, 0, 0x07E0},   {-7, -3, -7, 0x0000},    // -7 / 8 is 0, not -1
      {-8, 0, 0, 0xF800},    // -2048, kept to 16 bits
      {256, 0, 0, 0x0000},   // red spills out of the word
      {0, 256, 0, 0x0800},   // green spills into red
      {0, 0, 256, 0x0020},   // blue spills into green
  };
  for (const Case& c : cases) {
    ScreenClear(c.r, c.g, c.b);
    EXPECT_EQ(Back(), Filled(8, c.expected)) << c.r << ", " << c.g << ", " << c.b;
    EXPECT_EQ(pixel::ScreenColour16(c.r, c.g, c.b), c.expected);
  }
  EXPECT_EQ(pixel::ScreenColour(-8, 0, 0), uint32_t(-2048));
  EXPECT_EQ(pixel::PackedTo565(0x00FF00FF), 0xF81F);
  EXPECT_EQ(pixel::PackedTo565(0x12070307), 0x0000);
}

TEST(ScreenOpen, BothBuffersStartBlackAndTheBackBufferIsTheTarget) {
  platform::HeadlessPlatform& p = OpenedScreen();
  EXPECT_TRUE(p.ScreenIsOpen());
  EXPECT_EQ(Back(), Filled(800 * 600, 0));
  EXPECT_EQ(p.VisibleFrame(), Filled(800 * 600, 0));
  ScreenClear(255, 255, 255);
  EXPECT_EQ(Back(), Filled(800 * 600, 0xFFFF));
  EXPECT_EQ(TargetSelect(-1), ScreenFlip());
  EXPECT_EQ(p.VisibleFrame(), Filled(800 * 600, 0xFFFF));
  DrawContext* c = ScreenDrawContext();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->surfaceWidth, 800);
  EXPECT_EQ(c->surfaceHeight, 600);
  EXPECT_EQ(c->surfacePitch, 1600);
  EXPECT_EQ(c->surfaceBitsPerPixel, 16);
  EXPECT_TRUE(ScreenIsActive());
  EXPECT_EQ(sprites::Count(), 50);
}

TEST(ScreenOpen, ArgumentsAreCutToSixteenBits) {
  platform::HeadlessPlatform& p = OpenedScreen(2, 2);
  EXPECT_EQ(ScreenOpen(65536 + 6, 65536 * 3 + 4, 65536 + 16, "x"), 1);
  ScreenClear(255, 0, 255);
  ScreenFlip();
  EXPECT_EQ(p.FrameWidth(), 6);
  EXPECT_EQ(p.FrameHeight(), 4);
  EXPECT_EQ(p.VisibleFrame(), Filled(24, 0xF81F));
  // 40000 is negative as a 16-bit value.
  EXPECT_EQ(ScreenOpen(40000, 600, 16, "x"), 0);
}

// A platform that would open a window of any size, and counts how often it is asked to.
class AnySizePlatform : public platform::HeadlessPlatform {
 public:
  bool ScreenOpen(int width, int height, const char* title) override {
    ++asked;
    return width > 0 && height > 0 ? HeadlessPlatform::ScreenOpen(width, height, title) : true;
  }
  int asked = 0;
};

TEST(ScreenOpen, ASizeOfZeroOrLessIsRefusedBeforeAWindowIsAskedFor) {
  const struct {
    int32_t w, h;
  } kSizes[] = {{0, 600}, {800, 0}, {-1, 600}, {800, -600}, {65536, 600}, {800, 65536 * 2}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    test_support::FreshPlatform();
    AnySizePlatform p;
    platform::Install(&p);
    ASSERT_EQ(ScreenInit(), 1);
    EXPECT_EQ(ScreenOpen(size.w, size.h, 16, "Standard"), 0);
    EXPECT_EQ(p.asked, 0);
    EXPECT_EQ(ScreenDrawContext(), nullptr);
    ScreenClose();
    test_support::FreshPlatform();  // nothing may go on using the local platform
  }
}

TEST(ScreenOpen, FailuresCloseTheScreenAndReturnZero) {
  for (int depth : {8, 15, 24, 32, 0}) {
    platform::HeadlessPlatform& p = test_support::FreshPlatform();
    ASSERT_EQ(ScreenInit(), 1);
    EXPECT_EQ(ScreenOpen(800, 600, depth, "Standard"), 0) << depth;
    EXPECT_FALSE(p.ScreenIsOpen());
    EXPECT_EQ(ScreenDrawContext(), nullptr);
    EXPECT_EQ(TargetSelect(-1), nullptr);
  }
  platform::HeadlessPlatform& p = test_support::FreshPlatform();
  p.FailStep("screen");
  ASSERT_EQ(ScreenInit(), 1);
  EXPECT_EQ(ScreenOpen(800, 600, 16, "Standard"), 0);
  EXPECT_FALSE(ScreenIsActive());
  ScreenClear(255, 255, 255);  // no target: nothing to write
  EXPECT_EQ(ScreenFlip(), nullptr);
  EXPECT_EQ(p.FramesPresented(), 0u);

  test_support::FreshPlatform();
  EXPECT_EQ(ScreenOpen(800, 600, 16, "Standard"), 0);  // before ScreenInit
}

TEST(ScreenInit, FailsWhenThePlatformHasNoVideo) {
  platform::HeadlessPlatform& p = test_support::FreshPlatform();
  p.FailStep("video");
  EXPECT_EQ(ScreenInit(), 0);
  // The table exists all the same.
  EXPECT_EQ(sprites::Count(), 50);
  EXPECT_TRUE(MediaWindowCreate());
  EXPECT_NE(ScreenWindow(), nullptr);
}

TEST(ScreenFlip, PresentsTheBackBufferIntoThePlatform) {
  platform::HeadlessPlatform& p = OpenedScreen(4, 3);
  ScreenClear(255, 0, 255);
  Surface* back = ScreenFlip();
  EXPECT_EQ(back, &BackBuffer());
  EXPECT_EQ(p.FramesPresented(), 1u);
  EXPECT_EQ(p.VisibleFrame(), Filled(12, 0xF81F));
  // The first frame of a new screen is shown at once.
  ASSERT_FALSE(p.Events().empty());
  EXPECT_EQ(p.Events().back(), (platform::HeadlessEvent{0, platform::HeadlessEvent::Kind::kFlip, "1"}));
  // The back buffer keeps its content until the next clear.
  EXPECT_EQ(Back(), Filled(12, 0xF81F));
}

TEST(ScreenFlip, TakesBackTheDrawingContextAndTheTarget) {
  OpenedScreen(4, 3);
  ASSERT_NE(ScreenDrawContext(), nullptr);
  EXPECT_EQ(ScreenDrawContext(), nullptr);
  ASSERT_NE(SpriteCreate(3, 2, 2), nullptr);
  TargetSelect(3);
  ScreenFlip();
  ScreenClear(255, 0, 0);
  EXPECT_EQ(Back(), Filled(12, 0xF800));
  EXPECT_NE(ScreenDrawContext(), nullptr);
}

TEST(ScreenFlip, WhileInactiveNothingIsPresentedAndSpritesAreNotDrawn) {
  platform::HeadlessPlatform& p = OpenedScreen(4, 2);
  p.AddInputEvent({0, platform::HeadlessPlatform::InputEvent::kBlur, 0});
  p.AddInputEvent({32, platform::HeadlessPlatform::InputEvent::kFocus, 0});
  Surface* sprite = SpriteCreate(1, 1, 1);
  ASSERT_NE(sprite, nullptr);
  sprite->pixels[0] = 0x1234;

  ScreenClear(0, 0, 255);
  ScreenFlip();
  EXPECT_FALSE(ScreenIsActive());
  EXPECT_EQ(p.FramesPresented(), 0u);
  EXPECT_EQ(p.Now(), 16u);  // waited one refresh for events instead of spinning
  EXPECT_EQ(p.VisibleFrame(), Filled(8, 0));
  // Clears, lines and texts still write; sprites do not.
  ScreenClear(255, 0, 0);
  SpriteDrawKeyed(1, 0, 0);
  ASSERT_NE(DrawBegin(ScreenDrawContext()), nullptr);
  DrawLine(0, 1, 3, 0);
  DrawString("x");  // its box's top-left corner at the line's end, white without ink
  DrawEnd();
  const std::vector<uint16_t> composed = {0xF800, 0xF800, 0xF800, 0xF800, 0x0000, 0x0000, 0x0000, 0xFFFF};
  EXPECT_EQ(Back(), composed);

  ScreenFlip();  // 16: still inactive
  EXPECT_EQ(p.FramesPresented(), 0u);
  ScreenFlip();  // 32: active again, the frame composed while inactive is shown
  EXPECT_TRUE(ScreenIsActive());
  EXPECT_EQ(p.FramesPresented(), 1u);
  EXPECT_EQ(p.VisibleFrame(), composed);
  SpriteDrawKeyed(1, 0, 0);
  EXPECT_EQ(Back()[0], 0x1234);
}

TEST(ScreenClose, IsHarmlessTwiceAndBeforeRelease) {
  platform::HeadlessPlatform& p = OpenedScreen(4, 2);
  ASSERT_NE(SpriteCreate(2, 2, 2), nullptr);
  ASSERT_NE(ScreenDrawContext(), nullptr);
  ScreenClose();
  EXPECT_FALSE(p.ScreenIsOpen());
  EXPECT_FALSE(ScreenIsActive());
  EXPECT_EQ(SpriteDrawContext(2), nullptr);  // the slot is empty
  ScreenClose();
  ScreenRelease();
  ScreenRelease();
  EXPECT_EQ(ScreenFlip(), nullptr);
  EXPECT_EQ(p.FramesPresented(), 0u);
  EXPECT_EQ(ScreenDrawContext(), nullptr);
  SpriteDrawKeyed(2, 0, 0);
  ScreenClear(1, 1, 1);
  // The screen can be initialised and opened again.
  ASSERT_EQ(ScreenInit(), 1);
  ASSERT_EQ(ScreenOpen(3, 3, 16, "again"), 1);
  EXPECT_EQ(Back(), Filled(9, 0));
}

TEST(ScreenBuffer, DrawsAsideAndCopiesOntoTheBackBuffer) {
  OpenedScreen(4, 2);
  ScreenClear(0, 0, 255);
  ASSERT_EQ(ScreenBufferBegin(), 1);
  Surface* buffer = TargetSelect(-2);  // an absent slot leaves the target as it is: the buffer
  EXPECT_NE(buffer, &BackBuffer());
  ScreenClear(255, 0, 0);
  EXPECT_EQ(Back(), Filled(8, 0x001F));
  ScreenBufferEnd();
  EXPECT_EQ(Back(), Filled(8, 0xF800));
  ScreenClear(0, 255, 0);  // the back buffer is the target again
  EXPECT_EQ(Back(), Filled(8, 0x07E0));
  // The buffer is made once and reused, and keeps what was drawn into it.
  ASSERT_EQ(ScreenBufferBegin(), 1);
  EXPECT_EQ(TargetSelect(-2), buffer);
  ScreenBufferEnd();
  EXPECT_EQ(Back(), Filled(8, 0xF800));
  ScreenBufferEnd();  // a second end copies nothing
  ScreenClear(0, 0, 0);
  ScreenBufferEnd();
  EXPECT_EQ(Back(), Filled(8, 0));
}

TEST(ScreenState, SmallQueries) {
  OpenedScreen(2, 2);
  EXPECT_EQ(ScreenSetRefreshRate(75), 75);
}

}  // namespace
