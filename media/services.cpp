// Runtime services: random numbers, number/text conversion, delays, message boxes, the program end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "media/interface.h"
#include "media/platform/platform.h"
#include "media/runtime.h"
#include "media/formats/text_encoding.h"

namespace {

// Delays are slept in slices of at most this length, so that a close request is seen within one.
constexpr int32_t kCloseCheckMs = 100;

uint32_t Rotl(uint32_t v, int r) { return (v << r) | (v >> (32 - r)); }

uint64_t RandomNext() {
  services::RandomState& s = runtime::Get().random;
  const uint32_t a = s.w[s.p1][0];
  const uint32_t b = s.w[s.p1][1];
  s.w[s.p1][0] = Rotl(b, 27) + s.w[s.p2][1];
  s.w[s.p1][1] = Rotl(a, 19) + s.w[s.p2][0];
  const uint64_t r = (uint64_t{s.w[s.p1][1]} << 32) | s.w[s.p1][0];
  s.p1 = s.p1 == 0 ? 16 : s.p1 - 1;
  s.p2 = s.p2 == 0 ? 16 : s.p2 - 1;
  return r;
}

}  // namespace

void RandomSeed(uint32_t seed) {
  services::RandomState& s = runtime::Get().random;
  uint32_t x = seed;
  for (int i = 0; i < 34; ++i) {
    x = x * 2891336453u + 1u;
    s.w[i / 2][i % 2] = x;
  }
  s.p1 = 0;
  s.p2 = 10;
  for (int i = 0; i < 31; ++i) RandomNext();
}

void RandomInit() { RandomSeed(platform::Get().SeedTicks()); }

int32_t RandomInt(int32_t max) {
  const uint64_t r = RandomNext();
  if (max < 0) return INT32_MIN;
  const uint64_t n = uint64_t(uint32_t(max)) + 1;
  // Bits 64 and up of the 96-bit product r * n.
  const unsigned __int128 product = static_cast<unsigned __int128>(r) * n;
  return static_cast<int32_t>(static_cast<uint64_t>(product >> 64));
}

std::string IntToText(int32_t value) { return std::to_string(value); }

int32_t TextToInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Every character is taken as a digit worth c - 48, whatever it is; the sum wraps as 32-bit arithmetic does.
  uint32_t value = 0;
  for (char c : text) value = value * 10u + uint32_t(uint8_t(uint8_t(c) - 48u));
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

DecimalFault ReadDecimal(std::string_view text, int64_t min, int64_t max, int64_t* value) {
  const bool negative = min < 0 && !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return DecimalFault::kNotANumber;
  // The magnitude the sign allows; once past it, the digits still decide whether this is a number at all.
  const uint64_t limit = negative ? uint64_t(-(min + 1)) + 1 : max < 0 ? 0 : uint64_t(max);
  uint64_t magnitude = 0;
  bool tooLarge = false;
  for (char c : text) {
    if (c < '0' || c > '9') return DecimalFault::kNotANumber;
    const uint64_t digit = uint64_t(c - '0');
    if (!tooLarge && (digit > limit || magnitude > (limit - digit) / 10)) tooLarge = true;
    if (!tooLarge) magnitude = magnitude * 10 + digit;
  }
  if (tooLarge) return DecimalFault::kOutOfRange;
  const int64_t v = negative ? (magnitude == 0 ? 0 : -int64_t(magnitude - 1) - 1) : int64_t(magnitude);
  if (v < min || v > max) return DecimalFault::kOutOfRange;
  *value = v;
  return DecimalFault::kNone;
}

void DelayMs(int32_t ms) {
  // The slices add up to the delay exactly; without a close request nothing else differs.
  for (int32_t left = ms; left > 0; left -= kCloseCheckMs) {
    HonourCloseRequest();
    platform::Get().Sleep(uint32_t(std::min(left, kCloseCheckMs)));
  }
}

void OnCloseRequest(std::function<void()> handler) { runtime::Get().close.handler = std::move(handler); }

void HonourCloseRequest() {
  const std::function<void()>& handler = runtime::Get().close.handler;
  if (handler && platform::Get().CloseRequested()) handler();
}

uint32_t TimerMs() { return platform::Get().Ticks(); }

int32_t ShowMessage(const char* caption, const char* text, uint32_t /*flags*/) {
  const std::string c = text_encoding::Cp1252ToUtf8(caption ? caption : "");
  const std::string t = text_encoding::Cp1252ToUtf8(text ? text : "");
  if (!platform::Get().Message(c.c_str(), t.c_str())) {
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  }
  return 1;
}

void ProgramEnd(int exitCode) {
  SoundEnd();
  ScreenRelease();
  platform::Get().Exit(exitCode);
  std::abort();  // a platform's Exit never comes back
}
