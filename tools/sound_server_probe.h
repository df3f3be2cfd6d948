// What the game's audio costs a real sound server: a private PulseAudio with a null sink, its CPU and
// wake-ups alone, beside an open silent stream, and beside the game's idle audio, and how long a sound
// takes from the ask to the sink after a short pause and after a long silence.
#pragma once

#include <cstdio>
#include <string>

namespace sound_probe {

struct ServerLoad {
  double cpuPercent = 0;      // of one core
  double wakeupsPerSecond = 0;  // context switches of all its threads
};

struct Figures {
  ServerLoad alone;       // no client
  ServerLoad openStream;  // an SDL stream open and silent, as the game kept it before
  ServerLoad idleGame;    // the game's audio after a few seconds without a sound
  bool deviceClosedWhenIdle = false;
  double closedAfterSeconds = 0;  // from the last sound's ask
  // From asking for a sound to its first samples at the sink's monitor, medians of a few tries.
  double startAfterPauseMs = 0;    // the device still open (a second after the last sound)
  double startAfterSilenceMs = 0;  // the device closed by the silence
  std::string error;               // why nothing was measured; empty when all was
};

// Starts the sound server, measures each load over `windowSeconds`, ends it. Needs `pulseaudio`.
Figures Measure(double windowSeconds);
void Print(const Figures& figures, std::FILE* out);

}  // namespace sound_probe
