#include "raster/overdraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/texture_pages.h"
#include "display/framework.h"
#include "display/view_clip.h"
#include "raster/draw_list_walk.h"
#include "raster/lit_spans.h"
#include "raster/members8.h"
#include "raster/palette.h"
#include "raster/polygon_functions.h"
#include "raster/polygon_members.h"
#include "raster/scan_convert.h"
#include "raster/spans.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "raster/overdraw_avx2.h"
#define TARVEX_OVERDRAW_AVX2 1
#else
#define TARVEX_OVERDRAW_AVX2 0
#endif

namespace tarvex::raster {

CoverState Cover;
WalkCounts Counts;

namespace {

const bool kCoverAVX2 = ProcessorHasAVX2();
CullMode Mode = CullMode::WherePaying;
// Pixels left out: since the count was last taken, and in the walk being
// drawn.
u64 Culled = 0;

// Records whose corners span fewer rows or columns of the view, or a
// smaller box, are not marked.
constexpr s64 kMarkMinSide = 8, kMarkMinArea = 512;

// WherePaying: what a walk costs and saves, in pixels drawn: a pixel of a
// record left out saves one, of the ground under the records half of one; a
// span searched for its hidden pixels costs about 24, a record marked 256
// and a pixel marked a sixteenth. Where the records' searches cost more than
// they saved, the next kRestWalks culled walks cull the ground alone; where
// the whole walk cost more than it saved, the next kRestWalks walks are
// drawn whole. The walk after a rest is culled again to see.
constexpr s64 kSpanCost = 24, kRecordCost = 256, kMarkedPixelsPerCost = 16, kGroundPixelsPerSaving = 2;
constexpr int kRestWalks = 31;
int RestLeft = 0, RecordRestLeft = 0;
s64 MarkedPixels = 0, MarkedRecords = 0;
// What the walk culled, and searched, under its records.
u64 GroundCulled = 0;
s64 GroundSpans = 0;

// The numbers, SpanTableRows rows of Width, and 16 more so that the AVX2
// search may read a whole vector past any row's last pixel; the highest
// number of each row and of each row's blocks (the last marked: the
// records are marked in the order of their numbers).
constexpr s32 kLastNumber = 32767;
std::vector<s16> Numbers, RowLast, BlockLast;
s32 Width = 0, Blocks = 0;
// The number the next walk's first record takes.
s32 NextNumber = 1;

void ClearCover() {
  Numbers.assign(std::size_t(Width) * SpanTableRows + 16, 0);
  RowLast.assign(SpanTableRows, 0);
  BlockLast.assign(std::size_t(Blocks) * SpanTableRows, 0);
  NextNumber = 1;
}

// Whether the member of the current table that draws poly writes every
// pixel of its closed-convention rows with a value that does not depend on
// the screen: an opaque copy, lit or not, without the key test, its page
// (and at 8 bits the shade table) there to draw from.
bool WritesWholeRows(const DrawPoly& poly) {
  if (poly.flags & POLY_COLOURKEY) return false;
  if (poly.tpage >= TPageSlotCount || TPageSlot[poly.tpage] == nullptr) return false;
  const int slot = PolygonSlot(poly.flags);
  if (slot == 8) {
    const auto member = pRender->TexPoly;
    return member == PXL_TexPoly16 || member == PXL_TexPoly15 || member == PXL_TexPoly8;
  }
  if (slot == 4) {
    const auto member = pRender->GouraudTexPoly;
    if (member == PXL_GouraudTexPoly8) return ColourTables8[0] != nullptr;
    return member == PXL_GouraudTexPoly16 || member == PXL_GouraudTexPoly15;
  }
  return false;
}

// Whether poly's corners span enough rows and columns of the view for its
// marks to be worth their cost: a small record hides little.
bool LargeEnough(const DrawPoly& poly) {
  const int n = (poly.flags & POLY_QUAD) ? 4 : 3;
  s32 left = poly.corner[0].x, right = left, top = poly.corner[0].y, bottom = top;
  for (int i = 1; i < n; ++i) {
    left = std::min(left, poly.corner[i].x);
    right = std::max(right, poly.corner[i].x);
    top = std::min(top, poly.corner[i].y);
    bottom = std::max(bottom, poly.corner[i].y);
  }
  const s64 wide = s64(std::min(right, ViewClipRight)) - std::max(left, ViewClipLeft) + 1;
  const s64 tall = s64(std::min(bottom, ViewClipBottom)) - std::max(top, ViewClipTop) + 1;
  return wide >= kMarkMinSide && tall >= kMarkMinSide && wide * tall >= kMarkMinArea;
}

// Marks poly's pixels with `number`: the rows and columns the closed
// convention's fill draws (FillRows), with the rows' and blocks' last
// numbers. Fill(line, first, last, number) writes number into
// line[first..last]. Returns how many pixels.
template <class Fill>
__attribute__((always_inline)) inline s64 MarkRowsWith(const DrawPoly& poly, s16 number, const Fill& fill) {
  s32 ymin = 0, ymax = 0;
  if (!ScanPolygon<0, Convention::Closed>(poly, ymin, ymax)) return 0;
  s64 marked = 0;
  const s32 L = ViewClipLeft, R = ViewClipRight;
  for (s32 y = ymin; y <= ymax; ++y) {
    const SpanRow& row = SpanTable[y];
    if (row.touched == 0 || row.xl > ViewClipRightFx || row.xr < ViewClipLeftFx) continue;
    const s32 xL = row.xl >> 10, xR = row.xr >> 10;
    const s32 start = std::max(xL, L), end = std::min(xR, R);
    if (end < start) continue;
    fill(Numbers.data() + std::ptrdiff_t(y) * Width, start, end, number);
    marked += end - start + 1;
    RowLast[y] = number;
    fill(BlockLast.data() + std::ptrdiff_t(y) * Blocks, start >> kCoverBlockShift, end >> kCoverBlockShift, number);
  }
  return marked;
}

#if TARVEX_OVERDRAW_AVX2
// number in line[first..last]: whole vectors of sixteen, the last of them
// ending at `last` over what the one before it wrote; shorter runs by two
// overlapping stores of eight or of four, or one number at a time.
__attribute__((target("avx2"))) inline void FillNumbersAVX2(s16* line, s32 first, s32 last, s16 number) {
  const s32 n = last - first + 1;
  if (n >= 16) {
    const __m256i all = _mm256_set1_epi16(number);
    for (s32 x = first; x + 16 <= last + 1; x += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x), all);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + last - 15), all);
  } else if (n >= 8) {
    const __m128i all = _mm_set1_epi16(number);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + first), all);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + last - 7), all);
  } else if (n >= 4) {
    const u64 all = u64(u16(number)) * 0x0001000100010001ull;
    std::memcpy(line + first, &all, 8);
    std::memcpy(line + last - 3, &all, 8);
  } else {
    for (s32 x = first; x <= last; ++x) line[x] = number;
  }
}
struct FillAVX2 {
  __attribute__((target("avx2"))) void operator()(s16* line, s32 first, s32 last, s16 number) const {
    FillNumbersAVX2(line, first, last, number);
  }
};
__attribute__((target("avx2"))) s64 MarkRowsAVX2(const DrawPoly& poly, s16 number) {
  return MarkRowsWith(poly, number, FillAVX2{});
}
#endif

s64 MarkRows(const DrawPoly& poly, s16 number) {
#if TARVEX_OVERDRAW_AVX2
  if (kCoverAVX2) return MarkRowsAVX2(poly, number);
#endif
  return MarkRowsWith(poly, number,
                      [](s16* line, s32 first, s32 last, s16 n) { std::fill(line + first, line + last + 1, n); });
}

template <bool Hidden>
int FirstOf(const s16* cover, int from, int n, int stride) {
#if TARVEX_OVERDRAW_AVX2
  if (stride == 1 && kCoverAVX2) return FirstOfAVX2<Hidden>(cover, from, n, Cover.record);
#endif
  for (int k = from; k < n; ++k) {
    if ((cover[std::ptrdiff_t(k) * stride] > Cover.record) == Hidden) return k;
  }
  return n;
}

}  // namespace

int FirstShown(const s16* cover, int from, int n, int stride) { return FirstOf<false>(cover, from, n, stride); }
int FirstHidden(const s16* cover, int from, int n, int stride) { return FirstOf<true>(cover, from, n, stride); }

CullMode UseOverdrawCull(CullMode mode) {
  const CullMode was = Mode;
  Mode = mode;
  RestLeft = 0;
  RecordRestLeft = 0;
  return was;
}

u64 TakeCulledPixels() {
  const u64 n = Culled;
  Culled = 0;
  return n;
}

CoverWalk::CoverWalk(s32 first, s32 last) : first_(first), last_(last) {
  Cover = CoverState{};
  Counts = WalkCounts{};
  MarkedPixels = MarkedRecords = 0;
  if (Mode == CullMode::Off || SurfacePtr == nullptr || TWIDTH <= 0) return;
  if (Mode == CullMode::WherePaying && RestLeft > 0) {
    --RestLeft;
    return;
  }
  // The fill draws no pixel outside the view; a view outside the buffer's
  // rows and columns is not culled.
  if (ViewClipLeft < 0 || ViewClipRight >= TWIDTH || ViewClipTop < 0 || ViewClipBottom >= SpanTableRows) return;
  if (Width != TWIDTH) {
    Width = TWIDTH;
    Blocks = (Width >> kCoverBlockShift) + 1;
    ClearCover();
  }
  const s32 base = NextNumber;
  s32 number = base;
  s64 marked = 0, records = 0;
  bool full = false;
  ForEachDrawRecord(first, last, [&](DrawPoly* poly) {
    if (number > kLastNumber) {
      full = true;
      return;
    }
    if (WritesWholeRows(*poly) && LargeEnough(*poly)) {
      marked += MarkRows(*poly, static_cast<s16>(number));
      ++records;
    }
    ++number;
  });
  if (full) {
    // The numbers ran out: the cover starts again, cleared, and this walk is
    // drawn whole (nothing of it is drawn yet).
    ClearCover();
    return;
  }
  NextNumber = number;
  MarkedPixels = marked;
  MarkedRecords = records;
  if (marked == 0) return;
  Cover = CoverState{Numbers.data(), RowLast.data(), BlockLast.data(), Width, Blocks, static_cast<s16>(base - 1)};
  marked_ = underRecords_ = cullRecords_ = true;
}

void CoverWalk::StartRecords() {
  underRecords_ = false;
  GroundCulled = Counts.culled;
  GroundSpans = Counts.searched;
  if (Mode == CullMode::WherePaying && RecordRestLeft > 0) {
    --RecordRestLeft;
    cullRecords_ = false;
    Cover = CoverState{};
  }
}

CoverWalk::~CoverWalk() {
  if (marked_ && Mode == CullMode::WherePaying) {
    // A walk whose records were never drawn culled nothing but ground.
    const u64 groundCulled = underRecords_ ? Counts.culled : GroundCulled;
    const s64 groundSpans = underRecords_ ? Counts.searched : GroundSpans;
    const s64 recordGain = s64(Counts.culled - groundCulled) - (Counts.searched - groundSpans) * kSpanCost;
    if (cullRecords_ && recordGain < 0) RecordRestLeft = kRestWalks;
    const s64 groundGain = s64(groundCulled) / kGroundPixelsPerSaving - groundSpans * kSpanCost;
    const s64 markCost = MarkedRecords * kRecordCost + MarkedPixels / kMarkedPixelsPerCost;
    if (groundGain + (cullRecords_ ? std::max<s64>(recordGain, 0) : 0) < markCost) RestLeft = kRestWalks;
  }
  Culled += Counts.culled;
  Cover = CoverState{};
}


}  // namespace tarvex::raster
