// A renderer's streaming texture as the picture's canvas, for video drivers that give a window no
// surface of its own (Wayland): the picture is kept in our memory, only the rectangles drawn are
// uploaded to the texture, and the texture, as large as the window in the display's pixels, is
// presented one to one.
#include <SDL.h>

#include <cstring>
#include <string_view>

#include "media/platform/sdl/window_canvas.h"
#include "media/platform/sdl/window_pixels.h"

namespace platform {
namespace {

// Renderers in the order they are tried. "software" is left out: it draws into the window surface that
// this window does not have. Under weston here, SDL 2.26's OpenGL ES 2 renderer presented only black,
// so it is only the fallback where no desktop OpenGL is to be had.
constexpr std::string_view kRenderers[] = {"opengl", "opengles2"};

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  for (std::string_view wanted : kRenderers) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) != 0 || wanted != info.name) continue;
      // No vsync: presents are paced by the platform's own clock.
      if (SDL_Renderer* renderer = SDL_CreateRenderer(window, i, 0)) return renderer;
    }
  }
  return nullptr;
}

class TextureCanvas : public WindowCanvas {
 public:
  TextureCanvas(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~TextureCanvas() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  bool Lock(CanvasPixels* out) override {
    int w = 0, h = 0;
    if (!WindowPixelsOf(window_, &w, &h)) return false;
    const bool fresh = lost_ || !texture_ || w != width_ || h != height_;
    if (fresh) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (!texture_) return false;
      width_ = w;
      height_ = h;
      picture_.assign(size_t(w) * size_t(h), 0);
      lost_ = false;
    }
    out->pixels = picture_.data();
    out->pitch = size_t(width_) * sizeof(uint32_t);
    out->width = width_;
    out->height = height_;
    out->fresh = fresh;
    return true;
  }

  void Unlock() override {}

  bool Show(const std::vector<present::Area>& areas) override {
    if (!texture_ || areas.empty()) return true;
    for (const present::Area& a : areas)
      if (!Upload(a)) return false;
    return Present();
  }

  bool Repaint() override {
    // The whole picture again: a renderer may have lost the texture's content meanwhile.
    if (!texture_ || lost_) return false;
    return Upload({0, 0, width_, height_}) && Present();
  }

  void Resized() override { lost_ = true; }

 private:
  bool Upload(const present::Area& a) {
    const SDL_Rect rect{a.x, a.y, a.w, a.h};
    const size_t pitch = size_t(width_) * sizeof(uint32_t);
    return SDL_UpdateTexture(texture_, &rect, picture_.data() + size_t(a.y) * size_t(width_) + size_t(a.x),
                             int(pitch)) == 0;
  }

  bool Present() {
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
    SDL_RenderPresent(renderer_);
    return true;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  bool lost_ = true;
  std::vector<uint32_t> picture_;  // the picture as last drawn, texture-sized
};

}  // namespace

std::unique_ptr<WindowCanvas> MakeTextureCanvas(SDL_Window* window) {
  SDL_Renderer* renderer = window ? CreateRenderer(window) : nullptr;
  if (!renderer) return nullptr;
  return std::make_unique<TextureCanvas>(window, renderer);
}

}  // namespace platform
