// Test support: weston in Xvfb, its window found and focused, keys sent through it.
#include "tests/support/wayland_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace test_support {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Pixels of the screenshot that are not black.
int Lit(const Image& shot) {
  int n = 0;
  for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3) n += (shot.rgb[i] | shot.rgb[i + 1] | shot.rgb[i + 2]) != 0;
  return n;
}

}  // namespace

WestonSession::~WestonSession() { Stop(); }

std::string WestonSession::SkipReason() {
  std::string why = X11SkipReason();
  if (why.empty() && std::system("command -v weston >/dev/null 2>&1") != 0) why = "weston is not installed";
  return why;
}

bool WestonSession::Start(int width, int height, Renderer renderer, int roomWidth, int roomHeight) {
  if (!x_.Start(std::max(width, roomWidth), std::max(height, roomHeight), 24)) return false;
  char dir[] = "/tmp/kolorundell-wayland-XXXXXX";
  if (!mkdtemp(dir)) return false;
  runtimeDir_ = dir;
  socket_ = "kolorundell-" + std::to_string(getpid());
  const std::string display = x_.Display(), runtime = runtimeDir_, log = runtimeDir_ + "/weston.log";
  // weston's X11 back end takes the output's size in its clients' units and makes its window `scale_`
  // times as large.
  const std::string size[3] = {"--width=" + std::to_string(width / scale_),
                               "--height=" + std::to_string(height / scale_), "--scale=" + std::to_string(scale_)};
  const std::string socketArg = "--socket=" + socket_, logArg = "--log=" + log;
  const pid_t parent = getpid();
  // weston 10 names its renderer by this switch alone.
  const char* pixman = renderer == Renderer::kPixman ? "--use-pixman" : static_cast<char*>(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    LeaveParentBehind(parent, SIGTERM);
    // No configuration file and no idle lock: the screen shows the client for as long as a test runs.
    execlp("weston", "weston", "--backend=x11-backend.so", "--no-config", "--idle-time=0", socketArg.c_str(),
           size[0].c_str(), size[1].c_str(), size[2].c_str(), logArg.c_str(), pixman, static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end && Running()) {
    if (windowId_.empty() && Exists(runtimeDir_ + "/" + socket_)) {
      // Lines of xwininfo -children look like:  0x200005 "Weston Compositor - screen0": (...)
      std::istringstream in(x_.Output("xwininfo -root -children 2>/dev/null | grep 'Weston Compositor'"));
      in >> windowId_;
    }
    Image shot;
    if (!windowId_.empty() && x_.Screenshot(&shot) && Lit(shot) > width * height / 4) {
      // Without a window manager only an explicit focus gives weston's window the keys.
      return x_.Run("xdotool windowfocus --sync " + windowId_) == 0;
    }
    RealSleepMs(100);
  }
  return false;
}

bool WestonSession::Running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void WestonSession::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void WestonSession::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 40 && Running(); ++i) RealSleepMs(50);
    Kill();
  }
  x_.Stop();
  if (!runtimeDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runtimeDir_, ec);
    runtimeDir_.clear();
  }
  windowId_.clear();
}

std::vector<std::string> WestonSession::ClientEnv() const {
  return {"DISPLAY=", "WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtimeDir_};
}

bool WestonSession::ResizeOutput(int width, int height) const {
  return x_.Run("xdotool windowsize --sync " + windowId_ + " " + std::to_string(width) + " " + std::to_string(height)) == 0;
}

void WestonSession::Press(const std::string& key, int holdMs) const {
  x_.Run("xdotool windowfocus --sync " + windowId_);
  x_.Press(key, holdMs);
}

void WestonSession::Click(int x, int y) const {
  // weston's X11 back end takes the first move it sees into its window for its pointer's start at the
  // window's origin, and moves its pointer by the X pointer's moves from then on: from the origin, the
  // two agree.
  x_.Run("xdotool mousemove 0 0");
  RealSleepMs(100);
  x_.Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  RealSleepMs(100);
  x_.Run("xdotool mouseup 1");
  RealSleepMs(100);
}

}  // namespace test_support
