// The settings file: its lines, its reading (missing, damaged, unreadable), its writing only on a change,
// M and F2 on virtual time, the first start's greeting, and the headless driver's use of the file.
#include "game/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/texts.h"
#include "media/interface.h"
#include "media/key_codes.h"
#include "media/storage/game_files.h"
#include "tests/support/child_and_files.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessPlatform;
using settings::Found;
using settings::Settings;
using test_support::EventKind;
using test_support::ReadBytes;
using texts::Language;

Settings Made(std::optional<bool> windowed, std::optional<Language> language, bool soundOn) {
  Settings s;
  s.windowed = windowed;
  s.language = language;
  s.soundOn = soundOn;
  return s;
}

// ---- The lines ----

TEST(SettingsFileTest, ReadsItsLinesAndRefusesADamagedFile) {
  const Settings defaults;
  const struct {
    std::string bytes;
    std::optional<Settings> expected;
  } cases[] = {
      {"", defaults},
      {"sound=on\n", defaults},
      {"screen=window\nlanguage=en\nsound=off\n", Made(true, Language::kEnglish, false)},
      {"screen=full\nlanguage=de\n", Made(false, Language::kGerman, true)},
      // Spaces around key and value, CR LF, no line break at the end, empty and comment lines.
      {"  screen = window \r\n\n# mine\n\tsound\t=off", Made(true, std::nullopt, false)},
      // A later line wins; keys of other versions are left alone.
      {"sound=off\nsound=on\nvolume=7\n", defaults},
      // Damaged: no '=', no key, a value the key does not take, upper case, junk.
      {"sound\n", std::nullopt},
      {"=on\n", std::nullopt},
      {"sound=yes\n", std::nullopt},
      {"screen=\n", std::nullopt},
      {"language=fr\n", std::nullopt},
      {"language=EN\n", std::nullopt},
      {"sound=on\n\x7F" "ELF\x01\x01\n", std::nullopt},
      {std::string("sound=o\0n\n", 10), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(settings::Parse(c.bytes), c.expected);
  }
}

TEST(SettingsFileTest, WritesWhatItReadsBack) {
  EXPECT_EQ(settings::Format(Settings{}), "sound=on\n");
  EXPECT_EQ(settings::Format(Made(true, Language::kEnglish, false)), "screen=window\nlanguage=en\nsound=off\n");
  for (const std::optional<bool> windowed : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)})
    for (const std::optional<Language> language :
         {std::optional<Language>(), std::optional<Language>(Language::kGerman), std::optional<Language>(Language::kEnglish)})
      for (const bool soundOn : {true, false}) {
        const Settings s = Made(windowed, language, soundOn);
        EXPECT_EQ(settings::Parse(settings::Format(s)), s) << settings::Format(s);
      }
}

// ---- The file through the runtime ----

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = &test_support::FreshPlatform();
    dir_ = test_support::FreshProgramDir();
    game_files::SetProgramFolder(dir_);
    FileInit();
  }
  std::string Path() const { return dir_ + "IMG/settings"; }
  // Read() with what it said on stderr.
  settings::Kept ReadSaying(std::string* said) {
    testing::internal::CaptureStderr();
    const settings::Kept kept = settings::Read();
    *said = testing::internal::GetCapturedStderr();
    return kept;
  }

  HeadlessPlatform* platform_ = nullptr;
  std::string dir_;
};

TEST_F(SettingsStoreTest, AFileBesideTheSaveIsReadAndAMissingOneIsTheDefaults) {
  EXPECT_EQ(SettingsPath(), Path());
  std::string said;
  settings::Kept kept = ReadSaying(&said);
  EXPECT_EQ(kept.found, Found::kMissing);
  EXPECT_EQ(kept.settings, Settings{});
  EXPECT_EQ(said, "");

  std::ofstream(Path()) << "language=en\nsound=off\n";
  kept = ReadSaying(&said);
  EXPECT_EQ(kept.found, Found::kRead);
  EXPECT_EQ(kept.settings, Made(std::nullopt, Language::kEnglish, false));
  EXPECT_EQ(said, "");
}

TEST_F(SettingsStoreTest, ADamagedOrUnreadableFileIsTheDefaultsWithOneLineOnStderr) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    Found found;
    std::string said;  // after "kolorundell: the settings in PATH "
  } cases[] = {
      {"a wrong line", [](const std::string& p) { std::ofstream(p) << "screen=window\nsound=loud\n"; }, Found::kDamaged,
       "are damaged; the game starts with its default settings\n"},
      {"far too long", [](const std::string& p) { std::ofstream(p) << std::string(settings::kMaxFileBytes + 1, '#'); },
       Found::kDamaged, "are damaged; the game starts with its default settings\n"},
      // As root no permission stops a read: a folder and a FIFO stand in for files that cannot be read.
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, Found::kUnreadable,
       "cannot be read (not a regular file); the game starts with its default settings\n"},
      {"a FIFO without a writer", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, Found::kUnreadable,
       "cannot be read (not a regular file); the game starts with its default settings\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(Path(), ec);
    c.make(Path());
    std::string said;
    const settings::Kept kept = ReadSaying(&said);
    EXPECT_EQ(kept.found, c.found);
    EXPECT_EQ(kept.settings, Settings{});
    EXPECT_EQ(said, "kolorundell: the settings in " + Path() + " " + c.said);
  }
}

TEST_F(SettingsStoreTest, AWriteReplacesTheFileWholeInAFolderItMakes) {
  const std::string folder = test_support::TempDir() + "config/kolorundell/";
  game_files::UseSettingsFolder(folder);
  EXPECT_EQ(SettingsPath(), folder + "settings");
  ASSERT_EQ(SettingsWrite("sound=off\n"), 1);
  EXPECT_EQ(ReadBytes(folder + "settings"), "sound=off\n");
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A write that fails on its way leaves the file as it was, and nothing beside it.
  for (const char* step : {"fsync", "rename"}) {
    SCOPED_TRACE(step);
    HeadlessPlatform failing;
    failing.FailStep(step);
    platform::Install(&failing);
    EXPECT_EQ(SettingsWrite("sound=on\n"), 0);
    platform::Install(platform_);
    EXPECT_EQ(ReadBytes(folder + "settings"), "sound=off\n");
  }
  // A write cut short (here by a file size limit, as by a full disk) fails too.
  const int code = test_support::InChild([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit fsize;
    getrlimit(RLIMIT_FSIZE, &fsize);
    fsize.rlim_cur = 4;
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) return 10;
    return SettingsWrite("sound=on\n") == 0 ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "a cut-short write was called a success";
  EXPECT_EQ(ReadBytes(folder + "settings"), "sound=off\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings"});
  // Without a place for it (an installed game without a home) nothing is read or written.
  game_files::UseSettingsFolder("");
  EXPECT_EQ(SettingsPath(), "");
  EXPECT_EQ(SettingsWrite("sound=on\n"), 0);
  std::string bytes = "x";
  EXPECT_EQ(SettingsReadAll(settings::kMaxFileBytes, &bytes).error, LoadError::kNotFound);
  EXPECT_EQ(bytes, "");
}

// ---- The keys and the first start, on virtual time ----

// A game started as the program starts it: the settings read from its folder first.
class SettingsGameTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_support::FreshProgramDir(); }
  void TearDown() override { test_support::FreshPlatform(); }

  // Starts a new game (a new runtime, as a new process has) in the program folder, past its first pass;
  // `greet` as the real game passes it (the headless driver passes false); `place` sets where the
  // settings are kept, if not beside the save.
  void Start(bool greet = true, const std::function<void()>& place = {}) {
    platform_ = &test_support::FreshPlatform();
    platform_->SetSeed(3);
    platform_->SetExitHandler([](int code) { throw test_support::ProgramEnded{code}; });
    game_files::SetProgramFolder(dir_);
    if (place) place();
    game_ = std::make_unique<Game>();
    // The kept language, as the language rule takes it in the C locale.
    const settings::Kept kept = settings::Read();
    game_->UseLanguage(kept.settings.language.value_or(Language::kGerman));
    game_->TakeSettings(kept, greet);
    game_->StartUp();
    ASSERT_TRUE(game_->Pass());
    ASSERT_EQ(game_->state.level, 1);
  }
  void PassWith(int code) {
    platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, code});
    ASSERT_TRUE(game_->Pass());
    platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, code});
    ASSERT_TRUE(game_->Pass());
  }
  size_t SoundsStarted() const { return test_support::Select(platform_->Events(), EventKind::kSound).size(); }
  std::string File() const { return ReadBytes(dir_ + "IMG/settings"); }

  HeadlessPlatform* platform_ = nullptr;
  std::unique_ptr<Game> game_;
  std::string dir_;
};

TEST_F(SettingsGameTest, MSwitchesTheSoundOffAndOnWithANoticeAndKeepsIt) {
  std::ofstream(dir_ + "IMG/settings") << "sound=on\n";
  ASSERT_NO_FATAL_FAILURE(Start());
  PassWith(DIK_M);
  EXPECT_TRUE(SoundMuted());
  EXPECT_EQ(game_->noticeText, texts::kGerman.soundOff);
  EXPECT_EQ(File(), "sound=off\n");
  size_t before = SoundsStarted();
  PassWith(DIK_SPACE);
  EXPECT_EQ(SoundsStarted(), before) << "a turn sounded while the sound was off";

  // Held over many passes, M switches once.
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, DIK_M});
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(game_->Pass());
    EXPECT_FALSE(SoundMuted()) << "pass " << i;
  }
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, DIK_M});
  ASSERT_TRUE(game_->Pass());
  EXPECT_FALSE(SoundMuted());
  EXPECT_EQ(game_->noticeText, texts::kGerman.soundOn);
  EXPECT_EQ(File(), "sound=on\n");
  before = SoundsStarted();
  PassWith(DIK_SPACE);
  EXPECT_GT(SoundsStarted(), before);

  // While the help is open M does nothing: the panel stands in front of the game's keys.
  PassWith(DIK_F1);
  ASSERT_TRUE(game_->helpOpen);
  game_->noticeText.clear();
  PassWith(DIK_M);
  EXPECT_FALSE(SoundMuted());
  EXPECT_EQ(game_->noticeText, "");
  EXPECT_EQ(File(), "sound=on\n");

  // The next start plays as the file says.
  PassWith(DIK_F1);
  PassWith(DIK_M);
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(SoundMuted());
  before = SoundsStarted();
  PassWith(DIK_SPACE);
  EXPECT_EQ(SoundsStarted(), before);
}

TEST_F(SettingsGameTest, F2InTheHelpSwitchesEveryTextAndTheNextStartKeepsIt) {
  std::ofstream(dir_ + "IMG/settings") << "sound=on\n";
  ASSERT_NO_FATAL_FAILURE(Start());
  // Outside the help F2 is no key of the game, also in the poll whose F1 opens the help.
  PassWith(DIK_F2);
  EXPECT_EQ(game_->language, Language::kGerman);
  EXPECT_EQ(File(), "sound=on\n");
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, DIK_F1});
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kDown, DIK_F2});
  ASSERT_TRUE(game_->Pass());
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, DIK_F1});
  platform_->AddInputEvent({platform_->Now(), HeadlessPlatform::InputEvent::kUp, DIK_F2});
  ASSERT_TRUE(game_->Pass());
  ASSERT_TRUE(game_->helpOpen);
  EXPECT_EQ(game_->language, Language::kGerman);
  PassWith(DIK_F1);

  PassWith(DIK_F1);
  const std::vector<uint16_t> germanPanel = platform_->VisibleFrame();
  PassWith(DIK_F2);
  EXPECT_EQ(game_->language, Language::kEnglish);
  EXPECT_EQ(game_->text, &texts::kEnglish);
  EXPECT_EQ(File(), "language=en\nsound=on\n");
  ASSERT_TRUE(game_->Pass());
  EXPECT_NE(platform_->VisibleFrame(), germanPanel) << "the panel did not change its language";
  // Closed, the playing screen is English too: M's notice says so.
  PassWith(DIK_F1);
  PassWith(DIK_M);
  EXPECT_EQ(game_->noticeText, texts::kEnglish.soundOff);

  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(game_->language, Language::kEnglish);
  PassWith(DIK_F1);
  PassWith(DIK_F2);
  EXPECT_EQ(game_->language, Language::kGerman);
  EXPECT_EQ(File(), "language=de\nsound=off\n");
}

TEST_F(SettingsGameTest, TheFileIsWrittenOnlyWhenThePlayerChangesASetting) {
  // A line the game never writes shows whether the file was written again.
  std::ofstream(dir_ + "IMG/settings") << "# my own\nsound=on\n";
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const int key : {DIK_SPACE, DIK_LEFT, DIK_U, DIK_F1, DIK_F1, DIK_S, DIK_L}) PassWith(key);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(game_->Pass());
  EXPECT_EQ(File(), "# my own\nsound=on\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(File(), "# my own\nsound=on\n") << "a start with a file does not write it";

  // F11 keeps the mode it switched to.
  PassWith(DIK_F11);
  ASSERT_TRUE(platform_->Windowed());
  EXPECT_EQ(File(), "screen=window\nsound=on\n");
  PassWith(DIK_F11);
  EXPECT_EQ(File(), "screen=full\nsound=on\n");
}

TEST_F(SettingsGameTest, AFirstStartGreetsForThreeSecondsOnceAndMakesTheFile) {
  ASSERT_FALSE(fs::exists(dir_ + "IMG/settings"));
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(File(), "sound=on\n");
  ASSERT_TRUE(game_->Pass());
  EXPECT_EQ(game_->noticeText, texts::kGerman.helpHint);
  const uint32_t shownAt = platform_->Now();
  while (!game_->noticeText.empty() && platform_->Now() - shownAt < 5000) ASSERT_TRUE(game_->Pass());
  EXPECT_NEAR(double(platform_->Now() - shownAt), 3000.0, 40.0) << "shown for three seconds";

  ASSERT_NO_FATAL_FAILURE(Start());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(game_->Pass());
    EXPECT_EQ(game_->noticeText, "") << "greeted twice";
  }

  // A damaged file is no first start either; nor is any start of the headless driver.
  std::ofstream(dir_ + "IMG/settings") << "junk\n";
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(game_->Pass());
  EXPECT_EQ(game_->noticeText, "");
  fs::remove(dir_ + "IMG/settings");
  ASSERT_NO_FATAL_FAILURE(Start(false));
  ASSERT_TRUE(game_->Pass());
  EXPECT_EQ(game_->noticeText, "");
  EXPECT_FALSE(fs::exists(dir_ + "IMG/settings"));
  // Without a place for the file (an installed game without a home) nothing could remember the greeting,
  // so it would come at every start: it never comes.
  ASSERT_NO_FATAL_FAILURE(Start(true, [] { game_files::UseSettingsFolder(""); }));
  ASSERT_TRUE(game_->Pass());
  EXPECT_EQ(game_->noticeText, "");
}

TEST_F(SettingsGameTest, TheWindowIsNamedKolorundell) {
  struct TitleKept : HeadlessPlatform {
    std::string title;
    bool ScreenOpen(int width, int height, const char* titleUtf8) override {
      title = titleUtf8;
      return HeadlessPlatform::ScreenOpen(width, height, titleUtf8);
    }
  } titled;
  test_support::FreshPlatform();
  platform::Install(&titled);
  titled.SetExitHandler([](int code) { throw test_support::ProgramEnded{code}; });
  game_files::SetProgramFolder(dir_);
  Game game;
  game.StartUp();
  EXPECT_EQ(titled.title, "Kolorundell");
}

// ---- The headless driver ----

// The frame of a driver's run at 3000 ms in a fresh program folder (with `settings` as its settings
// file unless null), with `language` for --lang and `locale` as its environment.
std::string FrameOfRun(const char* settingsFile, const std::string& language, const std::string& locale,
                       std::string* dirUsed = nullptr) {
  test_support::HeadlessRun run;
  run.dir = test_support::FreshProgramDir();
  if (settingsFile) std::ofstream(run.dir + "IMG/settings") << settingsFile;
  run.untilMs = 3000;
  run.language = language;
  run.locale = locale;
  const std::string shot = test_support::TempDir() + "shot.bmp";
  run.shots.push_back({2990, shot});
  const test_support::HeadlessResult r = test_support::RunHeadless(run);
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  if (dirUsed) *dirUsed = run.dir;
  return ReadBytes(shot);
}

TEST(SettingsDriverTest, TheDriverTakesLangElseTheKeptLanguageElseTheLocaleAndNeverGreets) {
  std::string fresh;
  const std::string german = FrameOfRun(nullptr, "", test_support::kCLocale, &fresh);
  const std::string english = FrameOfRun(nullptr, "en", test_support::kCLocale);
  ASSERT_FALSE(german.empty());
  ASSERT_NE(german, english);
  // A fresh folder: no greeting, no file made.
  EXPECT_EQ(german, FrameOfRun("sound=on\n", "", test_support::kCLocale));
  EXPECT_FALSE(fs::exists(fresh + "IMG/settings"));
  const struct {
    const char* settingsFile;
    std::string language, locale;
    bool english;
  } cases[] = {
      {nullptr, "", "LANG=en_GB.UTF-8", true},
      {nullptr, "", "LANGUAGE=en LANG=C", false},
      {nullptr, "", "LANGUAGE=en LANG=C.UTF-8", true},
      {nullptr, "", "LC_ALL=de_AT.UTF-8 LANG=en_GB.UTF-8", false},
      {"language=en\n", "", "LANG=C", true},
      {"language=de\n", "", "LANG=fr_FR.UTF-8", false},
      {"language=en\n", "de", "LANG=C", false},
      {"junk\n", "", "LANG=en_GB.UTF-8", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settingsFile ? c.settingsFile : "(no file)") + " --lang " + c.language + " " + c.locale);
    EXPECT_EQ(FrameOfRun(c.settingsFile, c.language, c.locale), c.english ? english : german);
  }
}

}  // namespace
