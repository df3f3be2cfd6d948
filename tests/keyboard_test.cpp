// The keyboard snapshot: taken only by KeyboardPoll, read by KeyDown, a tap between two polls seen once,
// all up while the window is away.
#include "media/keyboard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "media/interface.h"
#include "media/key_codes.h"
#include "tests/support/test_runtime.h"

namespace {

using Event = platform::HeadlessPlatform::InputEvent;

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p = &test_support::FreshPlatform();
    ASSERT_EQ(KeyboardInit(), 1);
  }
  void Down(uint32_t ms, int code) { p->AddInputEvent({ms, Event::kDown, code}); }
  void Up(uint32_t ms, int code) { p->AddInputEvent({ms, Event::kUp, code}); }
  void Blur(uint32_t ms) { p->AddInputEvent({ms, Event::kBlur, 0}); }
  void Focus(uint32_t ms) { p->AddInputEvent({ms, Event::kFocus, 0}); }
  // Moves the virtual clock to `ms`.
  void At(uint32_t ms) { p->Sleep(ms - p->Now()); }

  platform::HeadlessPlatform* p = nullptr;
};

TEST_F(KeyboardTest, EveryKeyIsUpBeforeTheFirstPoll) {
  for (int code = 0; code < 256; ++code) Down(0, code);
  At(10);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(KeyDown(code), 0) << code;
  EXPECT_EQ(KeyDown(-1), 0);
}

TEST_F(KeyboardTest, HeldKeyReadsDownInEverySnapshot) {
  Down(5, DIK_SPACE);
  At(10);
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(KeyboardPoll(), 1);
    EXPECT_EQ(KeyDown(DIK_SPACE), 128);
    EXPECT_EQ(KeyDown(DIK_LEFT), 0);
    At(p->Now() + 16);
  }
}

TEST_F(KeyboardTest, SnapshotChangesOnlyAtAPoll) {
  Down(5, DIK_LEFT);
  Up(30, DIK_LEFT);
  Down(30, DIK_ESCAPE);
  At(10);
  KeyboardPoll();
  At(40);  // the platform's keys changed; no poll yet
  EXPECT_EQ(KeyDown(DIK_LEFT), 128);
  EXPECT_EQ(KeyDown(DIK_ESCAPE), 0);
  KeyboardPoll();
  EXPECT_EQ(KeyDown(DIK_LEFT), 0);
  EXPECT_EQ(KeyDown(DIK_ESCAPE), 128);
}

// A tap that falls wholly between two polls is down in the snapshot after it, once; a key held over
// several polls reads down in each and is not repeated by the press that began it.
TEST_F(KeyboardTest, KeyTappedBetweenTwoPollsIsDownInTheNextSnapshotOnly) {
  At(0);
  KeyboardPoll();
  Down(3, DIK_SPACE);
  Up(9, DIK_SPACE);
  Down(5, DIK_S);  // held from then on
  At(16);
  EXPECT_EQ(KeyboardPoll(), 1);
  EXPECT_EQ(KeyDown(DIK_SPACE), 128);
  EXPECT_EQ(KeyDown(DIK_S), 128);
  EXPECT_EQ(KeyDown(DIK_LEFT), 0);
  At(32);
  EXPECT_EQ(KeyboardPoll(), 1);
  EXPECT_EQ(KeyDown(DIK_SPACE), 0);
  EXPECT_EQ(KeyDown(DIK_S), 128);
  // Two taps of one key between two polls are one press in the snapshot.
  Down(35, DIK_L);
  Up(36, DIK_L);
  Down(37, DIK_L);
  Up(38, DIK_L);
  Up(40, DIK_S);
  At(48);
  EXPECT_EQ(KeyboardPoll(), 1);
  EXPECT_EQ(KeyDown(DIK_L), 128);
  EXPECT_EQ(KeyDown(DIK_S), 0);
  At(64);
  EXPECT_EQ(KeyboardPoll(), 1);
  EXPECT_EQ(KeyDown(-1), 0);
}

// A press made before the focus went, or while it was away, belongs to no poll after it comes back.
TEST_F(KeyboardTest, PressesBeforeTheFocusWentDoNotCarryOver) {
  const struct {
    const char* what;
    uint32_t down, up, blur, focus;
  } kCases[] = {{"tapped before the focus went", 2, 3, 5, 8},
                {"tapped while away", 6, 7, 5, 8},
                {"tapped as the focus went", 4, 5, 5, 8},
                {"tapped after it came back", 9, 10, 5, 8}};
  uint32_t t = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    At(t);
    KeyboardPoll();
    Down(t + c.down, DIK_ESCAPE);
    Up(t + c.up, DIK_ESCAPE);
    Blur(t + c.blur);
    Focus(t + c.focus);
    At(t + 12);
    EXPECT_EQ(KeyboardPoll(), 1);
    EXPECT_EQ(KeyDown(DIK_ESCAPE), c.down > c.focus ? 128 : 0);
    t += 20;
  }
}

// Asked in the middle of a long sequence, a press since the last poll is seen and left for the poll.
TEST_F(KeyboardTest, KeyPressedSincePollLooksWithoutTakingThePress) {
  At(0);
  KeyboardPoll();
  Down(2, DIK_SPACE);  // held over the last poll: no press since it
  At(4);
  KeyboardPoll();
  Down(6, DIK_ESCAPE);
  Up(8, DIK_ESCAPE);
  At(5);
  EXPECT_EQ(KeyPressedSincePoll(DIK_ESCAPE), 0);
  At(10);
  EXPECT_EQ(KeyPressedSincePoll(DIK_ESCAPE), 1);
  EXPECT_EQ(KeyPressedSincePoll(DIK_ESCAPE), 1);
  EXPECT_EQ(KeyPressedSincePoll(DIK_SPACE), 0);
  EXPECT_EQ(KeyDown(DIK_ESCAPE), 0) << "the snapshot changes only at a poll";
  for (int32_t code : {-1, -2, 256, INT32_MAX}) EXPECT_EQ(KeyPressedSincePoll(code), 0) << code;
  EXPECT_EQ(KeyboardPoll(), 1);
  EXPECT_EQ(KeyDown(DIK_ESCAPE), 128);
  EXPECT_EQ(KeyPressedSincePoll(DIK_ESCAPE), 0);
  // In the background nothing is pressed.
  Blur(12);
  Down(14, DIK_ESCAPE);
  At(16);
  EXPECT_EQ(KeyPressedSincePoll(DIK_ESCAPE), 0);
}

TEST_F(KeyboardTest, AnyKeyCoversCodesUpTo254Only) {
  const struct {
    int code;
    int32_t any;
  } kCases[] = {{0, 1}, {1, 1}, {DIK_SPACE, 1}, {128, 1}, {254, 1}, {255, 0}};
  uint32_t t = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE("scan code " + std::to_string(c.code));
    Down(t + 1, c.code);
    Up(t + 3, c.code);
    At(t + 2);
    KeyboardPoll();
    EXPECT_EQ(KeyDown(c.code), 128);
    EXPECT_EQ(KeyDown(-1), c.any);
    At(t + 4);
    KeyboardPoll();
    EXPECT_EQ(KeyDown(-1), 0);
    t += 4;
  }
}

TEST_F(KeyboardTest, CodesOutsideTheRangeReadAsUp) {
  for (int code = 0; code < 256; ++code) Down(0, code);
  KeyboardPoll();
  EXPECT_EQ(KeyDown(255), 128);
  EXPECT_EQ(KeyDown(-1), 1);
  for (int32_t code : {-2, -256, 256, 257, 1000, INT32_MIN, INT32_MAX}) EXPECT_EQ(KeyDown(code), 0) << code;
}

// A key that was down when the focus went must not go on acting in the background: from the first
// failed poll on every key reads as up, until a poll succeeds and reads the keys as they are then.
TEST_F(KeyboardTest, FailedPollLeavesEveryKeyUp) {
  Down(1, DIK_SPACE);
  Down(1, DIK_S);
  At(2);
  ASSERT_EQ(KeyboardPoll(), 1);
  ASSERT_EQ(KeyDown(DIK_SPACE), 128);
  Blur(4);
  Down(6, DIK_ESCAPE);
  At(20);
  EXPECT_EQ(KeyboardPoll(), 0);
  for (int32_t code : {int32_t(DIK_SPACE), int32_t(DIK_S), int32_t(DIK_ESCAPE)}) EXPECT_EQ(KeyDown(code), 0) << code;
  EXPECT_EQ(KeyDown(-1), 0);
  At(40);
  EXPECT_EQ(KeyboardPoll(), 0);
  EXPECT_EQ(KeyDown(-1), 0);
  // Back in the foreground, with Space and S still held and Esc down as well.
  Focus(50);
  At(50);
  EXPECT_EQ(KeyboardPoll(), 1);
  EXPECT_EQ(KeyDown(DIK_SPACE), 128);
  EXPECT_EQ(KeyDown(DIK_S), 128);
  EXPECT_EQ(KeyDown(DIK_ESCAPE), 128);
}

TEST_F(KeyboardTest, PollWhileAwayFromTheStartKeepsEveryKeyUp) {
  Blur(0);
  Down(0, DIK_ESCAPE);
  EXPECT_EQ(KeyboardPoll(), 0);
  EXPECT_EQ(KeyDown(DIK_ESCAPE), 0);
  EXPECT_EQ(KeyDown(-1), 0);
}

TEST_F(KeyboardTest, ResetForgetsTheSnapshot) {
  Down(0, DIK_ESCAPE);
  KeyboardPoll();
  ASSERT_EQ(KeyDown(DIK_ESCAPE), 128);
  test_support::FreshPlatform();
  EXPECT_EQ(KeyDown(DIK_ESCAPE), 0);
  EXPECT_EQ(KeyDown(-1), 0);
}

// Only bit 7 of a snapshot byte says a key is down; a platform may set the others as it likes.
TEST_F(KeyboardTest, OnlyBit7OfTheSnapshotCounts) {
  struct OtherBits : platform::HeadlessPlatform {
    bool KeyboardRead(uint8_t keys[256], uint8_t*) override {
      std::memset(keys, 0x7F, 256);
      keys[DIK_SPACE] = 0x81;
      return true;
    }
  } otherBits;
  platform::Install(&otherBits);
  const int32_t polled = KeyboardPoll();
  platform::Install(p);
  ASSERT_EQ(polled, 1);
  EXPECT_EQ(KeyDown(DIK_SPACE), 128);
  for (int32_t code : {0, int32_t(DIK_ESCAPE), 128, 254, 255}) EXPECT_EQ(KeyDown(code), 0) << code;
  EXPECT_EQ(KeyDown(-1), 1);
}

TEST(KeyboardInitTest, ReportsTheDevicesFailure) {
  test_support::FreshPlatform().FailStep("keyboard");
  EXPECT_EQ(KeyboardInit(), 0);
}

// The one place the names meet their numbers: the game's eight keys and a sample of the rest, as the
// PC keyboard's set-1 codes give them (an E0 key with bit 7 added).
TEST(KeyCodesTest, NamesCarryTheDirectInputCodes) {
  const struct {
    int32_t name, code;
  } kKeys[] = {{DIK_SPACE, 57},    {DIK_LEFT, 203},      {DIK_RIGHT, 205},   {DIK_UP, 200},
               {DIK_DOWN, 208},    {DIK_S, 31},          {DIK_L, 38},        {DIK_ESCAPE, 1},
               {DIK_A, 0x1E},      {DIK_Z, 0x2C},        {DIK_0, 0x0B},      {DIK_F1, 0x3B},
               {DIK_F11, 0x57},    {DIK_RCONTROL, 0x9D}, {DIK_RMENU, 0xB8},  {DIK_NUMPADENTER, 0x9C},
               {DIK_DIVIDE, 0xB5}, {DIK_HOME, 0xC7},     {DIK_DELETE, 0xD3}, {DIK_LWIN, 0xDB}};
  for (const auto& k : kKeys) EXPECT_EQ(k.name, k.code);
}

}  // namespace
