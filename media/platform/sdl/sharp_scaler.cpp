// The sharp scaler: each frame row of an area widened once, its columns gathered, then blended in
// loops the compiler vectorises.
#include "media/platform/sdl/sharp_scaler.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

namespace present {
namespace {

// One byte of a colour: a weighted by share/256 plus b by the rest, rounded; a share of 256 gives a
// exactly. In 16 bits (a - b) share + 256 b wraps on the way, but the sum it stands for, a share + b
// (256 - share) + 128, is at most 255 * 256 + 128 and comes out right: the form a vector loop wants.
inline uint8_t Blend(uint8_t a, uint8_t b, uint16_t share) {
  return uint8_t(uint16_t(uint16_t(uint16_t(a - b) * share) + uint16_t(b << 8) + 128) >> 8);
}

// Rows are scaled in blocks of this many columns, into scratch with room for a block past the picture:
// a vector loop of a fixed count has no scalar tail, which for the few columns of an area at rest
// would cost more than the block.
constexpr size_t kBlock = 8;

// One block of colours, each from a pair of colours side by side (its own frame pixel, then the
// next), blended by their shares of its bytes.
inline void BlendPairs(const uint8_t* __restrict pairs, const uint16_t* __restrict shares, uint8_t* __restrict out) {
  for (size_t k = 0; k < kBlock; ++k)
    for (size_t c = 0; c < 4; ++c) out[4 * k + c] = Blend(pairs[8 * k + c], pairs[8 * k + 4 + c], shares[4 * k + c]);
}

// 32 bytes of `a` and `b` blended into `out`, all by one share.
inline void BlendBlock(const uint8_t* __restrict a, const uint8_t* __restrict b, uint16_t share,
                       uint8_t* __restrict out) {
  for (size_t j = 0; j < 32; ++j) out[j] = Blend(a[j], b[j], share);
}

// n bytes of `a` and `b` blended into `out` (a screen row: nothing past it may be written), all by
// one share. The last block overlaps the one before rather than ending in a scalar tail.
__attribute__((target_clones("avx2", "default"))) void BlendBytes(const uint8_t* a, const uint8_t* b, uint16_t share,
                                                                   size_t n, uint8_t* out) {
  if (n < 32) {
    for (size_t j = 0; j < n; ++j) out[j] = Blend(a[j], b[j], share);
    return;
  }
  for (size_t j = 0; j + 32 <= n; j += 32) BlendBlock(a + j, b + j, share, out + j);
  if (n % 32 != 0) BlendBlock(a + n - 32, b + n - 32, share, out + n - 32);
}

// The frame pixels of row `src` (width frameW) that n screen columns from index[0] to index[n - 1]
// start in, widened once into `wide`, and the one after them that their last seam may blend in; past
// the frame's edge a zero, which only a share of 256 meets. The result is indexed by frame column.
inline uint32_t* WidenColumns(const uint16_t* src, int frameW, const int32_t* index, size_t n, uint32_t* wide) {
  const int first = index[0], end = std::min(index[n - 1] + 2, frameW);
  wide -= first;
  for (int i = first; i < end; ++i) wide[i] = Rgb565ToXrgb(src[i]);
  wide[end] = 0;
  return wide;
}

// One row of n screen columns from the frame row `src` (width frameW): column k starts in frame
// pixel index[k] and blends in the next by the shares of its bytes. `wide` and `pairs` are scratch;
// `index`, `shares` and `out` reach a block further, and what lands there is not used.
__attribute__((target_clones("avx2", "default"))) void ScalePixels(const uint16_t* src, int frameW,
                                                                    const int32_t* index, const uint16_t* shares,
                                                                    size_t n, uint32_t* wide, uint64_t* pairs,
                                                                    uint32_t* out) {
  wide = WidenColumns(src, frameW, index, n, wide);
  const size_t blocks = (n + kBlock - 1) / kBlock;
  // A gather, which no vector loop does cheaply: unrolled by the block, three instructions a column.
#pragma GCC unroll 8
  for (size_t k = 0; k < blocks * kBlock; ++k) std::memcpy(pairs + k, wide + index[k], sizeof(uint64_t));
  for (size_t k = 0; k < blocks; ++k)
    BlendPairs(reinterpret_cast<const uint8_t*>(pairs + k * kBlock), shares + k * kBlock * 4,
               reinterpret_cast<uint8_t*>(out + k * kBlock));
}

// n frame pixels widened into n screen pixels, as a scale of 1 shows them.
__attribute__((target_clones("avx2", "default"))) void WidenPixels(const uint16_t* src, size_t n, uint32_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = Rgb565ToXrgb(src[i]);
}

// Blend of 32 bytes in AVX2: widened to 16 bits, the first 16 by the shares in `low`, the others by
// those in `high`, computed as Blend computes it (16-bit products and sums wrap alike).
__attribute__((target("avx2"))) inline __m256i Blend32(__m256i a, __m256i b, __m256i low, __m256i high) {
  __m256i half[2];
  for (int h = 0; h < 2; ++h) {
    const __m256i a16 = _mm256_cvtepu8_epi16(h ? _mm256_extracti128_si256(a, 1) : _mm256_castsi256_si128(a));
    const __m256i b16 = _mm256_cvtepu8_epi16(h ? _mm256_extracti128_si256(b, 1) : _mm256_castsi256_si128(b));
    const __m256i product = _mm256_mullo_epi16(_mm256_sub_epi16(a16, b16), h ? high : low);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(product, _mm256_slli_epi16(b16, 8)), _mm256_set1_epi16(128));
    half[h] = _mm256_srli_epi16(sum, 8);
  }
  // The pack interleaves the halves' 128-bit lanes; the permutation puts them back in order.
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(half[0], half[1]), 0xD8);
}

// ScalePixels with AVX2's gathers: eight columns' two frame pixels fetched in two instructions and
// blended by Blend32; the same colours in a third of the instructions.
__attribute__((target("avx2"))) void ScalePixelsGathered(const uint16_t* src, int frameW, const int32_t* index,
                                                         const uint16_t* shares, size_t n, uint32_t* wide,
                                                         uint32_t* out) {
  const int* base = reinterpret_cast<const int*>(WidenColumns(src, frameW, index, n, wide));
  for (size_t k = 0; k < n; k += kBlock) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + k));
    const __m256i a = _mm256_i32gather_epi32(base, at, 4), b = _mm256_i32gather_epi32(base + 1, at, 4);
    const auto* share = reinterpret_cast<const __m256i*>(shares + 4 * k);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        Blend32(a, b, _mm256_loadu_si256(share), _mm256_loadu_si256(share + 1)));
  }
}

}  // namespace

void SharpScaler::MakeAxis(int frameN, int pictureN, int64_t num, int64_t den, std::vector<Tap>* taps,
                           std::vector<Span>* spans) {
  // In units of 1/den of a screen pixel, screen pixel j spans [j den, (j+1) den) and frame pixel i
  // spans [i num, (i+1) num).
  taps->assign(size_t(pictureN), Tap{});
  for (int j = 0; j < pictureN; ++j) {
    Tap& t = (*taps)[size_t(j)];
    t.index = int((j * den) / num);
    const int64_t covered = std::min((j + 1) * den, (t.index + 1) * num) - j * den;
    t.weight = uint32_t((covered * 256 + den / 2) / den);
    if (t.index + 1 >= frameN) t.weight = 256;
    if (t.weight == 0) {
      ++t.index;
      t.weight = 256;
    }
  }
  spans->assign(size_t(frameN), Span{INT_MAX, INT_MIN});
  auto touch = [&](int i, int j) {
    Span& s = (*spans)[size_t(i)];
    s.first = std::min(s.first, j);
    s.end = std::max(s.end, j + 1);
  };
  for (int j = 0; j < pictureN; ++j) {
    const Tap& t = (*taps)[size_t(j)];
    touch(t.index, j);
    if (t.weight < 256) touch(t.index + 1, j);
  }
}

void SharpScaler::MakeFootprints(int frameN, int pictureN, int64_t num, int64_t den, Footprints* out,
                                 std::vector<Span>* spans) {
  // In the units of MakeAxis, screen pixel j spans [j den, (j+1) den) and frame pixel i spans
  // [i num, (i+1) num); their overlap is i's weight in j, and the weights of j add up to den.
  out->first.assign(size_t(pictureN), 0);
  out->count.assign(size_t(pictureN), 0);
  out->at.assign(size_t(pictureN), 0);
  out->weights.clear();
  out->whole = uint32_t(den);
  spans->assign(size_t(frameN), Span{INT_MAX, INT_MIN});
  for (int j = 0; j < pictureN; ++j) {
    const int64_t begin = j * den, end = (j + 1) * den;
    const int first = int(begin / num);
    out->first[size_t(j)] = first;
    out->at[size_t(j)] = int(out->weights.size());
    for (int i = first; i < frameN && i * num < end; ++i) {
      const int64_t overlap = std::min(end, (i + 1) * num) - std::max(begin, i * num);
      out->weights.push_back(uint32_t(overlap));
      ++out->count[size_t(j)];
      Span& s = (*spans)[size_t(i)];
      s.first = std::min(s.first, j);
      s.end = std::max(s.end, j + 1);
    }
  }
  // The last frame pixels can lie past the picture's last whole screen pixel; they get an empty span
  // at the end, so that spans stay in order.
  int lastEnd = 0;
  for (Span& s : *spans) {
    if (s.first > s.end) s.first = s.end = lastEnd;
    lastEnd = s.end;
  }
}

void SharpScaler::Configure(int frameW, int frameH, int screenW, int screenH) {
  frameW_ = std::max(frameW, 1);
  frameH_ = std::max(frameH, 1);
  screenW = std::max(screenW, 1);
  screenH = std::max(screenH, 1);
  // The scale num/den is the smaller of the two sides' ratios, kept exact.
  int64_t num = screenW, den = frameW_;
  if (int64_t(screenW) * frameH_ > int64_t(screenH) * frameW_) {
    num = screenH;
    den = frameH_;
  }
  picture_.w = std::max(1, int(frameW_ * num / den));
  picture_.h = std::max(1, int(frameH_ * num / den));
  picture_.x = (screenW - picture_.w) / 2;
  picture_.y = (screenH - picture_.h) / 2;
  averaged_ = num < den;
  if (averaged_) {
    const int64_t common = std::gcd(num, den);
    MakeFootprints(frameW_, picture_.w, num / common, den / common, &columnFeet_, &columnSpans_);
    MakeFootprints(frameH_, picture_.h, num / common, den / common, &rowFeet_, &rowSpans_);
    columns_.clear();
    rows_.clear();
  } else {
    MakeAxis(frameW_, picture_.w, num, den, &columns_, &columnSpans_);
    MakeAxis(frameH_, picture_.h, num, den, &rows_, &rowSpans_);
  }
  rowA_.assign(size_t(picture_.w) + kBlock, 0);
  rowB_.assign(size_t(picture_.w) + kBlock, 0);
  // A block past the last column: the last column's frame pixel, whole.
  columnIndex_.assign(columns_.size() + kBlock, columns_.empty() ? 0 : columns_.back().index);
  byteShares_.assign((columns_.size() + kBlock) * 4, 256);
  for (size_t k = 0; k < columns_.size(); ++k) {
    columnIndex_[k] = columns_[k].index;
    std::fill_n(byteShares_.begin() + ptrdiff_t(k * 4), 4, uint16_t(columns_[k].weight));
  }
  wide_.assign(size_t(frameW_) + 2, 0);
  pairs_.assign(size_t(picture_.w) + kBlock, 0);
}

Area SharpScaler::ScreenAreaOf(const Area& frameArea) const {
  const int x0 = std::clamp(frameArea.x, 0, frameW_ - 1), y0 = std::clamp(frameArea.y, 0, frameH_ - 1);
  const int x1 = std::clamp(frameArea.x + frameArea.w, x0 + 1, frameW_);
  const int y1 = std::clamp(frameArea.y + frameArea.h, y0 + 1, frameH_);
  const int left = columnSpans_[size_t(x0)].first, right = columnSpans_[size_t(x1 - 1)].end;
  const int top = rowSpans_[size_t(y0)].first, bottom = rowSpans_[size_t(y1 - 1)].end;
  return {picture_.x + left, picture_.y + top, right - left, bottom - top};
}

void SharpScaler::ScaleRow(const uint16_t* frame, int y, const Area& screenArea, uint32_t* out) {
  const size_t c0 = size_t(screenArea.x - picture_.x);
  if (gathered_) {
    ScalePixelsGathered(frame + size_t(y) * size_t(frameW_), frameW_, columnIndex_.data() + c0,
                        byteShares_.data() + c0 * 4, size_t(screenArea.w), wide_.data(), out);
    return;
  }
  ScalePixels(frame + size_t(y) * size_t(frameW_), frameW_, columnIndex_.data() + c0, byteShares_.data() + c0 * 4,
              size_t(screenArea.w), wide_.data(), pairs_.data(), out);
}

void SharpScaler::Draw(const uint16_t* frame, const Area& screenArea, uint32_t* target, size_t pitch) {
  const int x0 = std::max(screenArea.x, picture_.x), y0 = std::max(screenArea.y, picture_.y);
  const int x1 = std::min(screenArea.x + screenArea.w, picture_.x + picture_.w);
  const int y1 = std::min(screenArea.y + screenArea.h, picture_.y + picture_.h);
  if (x0 >= x1 || y0 >= y1) return;
  const Area area{x0, y0, x1 - x0, y1 - y0};
  if (averaged_) {
    DrawAveraged(frame, area, target, pitch);
    return;
  }
  if (picture_.w == frameW_ && picture_.h == frameH_) {
    // At a scale of 1 every screen pixel is one frame pixel's colour: nothing to gather or blend.
    for (int sy = y0; sy < y1; ++sy)
      WidenPixels(frame + size_t(sy - picture_.y) * size_t(frameW_) + size_t(x0 - picture_.x), size_t(area.w),
                  reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) + size_t(sy) * pitch) + x0);
    return;
  }
  const size_t rowBytes = size_t(area.w) * sizeof(uint32_t);
  // rowA_ holds scaled frame row `inA`, rowB_ the one below it when a blended screen row needs it.
  int inA = -1, inB = -1;
  for (int sy = y0; sy < y1; ++sy) {
    const Tap& t = rows_[size_t(sy - picture_.y)];
    if (t.index != inA) {
      if (t.index == inB) {
        std::swap(rowA_, rowB_);
        std::swap(inA, inB);
      } else {
        ScaleRow(frame, t.index, area, rowA_.data());
        inA = t.index;
      }
    }
    uint32_t* dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) + size_t(sy) * pitch) + x0;
    if (t.weight == 256) {
      std::memcpy(dst, rowA_.data(), rowBytes);
      continue;
    }
    if (inB != t.index + 1) {
      ScaleRow(frame, t.index + 1, area, rowB_.data());
      inB = t.index + 1;
    }
    BlendBytes(reinterpret_cast<const uint8_t*>(rowA_.data()), reinterpret_cast<const uint8_t*>(rowB_.data()),
               uint16_t(t.weight), rowBytes, reinterpret_cast<uint8_t*>(dst));
  }
}

void SharpScaler::DrawAveraged(const uint16_t* frame, const Area& area, uint32_t* target, size_t pitch) {
  // Separable: a screen pixel's sum is, over its frame rows, the row's weight times the row's own
  // weighted sum over the pixel's frame columns. Both weights are whole units, so the sums are exact
  // and one rounding division per channel gives the average.
  const uint64_t whole = uint64_t(columnFeet_.whole) * rowFeet_.whole;
  sums_.assign(size_t(area.w) * 3, 0);
  for (int sy = area.y; sy < area.y + area.h; ++sy) {
    const size_t row = size_t(sy - picture_.y);
    std::fill(sums_.begin(), sums_.end(), uint64_t(0));
    for (int n = 0; n < rowFeet_.count[row]; ++n) {
      const uint64_t wy = rowFeet_.weights[size_t(rowFeet_.at[row] + n)];
      const uint16_t* src = frame + size_t(rowFeet_.first[row] + n) * size_t(frameW_);
      for (int k = 0; k < area.w; ++k) {
        const size_t column = size_t(area.x + k - picture_.x);
        const uint16_t* px = src + columnFeet_.first[column];
        const uint32_t* wx = columnFeet_.weights.data() + columnFeet_.at[column];
        uint64_t r = 0, g = 0, b = 0;
        for (int m = 0; m < columnFeet_.count[column]; ++m) {
          const uint32_t c = Rgb565ToXrgb(px[m]);
          r += uint64_t(wx[m]) * (c >> 16 & 0xFF);
          g += uint64_t(wx[m]) * (c >> 8 & 0xFF);
          b += uint64_t(wx[m]) * (c & 0xFF);
        }
        uint64_t* sum = sums_.data() + size_t(k) * 3;
        sum[0] += wy * r;
        sum[1] += wy * g;
        sum[2] += wy * b;
      }
    }
    uint32_t* dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) + size_t(sy) * pitch) + area.x;
    for (int k = 0; k < area.w; ++k) {
      const uint64_t* sum = sums_.data() + size_t(k) * 3;
      const auto average = [&](uint64_t v) { return uint32_t((v + whole / 2) / whole); };
      dst[k] = average(sum[0]) << 16 | average(sum[1]) << 8 | average(sum[2]);
    }
  }
}

}  // namespace present
