// Where two RGB565 frames differ, as a few rectangles: only those need converting, scaling and uploading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/platform/sdl/screen_area.h"

namespace present {

// Appends to `out` rectangles that do not overlap and together hold every pixel where `now` and
// `before` (both width x height, rows packed) differ. Each rectangle is the exact bounding box of the
// differences in one run of neighbouring 16 x 16 tiles; runs with the same columns in consecutive tile
// rows are joined. Identical frames give nothing.
void FindChanges(const uint16_t* now, const uint16_t* before, int width, int height, std::vector<Area>* out);
// The same, looking only inside `within` (clipped to the frame) of frames frameWidth x frameHeight.
void FindChangesIn(const uint16_t* now, const uint16_t* before, int frameWidth, int frameHeight, Area within,
                   std::vector<Area>* out);

// FindChangesIn with its working memory kept from one call to the next: a frame at rest looks in a
// dozen small areas, and allocating for each would cost more than comparing their pixels.
class ChangeFinder {
 public:
  void FindIn(const uint16_t* now, const uint16_t* before, int frameWidth, int frameHeight, Area within,
              std::vector<Area>* out);

  // The bounding box of the differences found so far in one tile; empty while minX > maxX.
  struct Box {
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    bool Empty() const { return minX > maxX; }
    void Add(int x0, int x1, int y);  // x1 inclusive; rows come in order
    void Join(const Box& b);
  };

 private:
  std::vector<Box> tiles_;
  // Areas that reach down to the current band's top, by index in `out`.
  std::vector<size_t> open_, stillOpen_;
};

}  // namespace present
