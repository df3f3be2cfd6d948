// Test support: a game started on a fresh headless platform, in a program folder of its own.
#include "tests/support/game_fixture.h"

#include <filesystem>

#include "media/storage/game_files.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace test_support {

using platform::HeadlessPlatform;

// Brings a game up on a new platform and drives it pass by pass through injected key events.
// StartFresh puts the seed, the caller's preparation and the program folder in place before
// StartUp, so start-up already runs under them.
HeadlessPlatform& StartFresh(Game& game, uint32_t seed, std::string* programDir,
                             const std::function<void(HeadlessPlatform&)>& prepare) {
  auto& p = FreshPlatform();
  p.SetSeed(seed);
  if (prepare) prepare(p);
  const std::string dir = FreshProgramDir();
  game_files::SetProgramFolder(dir);
  game.StartUp();
  if (programDir) *programDir = dir;
  return p;
}

void StartedGameTest::SetUp() {
  platform_ = &StartFresh(game_, Seed(), &dir_);
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.level, 1);
}


void StartedGameTest::Hold(int code) {
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, code});
}

void StartedGameTest::Release(int code) {
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, code});
}

void StartedGameTest::PassWith(int code) {
  // The press carries the current time, so the coming pass polls it; the release is queued only
  // afterwards, for a later pass.
  Hold(code);
  ASSERT_TRUE(game_.Pass());
  Release(code);
}

int StartedGameTest::Sounds(int n) const { return int(Since(0, EventKind::kSound, std::to_string(n)).size()); }

Board MixedBoard() {
  Board b{};
  const int32_t rows[5][4] = {{1, 2, 3, 4}, {2, 3, 4, 1}, {3, 4, 1, 2}, {4, 1, 2, 3}, {1, 2, 3, 4}};
  // Wheels and places count from 1, so index 0 stays zero; b[2][4] takes rows[1][3], which is 1.
  for (int w = 1; w <= 5; ++w)
    for (int c = 1; c <= 4; ++c) b[w][c] = rows[w - 1][c - 1];
  return b;
}

}  // namespace test_support
