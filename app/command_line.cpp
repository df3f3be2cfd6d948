// Option matching by unambiguous prefix, and the texts of --help and --version.
#include "app/command_line.h"

namespace command_line {
namespace {

enum class Option { kWindow, kHelp, kVersion };
constexpr struct {
  std::string_view name;
  Option option;
} kOptions[] = {{"--window", Option::kWindow}, {"--help", Option::kHelp}, {"--version", Option::kVersion}};

Options Wrong(std::string error) { return {Action::kUsageError, false, std::move(error)}; }

// The option `arg` names in full or by a prefix longer than "--"; the names differ in their first
// letter, so no prefix is ambiguous.
const Option* Named(std::string_view arg) {
  for (const auto& o : kOptions)
    if (arg.size() > 2 && o.name.starts_with(arg)) return &o.option;
  return nullptr;
}

}  // namespace

Options Parse(const std::vector<std::string_view>& args) {
  Options result;
  bool optionsEnded = false;
  for (const std::string_view arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') return Wrong("unexpected argument '" + std::string(arg) + "'");
    const size_t equals = arg.find('=');
    const Option* option = Named(arg.substr(0, equals));
    if (!option) return Wrong("unknown option '" + std::string(arg) + "'");
    if (equals != std::string_view::npos) return Wrong("option '" + std::string(arg) + "' takes no value");
    if (*option == Option::kHelp) return {Action::kHelp, result.windowed, ""};
    if (*option == Option::kVersion) return {Action::kVersion, result.windowed, ""};
    result.windowed = true;
  }
  return result;
}

std::string Usage() { return "Usage: kolorundell [--window] [--help] [--version]\n"; }

std::string Help(const std::string& savedAt) {
  return Usage() +
         "A keyboard-only colour-wheel puzzle. Five wheels form a plus sign: turn them until each\n"
         "wheel shows one colour again. Every solved level is followed by a scramble one turn longer.\n"
         "\n"
         "Options:\n"
         "  --window    play in a resizable desktop window instead of full screen\n"
         "  --help      show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "Keys:\n"
         "  Left, Right, Up, Down   select a wheel\n"
         "  Space                   turn the selected wheel clockwise\n"
         "  S                       save the game\n"
         "  L                       load the saved game\n"
         "  Esc                     leave the game (without saving)\n"
         "\n"
         "Saved game: one file, Kolorundell.txt. An installed game keeps it in\n"
         "$XDG_DATA_HOME/kolorundell/ (by default ~/.local/share/kolorundell/); a game run from its\n"
         "build folder keeps it in IMG/ beside the program.\n"
         "This copy saves to: " +
         savedAt + "\n";
}

std::string Version() { return std::string("kolorundell ") + KOLORUNDELL_VERSION + "\n"; }

}  // namespace command_line
