// The program's command line: kolorundell [--window] [--lang en|de] [--help] [--version].
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/texts.h"

namespace command_line {

enum class Action { kPlay, kHelp, kVersion, kUsageError };

struct Options {
  Action action = Action::kPlay;
  bool windowed = false;  // --window: a resizable desktop window instead of full screen
  // --lang en or --lang de: the language of every text of the game and of --help.
  std::optional<texts::Language> language;
  std::string error;  // with kUsageError: what was wrong
};

// Reads the arguments after the program's name in order, as GNU programs do: the first --help (or -h)
// or --version, or the first argument that is wrong, decides; an option may be shortened to any
// prefix longer than "--"; --lang takes its value as the next argument or after '='; "--" ends the
// options, and the game takes no other arguments.
[[nodiscard]] Options Parse(const std::vector<std::string_view>& args);

// The environment variables that name the language of a program's messages (null or empty: unset).
struct LocaleVariables {
  const char* language = nullptr;  // LANGUAGE: languages in order of preference, separated by ':'
  const char* lcAll = nullptr;     // LC_ALL
  const char* lcMessages = nullptr;  // LC_MESSAGES
  const char* lang = nullptr;      // LANG
  static LocaleVariables OfThisProcess();
};

// The language the locale asks for, read in gettext's order. The locale is the first of LC_ALL,
// LC_MESSAGES and LANG that is set (none: C). Unless it is the C locale itself ("C" or "POSIX"),
// LANGUAGE stands above it: its first entry that names a language of the game decides (an entry
// of C or POSIX: the game's own texts), and entries of other languages count as English when none
// does. German for a locale or language starting with "de" and for the C locale in every form (C,
// C.UTF-8, POSIX: the game's own texts); English for every other.
texts::Language LocaleLanguage(const LocaleVariables& variables);
// The one language of every text: the one --lang names, else the one kept in the settings, else
// the locale's.
texts::Language ChosenLanguage(std::optional<texts::Language> asked, std::optional<texts::Language> kept,
                               const LocaleVariables& locale);

// "Usage: kolorundell [--window] [--lang en|de] [--help] [--version]" and a line break.
std::string Usage();
// The usage, the options, the keys and where games are saved, in `language`; `savedAt` says where this
// copy saves.
std::string Help(const std::string& savedAt, texts::Language language = texts::Language::kEnglish);
// "kolorundell VERSION" and a line break.
std::string Version();

}  // namespace command_line
