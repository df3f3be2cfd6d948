// The sound-server probe: PulseAudio started privately (its own runtime folder and socket, a null sink,
// no configuration), read from /proc; the game's audio is the SDL platform's own, in this process.
#include "tools/sound_server_probe.h"

#include <SDL.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "media/platform/sdl/sdl_platform.h"

namespace sound_probe {
namespace {

using Clock = std::chrono::steady_clock;
// The silent SDL stream, the tone and the monitor recording share this rate; at 4 bytes a stereo
// frame, the tone's kRate / 10 = 4410 frames make 17640 bytes.
constexpr int kRate = 44100;

// Owns the child process and its folder. pid_ is positive only while there is a child to reap, so
// the destructor cleans up after a full run and after a Start that failed halfway.
class PrivateServer {
 public:
  ~PrivateServer() { Stop(); }

  bool Start(std::string* why) {
    char dir[] = "/tmp/kolorundell-sound-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
    if (!mkdtemp(dir)) return *why = "no runtime folder", false;
    dir_ = dir;
    socket_ = dir_ + "/native";
    const std::string protocol = "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1";
    pid_ = fork();
    if (pid_ < 0) return *why = "fork failed", false;
    if (pid_ == 0) {
      // A probe that is stopped short takes its server with it.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // Set in the child only: the server finds none of the user's files, while this process keeps
      // its own HOME. Client and server therefore share no cookie, hence auth-anonymous above.
      setenv("HOME", dir_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
      const std::string log = dir_ + "/log";
      if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
      // Staying in the foreground keeps the server at pid_, which Read and waitpid rely on. The
      // idle time of -1 keeps it running with no client, and the sink's name gives the
      // "probe.monitor" source that MonitorEar opens.
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "-L", "module-null-sink sink_name=probe", "-L", protocol.c_str(),
             static_cast<char*>(nullptr));
      // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
      // the parent; the parent's polling sees the child end.
      _exit(127);
    }
    // Waits up to 100 * 50 ms = 5 s for the socket.
    for (int i = 0; i < 100; ++i) {
      if (std::filesystem::exists(socket_)) {
        // The socket is there a moment before the server answers on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return true;
      }
      // WNOHANG gives 0 while the child runs. Once it returns the pid the child is reaped, and
      // pid_ must be cleared so that Stop does not signal a number the system may reuse.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return *why = "pulseaudio ended at once (is it installed?)", false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return *why = "pulseaudio made no socket", false;
  }

  // Can be called again without effect. The server is reaped before its folder goes, as its socket
  // and log are in there; the error_code keeps remove_all from throwing inside the destructor.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
    }
  }

  std::string Address() const { return "unix:" + socket_; }

  // CPU seconds and context switches of all its threads so far.
  void Read(double* cpuSeconds, uint64_t* switches) const {
    *cpuSeconds = 0;
    *switches = 0;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The second field is the program's name in parentheses and may itself hold spaces, so
    // counting starts after the last ')', at field 3.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // Fields 14 and 15 are user and system time in clock ticks: at 100 ticks a second, 250 and 50
    // add up to 3.0 s.
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i == 14 || i == 15) *cpuSeconds += std::stod(field) / double(sysconf(_SC_CLK_TCK));
    // The switch counts in a status file belong to one thread, so those of each task are summed.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) {
      std::ifstream status(task.path() / "status");
      while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          *switches += std::stoull(line.substr(line.find(':') + 1));
    }
  }

  // Both counters only grow, so a load is the difference of two readings over the time really
  // elapsed: 0.05 CPU seconds in 10 s is 0.5 %, and 1000 switches are 100 a second.
  ServerLoad Load(double seconds) const {
    double cpu0 = 0, cpu1 = 0;
    uint64_t sw0 = 0, sw1 = 0;
    Read(&cpu0, &sw0);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Read(&cpu1, &sw1);
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    return {100 * (cpu1 - cpu0) / elapsed, double(sw1 - sw0) / elapsed};
  }

 private:
  pid_t pid_ = -1;
  std::string dir_, socket_;
};

// Listens to the null sink's monitor and notes when the first loud samples arrive after being armed.
class MonitorEar {
 public:
  bool Start(const std::string& server, std::string* why) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // 128 frames of 4 bytes are 512 bytes, the size of the block in Listen. The fields set to -1
    // leave the choice to the server.
    attr.fragsize = 128 * 4;  // about 3 ms a read
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    int error = 0;
    simple_ = pa_simple_new(server.c_str(), "kolorundell-probe", PA_STREAM_RECORD, "probe.monitor", "ear", &spec,
                            nullptr, &attr, &error);
    if (!simple_) return *why = std::string("cannot listen to the sink: ") + pa_strerror(error), false;
    thread_ = std::thread([this] { Listen(); });
    return true;
  }
  ~MonitorEar() {
    // Listen looks at ending_ only between reads, so the join needs a server that still delivers;
    // the stream is freed after it because the thread reads from it.
    ending_ = true;
    if (thread_.joinable()) thread_.join();
    if (simple_) pa_simple_free(simple_);
  }
  void Arm() {
    // Forgets the previous sound, so WaitHeard waits for a new one. The sink must be quiet by now,
    // or the last tone's tail would count.
    heard_ = false;
    armed_ = true;
  }
  // When the sound was heard after Arm; false if not within `ms`.
  bool WaitHeard(int ms, Clock::time_point* at) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!heard_ && Clock::now() < end) std::this_thread::sleep_for(std::chrono::microseconds(200));
    *at = heardAt_;
    return heard_;
  }

 private:
  void Listen() {
    int16_t block[128 * 2];
    while (!ending_) {
      int error = 0;
      if (pa_simple_read(simple_, block, sizeof block, &error) < 0) return;
      const auto now = Clock::now();
      // Reading goes on while unarmed, so old sound does not pile up and get taken for the next
      // one.
      if (!armed_ || heard_) continue;
      // The threshold is a sixth of the tone's peak of 12000; the tone passes it at its fourth
      // frame, where the sample is about 2243.
      for (int16_t s : block)
        if (std::abs(int(s)) > 2000) {
          // Written before the atomic heard_ is set, so a waiter that sees heard_ also sees this
          // time.
          heardAt_ = now;
          heard_ = true;
          armed_ = false;
          break;
        }
    }
  }

  pa_simple* simple_ = nullptr;
  std::thread thread_;
  std::atomic<bool> ending_{false}, armed_{false}, heard_{false};
  Clock::time_point heardAt_{};
};

// 100 ms of a loud tone, 16-bit stereo at the device's rate.
std::vector<uint8_t> Tone() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kRate / 10; ++i) {
    const auto s = int16_t(std::lround(12000 * std::sin(2 * 3.14159265358979 * 440 * i / kRate)));
    for (int c = 0; c < 2; ++c) {
      // Low byte first, and the same sample for both channels.
      bytes.push_back(uint8_t(s & 0xFF));
      bytes.push_back(uint8_t((s >> 8) & 0xFF));
    }
  }
  return bytes;
}

// Sorts its own copy. An even count gives the upper of the two middle values, an empty list 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Whether SDL's playback thread exists: it does exactly while a device is open.
bool DeviceThreadRuns() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    // Only the start is compared, since the device's number follows it; a recording thread has a C
    // in place of the P.
    if (comm.rfind("SDLAudioP", 0) == 0) return true;
  }
  return false;
}

void SDLCALL Silence(void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); }

}  // namespace

Figures Measure(double windowSeconds) {
  Figures f;
  PrivateServer server;
  if (!server.Start(&f.error)) return f;
  // Both variables must be set before SDL's audio starts, since the driver and the server are
  // chosen then.
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  f.alone = server.Load(windowSeconds);

  // An SDL stream that stays open and silent: what the sound server served before.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return f.error = SDL_GetError(), f;
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // 512 frames last 11.6 ms, so the stream asks for about 86 blocks a second even when silent.
  want.samples = 512;
  want.callback = Silence;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return f.error = SDL_GetError(), f;
  // SDL opens a device paused; the callback runs only after this.
  SDL_PauseAudioDevice(device, 0);
  f.openStream = server.Load(windowSeconds);
  // Closed before the game's audio is watched, or DeviceThreadRuns would find this stream's
  // thread.
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);

  platform::SdlPlatform sdl;
  if (!sdl.AudioInit()) return f.error = sdl.AudioError(), f;
  sdl.AudioChannels(8);
  const std::vector<uint8_t> tone = Tone();
  const platform::AudioFormat format{1, 2, kRate, kRate * 4, 4, 16};
  platform::PlatformSound* sound = sdl.AudioCreate(format, tone.data(), tone.size());
  if (!sound) return f.error = "the tone did not load", f;

  // The game's audio left alone: a sound, and then silence until its device closes.
  sdl.AudioPlay(1, sound, false);
  const auto played = Clock::now();
  // The device's thread takes its name a moment after it starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  while (DeviceThreadRuns() && Clock::now() - played < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  f.deviceClosedWhenIdle = !DeviceThreadRuns();
  f.closedAfterSeconds = std::chrono::duration<double>(Clock::now() - played).count();
  f.idleGame = server.Load(windowSeconds);

  // Listening to the sink keeps the server busy, so it comes last.
  MonitorEar ear;
  if (!ear.Start(server.Address(), &f.error)) return f;
  // Arms the ear first and takes the time before AudioPlay, so any opening of the device inside
  // that call counts as delay.
  const auto startDelay = [&](int pauseMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    ear.Arm();
    const auto asked = Clock::now();
    sdl.AudioPlay(1, sound, false);
    Clock::time_point heard;
    if (!ear.WaitHeard(2000, &heard)) return -1.0;
    return std::chrono::duration<double, std::milli>(heard - asked).count();
  };
  std::vector<double> afterPause, afterSilence;
  // The first try follows the idle window and may find the device closed; one long delay among
  // five does not move the median far.
  for (int i = 0; i < 5; ++i) afterPause.push_back(startDelay(1000));
  for (int i = 0; i < 5; ++i) afterSilence.push_back(startDelay(3000));
  f.startAfterPauseMs = Median(afterPause);
  f.startAfterSilenceMs = Median(afterSilence);
  sdl.AudioFree(sound);
  sdl.AudioEnd();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return f;
}

// A set error hides all figures, even those measured before the failure.
void Print(const Figures& f, std::FILE* out) {
  if (!f.error.empty()) {
    std::fprintf(out, "sound server: not measured: %s\n", f.error.c_str());
    return;
  }
  std::fprintf(out, "sound server (PulseAudio, null sink)   CPU %%   wake-ups/s\n");
  std::fprintf(out, "  alone                                %6.3f %8.1f\n", f.alone.cpuPercent, f.alone.wakeupsPerSecond);
  std::fprintf(out, "  an open silent SDL stream            %6.3f %8.1f\n", f.openStream.cpuPercent,
               f.openStream.wakeupsPerSecond);
  std::fprintf(out, "  the game's audio idle                %6.3f %8.1f\n", f.idleGame.cpuPercent,
               f.idleGame.wakeupsPerSecond);
  if (f.deviceClosedWhenIdle)
    std::fprintf(out, "  (the game's audio device closed %.2f s after the sound was asked for)\n", f.closedAfterSeconds);
  else
    std::fprintf(out, "  (the game's audio device was still open 10 s after the last sound)\n");
  std::fprintf(out, "a sound from the ask to the sink: %.1f ms a second after the last one (device open), "
                    "%.1f ms after 3 s of silence (device opened again): %+.1f ms\n",
               f.startAfterPauseMs, f.startAfterSilenceMs, f.startAfterSilenceMs - f.startAfterPauseMs);
}

}  // namespace sound_probe
