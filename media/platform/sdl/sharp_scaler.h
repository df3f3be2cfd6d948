// Shows an RGB565 frame on an XRGB8888 screen, aspect kept and centred, with even pixels at any
// scale: every frame pixel covers the same width and height of screen, a screen pixel wholly inside one
// frame pixel has that pixel's exact colour, and only a screen pixel that a frame pixel's edge crosses
// is blended, by how much of it each side covers. At a whole-number scale k that is k x k blocks.
// Below a scale of 1 the same rule makes every screen pixel the average of the frame pixels it
// covers, each by its share of the screen pixel's area, so thin lines and texts stay readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/platform/sdl/screen_area.h"

namespace present {

// RGB565 to XRGB8888 (the X byte 0): each field's top bits repeat into its low bits, so full scale is
// 255 and zero stays 0. Computed, not looked up: a table would be cold in the cache for the few
// hundred pixels of a frame at rest.
constexpr uint32_t Rgb565ToXrgb(uint16_t c) {
  const uint32_t r5 = c >> 11, g6 = (c >> 5) & 0x3Fu, b5 = c & 0x1Fu;
  return ((r5 << 3 | r5 >> 2) << 16) | ((g6 << 2 | g6 >> 4) << 8) | (b5 << 3 | b5 >> 2);
}

class SharpScaler {
 public:
  // A frame of frameW x frameH shown on a screen of screenW x screenH: as large as fits whole.
  void Configure(int frameW, int frameH, int screenW, int screenH);
  // Where the picture lies on the screen; the rest are the bars.
  Area Picture() const { return picture_; }
  // The screen pixels whose colour depends on a pixel of `frameArea` (which lies inside the frame).
  Area ScreenAreaOf(const Area& frameArea) const;
  // Draws the screen pixels of `screenArea` (inside Picture()) from the frame into `target`, whose rows
  // are `pitch` bytes apart and whose (0, 0) is the screen's top left.
  void Draw(const uint16_t* frame, const Area& screenArea, uint32_t* target, size_t pitch);
  // Scales rows without AVX2's gathers, as on a processor that has none (for tests: both ways give
  // the same picture).
  void SetWithoutGathers(bool without) { gathered_ = !without && __builtin_cpu_supports("avx2"); }

 private:
  // One screen column or row of the picture: the frame pixel it starts in, and that pixel's share of
  // it in 256ths; the rest, if any, belongs to the next frame pixel.
  struct Tap {
    int index = 0;
    uint32_t weight = 256;
  };
  // For each frame pixel along an axis, the first and one past the last screen pixel it touches.
  struct Span {
    int first = 0, end = 0;
  };
  // Below a scale of 1, along one axis: screen pixel j covers frame pixels first[j] to
  // first[j] + count[j] - 1, frame pixel first[j] + n by weights[at[j] + n], in units of which a
  // whole screen pixel is `whole`.
  struct Footprints {
    std::vector<int> first, count, at;
    std::vector<uint32_t> weights;
    uint32_t whole = 1;
  };
  static void MakeAxis(int frameN, int pictureN, int64_t num, int64_t den, std::vector<Tap>* taps,
                       std::vector<Span>* spans);
  static void MakeFootprints(int frameN, int pictureN, int64_t num, int64_t den, Footprints* out,
                             std::vector<Span>* spans);
  // One screen row of the picture from frame row `y`, for the columns of `screenArea`.
  void ScaleRow(const uint16_t* frame, int y, const Area& screenArea, uint32_t* out);
  // Draw below a scale of 1: `area` lies inside the picture.
  void DrawAveraged(const uint16_t* frame, const Area& area, uint32_t* target, size_t pitch);

  int frameW_ = 0, frameH_ = 0;
  Area picture_;
  std::vector<Tap> columns_, rows_;
  std::vector<Span> columnSpans_, rowSpans_;
  bool averaged_ = false;  // the picture is smaller than the frame
  bool gathered_ = __builtin_cpu_supports("avx2");
  Footprints columnFeet_, rowFeet_;
  // Per column of the area being drawn: the sums of red, green and blue over a screen row's frame rows.
  std::vector<uint64_t> sums_;
  // Two scaled frame rows, so that a blended screen row and the whole rows around it reuse them.
  std::vector<uint32_t> rowA_, rowB_;
  // At a scale of 1 or more, per screen column of the picture, the share of its tap's frame pixel in
  // each byte of the XRGB8888 colour (the next pixel has the rest): a whole column is a blend of
  // weight 256, so that every column goes through one loop without a branch.
  std::vector<uint16_t> byteShares_;
  std::vector<int32_t> columnIndex_;  // the same columns' frame pixels
  // The frame pixels of the row being scaled, widened to XRGB8888 once each, with one more after them.
  std::vector<uint32_t> wide_;
  // Per screen column of the row being scaled: its frame pixel and the next one, side by side.
  std::vector<uint64_t> pairs_;
};

}  // namespace present
