// Runtime services: the random generator, number/text conversion, delays and the program end.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "media/interface.h"
#include "tests/support/test_runtime.h"

namespace {

// Checks the runtime services by their visible results: exact return values for random numbers and
// conversions, and the headless platform's clock and event list for delays, messages and the
// program end. The random generator is shared state, so these tests seed it before they compare
// draws. Tests that need a clock or events start from a fresh platform at time 0, which keeps one
// test's time and pending close requests out of the next. Time is virtual: a delay moves the
// platform clock, and the test then reads it back.
TEST(RandomTest, KnownSequenceAfterSeed) {
  RandomSeed(12345);
  EXPECT_EQ(RandomInt(255), 71);
  EXPECT_EQ(RandomInt(255), 181);
  EXPECT_EQ(RandomInt(4), 3);
  EXPECT_EQ(RandomInt(3), 1);
  EXPECT_EQ(RandomInt(0), 0);
}

// Draws twice from the same seed with different limits for the first two calls. The third values
// can agree only if the limit affects the result of a call and not the generator's next state, so
// changing a limit leaves later draws alone.
TEST(RandomTest, EveryCallAdvancesTheGeneratorByOneStep) {
  // A call with max 0 or a negative max still consumes a step.
  RandomSeed(777);
  RandomInt(0);
  RandomInt(-1);
  const int32_t third = RandomInt(1000000);
  RandomSeed(777);
  RandomInt(1000000);
  RandomInt(1000000);
  EXPECT_EQ(RandomInt(1000000), third);
}

// Pins the result for limits below zero, at both ends of the negative range: it is INT32_MIN
// whatever the draw, not 0 and not an error.
TEST(RandomTest, NegativeMaxGivesTheSmallestInteger) {
  RandomSeed(1);
  EXPECT_EQ(RandomInt(-1), INT32_MIN);
  EXPECT_EQ(RandomInt(INT32_MIN), INT32_MIN);
}

// The limit itself is a possible result, so RandomInt(4) has five values and RandomInt(255) has
// 256. The fixed seed makes the 5000 rounds repeatable, so the check that every value turns up
// cannot fail by chance.
TEST(RandomTest, CoversTheWholeRangeAndNoMore) {
  RandomSeed(4242);
  std::set<int32_t> wheel, colour;
  for (int i = 0; i < 5000; ++i) {
    const int32_t w = RandomInt(4);
    const int32_t c = RandomInt(255);
    ASSERT_GE(w, 0);
    ASSERT_LE(w, 4);
    ASSERT_GE(c, 0);
    ASSERT_LE(c, 255);
    wheel.insert(w);
    colour.insert(c);
  }
  EXPECT_EQ(wheel.size(), 5u);
  EXPECT_EQ(colour.size(), 256u);
  // The number of possible results here is INT32_MAX + 1, which no longer fits in int32_t; the
  // draw must still not come out negative.
  const int32_t big = RandomInt(INT32_MAX);
  EXPECT_GE(big, 0);
}

TEST(RandomTest, RandomInitSeedsFromTheClock) {
  auto& p = test_support::FreshPlatform();
  // Moves the virtual clock to 12345, so the seed RandomInit takes from it is known and can be
  // repeated with RandomSeed.
  p.Sleep(12345);
  RandomInit();
  const int32_t fromClock = RandomInt(255);
  RandomSeed(12345);
  EXPECT_EQ(fromClock, RandomInt(255));
}

// INT32_MIN is the edge case: its magnitude, 2147483648, does not fit in int32_t, so negating it
// before writing the digits would overflow.
TEST(IntToTextTest, Cases) {
  const struct {
    int32_t value;
    const char* text;
  } kCases[] = {{0, "0"}, {425, "425"}, {-7, "-7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& c : kCases) EXPECT_EQ(IntToText(c.value), c.text) << c.value;
}

// No character is rejected: each adds its code minus that of '0', kept to 8 bits, to ten times the
// value so far. In "1a" the 'a' counts 97 - 48 = 49, giving 10 + 49 = 59; in "12 " the space
// counts 32 - 48 = -16, which is 240 in a byte, giving 120 + 240 = 360. Totals wrap at 32 bits, so
// 9999999999 becomes 1410065407. Only a leading minus is a sign; a plus counts as 251.
TEST(TextToIntTest, EveryCharacterTakesPart) {
  const struct {
    const char* text;
    int32_t value;
  } kCases[] = {{"123", 123},  {"-45", -45},   {"007", 7},           {"", 0},
                {"-", 0},      {"1a", 59},     {"12 ", 360},         {"+7", 2517},
                {"9999999999", 1410065407},    {"-2147483648", INT32_MIN},
                {"2147483647", INT32_MAX},     {"4294967296", 0}};
  for (const auto& c : kCases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToIntTest, GivesBackEveryValueIntToTextWrites) {
  for (int32_t v : {0, 1, -1, 425, -2147483647, INT32_MIN, INT32_MAX, 1000000})
    EXPECT_EQ(TextToInt(IntToText(v)), v);
}

// The one strict reader of our own files, scripts and options: the sign, leading zeros, and range
// however long the number, with the syntax checked before the range.
TEST(ReadDecimalTest, OneRuleForSignsLeadingZerosAndRange) {
  constexpr int64_t kI32Min = INT32_MIN, kI32Max = INT32_MAX, kU32Max = UINT32_MAX;
  constexpr auto kNone = DecimalFault::kNone, kNaN = DecimalFault::kNotANumber, kRange = DecimalFault::kOutOfRange;
  const struct {
    const char* text;
    // Both limits are inclusive: 9 is accepted in 0 to 9, and 10 is out of range.
    int64_t min, max;
    DecimalFault fault;
    int64_t value;  // with kNone
  } kCases[] = {
      {"0", 0, 9, kNone, 0},
      {"9", 0, 9, kNone, 9},
      {"007", 0, 9, kNone, 7},
      {"00000000000000000000000425", 0, 999, kNone, 425},
      {"4294967295", 0, kU32Max, kNone, kU32Max},
      {"04294967295", 0, kU32Max, kNone, kU32Max},
      {"4294967296", 0, kU32Max, kRange, 0},
      {"18446744073709551616", 0, kU32Max, kRange, 0},  // 2^64: wraps to 0 in 64 bits
      {"99999999999999999999999999", 0, kU32Max, kRange, 0},
      {"11111111111111111111", INT64_MIN, 0, kRange, 0},  // past INT64_MAX: would read as negative
      {"10", 0, 9, kRange, 0},
      {"5", 0, 4, kRange, 0},
      {"0", 1, 4, kRange, 0},
      {"255", 0, 255, kNone, 255},
      {"256", 0, 255, kRange, 0},
      {"-2147483648", kI32Min, kI32Max, kNone, kI32Min},
      {"2147483647", kI32Min, kI32Max, kNone, kI32Max},
      {"-2147483649", kI32Min, kI32Max, kRange, 0},
      {"2147483648", kI32Min, kI32Max, kRange, 0},
      {"-0007", kI32Min, kI32Max, kNone, -7},
      {"-0", kI32Min, kI32Max, kNone, 0},
      {"9223372036854775807", INT64_MIN, INT64_MAX, kNone, INT64_MAX},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, kNone, INT64_MIN},
      {"9223372036854775808", INT64_MIN, INT64_MAX, kRange, 0},
      {"-9223372036854775809", INT64_MIN, INT64_MAX, kRange, 0},
      // A sign only where the range has negative numbers.
      {"-0", 0, kU32Max, kNaN, 0},
      {"-5", 0, kU32Max, kNaN, 0},
      {"+5", kI32Min, kI32Max, kNaN, 0},
      {"", kI32Min, kI32Max, kNaN, 0},
      {"-", kI32Min, kI32Max, kNaN, 0},
      {"--5", kI32Min, kI32Max, kNaN, 0},
      {"5-", kI32Min, kI32Max, kNaN, 0},
      {" 5", 0, 9, kNaN, 0},
      {"5 ", 0, 9, kNaN, 0},
      {"1a", 0, 99, kNaN, 0},
      {"0x10", 0, 99, kNaN, 0},
      {"5\r", 0, 9, kNaN, 0},
      {"99999999999999999999999x", 0, 9, kNaN, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in [" << c.min << ", " << c.max << "]");
    // A marker that no case expects as its value, so a write on a failed read shows up.
    int64_t value = 42;
    EXPECT_EQ(ReadDecimal(c.text, c.min, c.max, &value), c.fault);
    EXPECT_EQ(value, c.fault == kNone ? c.value : 42) << "the value is set only for a number in range";
  }
  int64_t value = 0;
  // The explicit length keeps the NUL in the view. Built from the plain literal, the view would
  // end before it and read as a valid 12.
  EXPECT_EQ(ReadDecimal(std::string_view("12\0", 3), 0, 99, &value), kNaN) << "a NUL byte is not a digit";
}

// Counts the close checks and the sleeps a delay is made of.
class SleepRecordingPlatform : public platform::HeadlessPlatform {
 public:
  // Notes the slice and then lets the base class advance the clock, so Now() stays in step with
  // the recorded sleeps.
  void Sleep(uint32_t ms) override {
    sleeps.push_back(ms);
    HeadlessPlatform::Sleep(ms);
  }
  bool CloseRequested() override {
    ++closeChecks;
    return HeadlessPlatform::CloseRequested();
  }
  std::vector<uint32_t> sleeps;
  int closeChecks = 0;
};

// A delay of 101 ms gives slices of 100 and 1, hence two close checks and a clock at 101. Zero and
// negative delays give no slice and no check.
TEST(DelayTest, SleepsInSlicesOfAtMost100MsThatAddUpToTheDelay) {
  const struct {
    int32_t ms;
    std::vector<uint32_t> slices;
  } kCases[] = {{0, {}},         {-5, {}},          {20, {20}},
                {100, {100}},    {101, {100, 1}},   {250, {100, 100, 50}},
                {800, std::vector<uint32_t>(8, 100)}, {2000, std::vector<uint32_t>(20, 100)}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ms);
    test_support::FreshPlatform();
    SleepRecordingPlatform p;
    platform::Install(&p);
    bool handled = false;
    OnCloseRequest([&] { handled = true; });
    DelayMs(c.ms);
    EXPECT_EQ(p.sleeps, c.slices);
    EXPECT_EQ(p.closeChecks, int(c.slices.size())) << "one check before each slice";
    EXPECT_EQ(p.Now(), uint32_t(std::max(c.ms, 0)));
    EXPECT_FALSE(handled) << "no close was asked for";
    test_support::FreshPlatform();  // nothing may go on using the local platform
  }
}

// Checks fall at 0, 100, 200 and so on. The close arrives at 250, so the check at 300 is the first
// to see it, and the request stays pending: the checks from 300 to 1900 make 17 answers.
TEST(DelayTest, AClosePendingDuringADelayIsAnsweredAtTheNextSlice) {
  auto& p = test_support::FreshPlatform();
  p.AddInputEvent({250, platform::HeadlessPlatform::InputEvent::kClose, 0});
  std::vector<uint32_t> answeredAt;
  OnCloseRequest([&] { answeredAt.push_back(p.Now()); });
  DelayMs(2000);
  // A handler that returns lets the delay go on, and is asked again at every later slice.
  EXPECT_EQ(answeredAt.front(), 300u);
  EXPECT_EQ(answeredAt.size(), 17u);
  EXPECT_EQ(p.Now(), 2000u);
  // The close is still pending here, so the next delay meets it with no handler set.
  OnCloseRequest(nullptr);
  DelayMs(100);
  EXPECT_EQ(answeredAt.size(), 17u) << "without a handler a close is ignored";
}

TEST(DelayTest, WaitsOnThePlatformClock) {
  auto& p = test_support::FreshPlatform();
  DelayMs(40);
  DelayMs(0);
  DelayMs(-5);
  EXPECT_EQ(p.Now(), 40u);
  EXPECT_EQ(TimerMs(), 40u);
}

// The input bytes are Windows-1252. 0xE4 becomes the two bytes C3 A4, while 0x80, the euro sign,
// needs three: E2 82 AC.
TEST(ShowMessageTest, ConvertsTheTextsToUtf8) {
  auto& p = test_support::FreshPlatform();
  EXPECT_EQ(ShowMessage("Fehler", "Vorg\xE4nge \xB4S\xB4 \x80", 0), 1);
  ASSERT_EQ(p.Events().size(), 1u);
  EXPECT_EQ(p.Events()[0].kind, platform::HeadlessEvent::Kind::kMessage);
  EXPECT_EQ(p.Events()[0].detail, "\"Fehler\" \"Vorg\xC3\xA4nge \xC2\xB4S\xC2\xB4 \xE2\x82\xAC\"");
}

// The bytes at both ends of the 0x80 to 0x9F table and beside it; 0x81 is one Windows-1252 leaves undefined.
TEST(ShowMessageTest, TheEndsOfTheHighTableComeOutAsTheirCharacters) {
  auto& p = test_support::FreshPlatform();
  EXPECT_EQ(ShowMessage("", "\x7F|\x80|\x81|\x9E|\x9F|\xA0|\xFF", 0), 1);
  ASSERT_EQ(p.Events().size(), 1u);
  // DEL, euro sign, replacement character, z and Y with caron and diaeresis, no-break space, y diaeresis.
  EXPECT_EQ(p.Events()[0].detail,
            "\"\" \"\x7F|\xE2\x82\xAC|\xEF\xBF\xBD|\xC5\xBE|\xC5\xB8|\xC2\xA0|\xC3\xBF\"");
}

TEST(ProgramEndTest, EndsWithTheGivenCode) {
  auto& p = test_support::FreshPlatform();
  try {
    ProgramEnd(0);
    // Reached only if ProgramEnd comes back; in the test runtime it leaves by throwing
    // ProgramEnded, which lets the test go on and read the code.
    FAIL() << "ProgramEnd returned";
  } catch (const test_support::ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(p.Events().back(), (platform::HeadlessEvent{0, platform::HeadlessEvent::Kind::kEnd, "0"}));
}

}  // namespace
