// The display watch: a thread polls the connection's socket for a hang-up, and an Xlib I/O error
// handler covers what Xlib notices first; either ends the process with _exit, so no destructor, no
// atexit handler and no SDL teardown touches the dead connection. A save under way is cut short
// before its rename (the previous save stays) or after it (the new one is complete).
#include "media/platform/sdl/display_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

// Last: Xlib's macros (None, Success, Bool, ...) must not meet the headers above.
#include <SDL.h>

#include "media/platform/sdl/xlib_calls.h"

namespace platform {
namespace {

std::atomic<bool> ending{false};
std::thread* watcher = nullptr;
int wakeRead = -1, wakeWrite = -1;
bool started = false;

[[noreturn]] void DisplayLost() {
  if (!ending.exchange(true)) {
    static const char kLine[] = "kolorundell: the connection to the display was lost; the game ends\n";
    ssize_t ignored = write(2, kLine, sizeof kLine - 1);
    (void)ignored;
    _exit(1);
  }
  // Another thread is ending the process already.
  for (;;) pause();
}

// Xlib calls this when a connection (the window's, or a message box's own) breaks; returning would
// make Xlib call exit().
int OnXIoError(Display*) { DisplayLost(); }

void Watch(int displayFd, int wakeFd) {
  pollfd fds[2] = {{displayFd, POLLRDHUP, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    // Only a hang-up is asked for, never input: the program's own thread reads the connection.
    const int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[1].revents) return;
    if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) DisplayLost();
  }
}

// The connection's socket, from the library SDL has loaded already; -1 if it is not to be had.
int ConnectionFd(const SDL_SysWMinfo& info) {
  if (info.subsystem == SDL_SYSWM_X11) {
    const xlib::Calls* x = xlib::Get();
    if (!x) return -1;
    x->setIOErrorHandler(OnXIoError);
    return x->connectionNumber(info.info.x11.display);
  }
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    void* wayland = SDL_LoadObject("libwayland-client.so.0");
    if (!wayland) return -1;
    using GetFd = int (*)(wl_display*);
    const auto getFd = reinterpret_cast<GetFd>(SDL_LoadFunction(wayland, "wl_display_get_fd"));
    const int fd = getFd ? getFd(info.info.wl.display) : -1;
    SDL_UnloadObject(wayland);
    return fd;
  }
#endif
  return -1;
}

}  // namespace

void WatchDisplay(SDL_Window* window) {
  if (started || !window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return;
  started = true;
  const int fd = ConnectionFd(info);
  int wake[2];
  if (fd < 0 || pipe2(wake, O_CLOEXEC) != 0) return;
  wakeRead = wake[0];
  wakeWrite = wake[1];
  watcher = new std::thread(Watch, fd, wakeRead);
}

void StopWatchingDisplay() {
  if (!watcher) return;
  const char stop = 1;
  ssize_t ignored = write(wakeWrite, &stop, 1);
  (void)ignored;
  watcher->join();
  delete watcher;
  watcher = nullptr;
  close(wakeRead);
  close(wakeWrite);
  wakeRead = wakeWrite = -1;
  started = false;
}

}  // namespace platform
