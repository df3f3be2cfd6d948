// Ends the program at once when the connection to the display breaks (the X server or the Wayland
// compositor went away): one line on stderr and exit code 1, with nothing sent down the dead
// connection and no destructor or SDL teardown run through it.
#pragma once

struct SDL_Window;

namespace platform {

// Watches the display connection of `window` from now on, whatever the program is doing (a delay, a
// turn, a save): a thread waits for the connection to hang up, and Xlib's I/O error handler, which
// would call exit() and run destructors through the dead connection, is replaced. Once only.
void WatchDisplay(SDL_Window* window);
// Stops the watch before the program closes the connection itself. Harmless without one.
void StopWatchingDisplay();

}  // namespace platform
