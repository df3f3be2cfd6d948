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
  // --lang en or --lang de: the language of the game's texts, the help panel and --help.
  std::optional<texts::Language> language;
  std::string error;  // with kUsageError: what was wrong
};

// Reads the arguments after the program's name in order, as GNU programs do: the first --help or
// --version, or the first argument that is wrong, decides; an option may be shortened to any
// prefix longer than "--"; --lang takes its value as the next argument or after '='; "--" ends the
// options, and the game takes no other arguments.
[[nodiscard]] Options Parse(const std::vector<std::string_view>& args);

// The language the locale asks for, from the values of LC_ALL, LC_MESSAGES and LANG (null or empty:
// unset): the first one set decides, as it does for every program's messages; German when it starts
// with "de", English otherwise.
texts::Language LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang);
// The language of the help panel and of --help: the one --lang names, else the locale's.
texts::Language HelpLanguage(const Options& options, texts::Language locale);

// "Usage: kolorundell [--window] [--lang en|de] [--help] [--version]" and a line break.
std::string Usage();
// The usage, the options, the keys and where games are saved, in `language`; `savedAt` says where this
// copy saves.
std::string Help(const std::string& savedAt, texts::Language language = texts::Language::kEnglish);
// "kolorundell VERSION" and a line break.
std::string Version();

}  // namespace command_line
