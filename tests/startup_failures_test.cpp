// Start-up without a sound device (the game plays silently) and without a usable font (it does not start).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "media/platform/font/font.h"
#include "media/sound.h"
#include "tests/support/child_and_files.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_runtime.h"
#include "tests/support/wav_images.h"
#include "tests/support/x11_session.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessPlatform;
using test_support::ProgramEnded;

constexpr const char* kNoAudioWarning = "kolorundell: cannot open the audio device; the game plays without sound\n";

// ---- No sound device ----

// What one run of the same keys left: the log, the board after the first pass and at the end, the picture.
struct Played {
  std::string stderrText;
  std::vector<platform::HeadlessEvent> events;  // all but the sounds
  size_t sounds = 0;
  Board scrambled{};
  GameState state;
  std::vector<uint16_t> frame;
};

// The first scramble, a centre turn, an outer turn to its end, a save and a load.
Played PlayTheSameKeys(bool audioFails) {
  Played out;
  Game game;
  testing::internal::CaptureStderr();
  HeadlessPlatform& p = test_support::StartFresh(game, 5, nullptr, [&](HeadlessPlatform& fresh) {
    if (audioFails) fresh.FailStep("audio");
  });
  out.stderrText = testing::internal::GetCapturedStderr();
  auto passWith = [&](int code) {
    p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kDown, code});
    EXPECT_TRUE(game.Pass());
    p.AddInputEvent({p.Now(), HeadlessPlatform::InputEvent::kUp, code});
  };
  EXPECT_TRUE(game.Pass());
  out.scrambled = game.state.board;
  for (int code : {DIK_SPACE, DIK_RIGHT, DIK_SPACE}) passWith(code);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(game.Pass());
  for (int code : {DIK_S, DIK_L}) passWith(code);
  EXPECT_TRUE(game.Pass());
  for (const auto& e : p.Events()) {
    if (e.kind != test_support::EventKind::kSound) out.events.push_back(e);
    else ++out.sounds;
  }
  out.state = game.state;
  out.frame = p.VisibleFrame();
  return out;
}

TEST(NoSoundDeviceTest, TheGamePlaysAsWithSoundButSilentlyAfterOneWarning) {
  const Played withSound = PlayTheSameKeys(false);
  const Played silent = PlayTheSameKeys(true);
  EXPECT_EQ(withSound.stderrText, "");
  EXPECT_EQ(silent.stderrText, kNoAudioWarning);
  // Two turns, the first scramble, a save and a load are 45 starts of a sound, none of which the silent
  // game hands to the platform.
  EXPECT_EQ(withSound.sounds, 45u);
  EXPECT_EQ(silent.sounds, 0u);
  // Otherwise the same run: the same frames at the same times, no box, the same position and picture.
  EXPECT_EQ(silent.events, withSound.events);
  EXPECT_NE(silent.state.board, silent.scrambled) << "no turn happened";
  EXPECT_EQ(silent.state.board, withSound.state.board);
  EXPECT_EQ(silent.state.level, withSound.state.level);
  EXPECT_TRUE(silent.frame == withSound.frame);
}

// The headless platform, counting what reaches its audio part after a failed AudioInit.
class CountingPlatform : public HeadlessPlatform {
 public:
  platform::PlatformSound* AudioCreate(const platform::AudioFormat& format, const uint8_t* data,
                                       size_t size) override {
    ++calls;
    return HeadlessPlatform::AudioCreate(format, data, size);
  }
  void AudioPlay(int slot, platform::PlatformSound* sound, bool loop) override {
    ++calls;
    HeadlessPlatform::AudioPlay(slot, sound, loop);
  }
  void AudioFree(platform::PlatformSound* sound) override {
    ++calls;
    HeadlessPlatform::AudioFree(sound);
  }
  void AudioChannels(int) override { ++calls; }
  void AudioEnd() override { ++calls; }
  int calls = 0;
};

TEST(NoSoundDeviceTest, EverySoundOperationDoesNothingWhileLoadsStillJudgeTheirFiles) {
  test_support::FreshPlatform();
  CountingPlatform p;
  p.FailStep("audio");
  platform::Install(&p);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SoundInit(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kNoAudioWarning);
  p.calls = 0;

  const auto good = test_support::MakeWav({});
  test_support::WavLayout brokenLayout;
  brokenLayout.fmtId = "LIST";
  const auto broken = test_support::MakeWav(brokenLayout);
  // A good file fills its slot (with a sound that plays nothing), so start-up can still tell it from a
  // damaged one; the table grows as ever.
  EXPECT_TRUE(SoundLoadImage(1, good.data(), good.size()));
  EXPECT_FALSE(SoundLoadImage(2, broken.data(), broken.size()));
  EXPECT_TRUE(SoundLoadImage(60, good.data(), good.size()));
  EXPECT_EQ(sound::TableSize(), 110);
  EXPECT_TRUE(SoundLoadImage(1, good.data(), good.size()));
  for (int32_t n : {0, 1, 2, 60, 500}) SoundPlay(n, 0);
  SoundPlayOnce(60);
  SoundFree(60);
  SoundEnd();
  EXPECT_EQ(p.calls, 0);
  EXPECT_TRUE(p.Events().empty());
  test_support::FreshPlatform();  // nothing may go on using the local platform
}

// ---- No usable font ----

class FontSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* was = std::getenv("FONTCONFIG_FILE")) savedConfig_ = was;
    dir_ = test_support::TempDir();
    // A valid configuration that names no fonts, as on a system whose fonts are not set up.
    emptyConfig_ = dir_ + "empty.conf";
    std::ofstream(emptyConfig_) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                   "<fontconfig></fontconfig>\n";
  }
  void TearDown() override {
    UseConfig(savedConfig_);
    font::SetSearch({});
  }
  static void UseConfig(const std::optional<std::string>& file) {
    if (file) setenv("FONTCONFIG_FILE", file->c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
  }

  std::optional<std::string> savedConfig_;
  std::string dir_, emptyConfig_;
};

TEST_F(FontSearchTest, FontconfigFirstThenTheDebianFile) {
  const std::string debianFile = font::Search{}.fallbackFile;
  if (!fs::exists(debianFile)) GTEST_SKIP() << "no " << debianFile << " here";
  const std::string missing = dir_ + "none/DejaVuSans.ttf";
  const struct {
    const char* what;
    bool emptyConfig;
    std::string fallback;
    bool opens;
  } kCases[] = {{"both", false, debianFile, true},
                {"fontconfig's font only", false, missing, true},
                {"the Debian file only", true, debianFile, true},
                {"neither", true, missing, false}};
  std::optional<font::Mask> first;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    UseConfig(c.emptyConfig ? std::optional(emptyConfig_) : savedConfig_);
    font::SetSearch({"DejaVu Sans", c.fallback});
    std::string why = "not set";
    EXPECT_EQ(font::Open(&why), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(why, "");
    // Every way to the font draws the same pixels.
    font::Mask mask;
    ASSERT_TRUE(font::Render("Steuerung :", &mask));
    EXPECT_GT(mask.width, 0);
    if (!first) first = mask;
    EXPECT_EQ(mask.width, first->width);
    EXPECT_TRUE(mask.coverage == first->coverage);
  }
}

TEST_F(FontSearchTest, WithoutAUsableFontStartUpEndsWithTheReasonAndExitOne) {
  fs::create_directory(dir_ + "folder.ttf");
  std::ofstream(dir_ + "empty.ttf");
  std::ofstream(dir_ + "text.ttf") << "Steuerung :\n";
  const std::string noFontconfigFont = "no usable font: fontconfig names no file for DejaVu Sans; ";
  const struct {
    std::string fallback;
    std::string reasonStart;
  } kCases[] = {{dir_ + "none/DejaVuSans.ttf", dir_ + "none/DejaVuSans.ttf: file not found"},
                {dir_ + "folder.ttf", dir_ + "folder.ttf: a folder, not a font file"},
                {dir_ + "empty.ttf", dir_ + "empty.ttf: not a font file ("},
                {dir_ + "text.ttf", dir_ + "text.ttf: not a font file ("}};
  UseConfig(emptyConfig_);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fallback);
    font::SetSearch({"DejaVu Sans", c.fallback});
    HeadlessPlatform& p = test_support::FreshPlatform();
    Game g;
    int code = -1;
    testing::internal::CaptureStderr();
    try {
      g.StartUp();
    } catch (const ProgramEnded& e) {
      code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    // The box names the reason; the same line goes to stderr.
    ASSERT_EQ(p.Events().size(), 2u);
    // In the box each part of the reason stands on a line of its own.
    const std::string box = "\"Error\" \"" + noFontconfigFont.substr(0, noFontconfigFont.size() - 1) + "\n" +
                            c.reasonStart;
    EXPECT_EQ(p.Events()[0].kind, test_support::EventKind::kMessage);
    EXPECT_TRUE(p.Events()[0].detail.starts_with(box)) << p.Events()[0];
    EXPECT_EQ(p.Events()[1], (platform::HeadlessEvent{0, test_support::EventKind::kEnd, "1"}));
    EXPECT_TRUE(err.starts_with("kolorundell: " + noFontconfigFont + c.reasonStart)) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_FALSE(p.ScreenIsOpen());
  }
}

TEST_F(FontSearchTest, WithTheDebianFileAloneTheGameStartsAndDrawsItsTexts) {
  if (!fs::exists(font::Search{}.fallbackFile)) GTEST_SKIP() << "no " << font::Search{}.fallbackFile << " here";
  UseConfig(emptyConfig_);
  font::SetSearch({});
  Game game;
  HeadlessPlatform& p = test_support::StartFresh(game);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.Pass());
  EXPECT_TRUE(p.ScreenIsOpen());
  for (const auto& e : p.Events()) EXPECT_NE(e.kind, test_support::EventKind::kMessage) << e;
  // The control lines stand yellow at the left.
  int yellow = 0;
  for (int y = 170; y < 280; ++y)
    for (int x = 10; x < 290; ++x) yellow += p.VisibleFrame()[size_t(y) * 800 + size_t(x)] == 0xFFE0;
  EXPECT_GT(yellow, 200);
}

}  // namespace

// ---- No data ----

namespace {

// Started from a folder far from its data (a very long one), the program names every place it looked
// in one line with one prefix, and ends with 1 before it opens anything.
TEST(NoDataTest, TheProgramSaysWhereItLookedWithOnePrefix) {
  std::string root = fs::canonical(test_support::TempDir()).string() + "/";
  std::string dir = root;
  for (char c = 'a'; c < 'm'; ++c) dir += std::string(200, c) + "/";
  fs::create_directories(dir);
  fs::copy_file(test_support::BinaryDir() + "/kolorundell", dir + "kolorundell");
  test_support::ChildProcess game;
  ASSERT_TRUE(game.Start(dir + "kolorundell", "/", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy"},
                         root + "stderr.txt"));
  EXPECT_EQ(game.Wait(10000), 1);
  const std::string parent = dir.substr(0, dir.rfind('/', dir.size() - 2) + 1);
  EXPECT_EQ(test_support::ReadBytes(root + "stderr.txt"), "kolorundell: cannot find the game's data; looked for " +
                                                              dir + "IMG/, " + parent + "share/kolorundell/IMG/\n");
}

}  // namespace
