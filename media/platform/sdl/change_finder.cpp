// Where two frames differ: rows compared whole, then tile by tile where they differ.
#include "media/platform/sdl/change_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace present {
namespace {

constexpr int kTile = 16;

// The lowest pixel of a word holds the first of its four pixels on a little-endian machine, the
// highest on a big-endian one.
constexpr bool kFirstLow = std::endian::native == std::endian::little;

// Four pixels of a row as one word.
inline uint64_t Word(const uint16_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The first pixel in [from, to) where the rows differ, or `to`: four pixels a compare, the pixel
// found by the first differing bit.
int FirstDiff(const uint16_t* now, const uint16_t* before, int from, int to) {
  for (; from + 4 <= to; from += 4)
    if (const uint64_t d = Word(now + from) ^ Word(before + from))
      return from + (kFirstLow ? std::countr_zero(d) : std::countl_zero(d)) / 16;
  while (from < to && now[from] == before[from]) ++from;
  return from;
}

// The last pixel in [from, to) where the rows differ, or from - 1.
int LastDiff(const uint16_t* now, const uint16_t* before, int from, int to) {
  for (; to - 4 >= from; to -= 4)
    if (const uint64_t d = Word(now + to - 4) ^ Word(before + to - 4))
      return to - 1 - (kFirstLow ? std::countl_zero(d) : std::countr_zero(d)) / 16;
  while (to > from && now[to - 1] == before[to - 1]) --to;
  return to - 1;
}

// Records the first and last differing pixel of each tile of one row; false if the row is the same.
// A wide row that is the same costs one memcmp; otherwise the row's first and last difference are
// looked for from its ends, and each tile between them from its own ends.
// `now` and `before` point at the region's left edge in the row; boxes are in frame columns.
bool ScanRow(const uint16_t* now, const uint16_t* before, int width, int left, int y,
             std::vector<ChangeFinder::Box>& tiles) {
  if (width >= 64 && std::memcmp(now, before, size_t(width) * sizeof(uint16_t)) == 0) return false;
  const int first = FirstDiff(now, before, 0, width);
  if (first == width) return false;
  const int last = LastDiff(now, before, first, width);
  for (int t = first / kTile; t <= last / kTile; ++t) {
    const int x0 = std::max(first, t * kTile), x1 = std::min(last + 1, (t + 1) * kTile);
    const int a = x0 == first ? first : FirstDiff(now, before, x0, x1);
    if (a == x1) continue;
    const int b = x1 == last + 1 ? last : LastDiff(now, before, a, x1);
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
