// Frame costs: composing a playing frame with the game's own code, and the real game at rest, turning
// and in the background under a private Xvfb at three screen sizes: the runtime that composes and hands
// on only what its record of operations says changed, against the earlier path (every frame composed
// whole, the changes found on its pixels), side by side in one run; and the game as a Wayland client
// of weston.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// utime + stime in seconds; negative if it cannot be read.
double CpuSecondsOf(pid_t pid) {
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
  bool quick = false;
  gameProgram = game_files::ExecutableFolder() + "kolorundell";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) gameProgram = argv[++i];
    else {
      std::fprintf(stderr, "usage: frame_benchmark [--quick] [--game PROGRAM]\n");
      return 2;
    }
  }
  const double idleSeconds = quick ? 3 : 10, turnSeconds = quick ? 3 : 10, backgroundSeconds = quick ? 3 : 10;

  if (!ComposeWithTheGame()) return 1;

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
