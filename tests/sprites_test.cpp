// Sprites: loading and converting BMPs into slots, the failure rules, the table, keyed and clipped blits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "media/storage/game_files.h"
#include "media/interface.h"
#include "media/runtime.h"
#include "tests/bmp_fixture.h"
#include "tests/support/child_and_files.h"
#include "tests/support/test_runtime.h"

namespace {

using bmp_fixture::Make;
using bmp_fixture::Plain;
using bmp_fixture::Put16;
using bmp_fixture::Put32;

// In 5-6-5 pixels blue keeps its top five bits, so 8 becomes 8 >> 3 = 1. The value differs from
// black, which is both the default key and a common sprite colour, so untouched pixels can be told
// apart.
constexpr uint16_t kBackground = 0x0001;  // ScreenClear(0, 0, 8)

// Each test gets a freshly opened 8 x 6 screen at 16 bits, filled with the background. The 48 in
// many comparisons is its pixel count.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenScreen(8, 6); }

  // The steps depend on each other: reset, then ScreenInit, then ScreenOpen. An ASSERT here leaves
  // only this helper, but a fatal failure during SetUp keeps the test body from running.
  void OpenScreen(int w, int h) {
    test_support::FreshPlatform();
    ASSERT_EQ(ScreenInit(), 1);
    ASSERT_EQ(ScreenOpen(w, h, 16, "test"), 1);
    ScreenClear(0, 0, 8);
  }

  static const Surface& BackBuffer() { return screen::ComposedBackBuffer(); }
  static const std::vector<uint16_t>& Back() { return BackBuffer().pixels; }
  // Pixels are stored row after row without gaps: (7, 5) on the 8-wide screen is index 5 * 8 + 7 =
  // 47. The coordinates are not checked, so they must lie on the surface.
  static uint16_t At(int x, int y) { return Back()[size_t(y) * size_t(BackBuffer().width) + size_t(x)]; }
  // The first n pixels of row y of the back buffer.
  static std::vector<uint16_t> RowStart(int y, int n) {
    // n may not exceed the width, or the copy would run on into the next row.
    const uint16_t* row = BackBuffer().Row(y);
    return std::vector<uint16_t>(row, row + n);
  }
  // Null means either that the table has no such entry or that the entry holds no surface. The
  // entry keeps ownership, so the pointer must not be used after the slot is emptied or refilled.
  static Surface* SlotSurface(int n) {
    sprites::SpriteEntry* e = sprites::Entry(n);
    return e ? e->surface.get() : nullptr;
  }

  // A w x h sprite in slot n whose pixel (c, r) is 0x100 + 16 r + c: never the key 0, never the background.
  static void NumberedSprite(int n, int w, int h) {
    ASSERT_NE(SpriteCreate(n, w, h), nullptr);
    Surface* s = SlotSurface(n);
    // The numbers stay unique only up to 16 columns, because column 16 of one row would equal
    // column 0 of the next. The widest sprite here has 12.
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) s->Row(r)[c] = uint16_t(0x100 + 16 * r + c);
  }

  // What the back buffer must hold after sprite n (numbered) was drawn at (x, y) onto the background.
  static std::vector<uint16_t> Expected(int n, int64_t x, int64_t y) {
    // This is a plain per-pixel model of the blit with no clipping arithmetic of its own. It needs
    // no key test, as numbered pixels never equal the key.
    const Surface& b = BackBuffer();
    const Surface& s = *SlotSurface(n);
    std::vector<uint16_t> out(b.pixels.size(), kBackground);
    for (int64_t Y = 0; Y < b.height; ++Y)
      for (int64_t X = 0; X < b.width; ++X) {
        // 64-bit coordinates keep the subtraction exact at the extremes: 0 minus INT_MIN is
        // 2147483648, which does not fit in an int. For a sprite at x = -3, screen column 0 maps
        // to sprite column 3.
        const int64_t c = X - x, r = Y - y;
        if (c >= 0 && c < s.width && r >= 0 && r < s.height) out[size_t(Y * b.width + X)] = s.Row(int32_t(r))[c];
      }
    return out;
  }
};

TEST_F(SpriteTest, LoadsEachSourceDepthConvertedToTheScreen) {
  // The expected values follow from the bit layouts. A 16-bit source is 5-5-5: 0x03E0 is green 31,
  // which becomes 62 in six bits, hence 0x07C0, and the top bit of 0x801F is dropped. From 24
  // bits, 0x080408 gives 1, 1, 1 in 5-6-5, which is 0x0821. The fourth byte of 32-bit pixels is
  // ignored.
  struct Case {
    uint16_t depth;
    std::vector<uint32_t> source;
    std::vector<uint16_t> expected;
  } cases[] = {
      {16, {0x7C1F, 0x03E0, 0x801F}, {0xF81F, 0x07C0, 0x001F}},
      {24, {0xFF00FF, 0x00FF00, 0x070307}, {0xF81F, 0x07E0, 0x0000}},
      {32, {0x00FF00FF, 0xAA00FF00, 0xFF0000FF}, {0xF81F, 0x07E0, 0x001F}},
      {0, {0xFF00FF, 0x080408, 0xFFFFFF}, {0xF81F, 0x0821, 0xFFFF}},  // depth 0 reads as 24
  };
  for (const Case& c : cases) {
    // For depth 0 the rows are built as 24-bit ones, and only the header's bit count at offset 28
    // is then overwritten. For the other depths the write changes nothing.
    std::vector<uint8_t> f = Make(3, 1, c.depth == 0 ? 24 : c.depth, c.source);
    Put16(f, 28, c.depth);
    ASSERT_EQ(SpriteLoadMemory(2, f.data(), f.size()).error, LoadError::kNone) << c.depth;
    EXPECT_EQ(SlotSurface(2)->pixels, c.expected) << c.depth << " bits";
    EXPECT_EQ(SpriteWidth(2), 3);
    EXPECT_EQ(SpriteHeight(2), 1);
    // The depth is reported as the file states it, so 0 stays 0 although the pixels were read as
    // 24-bit.
    EXPECT_EQ(SpriteDepth(2), c.depth);
  }
}

TEST_F(SpriteTest, RowsArePaddedAndStoredBottomUp) {
  // 1 pixel wide at 16 bits: 2 bytes of pixel and 2 of padding per row; 3 rows.
  const std::vector<uint8_t> f = Make(1, 3, 16, {0x0001, 0x0002, 0x0003}, 0x7F);
  // 54 bytes of headers and three rows of 4 bytes each. This checks the fixture first, so that a
  // wrong image is not blamed on the loader.
  ASSERT_EQ(f.size(), 54u + 12u);
  ASSERT_EQ(SpriteLoadMemory(0, f.data(), f.size()).error, LoadError::kNone);
  // The surface holds the top row first although the file stores it last. A filler byte of 0x7F
  // taken for pixels would show up in the values.
  EXPECT_EQ(SlotSurface(0)->pixels, (std::vector<uint16_t>{1, 2, 3}));
  // 3 wide at 24 bits and 2 wide at 32 bits.
  const std::vector<uint32_t> six = {0x08, 0x10, 0x18, 0x20, 0x28, 0x30};
  // At 24 bits a row of three pixels takes 9 bytes plus 3 of padding; at 32 bits two pixels take 8
  // bytes and need none. The blues 0x08 to 0x30 divided by 8 give 1 to 6, so the order of the
  // pixels can be read from the result.
  for (const auto& [w, h, depth] : {std::tuple{3, 2, 24}, std::tuple{2, 3, 32}}) {
    const std::vector<uint8_t> g = Make(w, h, uint16_t(depth), six, 0xFF);
    ASSERT_EQ(SpriteLoadMemory(1, g.data(), g.size()).error, LoadError::kNone);
    EXPECT_EQ(SlotSurface(1)->pixels, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6})) << depth;
  }
}

TEST_F(SpriteTest, FilesAreFoundInTheProgramFolderWhateverTheCurrentFolder) {
  const std::string program = test_support::TempDir(), elsewhere = test_support::TempDir();
  game_files::SetProgramFolder(program);
  std::filesystem::create_directory(program + "IMG");
  std::filesystem::create_directory(elsewhere + "IMG");
  // The same name holds red in one folder and green in the other, so the colour tells which file
  // was opened.
  test_support::WriteBytes(program + "IMG/red.bmp", Plain(2, 2, 24, 0xFF0000));
  test_support::WriteBytes(elsewhere + "IMG/red.bmp", Plain(2, 2, 24, 0x00FF00));
  test_support::WriteBytes(elsewhere + "IMG/green.bmp", Plain(2, 2, 24, 0x00FF00));
  // Started from another folder that holds files of the same names: they are not the game's.
  LoadResult relative, onlyHere;
  // Results are stored and checked after the call, when the current folder no longer matters.
  test_support::InCurrentFolder(elsewhere, [&] {
    relative = SpriteLoad(2, "IMG/red.bmp");
    onlyHere = SpriteLoad(3, "IMG/green.bmp");
  });
  EXPECT_EQ(relative.error, LoadError::kNone);
  EXPECT_EQ(SlotSurface(2)->pixels, std::vector<uint16_t>(4, 0xF800));
  EXPECT_EQ(onlyHere.error, LoadError::kNotFound);
  // An absolute name is taken as it is.
  EXPECT_EQ(SpriteLoad(4, (elsewhere + "IMG/green.bmp").c_str()).error, LoadError::kNone);
  // 0x07E0 is full green in 5-6-5, the content of the file in the other folder.
  EXPECT_EQ(SlotSurface(4)->pixels, std::vector<uint16_t>(4, 0x07E0));
}

TEST_F(SpriteTest, AFileThatCannotBeLoadedSaysWhyAndLeavesTheSlotAsItWas) {
  const std::string dir = test_support::TempDir();
  game_files::SetProgramFolder(dir);
  // A 2 x 2 image at 24 bits has rows of 8 bytes, so the file has 54 + 16 = 70 bytes. The cut copy
  // ends after 66, inside the last row, and the header copy ends after 20.
  const std::vector<uint8_t> good = Plain(2, 2, 24, 0xFF0000);
  test_support::WriteBytes(dir + "empty.bmp", {});
  test_support::WriteBytes(dir + "cut.bmp", std::vector<uint8_t>(good.begin(), good.end() - 4));
  test_support::WriteBytes(dir + "header.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 20));
  test_support::WriteBytes(dir + "text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'});
  std::filesystem::create_directory(dir + "folder.bmp");
  // A FIFO without a writer would block an ordinary open for reading, so a loader that does not
  // look at the file type would hang here.
  ASSERT_EQ(mkfifo((dir + "fifo.bmp").c_str(), 0644), 0);
  test_support::WriteBytes(dir + "red.bmp", good);
  const struct {
    const char* name;
    LoadError error;
    const char* text;
    bool keepsSlot;  // nothing could be read, so the image before stays; a bad image empties the slot
  } kCases[] = {
      {"none.bmp", LoadError::kNotFound, "file not found", true},
      {"nofolder/none.bmp", LoadError::kNotFound, "file not found", true},
      {"folder.bmp", LoadError::kNotRegularFile, "not a regular file", true},
      {"fifo.bmp", LoadError::kNotRegularFile, "not a regular file", true},  // refused without waiting
      {"empty.bmp", LoadError::kEmpty, "empty", false},
      {"cut.bmp", LoadError::kTruncated, "truncated", false},
      {"header.bmp", LoadError::kTruncated, "truncated", false},
      {"text.bmp", LoadError::kNotBmp, "not a BMP file", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The red image is loaded again for each case, because some of the failures empty the slot.
    ASSERT_EQ(SpriteLoad(1, "red.bmp").error, LoadError::kNone);
    const LoadResult r = SpriteLoad(1, c.name);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, c.error);
    EXPECT_STREQ(LoadErrorText(r.error), c.text);
    // Clearing removes the red of the case before. Afterwards a red pixel at the corner can only
    // come from an image that was kept.
    ScreenClear(0, 0, 8);
    SpriteDrawKeyed(1, 0, 0);
    EXPECT_EQ(At(0, 0), c.keepsSlot ? 0xF800 : kBackground);
  }
  // A slot beyond the table does not make the table grow.
  EXPECT_EQ(SpriteLoad(70, "/nonexistent/x.bmp").error, LoadError::kNotFound);
  // A failed read must be noticed before room is made for slot 70, so the initial 50 entries
  // remain.
  EXPECT_EQ(sprites::Count(), 50);
}

TEST_F(SpriteTest, MalformedFilesFailAndLeaveTheSlotEmpty) {
  const std::vector<uint8_t> good = Plain(2, 2, 24, 0x00FF00);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    LoadError error;
  };
  // Each use changes a fresh copy of the valid file, so the altered field is the only cause of the
  // failure. The offsets are those of the BMP headers: 10 pixel start, 18 width, 22 height, 28 bit
  // count, 30 compression.
  auto with = [&](auto change) {
    std::vector<uint8_t> f = good;
    change(f);
    return f;
  };
  constexpr LoadError kCut = LoadError::kTruncated, kUnsupported = LoadError::kUnsupportedFormat;
  // The errors fix the order of the checks. A short file is truncated only if its bytes agree with
  // the signature so far, so "B" is truncated but "GIF8" is no bitmap. A width of 20000 is
  // unsupported although its rows are missing too, so sizes are judged before the data length.
  // Three rows need 54 + 24 = 78 bytes but only 70 exist.
  const Case cases[] = {
      {"empty file", {}, LoadError::kEmpty},
      {"one byte", {'B'}, kCut},
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20), kCut},
      {"header one byte short", std::vector<uint8_t>(good.begin(), good.begin() + 33), kCut},
      {"other signature", with([](auto& f) { f[0] = 'M', f[1] = 'B'; }), LoadError::kNotBmp},
      {"short and no bitmap", {'G', 'I', 'F', '8'}, LoadError::kNotBmp},
      {"run-length compressed", with([](auto& f) { Put32(f, 30, 1); }), kUnsupported},
      {"bit fields", with([](auto& f) { Put32(f, 30, 3); }), kUnsupported},
      {"pixel offset past the end", with([](auto& f) { Put32(f, 10, uint32_t(f.size()) + 1); }), kCut},
      {"pixel offset near 4 GiB", with([](auto& f) { Put32(f, 10, 0xFFFFFFFF); }), kCut},
      {"rows past the end", with([](auto& f) { Put32(f, 22, 3); }), kCut},
      {"last row cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), kCut},
      {"huge width", with([](auto& f) { Put32(f, 18, 20000); }), kUnsupported},
      {"huge width and height", with([](auto& f) { Put32(f, 18, 0x7FFFFFFF), Put32(f, 22, 0x7FFFFFFF); }),
       kUnsupported},
      {"width just over the cap", with([](auto& f) { Put32(f, 18, 16385), Put32(f, 22, 1); }), kUnsupported},
      {"zero width", with([](auto& f) { Put32(f, 18, 0); }), kUnsupported},
      {"zero height", with([](auto& f) { Put32(f, 22, 0); }), kUnsupported},
      {"top-down (negative height)", with([](auto& f) { Put32(f, 22, uint32_t(-2)); }), kUnsupported},
      {"negative width", with([](auto& f) { Put32(f, 18, uint32_t(-2)); }), kUnsupported},
      {"8 bits on the 16-bit screen", with([](auto& f) { Put16(f, 28, 8); }), kUnsupported},
      {"4 bits", with([](auto& f) { Put16(f, 28, 4); }), kUnsupported},
      {"1 bit", with([](auto& f) { Put16(f, 28, 1); }), kUnsupported},
      {"15 bits", with([](auto& f) { Put16(f, 28, 15); }), kUnsupported},
      {"48 bits", with([](auto& f) { Put16(f, 28, 48); }), kUnsupported},
  };
  const std::vector<uint8_t> filler = Plain(3, 3, 24, 0xFFFFFF);
  for (const Case& c : cases) {
    // A white image is put into the slot before each bad one, so stale content would be drawn and
    // noticed.
    ASSERT_EQ(SpriteLoadMemory(3, filler.data(), filler.size()).error, LoadError::kNone);
    EXPECT_EQ(SpriteLoadMemory(3, c.bytes.data(), c.bytes.size()).error, c.error) << c.what;
    EXPECT_EQ(SlotSurface(3), nullptr) << c.what;
    ScreenClear(0, 0, 8);
    SpriteDrawKeyed(3, 0, 0);
    EXPECT_EQ(Back(), std::vector<uint16_t>(48, kBackground)) << c.what;
  }
  EXPECT_EQ(SpriteLoadMemory(3, nullptr, 0).error, LoadError::kEmpty);
  // The bytes are valid here, so the negative slot alone causes the refusal.
  EXPECT_EQ(SpriteLoadMemory(-1, good.data(), good.size()).error, LoadError::kNoSlot);
}

TEST_F(SpriteTest, ADepthThatDoesNotFitKeepsTheFilesSizesInTheEmptySlot) {
  const std::vector<uint8_t> f = Plain(5, 7, 8, 1);
  // Without the buffer mode the pixels would have to be converted to the 16-bit screen, which is
  // refused for 8-bit indices.
  EXPECT_EQ(SpriteLoadMemory(4, f.data(), f.size(), SPRITE_MODE_SYSTEM).error, LoadError::kUnsupportedFormat);
  EXPECT_EQ(SlotSurface(4), nullptr);
  // A nonzero width is therefore no proof that the slot holds an image; the surface has to be
  // checked. The two sizes differ so that a swap would be seen.
  EXPECT_EQ(SpriteWidth(4), 5);
  EXPECT_EQ(SpriteHeight(4), 7);
  EXPECT_EQ(SpriteDepth(4), 8);
}

TEST_F(SpriteTest, MemoryBlocksHoldEightBitIndicesAndAreNeverDrawn) {
  // Three indices per row need one byte of padding, here 0xEE, which must not end up in the block.
  const std::vector<uint8_t> f = Make(3, 2, 8, {1, 2, 3, 4, 5, 6}, 0xEE);
  ASSERT_EQ(SpriteLoadMemory(5, f.data(), f.size(), SPRITE_MODE_BUFFER).error, LoadError::kNone);
  const Surface* s = SlotSurface(5);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isBlock);
  EXPECT_EQ(s->block, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  // A block is reported with a depth of -2, not with the 8 of its file.
  EXPECT_EQ(SpriteDepth(5), -2);
  SpriteSetColorKey(5, 255, 0, 255);
  SpriteDrawKeyed(5, 0, 0);
  EXPECT_EQ(Back(), std::vector<uint16_t>(48, kBackground));
  const Surface* before = TargetSelect(-1);
  // TargetSelect returns the target in force after the call. Getting the earlier one back shows
  // that a block was not accepted as a drawing target.
  EXPECT_EQ(TargetSelect(5), before);
  // A block holds one byte per pixel: only 8-bit (or depth 0) images qualify.
  const std::vector<uint8_t> rgb = Plain(2, 2, 24, 0);
  EXPECT_EQ(SpriteLoadMemory(5, rgb.data(), rgb.size(), SPRITE_MODE_BUFFER).error, LoadError::kUnsupportedFormat);
  std::vector<uint8_t> zero = Make(5, 1, 8, {9, 8, 7, 6, 5});
  // A stated depth of 0 is read as 8-bit in this mode, while an ordinary sprite load reads it as
  // 24-bit.
  Put16(zero, 28, 0);
  ASSERT_EQ(SpriteLoadMemory(5, zero.data(), zero.size(), SPRITE_MODE_BUFFER).error, LoadError::kNone);
  EXPECT_EQ(SlotSurface(5)->block, (std::vector<uint8_t>{9, 8, 7, 6, 5}));
}

TEST_F(SpriteTest, SpritesNeedAnOpenScreenButBlocksDoNot) {
  // The reset drops the screen that SetUp opened, and ScreenInit alone does not open another.
  test_support::FreshPlatform();
  ASSERT_EQ(ScreenInit(), 1);
  const std::vector<uint8_t> rgb = Plain(2, 2, 24, 0xFFFFFF);
  EXPECT_EQ(SpriteLoadMemory(0, rgb.data(), rgb.size()).error, LoadError::kNoScreen);
  EXPECT_EQ(SpriteCreate(0, 2, 2), nullptr);
  const std::vector<uint8_t> indexed = Plain(2, 2, 8, 3);
  // Indices are stored as they are and need no screen format, so this load works where the two
  // before were refused.
  EXPECT_EQ(SpriteLoadMemory(0, indexed.data(), indexed.size(), SPRITE_MODE_BUFFER).error, LoadError::kNone);
}

TEST_F(SpriteTest, ColourKeyIsAnExactMatchOfTheConvertedPixel) {
  // (R, G, B): magenta, black, red 247 (not the key), and (250, 3, 252), which converts to the key.
  const std::vector<uint8_t> f = Make(4, 1, 24, {0xFF00FF, 0x000000, 0xF700FF, 0xFA03FC});
  ASSERT_EQ(SpriteLoadMemory(1, f.data(), f.size()).error, LoadError::kNone);
  // Loaded sprites carry the default key, black.
  SpriteDrawKeyed(1, 0, 0);
  // In 5-6-5, magenta is 0xF81F. Red 247 gives 247 >> 3 = 30, hence 0xF01F, while (250, 3, 252)
  // loses its low bits and becomes 0xF81F as well.
  EXPECT_EQ(At(0, 0), 0xF81F);
  EXPECT_EQ(At(1, 0), kBackground);
  EXPECT_EQ(At(2, 0), 0xF01F);
  EXPECT_EQ(At(3, 0), 0xF81F);
  SpriteSetColorKey(1, 255, 0, 255);
  // Skipped pixels leave the target as it is, so without this clear the first drawing would still
  // show through.
  ScreenClear(0, 0, 8);
  SpriteDrawKeyed(1, 0, 0);
  EXPECT_EQ(At(0, 0), kBackground);
  // With magenta as the key, black is an ordinary colour and overwrites the background.
  EXPECT_EQ(At(1, 0), 0x0000);
  EXPECT_EQ(At(2, 0), 0xF01F);
  EXPECT_EQ(At(3, 0), kBackground);
  // An empty or absent slot is left alone.
  SpriteSetColorKey(9, 1, 2, 3);
  SpriteSetColorKey(5000, 1, 2, 3);
}

TEST_F(SpriteTest, NegativeSlotSetsTheKeyOfLaterLoadsOnly) {
  // Black and magenta pixels: the key in force when a sprite is made decides which of them are skipped.
  const std::vector<uint8_t> f = Make(2, 1, 24, {0x000000, 0xFF00FF});
  ASSERT_EQ(SpriteLoadMemory(1, f.data(), f.size()).error, LoadError::kNone);
  // A negative slot changes the default key that new sprites receive. Slot 1 was loaded before and
  // keeps black.
  SpriteSetColorKey(-1, 255, 0, 255);
  ASSERT_EQ(SpriteLoadMemory(2, f.data(), f.size()).error, LoadError::kNone);
  ASSERT_NE(SpriteCreate(3, 1, 1), nullptr);  // black
  // The three sprites go to rows 0, 1 and 2, so each result can be read without the others in the
  // way.
  SpriteDrawKeyed(1, 0, 0);
  SpriteDrawKeyed(2, 0, 1);
  SpriteDrawKeyed(3, 0, 2);
  using Row = std::vector<uint16_t>;
  EXPECT_EQ(RowStart(0, 2), (Row{kBackground, 0xF81F}));
  EXPECT_EQ(RowStart(1, 2), (Row{0x0000, kBackground}));
  EXPECT_EQ(RowStart(2, 2), (Row{0x0000, kBackground}));
  // ScreenInit starts again from black (and with an empty table).
  ASSERT_EQ(ScreenInit(), 1);
  // This load needs no new ScreenOpen, so the second ScreenInit has left the screen open while
  // resetting key and table.
  ASSERT_EQ(SpriteLoadMemory(1, f.data(), f.size()).error, LoadError::kNone);
  ScreenClear(0, 0, 8);
  SpriteDrawKeyed(1, 0, 0);
  EXPECT_EQ(RowStart(0, 2), (Row{kBackground, 0xF81F}));
}

TEST_F(SpriteTest, RejectAndClipRules) {
  // An 8 x 6 target and a 4 x 3 sprite: tw = 8, th = 6, w = 4, h = 3.
  NumberedSprite(1, 4, 3);
  // A sprite touches the target when x > -w, x < tw, y > -h and y < th. With w = 4, x = -4 shows
  // nothing and x = -3 shows one column; with tw = 8, x = 7 shows one and x = 8 none. The INT_MIN
  // and INT_MAX rows would overflow if the size were added or subtracted in int.
  struct Case {
    int x, y;
    bool drawsSomething;
  } cases[] = {
      {-4, 1, false}, {-3, 1, true}, {7, 1, true},  {8, 1, false}, {1, -3, false}, {1, -2, true},
      {1, 5, true},   {1, 6, false}, {-3, -2, true}, {7, 5, true},  {2, 1, true},   {-4, -3, false},
      {INT_MIN, 0, false}, {INT_MAX, 0, false}, {0, INT_MIN, false}, {0, INT_MAX, false},
      {INT_MIN + 1, INT_MIN + 1, false},
  };
  for (const Case& c : cases) {
    ScreenClear(0, 0, 8);
    SpriteDrawKeyed(1, c.x, c.y);
    const std::vector<uint16_t> expected = Expected(1, c.x, c.y);
    EXPECT_EQ(Back(), expected) << "at (" << c.x << ", " << c.y << ")";
    // The flag is written by hand and checked against the model, so a mistake in Expected cannot
    // pass unnoticed.
    EXPECT_EQ(expected != std::vector<uint16_t>(48, kBackground), c.drawsSomething) << c.x << ", " << c.y;
  }
  // The named columns and rows themselves.
  ScreenClear(0, 0, 8);
  SpriteDrawKeyed(1, -3, 0);
  EXPECT_EQ(At(0, 0), 0x103);  // the last column at x = 0
  EXPECT_EQ(At(1, 0), kBackground);
  ScreenClear(0, 0, 8);
  SpriteDrawKeyed(1, 7, 5);
  EXPECT_EQ(At(7, 5), 0x100);  // the first pixel at the bottom right corner
}

TEST_F(SpriteTest, ASpriteWiderThanTheTargetIsCutOnBothSides) {
  NumberedSprite(1, 12, 2);
  SpriteDrawKeyed(1, -3, 2);
  EXPECT_EQ(Back(), Expected(1, -3, 2));
  // With x = -3 the first three columns fall off the left and the last one off the right, so
  // columns 3 to 10 remain: 0x103 at the left edge up to 0x10A.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 2), 0x100 + 3 + x);
  ScreenClear(0, 0, 8);
  NumberedSprite(2, 3, 20);
  // The same in height: 20 rows starting at -5 leave rows 5 to 10 for the six lines of the screen.
  SpriteDrawKeyed(2, 1, -5);
  EXPECT_EQ(Back(), Expected(2, 1, -5));
}

TEST_F(SpriteTest, AnySlotNumberCanBeFilledAndTheSlotsFilledBeforeKeepTheirSprites) {
  const std::vector<uint8_t> f = Plain(1, 1, 24, 0xFFFFFF);
  std::vector<int> filled;
  for (int n : {60, 109, 110, 49, 0, 1000}) {
    SCOPED_TRACE(n);
    // One of the slots is filled by SpriteCreate instead of a load, so both ways of making a
    // sprite are tried on a growing table.
    if (n == 110) ASSERT_NE(SpriteCreate(n, 1, 1), nullptr);
    else ASSERT_EQ(SpriteLoadMemory(n, f.data(), f.size()).error, LoadError::kNone);
    filled.push_back(n);
    for (int m : filled) EXPECT_NE(SlotSurface(m), nullptr) << "slot " << m;
  }
  // Making room ahead of time keeps them too.
  SpriteTableGrow(300);
  for (int m : filled) EXPECT_NE(SlotSurface(m), nullptr) << "slot " << m;
  // A sprite in a slot beyond all the others draws as any other.
  NumberedSprite(1200, 3, 2);
  SpriteDrawKeyed(1200, 2, 1);
  EXPECT_EQ(Back(), Expected(1200, 2, 1));
  ScreenClear(0, 0, 8);

  // Operations that expect an existing slot neither grow the table nor touch anything.
  SpriteDrawKeyed(500, 0, 0);
  SpriteFree(500);
  SpriteSetColorKey(500, 0, 0, 0);
  const Surface* target = TargetSelect(-1);
  EXPECT_EQ(TargetSelect(500), target);
  EXPECT_EQ(TargetSelect(-7), target);
  EXPECT_EQ(SpriteWidth(500), 0);
  EXPECT_EQ(SpriteHeight(-1), 0);
  EXPECT_EQ(SpriteDepth(500), 0);
  EXPECT_EQ(SpriteDrawContext(500), nullptr);
  EXPECT_EQ(SpriteLoadMemory(-1, f.data(), f.size()).error, LoadError::kNoSlot);
  // The largest int must be refused before any room is made, since a table size computed from it
  // would overflow.
  EXPECT_EQ(SpriteLoadMemory(INT_MAX, f.data(), f.size()).error, LoadError::kNoSlot);
  EXPECT_EQ(SpriteCreate(-5, 1, 1), nullptr);
  EXPECT_EQ(SpriteCreate(INT_MAX, 1, 1), nullptr);
  // The request cannot be met, and the table with its sprites must survive it unchanged.
  SpriteTableGrow(INT_MAX);
  for (int m : filled) EXPECT_NE(SlotSurface(m), nullptr) << "slot " << m;
  EXPECT_EQ(SlotSurface(500), nullptr);
}

TEST_F(SpriteTest, ScreenCloseEmptiesEverySlotAndKeepsTheTable) {
  const std::vector<uint8_t> f = Plain(1, 1, 24, 0xFFFFFF);
  ASSERT_EQ(SpriteLoadMemory(70, f.data(), f.size()).error, LoadError::kNone);
  ASSERT_EQ(SpriteLoadMemory(0, f.data(), f.size()).error, LoadError::kNone);
  ScreenClose();
  // Loading into slot 70 enlarged the table from 50 to 120 entries, that is 70 + 50. Closing the
  // screen drops the surfaces but not the entries.
  EXPECT_EQ(sprites::Count(), 120);
  EXPECT_EQ(SlotSurface(70), nullptr);
  EXPECT_EQ(SlotSurface(0), nullptr);
  // No result is checked for this draw and the clear after it: with the screen closed they only
  // have to return.
  SpriteDrawKeyed(0, 0, 0);
  ScreenClear(1, 2, 3);
}

TEST_F(SpriteTest, TargetSelectRedirectsBlitsAndClears) {
  NumberedSprite(1, 3, 3);
  ASSERT_NE(SpriteCreate(7, 4, 4), nullptr);
  Surface* canvas = SlotSurface(7);
  EXPECT_EQ(TargetSelect(7), canvas);
  ScreenClear(255, 0, 255);
  EXPECT_EQ(canvas->pixels, std::vector<uint16_t>(16, 0xF81F));
  // At y = -1 the sprite's row 0 is cut off, so its row 1 lands on canvas row 0: 0x110 at column 2
  // and 0x111 at column 3. Its third column would be at x = 4, outside the canvas.
  SpriteDrawKeyed(1, 2, -1);  // clipped to the 4 x 4 canvas
  EXPECT_EQ(canvas->Row(0)[2], 0x110);
  EXPECT_EQ(canvas->Row(0)[3], 0x111);
  EXPECT_EQ(canvas->Row(1)[3], 0x121);
  EXPECT_EQ(canvas->Row(2)[2], 0xF81F);
  EXPECT_EQ(Back(), std::vector<uint16_t>(48, kBackground));
  // An empty slot leaves the target as it is; freeing the target's sprite falls back to the screen.
  EXPECT_EQ(TargetSelect(8), canvas);
  // The target refers to this sprite's surface, so freeing it must also reset the target, or later
  // clears would write to released memory.
  SpriteFree(7);
  EXPECT_EQ(TargetSelect(-2), &BackBuffer());
  ScreenClear(0, 0, 0);
  EXPECT_EQ(Back(), std::vector<uint16_t>(48, 0));
  // A sprite drawn onto itself reads the original pixels.
  NumberedSprite(2, 3, 1);
  // Copying in place from left to right would spread the first pixel and give 0x100 three times.
  // The expected result is the original row moved right by one.
  TargetSelect(2);
  SpriteDrawKeyed(2, 1, 0);
  EXPECT_EQ(SlotSurface(2)->pixels, (std::vector<uint16_t>{0x100, 0x100, 0x101}));
}

TEST_F(SpriteTest, GrabCopyAndCreate) {
  // The sprite has the size of the screen, so back buffer pixel (x, y) becomes 0x100 + 16 y + x.
  NumberedSprite(1, 8, 6);
  SpriteDrawKeyed(1, 0, 0);
  // A grab partly off the target copies what exists there; the rest is black.
  Surface* grab = SpriteGrab(9, 6, 4, 3, 3);
  ASSERT_NE(grab, nullptr);
  // The grab starts at (6, 4), whose pixel is 0x146. Column 8 and row 6 are off the screen, so the
  // right column and the bottom row stay 0.
  EXPECT_EQ(grab->pixels, (std::vector<uint16_t>{0x146, 0x147, 0, 0x156, 0x157, 0, 0, 0, 0}));
  // A grabbed sprite reports depth 0, unlike created and copied ones, which report 16.
  EXPECT_EQ(SpriteDepth(9), 0);

  SlotSurface(1)->pixels[0] = 0xFFFF;
  SpriteSetColorKey(1, 255, 255, 255);
  Surface* copy = SpriteCopy(1, 10);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->pixels, SlotSurface(1)->pixels);
  // The copy has the default key, not the source's: its white corner shows, the source's does not.
  SpriteDrawKeyed(10, 0, 0);
  EXPECT_EQ(At(0, 0), 0xFFFF);
  // The corner is still white from the copy drawn before, so this check cannot tell drawn from
  // skipped. The clear and second drawing below settle it.
  SpriteDrawKeyed(1, 0, 0);
  EXPECT_EQ(At(0, 0), 0xFFFF);
  ScreenClear(0, 0, 8);
  SpriteDrawKeyed(1, 0, 0);
  EXPECT_EQ(At(0, 0), kBackground);
  EXPECT_EQ(SpriteWidth(10), 8);
  EXPECT_EQ(SpriteDepth(10), 16);
  // The refused copy still empties its destination, so a caller loses the old sprite in slot 10
  // even on failure.
  EXPECT_EQ(SpriteCopy(1, 10, SPRITE_MODE_BUFFER), nullptr);
  EXPECT_EQ(SlotSurface(10), nullptr);
  EXPECT_EQ(SpriteCopy(20, 10), nullptr);  // from an empty slot
  EXPECT_EQ(SpriteCopy(1, 1), nullptr);    // onto itself: emptied first
  EXPECT_EQ(SlotSurface(1), nullptr);

  Surface* made = SpriteCreate(11, 2, 3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pixels, std::vector<uint16_t>(6, 0));
  EXPECT_EQ(SpriteDepth(11), 16);
  // Creation follows the same rule: the slot is emptied before the mode is refused.
  EXPECT_EQ(SpriteCreate(11, 2, 3, SPRITE_MODE_BUFFER), nullptr);
  EXPECT_EQ(SlotSurface(11), nullptr);
  EXPECT_EQ(SpriteCreate(11, 0, 3), nullptr);
  EXPECT_NE(SpriteCreate(12, 2, 2, SPRITE_MODE_TEXTURE), nullptr);
}

TEST_F(SpriteTest, HeldDrawingContextsRefuseBlitsAndComeBackOnce) {
  NumberedSprite(1, 2, 2);
  DrawContext* screenContext = ScreenDrawContext();
  ASSERT_NE(screenContext, nullptr);
  // While the context is held, neither the blit nor the clear may change the pixels. The calls are
  // dropped, not postponed: the buffer is still background, and the blit has to be repeated after
  // the release.
  SpriteDrawKeyed(1, 0, 0);
  ScreenClear(255, 255, 255);
  EXPECT_EQ(Back(), std::vector<uint16_t>(48, kBackground));
  ScreenDrawContextRelease();
  SpriteDrawKeyed(1, 0, 0);
  EXPECT_EQ(At(0, 0), 0x100);

  ASSERT_NE(SpriteCreate(4, 5, 5), nullptr);
  DrawContext* c = SpriteDrawContext(4);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, 7);
  EXPECT_EQ(c->surfaceWidth, 5);
  // Five pixels of two bytes give a pitch of 10, with no padding between rows.
  EXPECT_EQ(c->surfacePitch, 10);
  EXPECT_EQ(c->surfaceBitsPerPixel, 16);
  EXPECT_EQ(SpriteDrawContext(1), nullptr);  // one sprite context at a time
  DrawBegin(c);
  DrawFrontColor(255, 0, 0);
  // The last two numbers are extents, not an end point: the line starts at (0, 2), runs 5 to the
  // right and stays in row 2. Column 4 of that row is red and row 1 is untouched.
  DrawLine(0, 2, 5, 0);
  DrawEnd();
  EXPECT_EQ(SlotSurface(4)->Row(2)[4], 0xF800);
  EXPECT_EQ(SlotSurface(4)->Row(1)[4], 0);
  c = SpriteDrawContext(4);  // given back by DrawEnd
  ASSERT_NE(c, nullptr);
  // Freeing the sprite gives its context back, and the drawing on it stops writing.
  DrawBegin(c);
  // The sprite is freed between DrawBegin and DrawEnd on purpose. The line that follows must find
  // no surface to write to, as the pixels are gone.
  SpriteFree(4);
  DrawLine(0, 0, 5, 5);
  DrawEnd();
  // Only one sprite context can be out at a time, so getting one for slot 1 proves that the freed
  // sprite's context was returned.
  EXPECT_NE(SpriteDrawContext(1), nullptr);
}

}  // namespace
