// The SDL platform's random seed: the system's milliseconds since it started, so every start differs.
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>

#include "media/platform/sdl/sdl_platform.h"

namespace {

uint32_t MsSinceBoot() {
  timespec t{};
  EXPECT_EQ(clock_gettime(CLOCK_BOOTTIME, &t), 0);
  return uint32_t(uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u);
}

// Two starts of the game, each with a platform of its own, the system's clock moved on between them.
// The differences are taken as 32-bit counts, which wrap as the seed does.
TEST(SdlSeedTest, IsTheSystemsMillisecondsSinceItStartedAndDiffersBetweenTwoStarts) {
  const uint32_t before = MsSinceBoot();
  const uint32_t first = platform::SdlPlatform().SeedTicks();
  const uint32_t between = MsSinceBoot();
  EXPECT_LE(first - before, between - before) << "not the time since the system started";
  // The clock counts whole milliseconds: until it has moved on by two, for a second at most.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (MsSinceBoot() - between < 2 && std::chrono::steady_clock::now() < end) {
  }
  const uint32_t second = platform::SdlPlatform().SeedTicks();
  const uint32_t after = MsSinceBoot();
  EXPECT_GE(second - between, 2u);
  EXPECT_LE(second - between, after - between);
  EXPECT_NE(second, first);
}

}  // namespace
