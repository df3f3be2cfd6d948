// Shared-memory buffers of our own on the window's Wayland surface as the picture's canvas: the picture
// is drawn straight into a buffer the compositor does not hold, only the drawn rectangles are damaged,
// and no OpenGL library is loaded (which, drawn in software, cost most of a core at rest).
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <wayland-client.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include "media/platform/sdl/window_canvas.h"
#include "media/platform/sdl/window_pixels.h"

namespace platform {
namespace {

// A commit replaces the compositor's buffer only when it gets to it, and a renderer that reads the
// buffer as it paints (pixman) keeps the shown one until then: two buffers at most times, a third
// where the compositor is slow to give one back.
constexpr size_t kMaxBuffers = 3;
// How long a present waits for the compositor to give back a buffer when all are held.
constexpr int kReleaseWaitMs = 100;
// Beyond this many rectangles a buffer's missing part is kept as their bounding box.
constexpr size_t kMaxLacks = 16;

// One wl_buffer over its own shared memory, and where it differs from the newest picture.
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  size_t bytes = 0;
  bool held = false;  // attached and not yet given back by the compositor
  bool lacksAll = false;
  std::vector<present::Area> lacks;

  ~ShmBuffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
  }

  void Lack(const present::Area& a) {
    if (lacksAll) return;
    lacks.push_back(a);
    if (lacks.size() <= kMaxLacks) return;
    present::Area box = lacks.front();
    for (const present::Area& l : lacks) {
      const int right = std::max(box.x + box.w, l.x + l.w), bottom = std::max(box.y + box.h, l.y + l.h);
      box.x = std::min(box.x, l.x);
      box.y = std::min(box.y, l.y);
      box.w = right - box.x;
      box.h = bottom - box.y;
    }
    lacks.assign(1, box);
  }
};

// SDL_SetError's answer, as a canvas call's.
bool Fail(const char* why) {
  SDL_SetError("%s", why);
  return false;
}

void OnRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->held = false; }
const wl_buffer_listener kBufferListener = {OnRelease};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::string_view(interface) == wl_shm_interface.name)
    *static_cast<wl_shm**>(data) = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

class ShmCanvas : public WindowCanvas {
 public:
  ShmCanvas(SDL_Window* window, wl_display* display, wl_surface* surface, wl_event_queue* queue, wl_shm* shm)
      : window_(window), display_(display), surface_(surface), queue_(queue), shm_(shm) {}

  ~ShmCanvas() override {
    buffers_ = {};
    retired_.clear();
    wl_shm_destroy(shm_);
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }

  bool Lock(CanvasPixels* out) override {
    int w = 0, h = 0;
    // In pixels: where SDL gives the surface a buffer scale (high-DPI windows), buffers are that many
    // times the window's size, and SDL sets the scale that goes with them.
    if (!WindowPixelsOf(window_, &w, &h)) return Fail("the window has no size");
    const bool fresh = lost_ || w != width_ || h != height_;
    if (fresh) Retire(w, h);
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return Fail("the display is gone");
    if ((newest_ < 0 || buffers_[size_t(newest_)]->held) && !TakeFreeBuffer()) return false;
    *out = {buffers_[size_t(newest_)]->pixels, size_t(width_) * sizeof(uint32_t), width_, height_, fresh};
    return true;
  }

  void Unlock() override {}

  bool Show(const std::vector<present::Area>& areas) override {
    if (newest_ < 0 || areas.empty()) return true;
    return Commit(areas);
  }

  bool Repaint() override {
    // The compositor keeps what it was given, but an exposure asks for the whole picture again.
    if (lost_ || newest_ < 0) return false;
    if (buffers_[size_t(newest_)]->held && !TakeFreeBuffer()) return false;
    return Commit({{0, 0, width_, height_}});
  }

  void Resized() override { lost_ = true; }

 private:
  // The buffers of the old size go once a buffer of the new size is shown: until then the compositor
  // may still paint from them.
  void Retire(int w, int h) {
    for (auto& b : buffers_)
      if (b) retired_.push_back(std::move(b));
    newest_ = -1;
    width_ = w;
    height_ = h;
    lost_ = false;
  }

  bool Commit(const std::vector<present::Area>& areas) {
    ShmBuffer& b = *buffers_[size_t(newest_)];
    for (auto& other : buffers_)
      if (other && other.get() != &b)
        for (const present::Area& a : areas) other->Lack(a);
    wl_surface_attach(surface_, b.buffer, 0, 0);
    const bool inBufferPixels = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
                                WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    // An old compositor takes damage in the surface's own units only, which a buffer scale changes:
    // it is told that all changed.
    if (inBufferPixels)
      for (const present::Area& a : areas) wl_surface_damage_buffer(surface_, a.x, a.y, a.w, a.h);
    else
      wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface_);
    b.held = true;
    retired_.clear();
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) return Fail("the display is gone");
    return true;
  }

  // Makes a buffer the compositor does not hold the newest one, brought up to the newest picture.
  bool TakeFreeBuffer() {
    int pick = FreeBuffer();
    if (pick < 0) {
      for (size_t i = 0; i < kMaxBuffers && pick < 0; ++i)
        if (!buffers_[i]) {
          buffers_[i] = NewBuffer();
          if (!buffers_[i]) return false;
          buffers_[i]->lacksAll = newest_ >= 0;
          pick = int(i);
        }
    }
    if (pick < 0 && WaitForRelease()) pick = FreeBuffer();
    if (pick < 0) return Fail("the compositor holds every buffer");
    ShmBuffer& b = *buffers_[size_t(pick)];
    if (newest_ >= 0 && pick != newest_) {
      const ShmBuffer& from = *buffers_[size_t(newest_)];
      if (b.lacksAll) std::memcpy(b.pixels, from.pixels, b.bytes);
      else
        for (const present::Area& a : b.lacks) CopyArea(from, a, &b);
    }
    b.lacks.clear();
    b.lacksAll = false;
    newest_ = pick;
    return true;
  }

  int FreeBuffer() const {
    for (size_t i = 0; i < kMaxBuffers; ++i)
      if (buffers_[i] && !buffers_[i]->held) return int(i);
    return -1;
  }

  void CopyArea(const ShmBuffer& from, const present::Area& a, ShmBuffer* to) const {
    for (int y = a.y; y < a.y + a.h; ++y) {
      const size_t at = size_t(y) * size_t(width_) + size_t(a.x);
      std::memcpy(to->pixels + at, from.pixels + at, size_t(a.w) * sizeof(uint32_t));
    }
  }

  std::unique_ptr<ShmBuffer> NewBuffer() {
    auto b = std::make_unique<ShmBuffer>();
    const size_t stride = size_t(width_) * sizeof(uint32_t);
    b->bytes = stride * size_t(height_);
    const int fd = memfd_create("kolorundell-picture", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(b->bytes)) != 0) {
      if (fd >= 0) close(fd);
      SDL_SetError("no shared memory for the picture: %s", std::strerror(errno));
      return nullptr;
    }
    void* memory = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
      close(fd);
      SDL_SetError("no shared memory for the picture: %s", std::strerror(errno));
      return nullptr;
    }
    b->pixels = static_cast<uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(b->bytes));
    b->buffer = wl_shm_pool_create_buffer(pool, 0, width_, height_, int32_t(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
    return b;
  }

  // Reads the connection for our queue until the compositor gives a buffer back; false after the wait.
  bool WaitForRelease() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReleaseWaitMs);
    while (FreeBuffer() < 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      while (wl_display_prepare_read_queue(display_, queue_) != 0)
        if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
      wl_display_flush(display_);
      pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
      if (poll(&fd, 1, int(left.count())) > 0 && (fd.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0) return false;
      } else {
        wl_display_cancel_read(display_);
        if (fd.revents & (POLLHUP | POLLERR)) return false;
      }
      if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
    }
    return true;
  }

  SDL_Window* window_;
  wl_display* display_;
  wl_surface* surface_;
  wl_event_queue* queue_;  // our buffers' events, apart from SDL's
  wl_shm* shm_;
  std::array<std::unique_ptr<ShmBuffer>, kMaxBuffers> buffers_;
  std::vector<std::unique_ptr<ShmBuffer>> retired_;
  int newest_ = -1;  // the buffer with the newest picture
  int width_ = 0, height_ = 0;
  bool lost_ = true;
};

}  // namespace

// KOLORUNDELL_CANVAS=texture keeps to the renderer's texture, the way a compositor without shared
// memory is served (for comparison, and to test that way on any compositor).
bool ShmCanvasRefused() {
  const char* canvas = std::getenv("KOLORUNDELL_CANVAS");
  return canvas && std::string_view(canvas) == "texture";
}

std::unique_ptr<WindowCanvas> MakeShmCanvas(SDL_Window* window) {
  if (!window || ShmCanvasRefused()) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  wl_display* display = info.info.wl.display;
  wl_surface* surface = info.info.wl.surface;
  if (!display || !surface) return nullptr;
  // The registry and every object made from it answer on a queue of our own, so that reading them
  // never runs SDL's handlers out of turn, and SDL's pumping never runs ours on another state.
  wl_event_queue* queue = wl_display_create_queue(display);
  if (!queue) return nullptr;
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_shm* shm = nullptr;
  wl_registry_add_listener(registry, &kRegistryListener, &shm);
  const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
  wl_registry_destroy(registry);
  if (!answered || !shm) {
    if (shm) wl_shm_destroy(shm);
    wl_event_queue_destroy(queue);
    return nullptr;
  }
  return std::make_unique<ShmCanvas>(window, display, surface, queue, shm);
}

}  // namespace platform
