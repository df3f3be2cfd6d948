// Where the window's scaled picture is kept and how drawn rectangles of it reach the display: the
// window's own surface where SDL has one (X11), else shared-memory buffers of our own on the window's
// Wayland surface, else one streaming texture of a renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/platform/sdl/screen_area.h"

struct SDL_Window;

namespace platform {

// XRGB8888 memory of the window's size, rows `pitch` bytes apart.
struct CanvasPixels {
  uint32_t* pixels = nullptr;
  size_t pitch = 0;
  int width = 0, height = 0;
  // The memory is new (after the first lock or a resize): it holds nothing of the picture yet.
  bool fresh = false;
};

class WindowCanvas {
 public:
  virtual ~WindowCanvas() = default;
  // The memory to draw the picture in, at the window's current size; false if there is none (SDL's
  // error says why). Unlock follows every successful Lock.
  virtual bool Lock(CanvasPixels* out) = 0;
  virtual void Unlock() = 0;
  // Hands the rectangles drawn since the last Show to the display; false if it did not take them.
  virtual bool Show(const std::vector<present::Area>& areas) = 0;
  // Shows the whole picture kept in the canvas again, as an exposure needs; false if the canvas holds
  // no picture of the window's current size.
  virtual bool Repaint() = 0;
  // The window changed size: the next Lock gives fresh memory of the new size.
  virtual void Resized() = 0;
};

// The window's own surface; null where SDL has none for this window (its error says why).
std::unique_ptr<WindowCanvas> MakeSurfaceCanvas(SDL_Window* window);
// Where SDL's driver is Wayland: a window of the given flags that SDL makes without OpenGL, for the
// shared-memory canvas; null elsewhere, when KOLORUNDELL_CANVAS is "texture", or if it cannot be made.
SDL_Window* MakePlainWaylandWindow(uint32_t flags);
// Whether KOLORUNDELL_CANVAS asks for the renderer's texture on Wayland (for comparison and tests).
bool ShmCanvasRefused();
// Shared-memory buffers on the window's Wayland surface; null where the window is not a Wayland one,
// the compositor has no shared memory, or KOLORUNDELL_CANVAS is "texture".
std::unique_ptr<WindowCanvas> MakeShmCanvas(SDL_Window* window);
// A renderer of the window with one streaming texture; null if no renderer could be made.
std::unique_ptr<WindowCanvas> MakeTextureCanvas(SDL_Window* window);

}  // namespace platform
