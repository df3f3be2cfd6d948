// The floor of an idle frame: the game's set-up (one borderless display-sized window, presents paced
// at the display's rate, the events pumped each pass) showing a change of one rectangle per frame and
// nothing else, so that the frame benchmark can set the game beside the least such a frame costs.
//
//   frame_floor X Y W H [SECONDS]
//
// Each frame fills the screen rectangle (X, Y, W, H) with the next colour and hands just it to the
// display: on X11 through SDL_UpdateWindowSurfaceRects, on Wayland through buffers of its own in
// shared memory attached to SDL's surface, with only the rectangle damaged.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "media/platform/frame_pacing.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Fills `r` of XRGB8888 memory (rows `pitch` bytes apart) with `colour`.
void Fill(uint8_t* pixels, size_t pitch, const Rect& r, uint32_t colour) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * pitch) + r.x;
    std::fill(row, row + r.w, colour);
  }
}

// A present of one frame, kept out of line so that a profile can count the frames by its calls.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual bool Present(const Rect& r, uint32_t colour) = 0;
};

class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  bool Present(const Rect& r, uint32_t colour) override {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    Fill(static_cast<uint8_t*>(s->pixels), size_t(s->pitch), r, colour);
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    return SDL_UpdateWindowSurfaceRects(window_, &rect, 1) == 0;
  }

 private:
  SDL_Window* window_;
};

// Two buffers in shared memory, each attached when the compositor has let go of the other; a buffer
// that comes back lacks the rectangle drawn into the other since, which is drawn into it again.
class ShmPresenter : public Presenter {
 public:
  bool Start(wl_display* display, wl_surface* surface, int w, int h) {
    display_ = display;
    surface_ = surface;
    queue_ = wl_display_create_queue(display);
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    wl_registry* registry = wl_display_get_registry(wrapper_);
    static const wl_registry_listener kRegistry = {
        [](void* self, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
          if (std::strcmp(interface, wl_shm_interface.name) == 0)
            static_cast<ShmPresenter*>(self)->shm_ = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &kRegistry, this);
    wl_display_roundtrip_queue(display, queue_);
    wl_registry_destroy(registry);
    if (!shm_) return false;
    width_ = w;
    height_ = h;
    const size_t pitch = size_t(w) * 4, size = pitch * size_t(h);
    const int fd = memfd_create("frame-floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(size * 2)) != 0) return false;
    memory_ = static_cast<uint8_t*>(mmap(nullptr, size * 2, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (memory_ == MAP_FAILED) return false;
    std::memset(memory_, 0, size * 2);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(size * 2));
    close(fd);
    static const wl_buffer_listener kRelease = {[](void* busy, wl_buffer*) { *static_cast<bool*>(busy) = false; }};
    for (int i = 0; i < 2; ++i) {
      buffers_[i].buffer = wl_shm_pool_create_buffer(pool, int32_t(size) * i, w, h, int32_t(pitch), WL_SHM_FORMAT_XRGB8888);
      buffers_[i].pixels = memory_ + size * size_t(i);
      wl_buffer_add_listener(buffers_[i].buffer, &kRelease, &buffers_[i].busy);
    }
    wl_shm_pool_destroy(pool);
    // The whole window once, black.
    Attach(0, {0, 0, w, h});
    return true;
  }

  bool Present(const Rect& r, uint32_t colour) override {
    wl_display_dispatch_queue_pending(display_, queue_);
    int i = buffers_[0].busy ? 1 : 0;
    while (buffers_[i].busy && buffers_[1 - i].busy)
      if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
    if (buffers_[i].busy) i = 1 - i;
    const size_t pitch = size_t(width_) * 4;
    Fill(buffers_[i].pixels, pitch, last_, lastColour_);
    Fill(buffers_[i].pixels, pitch, r, colour);
    last_ = r;
    lastColour_ = colour;
    Attach(i, r);
    return true;
  }

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint8_t* pixels = nullptr;
    bool busy = false;
  };
  void Attach(int i, const Rect& damage) {
    buffers_[i].busy = true;
    wl_surface_attach(surface_, buffers_[i].buffer, 0, 0);
    wl_surface_damage_buffer(surface_, damage.x, damage.y, damage.w, damage.h);
    wl_surface_commit(surface_);
    wl_display_flush(display_);
  }

  wl_display* display_ = nullptr;
  wl_display* wrapper_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_shm* shm_ = nullptr;
  uint8_t* memory_ = nullptr;
  int width_ = 0, height_ = 0;
  Buffer buffers_[2];
  Rect last_;
  uint32_t lastColour_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: frame_floor X Y W H [SECONDS]\n");
    return 2;
  }
  Rect r{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
  const double seconds = argc > 5 ? std::atof(argv[5]) : 0;
  // As the game sets SDL up: the window's own memory, no signal handlers, no compose table.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_getenv("XCOMPOSEFILE") && SDL_getenv("DISPLAY")) SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "frame_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect bounds;
  SDL_GetDisplayBounds(0, &bounds);
  SDL_Window* window = SDL_CreateWindow("frame floor", bounds.x, bounds.y, bounds.w, bounds.h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!window) return 1;
  const bool wayland = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
  // Without X11 a compositor always runs, and the game asks it for full screen.
  if (wayland) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
  r.w = std::max(0, std::min(r.w, bounds.w - r.x));
  r.h = std::max(0, std::min(r.h, bounds.h - r.y));

  SurfacePresenter surface(window);
  Presenter* presenter = &surface;
  ShmPresenter shm;
  if (wayland) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
        !shm.Start(info.info.wl.display, info.info.wl.surface, bounds.w, bounds.h)) {
      std::fprintf(stderr, "frame_floor: no shared-memory buffers on this Wayland display\n");
      return 1;
    }
    presenter = &shm;
  }
  if (SDL_Surface* s = wayland ? nullptr : SDL_GetWindowSurface(window)) {
    SDL_FillRect(s, nullptr, 0);
    SDL_UpdateWindowSurface(window);
  }

  platform::FramePacer pacer;
  SDL_DisplayMode mode;
  pacer.SetRate(SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0);
  const auto end = platform::FramePacer::Clock::now() + std::chrono::duration_cast<platform::FramePacer::Duration>(
                                                            std::chrono::duration<double>(seconds));
  uint32_t colour = 0x102030;
  for (bool running = true; running;) {
    // The game's pass: the events pumped once and taken off the queue, the keyboard read.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      if (event.type == SDL_QUIT) running = false;
    (void)SDL_GetKeyboardState(nullptr);
    colour = (colour * 1103515245u + 12345u) & 0xFFFFFF;
    if (!presenter->Present(r, colour)) break;
    std::this_thread::sleep_until(pacer.Schedule(platform::FramePacer::Clock::now()));
    if (seconds > 0 && platform::FramePacer::Clock::now() >= end) running = false;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
