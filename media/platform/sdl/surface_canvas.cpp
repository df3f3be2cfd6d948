// The window's own surface as the picture's canvas: the picture lives in the surface's memory and
// each present uploads only the rectangles given (SDL_UpdateWindowSurfaceRects), the cheapest path.
#include <SDL.h>

#include "media/platform/sdl/window_canvas.h"

namespace platform {
namespace {

class SurfaceCanvas : public WindowCanvas {
 public:
  explicit SurfaceCanvas(SDL_Window* window) : window_(window) {}

  bool Lock(CanvasPixels* out) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
      lost_ = true;
      return false;
    }
    const bool fresh = lost_ || surface != surface_ || surface->w != width_ || surface->h != height_;
    if (fresh) {
      surface_ = surface;
      width_ = surface->w;
      height_ = surface->h;
      lost_ = false;
      // Where the surface is not XRGB8888 the picture is drawn here and converted per rectangle.
      const bool direct = surface->format->format == SDL_PIXELFORMAT_XRGB8888;
      staging_.assign(direct ? 0 : size_t(width_) * size_t(height_), 0);
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    locked_ = SDL_MUSTLOCK(surface);
    const bool direct = staging_.empty();
    out->pixels = direct ? static_cast<uint32_t*>(surface->pixels) : staging_.data();
    out->pitch = direct ? size_t(surface->pitch) : size_t(width_) * sizeof(uint32_t);
    out->width = width_;
    out->height = height_;
    out->fresh = fresh;
    return true;
  }

  void Unlock() override {
    if (locked_) SDL_UnlockSurface(surface_);
    locked_ = false;
  }

  bool Show(const std::vector<present::Area>& areas) override {
    if (!surface_ || areas.empty()) return true;
    rects_.clear();
    for (const present::Area& a : areas) rects_.push_back({a.x, a.y, a.w, a.h});
    if (!staging_.empty()) {
      if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
      const size_t pitch = size_t(width_) * sizeof(uint32_t);
      for (const present::Area& a : areas) {
        const auto* from = reinterpret_cast<const uint8_t*>(staging_.data()) + size_t(a.y) * pitch + size_t(a.x) * 4;
        auto* to = static_cast<uint8_t*>(surface_->pixels) + size_t(a.y) * size_t(surface_->pitch) +
                   size_t(a.x) * surface_->format->BytesPerPixel;
        SDL_ConvertPixels(a.w, a.h, SDL_PIXELFORMAT_XRGB8888, from, int(pitch), surface_->format->format, to,
                          surface_->pitch);
      }
      if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    }
    return SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size())) == 0;
  }

  bool Repaint() override {
    // The surface's memory still holds the picture as last shown, unless the window has changed size
    // since, when SDL hands out a new surface.
    if (lost_ || !surface_ || SDL_GetWindowSurface(window_) != surface_) return false;
    return SDL_UpdateWindowSurface(window_) == 0;
  }

  void Resized() override { lost_ = true; }

 private:
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  bool lost_ = true;
  bool locked_ = false;
  std::vector<uint32_t> staging_;
  std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<WindowCanvas> MakeSurfaceCanvas(SDL_Window* window) {
  if (!window || !SDL_GetWindowSurface(window)) return nullptr;
  return std::make_unique<SurfaceCanvas>(window);
}

}  // namespace platform
