// SDL2 message boxes of our own: drawn at the display's scale, answered from the keyboard everywhere.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

#include "media/platform/sdl/message_box_picture.h"
#include "media/platform/sdl/sdl_platform.h"
#include "media/platform/sdl/xlib_calls.h"

namespace platform {
namespace {

// The keys that answer the box, as its one button would be pressed.
bool Answers(SDL_Scancode key) {
  return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER || key == SDL_SCANCODE_SPACE ||
         key == SDL_SCANCODE_ESCAPE;
}

// Marks the answering keys that the X server has down now, whatever SDL's own key state says: a key
// pressed before the box had the focus is not in it, yet the server repeats it into the box as new
// presses. Other drivers repeat only keys pressed in the window.
void MarkHeldOnX11(SDL_Window* window, std::array<bool, SDL_NUM_SCANCODES>* held) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const xlib::Calls* x = xlib::Get();
  char keys[32] = {};
  if (x && x->queryKeymap(info.info.x11.display, keys)) {
    const struct {
      KeySym sym;
      SDL_Scancode scancode;
    } kAnswering[] = {{XK_Return, SDL_SCANCODE_RETURN},
                      {XK_KP_Enter, SDL_SCANCODE_KP_ENTER},
                      {XK_space, SDL_SCANCODE_SPACE},
                      {XK_Escape, SDL_SCANCODE_ESCAPE}};
    for (const auto& k : kAnswering) {
      const KeyCode code = x->keysymToKeycode(info.info.x11.display, k.sym);
      if (code && (keys[code / 8] & (1 << (code % 8)))) (*held)[size_t(k.scancode)] = true;
    }
  }
}

// The box's window and the way its pixels reach the screen: the window's own memory where the video
// driver has it (X11), otherwise a renderer with one texture (a Wayland compositor).
class BoxWindow {
 public:
  ~BoxWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  bool Open(const char* caption, const message_box::Picture& picture, int display) {
    picture_ = &picture;
    // Borderless, with its caption drawn inside: the same box with or without a window manager.
    window_ = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                               SDL_WINDOWPOS_CENTERED_DISPLAY(display), picture.width, picture.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window_) return false;
    if (!SDL_GetWindowSurface(window_)) {
      SDL_ClearError();
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, picture.width,
                                     picture.height);
      if (!texture_) return false;
      SDL_UpdateTexture(texture_, nullptr, picture.pixels.data(), picture.width * int(sizeof(uint32_t)));
    }
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Raising asks a window manager for the focus; with none, only setting the input focus gives the
    // box the keyboard.
    SDL_SetWindowInputFocus(window_);
    return Show();
  }

  // Puts the whole picture on the screen (again, after an exposure).
  bool Show() {
    if (renderer_) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
      return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const int w = std::min(surface->w, picture_->width), h = std::min(surface->h, picture_->height);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XRGB8888, picture_->pixels.data(), picture_->width * int(sizeof(uint32_t)),
                      surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurface(window_) == 0;
  }

  Uint32 Id() const { return SDL_GetWindowID(window_); }
  SDL_Window* Window() const { return window_; }

 private:
  const message_box::Picture* picture_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

// Waits until the box is answered: one of the answering keys pressed in it, a click on OK, or the
// desktop closing it.
void WaitForAnswer(BoxWindow& box, const message_box::Rect& ok) {
  // A key that is already down when the box opens (the Esc that ended the game, still held) answers
  // only once it has been let go and pressed again; its autorepeat must not close the box unread.
  SDL_PumpEvents();
  std::array<bool, SDL_NUM_SCANCODES> held{};
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int i = 0; i < SDL_NUM_SCANCODES && state && i < count; ++i) held[size_t(i)] = state[i] != 0;
  MarkHeldOnX11(box.Window(), &held);
  std::array<bool, SDL_NUM_SCANCODES> armed{};
  for (size_t i = 0; i < armed.size(); ++i) armed[i] = !held[i];
  const Uint32 id = box.Id();
  for (;;) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) {
      SDL_Delay(10);
      continue;
    }
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.windowID == id && !e.key.repeat && armed[size_t(e.key.keysym.scancode)] &&
            Answers(e.key.keysym.scancode))
          return;
        break;
      case SDL_KEYUP:
        armed[size_t(e.key.keysym.scancode)] = true;
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT && ok.Contains(e.button.x, e.button.y))
          return;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) box.Show();
        break;
      case SDL_QUIT:
        return;
    }
  }
}

}  // namespace

bool SdlPlatform::Message(const char* captionUtf8, const char* textUtf8) {
  // The box needs the video subsystem; without a display it fails and the caller falls back to stderr.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* caption = captionUtf8 ? captionUtf8 : "";
  const char* text = textUtf8 ? textUtf8 : "";
  SDL_Window* game = SdlWindow(video_);
  const int display = std::max(0, game ? SDL_GetWindowDisplayIndex(game) : 0);
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0) bounds = {0, 0, 800, 600};
  message_box::Picture picture;
  BoxWindow box;
  const int maxWidth = std::max(1, bounds.w * 9 / 10);
  if (!message_box::Draw(caption, text, message_box::ScaleFor(bounds.w, bounds.h), maxWidth, &picture) ||
      !box.Open(caption, picture, display)) {
    // Without the font or a window of our own, SDL's plain box still shows the text.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
  }
  WaitForAnswer(box, picture.okButton);
  return true;
}

}  // namespace platform
