// The program entry: the game on SDL2.
#include <string_view>

#include "game/game.h"
#include "media/platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  static platform::SdlPlatform sdl;
  // The full command line is parsed elsewhere; this one option is enough to play in a window.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--window") sdl.SetWindowed(true);
  platform::Install(&sdl);
  static Game game;
  game.Main();
}
