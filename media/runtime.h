// The runtime's whole state in one object: one record per module, each kept beside its operations.
#pragma once

#include "media/drawing.h"
#include "media/files.h"
#include "media/storage/game_files.h"
#include "media/keyboard.h"
#include "media/mouse.h"
#include "media/screen.h"
#include "media/services.h"
#include "media/sound.h"
#include "media/sprites.h"

struct Runtime {
  screen::ScreenState screen;        // screen.cpp
  sprites::SpriteTable sprites;      // sprites.cpp
  drawing::DrawingState drawing;     // drawing.cpp
  keyboard::KeyboardState keyboard;  // keyboard.cpp
  mouse::MouseState mouse;           // mouse.cpp
  sound::SoundTable sound;           // sound.cpp
  files::FileTable files;            // files.cpp
  game_files::FolderState folder;    // game_files.cpp
  services::RandomState random;      // services.cpp
  services::CloseState close;        // services.cpp
};

namespace runtime {

// The one runtime of the process. It is never destroyed, so whatever it holds at exit stays reachable.
Runtime& Get();
// A fresh runtime, as at program start: sounds go back to the installed platform, files are closed, every
// other record is made anew. Nothing else of the platform is touched.
void Reset();

}  // namespace runtime
