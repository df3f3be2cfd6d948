// The Xlib functions of the platform, looked up in the loaded libX11 once.
#include <SDL_loadso.h>

#include "media/platform/sdl/xlib_calls.h"

namespace platform::xlib {
namespace {

template <typename F>
bool Find(void* library, const char* name, F* out) {
  *out = reinterpret_cast<F>(SDL_LoadFunction(library, name));
  return *out != nullptr;
}

bool Load(Calls* c) {
  // Stays loaded: SDL's driver holds it anyway, and Xlib may call back into us until the end.
  void* x = SDL_LoadObject("libX11.so.6");
  if (!x) return false;
  return Find(x, "XQueryKeymap", &c->queryKeymap) && Find(x, "XKeysymToKeycode", &c->keysymToKeycode) &&
         Find(x, "XInternAtom", &c->internAtom) && Find(x, "XGetSelectionOwner", &c->getSelectionOwner) &&
         Find(x, "XGetWindowProperty", &c->getWindowProperty) && Find(x, "XFree", &c->free) &&
         Find(x, "XConnectionNumber", &c->connectionNumber) && Find(x, "XSetIOErrorHandler", &c->setIOErrorHandler);
}

}  // namespace

const Calls* Get() {
  static Calls calls;
  static const bool loaded = Load(&calls);
  return loaded ? &calls : nullptr;
}

}  // namespace platform::xlib
