// A long game in virtual time with random keys, checking after every pass what must always hold.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "game/board_rules.h"
#include "game/game.h"
#include "game/save_format.h"
#include "media/storage/game_files.h"
#include "media/key_codes.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::HeadlessPlatform;

constexpr int kKeys[] = {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_SPACE, DIK_S, DIK_L};
constexpr uint64_t kHourMs = 3600ull * 1000;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Hours of play: the plain build plays ten; a sanitizer build, many times slower, plays fewer.
uint64_t SoakHours() {
  if (const char* h = std::getenv("KOLORUNDELL_SOAK_HOURS")) return std::strtoull(h, nullptr, 10);
#ifdef KOLORUNDELL_SANITIZED
  return 1;
#else
  return 10;
#endif
}

TEST(SoakTest, TenHoursOfRandomKeys) {
  const uint32_t seed = std::getenv("KOLORUNDELL_SOAK_SEED") ? uint32_t(std::atoi(std::getenv("KOLORUNDELL_SOAK_SEED")))
                                                             : 20261222u;
  SCOPED_TRACE("soak seed " + std::to_string(seed) + " (rerun with KOLORUNDELL_SOAK_SEED)");
  std::mt19937 rng(seed);
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };

  auto& p = test_support::FreshPlatform();
  p.SetSeed(seed);
  p.SetKeepFrames(false);
  const std::string dir = test_support::FreshProgramDir();
  const std::string savePath = dir + save_format::kFileName;
  game_files::SetProgramFolder(dir);

  Game game;
  game.StartUp();
  const HubTable kHubs = board_rules::DefaultHubTable(400, 300);

  const uint64_t endMs = SoakHours() * kHourMs;
  std::vector<int> held;
  uint32_t changeAt = 0;
  bool ownDamagedFile = false;  // the file in place is one this test spoiled on purpose
  uint64_t passes = 0, saves = 0, loads = 0, levelsSolved = 0;
  int32_t lastLevel = 0;
  const auto realStart = std::chrono::steady_clock::now();

  while (p.Now() < endMs) {
    if (p.Now() >= changeAt) {
      for (int k : held) p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kUp, k});
      held.clear();
      // Mostly one key at a time, sometimes two, now and then none.
      const int count = chance(5) ? 0 : chance(85) ? 1 : 2;
      for (int i = 0; i < count; ++i) {
        const int k = kKeys[rng() % 7];
        held.push_back(k);
        p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kDown, k});
      }
      changeAt = p.Now() + 20 + rng() % 600;
      // Now and then the save file is edited by hand: a valid position with the same tiles, or spoiled.
      if (chance(2)) {
        if (chance(50)) {
          save_format::Values v = save_format::ValuesOf(game.state);
          std::shuffle(v.begin(), v.begin() + 16, rng);
          std::ofstream(savePath, std::ios::binary | std::ios::trunc) << save_format::FileText(v);
          ownDamagedFile = false;
        } else {
          std::ofstream(savePath, std::ios::binary | std::ios::trunc) << "12\r\nkaputt\r\n";
          ownDamagedFile = true;
        }
      }
    }

    bool saving = false;
    for (int k : held) {
      saving = saving || k == 31;
      saves += k == 31;
      loads += k == 38;
    }
    ASSERT_TRUE(game.Pass()) << "the game ended by itself at " << p.Now() << " ms";
    ++passes;
    if (saving) ownDamagedFile = false;

    const GameState& s = game.state;
    std::array<int, 5> colours{};
    for (int w = 1; w <= 4; ++w)
      for (int c = 1; c <= 4; ++c) {
        const int32_t v = s.board[w][c];
        ASSERT_TRUE(v >= 1 && v <= 4) << "cell " << w << "," << c << " = " << v << " at " << p.Now() << " ms";
        ++colours[size_t(v)];
      }
    for (int c = 1; c <= 4; ++c) ASSERT_EQ(colours[size_t(c)], 4) << "colour " << c << " at " << p.Now() << " ms";
    ASSERT_TRUE(s.selectedWheel >= 1 && s.selectedWheel <= 5) << s.selectedWheel;
    ASSERT_GE(s.level, 1);
    ASSERT_TRUE(s.turnStep == 0 || (s.turnStep % 2 == 1 && s.turnStep <= 47)) << s.turnStep;
    // The layout never moves: the centre and the hub table stay the start's (saves give them back
    // unchanged), and only an outer turn in progress hides wheels, each entry 0 or 1.
    ASSERT_EQ(s.centreX, 400) << "at " << p.Now() << " ms";
    ASSERT_EQ(s.centreY, 300) << "at " << p.Now() << " ms";
    ASSERT_EQ(s.hubTable.hubX, kHubs.hubX) << "at " << p.Now() << " ms";
    ASSERT_EQ(s.hubTable.hubY, kHubs.hubY) << "at " << p.Now() << " ms";
    ASSERT_EQ(s.wheelVisible[0], 0);
    for (int w = 1; w <= 4; ++w)
      ASSERT_TRUE(s.wheelVisible[size_t(w)] == 1 || (s.turnStep != 0 && s.wheelVisible[size_t(w)] == 0))
          << "wheel " << w << " hidden " << s.wheelVisible[size_t(w)] << " with turnStep " << s.turnStep;
    if (s.level > lastLevel && passes > 1) ++levelsSolved;
    lastLevel = s.level;

    if (!ownDamagedFile && std::filesystem::exists(savePath)) {
      save_format::Fault fault = save_format::Fault::kNone;
      ASSERT_TRUE(save_format::Parse(ReadAll(savePath), &fault).has_value())
          << "save file not valid (" << save_format::FaultName(fault) << ") at " << p.Now() << " ms";
    }
  }

  const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
  std::printf("soak: %.1f virtual hours, %llu passes, %u frames, %llu save and %llu load passes, "
              "%llu levels solved, level %d, %.1f s real\n",
              double(p.Now()) / double(kHourMs), (unsigned long long)passes, p.FramesPresented(),
              (unsigned long long)saves, (unsigned long long)loads, (unsigned long long)levelsSolved, lastLevel,
              realSeconds);
}

}  // namespace
