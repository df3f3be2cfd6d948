// The window's picture buffers in turn: every buffer handed to the display holds the whole newest
// picture, none is written while the display holds it, one the display holds too long is made anew,
// a third is made only when that was needed lately and goes again when unused, and a picture drawn
// while the display holds both reaches a buffer whole.
#include "media/platform/sdl/picture_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace present {
namespace {

constexpr int kW = 37, kH = 48;
constexpr size_t kPixels = size_t(kW) * kH;

// Memory that counts how often it forgot, and as the kernel does for such pages, reads zero after.
struct FakeMemory : PictureBuffer {
  FakeMemory(int* alive, int* forgets, std::function<void(PictureBuffer*)>* gone)
      : memory(kPixels, 0xDEADBEEF), alive_(alive), forgets_(forgets), gone_(gone) {
    pixels = memory.data();
    ++*alive_;
  }
  ~FakeMemory() override {
    --*alive_;
    if (*gone_) (*gone_)(this);
  }
  void Forget() override {
    std::fill(memory.begin(), memory.end(), 0u);
    ++*forgets_;
  }
  std::vector<uint32_t> memory;
  int* alive_;
  int* forgets_;
  std::function<void(PictureBuffer*)>* gone_;
};

class FakeMaker : public PictureBuffers::Maker {
 public:
  std::unique_ptr<PictureBuffer> MakeBuffer() override {
    ++made;
    return failNext ? nullptr : std::make_unique<FakeMemory>(&buffersAlive, &forgets, &gone);
  }
  std::unique_ptr<PictureBuffer> MakeStaging() override {
    return std::make_unique<FakeMemory>(&stagingAlive, &forgets, &gone);
  }
  int made = 0, buffersAlive = 0, stagingAlive = 0, forgets = 0;
  bool failNext = false;
  std::function<void(PictureBuffer*)> gone;  // told of every memory the set frees
};

// How the display gives buffers back during a frame.
struct Way {
  bool anyRoom = false;      // when the display holds the usual two, the take may do what it takes
  size_t releaseLate = 0;    // buffers the display gives back between the drawing and the hand-over
  bool waitForOne = false;   // when it holds all it may, the hand-over waits for it to give one back
                             // and may then do what it takes
};

// The game's side and the display's side of the set: each frame draws some areas in a colour of its
// own into where the set says, hands the picture over, and the display gives back what it held first
// when told to. Every buffer handed over must be the whole picture, and none may change while held.
class PictureBuffersTest : public testing::Test {
 protected:
  PictureBuffersTest() : set_(&maker_) {
    set_.Resize(kW, kH);
    // A buffer the set lets go of while the display holds it is one the display keeps to itself.
    maker_.gone = [this](PictureBuffer* b) {
      held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const Held& h) { return h.buffer == b; }), held_.end());
    };
  }
  ~PictureBuffersTest() override { maker_.gone = nullptr; }

  // Draws `areas` of the next frame in a colour of its own; true once the picture is in a buffer handed
  // to the display.
  bool Frame(const std::vector<Area>& areas, Way way = {}) {
    ++colour_;
    uint32_t* target = set_.DrawTarget();
    if (!target) return false;
    staged_ = set_.Staged();
    if (!staged_) ExpectNotHeld(set_.Newest());
    for (const Area& a : areas)
      for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) {
          target[size_t(y) * kW + size_t(x)] = colour_;
          picture_[size_t(y) * kW + size_t(x)] = colour_;
        }
    if (staged_) {
      Release(way.releaseLate);
      const auto room = way.anyRoom ? PictureBuffers::Room::kAny : PictureBuffers::Room::kUsual;
      auto taken = set_.Unstage(areas, room);
      while (taken == PictureBuffers::Take::kNoneFree && way.waitForOne && !held_.empty()) {
        Release(1);
        taken = set_.Unstage(areas, PictureBuffers::Room::kAny);
      }
      if (taken != PictureBuffers::Take::kTaken) return false;
    }
    PictureBuffer* shown = set_.Newest();
    ExpectNotHeld(shown);
    EXPECT_EQ(std::vector<uint32_t>(shown->pixels, shown->pixels + kPixels), picture_) << "frame " << colour_;
    set_.Handed(areas);
    EXPECT_TRUE(shown->held);
    held_.push_back({shown, std::vector<uint32_t>(shown->pixels, shown->pixels + kPixels)});
    return true;
  }

  // The display gives back the `n` buffers it took first, each as it was handed over.
  void Release(size_t n) {
    for (; n > 0 && !held_.empty(); --n) {
      const Held h = held_.front();
      held_.pop_front();
      EXPECT_EQ(std::vector<uint32_t>(h.buffer->pixels, h.buffer->pixels + kPixels), h.content)
          << "a buffer changed while the display held it";
      h.buffer->held = false;
    }
  }

  // As a compositor does that gives back the buffer shown before once it takes a new one.
  void ReleaseAllButNewest() { Release(held_.empty() ? 0 : held_.size() - 1); }

  void ExpectNotHeld(const PictureBuffer* b) {
    for (const Held& h : held_) EXPECT_NE(h.buffer, b) << "drawn into a buffer the display holds";
  }

  static Area Small(int i) { return {(i * 7) % (kW - 4), (i * 5) % (kH - 3), 4, 3}; }

  struct Held {
    PictureBuffer* buffer;
    std::vector<uint32_t> content;
  };
  FakeMaker maker_;
  PictureBuffers set_;
  std::vector<uint32_t> picture_ = std::vector<uint32_t>(kPixels, 0);
  std::deque<Held> held_;
  uint32_t colour_ = 0;
  bool staged_ = false;  // the last frame was drawn into the set's own memory
};

TEST_F(PictureBuffersTest, TwoBuffersServeADisplayThatGivesBackTheOneShownBefore) {
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}));
  for (int i = 0; i < 300; ++i) {
    // Given back before the next drawing, or only by the time the picture is handed over: both ways
    // the picture reaches one of two buffers, the second way through the set's own memory.
    const bool late = i % 3 != 0;
    if (!late) ReleaseAllButNewest();
    ASSERT_TRUE(Frame({Small(i), Small(i * 3 + 1)}, {.releaseLate = late ? held_.size() - 1 : 0})) << i;
    EXPECT_EQ(staged_, late && i > 0) << i;
  }
  EXPECT_EQ(maker_.made, 2);
  EXPECT_EQ(set_.Count(), 2u);
}

TEST_F(PictureBuffersTest, ADisplayThatHoldsBothGetsOneMadeAnewThenAThirdThatGoesWhenUnused) {
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}));
  ASSERT_TRUE(Frame({Small(1)}));
  // Both held: without room, the picture stays where it was drawn, and the next is drawn whole, as
  // after any picture that did not reach the display.
  EXPECT_FALSE(Frame({Small(2)}));
  // With room, the one the display holds but does not show is let go and made anew, again and again
  // up to a point, each holding the whole picture.
  for (size_t k = 0; k < PictureBuffers::kRenewals; ++k) {
    PictureBuffer* const notShown = held_.front().buffer;
    ASSERT_TRUE(Frame({k == 0 ? Area{0, 0, kW, kH} : Small(int(k))}, {.anyRoom = true})) << k;
    EXPECT_EQ(set_.Count(), 2u);
    EXPECT_EQ(maker_.made, 3 + int(k));
    EXPECT_EQ(held_.size(), 2u);
    EXPECT_NE(held_.front().buffer, notShown);
  }
  // Needed that often within a while: a third is made, holding the whole picture.
  ASSERT_TRUE(Frame({Small(3)}, {.anyRoom = true}));
  EXPECT_EQ(set_.Count(), 3u);
  EXPECT_EQ(maker_.made, 3 + int(PictureBuffers::kRenewals));
  // The display is quick again: the third is drawn into no more and goes after a while.
  int takes = 0;
  for (; set_.Count() == 3 && takes < 2 * PictureBuffers::kSpareTakes; ++takes) {
    ReleaseAllButNewest();
    ASSERT_TRUE(Frame({Small(takes), Small(takes + 40)}));
  }
  EXPECT_EQ(set_.Count(), 2u);
  EXPECT_GE(takes, PictureBuffers::kSpareTakes - 2);
  EXPECT_EQ(maker_.buffersAlive, 2);
  // Slow again a while later: made anew, not a third.
  const int made = maker_.made;
  ASSERT_TRUE(Frame({Small(5)}, {.anyRoom = true}));
  EXPECT_EQ(set_.Count(), 2u);
  EXPECT_EQ(maker_.made, made + 1);
}

TEST_F(PictureBuffersTest, ManyAreasAtATimeAndReleasesInAnyRhythmKeepEveryBufferWhole) {
  std::mt19937 random(26);
  const auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(random); };
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}));
  for (int i = 0; i < 2000; ++i) {
    std::vector<Area> areas(size_t(upTo(2 * int(PictureBuffers::kMaxLacks))));
    for (Area& a : areas) {
      a.x = upTo(kW - 1);
      a.y = upTo(kH - 1);
      a.w = 1 + upTo(kW - a.x - 1);
      a.h = 1 + upTo(std::min(3, kH - a.y - 1));
    }
    Release(size_t(upTo(2)));
    ASSERT_TRUE(Frame(areas, {.anyRoom = upTo(3) == 0, .releaseLate = size_t(upTo(1)), .waitForOne = true})) << i;
  }
  EXPECT_LE(set_.Count(), PictureBuffers::kMost);
}

TEST_F(PictureBuffersTest, TheSetsOwnMemoryGivesItsPagesBackOnlyOnceManyRowsWereDrawn) {
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}));
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}));
  // At rest: the same two rows again and again, through the set's own memory, which keeps them.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(Frame({{1, 4, 5, 1}, {3, 9, 2, 1}}, {.releaseLate = 1}));
    ASSERT_TRUE(staged_);
  }
  EXPECT_EQ(maker_.stagingAlive, 1);
  EXPECT_EQ(maker_.forgets, 0);
  // More rows than it keeps: its pages go, and the pictures stay whole.
  ASSERT_TRUE(Frame({{0, 10, kW, kH / int(PictureBuffers::kStagedShareKept)}}, {.releaseLate = 1}));
  EXPECT_EQ(maker_.forgets, 1);
  ASSERT_TRUE(Frame({{2, 2, 3, 3}}, {.releaseLate = 1}));
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}, {.releaseLate = 1}));
  EXPECT_EQ(maker_.forgets, 2);
}

TEST_F(PictureBuffersTest, AResizeHandsBackEveryBufferAndTheNextPictureGoesIntoNewOnes) {
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}));
  ASSERT_TRUE(Frame({Small(1)}));
  const std::vector<std::unique_ptr<PictureBuffer>> old = set_.Resize(kW, kH);
  EXPECT_EQ(old.size(), 2u);
  EXPECT_EQ(set_.Count(), 0u);
  EXPECT_EQ(set_.Newest(), nullptr);
  held_.clear();
  ASSERT_TRUE(Frame({{0, 0, kW, kH}}));
  EXPECT_EQ(maker_.made, 3);
  // No memory for a buffer: the set says so.
  maker_.failNext = true;
  EXPECT_EQ(set_.DrawTarget(), nullptr);
}

}  // namespace
}  // namespace present
