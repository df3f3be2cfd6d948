// The few same-sized buffers a window's picture is handed to the display from in turn: which one the
// next picture is drawn into, and what each lacks of the newest picture, so that a buffer the display
// gives back is brought up to date by copying only those areas. A picture drawn while the display
// holds every buffer goes into memory of its own first and into a buffer when it is handed over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/platform/sdl/screen_area.h"

namespace present {

// One buffer's memory, made and freed by the owner of the set (shared memory with a compositor, say):
// width x height XRGB8888 pixels, rows `width` apart.
struct PictureBuffer {
  virtual ~PictureBuffer() = default;
  // What the memory holds is needed no more: where it can, it gives its pages back.
  virtual void Forget() {}
  uint32_t* pixels = nullptr;
  bool held = false;  // handed to the display and not yet given back; the owner clears it
};

class PictureBuffers {
 public:
  // Two buffers serve a display that gives the one shown before back when it takes a new one. Where
  // it still holds both when a picture is due, the one not shown is let go (the display may keep its
  // memory as long as it likes) and made anew, which costs a copy of the whole picture; where that was
  // needed kRenewals times within kSpareTakes takes (about two seconds of frames), a third is made
  // instead, which goes again once it has not been drawn into for as many takes.
  static constexpr size_t kUsual = 2, kMost = 3;
  static constexpr int kSpareTakes = 120;
  static constexpr size_t kRenewals = 4;
  // Beyond this many rectangles a buffer's missing part is kept as their bounding box.
  static constexpr size_t kMaxLacks = 16;
  // The memory a picture is first drawn into gives its pages back once the rows drawn into it since the
  // last time are more than this share of its height (one in kStagedShareKept): at rest the same few
  // rows are drawn again and again, and keep their pages.
  static constexpr size_t kStagedShareKept = 16;

  class Maker {
   public:
    virtual ~Maker() = default;
    // A new buffer of the set's size; null if there is no memory for one.
    virtual std::unique_ptr<PictureBuffer> MakeBuffer() = 0;
    // Memory of the set's size that is never handed to the display, for pictures drawn while it holds
    // every buffer; null if there is none.
    virtual std::unique_ptr<PictureBuffer> MakeStaging() = 0;
  };

  explicit PictureBuffers(Maker* maker) : maker_(maker) {}

  // Buffers of width x height from now on; those of the old size are handed back, for the owner to free
  // once the display no longer needs them.
  std::vector<std::unique_ptr<PictureBuffer>> Resize(int width, int height);

  enum class Take { kTaken, kNoneFree, kNoMemory };
  // What a take may do when the display holds the usual buffers: nothing, or whatever it takes short of
  // waiting (a free third, the one not shown made anew, a new third).
  enum class Room { kUsual, kAny };
  // Makes a buffer the display does not hold the newest one, holding the newest picture: the newest
  // itself while it is not held, else a free usual one brought up to date, else a new one while there
  // are fewer than the usual two, else what `room` allows.
  Take TakeFree(Room room);
  // Whether a buffer that a take in `room` may use is there and not held.
  bool HasFree(Room room) const;
  // The buffer to draw into (after a take): the newest; null before the first.
  PictureBuffer* Newest() const { return newest_ < 0 ? nullptr : slots_[size_t(newest_)].buffer.get(); }
  // Where the next picture is drawn: the newest buffer while the display does not hold it, else a free
  // one of the usual ones brought up to date, else memory of the set's own, whose drawn areas Unstage
  // copies into a buffer when the picture is handed over. Null if there is no memory.
  uint32_t* DrawTarget();
  // Whether the picture drawn last went into the set's own memory.
  bool Staged() const { return staged_; }
  // After a picture was drawn into the set's own memory: takes a buffer as TakeFree does and copies the
  // drawn `areas` into it; unless taken, the picture stays where it is.
  Take Unstage(const std::vector<Area>& areas, Room room);
  // The newest buffer goes to the display with `areas` drawn: it is held, and the others lack them.
  void Handed(const std::vector<Area>& areas);
  // How many buffers there are now.
  size_t Count() const;

 private:
  struct Slot {
    std::unique_ptr<PictureBuffer> buffer;
    bool lacksAll = false;
    std::vector<Area> lacks;
    int idleTakes = 0;  // takes since it was last drawn into
    void Lack(const Area& a);
  };
  int Pick(size_t from, size_t to) const;
  int MakeIn(size_t from, size_t to, Take* failed);
  void BringUpToDate(Slot* to) const;
  void LetSparesGo();
  void NoteStagedRows(const Area& a);

  Maker* maker_;
  int width_ = 0, height_ = 0;
  std::array<Slot, kMost> slots_;
  int newest_ = -1;  // the slot with the newest picture
  int64_t takes_ = 0;
  // The takes at which the last kRenewals buffers were made anew, the oldest first.
  std::array<int64_t, kRenewals> renewedAt_ = MakeRenewedAt();
  static std::array<int64_t, kRenewals> MakeRenewedAt() {
    std::array<int64_t, kRenewals> a;
    a.fill(-kSpareTakes);
    return a;
  }
  std::unique_ptr<PictureBuffer> staging_;
  bool staged_ = false;
  std::vector<bool> stagedRows_;  // the rows of the staging memory drawn since it last gave its pages back
  size_t stagedRowCount_ = 0;
};

}  // namespace present
