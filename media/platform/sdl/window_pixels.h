// The window in the display's own pixels: the size a canvas of the window must have, where the desktop
// scales windows (a Wayland output of scale 2: twice the window's size each way) and where not.
#pragma once

struct SDL_Window;

namespace platform {

// The window's width and height in the display's pixels; false while the window has no size.
bool WindowPixelsOf(SDL_Window* window, int* width, int* height);

}  // namespace platform
