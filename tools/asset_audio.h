// The game's two sounds, synthesised: the ratchet click of a turning wheel and the chime of a
// solved level, encoded as 16-bit mono PCM WAVE files.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

constexpr int kSampleRate = 44100;

// Samples in -1..1.
std::vector<double> SynthesiseTurnClick();
std::vector<double> SynthesiseSolvedChime();

// A RIFF WAVE file: 16-byte "fmt " chunk first, "data" right after it at offset 36.
std::vector<uint8_t> EncodeWav(const std::vector<double>& samples, int rate);

}  // namespace assets
