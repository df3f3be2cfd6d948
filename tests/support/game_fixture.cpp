// Test support: a game started on a fresh headless platform, in a program folder of its own.
#include "tests/support/game_fixture.h"

#include <filesystem>

#include "media/files.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace test_support {

using platform::HeadlessPlatform;

HeadlessPlatform& StartFresh(Game& game, uint32_t seed, std::string* programDir,
                             const std::function<void(HeadlessPlatform&)>& prepare) {
  auto& p = FreshPlatform();
  p.SetSeed(seed);
  if (prepare) prepare(p);
  const std::string dir = FreshProgramDir();
  files::SetProgramFolder(dir);
  // Images and sounds load from the current folder.
  std::filesystem::current_path(dir);
  game.StartUp();
  std::filesystem::current_path(BinaryDir());
  if (programDir) *programDir = dir;
  return p;
}

void StartedGameTest::SetUp() {
  platform_ = &StartFresh(game_, Seed(), &dir_);
  ASSERT_TRUE(game_.Pass());
  ASSERT_EQ(game_.state.level, 1);
}

void StartedGameTest::TearDown() { std::filesystem::current_path(BinaryDir()); }

void StartedGameTest::Hold(int code) {
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, code});
}

void StartedGameTest::Release(int code) {
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, code});
}

void StartedGameTest::PassWith(int code) {
  Hold(code);
  ASSERT_TRUE(game_.Pass());
  Release(code);
}

int StartedGameTest::Sounds(int n) const {
  const std::string tail = " sound " + std::to_string(n);
  int count = 0;
  for (const auto& e : platform_->Events())
    if (e.ends_with(tail)) ++count;
  return count;
}

}  // namespace test_support
