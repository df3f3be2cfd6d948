// Shared-memory buffers of our own on the window's Wayland surface as the picture's canvas: the picture
// is drawn into a buffer the compositor does not hold (while it holds both, into memory of our own that
// goes into the one it gives back by the time the picture is shown), only the drawn rectangles are
// damaged, and no OpenGL library is loaded (which, drawn in software, cost most of a core at rest).
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

#include "media/platform/sdl/picture_buffers.h"
#include "media/platform/sdl/window_canvas.h"
#include "media/platform/sdl/window_pixels.h"

namespace platform {
namespace {

// How long a present waits for the compositor to give back a buffer when it holds all it may.
constexpr int kReleaseWaitMs = 100;

using Room = present::PictureBuffers::Room;

// One wl_buffer over its own shared memory.
struct ShmBuffer : present::PictureBuffer {
  wl_buffer* buffer = nullptr;
  size_t bytes = 0;

  ~ShmBuffer() override {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
  }
};

// Memory of the picture's size that only this program sees; its pages are there only where drawn.
struct PrivateMemory : present::PictureBuffer {
  size_t bytes = 0;

  ~PrivateMemory() override {
    if (pixels) munmap(pixels, bytes);
  }
  void Forget() override { madvise(pixels, bytes, MADV_DONTNEED); }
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

class ShmCanvas : public WindowCanvas, present::PictureBuffers::Maker {
 public:
  ShmCanvas(SDL_Window* window, wl_display* display, wl_surface* surface, wl_event_queue* queue, wl_shm* shm)
      : window_(window), display_(display), surface_(surface), queue_(queue), shm_(shm), buffers_(this) {}

  ~ShmCanvas() override {
    buffers_.Resize(0, 0);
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
    uint32_t* pixels = buffers_.DrawTarget();
    if (!pixels) return false;
    *out = {pixels, size_t(width_) * sizeof(uint32_t), width_, height_, fresh};
    return true;
  }

  void Unlock() override {}

  bool Show(const std::vector<present::Area>& areas) override {
    if (!buffers_.Newest() || areas.empty()) return true;
    // A picture drawn while the compositor held both buffers goes into the one it has given back since.
    if (buffers_.Staged() && !TakeBuffer([&](Room room) { return buffers_.Unstage(areas, room); })) return false;
    return Commit(areas);
  }

  bool Repaint() override {
    // The compositor keeps what it was given, but an exposure asks for the whole picture again.
    if (lost_ || !buffers_.Newest()) return false;
    if (!TakeBuffer([&](Room room) { return buffers_.TakeFree(room); })) return false;
    return Commit({{0, 0, width_, height_}});
  }

  void Resized() override { lost_ = true; }

 private:
  // The buffers of the old size go once a buffer of the new size is shown: until then the compositor
  // may still paint from them.
  void Retire(int w, int h) {
    for (auto& b : buffers_.Resize(w, h)) retired_.push_back(std::move(b));
    width_ = w;
    height_ = h;
    lost_ = false;
  }

  bool Commit(const std::vector<present::Area>& areas) {
    wl_surface_attach(surface_, static_cast<ShmBuffer*>(buffers_.Newest())->buffer, 0, 0);
    const bool inBufferPixels = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
                                WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    // An old compositor takes damage in the surface's own units only, which a buffer scale changes:
    // it is told that all changed.
    if (inBufferPixels)
      for (const present::Area& a : areas) wl_surface_damage_buffer(surface_, a.x, a.y, a.w, a.h);
    else
      wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface_);
    buffers_.Handed(areas);
    retired_.clear();
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) return Fail("the display is gone");
    return true;
  }

  // Takes a buffer the compositor does not hold by `take`: one of the usual two, with the compositor's
  // answers read first if it has given none back yet, else whatever it takes; when the compositor
  // holds all three, a present waits a while for one.
  template <typename TakeIn>
  bool TakeBuffer(TakeIn take) {
    using Take = present::PictureBuffers::Take;
    Take taken = take(Room::kUsual);
    if (taken == Take::kNoneFree && WaitForRelease(Room::kUsual, 0)) taken = take(Room::kUsual);
    if (taken == Take::kNoneFree) taken = take(Room::kAny);
    if (taken == Take::kNoneFree && WaitForRelease(Room::kAny, kReleaseWaitMs)) taken = take(Room::kAny);
    if (taken == Take::kNoneFree) return Fail("the compositor holds every buffer");
    return taken == Take::kTaken;
  }

  std::unique_ptr<present::PictureBuffer> MakeBuffer() override {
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

  std::unique_ptr<present::PictureBuffer> MakeStaging() override {
    auto m = std::make_unique<PrivateMemory>();
    const size_t bytes = size_t(width_) * size_t(height_) * sizeof(uint32_t);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
      SDL_SetError("no memory for the picture: %s", std::strerror(errno));
      return nullptr;
    }
    m->pixels = static_cast<uint32_t*>(memory);
    m->bytes = bytes;
    return m;
  }

  // Reads what the connection holds for our queue, and then waits for more until the compositor gives
  // back a buffer that a take in `room` may use; false after `ms` without.
  bool WaitForRelease(Room room, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      while (wl_display_prepare_read_queue(display_, queue_) != 0)
        if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
      if (buffers_.HasFree(room)) {
        wl_display_cancel_read(display_);
        return true;
      }
      wl_display_flush(display_);
      const auto left = std::max<std::chrono::milliseconds::rep>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
      if (poll(&fd, 1, int(left)) > 0 && (fd.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0) return false;
      } else {
        wl_display_cancel_read(display_);
        if (fd.revents & (POLLHUP | POLLERR)) return false;
      }
      if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
      if (buffers_.HasFree(room)) return true;
      if (left == 0) return false;
    }
  }

  SDL_Window* window_;
  wl_display* display_;
  wl_surface* surface_;
  wl_event_queue* queue_;  // our buffers' events, apart from SDL's
  wl_shm* shm_;
  present::PictureBuffers buffers_;
  std::vector<std::unique_ptr<present::PictureBuffer>> retired_;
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
