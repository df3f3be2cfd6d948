// The record of a frame's drawing on the back buffer: the operations that made it, in order, so that two
// frames can be compared by what was drawn instead of by their pixels, and a part of one drawn again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/pixel_mask.h"
#include "media/surface.h"

namespace frame_record {

// One operation that writes the back buffer. Each pixel of a frame is what the last operation covering
// it wrote, whatever lay below (no operation reads the pixels it covers), so a list drawn again over
// its own result changes nothing.
struct Op {
  enum class Kind : uint8_t { kClear, kBlit, kLine, kText, kBufferEnd };
  Kind kind = Kind::kClear;
  // Blits and buffer ends: the surface copied (only while the frame is being recorded: the surface may
  // be gone later) and what it showed then. Its stamp, not its address, tells one content from another.
  const Surface* source = nullptr;
  uint64_t stamp = 0;
  uint16_t key = 0;                // blits: the colour key
  int64_t x = 0, y = 0;            // blits and texts: the top left; lines: the start
  int64_t dx = 0, dy = 0;          // lines
  uint32_t colour = 0;             // clears and lines: RGB565; texts: the text colour 0x00BBGGRR
  uint32_t back = 0;               // texts: the box colour 0x00BBGGRR
  uint32_t textAt = 0, textSize = 0;  // texts: where in the list's text store
  PixelArea bounds;                // every pixel it may write, inside the frame
};

// The operations of one frame, in order, with the texts they draw.
class OpList {
 public:
  void Clear() {
    ops_.clear();
    texts_.clear();
  }
  bool Empty() const { return ops_.empty(); }
  const std::vector<Op>& Ops() const { return ops_; }
  // Appends `op`; a text's characters are kept by the list.
  const Op& Add(Op op, std::string_view text = {});
  std::string_view Text(const Op& op) const { return std::string_view(texts_).substr(op.textAt, op.textSize); }
  // Whether op a of this list writes the same pixels as op b of `other`.
  bool Same(const Op& a, const OpList& other, const Op& b) const;
  // Whether an operation still to be drawn copies `s`.
  bool Reads(const Surface& s) const;
  void Swap(OpList& other) {
    ops_.swap(other.ops_);
    texts_.swap(other.texts_);
  }

 private:
  std::vector<Op> ops_;
  std::string texts_;
};

// Fills what of `clip` lies on `target` with `colour`.
void FillArea(Surface& target, uint16_t colour, const PixelArea& clip);
// Copies the whole of `src` onto the whole of `dst`, stretched where their sizes differ, inside `clip`.
void StretchArea(const Surface& src, Surface& dst, const PixelArea& clip);

// Draws `op` of `list` onto `target`, only inside `clip`.
void DrawOp(const OpList& list, const Op& op, Surface& target, const PixelArea& clip);
// The same for an operation of no list; `text` is what a text operation draws.
void DrawOp(const Op& op, std::string_view text, Surface& target, const PixelArea& clip);
// Draws every operation of `list`, in order, inside `clip`.
void DrawList(const OpList& list, Surface& target, const PixelArea& clip);
// Draws `list` inside each of `areas`, which do not overlap, in one pass over its operations: each
// pixel of them ends as DrawList inside that area alone leaves it.
void DrawListIn(const OpList& list, Surface& target, std::span<const PixelArea> areas);

// Where an operation writes, whatever it writes there: all that decides the areas it changes.
struct OpPlace {
  Op::Kind kind = Op::Kind::kClear;
  PixelArea bounds;
  int64_t x = 0, y = 0, dx = 0, dy = 0;
  static OpPlace Of(const Op& op) { return {op.kind, op.bounds, op.x, op.y, op.dx, op.dy}; }
  friend bool operator==(const OpPlace&, const OpPlace&) = default;
};

// What of an operation decides which pixels of those below it stay showing: its place, and for a blit
// that matched the last frame's the sprite's content and key. For one that did not, `changed`, and
// `inkOnly` for a text that changed only its colour.
struct OpCover {
  OpPlace place;
  uint64_t stamp = 0;
  uint16_t key = 0;
  bool changed = false;
  bool inkOnly = false;
  friend bool operator==(const OpCover&, const OpCover&) = default;
};

// Working memory of ChangedAreas, kept from frame to frame so that a frame at rest allocates nothing,
// with the places of the last call's changed operations and the areas they made, and for lists that
// changed only in place, the covers of the last list whose shown line pixels were worked out and the
// areas they made.
struct AreaScratch {
  std::vector<uint16_t> lengths;
  std::vector<uint8_t> keptBefore, keptNow;
  std::vector<OpPlace> places, lastPlaces;
  std::vector<PixelArea> pieces, joined;
  std::vector<OpCover> covers, lastCovers;
  bool coversKnown = false;
  std::vector<PixelArea> inPlaceJoined, inkAreas;
  bool inPlaceTight = false;  // inPlaceJoined holds only the shown pixels of lines in new colours
  PixelMask mask;
  // The last call's areas hold next to only pixels that change: those of lines in new colours that
  // show, and the ink of texts in new colours.
  bool tight = false;
};

// The areas of a width x height frame outside which a frame drawn by `now` over the result of `before`
// equals that result: where the operations that the two lists do not share (in order) write, joined
// where they overlap into rectangles that do not overlap. Appended to `out`.
// Where the lists hold the same operations in the same places and a line only changed its colour (the
// selection marker at rest), only the pixels of that line that the later operations leave showing can
// change, and of a text in a new colour only its ink's. With `sources` (the frame `now` is drawn onto,
// whose operations' sprites may be read: it is not drawn yet) those are worked out and the line hands
// on only their areas. Without it, or where the lists differ otherwise, a line hands on bands of all
// its pixels.
void ChangedAreas(const OpList& before, const OpList& now, int32_t width, int32_t height, std::vector<PixelArea>* out,
                  AreaScratch* scratch, const Surface* sources = nullptr);
void ChangedAreas(const OpList& before, const OpList& now, int32_t width, int32_t height, std::vector<PixelArea>* out);

// Adds `a` to `areas`, joining every rectangle it overlaps, so that they stay apart; when
// they grow many, or cover most of the frame, they become the one rectangle of the frame.
void AddArea(const PixelArea& a, int32_t width, int32_t height, std::vector<PixelArea>* areas);

}  // namespace frame_record
