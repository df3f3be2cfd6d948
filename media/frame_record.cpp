// The record of a frame's drawing: operations compared by what they draw, drawn again inside any area.
#include "media/frame_record.h"

#include <algorithm>
#include <cstring>

#include "media/drawing.h"
#include "media/sprites.h"

namespace frame_record {
namespace {

// Lists longer than this (in the part where they differ) are not matched operation by operation:
// all of that part counts as changed. A frame of the game has about 60 operations.
constexpr size_t kMatchCells = 1 << 14;
// More rectangles than this are handed on as one: each costs a pass over the operations.
constexpr size_t kMostAreas = 64;

// A line's pixels are handed on in bands this many columns wide: a diagonal line's one rectangle
// would be mostly pixels it does not touch.
constexpr int32_t kLineBand = 16;

bool Overlap(const PixelArea& a, const PixelArea& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const PixelArea& outer, const PixelArea& a) {
  return a.x >= outer.x && a.y >= outer.y && a.x + a.w <= outer.x + outer.w && a.y + a.h <= outer.y + outer.h;
}

// Appends the rectangles that hold what an operation at `place` may write (its bounds lie inside the
// frame).
void AddPlaceAreas(const OpPlace& place, std::vector<PixelArea>* out) {
  if (place.bounds.Empty()) return;
  if (place.kind != Op::Kind::kLine) {
    out->push_back(place.bounds);
    return;
  }
  drawing::LineColumns(place.x, place.y, place.dx, place.dy, kLineBand, place.bounds, out);
}

PixelArea Union(const PixelArea& a, const PixelArea& b) {
  const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

const Op& OpList::Add(Op op, std::string_view text) {
  if (op.kind == Op::Kind::kText) {
    op.textAt = uint32_t(texts_.size());
    op.textSize = uint32_t(text.size());
    texts_.append(text);
  }
  ops_.push_back(op);
  return ops_.back();
}

bool OpList::Same(const Op& a, const OpList& other, const Op& b) const {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Op::Kind::kClear: return a.colour == b.colour && a.bounds == b.bounds;
    case Op::Kind::kBlit: return a.stamp == b.stamp && a.key == b.key && a.x == b.x && a.y == b.y;
    case Op::Kind::kLine: return a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy && a.colour == b.colour;
    case Op::Kind::kText:
      return a.x == b.x && a.y == b.y && a.colour == b.colour && a.back == b.back && Text(a) == other.Text(b);
    case Op::Kind::kBufferEnd: return a.stamp == b.stamp && a.bounds == b.bounds;
  }
  return false;
}

bool OpList::Reads(const Surface& s) const {
  return std::any_of(ops_.begin(), ops_.end(), [&](const Op& op) { return op.source == &s; });
}

void FillArea(Surface& target, uint16_t colour, const PixelArea& clip) {
  const PixelArea a = Intersection(target.Whole(), clip);
  if (a.Empty()) return;
  // Every frame starts with a black clear. A colour of two equal bytes goes through the C library's
  // byte fill, which writes several times faster than a loop of 16-bit stores.
  const bool bytes = (colour & 0xFF) == colour >> 8;
  if (a == target.Whole()) {
    if (bytes) std::memset(target.pixels.data(), colour & 0xFF, target.pixels.size() * sizeof(uint16_t));
    else std::fill(target.pixels.begin(), target.pixels.end(), colour);
    return;
  }
  for (int32_t y = a.y; y < a.y + a.h; ++y) {
    uint16_t* row = target.Row(y) + a.x;
    if (bytes) std::memset(row, colour & 0xFF, size_t(a.w) * sizeof(uint16_t));
    else std::fill(row, row + a.w, colour);
  }
}

void StretchArea(const Surface& src, Surface& dst, const PixelArea& clip) {
  const PixelArea a = Intersection(dst.Whole(), clip);
  if (a.Empty() || !src.HasPixels()) return;
  // The whole source onto the whole target; a source made for a smaller target is stretched.
  for (int32_t y = a.y; y < a.y + a.h; ++y) {
    const uint16_t* srow = src.Row(int32_t(int64_t(y) * src.height / dst.height));
    uint16_t* drow = dst.Row(y);
    if (src.width == dst.width) {
      std::copy(srow + a.x, srow + a.x + a.w, drow + a.x);
    } else {
      for (int32_t x = a.x; x < a.x + a.w; ++x) drow[x] = srow[int64_t(x) * src.width / dst.width];
    }
  }
}

void DrawOp(const OpList& list, const Op& op, Surface& target, const PixelArea& clip) {
  DrawOp(op, list.Text(op), target, clip);
}

void DrawOp(const Op& op, std::string_view text, Surface& target, const PixelArea& clip) {
  const PixelArea inside = Intersection(op.bounds, clip);
  if (inside.Empty()) return;
  switch (op.kind) {
    case Op::Kind::kClear: FillArea(target, uint16_t(op.colour), inside); break;
    case Op::Kind::kBlit: sprites::BlitKeyed(*op.source, op.key, target, op.x, op.y, inside); break;
    case Op::Kind::kLine: drawing::PlotLine(target, op.x, op.y, op.dx, op.dy, uint16_t(op.colour), inside); break;
    case Op::Kind::kText: drawing::DrawText(target, text, op.x, op.y, op.back, op.colour, inside); break;
    case Op::Kind::kBufferEnd: StretchArea(*op.source, target, inside); break;
  }
}

void DrawList(const OpList& list, Surface& target, const PixelArea& clip) {
  for (const Op& op : list.Ops()) DrawOp(list, op, target, clip);
}

void DrawListIn(const OpList& list, Surface& target, std::span<const PixelArea> areas) {
  if (areas.empty()) return;
  PixelArea all = areas.front();
  for (const PixelArea& a : areas) all = Union(all, a);
  // No operation reads the pixels it covers, so drawing each one into every area before the next
  // gives every area what drawing the whole list into it alone gives.
  for (const Op& op : list.Ops()) {
    if (!Overlap(op.bounds, all)) continue;
    for (const PixelArea& a : areas)
      if (Overlap(op.bounds, a)) DrawOp(list, op, target, a);
  }
}

namespace {

// Adds `a` (inside the frame) to `areas`, joining every rectangle it overlaps. They do not overlap
// each other, so one that holds `a` is the only one it meets, and `a` goes in as it is unless it
// meets one; a rectangle grown by a join is compared again from the start.
void Join(PixelArea a, std::vector<PixelArea>* areas) {
  for (size_t i = 0; i < areas->size();) {
    PixelArea& r = (*areas)[i];
    if (!Overlap(a, r)) {
      ++i;
      continue;
    }
    // Most rectangles of a frame at rest come twice, for the old and the new look of what changed.
    if (Contains(r, a)) return;
    a = Union(a, r);
    r = areas->back();
    areas->pop_back();
    i = 0;
  }
  areas->push_back(a);
}

// Many rectangles, or most of the frame, become the one rectangle of the frame.
void Bound(int32_t width, int32_t height, std::vector<PixelArea>* areas) {
  uint64_t covered = 0;
  for (const PixelArea& r : *areas) covered += uint64_t(r.w) * uint64_t(r.h);
  if (areas->size() > kMostAreas || covered * 4 > uint64_t(width) * uint64_t(height) * 3) {
    areas->clear();
    areas->push_back({0, 0, width, height});
  }
}

}  // namespace

void AddArea(const PixelArea& area, int32_t width, int32_t height, std::vector<PixelArea>* areas) {
  const PixelArea a = Clipped(0, 0, width, height, area);
  if (a.Empty()) return;
  Join(a, areas);
  Bound(width, height, areas);
}

void ChangedAreas(const OpList& before, const OpList& now, int32_t width, int32_t height, std::vector<PixelArea>* out) {
  AreaScratch scratch;
  ChangedAreas(before, now, width, height, out, &scratch);
}

namespace {

// Appends the areas of the pixels of line `at` of `ops` that the operations after it leave showing:
// their bounding box in each tile of kLineBand x kLineBand pixels of the frame. A later operation
// hides what it surely writes: a clear, a line, or a blit that matched the last frame's, where its
// sprite's pixels are not the key. A text, a drawing buffer's copy or a changed blit hides nothing
// here: what they leave showing is not worked out.
void AddShownLineAreas(std::span<const Op> ops, size_t at, std::span<const OpCover> covers, const Surface* sources,
                       PixelMask& mask, std::vector<PixelArea>* out) {
  const Op& line = ops[at];
  mask.Reset(line.bounds);
  drawing::MarkLine(mask, line.x, line.y, line.dx, line.dy, 1);
  for (size_t j = at + 1; j < ops.size(); ++j) {
    const Op& op = ops[j];
    if (!Overlap(op.bounds, mask.area)) continue;
    switch (op.kind) {
      case Op::Kind::kClear: mask.Fill(op.bounds, 0); break;
      case Op::Kind::kLine: drawing::MarkLine(mask, op.x, op.y, op.dx, op.dy, 0); break;
      case Op::Kind::kBlit:
        if (!covers[j].changed && op.source && op.source != sources)
          sprites::MarkKeyedBlit(*op.source, op.key, op.x, op.y, op.bounds, mask, 0);
        break;
      case Op::Kind::kText:
      case Op::Kind::kBufferEnd: break;
    }
  }
  const PixelArea& m = mask.area;
  for (int32_t ty = m.y / kLineBand * kLineBand; ty < m.y + m.h; ty += kLineBand)
    for (int32_t tx = m.x / kLineBand * kLineBand; tx < m.x + m.w; tx += kLineBand) {
      const PixelArea tile = Intersection(m, {tx, ty, kLineBand, kLineBand});
      int32_t x0 = tile.x + tile.w, x1 = -1, y0 = tile.y + tile.h, y1 = -1;
      for (int32_t y = tile.y; y < tile.y + tile.h; ++y)
        for (int32_t x = tile.x; x < tile.x + tile.w; ++x)
          if (mask.At(x, y)) {
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
      if (x1 >= 0) out->push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
}

// Rectangles whose bounding box holds at most this many pixels more than the two of them are drawn
// as one: each costs a pass over the operations, more than a few pixels drawn again as they are.
constexpr int64_t kSparePixels = 64;

// Joins near rectangles of `areas` (which do not overlap) into their bounding boxes, so that the few
// pixels a line shows between the sprites over it make a few areas, not one per tile they cross.
void GatherNear(std::vector<PixelArea>* areas) {
  for (size_t i = 0; i < areas->size(); ++i)
    for (size_t j = i + 1; j < areas->size(); ++j) {
      const PixelArea a = (*areas)[i], b = (*areas)[j], u = Union(a, b);
      if (int64_t(u.w) * u.h > int64_t(a.w) * a.h + int64_t(b.w) * b.h + kSparePixels) continue;
      (*areas)[j] = areas->back();
      areas->pop_back();
      (*areas)[i] = areas->back();
      areas->pop_back();
      // The box may meet others: joined with them it keeps the rectangles apart.
      Join(u, areas);
      i = size_t(-1);
      break;
    }
}

// Where `now` holds the operations of `before` in the same places, some changed in colour or content:
// their areas into scratch->inPlaceJoined, those of a line only where it shows (with `sources`), and
// true. False where the lists differ otherwise.
bool ChangedInPlace(const OpList& before, const OpList& now, AreaScratch* scratch, const Surface* sources) {
  const std::span<const Op> a = before.Ops();
  const std::span<const Op> b = now.Ops();
  if (a.size() != b.size()) return false;
  std::vector<OpCover>& covers = scratch->covers;
  covers.clear();
  for (size_t i = 0; i < b.size(); ++i) {
    const bool same = now.Same(b[i], before, a[i]);
    OpCover cover{.place = OpPlace::Of(b[i]), .changed = !same};
    if (!same && !(cover.place == OpPlace::Of(a[i]))) return false;
    cover.inkOnly =
        !same && b[i].kind == Op::Kind::kText && b[i].back == a[i].back && now.Text(b[i]) == before.Text(a[i]);
    if (same && b[i].kind == Op::Kind::kBlit) {
      cover.stamp = b[i].stamp;
      cover.key = b[i].key;
    }
    covers.push_back(cover);
  }
  // A text in a new colour changes only its ink, which its words decide: worked out anew each time.
  scratch->inkAreas.clear();
  for (size_t i = 0; i < b.size(); ++i) {
    if (!covers[i].inkOnly) continue;
    const Op& text = b[i];
    PixelArea ink;
    const int64_t x = text.x, y = text.y;
    const PixelArea area = drawing::TextInk(now.Text(text), &ink)
                               ? Clipped(x + ink.x, y + ink.y, x + ink.x + ink.w, y + ink.y + ink.h, text.bounds)
                               : text.bounds;
    if (!area.Empty()) scratch->inkAreas.push_back(area);
  }
  // The covers hold all that the rest depends on: the same covers, the same areas.
  if (scratch->coversKnown && covers == scratch->lastCovers) return true;
  std::vector<PixelArea>& pieces = scratch->pieces;
  pieces.clear();
  scratch->inPlaceTight = sources != nullptr;
  for (size_t i = 0; i < b.size(); ++i) {
    if (!covers[i].changed || covers[i].inkOnly) continue;
    if (sources && b[i].kind == Op::Kind::kLine) {
      AddShownLineAreas(b, i, covers, sources, scratch->mask, &pieces);
    } else {
      AddPlaceAreas(covers[i].place, &pieces);
      scratch->inPlaceTight = false;
    }
  }
  scratch->inPlaceJoined.clear();
  for (const PixelArea& piece : pieces) Join(piece, &scratch->inPlaceJoined);
  // Areas worked out without the sprites are all of each line, and are not kept for the covers.
  scratch->coversKnown = sources != nullptr;
  if (scratch->coversKnown) {
    GatherNear(&scratch->inPlaceJoined);
    scratch->lastCovers.swap(covers);
  }
  return true;
}

// The areas of the operations not shared by the lists, matched in order, into scratch->joined.
void ChangedByMatching(const OpList& before, const OpList& now, AreaScratch* scratch) {
  const std::span<const Op> a = before.Ops();
  const std::span<const Op> b = now.Ops();
  size_t head = 0;
  while (head < a.size() && head < b.size() && now.Same(b[head], before, a[head])) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         now.Same(b[b.size() - 1 - tail], before, a[a.size() - 1 - tail]))
    ++tail;
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;
  // Between the shared head and tail: the longest common subsequence, so that an operation added or
  // left out does not make all those after it count as changed.
  // Plain pointers into the working memory: the checked subscripts of a build with the standard
  // library's assertions would cost more than the matching itself.
  scratch->keptBefore.assign(n, 0);
  scratch->keptNow.assign(m, 0);
  uint8_t* const keptA = scratch->keptBefore.data();
  uint8_t* const keptB = scratch->keptNow.data();
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kMatchCells) {
    scratch->lengths.assign((n + 1) * (m + 1), 0);
    uint16_t* const len = scratch->lengths.data();
    const auto at = [&](size_t i, size_t j) -> uint16_t& { return len[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        at(i, j) = now.Same(b[head + j], before, a[head + i]) ? uint16_t(at(i + 1, j + 1) + 1)
                                                              : std::max(at(i + 1, j), at(i, j + 1));
    for (size_t i = 0, j = 0; i < n && j < m;) {
      if (now.Same(b[head + j], before, a[head + i])) {
        keptA[i++] = 1;
        keptB[j++] = 1;
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  // An operation that changed only its colour or content writes where it wrote before: its place is
  // handed on once.
  const auto samePlace = [&](const Op& old) {
    for (size_t j = 0; j < m; ++j)
      if (!keptB[j] && OpPlace::Of(b[head + j]) == OpPlace::Of(old)) return true;
    return false;
  };
  // The places of the operations whose pixels count as changed. At rest a frame changes the same
  // operations as the one before (a marker and a text in a new colour): the same places give the
  // same areas, and those of the last frame are taken again instead of joining every piece anew.
  std::vector<OpPlace>& places = scratch->places;
  places.clear();
  for (size_t i = 0; i < n; ++i)
    if (!keptA[i] && !samePlace(a[head + i])) places.push_back(OpPlace::Of(a[head + i]));
  for (size_t j = 0; j < m; ++j)
    if (!keptB[j]) places.push_back(OpPlace::Of(b[head + j]));
  if (places != scratch->lastPlaces) {
    std::vector<PixelArea>& pieces = scratch->pieces;
    pieces.clear();
    for (const OpPlace& place : places) AddPlaceAreas(place, &pieces);
    scratch->joined.clear();
    for (const PixelArea& piece : pieces) Join(piece, &scratch->joined);
    scratch->lastPlaces.swap(places);
  }
}

}  // namespace

void ChangedAreas(const OpList& before, const OpList& now, int32_t width, int32_t height, std::vector<PixelArea>* out,
                  AreaScratch* scratch, const Surface* sources) {
  const bool fresh = out->empty();
  const bool inPlace = ChangedInPlace(before, now, scratch, sources);
  if (!inPlace) ChangedByMatching(before, now, scratch);
  const std::vector<PixelArea>& joined = inPlace ? scratch->inPlaceJoined : scratch->joined;
  if (out->empty()) out->assign(joined.begin(), joined.end());
  else
    for (const PixelArea& area : joined) Join(area, out);
  if (inPlace)
    for (const PixelArea& area : scratch->inkAreas) Join(area, out);
  Bound(width, height, out);
  // Joined with areas the caller had, or bounded to the whole frame, they hold more.
  const bool whole = out->size() == 1 && out->front() == PixelArea{0, 0, width, height};
  scratch->tight = fresh && inPlace && scratch->inPlaceTight && !whole;
}

}  // namespace frame_record
