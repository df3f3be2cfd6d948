// Frame costs: composing a playing frame with the game's own code; the real game at rest beside a floor
// program (the game's set-up presenting one rectangle a frame) on X11 at three screen sizes and as a
// Wayland client of weston, side by side in one run, with instructions per frame from callgrind; the
// sound server beside the idle game, from the sound-server probe; and
// with --earlier the game at rest, turning and in the background under a private Xvfb against the
// earlier path (every frame composed whole, the changes found on its pixels).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/game.h"
#include "media/compose_mode.h"
#include "media/storage/game_files.h"
#include "media/platform/headless/headless_platform.h"
#include "media/platform/platform.h"
#include "media/platform/sdl/sdl_platform.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros must not meet the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int64_t ProcessCpuNs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- What /proc says about a process ----

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// utime + stime in seconds; negative if it cannot be read. In clock ticks (10 ms), too coarse for a
// window of a few seconds at under 1 % of a core.
double TickCpuSecondsOf(pid_t pid) {
  const std::string all = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(all.substr(close + 2));
  std::string f;
  for (int i = 3; i < 14; ++i) fields >> f;  // after the name, utime and stime are fields 14 and 15
  long long utime = 0, stime = 0;
  fields >> utime >> stime;
  return fields ? double(utime + stime) / double(sysconf(_SC_CLK_TCK)) : -1;
}

std::vector<std::string> Threads(pid_t pid);

// The CPU time of the process's threads in seconds, to the nanosecond (the scheduler's own count per
// thread); by the clock ticks where that is not to be had. A thread that has ended is no longer in
// the sum, so differences hold over windows in which none ends.
double CpuSecondsOf(pid_t pid) {
  long long ns = 0;
  bool any = false;
  for (const std::string& tid : Threads(pid)) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/task/" + tid + "/schedstat");
    if (stat.empty()) continue;
    ns += std::atoll(stat.c_str());
    any = true;
  }
  return any ? double(ns) / 1e9 : TickCpuSecondsOf(pid);
}

// A "Name:  value ..." line of a status file, as a number.
long long StatusValue(const std::string& status, const std::string& name) {
  const size_t at = status.find("\n" + name + ":");
  return at == std::string::npos ? -1 : std::atoll(status.c_str() + at + name.size() + 2);
}

std::vector<std::string> Threads(pid_t pid) {
  std::vector<std::string> tids;
  if (DIR* d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') tids.push_back(e->d_name);
    closedir(d);
  }
  return tids;
}

// Times any thread of the process was switched out (by waiting or preempted): its wake-ups.
long long ContextSwitches(pid_t pid) {
  long long n = 0;
  for (const std::string& tid : Threads(pid)) {
    std::string s = "\n";
    s += ReadFile("/proc/" + std::to_string(pid) + "/task/" + tid + "/status");
    n += StatusValue(s, "voluntary_ctxt_switches") + StatusValue(s, "nonvoluntary_ctxt_switches");
  }
  return n;
}

bool MapsLibrary(pid_t pid, const char* name) {
  return ReadFile("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

// ---- (a) Composing frames with the game itself on the headless platform ----

// Times the game's own DrawScene at rest: the whole of a frame's composition, flip included, with the
// record of operations and composed whole.
bool ComposeWithTheGame() {
  static platform::HeadlessPlatform headless;
  platform::Install(&headless);
  headless.SetSeed(7);
  headless.SetKeepFrames(false);
  // The images are found in the program folder: the benchmark lives beside the game.
  static Game game;
  game.StartUp();
  game.Pass();  // the first level's scramble
  constexpr int kFrames = 3000;
  double us[2] = {};
  for (const bool whole : {false, true}) {
    screen::SetComposeWhole(whole);
    for (int i = 0; i < 200; ++i) game.DrawScene();
    const auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) game.DrawScene();
    us[whole] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kFrames;
  }
  screen::SetComposeWhole(false);
  std::printf("(a) the game's DrawScene on the headless platform, at rest on level %d (mean of %d, caches warm): "
              "%.1f us per frame with the record, %.1f us composed whole\n",
              game.state.level, kFrames, us[0], us[1]);
  return true;
}

// ---- A private virtual X server on a display number it picks itself ----

using Xvfb = test_support::XvfbServer;

// Watches the screen for the game's first picture: any pixel that is not black in one row across the
// banner, read straight from the X server.
class PictureWatch {
 public:
  explicit PictureWatch(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}
  ~PictureWatch() {
    if (x_) XCloseDisplay(x_);
  }
  bool Open() const { return x_ != nullptr; }
  // The row's first pixel is the picture's black left edge (not a desktop behind it) and some other
  // pixel is lit.
  bool SeesPicture(int y) {
    const int width = DisplayWidth(x_, DefaultScreen(x_));
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), 0, y, unsigned(width), 1, AllPlanes, ZPixmap);
    if (!image) return false;
    bool lit = false;
    for (int x = 1; x < width && !lit; ++x) lit = (XGetPixel(image, x, 0) & 0xFFFFFF) != 0;
    lit = lit && (XGetPixel(image, 0, 0) & 0xFFFFFF) == 0;
    XDestroyImage(image);
    return lit;
  }
  // Whether the first pixel of row y is lit: a desktop is drawn there.
  bool LeftEdgeLit(int y) {
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), 0, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool lit = (XGetPixel(image, 0, 0) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return lit;
  }

 private:
  Display* x_;
};

// ---- weston inside the Xvfb, for the game as a Wayland client ----

class Weston {
 public:
  ~Weston() { Stop(); }
  // weston's X11 back end with one output of the screen's size; true once its shell has drawn and its
  // window has the keyboard focus.
  bool Start(const Xvfb& x, int width, int height) {
    char dir[] = "/tmp/kolorundell-benchmark-wayland-XXXXXX";
    if (!mkdtemp(dir)) return false;
    runtimeDir_ = dir;
    socket_ = "kolorundell-benchmark-" + std::to_string(getpid());
    const std::string args[] = {"--socket=" + socket_, "--width=" + std::to_string(width),
                                "--height=" + std::to_string(height)};
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", x.Display().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execlp("weston", "weston", "--backend=x11-backend.so", "--no-config", "--idle-time=0", args[0].c_str(),
             args[1].c_str(), args[2].c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    PictureWatch watch(x.Display());
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    struct stat st;
    while (Clock::now() < giveUp) {
      // The shell's background fills the output: the first pixel of a row is lit.
      if (stat((runtimeDir_ + "/" + socket_).c_str(), &st) == 0 && watch.Open() && watch.LeftEdgeLit(300)) {
        const std::string cmd = "DISPLAY=" + x.Display() +
                                " xdotool windowfocus --sync $(DISPLAY=" + x.Display() +
                                " xwininfo -root -children | awk '/Weston Compositor/ {print $1; exit}')";
        SleepMs(500);
        return std::system(cmd.c_str()) == 0;
      }
      SleepMs(50);
    }
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    std::error_code ec;
    if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, ec);
    runtimeDir_.clear();
  }
  pid_t Pid() const { return pid_; }
  const std::string& Socket() const { return socket_; }
  const std::string& RuntimeDir() const { return runtimeDir_; }

 private:
  pid_t pid_ = -1;
  std::string runtimeDir_, socket_;
};

// ---- The game as a child process, counting what it presents ----

// Shared with the child through a file both map: counters and the start-up steps' times.
struct Shared {
  std::atomic<uint64_t> presents;
  std::atomic<uint64_t> pixels;
  std::atomic<int64_t> firstPictureNs;
  struct Step {
    char name[40];
    int64_t startNs, endNs;
    int64_t cpuNs;  // of the whole process meanwhile; less than the wall time is waiting
  } steps[32];
  std::atomic<int> stepCount;
  int64_t execNs;  // when the child called exec
  // The largest frame area the last present named: at rest, the level line.
  std::atomic<int> areaX, areaY, areaW, areaH;
};

// The game's own SDL platform, with each start-up call timed and each present counted.
class MeasuredPlatform : public platform::SdlPlatform {
 public:
  explicit MeasuredPlatform(Shared* shared) : shared_(shared) {}
  void Mark(const char* name, int64_t startNs, int64_t endNs, int64_t cpuNs = -1) {
    const int i = shared_->stepCount;
    if (i >= 32) return;
    std::snprintf(shared_->steps[i].name, sizeof shared_->steps[i].name, "%s", name);
    shared_->steps[i].startNs = startNs;
    shared_->steps[i].endNs = endNs;
    shared_->steps[i].cpuNs = cpuNs;
    shared_->stepCount = i + 1;
  }

  template <typename F>
  auto Timed(const char* name, F&& f) {
    const int64_t t0 = MonotonicNs(), c0 = ProcessCpuNs();
    auto result = f();
    Mark(name, t0, MonotonicNs(), ProcessCpuNs() - c0);
    return result;
  }
  bool VideoInit() override { return Timed("VideoInit", [&] { return SdlPlatform::VideoInit(); }); }
  bool KeyboardInit() override { return Timed("KeyboardInit", [&] { return SdlPlatform::KeyboardInit(); }); }
  bool AudioInit() override { return Timed("AudioInit", [&] { return SdlPlatform::AudioInit(); }); }
  bool ScreenOpen(int w, int h, const char* title) override {
    return Timed("ScreenOpen", [&] { return SdlPlatform::ScreenOpen(w, h, title); });
  }
  platform::PlatformSound* AudioCreate(const platform::AudioFormat& f, const uint8_t* d, size_t n) override {
    return Timed("AudioCreate", [&] { return SdlPlatform::AudioCreate(f, d, n); });
  }
  void Present(const uint16_t* pixels, int width, int height, std::span<const platform::FrameArea> changed) override {
    const bool picture = !shown_ && std::any_of(pixels, pixels + size_t(width) * size_t(height),
                                                [](uint16_t p) { return p != 0; });
    if (picture) {
      Timed("Present (first picture)", [&] { return SdlPlatform::Present(pixels, width, height, changed), true; });
      shared_->firstPictureNs = MonotonicNs();
      shown_ = true;
    } else if (shared_->presents == 0) {
      Timed("Present (first, black)", [&] { return SdlPlatform::Present(pixels, width, height, changed), true; });
    } else {
      SdlPlatform::Present(pixels, width, height, changed);
    }
    shared_->presents.fetch_add(1, std::memory_order_relaxed);
    shared_->pixels.fetch_add(PixelsLastPresented(), std::memory_order_relaxed);
    const auto largest = std::max_element(changed.begin(), changed.end(), [](const auto& a, const auto& b) {
      return int64_t(a.w) * a.h < int64_t(b.w) * b.h;
    });
    if (largest != changed.end()) {
      shared_->areaX = largest->x;
      shared_->areaY = largest->y;
      shared_->areaW = largest->w;
      shared_->areaH = largest->h;
    }
  }
 private:
  Shared* shared_;
  bool shown_ = false;
};

[[noreturn]] void PlayAsTheGame(const char* mode, const char* sharedPath, const char* execNs) {
  const int64_t mainNs = MonotonicNs();
  const int fd = open(sharedPath, O_RDWR);
  void* map = fd >= 0 ? mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (map == MAP_FAILED) _exit(125);
  Shared* shared = static_cast<Shared*>(map);
  static MeasuredPlatform sdl(shared);
  sdl.Mark("exec to main (loading, linking)", std::atoll(execNs), mainNs, ProcessCpuNs());
  // The earlier path: every frame composed whole and handed on whole, its changes found on all its
  // pixels (with the record they are looked for only inside the areas it names).
  screen::SetComposeWhole(std::strcmp(mode, "earlier") == 0);
  platform::Install(&sdl);
  static Game game;
  game.Main();
}

struct Figures {
  double gameCpu = 0, serverCpu = 0;  // % of one core
  double cpuPerFrameMs = 0;
  double pixelsPerFrame = 0;
  double framesPerSecond = 0;
  double wakeupsPerSecond = 0;
  double turningCpu = 0, turningServerCpu = 0;
  double backgroundCpu = 0, backgroundServerCpu = 0;
  uint64_t backgroundFrames = 0;
  long long peakRssKb = 0;
  int threads = 0;
  double firstPictureMs = 0;  // on the screen, as the X server shows it
  double firstPresentMs = 0;  // by the game's own clock
  bool glLoaded = false;
  std::vector<Shared::Step> steps;
  int64_t execNs = 0;
  bool ok = false;
};

// The program measured as "the game itself": the kolorundell beside the benchmark, or --game PATH.
std::string gameProgram;

class GameRun {
 public:
  // Under `wayland`, a client of that compositor with no X11 display.
  GameRun(const Xvfb& x, const std::string& mode, const Weston* wayland = nullptr) : x_(x) {
    path_ = "/tmp/kolorundell-benchmark-" + std::to_string(getpid()) + "-" + mode;
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(Shared)) != 0) return;
    void* map = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return;
    shared_ = static_cast<Shared*>(map);
    const std::string self = "/proc/self/exe";
    const std::string game = gameProgram;
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", x.Display().c_str(), 1);
      if (wayland) {
        unsetenv("DISPLAY");
        setenv("WAYLAND_DISPLAY", wayland->Socket().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", wayland->RuntimeDir().c_str(), 1);
      }
      unsetenv("SDL_VIDEODRIVER");
      // A machine without a sound card still gets a device, so the game starts.
      if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 2);
      // The clock starts at the exec itself, in the child, so that forking this process is not counted.
      shared_->execNs = MonotonicNs();
      const std::string ns = std::to_string(shared_->execNs);
      // An older game looks for its images in the current folder.
      if (mode == "game" && chdir(game.substr(0, game.rfind('/') + 1).c_str()) == 0)
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
      else execl(self.c_str(), self.c_str(), "--play", mode.c_str(), path_.c_str(), ns.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~GameRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (shared_) munmap(shared_, sizeof(Shared));
    unlink(path_.c_str());
  }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  pid_t Pid() const { return pid_; }
  Shared* Stats() const { return shared_; }
  int64_t ExecNs() const { return shared_->execNs; }

 private:
  const Xvfb& x_;
  std::string path_;
  Shared* shared_ = nullptr;
  pid_t pid_ = -1;
};

void Key(const Xvfb& x, const char* key) {
  const std::string cmd = "DISPLAY=" + x.Display() + " xdotool keydown " + key + "; sleep 0.1; DISPLAY=" +
                          x.Display() + " xdotool keyup " + key;
  if (std::system(cmd.c_str()) != 0) std::printf("(xdotool failed)\n");
}

// Game and server CPU over `seconds`, in % of one core, with the game's frames and pixels meanwhile.
struct Window {
  double game = 0, server = 0, seconds = 0;
  uint64_t frames = 0, pixels = 0;
  long long switches = 0;
};

// The display's CPU: the X server's, and the compositor's where there is one.
double ServerCpuSeconds(const Xvfb& x, const Weston* wayland) {
  return CpuSecondsOf(x.Pid()) + (wayland ? CpuSecondsOf(wayland->Pid()) : 0);
}

template <typename During>
Window Measure(const GameRun& run, const Xvfb& x, const Weston* wayland, double seconds, During&& during) {
  Window w;
  const double g0 = CpuSecondsOf(run.Pid()), s0 = ServerCpuSeconds(x, wayland);
  const uint64_t f0 = run.Stats()->presents, p0 = run.Stats()->pixels;
  const long long c0 = ContextSwitches(run.Pid());
  const auto t0 = Clock::now();
  during(t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  w.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  w.game = (CpuSecondsOf(run.Pid()) - g0) / w.seconds * 100;
  w.server = (ServerCpuSeconds(x, wayland) - s0) / w.seconds * 100;
  w.frames = run.Stats()->presents - f0;
  w.pixels = run.Stats()->pixels - p0;
  w.switches = ContextSwitches(run.Pid()) - c0;
  return w;
}

// Milliseconds from the exec to the game's first picture on the X server's screen: the first time one
// row through the banner (frame row 80) is not all black, looked at every 2 ms (more often, the
// looking itself keeps the server from the game's start). Negative if none came within 5 s.
double FirstPictureMs(const Xvfb& x, const GameRun& run) {
  PictureWatch watch(x.Display());
  if (!watch.Open()) return -1;
  Display* d = XOpenDisplay(x.Display().c_str());
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  XCloseDisplay(d);
  const double scale = std::min(w / 800.0, h / 600.0);
  const int row = int((h - 600 * scale) / 2 + 80.5 * scale);
  const auto giveUp = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < giveUp) {
    if (watch.SeesPicture(row)) return double(MonotonicNs() - run.ExecNs()) / 1e6;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

Figures RunGame(const Xvfb& x, const std::string& mode, double idleSeconds, double turnSeconds,
                double backgroundSeconds, const Weston* wayland = nullptr) {
  Figures f;
  // Start-up varies from run to run: the median of three starts.
  std::vector<double> starts;
  for (int i = 0; i < 2; ++i) {
    const GameRun quickRun(x, mode, wayland);
    starts.push_back(FirstPictureMs(x, quickRun));
  }
  GameRun run(x, mode, wayland);
  if (!run.Stats() || run.Pid() <= 0) return f;
  starts.push_back(FirstPictureMs(x, run));
  std::sort(starts.begin(), starts.end());
  f.firstPictureMs = starts[1];
  f.execNs = run.ExecNs();
  SleepMs(3000);
  f.firstPresentMs = double(run.Stats()->firstPictureNs - run.ExecNs()) / 1e6;  // the first scramble's progress screen, then the playing screen at rest
  if (!run.Running()) return f;
  const Window idle = Measure(run, x, wayland, idleSeconds, [](Clock::time_point end) { std::this_thread::sleep_until(end); });
  f.gameCpu = idle.game;
  f.serverCpu = idle.server;
  f.framesPerSecond = double(idle.frames) / idle.seconds;
  f.cpuPerFrameMs = idle.frames ? idle.game / 100 * idle.seconds / double(idle.frames) * 1000 : 0;
  f.pixelsPerFrame = idle.frames ? double(idle.pixels) / double(idle.frames) : 0;
  f.wakeupsPerSecond = double(idle.switches) / idle.seconds;
  std::string status = "\n";
  status += ReadFile("/proc/" + std::to_string(run.Pid()) + "/status");
  f.peakRssKb = StatusValue(status, "VmHWM");
  f.threads = int(Threads(run.Pid()).size());
  f.glLoaded = MapsLibrary(run.Pid(), "libGL") || MapsLibrary(run.Pid(), "libEGL");
  for (int i = 0; i < run.Stats()->stepCount && i < 32; ++i) f.steps.push_back(run.Stats()->steps[i]);
  if (turnSeconds > 0) {
    Key(x, "Right");  // an outer wheel: turning it never solves the level, so the screen stays the same
    SleepMs(500);
    const Window turning = Measure(run, x, wayland, turnSeconds, [&](Clock::time_point end) {
      for (auto next = Clock::now(); next < end; next += std::chrono::milliseconds(600)) {
        std::this_thread::sleep_until(next);
        Key(x, "space");
      }
    });
    f.turningCpu = turning.game;
    f.turningServerCpu = turning.server;
  }
  if (backgroundSeconds > 0) {
    // Another window takes the focus: the game goes on with its passes but presents nothing.
    Display* d = XOpenDisplay(x.Display().c_str());
    if (d) {
      const ::Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 64, 0, 0, 0);
      XMapRaised(d, other);
      XSync(d, False);
      SleepMs(300);
      XSetInputFocus(d, other, RevertToParent, CurrentTime);
      XSync(d, False);
      SleepMs(1000);
      const Window background =
          Measure(run, x, wayland, backgroundSeconds, [](Clock::time_point end) { std::this_thread::sleep_until(end); });
      f.backgroundCpu = background.game;
      f.backgroundServerCpu = background.server;
      f.backgroundFrames = background.frames;
      XDestroyWindow(d, other);
      XCloseDisplay(d);
    }
  }
  f.ok = run.Running();
  return f;
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// ---- (b) The game beside the floor: the least a frame at rest costs with the game's set-up ----

// The floor program and the game as the benchmark finds them beside itself.
std::string floorProgram;

// A program started in a child with some variables set (an empty value unsets one), its output
// dropped; killed and reaped when it goes.
class Child {
 public:
  using Env = std::vector<std::pair<std::string, std::string>>;
  Child(const Env& env, const std::vector<std::string>& argv) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const auto& [name, value] : env) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// One display for one program: an Xvfb, and weston inside it for the Wayland path.
struct Session {
  Xvfb x;
  Weston weston;
  bool wayland = false;
  bool Start(int width, int height, bool onWayland) {
    wayland = onWayland;
    if (!x.Start(std::to_string(width) + "x" + std::to_string(height) + "x24")) return false;
    return !wayland || weston.Start(x, width, height);
  }
  // The display's variables for a client, as GameRun sets them.
  Child::Env Env() const {
    Child::Env env = {{"SDL_VIDEODRIVER", ""}};
    if (!std::getenv("SDL_AUDIODRIVER")) env.push_back({"SDL_AUDIODRIVER", "dummy"});
    if (wayland) {
      env.insert(env.end(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", weston.Socket()}, {"XDG_RUNTIME_DIR", weston.RuntimeDir()}});
    } else {
      env.insert(env.end(), {{"DISPLAY", x.Display()}, {"WAYLAND_DISPLAY", ""}});
    }
    return env;
  }
  double ServerCpuSeconds() const { return ::ServerCpuSeconds(x, wayland ? &weston : nullptr); }
};

// The function whose calls count the frames under callgrind, by a part of its name.
constexpr const char* kGameFrame = "SdlPlatform::Present(";
constexpr const char* kFloorFrame = "Presenter::Present(";

// From a callgrind dump: all instructions counted, and the calls of functions whose name holds `name`.
bool ReadCallgrind(const std::string& path, const std::string& name, uint64_t* instructions, uint64_t* calls) {
  std::ifstream in(path);
  if (!in) return false;
  std::vector<std::string> names;  // by the number callgrind gives a name the first time
  bool counting = false;
  *instructions = *calls = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("summary:", 0) == 0) {
      *instructions = std::strtoull(line.c_str() + 8, nullptr, 10);
      continue;
    }
    const bool callee = line.rfind("cfn=(", 0) == 0;
    if (callee || line.rfind("fn=(", 0) == 0) {
      const size_t open = line.find('('), close = line.find(')');
      const size_t id = std::strtoull(line.c_str() + open + 1, nullptr, 10);
      if (id >= names.size()) names.resize(id + 1);
      if (close + 2 <= line.size()) names[id] = line.substr(close + 2);
      if (callee) counting = names[id].find(name) != std::string::npos;
      continue;
    }
    if (counting && line.rfind("calls=", 0) == 0) {
      *calls += std::strtoull(line.c_str() + 6, nullptr, 10);
      counting = false;
    }
  }
  return *instructions > 0;
}

// Instructions per presented frame of `argv` under callgrind, counted over `seconds` once `settle`
// seconds have passed (the program starts slowly under the simulator); the frames are the calls of the
// function named by `frame`. Negative if valgrind is missing or the count failed.
double InstructionsPerFrame(const Session& session, std::vector<std::string> argv, const char* frame, double settle,
                            double seconds) {
  const std::string out = "/tmp/kolorundell-benchmark-" + std::to_string(getpid()) + "-callgrind";
  argv.insert(argv.begin(), {"valgrind", "--tool=callgrind", "--instr-atstart=no", "--callgrind-out-file=" + out});
  Child program(session.Env(), argv);
  SleepMs(int(settle * 1000));
  if (!program.Running()) return -1;
  const std::string pid = std::to_string(program.Pid());
  const auto control = [&](const char* what) {
    return std::system(("callgrind_control " + std::string(what) + " " + pid + " >/dev/null 2>&1").c_str()) == 0;
  };
  if (!control("-z") || !control("-i on")) return -1;
  SleepMs(int(seconds * 1000));
  control("-d");
  uint64_t instructions = 0, calls = 0;
  bool read = false;
  for (int i = 0; i < 50 && !read; ++i) {
    SleepMs(100);
    read = ReadCallgrind(out + ".1", frame, &instructions, &calls);
  }
  program.Stop();
  std::error_code ec;
  std::filesystem::remove(out, ec);
  std::filesystem::remove(out + ".1", ec);
  return read && calls > 0 ? double(instructions) / double(calls) : -1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// What one program and its display cost at rest, medians over the windows.
struct AtRest {
  double cpu = 0, server = 0, both = 0, wakeups = 0, framesPerSecond = 0, instructionsPerFrame = -1;
  double rssMb = 0;
  int threads = 0;
};

struct SideBySide {
  AtRest game, floor;
  double ratio = 0;  // median of the windows' ratios of game + server to floor + server
  double turning = -1;  // game + server while Space is held on the centre wheel
  bool ok = false;
};

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The screen rectangle a frame area covers on a width x height screen (a seam pixel more on each
// side where the scale is not whole), as the sharp scaler places the picture.
ScreenRect ScreenRectOf(int x, int y, int w, int h, int width, int height) {
  const double scale = std::min(width / 800.0, height / 600.0);
  const int ox = (width - int(800 * scale)) / 2, oy = (height - int(600 * scale)) / 2;
  const int x0 = ox + int(std::floor(x * scale)), y0 = oy + int(std::floor(y * scale));
  const int x1 = ox + int(std::ceil((x + w) * scale)), y1 = oy + int(std::ceil((y + h) * scale));
  return {x0, y0, std::min(width, x1 + 1) - x0, std::min(height, y1 + 1) - y0};
}

void ReadRest(pid_t pid, AtRest* r) {
  std::string status = "\n";
  status += ReadFile("/proc/" + std::to_string(pid) + "/status");
  r->rssMb = double(StatusValue(status, "VmHWM")) / 1024;
  r->threads = int(Threads(pid).size());
}

// The game and the floor program side by side, each on a display of its own of width x height:
// `windows` windows of `seconds` at rest, the game turning, and both under callgrind.
SideBySide RunSideBySide(int width, int height, bool wayland, int windows, double seconds, bool turn,
                         double callgrindSettle, double callgrindSeconds) {
  SideBySide out;
  Session gameDisplay, floorDisplay;
  if (!gameDisplay.Start(width, height, wayland) || !floorDisplay.Start(width, height, wayland)) return out;
  ScreenRect rect;
  {
    GameRun game(gameDisplay.x, "record", wayland ? &gameDisplay.weston : nullptr);
    if (!game.Stats() || game.Pid() <= 0) return out;
    // Past the first scramble and its progress screen: the playing screen at rest.
    SleepMs(3500);
    const Shared* shared = game.Stats();
    rect = ScreenRectOf(shared->areaX, shared->areaY, shared->areaW, shared->areaH, width, height);
    Child floor(floorDisplay.Env(), {floorProgram, std::to_string(rect.x), std::to_string(rect.y),
                                     std::to_string(rect.w), std::to_string(rect.h)});
    SleepMs(1500);
    std::vector<double> ratios;
    std::vector<double> g[4], f[4];  // cpu, server, both, wake-ups
    double frames = 0;
    for (int i = 0; i < windows && game.Running() && floor.Running(); ++i) {
      const double g0 = CpuSecondsOf(game.Pid()), gs0 = gameDisplay.ServerCpuSeconds();
      const double f0 = CpuSecondsOf(floor.Pid()), fs0 = floorDisplay.ServerCpuSeconds();
      const long long gw0 = ContextSwitches(game.Pid()), fw0 = ContextSwitches(floor.Pid());
      const uint64_t p0 = game.Stats()->presents;
      const auto t0 = Clock::now();
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      const double t = std::chrono::duration<double>(Clock::now() - t0).count();
      const double gc = (CpuSecondsOf(game.Pid()) - g0) / t * 100, gs = (gameDisplay.ServerCpuSeconds() - gs0) / t * 100;
      const double fc = (CpuSecondsOf(floor.Pid()) - f0) / t * 100, fs = (floorDisplay.ServerCpuSeconds() - fs0) / t * 100;
      g[0].push_back(gc), g[1].push_back(gs), g[2].push_back(gc + gs);
      f[0].push_back(fc), f[1].push_back(fs), f[2].push_back(fc + fs);
      g[3].push_back(double(ContextSwitches(game.Pid()) - gw0) / t);
      f[3].push_back(double(ContextSwitches(floor.Pid()) - fw0) / t);
      ratios.push_back(Ratio(gc + gs, fc + fs));
      frames += double(game.Stats()->presents - p0) / t;
    }
    if (ratios.size() < size_t(windows)) return out;
    const auto fill = [](AtRest* r, std::vector<double>* v) {
      r->cpu = Median(v[0]), r->server = Median(v[1]), r->both = Median(v[2]), r->wakeups = Median(v[3]);
    };
    fill(&out.game, g);
    fill(&out.floor, f);
    out.game.framesPerSecond = frames / double(windows);
    out.ratio = Median(ratios);
    ReadRest(game.Pid(), &out.game);
    ReadRest(floor.Pid(), &out.floor);
    if (turn) {
      // Space held on the centre wheel, which the game selects after every scramble: turn after turn.
      const std::string display = "DISPLAY=" + gameDisplay.x.Display() + " ";
      const double g0 = CpuSecondsOf(game.Pid()), gs0 = gameDisplay.ServerCpuSeconds();
      const auto t0 = Clock::now();
      if (std::system((display + "xdotool keydown space").c_str()) != 0) std::printf("(xdotool failed)\n");
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      const double t = std::chrono::duration<double>(Clock::now() - t0).count();
      out.turning = (CpuSecondsOf(game.Pid()) - g0 + gameDisplay.ServerCpuSeconds() - gs0) / t * 100;
      if (std::system((display + "xdotool keyup space").c_str()) != 0) std::printf("(xdotool failed)\n");
    }
    out.ok = game.Running() && floor.Running();
  }
  // Under callgrind, one at a time on the displays they had: the installed game as a player starts it.
  out.game.instructionsPerFrame = InstructionsPerFrame(gameDisplay, {gameProgram}, kGameFrame, callgrindSettle,
                                                       callgrindSeconds);
  out.floor.instructionsPerFrame =
      InstructionsPerFrame(floorDisplay, {floorProgram, std::to_string(rect.x), std::to_string(rect.y),
                                          std::to_string(rect.w), std::to_string(rect.h)},
                           kFloorFrame, callgrindSettle / 2, callgrindSeconds);
  std::printf("  the floor presents the screen rectangle %d,%d %dx%d (the level line's)\n", rect.x, rect.y, rect.w,
              rect.h);
  return out;
}

void PrintSideBySide(bool wayland, int width, int height, const SideBySide& r) {
  const auto row = [](const char* what, double game, double floor, const char* format, const char* note = "") {
    char a[32], b[32];
    std::snprintf(a, sizeof a, format, game);
    std::snprintf(b, sizeof b, format, floor);
    std::printf("    %-40s %12s %12s  %s\n", what, a, b, note);
  };
  std::printf("  %s %d x %d%s\n", wayland ? "Wayland (weston)" : "X11", width, height,
              r.ok ? "" : "  (a run ended early)");
  std::printf("    %-40s %12s %12s\n", "", "game", "floor");
  row("program, % of one core", r.game.cpu, r.floor.cpu, "%.2f");
  row(wayland ? "weston + its X server, %" : "X server, %", r.game.server, r.floor.server, "%.2f");
  row("program + server, %", r.game.both, r.floor.both, "%.2f");
  std::printf("    %-40s %12.2f %12s  goal <= 1.3\n", "ratio of program + server to the floor's", r.ratio, "");
  row("instructions per frame at rest (callgrind)", r.game.instructionsPerFrame, r.floor.instructionsPerFrame, "%.0f",
      width == 1920 && !wayland ? "goal <= 200000 (game)" : "");
  row("wake-ups per second (all threads)", r.game.wakeups, r.floor.wakeups, "%.1f");
  row("peak RSS, MB", r.game.rssMb, r.floor.rssMb, "%.1f");
  row("threads", r.game.threads, r.floor.threads, "%.0f");
  std::printf("    %-40s %12.1f\n", "frames presented per second (game)", r.game.framesPerSecond);
  if (r.turning >= 0)
    std::printf("    %-40s %12.2f %12s  goal <= 2 %%\n", "turning (Space held, centre): game + X, %", r.turning, "");
}

// One figure of both paths, with the goal it is measured against (empty if none).
void PrintRow(const char* what, double recorded, double earlier, const char* format, const char* goal = "") {
  char a[32], b[32];
  std::snprintf(a, sizeof a, format, recorded);
  std::snprintf(b, sizeof b, format, earlier);
  std::printf("  %-40s %12s %12s %8.3f  %s\n", what, a, b, Ratio(recorded, earlier), goal);
}

void PrintSteps(const Figures& f) {
  std::printf("  start-up of the run with the record (steps over 5 ms marked *; CPU time where known):\n");
  int64_t lastEnd = f.execNs;
  for (const Shared::Step& s : f.steps) {
    // The time between two timed calls is the runtime's own work (folders, images, fonts, drawing).
    const double gap = double(s.startNs - lastEnd) / 1e6;
    if (gap > 0.05 && lastEnd != f.execNs)
      std::printf("    %c %-44s %7.1f ms  (until %.1f)\n", gap > 5 ? '*' : ' ', "(the game and runtime between)", gap,
                  double(s.startNs - f.execNs) / 1e6);
    const double ms = double(s.endNs - s.startNs) / 1e6;
    char cpu[32] = "";
    if (s.cpuNs >= 0) std::snprintf(cpu, sizeof cpu, ", CPU %.1f ms", double(s.cpuNs) / 1e6);
    std::printf("    %c %-44s %7.1f ms  (until %.1f%s)\n", ms > 5 ? '*' : ' ', s.name, ms,
                double(s.endNs - f.execNs) / 1e6, cpu);
    lastEnd = s.endNs;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--play") == 0) PlayAsTheGame(argv[2], argv[3], argv[4]);
  bool quick = false, earlier = false;
  gameProgram = game_files::ExecutableFolder() + "kolorundell";
  floorProgram = game_files::ExecutableFolder() + "frame_floor";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else if (std::strcmp(argv[i], "--earlier") == 0) earlier = true;
    else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) gameProgram = argv[++i];
    else {
      std::fprintf(stderr, "usage: frame_benchmark [--quick] [--earlier] [--game PROGRAM]\n");
      return 2;
    }
  }
  const double idleSeconds = quick ? 3 : 10, turnSeconds = quick ? 3 : 10, backgroundSeconds = quick ? 3 : 10;

  if (!ComposeWithTheGame()) return 1;

  // The game beside the floor program, each on a display of its own, in the same run.
  const int windows = quick ? 3 : 5;
  const double window = quick ? 3 : 12;
  std::printf("\n(b) the game (%s) beside the floor program (%s), each on a display of its own without a window "
              "manager; medians of %d windows of %g s at rest, instructions per frame counted by callgrind:\n",
              gameProgram.c_str(), floorProgram.c_str(), windows, window);
  const struct {
    int width, height;
    bool wayland;
  } kPaths[] = {{800, 600, false}, {1920, 1080, false}, {3840, 2160, false}, {1920, 1080, true}};
  for (const auto& path : kPaths) {
    const bool turn = path.width == 1920 && !path.wayland;
    const SideBySide r = RunSideBySide(path.width, path.height, path.wayland, windows, window, turn, quick ? 10 : 14,
                                       quick ? 4 : 8);
    PrintSideBySide(path.wayland, path.width, path.height, r);
  }
  // The sound server's share with and without the game idle, from the probe beside the benchmark, which
  // starts a private PulseAudio with a null sink.
  std::printf("\n(c) the sound server, from %ssound_server_probe:\n", game_files::ExecutableFolder().c_str());
  std::fflush(stdout);
  const std::string probe = game_files::ExecutableFolder() + "sound_server_probe " + std::to_string(int(window));
  if (std::system(probe.c_str()) != 0) std::printf("  (the probe measured nothing: see above)\n");
  if (!earlier) return 0;

  std::vector<std::string> screens = {"800x600x24", "1280x1024x24", "1920x1080x24"};
  if (const char* only = std::getenv("KOLORUNDELL_BENCHMARK_SCREEN")) screens = {only};
  for (const std::string& screen : screens) {
    Xvfb x;
    if (!x.Start(screen)) {
      std::printf("\n%s: Xvfb did not start\n", screen.c_str());
      continue;
    }
    std::printf("\n(b) the game on an Xvfb screen of %s (display %s), %g s at rest, %g s turning:\n", screen.c_str(),
                x.Display().c_str(), idleSeconds, turnSeconds);
    const Figures game = RunGame(x, "game", idleSeconds, 0, 0);
    std::printf("  %s: at rest %.2f %% + X server %.2f %%, %.1f wake-ups/s, peak RSS "
                "%.1f MB, %d threads, exec to first picture %.1f ms, GL library loaded: %s\n",
                gameProgram.c_str(), game.gameCpu, game.serverCpu, game.wakeupsPerSecond, double(game.peakRssKb) / 1024, game.threads,
                game.firstPictureMs, game.glLoaded ? "yes" : "no");
    const Figures changes = RunGame(x, "record", idleSeconds, turnSeconds, backgroundSeconds);
    const Figures whole = RunGame(x, "earlier", idleSeconds, turnSeconds, backgroundSeconds);
    if (!changes.ok || !whole.ok) std::printf("  (a game run ended early)\n");
    std::printf("  %-40s %12s %12s %8s  %s\n", "", "record", "earlier", "ratio", "goal");
    PrintRow("at rest: game, % of one core", changes.gameCpu, whole.gameCpu, "%.2f");
    PrintRow("at rest: X server, % of one core", changes.serverCpu, whole.serverCpu, "%.2f");
    PrintRow("at rest: game + X server", changes.gameCpu + changes.serverCpu, whole.gameCpu + whole.serverCpu, "%.2f",
             "<= 1.5 %");
    PrintRow("game CPU per presented frame, ms", changes.cpuPerFrameMs, whole.cpuPerFrameMs, "%.3f", "<= 0.15 ms");
    PrintRow("frames presented per second", changes.framesPerSecond, whole.framesPerSecond, "%.1f");
    PrintRow("screen pixels presented per frame", changes.pixelsPerFrame, whole.pixelsPerFrame, "%.0f");
    PrintRow("wake-ups per second (all threads)", changes.wakeupsPerSecond, whole.wakeupsPerSecond, "%.1f");
    PrintRow("in the background: game, %", changes.backgroundCpu, whole.backgroundCpu, "%.2f", "<= 0.5 %");
    PrintRow("in the background: X server, %", changes.backgroundServerCpu, whole.backgroundServerCpu, "%.2f");
    PrintRow("in the background: frames presented", double(changes.backgroundFrames), double(whole.backgroundFrames),
             "%.0f", "0");
    PrintRow("turning (Space every 0.6 s): game, %", changes.turningCpu, whole.turningCpu, "%.2f");
    PrintRow("turning: game + X server, %", changes.turningCpu + changes.turningServerCpu,
             whole.turningCpu + whole.turningServerCpu, "%.2f", "<= 2.5 % (1920x1080)");
    PrintRow("exec to first picture, ms", changes.firstPictureMs, whole.firstPictureMs, "%.1f", "<= 100 ms (1920x1080)");
    PrintRow("peak RSS, MB", double(changes.peakRssKb) / 1024, double(whole.peakRssKb) / 1024, "%.1f", "<= 26 MB");
    PrintRow("threads", changes.threads, whole.threads, "%.0f", "<= 2");
    std::printf("  GL library loaded: %s / %s\n", changes.glLoaded ? "yes" : "no", whole.glLoaded ? "yes" : "no");

    PrintSteps(changes);
  }

  // The game as a Wayland client: weston's X11 back end inside an Xvfb, the output the screen's size.
  Xvfb x;
  Weston weston;
  if (!x.Start("800x600x24") || !weston.Start(x, 800, 600)) {
    std::printf("\n(c) weston did not start\n");
    return 0;
  }
  std::printf("\n(c) the game under weston (Wayland, output 800x600 in an Xvfb), %g s at rest:\n", idleSeconds);
  const Figures wayland = RunGame(x, "record", idleSeconds, 0, 0, &weston);
  if (!wayland.ok) std::printf("  (the game run ended early)\n");
  std::printf("  at rest: game %.2f %% + weston and X server %.2f %% of one core, %.1f frames/s, %.0f screen pixels "
              "per frame, %.1f wake-ups/s\n",
              wayland.gameCpu, wayland.serverCpu, wayland.framesPerSecond, wayland.pixelsPerFrame,
              wayland.wakeupsPerSecond);
  // The compositor's own desktop is on the screen before the game: the first picture is timed by the
  // game's clock, at the end of its first present of a picture.
  std::printf("  peak RSS %.1f MB, %d threads, exec to first picture presented %.1f ms, GL library loaded: %s\n",
              double(wayland.peakRssKb) / 1024, wayland.threads, wayland.firstPresentMs,
              wayland.glLoaded ? "yes" : "no");
  PrintSteps(wayland);
  return 0;
}
