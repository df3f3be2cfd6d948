// The few Xlib functions the platform calls itself, from the library SDL's X11 driver has loaded: the
// program links no X11 library of its own and runs where there is none.
#pragma once

// Xlib's macros (None, Success, Bool, ...): include this after every other header.
#include <SDL_syswm.h>

namespace platform::xlib {

struct Calls {
  int (*queryKeymap)(Display*, char[32]);
  KeyCode (*keysymToKeycode)(Display*, KeySym);
  Atom (*internAtom)(Display*, const char*, Bool);
  ::Window (*getSelectionOwner)(Display*, Atom);
  int (*getWindowProperty)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                           unsigned long*, unsigned char**);
  int (*free)(void*);
  int (*connectionNumber)(Display*);
  int (*(*setIOErrorHandler)(int (*)(Display*)))(Display*);
};

// The functions, looked up once and kept for the life of the process (an I/O error handler is called
// from the library to the end); null if libX11 or one of them is not to be had.
const Calls* Get();

}  // namespace platform::xlib
