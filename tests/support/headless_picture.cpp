// Test support: the headless game's picture and save at the end-to-end tests' points.
#include "tests/support/headless_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/game.h"
#include "tests/support/child_and_files.h"
#include "tests/support/game_fixture.h"

namespace test_support {
namespace {

using platform::HeadlessPlatform;

constexpr int kSpace = 57, kS = 31;

void PassWith(Game& game, HeadlessPlatform& p, int code) {
  p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kDown, code});
  EXPECT_TRUE(game.Pass());
  p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kUp, code});
}

// The first level after its scramble, then Space at a pass's poll and two passes more.
HeadlessPlatform& PlayToPoint(Game& game, bool afterSpace, uint32_t seed, std::string* dir) {
  HeadlessPlatform& p = StartFresh(game, seed, dir);
  for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(game.Pass());
  if (afterSpace) {
    PassWith(game, p, kSpace);
    for (int pass = 0; pass < 2; ++pass) EXPECT_TRUE(game.Pass());
  }
  return p;
}

}  // namespace

std::vector<uint16_t> HeadlessPicture(bool afterSpace, uint32_t seed) {
  Game game;
  return PlayToPoint(game, afterSpace, seed, nullptr).VisibleFrame();
}

int PixelsUnlike(const Image& shot, bool afterSpace) {
  const std::vector<uint16_t> frame = HeadlessPicture(afterSpace, 1);
  const std::vector<uint16_t> others[] = {HeadlessPicture(afterSpace, 2), HeadlessPicture(afterSpace, 3)};
  if (shot.width != 800 || shot.height != 600 || frame.size() != 800u * 600u) return -1;
  int unlike = 0, steady = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] != others[0][i] || frame[i] != others[1][i]) continue;
    ++steady;
    const uint16_t c = frame[i];
    const Rgb s = shot.At(int(i % 800), int(i / 800));
    const int r = (c >> 11) * 255 / 31, g = ((c >> 5) & 63) * 255 / 63, b = (c & 31) * 255 / 31;
    unlike += std::abs(s.r - r) > 8 || std::abs(s.g - g) > 8 || std::abs(s.b - b) > 8;
  }
  // Only the marker's lines and the level line change colour: a few hundred pixels.
  EXPECT_GT(steady, 800 * 600 - 2000);
  return unlike;
}

std::string HeadlessSaveAfterSpace() {
  Game game;
  std::string dir;
  HeadlessPlatform& p = PlayToPoint(game, true, 1, &dir);
  PassWith(game, p, kS);
  EXPECT_TRUE(game.Pass());
  return ReadBytes(dir + "IMG/Kolorundell.txt");
}

}  // namespace test_support
