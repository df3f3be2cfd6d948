// Frame costs: composing a playing frame, presenting it through SDL, and the CPU share of an idle game.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_state.h"
#include "game/texts.h"
#include "media/game_files.h"
#include "media/interface.h"
#include "media/platform/headless/headless_platform.h"
#include "media/platform/platform.h"
#include "media/platform/sdl/sdl_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

double ProcessCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// utime + stime of another process, in seconds; negative if it cannot be read.
double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(all.substr(close + 2));
  std::string f;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i < 14; ++i) fields >> f;
  long long utime = 0, stime = 0;
  fields >> utime >> stime;
  return fields ? double(utime + stime) / double(sysconf(_SC_CLK_TCK)) : -1;
}

void Ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- (a) Composing one playing frame with the runtime's own operations ----

void ComposeFrame(int frame) {
  ScreenClear(0, 0, 0);
  SpriteDrawKeyed(SPRITE_BANNER, 155, 40);
  SpriteDrawKeyed(SPRITE_TEMPLATE, 10, 40);
  SpriteDrawKeyed(SPRITE_TEMPLATE, 710, 40);

  DrawBegin(ScreenDrawContext());
  DrawBackColor(0, 0, 0);
  DrawFrontColor(frame & 255, 128, 255 - (frame & 255));
  for (int i = 0; i < 12; ++i) {
    const int hx = 400 - i % 3, hy = 300 - i % 3;
    DrawLine(hx - 50, hy, 50, (i & 1) ? 50 : -50);
  }
  DrawFrontColor(255, 255, 0);
  const char* lines[11] = {texts::kLevelLine,  texts::kCreditLine, texts::kRightsLine, texts::kFreeSoftware,
                           texts::kInternet,   texts::kControls,   texts::kArrowLine,  texts::kSpaceLine,
                           texts::kSaveLine,   texts::kLoadLine,   texts::kEscLine};
  for (int i = 0; i < 11; ++i) {
    DrawMoveTo(10, 170 + 18 * i);
    DrawString(lines[i]);
  }
  DrawEnd();

  for (int i = 0; i < 20; ++i) SpriteDrawKeyed(1 + i % 4, 250 + 50 * (i % 7), 150 + 50 * (i / 7));
}

// Returns the composed frame as the headless display shows it, for the present benchmark.
std::vector<uint16_t> BenchmarkComposition() {
  static platform::HeadlessPlatform headless;
  platform::Install(&headless);
  DrawInit();
  if (!ScreenInit() || !ScreenOpen(800, 600, 16, texts::kWindowTitle)) {
    std::printf("(a) composition: the headless screen did not open\n");
    return {};
  }
  const std::string img = game_files::ExecutableFolder() + "IMG/";
  const char* files[6] = {"banner.bmp", "blau.bmp", "braun.bmp", "gelb.bmp", "rot.bmp", "vorlage1.bmp"};
  int loaded = 0;
  for (int n = 0; n <= 5; ++n) {
    if (Exists(img + files[n]) && SpriteLoad(n, (img + files[n]).c_str())) {
      ++loaded;
    } else {
      // Same sizes as the game's images, filled with a colour that is not the key.
      const int w = n == 0 ? 470 : n == 5 ? 80 : 50, h = n == 0 ? 80 : 50;
      if (!SpriteCreate(n, w, h)) std::printf("(a) sprite %d could not be made\n", n);
    }
    SpriteSetColorKey(n, 255, 0, 255);
  }
  std::printf("(a) sprites: %d of 6 loaded from %s%s\n", loaded, img.c_str(),
              loaded == 6 ? "" : " (the rest created)");

  for (int i = 0; i < 200; ++i) ComposeFrame(i);  // warm caches
  constexpr int kFrames = 5000;
  const auto t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) ComposeFrame(i);
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kFrames;
  ScreenFlip();
  const std::vector<uint16_t> shown = headless.VisibleFrame();
  size_t lit = 0;
  for (uint16_t p : shown) lit += p != 0;
  std::printf("(a) composing one frame (clear, 3 backdrops, 12 lines, 11 texts, 20 tiles): %.1f us "
              "(mean of %d; %.0f %% of the frame's pixels not black)\n",
              us, kFrames, 100.0 * double(lit) / double(shown.size() ? shown.size() : 1));
  ScreenClose();
  return shown;
}

// ---- A private virtual X server ----

class Xvfb {
 public:
  ~Xvfb() { Stop(); }
  bool Start(const std::string& screen) {
    for (int n = 90; n <= 140; ++n) {
      const std::string num = std::to_string(n);
      if (Exists("/tmp/.X11-unix/X" + num) || Exists("/tmp/.X" + num + "-lock")) continue;
      display_ = ":" + num;
      pid_ = fork();
      if (pid_ == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 100 && pid_ > 0; ++i) {
        if (Exists("/tmp/.X11-unix/X" + num)) {
          Ms(200);
          return true;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
        Ms(50);
      }
      Stop();
    }
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t Pid() const { return pid_; }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// ---- (b) One present through SDL, without the pacing wait ----

void BenchmarkPresent(const std::vector<uint16_t>& frame, const std::string& screen) {
  Xvfb x;
  if (!x.Start(screen)) {
    std::printf("(b) present: Xvfb did not start\n");
    return;
  }
  setenv("DISPLAY", x.Display().c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  {
    platform::SdlPlatform sdl;
    if (!sdl.VideoInit() || !sdl.ScreenOpen(800, 600, texts::kWindowTitle)) {
      std::printf("(b) present: the SDL screen did not open on %s\n", screen.c_str());
      return;
    }
    for (int i = 0; i < 30; ++i) {
      sdl.PumpWindowEvents();
      sdl.Present(frame.data(), 800, 600);
    }
    constexpr int kFrames = 300;
    const double cpu0 = ProcessCpuSeconds(), server0 = CpuSecondsOf(x.Pid());
    const auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
      sdl.PumpWindowEvents();
      sdl.Present(frame.data(), 800, 600);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = ProcessCpuSeconds() - cpu0, server = CpuSecondsOf(x.Pid()) - server0;
    // The pacing wait sleeps and costs no CPU time, so CPU time per call is the present's own cost.
    std::printf("(b) present on an Xvfb screen of %s: %.0f us of CPU per present (+ %.0f us in the X server); "
                "paced at %.1f frames/s = %.1f %% of a core\n",
                screen.c_str(), cpu / kFrames * 1e6, server / kFrames * 1e6, kFrames / wall, cpu / wall * 100);
    sdl.VideoRelease();
  }
}

// ---- (c) The CPU share of the real game, idle on its playing screen ----

void BenchmarkIdleGame() {
  const std::string dir = game_files::ExecutableFolder();
  const std::string game = dir + "kolorundell";
  if (!Exists(game)) {
    std::printf("(c) idle game: %s not built\n", game.c_str());
    return;
  }
  Xvfb x;
  if (!x.Start("800x600x24")) {
    std::printf("(c) idle game: Xvfb did not start\n");
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", x.Display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    // A machine without a sound card still gets a device, so the game starts.
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Ms(3000);  // start-up and the first scramble's progress screen
  constexpr int kSeconds = 10;
  const double game0 = CpuSecondsOf(pid), server0 = CpuSecondsOf(x.Pid());
  Ms(kSeconds * 1000);
  const double game1 = CpuSecondsOf(pid), server1 = CpuSecondsOf(x.Pid());
  if (game0 < 0 || game1 < 0) {
    std::printf("(c) idle game: the game ended early\n");
  } else {
    std::printf("(c) idle game at 60 Hz over %d s: %.1f %% of a core (the X server: %.1f %%)\n", kSeconds,
                (game1 - game0) / kSeconds * 100, (server1 - server0) / kSeconds * 100);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main() {
  const std::vector<uint16_t> frame = BenchmarkComposition();
  if (frame.size() == 800 * 600) {
    BenchmarkPresent(frame, "800x600x24");
    BenchmarkPresent(frame, "1280x1024x24");
  }
  BenchmarkIdleGame();
  return 0;
}
