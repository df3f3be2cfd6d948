// Where two frames differ: rows compared whole, then tile by tile where they differ.
#include "media/platform/sdl/change_finder.h"

#include <algorithm>
#include <cstring>

namespace present {
namespace {

constexpr int kTile = 16;

// Whether tile `t` of the row is the same in both frames. A whole tile's width is a constant size,
// which the compiler compares inline with vector loads.
bool TileSame(const uint16_t* now, const uint16_t* before, int width, int t) {
  const int x0 = t * kTile, n = std::min(kTile, width - x0);
  if (n == kTile) return std::memcmp(now + x0, before + x0, kTile * sizeof(uint16_t)) == 0;
  return std::memcmp(now + x0, before + x0, size_t(n) * sizeof(uint16_t)) == 0;
}

// Records the first and last differing pixel of each tile of one row; false if the row is the same.
// Most rows are equal and cost one memcmp; in the others the tiles are compared from both ends
// inwards, then those in between.
// `now` and `before` point at the region's left edge in the row; boxes are in frame columns.
bool ScanRow(const uint16_t* now, const uint16_t* before, int width, int left, int y,
             std::vector<ChangeFinder::Box>& tiles) {
  if (std::memcmp(now, before, size_t(width) * sizeof(uint16_t)) == 0) return false;
  const int count = int(tiles.size());
  int first = 0, last = count - 1;
  while (TileSame(now, before, width, first)) ++first;
  while (TileSame(now, before, width, last)) --last;
  for (int t = first; t <= last; ++t) {
    if (t != first && t != last && TileSame(now, before, width, t)) continue;
    int a = t * kTile, b = std::min(width, a + kTile) - 1;
    while (now[a] == before[a]) ++a;
    while (now[b] == before[b]) --b;
    tiles[size_t(t)].Add(left + a, left + b, y);
  }
  return true;
}

}  // namespace

void ChangeFinder::Box::Add(int x0, int x1, int y) {
  if (Empty()) {
    minX = x0, maxX = x1, minY = maxY = y;
    return;
  }
  minX = std::min(minX, x0);
  maxX = std::max(maxX, x1);
  maxY = y;
}

void ChangeFinder::Box::Join(const Box& b) {
  if (b.Empty()) return;
  if (Empty()) {
    *this = b;
    return;
  }
  minX = std::min(minX, b.minX);
  maxX = std::max(maxX, b.maxX);
  minY = std::min(minY, b.minY);
  maxY = std::max(maxY, b.maxY);
}

void FindChanges(const uint16_t* now, const uint16_t* before, int width, int height, std::vector<Area>* out) {
  FindChangesIn(now, before, width, height, {0, 0, width, height}, out);
}

void FindChangesIn(const uint16_t* now, const uint16_t* before, int frameWidth, int frameHeight, Area within,
                   std::vector<Area>* out) {
  ChangeFinder finder;
  finder.FindIn(now, before, frameWidth, frameHeight, within, out);
}

void ChangeFinder::FindIn(const uint16_t* now, const uint16_t* before, int frameWidth, int frameHeight, Area within,
                          std::vector<Area>* out) {
  const int left = std::max(within.x, 0), top = std::max(within.y, 0);
  const int width = std::min(within.x + within.w, frameWidth) - left;
  const int bottom = std::min(within.y + within.h, frameHeight);
  if (width <= 0 || bottom <= top) return;
  const size_t tileCount = size_t((width + kTile - 1) / kTile);
  tiles_.resize(tileCount);
  // A run below an open area with the same columns (a whole-frame change, a tall bar) lengthens it
  // instead of starting another.
  open_.clear();
  for (int y0 = top; y0 < bottom; y0 += kTile) {
    const int y1 = std::min(bottom, y0 + kTile);
    std::fill(tiles_.begin(), tiles_.end(), Box{});
    bool any = false;
    for (int y = y0; y < y1; ++y) {
      const size_t row = size_t(y) * size_t(frameWidth) + size_t(left);
      any |= ScanRow(now + row, before + row, width, left, y, tiles_);
    }
    stillOpen_.clear();
    for (size_t t = 0; any && t < tileCount;) {
      if (tiles_[t].Empty()) {
        ++t;
        continue;
      }
      Box run;
      while (t < tileCount && !tiles_[t].Empty()) run.Join(tiles_[t++]);
      const Area a{run.minX, run.minY, run.maxX - run.minX + 1, run.maxY - run.minY + 1};
      const auto above = std::find_if(open_.begin(), open_.end(), [&](size_t i) {
        const Area& p = (*out)[i];
        return p.x == a.x && p.w == a.w && p.y + p.h == a.y;
      });
      if (above != open_.end()) {
        (*out)[*above].h += a.h;
        stillOpen_.push_back(*above);
      } else {
        out->push_back(a);
        stillOpen_.push_back(out->size() - 1);
      }
    }
    std::swap(open_, stillOpen_);
  }
}

}  // namespace present
