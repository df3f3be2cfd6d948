// Prints what the game's audio costs a private PulseAudio, idle and open, and a sound's start delay
// after silence: sound_server_probe [SECONDS per measured window, default 10].
#include <cstdlib>

#include "tools/sound_server_probe.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const sound_probe::Figures figures = sound_probe::Measure(seconds > 0 ? seconds : 10.0);
  sound_probe::Print(figures, stdout);
  return figures.error.empty() ? 0 : 1;
}
