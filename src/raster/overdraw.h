// Overdraw culling of the draw list: the pixels of a record that a later
// record overwrites whatever they hold are not drawn.
//
// Before a walk of the draw list draws anything, every record whose member
// writes each pixel of its rows with a value that does not depend on the
// screen (the unlit and the lit opaque copies, unkeyed, with their page
// loaded) marks its pixels in the cover, a number per screen pixel: the
// record's number in the walk, later records over earlier ones. Record k
// then draws only the pixels whose cover number is k or less: where the
// number is higher, a later record writes the pixel whatever k leaves there,
// and no member reads any pixel but the one it writes. The race frame's
// ground (the playfield), drawn under every record of the walk, is left out
// wherever any of them marked the cover. The frame is the same, byte for
// byte, with and without the culling.
//
// The cover's numbers run on from walk to walk, so that the numbers an
// earlier walk left (all below the current walk's) hide nothing; the cover
// is cleared only when they would pass 32767 or the screen's width changes.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace tarvex::raster {

// The cover of the walk being drawn: rows of `width` numbers (the back
// buffer's pitch in pixels); for each row the highest number marked in it,
// and the highest in each of its blocks of 16 pixels (`blocks` a row); and
// the number of the record being drawn. numbers is null outside a walk and
// while culling is off: nothing is culled.
struct CoverState {
  const s16* numbers = nullptr;
  const s16* rowLast = nullptr;
  const s16* blockLast = nullptr;
  s32 width = 0, blocks = 0;
  s16 record = 0;
};
extern CoverState Cover;
inline constexpr int kCoverBlockShift = 4;

// The cover row of screen row y while some later record marks a pixel of
// it; else null (the whole row is drawn).
inline const s16* CoverRow(s32 y) {
  if (Cover.numbers == nullptr || Cover.rowLast[y] <= Cover.record) return nullptr;
  return Cover.numbers + std::ptrdiff_t(y) * Cover.width;
}
// Whether a later record marks some block of 16 pixels that pixels first
// to last of row y lie in (some of them may then be hidden).
inline bool BlocksMarked(s32 y, s32 first, s32 last) {
  const s16* block = Cover.blockLast + std::ptrdiff_t(y) * Cover.blocks;
  for (s32 b = first >> kCoverBlockShift; b <= last >> kCoverBlockShift; ++b) {
    if (block[b] > Cover.record) return true;
  }
  return false;
}

// What the walk being drawn has left out, and how many spans it searched
// for their hidden pixels (what the culling costs).
struct WalkCounts {
  u64 culled = 0;
  s64 searched = 0;
};
extern WalkCounts Counts;
inline void CountCulledPixels(int n) { Counts.culled += static_cast<u64>(n); }
inline void CountSearchedSpan() { ++Counts.searched; }

// The cover row of screen row y when pixels first to last of it lie in some
// block that a later record marks (some of them may then be hidden); else
// null (the pixels are drawn whole).
inline const s16* CoverOf(s32 y, s32 first, s32 last) {
  const s16* row = CoverRow(y);
  return row != nullptr && BlocksMarked(y, first, last) ? row : nullptr;
}

// Of pixels k = from .. n - 1 at cover[k * stride], the first that the
// current record draws (its cover number is the record's or below) or that
// it leaves (a higher number), or n when there is none.
int FirstShown(const s16* cover, int from, int n, int stride);
int FirstHidden(const s16* cover, int from, int n, int stride);

// For each run of pixels k .. end - 1 of the n at cover[k * stride] that the
// current record draws, in order, run(k, end); the pixels between them are
// counted as left out. Shown and Hidden search as FirstShown and
// FirstHidden do (the AVX2 fill passes its inlined searches).
template <auto Shown = FirstShown, auto Hidden = FirstHidden, class Run>
__attribute__((always_inline)) inline void ForEachShownRun(const s16* cover, int n, int stride, const Run& run) {
  CountSearchedSpan();
  int k = Shown(cover, 0, n, stride);
  CountCulledPixels(k);
  while (k < n) {
    const int end = Hidden(cover, k, n, stride);
    run(k, end);
    if (end == n) return;
    k = Shown(cover, end, n, stride);
    CountCulledPixels(k - end);
  }
}

// Whether the walks cull: never, always, or (at start) where it pays: a
// walk whose records' searches saved less than they cost is followed by a
// few walks that cull only the ground, and one that left out too few pixels
// to pay for the marking by a few walks drawn whole; then one culls again.
// UseOverdrawCull sets the mode and returns the one it replaces.
enum class CullMode { Off, Always, WherePaying };
CullMode UseOverdrawCull(CullMode mode);

// The pixels the walks have left out since the count was last taken (for
// the benchmarks); taking it sets it to 0.
u64 TakeCulledPixels();

// One culled walk of buckets first down to last, as PXL_RenderDrawList
// walks them: made before the walk (it marks the cover), then Next() before
// each record is drawn; ends the culling when it goes. A walk that cannot be
// culled (culling off, no surface, a view outside the buffer) draws every
// pixel. Until the first Next(), what is drawn lies under every record of
// the walk (the race frame's ground): it is left out wherever any record
// marked the cover.
class CoverWalk {
 public:
  CoverWalk(s32 first, s32 last);
  ~CoverWalk();
  CoverWalk(const CoverWalk&) = delete;
  CoverWalk& operator=(const CoverWalk&) = delete;
  void Next() {
    if (underRecords_) StartRecords();
    if (Cover.numbers != nullptr) ++Cover.record;
  }
  s32 First() const { return first_; }
  s32 Last() const { return last_; }

 private:
  // Before the first record: what was culled so far was under the records;
  // the records themselves may be drawn whole from here.
  void StartRecords();
  s32 first_, last_;
  bool marked_ = false;        // the cover holds this walk's marks
  bool underRecords_ = false;  // no record drawn yet
  bool cullRecords_ = false;   // the records' spans are searched
};

}  // namespace tarvex::raster
