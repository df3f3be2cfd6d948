// The program's command line: kolorundell [--window] [--help] [--version].
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace command_line {

enum class Action { kPlay, kHelp, kVersion, kUsageError };

struct Options {
  Action action = Action::kPlay;
  bool windowed = false;  // --window: a resizable desktop window instead of full screen
  std::string error;      // with kUsageError: what was wrong
};

// Reads the arguments after the program's name in order, as GNU programs do: the first --help or
// --version, or the first argument that is wrong, decides; an option may be shortened to any
// prefix longer than "--"; "--" ends the options, and the game takes no other arguments.
[[nodiscard]] Options Parse(const std::vector<std::string_view>& args);

// "Usage: kolorundell [--window] [--help] [--version]" and a line break.
std::string Usage();
// The usage, the options, the keys and where games are saved; `savedAt` says where this copy saves.
std::string Help(const std::string& savedAt);
// "kolorundell VERSION" and a line break.
std::string Version();

}  // namespace command_line
