// The game on the headless platform: virtual time, scripted keys, frame shots and an event log.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <optional>

#include "app/command_line.h"
#include "game/game.h"
#include "game/settings.h"
#include "media/interface.h"
#include "media/storage/game_files.h"
#include "media/platform/headless/headless_platform.h"

namespace {

// Prints the reason and the synopsis to stderr, then exits with status 2. Since it never returns,
// code after a failed check can rely on the check having passed.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "kolorundell-headless: %s\n"
               "usage: kolorundell-headless [--dir DIR] [--seed N] [--keys FILE] [--until MS]\n"
               "                            [--shot MS:FILE]... [--log FILE] [--lang en|de]\n",
               why);
  std::exit(2);
}

// On failure *out keeps its old value. The bounds handed to ReadDecimal match uint32_t, so the
// narrowing cast loses nothing.
bool ParseUint(const std::string& s, uint32_t* out) {
  int64_t v = 0;
  if (ReadDecimal(s, 0, UINT32_MAX, &v) != DecimalFault::kNone) return false;
  *out = uint32_t(v);
  return true;
}

// Paths on the command line are taken from the folder the driver was started in, whatever folder
// the game runs in afterwards.
std::string FromStartFolder(const std::string& path) {
  // The error_code overload reports failure through ec instead of throwing; the path is then used
  // as given.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

}  // namespace

int main(int argc, char** argv) {
  static platform::HeadlessPlatform headless;
  // The driver's events go only to the log it is asked for, line by line as they happen: kept in
  // memory as well, a long run would grow by every flip.
  headless.SetKeepEvents(false);
  std::string dir = game_files::ExecutableFolder();
  bool haveUntil = false;
  uint32_t until = 0;
  std::optional<texts::Language> language;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
      return argv[++i];
    };
    if (arg == "--dir") {
      dir = FromStartFolder(value());
    } else if (arg == "--seed") {
      uint32_t seed;
      if (!ParseUint(value(), &seed)) Usage("--seed takes a whole number");
      headless.SetSeed(seed);
    } else if (arg == "--keys") {
      const std::string path = value();
      std::ifstream in(FromStartFolder(path));
      if (!in) Usage(("cannot read " + path).c_str());
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      if (!headless.ParseKeyScript(text.str(), &error)) Usage((path + ": " + error).c_str());
    } else if (arg == "--until") {
      if (!ParseUint(value(), &until)) Usage("--until takes virtual milliseconds");
      haveUntil = true;
    } else if (arg == "--shot") {
      const std::string shot = value();
      const size_t colon = shot.find(':');
      uint32_t ms;
      if (colon == std::string::npos || !ParseUint(shot.substr(0, colon), &ms) || colon + 1 == shot.size())
        Usage("--shot takes MS:FILE");
      headless.AddShot(ms, FromStartFolder(shot.substr(colon + 1)));
    } else if (arg == "--log") {
      const std::string path = value();
      std::string error;
      if (!headless.OpenLog(FromStartFolder(path), &error)) Usage(("cannot write " + path + ": " + error).c_str());
    } else if (arg == "--lang") {
      const std::string name = value();
      if (name == "en") language = texts::Language::kEnglish;
      else if (name == "de") language = texts::Language::kGerman;
      else Usage("--lang takes en or de");
    } else {
      Usage(("unknown argument " + arg).c_str());
    }
  }

  if (dir.empty()) dir = "./";
  struct stat folder;
  if (stat(dir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) Usage(("no folder " + dir).c_str());
  game_files::SetProgramFolder(dir);
  platform::Install(&headless);

  static Game game;
  // The settings beside the save in the run's folder, by the game's own language rule; a run never
  // greets, so that a fresh folder plays as every run before it.
  const settings::Kept kept = settings::Read();
  game.UseLanguage(command_line::ChosenLanguage(language, kept.settings.language,
                                                command_line::LocaleVariables::OfThisProcess()));
  game.TakeSettings(kept, false);
  game.StartUp();
  for (;;) {
    if (haveUntil && headless.Now() >= until) headless.Stop();
    if (!game.Pass()) break;
  }
  game.End();
}
