// The program entry: the game on SDL2.
#include "game/game.h"
#include "media/platform/sdl/sdl_platform.h"

int main() {
  static platform::SdlPlatform sdl;
  platform::Install(&sdl);
  static Game game;
  game.Main();
}
