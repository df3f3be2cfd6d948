// The window in the display's own pixels.
#include "media/platform/sdl/window_pixels.h"

#include <SDL.h>

namespace platform {

bool WindowPixelsOf(SDL_Window* window, int* width, int* height) {
  if (!window) return false;
  int w = 0, h = 0;
  // The window asks for the display's pixels (SDL_WINDOW_ALLOW_HIGHDPI); where the desktop scales
  // windows, SDL_GetWindowSize is in the desktop's larger units and this is a multiple of it.
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (w <= 0 || h <= 0) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace platform
