// The program entry: the command line, the data folder, the settings, then the game on SDL2.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "game/game.h"
#include "game/save_format.h"
#include "game/settings.h"
#include "game/texts.h"
#include "media/storage/data_layout.h"
#include "media/storage/game_files.h"
#include "media/interface.h"
#include "media/platform/sdl/sdl_platform.h"

namespace {

// Where S writes, for --help: the save's name through the path rule of the layout in use.
std::string SavedAt(const data_layout::Lookup& lookup) {
  // Without a layout main has set no folders, so no path is asked for. Help puts the returned text
  // after "This copy saves to:", and the failure texts are worded to follow it.
  if (!lookup.layout) return "nowhere: the game's data is not found";
  const std::string path = game_files::ResolveGamePath(save_format::kFileName, game_files::FileUse::kPlayer);
  return path.empty() ? "nowhere: neither HOME nor XDG_DATA_HOME is an absolute path" : path;
}

}  // namespace

int main(int argc, char** argv) {
  const command_line::Options options = command_line::Parse(std::vector<std::string_view>(argv + 1, argv + argc));
  // A failed lookup is not fatal yet: --help, --version and usage errors still answer without the
  // game's data.
  const data_layout::Lookup lookup =
      data_layout::FindLayout(ProgramFolder(), data_layout::FolderExists, data_layout::Environment::OfThisProcess());
  // The folders are set before settings::Read and SavedAt run below.
  if (lookup.layout) {
    game_files::UseLayout(lookup.layout->dataFolder, lookup.layout->saveFolder);
    game_files::UseSettingsFolder(lookup.layout->settingsFolder);
  }
  // --version and usage errors do not touch the settings file; they go on with default values.
  const bool readsSettings = lookup.layout && (options.action == command_line::Action::kHelp ||
                                               options.action == command_line::Action::kPlay);
  const settings::Kept kept = readsSettings ? settings::Read() : settings::Kept{};
  const texts::Language language = command_line::ChosenLanguage(options.language, kept.settings.language,
                                                                command_line::LocaleVariables::OfThisProcess());
  // Only kPlay gets past this switch. Requested texts go to stdout with exit code 0, a usage error
  // to stderr with 2.
  switch (options.action) {
    case command_line::Action::kHelp:
      std::fputs(command_line::Help(SavedAt(lookup), language).c_str(), stdout);
      return 0;
    case command_line::Action::kVersion:
      std::fputs(command_line::Version().c_str(), stdout);
      return 0;
    case command_line::Action::kUsageError:
      std::fprintf(stderr, "kolorundell: %s\n%s", options.error.c_str(), command_line::Usage().c_str());
      return 2;
    case command_line::Action::kPlay:
      break;
  }

  // Constructed only when control arrives here, so the text-only actions create no platform
  // object. It precedes the layout check because that failure is also shown through its message
  // box.
  static platform::SdlPlatform sdl;
  if (!lookup.layout) {
    const std::string message = lookup.FailureMessage();
    std::fprintf(stderr, "kolorundell: %s\n", message.c_str());
    sdl.Message(texts::kErrorCaption, message.c_str());
    return 1;
  }
  // --window asks for the window whatever F11 chose last; without it, F11's last choice stands.
  sdl.SetWindowed(options.windowed || kept.settings.windowed.value_or(false));
  // The folder and the name are joined without a separator, so dataFolder has to end in one.
  sdl.SetIconFile(lookup.layout->dataFolder + "icons/kolorundell.bmp");
  platform::Install(&sdl);
  static Game game;
  game.UseLanguage(language);
  // `kept` is handed over as it was read: --lang and --window act through the calls above and do
  // not alter it. Main comes last because it does not return.
  game.TakeSettings(kept, true);
  game.Main();
}
