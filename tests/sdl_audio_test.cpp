// The SDL audio device, heard through SDL's disk driver: a restarted sound is never doubled, two sounds
// mix, and while nothing plays the mixer does not run, yet a sound starts in the first buffer after it;
// after two seconds of silence the device is closed, and the next sound opens it and starts at once.
#include <SDL.h>
#include <dirent.h>
#include <sys/syscall.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/interface.h"
#include "media/platform/sdl/sdl_platform.h"
#include "media/runtime.h"
#include "tests/support/test_runtime.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr int kWindow = 441;  // 10 ms: whole periods of both tones

// Sound 1: 300 ms at the device's own rate, stereo, so it reaches the mixer unchanged. A tone on a
// positive level that rises from 0.2 A to 0.5 A: two copies at once would lift the level past 0.5 A,
// and a restart shows as a fall back to 0.2 A.
constexpr double kA = 8000;
constexpr double kF1 = 500;
constexpr int kL1 = kRate * 300 / 1000;
double Envelope(int frame) { return 0.4 + 0.6 * frame / double(kL1); }

// Sound 2: 200 ms of 8-bit mono at half the rate, so the platform must convert it.
constexpr int kRate2 = 22050;
constexpr double kF2 = 1500;
constexpr double kB = 32 * 256;  // its amplitude once widened to 16 bits
constexpr int kL2 = kRate * 200 / 1000;

std::vector<uint8_t> Tone1() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kL1; ++i) {
    const double v = kA * Envelope(i) * (1 + std::sin(2 * kPi * kF1 * i / kRate)) / 2;
    const int16_t s = int16_t(std::lround(v));
    for (int channel = 0; channel < 2; ++channel) {
      bytes.push_back(uint8_t(s & 0xFF));
      bytes.push_back(uint8_t((s >> 8) & 0xFF));
    }
  }
  return bytes;
}

std::vector<uint8_t> Tone2() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kRate2 / 5; ++i)
    bytes.push_back(uint8_t(std::lround(128 + 32 * std::sin(2 * kPi * kF2 * i / kRate2))));
  return bytes;
}

std::atomic<long> mixedFrames{0};
void SDLCALL CountFrames(void*, Uint8*, int len) { mixedFrames += len / 4; }

// Waits, in real time, until the mixer has produced `frames` frames; false after 3 s.
bool WaitForMixer(long frames) {
  const Uint32 start = SDL_GetTicks();
  while (mixedFrames.load() < frames) {
    if (SDL_GetTicks() - start > 3000) return false;
    SDL_Delay(1);
  }
  return true;
}

// Whether SDL's playback thread is blocked in a futex wait. While no call of ours into SDL is under
// way, the only such wait is the mixer's first step sleeping until something plays: in a buffer the
// thread mixes, writes or sleeps in the driver's delay. A thread that the scheduler merely holds back
// is in no system call at all, so a busy machine cannot make a running mixer look asleep.
bool MixerThreadWaits() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  bool waits = false;
  while (const dirent* task = readdir(tasks)) {
    const std::string dir = std::string("/proc/self/task/") + task->d_name;
    std::string comm, call;
    std::getline(std::ifstream(dir + "/comm"), comm);
    if (!comm.starts_with("SDLAudioP")) continue;
    std::ifstream(dir + "/syscall") >> call;
    waits = call == std::to_string(SYS_futex);
  }
  closedir(tasks);
  return waits;
}

// Waits, in real time, until the mixer sleeps: its thread waits, twice 20 ms apart, with no buffer
// mixed in between; false if it still runs after 3 s.
bool WaitForQuietMixer() {
  const Uint32 start = SDL_GetTicks();
  long last = -1;
  bool waitedBefore = false;
  while (SDL_GetTicks() - start < 3000) {
    const long now = mixedFrames.load();
    const bool waits = MixerThreadWaits();
    if (waits && waitedBefore && now == last && mixedFrames.load() == now) return true;
    waitedBefore = waits;
    last = now;
    SDL_Delay(20);
  }
  return false;
}

constexpr long kBufferFrames = 512;  // the platform's device buffer

long Ms(int ms) { return long(kRate) * ms / 1000; }

struct Window {
  double mean = 0;
  double amp1 = 0;  // amplitude of the f1 component
  double amp2 = 0;
};

// Mean and the amplitudes at both tones of each 10 ms window, by the DFT bin of each tone.
std::vector<Window> Analyse(const std::vector<int16_t>& left, size_t from) {
  std::vector<Window> windows;
  for (size_t at = from; at + kWindow <= left.size(); at += kWindow) {
    Window w;
    double re1 = 0, im1 = 0, re2 = 0, im2 = 0;
    for (int i = 0; i < kWindow; ++i) {
      const double s = left[at + size_t(i)];
      w.mean += s;
      re1 += s * std::cos(2 * kPi * kF1 * i / kRate);
      im1 += s * std::sin(2 * kPi * kF1 * i / kRate);
      re2 += s * std::cos(2 * kPi * kF2 * i / kRate);
      im2 += s * std::sin(2 * kPi * kF2 * i / kRate);
    }
    w.mean /= kWindow;
    w.amp1 = 2 * std::hypot(re1, im1) / kWindow;
    w.amp2 = 2 * std::hypot(re2, im2) / kWindow;
    windows.push_back(w);
  }
  return windows;
}

TEST(SdlAudioTest, RestartCutsTheSoundOffAndADifferentSoundMixesIn) {
  const std::string file = test_support::TempDir() + "mixed.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

  // Counting from the device's first buffer on, so that a count is a position in the file. Set before
  // the device opens: once the mixer sleeps, SDL_mixer calls that take its lock would wait for it.
  Mix_SetPostMix(CountFrames, nullptr);
  platform::SdlPlatform sdl;
  if (!sdl.AudioInit()) GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  ASSERT_EQ(frequency, kRate);
  ASSERT_EQ(format, AUDIO_S16SYS);
  ASSERT_EQ(channels, 2);
  sdl.AudioChannels(50);

  const auto tone1 = Tone1();
  const auto tone2 = Tone2();
  platform::AudioFormat stereo16{1, 2, kRate, kRate * 4, 4, 16};
  platform::AudioFormat mono8{1, 1, kRate2, kRate2, 1, 8};
  platform::PlatformSound* one = sdl.AudioCreate(stereo16, tone1.data(), tone1.size());
  platform::PlatformSound* two = sdl.AudioCreate(mono8, tone2.data(), tone2.size());
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // A format SDL cannot convert is refused.
  platform::AudioFormat tooMany{1, 300, kRate, 0, 0, 16};
  EXPECT_EQ(sdl.AudioCreate(tooMany, tone1.data(), tone1.size()), nullptr);

  // Nothing plays yet, so nothing is mixed. A sound asked for while the mixer runs starts at the
  // start of the next buffer it begins: at most one buffer after the count read right after the ask,
  // as one may be under way, unseen by the count.
  ASSERT_TRUE(WaitForQuietMixer()) << "the mixer runs while nothing plays";
  const long first = mixedFrames.load();
  sdl.AudioPlay(1, one, false);
  ASSERT_TRUE(WaitForMixer(first + Ms(100)));
  const long again = mixedFrames.load();
  sdl.AudioPlay(1, one, false);
  const long againAsked = mixedFrames.load();
  ASSERT_TRUE(WaitForMixer(again + Ms(50)));
  const long second = mixedFrames.load();
  sdl.AudioPlay(2, two, false);
  sdl.AudioPlay(3, nullptr, false);  // an empty slot: nothing
  // Once both have ended the mixer stops, within a buffer of the end of the restarted sound 1.
  ASSERT_TRUE(WaitForQuietMixer()) << "the mixer goes on after the sounds ended";
  const long quiet = mixedFrames.load();
  // Asked for while the mixer sleeps, a sound is in the very next buffer mixed.
  sdl.AudioPlay(2, two, false);
  ASSERT_TRUE(WaitForMixer(quiet + Ms(150)));
  sdl.AudioFree(one);
  sdl.AudioFree(two);
  sdl.AudioEnd();
  Mix_SetPostMix(nullptr, nullptr);
  const long counted = mixedFrames.load();

  std::ifstream in(file, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> left, right;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    left.push_back(int16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8)));
    right.push_back(int16_t(uint8_t(raw[i + 2]) | (uint8_t(raw[i + 3]) << 8)));
  }
  ASSERT_EQ(left, right);
  // The device may write buffers of silence before the mixer first runs, while SDL still holds it
  // paused, and the count does not see those: the file is longer than the count by them, and each
  // count read above is a place that many frames further on in the file.
  const long unseen = long(left.size()) - counted;
  ASSERT_GE(unseen, 0);
  ASSERT_EQ(unseen % kBufferFrames, 0) << unseen;
  const long firstAt = first + unseen, againAt = again + unseen, againAskedAt = againAsked + unseen;
  const long secondAt0 = second + unseen, quietAt = quiet + unseen;

  // Sound 1 starts on a level of 0.2 A: its first sample is the first one that is not silent. It was
  // asked for while the mixer slept, so it is the first sample mixed after that.
  size_t onset = 0;
  while (onset < left.size() && std::abs(left[onset]) < 100) ++onset;
  ASSERT_LT(onset, left.size()) << "nothing was heard";
  EXPECT_EQ(long(onset), firstAt);
  // So is the second sound 2, asked for after the mixer fell quiet again (its tone rises from 0).
  ASSERT_LT(size_t(quietAt), left.size());
  size_t wakeOnset = size_t(quietAt);
  while (wakeOnset < left.size() && std::abs(left[wakeOnset]) < 1000) ++wakeOnset;
  EXPECT_LT(long(wakeOnset) - quietAt, 8) << "the sound after the quiet time started late";
  // The restart is a buffer's start between the readings around its ask, where the level falls back.
  long restart = -1;
  double lowest = 0;
  for (long b = againAt; b <= againAskedAt + kBufferFrames; b += kBufferFrames) {
    double mean = 0;
    for (long i = b; i < b + kWindow; ++i) mean += left.at(size_t(i));
    if (restart < 0 || mean < lowest) restart = b, lowest = mean;
  }
  EXPECT_GE(quietAt, restart + kL1);
  EXPECT_LE(quietAt, restart + kL1 + 2 * kBufferFrames);
  left.resize(size_t(quietAt));
  const auto windows = Analyse(left, onset);
  // Frames after the onset; sound 2 started within a buffer or so after `second`.
  const long restartAt = restart - long(onset), secondAt = secondAt0 - long(onset);
  auto windowAt = [&](long frame) { return windows.at(size_t(frame / kWindow)); };

  // Never two copies of sound 1: its level stays at most that of one copy at its loudest.
  double loudest = 0;
  for (const Window& w : windows) loudest = std::max(loudest, w.mean);
  EXPECT_LE(loudest, 0.5 * kA * 1.04);
  EXPECT_GE(loudest, 0.5 * kA * 0.9);

  // Restarted from its first sample: the level falls back and the sound lasts 300 ms from there.
  const Window beforeRestart = windowAt(restartAt - Ms(20));
  const Window afterRestart = windowAt(restartAt + Ms(20));
  EXPECT_NEAR(beforeRestart.mean, kA / 2 * Envelope(int(restartAt - Ms(15))), 0.05 * kA);
  EXPECT_NEAR(afterRestart.mean, kA / 2 * Envelope(int(Ms(25))), 0.05 * kA);
  long lastLoud = 0;
  for (size_t k = 0; k < windows.size(); ++k)
    if (windows[k].mean > 0.1 * kA) lastLoud = long(k + 1) * kWindow;
  EXPECT_NEAR(double(lastLoud), double(restartAt + kL1), double(Ms(25)));

  // Sound 2 joins sound 1: in the middle of sound 2 both tones are there at their own strength.
  const Window both = windowAt(secondAt + Ms(100));
  EXPECT_NEAR(both.amp2, kB, 0.1 * kB);
  EXPECT_NEAR(both.amp1, kA / 2 * Envelope(int(secondAt - restartAt + Ms(105))), 0.1 * kA);
  EXPECT_LT(windowAt(secondAt - Ms(30)).amp2, 0.05 * kB);
  // Converted at the right rate: sound 2 lasts its 200 ms.
  int withTone2 = 0;
  for (const Window& w : windows) withTone2 += w.amp2 > kB / 2;
  EXPECT_NEAR(withTone2, kL2 / kWindow, 2);
  // And then silence.
  for (size_t i = size_t(onset + restartAt + kL1 + Ms(30)); i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
}

// Whether SDL's playback thread exists: it does exactly while the device is open.
bool DeviceThreadRuns() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  bool runs = false;
  while (const dirent* task = readdir(tasks)) {
    std::string comm;
    std::getline(std::ifstream(std::string("/proc/self/task/") + task->d_name + "/comm"), comm);
    runs = runs || comm.starts_with("SDLAudioP");
  }
  closedir(tasks);
  return runs;
}

// Waits, in real time, until the device thread's existence is `runs`; false after `ms`.
bool WaitForDevice(bool runs, int ms) {
  const Uint32 start = SDL_GetTicks();
  while (DeviceThreadRuns() != runs) {
    if (SDL_GetTicks() - start > Uint32(ms)) return false;
    SDL_Delay(5);
  }
  return true;
}

std::vector<int16_t> LeftChannel(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> left;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) left.push_back(int16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8)));
  return left;
}

TEST(SdlAudioTest, SilenceClosesTheDeviceAndTheNextSoundOpensItAndStartsInItsFirstBuffers) {
  const std::string file = test_support::TempDir() + "reopened.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  platform::SdlPlatform sdl;
  if (!sdl.AudioInit()) GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
  sdl.AudioChannels(50);
  const auto tone2 = Tone2();
  platform::AudioFormat mono8{1, 1, kRate2, kRate2, 1, 8};
  platform::PlatformSound* two = sdl.AudioCreate(mono8, tone2.data(), tone2.size());
  ASSERT_NE(two, nullptr);

  // A sound, then silence: the device stays open for a while (a second after the sound ended it is
  // still there), then it goes.
  sdl.AudioPlay(40, two, false);
  ASSERT_TRUE(WaitForQuietMixer());
  SDL_Delay(1000);
  EXPECT_TRUE(DeviceThreadRuns()) << "closed soon after the sound";
  ASSERT_TRUE(WaitForDevice(false, 4000)) << "the device stays open in the silence";

  // The next sound opens it again (the disk driver starts its file anew), on a channel asked for while
  // it was open, and starts within the first buffers the device writes.
  sdl.AudioPlay(40, two, false);
  ASSERT_TRUE(WaitForDevice(true, 2000)) << "the sound did not open the device";
  ASSERT_TRUE(WaitForQuietMixer());
  const std::vector<int16_t> left = LeftChannel(file);
  size_t onset = 0;
  while (onset < left.size() && std::abs(left[onset]) < 1000) ++onset;
  ASSERT_LT(onset, left.size()) << "nothing was heard after the device opened again";
  EXPECT_LE(long(onset), 2 * kBufferFrames) << "the sound started late in the opened device";
  // All of it: 200 ms of the tone.
  long loud = 0;
  for (int16_t v : left) loud += std::abs(v) >= 1000;
  EXPECT_GT(loud, Ms(150));

  // Closed again in the silence, the device ends cleanly, and so does a sound freed while it is closed.
  ASSERT_TRUE(WaitForDevice(false, 4000));
  sdl.AudioFree(two);
  sdl.AudioEnd();
  EXPECT_FALSE(DeviceThreadRuns());
}

TEST(SdlAudioTest, ADeviceThatCannotOpenSaysWhyInOneLine) {
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  platform::SdlPlatform sdl;
  platform::Install(&sdl);
  runtime::Reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(SoundInit(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  // The runtime says it once, with SDL's own reason, which names the driver it could not use.
  EXPECT_EQ(said.rfind("kolorundell: cannot open the audio device: ", 0), 0u) << said;
  EXPECT_NE(said.find("nonexistent"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // Nothing to play on, and nothing breaks.
  SoundPlay(1, 0);
  SoundEnd();
  test_support::FreshPlatform();  // nothing may go on using the local platform
}

}  // namespace
