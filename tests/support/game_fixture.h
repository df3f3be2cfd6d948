// Test support: a game started on a fresh headless platform, in a program folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "media/platform/headless/headless_platform.h"
#include "tests/support/headless_run.h"

namespace test_support {

// A save or a load: one paced step per board value and hub pair, each a turn sound and 40 ms.
constexpr int kPacedSteps = 21;
constexpr uint32_t kPacedStepMs = 40;
constexpr uint32_t kPacingMs = kPacedSteps * kPacedStepMs;

// A board on which no wheel holds one colour, so every turn visibly moves tiles.
Board MixedBoard();

// A fresh platform seeded with `seed` and a started game that has not run a pass yet; `prepare` may set
// the platform up before the start-up (a device that fails, say).
platform::HeadlessPlatform& StartFresh(Game& game, uint32_t seed = 1, std::string* programDir = nullptr,
                                       const std::function<void(platform::HeadlessPlatform&)>& prepare = {});

// A started game past its first pass (the first level's scramble).
class StartedGameTest : public ::testing::Test {
 protected:
  // The random seed of the run; a fixture may choose its own.
  virtual uint32_t Seed() const { return 7; }
  void SetUp() override;

  void Hold(int code);
  void Release(int code);
  // One pass with `code` down at its poll.
  void PassWith(int code);
  // How many times sound n was started so far.
  int Sounds(int n) const;
  // The number of events so far, to look at those that follow with Since.
  size_t Mark() const { return platform_->Events().size(); }
  // The events logged since `mark` of one kind (and detail, unless empty).
  std::vector<platform::HeadlessEvent> Since(size_t mark, EventKind kind, std::string_view detail = {}) const {
    return Select(platform_->Events(), kind, detail, mark);
  }

  platform::HeadlessPlatform* platform_ = nullptr;
  Game game_;
  std::string dir_;  // the program folder, ending with '/'
};

}  // namespace test_support
