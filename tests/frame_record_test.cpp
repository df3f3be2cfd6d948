// The record of operations: for random sequences of frames of random drawing, the back buffer after
// every flip, the picture made of the areas handed to the platform, and the SDL screen picture made of
// them are each exactly the frame that composing every operation whole gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "media/drawing.h"
#include "media/frame_record.h"
#include "media/interface.h"
#include "media/platform/font/font.h"
#include "media/platform/sdl/screen_picture.h"
#include "media/runtime.h"
#include "tests/bmp_fixture.h"
#include "tests/support/test_runtime.h"

void PrintTo(const PixelArea& a, std::ostream* out) {
  *out << "{" << a.x << "," << a.y << " " << a.w << "x" << a.h << "}";
}

namespace {

constexpr int kW = 160, kH = 120;
constexpr int kSprites = 4;
constexpr int kScreenW = 333, kScreenH = 250;  // the window: not a whole multiple of the frame

// A step of a frame, or the flip that ends it.
struct Action {
  enum Kind {
    kClear,       // ScreenClear a, b, c
    kBlit,        // SpriteDrawKeyed a at (b, c)
    kLines,       // a drawing of the back buffer: front colour a, line (b, c) by (d, e), text t at (c, b)
    kText,        // a text t of the back buffer in the colour a on the background colour b, at (c, d)
    kOntoSprite,  // a sprite drawn onto sprite a at (b, c): its pixels change
    kReload,      // sprite a loaded anew from an image of seed b
    kFillSprite,  // sprite a cleared to the colour b, c, d: its pixels change, in the background too
    kKey,         // sprite a keyed with colour b
    kBuffer,      // the drawing buffer: cleared to a, sprite b blitted at (c, d), copied onto the back buffer
    kGrab,        // SpriteGrab of the back buffer at (b, c) into the slot after the sprites: a read in the
                  // middle of a frame
    kFlip,        // ScreenFlip, with the window active if a
  } kind;
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  std::string text;
};

Action Step(Action::Kind kind, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, std::string text = {}) {
  return {kind, a, b, c, d, e, std::move(text)};
}

std::vector<uint8_t> SpriteImage(int w, int h, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  // About a third magenta, the game's key, so that blits are keyed.
  for (uint32_t& p : px) p = random() % 3 == 0 ? 0xFF00FF : random() & 0xFFFFFF;
  return bmp_fixture::Make(w, h, 24, px);
}

void LoadSprite(int n, uint32_t seed) {
  const int w = 10 + int(seed % 5) * 7, h = 8 + int(seed % 3) * 9;
  const std::vector<uint8_t> bmp = SpriteImage(w, h, seed);
  ASSERT_TRUE(SpriteLoadMemory(n, bmp.data(), bmp.size()));
  SpriteSetColorKey(n, 255, 0, 255);
}

void Play(const Action& a) {
  switch (a.kind) {
    case Action::kClear: ScreenClear(a.a, a.b, a.c); break;
    case Action::kBlit: SpriteDrawKeyed(a.a, a.b, a.c); break;
    case Action::kLines:
      DrawBegin(ScreenDrawContext());
      DrawFrontColor(a.a & 0xFF, (a.a >> 8) & 0xFF, (a.a >> 16) & 0xFF);
      DrawLine(a.b, a.c, a.d, a.e);
      DrawBackColor(a.a & 0x7F, 0, 0);
      DrawMoveTo(a.c, a.b);
      DrawString(a.text);
      DrawEnd();
      break;
    case Action::kText:
      DrawBegin(ScreenDrawContext());
      DrawFrontColor(a.a & 0xFF, (a.a >> 8) & 0xFF, (a.a >> 16) & 0xFF);
      DrawBackColor(a.b & 0xFF, (a.b >> 8) & 0xFF, (a.b >> 16) & 0xFF);
      DrawMoveTo(a.c, a.d);
      DrawString(a.text);
      DrawEnd();
      break;
    case Action::kOntoSprite:
      TargetSelect(a.a);
      SpriteDrawKeyed((a.a + 1) % kSprites, a.b, a.c);
      TargetSelect(-1);
      break;
    case Action::kReload: LoadSprite(a.a, uint32_t(a.b)); break;
    case Action::kFillSprite:
      TargetSelect(a.a);
      ScreenClear(a.b, a.c, a.d);
      TargetSelect(-1);
      break;
    case Action::kKey: SpriteSetColorKey(a.a, a.b & 0xFF, (a.b >> 8) & 0xFF, (a.b >> 16) & 0xFF); break;
    case Action::kBuffer:
      if (ScreenBufferBegin()) {
        ScreenClear(a.a, 0, 0);
        SpriteDrawKeyed(a.b, a.c, a.d);
        ScreenBufferEnd();
      }
      break;
    case Action::kGrab: (void)SpriteGrab(kSprites, a.b, a.c, 12, 9); break;
    case Action::kFlip: break;
  }
}

// A random drawing step; positions reach past every edge, so blits, lines and texts are cut.
Action RandomDrawing(std::mt19937& r) {
  const auto pos = [&](int size) { return int(r() % uint32_t(size + 80)) - 40; };
  static const char* const kTexts[] = {"Level: 1", "Level: 12", "Kolorundell", "\xC4rger", "", "x"};
  switch (r() % 8) {
    case 0: return Step(Action::kClear, int(r() % 256), int(r() % 256), int(r() % 256));
    case 1:
    case 2: {
      const int len = int(r() % 60) - 30;
      return Step(Action::kLines, int(r() & 0xFFFFFF), pos(kW), pos(kH), len, r() % 2 ? len : -len, kTexts[r() % 6]);
    }
    // The slot after the sprites holds what a grab took, once one did.
    default: return Step(Action::kBlit, int(r() % (kSprites + 1)), pos(kW), pos(kH));
  }
}

// A step that changes a sprite, goes through the drawing buffer or reads the back buffer.
Action RandomEvent(std::mt19937& r) {
  const auto pos = [&](int size) { return int(r() % uint32_t(size + 80)) - 40; };
  switch (r() % 6) {
    case 5: return Step(Action::kFillSprite, int(r() % kSprites), int(r() % 256), int(r() % 256), int(r() % 256));
    case 0: return Step(Action::kOntoSprite, int(r() % kSprites), pos(20), pos(20));
    case 1: return Step(Action::kReload, int(r() % kSprites), int(r() % 1000));
    case 2: return Step(Action::kKey, int(r() % kSprites), r() % 2 ? 0xFF00FF : int(r() & 0xFFFFFF));
    case 3: return Step(Action::kBuffer, int(r() % 256), int(r() % kSprites), pos(kW), pos(kH));
    default: return Step(Action::kGrab, 0, pos(kW), pos(kH));
  }
}

// Frames that mostly repeat the one before, as a game's do: a few drawing steps changed, added or left
// out, now and then an event among them, a frame that starts with no clear or one that is wholly new.
std::vector<std::vector<Action>> RandomFrames(uint32_t seed, int count) {
  std::mt19937 r(seed);
  std::vector<std::vector<Action>> frames;
  std::vector<Action> frame = {Step(Action::kClear)};
  for (int i = 0; i < 12; ++i) frame.push_back(RandomDrawing(r));
  for (int f = 0; f < count; ++f) {
    const int changes = int(r() % 3);
    for (int c = 0; c < changes; ++c) {
      const size_t at = r() % (frame.size() + 1);
      switch (r() % 3) {
        case 0: frame.insert(frame.begin() + long(at), RandomDrawing(r)); break;
        case 1:
          if (at < frame.size()) frame.erase(frame.begin() + long(at));
          break;
        default:
          if (at < frame.size()) frame[at] = RandomDrawing(r);
      }
    }
    if (r() % 25 == 0) {
      frame.clear();
      for (int i = 0; i < 10; ++i) frame.push_back(RandomDrawing(r));
    }
    std::vector<Action> played = frame;
    if (r() % 4 == 0) {
      // Often right after a blit of the sprite it changes, one the last frame did not have: that blit
      // is drawn with the pixels it had, although the frame is composed after the change.
      const Action event = RandomEvent(r);
      const long at = long(r() % (played.size() + 1));
      played.insert(played.begin() + at, event);
      if (r() % 2) played.insert(played.begin() + at, Step(Action::kBlit, event.a, int(r() % kW), int(r() % kH)));
    }
    played.push_back(Step(Action::kFlip, r() % 6 != 0));
    frames.push_back(played);
  }
  return frames;
}

// The headless display, with the activity the script asks for and the areas of every present kept.
class ScriptedPlatform : public platform::HeadlessPlatform {
 public:
  bool active = true;
  std::vector<platform::FrameArea> areas;  // of the last present
  bool presented = false;                  // by the last flip

  bool PumpWindowEvents() override {
    HeadlessPlatform::PumpWindowEvents();
    presented = false;
    return active;
  }
  void Present(const uint16_t* pixels, int width, int height, std::span<const platform::FrameArea> changed) override {
    areas.assign(changed.begin(), changed.end());
    presented = true;
    HeadlessPlatform::Present(pixels, width, height, changed);
  }
};

// The most operations the frame record held after any step that PlayFrames played.
size_t largestRecord = 0;

struct Shown {
  std::vector<uint16_t> back;  // the back buffer after the flip; empty where it was not read
  bool presented = false;
};

// Plays the frames on a fresh runtime; after each flip `check` sees the platform. The back buffer is
// read after every presenting flip, and after every other one only if `readAll`: reading it draws a
// frame put aside, which then would never stay aside.
template <typename Check>
std::vector<Shown> PlayFrames(const std::vector<std::vector<Action>>& frames, bool composeWhole, bool readAll,
                              Check&& check) {
  test_support::FreshPlatform();
  auto platform = std::make_unique<ScriptedPlatform>();
  platform::Install(platform.get());
  EXPECT_EQ(ScreenInit(), 1);
  EXPECT_EQ(ScreenOpen(kW, kH, 16, "test"), 1);
  EXPECT_TRUE(font::Open());
  screen::SetComposeWhole(composeWhole);
  for (int n = 0; n < kSprites; ++n) LoadSprite(n, uint32_t(n + 1));
  std::vector<Shown> shown;
  for (const std::vector<Action>& frame : frames) {
    for (const Action& a : frame) {
      if (a.kind != Action::kFlip) {
        Play(a);
        largestRecord = std::max(largestRecord, runtime::Get().screen.frameOps.Ops().size());
        continue;
      }
      platform->active = a.a != 0;
      ScreenFlip();
      const bool read = readAll || platform->presented;
      shown.push_back({read ? screen::ComposedBackBuffer().pixels : std::vector<uint16_t>{}, platform->presented});
      check(*platform, shown.back());
    }
  }
  ScreenClose();
  test_support::FreshPlatform();
  return shown;
}

// The frame drawn whole onto a black window: what the SDL picture must hold.
std::vector<uint32_t> DrawnWhole(const std::vector<uint16_t>& frame) {
  present::SharpScaler scaler;
  scaler.Configure(kW, kH, kScreenW, kScreenH);
  std::vector<uint32_t> s(size_t(kScreenW) * kScreenH, 0);
  scaler.Draw(frame.data(), scaler.Picture(), s.data(), size_t(kScreenW) * sizeof(uint32_t));
  return s;
}

// Plays `frames` composed whole and as the record composes them: after every flip the back buffer, where
// it is read, and the presented picture must be the same. The back buffer is read only after a
// presenting flip, so frames put aside stay aside.
void ExpectWhatWholeCompositionGives(const std::vector<std::vector<Action>>& frames) {
  const std::vector<Shown> whole =
      PlayFrames(frames, /*composeWhole=*/true, /*readAll=*/true, [](ScriptedPlatform&, const Shown&) {});
  size_t k = 0;
  PlayFrames(frames, /*composeWhole=*/false, /*readAll=*/false, [&](ScriptedPlatform& p, const Shown& s) {
    ASSERT_LT(k, whole.size());
    EXPECT_TRUE(s.back.empty() || s.back == whole[k].back) << "the back buffer after flip " << k + 1;
    if (s.presented) {
      EXPECT_TRUE(p.VisibleFrame() == whole[k].back) << "the presented picture after flip " << k + 1;
    }
    ++k;
  });
  EXPECT_EQ(k, whole.size());
}

TEST(FrameRecord, EveryFlipGivesTheFrameThatWholeCompositionGives) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::vector<Action>> frames = RandomFrames(seed, 60);
    const std::vector<Shown> whole =
        PlayFrames(frames, /*composeWhole=*/true, /*readAll=*/true, [](ScriptedPlatform&, const Shown&) {});

    present::ScreenPicture picture;
    picture.SetTarget(kW, kH, kScreenW, kScreenH);
    // Drawing the areas as they are, or only the pixels inside them that changed, as the SDL platform does.
    picture.SetFindChanges(seed % 2 == 0);
    std::vector<uint32_t> window(size_t(kScreenW) * kScreenH, 0x12345678);
    std::vector<uint16_t> lastPresented(size_t(kW) * kH, 0);
    size_t k = 0;
    int presents = 0, partial = 0;
    PlayFrames(frames, /*composeWhole=*/false, /*readAll=*/seed % 3 == 0, [&](ScriptedPlatform& p, const Shown& s) {
      ASSERT_LT(k, whole.size());
      const Shown& want = whole[k++];
      ASSERT_EQ(s.presented, want.presented) << "flip " << k;
      EXPECT_TRUE(s.back.empty() || s.back == want.back) << "the back buffer after flip " << k;
      if (!s.presented) return;
      lastPresented = want.back;
      // The headless display takes only the areas handed to it: it must show the whole frame.
      EXPECT_TRUE(p.VisibleFrame() == want.back) << "the presented picture after flip " << k;
      picture.Update(s.back.data(), p.areas, window.data(), size_t(kScreenW) * sizeof(uint32_t));
      EXPECT_TRUE(window == DrawnWhole(want.back)) << "the SDL picture after flip " << k;
      uint64_t areaPixels = 0;
      for (const platform::FrameArea& a : p.areas) areaPixels += uint64_t(a.w) * uint64_t(a.h);
      partial += areaPixels < uint64_t(kW) * kH;
      ++presents;
    });
    EXPECT_EQ(k, whole.size());
    // Frames repeat in part, so many are handed on in part only.
    EXPECT_GT(partial, presents / 4);
  }
}

// A frame drawn on and on without a flip keeps a record of at most a few thousand operations, and
// gives, presented, put aside or read, exactly what composing every operation whole gives.
TEST(FrameRecord, AFrameOfEverMoreDrawingKeepsABoundedRecordAndTheSamePixels) {
  std::mt19937 r(23);
  // Drawing alone, which the record keeps to draw lazily, and with events, which draw it early. Each
  // drawing step is one operation (a blit inside the frame), there is no clear after the first, and one
  // operation follows the record's second start again: what was drawn before it shows in the end, and
  // the record left describes only a small part of the frame.
  const auto drawn = [&] { return Step(Action::kBlit, int(r() % kSprites), int(r() % (kW - 40)), int(r() % (kH - 30))); };
  std::vector<Action> drawing = {Step(Action::kClear)}, other = drawing, withEvents = drawing;
  for (size_t i = 0; i < 2 * screen::kMaxRecordedOps; ++i) {
    drawing.push_back(drawn());
    other.push_back(drawn());
    withEvents.push_back(i % 40 == 39 ? RandomEvent(r) : drawn());
  }
  std::vector<std::vector<Action>> frames;
  // While the window is in the background no sprite is drawn: the frame put aside comes last.
  for (const auto& [actions, active] :
       {std::pair{&drawing, 1}, {&drawing, 1}, {&other, 1}, {&withEvents, 1}, {&drawing, 1}, {&drawing, 0}}) {
    frames.push_back(*actions);
    frames.back().push_back(Step(Action::kFlip, active));
  }
  // A short frame after the long ones: it is compared with a frame the record did not describe whole.
  frames.push_back({Step(Action::kLines, 0xFFFFFF, 20, 20, 5, 5, "x"), Step(Action::kFlip, 1)});

  largestRecord = 0;
  ExpectWhatWholeCompositionGives(frames);
  EXPECT_LE(largestRecord, screen::kMaxRecordedOps);
}

// Frames that the random ones meet only by chance: each must give what whole composition gives.
TEST(FrameRecord, FramesPutAsideInTheBackgroundAreDrawnWithTheSpritesTheyShowed) {
  const std::vector<std::vector<Action>> kCases[] = {
      // Put aside, then its sprite changes, then the back buffer is read.
      {{Step(Action::kClear), Step(Action::kBlit, 0, 10, 10), Step(Action::kFlip, 0)},
       {Step(Action::kFillSprite, 0, 200, 100, 50), Step(Action::kGrab, 0, 5, 5), Step(Action::kFlip, 1)}},
      {{Step(Action::kClear), Step(Action::kBlit, 2, 10, 10), Step(Action::kFlip, 0)},
       {Step(Action::kReload, 2, 77), Step(Action::kGrab, 0, 5, 5), Step(Action::kFlip, 1)}},
      // Put aside, then a frame that does not stand alone draws over it.
      {{Step(Action::kClear), Step(Action::kBlit, 1, 30, 20), Step(Action::kFlip, 0)},
       {Step(Action::kOntoSprite, 1, 2, 2), Step(Action::kBlit, 2, 35, 25), Step(Action::kFlip, 1)}},
      // Two frames put aside, the second replacing the first unseen.
      {{Step(Action::kClear, 9, 9, 9), Step(Action::kBlit, 3, 0, 0), Step(Action::kFlip, 0)},
       {Step(Action::kClear), Step(Action::kBlit, 3, 50, 50), Step(Action::kFlip, 0)},
       {Step(Action::kBlit, 0, 60, 60), Step(Action::kFlip, 1)}},
  };
  for (const auto& frames : kCases) ExpectWhatWholeCompositionGives(frames);
}

// A frame that repeats the one before but for one detail of one operation shows that detail: the
// record compares every part of an operation that reaches the pixels.
TEST(FrameRecord, ADetailChangedInAnOperationIsShown) {
  const struct {
    const char* detail;
    Action before, now;
  } kCases[] = {
      {"a text's background", Step(Action::kText, 0xFFFFFF, 0x000080, 20, 30, 0, "Level: 1"),
       Step(Action::kText, 0xFFFFFF, 0x008000, 20, 30, 0, "Level: 1")},
      {"a text's colour", Step(Action::kText, 0xFFFFFF, 0x000080, 20, 30, 0, "Level: 1"),
       Step(Action::kText, 0x00FFFF, 0x000080, 20, 30, 0, "Level: 1")},
      {"a text's place", Step(Action::kText, 0xFFFFFF, 0x000080, 20, 30, 0, "Level: 1"),
       Step(Action::kText, 0xFFFFFF, 0x000080, 21, 30, 0, "Level: 1")},
      {"a text's words", Step(Action::kText, 0xFFFFFF, 0x000080, 20, 30, 0, "Level: 1"),
       Step(Action::kText, 0xFFFFFF, 0x000080, 20, 30, 0, "Level: 7")},
      {"a line's colour", Step(Action::kLines, 0xFFFFFF, 10, 10, 30, 30, ""),
       Step(Action::kLines, 0xFF00FF, 10, 10, 30, 30, "")},
      {"a line's end", Step(Action::kLines, 0xFFFFFF, 10, 10, 30, 30, ""),
       Step(Action::kLines, 0xFFFFFF, 10, 10, 30, 31, "")},
      {"a sprite's place", Step(Action::kBlit, 1, 30, 20), Step(Action::kBlit, 1, 31, 20)},
      {"the sprite", Step(Action::kBlit, 1, 30, 20), Step(Action::kBlit, 2, 30, 20)},
      {"the clear's colour", Step(Action::kClear, 10, 20, 30), Step(Action::kClear, 10, 20, 31)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.detail);
    ExpectWhatWholeCompositionGives({{Step(Action::kClear), c.before, Step(Action::kFlip, 1)},
                                     {Step(Action::kClear), c.now, Step(Action::kFlip, 1)}});
  }
}

// Two lists and the areas ChangedAreas must give for them, in a 100 x 80 frame.
struct AreaCase {
  const char* name;
  std::vector<frame_record::Op> before, now;
  std::vector<PixelArea> expected;
};

// Each case alone, then all of them twice in a row through working memory kept between calls, as the
// screen keeps it from frame to frame: what the last call left there must not leak into the next.
// With `sources`, the lists' sprites may be read.
void ExpectChangedAreas(std::span<const AreaCase> cases, const Surface* sources) {
  frame_record::AreaScratch kept;
  for (int pass = 0; pass < 3; ++pass)
    for (const AreaCase& c : cases) {
      frame_record::OpList before, now;
      for (const frame_record::Op& op : c.before) before.Add(op);
      for (const frame_record::Op& op : c.now) now.Add(op);
      std::vector<PixelArea> areas;
      frame_record::AreaScratch fresh;
      if (pass == 0 && !sources) frame_record::ChangedAreas(before, now, 100, 80, &areas);
      else frame_record::ChangedAreas(before, now, 100, 80, &areas, pass == 0 ? &fresh : &kept, sources);
      std::sort(areas.begin(), areas.end(), [](const PixelArea& a, const PixelArea& b) { return a.x < b.x; });
      EXPECT_EQ(areas, c.expected) << c.name << ", pass " << pass;
    }
}

// Two frames drawn alike hand on nothing; one changed operation hands on just where it was and is.
TEST(FrameRecord, ChangedAreasAreWhereTheListsDiffer) {
  using frame_record::Op;
  const auto blit = [](uint64_t stamp, int64_t x, int64_t y, PixelArea bounds) {
    return Op{.kind = Op::Kind::kBlit, .stamp = stamp, .x = x, .y = y, .bounds = bounds};
  };
  const auto clear = [](uint32_t colour) {
    return Op{.kind = Op::Kind::kClear, .colour = colour, .bounds = {0, 0, 100, 80}};
  };
  const auto line = [](int64_t x, uint32_t colour) {
    return Op{.kind = Op::Kind::kLine, .x = x, .y = 5, .dx = 10, .dy = 10, .colour = colour, .bounds = {int32_t(x), 5, 11, 11}};
  };
  const AreaCase cases[] = {
      {"the same list", {clear(0), blit(1, 3, 4, {3, 4, 5, 5})}, {clear(0), blit(1, 3, 4, {3, 4, 5, 5})}, {}},
      {"a sprite moved",
       {clear(0), blit(1, 3, 4, {3, 4, 5, 5}), line(50, 7)},
       {clear(0), blit(1, 60, 40, {60, 40, 5, 5}), line(50, 7)},
       {{3, 4, 5, 5}, {60, 40, 5, 5}}},
      {"the same sprite with new pixels", {blit(1, 3, 4, {3, 4, 5, 5})}, {blit(2, 3, 4, {3, 4, 5, 5})}, {{3, 4, 5, 5}}},
      {"a line in a new colour, handed on in bands of 16 columns of the frame",
       {clear(0), line(28, 1), line(45, 1)},
       {clear(0), line(28, 2), line(45, 1)},
       {{28, 5, 4, 4}, {32, 9, 6, 6}}},
      {"an operation added in the middle leaves those after it matched",
       {clear(0), line(0, 1), line(60, 1), line(80, 1)},
       {clear(0), line(0, 1), blit(5, 30, 40, {30, 40, 4, 4}), line(60, 1), line(80, 1)},
       {{30, 40, 4, 4}}},
      {"a new clear colour is the whole frame", {clear(0), line(0, 1)}, {clear(1), line(0, 1)}, {{0, 0, 100, 80}}},
  };
  ExpectChangedAreas(cases, nullptr);
}

// Lists that change only in place, as at rest: a line in a new colour hands on only what of it the
// operations after it leave showing, worked out from the sprites while they can be read.
TEST(FrameRecord, ALineRecolouredInPlaceHandsOnOnlyWhatShowsOfIt) {
  using frame_record::Op;
  constexpr uint16_t kKey = 0xF81F;
  // An opaque sprite, and one with a keyed column at its local x 10 and 11.
  Surface opaque, holed;
  for (Surface* s : {&opaque, &holed}) {
    s->width = s->height = 20;
    s->pixels.assign(400, 0x1234);
  }
  for (int y = 0; y < 20; ++y) holed.pixels[size_t(y) * 20 + 10] = holed.pixels[size_t(y) * 20 + 11] = kKey;
  const Surface frame;  // what the lists are drawn onto: only its identity is used
  const auto blit = [&](const Surface& s, uint64_t stamp, uint16_t key) {
    return Op{.kind = Op::Kind::kBlit, .source = &s, .stamp = stamp, .key = key, .x = 20, .y = 0, .bounds = {20, 0, 20, 20}};
  };
  const auto line = [](int64_t x, int64_t y, int64_t dx, int64_t dy, uint32_t colour, PixelArea bounds) {
    return Op{.kind = Op::Kind::kLine, .x = x, .y = y, .dx = dx, .dy = dy, .colour = colour, .bounds = bounds};
  };
  // The line (25, 5) to (34, 14) under the sprites at (20, 0): its pixel i is (25 + i, 5 + i).
  const auto diagonal = [&](uint32_t colour) { return line(25, 5, 10, 10, colour, {25, 5, 11, 11}); };
  const Op clear{.kind = Op::Kind::kClear, .bounds = {0, 0, 100, 80}};
  const AreaCase cases[] = {
      {"wholly under an opaque sprite: nothing",
       {clear, diagonal(1), blit(opaque, 7, kKey)},
       {clear, diagonal(2), blit(opaque, 7, kKey)},
       {}},
      // Right after the case before: the same places, but the sprite's key is now its colour.
      {"under a sprite keyed whole: all of it",
       {clear, diagonal(1), blit(opaque, 7, 0x1234)},
       {clear, diagonal(2), blit(opaque, 7, 0x1234)},
       {{25, 5, 10, 10}}},
      {"under a sprite whose pixels changed: all of it, and the sprite",
       {clear, diagonal(1), blit(opaque, 7, kKey)},
       {clear, diagonal(2), blit(opaque, 8, kKey)},
       {{20, 0, 20, 20}}},
      {"through a sprite's keyed pixels: just those",
       {clear, diagonal(1), blit(holed, 9, kKey)},
       {clear, diagonal(2), blit(holed, 9, kKey)},
       {{30, 10, 2, 2}}},
      // Right after the case before, and then the same places again with another sprite there.
      {"left out while its sprite became opaque: all of both",
       {clear, diagonal(1), blit(holed, 9, kKey)},
       {clear, blit(opaque, 10, kKey)},
       {{20, 0, 20, 20}}},
      {"under the sprite that became opaque: nothing",
       {clear, diagonal(1), blit(opaque, 10, kKey)},
       {clear, diagonal(2), blit(opaque, 10, kKey)},
       {}},
      {"crossed at its first pixel by a later line: the rest",
       {clear, diagonal(1), line(20, 5, 20, 0, 3, {20, 5, 21, 1})},
       {clear, diagonal(2), line(20, 5, 20, 0, 3, {20, 5, 21, 1})},
       {{26, 6, 9, 9}}},
      {"at the frame's right edge: its pixels inside the frame",
       {clear, line(95, 70, 10, 10, 1, {95, 70, 5, 10})},
       {clear, line(95, 70, 10, 10, 2, {95, 70, 5, 10})},
       {{95, 70, 5, 5}}},
      {"at the frame's top left corner: its pixels inside the frame",
       {clear, line(-3, -3, 10, 10, 1, {0, 0, 8, 8})},
       {clear, line(-3, -3, 10, 10, 2, {0, 0, 8, 8})},
       {{0, 0, 7, 7}}},
      {"cleared over afterwards: nothing",
       {clear, diagonal(1), clear},
       {clear, diagonal(2), clear},
       {}},
  };
  ExpectChangedAreas(cases, &frame);
}

// Frames as the game draws them at rest: the same lines under the same sprites in new colours every
// frame, a text in a new colour, and now and then a sprite changed, moved or keyed anew, a frame in
// the background or a read: every flip gives what whole composition gives.
TEST(FrameRecord, FramesRecolouredInPlaceGiveWhatWholeCompositionGives) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 r(seed);
    const auto pos = [&](int size) { return int(r() % uint32_t(size + 40)) - 20; };
    struct Place {
      int x, y, dx, dy;
    };
    std::vector<Place> lines;
    for (int i = 0; i < 10; ++i) {
      // Flat, diagonal and steep, some reaching past the frame's edges.
      const int len = int(r() % 50) + 1;
      const int slopes[] = {0, len, -len / 2, 3 * len};
      lines.push_back({pos(kW), pos(kH), r() % 2 ? len : -len, slopes[r() % 4]});
    }
    std::vector<Action> blits;
    for (int i = 0; i < 8; ++i) blits.push_back(Step(Action::kBlit, int(r() % kSprites), pos(kW), pos(kH)));
    std::vector<std::vector<Action>> frames;
    for (int f = 0; f < 50; ++f) {
      std::vector<Action> frame = {Step(Action::kClear)};
      for (const Place& l : lines) frame.push_back(Step(Action::kLines, int(r() & 0xFFFFFF), l.x, l.y, l.dx, l.dy, ""));
      if (r() % 8 == 0) blits[r() % blits.size()] = Step(Action::kBlit, int(r() % kSprites), pos(kW), pos(kH));
      frame.insert(frame.end(), blits.begin(), blits.end());
      frame.push_back(Step(Action::kText, int(r() & 0xFFFFFF), 0, 40, 100, 0, "Level: 3"));
      // Lines over the sprites too, as a wheel's marker lies over the cells below it.
      frame.push_back(Step(Action::kLines, int(r() & 0xFFFFFF), lines[0].y, lines[0].x, 20, 7, ""));
      if (r() % 5 == 0) frame.insert(frame.begin() + long(r() % frame.size()) + 1, RandomEvent(r));
      frame.push_back(Step(Action::kFlip, r() % 7 != 0));
      frames.push_back(frame);
    }
    ExpectWhatWholeCompositionGives(frames);
  }
}

// A text in a new colour over the same box hands on only its ink: the box's other pixels keep the box's
// colour whatever the text's. New words or a new box colour hand on the whole box.
TEST(FrameRecord, ATextInANewColourHandsOnOnlyItsInk) {
  using frame_record::Op;
  test_support::FreshPlatform();
  ASSERT_TRUE(font::Open());
  const auto text = [](const char* words, uint32_t colour, uint32_t back) {
    int32_t w = 0, h = 0;
    EXPECT_TRUE(drawing::TextSize(words, &w, &h));
    return std::pair{Op{.kind = Op::Kind::kText, .x = 10, .y = 20, .colour = colour, .back = back,
                        .bounds = Clipped(0, 0, 100, 80, {10, 20, w, h})},
                     std::string(words)};
  };
  const struct {
    const char* name;
    std::pair<Op, std::string> before, now;
    bool inkOnly;
  } kCases[] = {
      {"a new colour", text("Level: 12", 0xFFFFFF, 0), text("Level: 12", 0x00FF00, 0), true},
      {"new words", text("Level: 12", 0xFFFFFF, 0), text("Level: 13", 0xFFFFFF, 0), false},
      {"a new colour and box colour", text("Level: 12", 0xFFFFFF, 0), text("Level: 12", 0x00FF00, 0x0000FF), false},
  };
  frame_record::AreaScratch kept;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", pass " + std::to_string(pass));
      frame_record::OpList before, now;
      before.Add(c.before.first, c.before.second);
      now.Add(c.now.first, c.now.second);
      frame_record::AreaScratch fresh;
      std::vector<PixelArea> areas;
      frame_record::ChangedAreas(before, now, 100, 80, &areas, pass == 0 ? &fresh : &kept);
      ASSERT_EQ(areas.size(), 1u);
      const PixelArea box = c.now.first.bounds;
      if (!c.inkOnly) {
        EXPECT_EQ(areas[0], box);
        continue;
      }
      PixelArea ink;
      ASSERT_TRUE(drawing::TextInk(c.now.second, &ink));
      EXPECT_EQ(areas[0], (PixelArea{box.x + ink.x, box.y + ink.y, ink.w, ink.h}));
      EXPECT_LT(uint64_t(ink.w) * uint64_t(ink.h), uint64_t(box.w) * uint64_t(box.h));
      // Every pixel the two draw differently lies in it.
      Surface old, drawn;
      for (Surface* s : {&old, &drawn}) {
        s->width = 100, s->height = 80;
        s->pixels.assign(100 * 80, 0x4321);
      }
      drawing::DrawText(old, c.before.second, 10, 20, c.before.first.back, c.before.first.colour, old.Whole());
      drawing::DrawText(drawn, c.now.second, 10, 20, c.now.first.back, c.now.first.colour, drawn.Whole());
      int differ = 0;
      for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x)
          if (old.Row(y)[x] != drawn.Row(y)[x]) {
            ++differ;
            EXPECT_FALSE(Intersection(areas[0], {x, y, 1, 1}).Empty()) << x << "," << y;
          }
      EXPECT_GT(differ, 0);
    }
  test_support::FreshPlatform();
}

// The areas count as tight only where they are the pixels of lines in new colours that show and the
// ink of texts in new colours: anything else the lists change may leave many of their pixels as they were.
TEST(FrameRecord, AreasAreTightOnlyWhereTheyAreWhatShowsOfRecolouredLinesAndInk) {
  using frame_record::Op;
  test_support::FreshPlatform();
  ASSERT_TRUE(font::Open());
  Surface sprite;
  sprite.width = sprite.height = 10;
  sprite.pixels.assign(100, 0x1234);
  const Surface frame;
  const Op clear{.kind = Op::Kind::kClear, .bounds = {0, 0, 100, 80}};
  const auto line = [](uint32_t colour) {
    return Op{.kind = Op::Kind::kLine, .x = 5, .y = 5, .dx = 30, .dy = 10, .colour = colour, .bounds = {5, 5, 31, 11}};
  };
  const auto blit = [&](uint64_t stamp, int64_t x) {
    return Op{.kind = Op::Kind::kBlit, .source = &sprite, .stamp = stamp, .key = 0xF81F, .x = x, .y = 40,
              .bounds = {int32_t(x), 40, 10, 10}};
  };
  int32_t w = 0, h = 0;
  ASSERT_TRUE(drawing::TextSize("Level: 4", &w, &h));
  const auto text = [&](uint32_t colour, uint32_t back) {
    return Op{.kind = Op::Kind::kText, .x = 20, .y = 50, .colour = colour, .back = back, .bounds = {20, 50, w, h}};
  };
  const struct {
    const char* name;
    std::vector<Op> before, now;
    bool sources, callerHadAreas, tight;
  } kCases[] = {
      {"a line in a new colour", {clear, line(1), blit(3, 60)}, {clear, line(2), blit(3, 60)}, true, false, true},
      {"and a text in a new colour", {clear, line(1), text(1, 0)}, {clear, line(2), text(2, 0)}, true, false, true},
      {"without the sprites", {clear, line(1), blit(3, 60)}, {clear, line(2), blit(3, 60)}, false, false, false},
      {"joined with the caller's", {clear, line(1), blit(3, 60)}, {clear, line(2), blit(3, 60)}, true, true, false},
      {"a sprite with new pixels", {clear, line(1), blit(3, 60)}, {clear, line(1), blit(4, 60)}, true, false, false},
      {"a sprite moved", {clear, line(1), blit(3, 60)}, {clear, line(1), blit(3, 70)}, true, false, false},
      {"a text with a new box colour", {clear, text(1, 0)}, {clear, text(1, 5)}, true, false, false},
  };
  frame_record::AreaScratch kept;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : kCases) {
      frame_record::OpList before, now;
      for (const Op& op : c.before) before.Add(op, op.kind == Op::Kind::kText ? "Level: 4" : "");
      for (const Op& op : c.now) now.Add(op, op.kind == Op::Kind::kText ? "Level: 4" : "");
      frame_record::AreaScratch fresh;
      frame_record::AreaScratch* scratch = pass == 0 ? &fresh : &kept;
      std::vector<PixelArea> areas;
      if (c.callerHadAreas) areas.push_back({90, 70, 5, 5});
      frame_record::ChangedAreas(before, now, 100, 80, &areas, scratch, c.sources ? &frame : nullptr);
      EXPECT_FALSE(areas.empty()) << c.name;
      EXPECT_EQ(scratch->tight, c.tight) << c.name << ", pass " << pass;
    }
  test_support::FreshPlatform();
}

}  // namespace
