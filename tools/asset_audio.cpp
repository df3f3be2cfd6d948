// The game's two sounds, synthesised: the ratchet click of a turning wheel and the chime of a
// solved level, encoded as 16-bit mono PCM WAVE files.
#include "tools/asset_audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assets {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Noise from a fixed-seed linear congruential generator, so every run writes the same bytes.
class Noise {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return double(state_ >> 11) / double(1ull << 53) * 2 - 1;
  }

 private:
  uint64_t state_ = 0x4B6F6C6F72756E64ull;
};

// A struck resonance: a sine starting at phase 0 that dies away exponentially.
double Ring(double t, double frequency, double decaySeconds) {
  if (t < 0) return 0;
  return std::sin(kTwoPi * frequency * t) * std::exp(-t / decaySeconds);
}

// Removes any constant offset with a gentle high-pass filter; a signal starting at 0 stays at 0.
void RemoveOffset(std::vector<double>& s, double cutoffHz) {
  const double a = 1 / (1 + kTwoPi * cutoffHz / kSampleRate);
  double previousIn = 0, previousOut = 0;
  for (double& v : s) {
    const double out = a * (previousOut + v - previousIn);
    previousIn = v;
    previousOut = out;
    v = out;
  }
}

// Scales to the given peak, then fades the last `fadeSeconds` to silence so the sound ends at 0.
void Finish(std::vector<double>& s, double peak, double fadeSeconds) {
  double top = 0;
  for (double v : s) top = std::max(top, std::fabs(v));
  if (top > 0)
    for (double& v : s) v *= peak / top;
  const size_t fade = std::min(s.size(), size_t(fadeSeconds * kSampleRate));
  for (size_t i = 0; i < fade; ++i) {
    const double t = double(i) / double(fade);  // 0 at the end of the sound
    s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * t);
  }
  if (!s.empty()) {
    s.front() = 0;
    s.back() = 0;
  }
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// One tooth of the ratchet: a short burst of bright noise over the ring of the pawl and the wheel.
double Tooth(double t, double strength, Noise& noise) {
  if (t < 0) return 0;
  const double attack = std::min(1.0, t / 0.0003);
  const double burst = noise.Next() * std::exp(-t / 0.0009) * 0.9;
  const double ring = 0.55 * Ring(t, 2350, 0.0042) + 0.35 * Ring(t, 3870, 0.0026) +
                      0.22 * Ring(t, 6100, 0.0015) + 0.30 * Ring(t, 1180, 0.0075);
  return strength * attack * (burst + ring);
}

}  // namespace

std::vector<double> SynthesiseTurnClick() {
  // 110 ms: the pawl snaps into a tooth and bounces twice. Saving restarts the sound every 40 ms,
  // so nearly all of it is over by then and the cut-off does not click on its own.
  std::vector<double> s(size_t(0.110 * kSampleRate));
  Noise noise;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kSampleRate;
    double v = Tooth(t, 1.0, noise) + Tooth(t - 0.0125, 0.38, noise) + Tooth(t - 0.0215, 0.16, noise);
    // The wooden body of the wheel, a low knock under the click.
    v += 0.28 * std::min(1.0, t / 0.0006) * Ring(t, 310, 0.0085);
    s[i] = v;
  }
  RemoveOffset(s, 60);
  Finish(s, 0.84, 0.012);
  return s;
}

std::vector<double> SynthesiseSolvedChime() {
  // A rising major arpeggio of bell-like tones, C6 E6 G6 C7, the last one held.
  struct Note {
    double start, frequency, level;
  };
  const Note notes[] = {{0.000, 1046.50, 0.80}, {0.085, 1318.51, 0.75}, {0.170, 1567.98, 0.72}, {0.255, 2093.00, 0.85}};
  // Partials of a small bell: the octave and a little of the inharmonic tones that make it ring.
  struct Partial {
    double ratio, level, decay;
  };
  const Partial partials[] = {{1.0, 1.0, 0.42}, {2.0, 0.32, 0.22}, {2.76, 0.12, 0.12}, {4.07, 0.05, 0.07}, {0.5, 0.10, 0.55}};
  std::vector<double> s(size_t(1.05 * kSampleRate));
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kSampleRate;
    double v = 0;
    for (const Note& n : notes) {
      const double u = t - n.start;
      if (u < 0) continue;
      const double attack = std::min(1.0, u / 0.004);
      for (const Partial& p : partials) {
        const double f = n.frequency * p.ratio;
        if (f >= kSampleRate / 2.0 * 0.9) continue;
        v += n.level * p.level * attack * Ring(u, f, p.decay * (n.start >= 0.25 ? 1.3 : 1.0));
      }
    }
    s[i] = v;
  }
  RemoveOffset(s, 30);
  Finish(s, 0.70, 0.30);
  return s;
}

std::vector<uint8_t> EncodeWav(const std::vector<double>& samples, int rate) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  PutLe(out, 36 + dataBytes, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);               // format chunk size
  PutLe(out, 1, 2);                // PCM
  PutLe(out, 1, 2);                // mono
  PutLe(out, uint32_t(rate), 4);
  PutLe(out, uint32_t(rate) * 2, 4);  // bytes per second
  PutLe(out, 2, 2);                   // block align
  PutLe(out, 16, 2);                  // bits per sample
  PutTag(out, "data");
  PutLe(out, dataBytes, 4);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    PutLe(out, uint32_t(int32_t(q)) & 0xFFFFu, 2);
  }
  return out;
}

}  // namespace assets
