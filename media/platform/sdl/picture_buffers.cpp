// The window's picture buffers in turn: a free one is brought up to the newest picture by copying what
// it lacks; where the display holds both, the one it does not show is made anew, or, where that was
// needed often lately, the pictures wait in memory of the set's own, and only where many waited in a
// row is a third made, which goes again once it is no longer drawn into.
#include "media/platform/sdl/picture_buffers.h"

#include <algorithm>
#include <cstring>

namespace present {

namespace {

// Adds `a` to `areas`, which beyond kMaxLacks rectangles become their bounding box.
void AddArea(std::vector<Area>* areas, const Area& a) {
  if (a.Empty()) return;
  areas->push_back(a);
  if (areas->size() <= PictureBuffers::kMaxLacks) return;
  Area box = areas->front();
  for (const Area& l : *areas) {
    const int right = std::max(box.x + box.w, l.x + l.w), bottom = std::max(box.y + box.h, l.y + l.h);
    box.x = std::min(box.x, l.x);
    box.y = std::min(box.y, l.y);
    box.w = right - box.x;
    box.h = bottom - box.y;
  }
  areas->assign(1, box);
}

// Copies area `a` of `from` into `to`, both pictures with rows `width` pixels apart.
void CopyArea(const uint32_t* from, const Area& a, int width, uint32_t* to) {
  for (int y = a.y; y < a.y + a.h; ++y) {
    const size_t at = size_t(y) * size_t(width) + size_t(a.x);
    std::memcpy(to + at, from + at, size_t(a.w) * sizeof(uint32_t));
  }
}

}  // namespace

std::vector<std::unique_ptr<PictureBuffer>> PictureBuffers::Resize(int width, int height) {
  std::vector<std::unique_ptr<PictureBuffer>> old;
  for (Slot& s : slots_) {
    if (s.buffer) old.push_back(std::move(s.buffer));
    s = Slot{};
  }
  newest_ = -1;
  staging_.reset();
  staged_ = false;
  waiting_.clear();
  deferredInARow_ = 0;
  stagedRows_.assign(size_t(std::max(0, height)), false);
  stagedRowCount_ = 0;
  width_ = width;
  height_ = height;
  return old;
}

size_t PictureBuffers::Count() const {
  return size_t(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.buffer != nullptr; }));
}

bool PictureBuffers::HasFree(Room room) const { return Pick(0, room == Room::kAny ? kMost : kUsual) >= 0; }

int PictureBuffers::Pick(size_t from, size_t to) const {
  for (size_t i = from; i < to; ++i)
    if (slots_[i].buffer && !slots_[i].buffer->held) return int(i);
  return -1;
}

// A new buffer in the first empty slot from `from` to before `to`; -1 if none is empty, or with
// `failed` set if there is no memory.
int PictureBuffers::MakeIn(size_t from, size_t to, Take* failed) {
  for (size_t i = from; i < to; ++i) {
    if (slots_[i].buffer) continue;
    slots_[i].buffer = maker_->MakeBuffer();
    if (!slots_[i].buffer) {
      *failed = Take::kNoMemory;
      return -1;
    }
    // New memory holds nothing of the picture.
    slots_[i].lacksAll = newest_ >= 0;
    slots_[i].lacks.clear();
    return int(i);
  }
  return -1;
}

PictureBuffers::Take PictureBuffers::TakeFree(Room room) {
  if (newest_ >= 0 && !slots_[size_t(newest_)].buffer->held) return Take::kTaken;
  Take failed = Take::kNoneFree;
  int pick = Pick(0, kUsual);
  if (pick < 0) pick = MakeIn(0, kUsual, &failed);
  if (pick < 0 && failed == Take::kNoneFree && room == Room::kAny) {
    pick = Pick(kUsual, kMost);
    if (pick < 0 && takes_ - renewedAt_.front() >= kSpareTakes) {
      // The usual buffer the display holds but does not show is let go and made anew.
      for (size_t i = 0; i < kUsual && pick < 0; ++i)
        if (int(i) != newest_) {
          slots_[i] = Slot{};
          pick = MakeIn(i, i + 1, &failed);
        }
      if (pick >= 0) {
        std::rotate(renewedAt_.begin(), renewedAt_.begin() + 1, renewedAt_.end());
        renewedAt_.back() = takes_;
      }
    }
    if (pick < 0 && failed == Take::kNoneFree && deferredInARow_ >= kDeferrals)
      pick = MakeIn(kUsual, kMost, &failed);
  }
  if (pick < 0) return failed;
  Slot& to = slots_[size_t(pick)];
  if (newest_ >= 0 && pick != newest_) BringUpToDate(&to);
  to.lacks.clear();
  to.lacksAll = false;
  for (Slot& s : slots_) ++s.idleTakes;
  to.idleTakes = 0;
  ++takes_;
  newest_ = pick;
  LetSparesGo();
  return Take::kTaken;
}

uint32_t* PictureBuffers::DrawTarget() {
  staged_ = false;
  if (waiting_.empty()) {
    const Take taken = TakeFree(Room::kUsual);
    if (taken == Take::kTaken) return Newest()->pixels;
    if (taken == Take::kNoMemory) return nullptr;
  }
  if (!staging_) staging_ = maker_->MakeStaging();
  if (!staging_) return nullptr;
  staged_ = true;
  return staging_->pixels;
}

void PictureBuffers::Defer(const std::vector<Area>& areas) {
  if (!staged_) return;
  // Each as drawn: the set's own memory holds the picture only inside them, so no box around them may
  // stand in for them.
  waiting_.insert(waiting_.end(), areas.begin(), areas.end());
  ++deferredInARow_;
}

PictureBuffers::Take PictureBuffers::Unstage(const std::vector<Area>& areas, Room room) {
  unstaged_ = areas;
  if (!staged_) return Take::kTaken;
  const Take taken = TakeFree(room);
  if (taken != Take::kTaken) return taken;
  unstaged_.insert(unstaged_.end(), waiting_.begin(), waiting_.end());
  waiting_.clear();
  deferredInARow_ = 0;
  uint32_t* to = Newest()->pixels;
  for (const Area& a : unstaged_) {
    CopyArea(staging_->pixels, a, width_, to);
    NoteStagedRows(a);
  }
  staged_ = false;
  if (stagedRowCount_ * kStagedShareKept > size_t(height_)) {
    staging_->Forget();
    std::fill(stagedRows_.begin(), stagedRows_.end(), false);
    stagedRowCount_ = 0;
  }
  return Take::kTaken;
}

void PictureBuffers::NoteStagedRows(const Area& a) {
  for (int y = std::max(0, a.y); y < a.y + a.h && size_t(y) < stagedRows_.size(); ++y)
    if (!stagedRows_[size_t(y)]) {
      stagedRows_[size_t(y)] = true;
      ++stagedRowCount_;
    }
}

void PictureBuffers::Handed(const std::vector<Area>& areas) {
  if (newest_ < 0) return;
  for (size_t i = 0; i < kMost; ++i)
    if (slots_[i].buffer && int(i) != newest_)
      if (!slots_[i].lacksAll)
        for (const Area& a : areas) AddArea(&slots_[i].lacks, a);
  slots_[size_t(newest_)].buffer->held = true;
}

void PictureBuffers::BringUpToDate(Slot* to) const {
  const uint32_t* from = slots_[size_t(newest_)].buffer->pixels;
  uint32_t* pixels = to->buffer->pixels;
  if (to->lacksAll) {
    std::memcpy(pixels, from, size_t(width_) * size_t(height_) * sizeof(uint32_t));
    return;
  }
  for (const Area& a : to->lacks) CopyArea(from, a, width_, pixels);
}

void PictureBuffers::LetSparesGo() {
  for (size_t i = kUsual; i < kMost; ++i) {
    Slot& s = slots_[i];
    if (s.buffer && !s.buffer->held && int(i) != newest_ && s.idleTakes >= kSpareTakes) s = Slot{};
  }
}

}  // namespace present
