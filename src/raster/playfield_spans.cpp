#include "raster/playfield_spans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEX_PLAYFIELD_AVX2 1
#else
#define TARVEX_PLAYFIELD_AVX2 0
#endif

#include "assets/playfield_data.h"
#include "display/framework.h"
#include "display/view_clip.h"
#include "raster/byte_select.h"
#include "raster/lit_spans.h"
#include "raster/overdraw.h"
#include "raster/spans.h"
#include "raster/surface.h"
#include "raster/texel_window.h"

namespace tarvex {

namespace {

// The fixed-point coordinate (16.16 in tile units) of one end: (u/z) over
// (1/z) scaled by 2^24 - 1, truncated. False when 1/z is not a positive
// number or the result does not fit in 32 bits (the row is then not drawn).
bool EndCoordinate(float uz, float w, s32& out) {
  if (!(w > 0.0f) || !std::isfinite(w)) return false;
  const double c = double(uz) * (16777215.0 / double(w));
  if (!(c > -2147483649.0 && c < 2147483648.0)) return false;
  out = static_cast<s32>(c);
  return true;
}

// The texel of pixel i of a row whose first pixel has u, v and whose steps
// are su, sv: tile = CourseMap[tile row * 256 + tile column], then the texel
// at ((v >> 11) & 31, (u >> 11) & 31) of the tile. The tile column is kept on
// the map like the tile row; every map byte names a tile inside
// PlayfieldTiles.
inline u32 PlayfieldTexelIndex(u32 u, u32 v) {
  const u32 tile = CourseMap[((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF)];
  return tile * PlayfieldTileTexels + ((v >> 6) & 0x3E0) + ((u >> 11) & 31);
}

// Pixels i .. n - 1 of a row (pixel i's u and v are those of pixel 0 plus i
// steps; skip: pixel i follows a key texel and is passed over). A key texel
// leaves its pixel and the next one alone. Returns whether pixel n would be
// passed over (the row's last texel looked at was a key).
template <class T>
bool PlayfieldRowPlain(T* line, s32 i, s32 n, u32 u, u32 v, u32 su, u32 sv, const T* tiles, T key, bool skip) {
  u += static_cast<u32>(i) * su;
  v += static_cast<u32>(i) * sv;
  if (skip) {
    if (i >= n) return i == n;
    ++i;
    u += su;
    v += sv;
  }
  while (i < n) {
    const T t = tiles[PlayfieldTexelIndex(u, v)];
    if (t == key) {
      i += 2;
      u += 2 * su;
      v += 2 * sv;
      continue;
    }
    line[i] = t;
    ++i;
    u += su;
    v += sv;
  }
  return i > n;
}

const bool kHavePlayfieldAVX2 = TARVEX_PLAYFIELD_AVX2 && raster::ProcessorHasAVX2();
bool PlayfieldAVX2Active = kHavePlayfieldAVX2;

#if TARVEX_PLAYFIELD_AVX2
#define TARVEX_AVX2 __attribute__((target("avx2")))

// A step's sixteen texels into the row as the plain loop draws them: a key
// texel is left out and so is the pixel after it (skip carries that pixel
// over into the next step).
template <typename T>
inline void StoreStepKeyed(T* line, const T* texels, T key, bool& skip) {
  for (int k = 0; k < 16; ++k) {
    if (skip) {
      skip = false;
    } else if (texels[k] == key) {
      skip = true;
    } else {
      line[k] = texels[k];
    }
  }
}

// The map index of each lane of u and v: tile row * 256 + tile column.
TARVEX_AVX2 inline __m256i PlayfieldMapIndex(__m256i u, __m256i v) {
  return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), _mm256_set1_epi32(0xFF00)),
                         _mm256_and_si256(_mm256_srli_epi32(u, 16), _mm256_set1_epi32(0xFF)));
}

// The map bytes at eight map indices. The gather reads the 32-bit word that
// ends with each byte, so that no lane reads past the map; the lanes whose
// word would begin before it (indices 0-2) take their byte from mapFirst.
TARVEX_AVX2 inline __m256i PlayfieldTiles8(__m256i map, __m256i mapFirst) {
  const __m256i load = _mm256_cmpgt_epi32(map, _mm256_set1_epi32(2));
  const int* words = reinterpret_cast<const int*>(reinterpret_cast<std::uintptr_t>(CourseMap) - 3);
  return _mm256_srli_epi32(
      _mm256_mask_i32gather_epi32(_mm256_permutevar8x32_epi32(mapFirst, map), words, map, load, 1), 24);
}

// The texels of eight pixels (32-bit lanes) at u, v in the given tiles
// (tile numbers, 32-bit lanes), gathered as the map bytes are: the word
// that ends with the texel, texel 0 from tileFirst.
TARVEX_AVX2 inline __m256i PlayfieldTexels8(__m256i u, __m256i v, __m256i tile, const u16* tiles,
                                            __m256i tileFirst) {
  const __m256i index = _mm256_add_epi32(
      _mm256_slli_epi32(tile, 10),
      _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(0x3E0)),
                       _mm256_and_si256(_mm256_srli_epi32(u, 11), _mm256_set1_epi32(31))));
  const __m256i load = _mm256_cmpgt_epi32(index, _mm256_setzero_si256());
  const int* words = reinterpret_cast<const int*>(reinterpret_cast<std::uintptr_t>(tiles) - 2);
  return _mm256_srli_epi32(_mm256_mask_i32gather_epi32(tileFirst, words, index, load, 2), 16);
}

// Whether a coordinate that runs from c over fifteen steps of s stays inside
// one whole unit (c >> 16 unchanged, without wrapping past 2^32).
inline bool OneUnit(u32 c, u32 s) {
  const s64 last = s64(c) + 15 * s64(static_cast<s32>(s));
  return (last >> 16) == s64(c >> 16);
}

// The window of a step's sixteen texels inside one tile (tileTexels, the
// tile's 32 x 32): one tile row (the whole of it), or two neighbouring rows
// within 16 columns. The rows and columns run from those of u, v to those
// of fifteen steps on, without wrapping inside the tile (the step stays in
// one tile). Lane k's entry is then (row << 4) + column - offset.
inline bool TileWindow(u32 u, u32 v, u32 su, u32 sv, const u16* tileTexels, raster::TexelWindow& w, s32& offset) {
  const s32 r0 = s32(v >> 11 & 31), r1 = s32((v + 15 * sv) >> 11 & 31);
  const s32 c0 = s32(u >> 11 & 31), c1 = s32((u + 15 * su) >> 11 & 31);
  const s32 rowLo = std::min(r0, r1), colLo = std::min(c0, c1);
  const s32 rows = std::max(r0, r1) - rowLo, cols = std::max(c0, c1) - colLo;
  const u16* const row = tileTexels + 32 * rowLo;
  if (rows == 0) {
    w = raster::TexelWindow{{row, row + 8, row + 16, row + 24}};
    offset = rowLo * 16;
    return true;
  }
  if (rows > 1 || cols > 15) return false;
  // Sixteen columns from colLo, kept inside the row.
  const s32 first = std::min(colLo, 16);
  w = raster::TexelWindow{{row + first, row + first + 8, row + 32 + first, row + 40 + first}};
  offset = rowLo * 16 + first;
  return true;
}

// The window entries of eight 32-bit lanes of u and v (TileWindow).
TARVEX_AVX2 inline __m256i TileWindowEntries(__m256i u, __m256i v, __m256i offset) {
  const __m256i m31 = _mm256_set1_epi32(31);
  const __m256i row = _mm256_and_si256(_mm256_srli_epi32(v, 11), m31);
  const __m256i column = _mm256_and_si256(_mm256_srli_epi32(u, 11), m31);
  return _mm256_sub_epi32(_mm256_add_epi32(_mm256_slli_epi32(row, 4), column), offset);
}

// A row of n pixels sixteen at a time: a step whose sixteen texels hold no
// key (and whose first pixel does not follow a key) is stored whole; one
// with a key is drawn pixel by pixel from its texels; the last pixels go to
// the plain loop.
TARVEX_AVX2 bool PlayfieldRowAVX2(u16* line, s32 n, u32 u0, u32 v0, u32 su, u32 sv, const u16* tiles, u16 key,
                                  bool skip) {
  const __m256i laneA = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
  const __m256i laneB = _mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15);
  const __m256i suA = _mm256_mullo_epi32(laneA, _mm256_set1_epi32(static_cast<int>(su)));
  const __m256i suB = _mm256_mullo_epi32(laneB, _mm256_set1_epi32(static_cast<int>(su)));
  const __m256i svA = _mm256_mullo_epi32(laneA, _mm256_set1_epi32(static_cast<int>(sv)));
  const __m256i svB = _mm256_mullo_epi32(laneB, _mm256_set1_epi32(static_cast<int>(sv)));
  const __m256i su16 = _mm256_set1_epi32(static_cast<int>(su * 16)), sv16 = _mm256_set1_epi32(static_cast<int>(sv * 16));
  const __m256i mapFirst = _mm256_setr_epi32(int(u32(CourseMap[0]) << 24), int(u32(CourseMap[1]) << 24),
                                             int(u32(CourseMap[2]) << 24), 0, 0, 0, 0, 0);
  const __m256i tileFirst = _mm256_set1_epi32(static_cast<int>(u32(tiles[0]) << 16));
  const __m256i keys = _mm256_set1_epi16(static_cast<short>(key));
  __m256i u = _mm256_set1_epi32(static_cast<int>(u0)), v = _mm256_set1_epi32(static_cast<int>(v0));
  s32 i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i uA = _mm256_add_epi32(u, suA), vA = _mm256_add_epi32(v, svA);
    const __m256i uB = _mm256_add_epi32(u, suB), vB = _mm256_add_epi32(v, svB);
    const u32 ui = u0 + static_cast<u32>(i) * su, vi = v0 + static_cast<u32>(i) * sv;
    __m256i t;
    raster::TexelWindow window;
    s32 offset;
    if (OneUnit(ui, su) && OneUnit(vi, sv)) {
      // The sixteen pixels lie on one tile: one map byte, and the texels
      // most often in a window of it.
      const u32 tile = CourseMap[((vi >> 8) & 0xFF00) | ((ui >> 16) & 0xFF)];
      if (TileWindow(ui, vi, su, sv, tiles + tile * PlayfieldTileTexels, window, offset)) {
        const __m256i o = _mm256_set1_epi32(offset);
        t = raster::WindowTexels(window,
                                 _mm256_packs_epi32(TileWindowEntries(uA, vA, o), TileWindowEntries(uB, vB, o)));
      } else {
        const __m256i tileLanes = _mm256_set1_epi32(static_cast<int>(tile));
        t = _mm256_packus_epi32(PlayfieldTexels8(uA, vA, tileLanes, tiles, tileFirst),
                                PlayfieldTexels8(uB, vB, tileLanes, tiles, tileFirst));
      }
    } else {
      const __m256i tileA = PlayfieldTiles8(PlayfieldMapIndex(uA, vA), mapFirst);
      const __m256i tileB = PlayfieldTiles8(PlayfieldMapIndex(uB, vB), mapFirst);
      t = _mm256_packus_epi32(PlayfieldTexels8(uA, vA, tileA, tiles, tileFirst),
                              PlayfieldTexels8(uB, vB, tileB, tiles, tileFirst));
    }
    u = _mm256_add_epi32(u, su16);
    v = _mm256_add_epi32(v, sv16);
    const u32 keyed = static_cast<u32>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(t, keys)));
    if (keyed == 0 && !skip) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i), t);
      continue;
    }
    alignas(32) u16 texels[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(texels), t);
    StoreStepKeyed(line + i, texels, key, skip);
  }
  return PlayfieldRowPlain<u16>(line, i, n, u0, v0, su, sv, tiles, key, skip);
}

// The texels of eight pixels (32-bit lanes) at u, v in the given tiles of
// the 8-bit block (one byte a texel): each lane's 32-bit word from its
// texel, the low byte kept. The words end at most three bytes past the
// block's last texel, still inside PlayfieldTiles.
TARVEX_AVX2 inline __m256i PlayfieldTexelBytes(__m256i u, __m256i v, __m256i tile, const u8* tiles) {
  const __m256i index = _mm256_add_epi32(
      _mm256_slli_epi32(tile, 10),
      _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(0x3E0)),
                       _mm256_and_si256(_mm256_srli_epi32(u, 11), _mm256_set1_epi32(31))));
  return _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(tiles), index, 1),
                          _mm256_set1_epi32(0xFF));
}

// Sixteen pixels' byte values held in two sets of eight 32-bit lanes (the
// first set the first and third groups of four pixels, the second set the
// second and fourth) as sixteen bytes in pixel order.
TARVEX_AVX2 inline __m128i PixelBytes(__m256i a, __m256i b) {
  const __m256i words = _mm256_packus_epi32(a, b);  // pixels 0-7 | 8-15
  const __m256i bytes = _mm256_packus_epi16(words, words);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
}

// The 8-bit row sixteen pixels a step, as PlayfieldRowAVX2 draws the 16-bit
// one: the window of a step on one tile is two sixteen-byte chunks of it
// (a whole tile row, or sixteen columns of two neighbouring rows), looked
// up by byte shuffles.
TARVEX_AVX2 bool PlayfieldRowAVX2(u8* line, s32 n, u32 u0, u32 v0, u32 su, u32 sv, const u8* tiles, u8 key,
                                  bool skip) {
  const __m256i laneA = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
  const __m256i laneB = _mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15);
  const __m256i suA = _mm256_mullo_epi32(laneA, _mm256_set1_epi32(static_cast<int>(su)));
  const __m256i suB = _mm256_mullo_epi32(laneB, _mm256_set1_epi32(static_cast<int>(su)));
  const __m256i svA = _mm256_mullo_epi32(laneA, _mm256_set1_epi32(static_cast<int>(sv)));
  const __m256i svB = _mm256_mullo_epi32(laneB, _mm256_set1_epi32(static_cast<int>(sv)));
  const __m256i su16 = _mm256_set1_epi32(static_cast<int>(su * 16)), sv16 = _mm256_set1_epi32(static_cast<int>(sv * 16));
  const __m256i mapFirst = _mm256_setr_epi32(int(u32(CourseMap[0]) << 24), int(u32(CourseMap[1]) << 24),
                                             int(u32(CourseMap[2]) << 24), 0, 0, 0, 0, 0);
  const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
  __m256i u = _mm256_set1_epi32(static_cast<int>(u0)), v = _mm256_set1_epi32(static_cast<int>(v0));
  s32 i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i uA = _mm256_add_epi32(u, suA), vA = _mm256_add_epi32(v, svA);
    const __m256i uB = _mm256_add_epi32(u, suB), vB = _mm256_add_epi32(v, svB);
    const u32 ui = u0 + static_cast<u32>(i) * su, vi = v0 + static_cast<u32>(i) * sv;
    __m128i t;
    if (OneUnit(ui, su) && OneUnit(vi, sv)) {
      const u32 tile = CourseMap[((vi >> 8) & 0xFF00) | ((ui >> 16) & 0xFF)];
      const u8* const tileTexels = tiles + tile * PlayfieldTileTexels;
      const s32 r0 = s32(vi >> 11 & 31), r1 = s32((vi + 15 * sv) >> 11 & 31);
      const s32 c0 = s32(ui >> 11 & 31), c1 = s32((ui + 15 * su) >> 11 & 31);
      const s32 rowLo = std::min(r0, r1), colLo = std::min(c0, c1);
      const s32 rows = std::max(r0, r1) - rowLo, cols = std::max(c0, c1) - colLo;
      if (rows == 0 || (rows == 1 && cols <= 15)) {
        // Entry (row << 4) + column - offset: bit 4 picks the second chunk.
        const u8* const row = tileTexels + 32 * rowLo;
        const s32 first = rows == 0 ? 0 : std::min(colLo, 16);
        const u8* const second = rows == 0 ? row + 16 : row + 32 + first;
        const __m256i o = _mm256_set1_epi32(rowLo * 16 + first);
        const __m128i e = PixelBytes(TileWindowEntries(uA, vA, o), TileWindowEntries(uB, vB, o));
        const __m128i low = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first)), e);
        const __m128i high = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), e);
        t = raster::SelectBytes(low, high, _mm_slli_epi16(e, 3));
      } else {
        const __m256i tileLanes = _mm256_set1_epi32(static_cast<int>(tile));
        t = PixelBytes(PlayfieldTexelBytes(uA, vA, tileLanes, tiles), PlayfieldTexelBytes(uB, vB, tileLanes, tiles));
      }
    } else {
      const __m256i tileA = PlayfieldTiles8(PlayfieldMapIndex(uA, vA), mapFirst);
      const __m256i tileB = PlayfieldTiles8(PlayfieldMapIndex(uB, vB), mapFirst);
      t = PixelBytes(PlayfieldTexelBytes(uA, vA, tileA, tiles), PlayfieldTexelBytes(uB, vB, tileB, tiles));
    }
    u = _mm256_add_epi32(u, su16);
    v = _mm256_add_epi32(v, sv16);
    const u32 keyed = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, keys)));
    if (keyed == 0 && !skip) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), t);
      continue;
    }
    alignas(16) u8 texels[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(texels), t);
    StoreStepKeyed(line + i, texels, key, skip);
  }
  return PlayfieldRowPlain<u8>(line, i, n, u0, v0, su, sv, tiles, key, skip);
}

#undef TARVEX_AVX2
#else
bool PlayfieldRowAVX2(u16*, s32, u32, u32, u32, u32, const u16*, u16, bool) { return false; }
bool PlayfieldRowAVX2(u8*, s32, u32, u32, u32, u32, const u8*, u8, bool) { return false; }
#endif

// Pixels 0 .. n - 1 of a row from its first pixel's u, v (skip as for
// PlayfieldRowPlain), by the AVX2 loop where it is in use; returns whether
// pixel n would be passed over.
template <class T>
bool PlayfieldRow(T* line, s32 n, u32 u, u32 v, u32 su, u32 sv, const T* tiles, T key, bool skip) {
  if (PlayfieldAVX2Active) return PlayfieldRowAVX2(line, n, u, v, su, sv, tiles, key, skip);
  return PlayfieldRowPlain<T>(line, 0, n, u, v, su, sv, tiles, key, skip);
}

// Whether pixel k of a row is passed over, from what is known of pixel
// `from` (at or before k): `skip`, whether it is. A pixel is passed over
// when the one before it was looked at and is a key; after a texel that is
// not a key the next pixel is always looked at, so of the key texels just
// before k, every other one from the first was looked at: k is passed over
// when they are an odd count. When they reach back to `from`, its own state
// decides.
template <class T>
bool PassedOver(s32 from, bool skip, s32 k, u32 u, u32 v, u32 su, u32 sv, const T* tiles, T key) {
  for (s32 j = k - 1; j >= from; --j) {
    const u32 uj = u + static_cast<u32>(j) * su, vj = v + static_cast<u32>(j) * sv;
    if (tiles[PlayfieldTexelIndex(uj, vj)] != key) return ((k - 1 - j) & 1) != 0;
  }
  return skip != (((k - from) & 1) != 0);
}

// A row of n pixels at screen columns left .. left + n - 1 of a row whose
// cover a later record marks: only its runs of pixels that no record of the
// walk overwrites are drawn, each started in the state the whole row's
// draw would reach there.
template <class T>
void PlayfieldRowShown(T* line, const s16* cover, s32 n, u32 u, u32 v, u32 su, u32 sv, const T* tiles, T key) {
  s32 known = 0;  // the pixel whose state `skip` holds
  bool skip = false;
  raster::ForEachShownRun(cover, n, 1, [&](s32 k, s32 end) {
    skip = PassedOver(known, skip, k, u, v, su, sv, tiles, key);
    const u32 uk = u + static_cast<u32>(k) * su, vk = v + static_cast<u32>(k) * sv;
    skip = PlayfieldRow(line + k, end - k, uk, vk, su, sv, tiles, key, skip);
    known = end;
  });
}

template <class T>
void DrawPlayfieldSpans(s32 firstRow, s32 rowCount, const T* tiles, T key) {
  if (SurfacePtr == nullptr || rowCount <= 0) return;
  T* const surface = static_cast<T*>(SurfacePtr);
  const s32 L = ViewClipLeft, R = ViewClipRight;
  // Only the current view's rows: rows below it may hold the spans of an
  // earlier polygon or view, and the surface may end there.
  const s64 first = std::max<s64>({firstRow, ViewClipTop, 0});
  const s64 last = std::min<s64>({s64(firstRow) + rowCount - 1, ViewClipBottom, SpanTableRows - 1});
  for (s64 y = first; y <= last; ++y) {
    const SpanRow& row = SpanTable[y];
    if (row.touched == 0 || row.xl == row.xr || row.xl > R || row.xr < L) continue;
    if (row.xl > row.xr) continue;  // the set-up never leaves the ends crossed

    // Steps per pixel over the unclipped row, then each clipped end moved
    // onto its clip column.
    const float inv = 1.0f / static_cast<float>(s64(row.xr) - row.xl);
    const float dw = (row.wr - row.wl) * inv;
    const float du = (row.uzr - row.uzl) * inv;
    const float dv = (row.vzr - row.vzl) * inv;
    float wl = row.wl, ul = row.uzl, vl = row.vzl;
    float wr = row.wr, ur = row.uzr, vr = row.vzr;
    s32 left = row.xl, right = row.xr;
    if (left < L) {
      const float k = static_cast<float>(s64(L) - left);
      wl = wl + k * dw;
      ul = ul + k * du;
      vl = vl + k * dv;
      left = L;
    }
    if (right > R) {
      const float k = static_cast<float>(s64(right) - R);
      wr = wr - k * dw;
      ur = ur - k * du;
      vr = vr - k * dv;
      right = R;
    }

    s32 uL, vL, uR, vR;
    if (!EndCoordinate(ul, wl, uL) || !EndCoordinate(vl, wl, vL) || !EndCoordinate(ur, wr, uR) ||
        !EndCoordinate(vr, wr, vR)) {
      continue;
    }
    const s32 m = right - left;
    u32 su = 0, sv = 0;
    if (m != 0) {
      su = static_cast<u32>((s64(uR) - uL) / m);
      sv = static_cast<u32>((s64(vR) - vL) / m);
    }

    T* const line = surface + y * TWIDTH + left;
    const u32 u = static_cast<u32>(uL), v = static_cast<u32>(vL);
    // The ground that the draw list's opaque records overwrite is left out
    // (raster/overdraw.h).
    if (const s16* cover = raster::CoverOf(static_cast<s32>(y), left, right); cover != nullptr) {
      PlayfieldRowShown(line, cover + left, m + 1, u, v, su, sv, tiles, key);
      continue;
    }
    PlayfieldRow(line, m + 1, u, v, su, sv, tiles, key, false);
  }
}

}  // namespace

namespace raster {
bool HavePlayfieldSpansAVX2() { return kHavePlayfieldAVX2; }
bool UsePlayfieldSpansAVX2(bool on) {
  PlayfieldAVX2Active = on && kHavePlayfieldAVX2;
  return PlayfieldAVX2Active;
}
}  // namespace raster

void PXL_DrawPlayfieldSpans15(s32 firstRow, s32 rowCount) {
  DrawPlayfieldSpans<u16>(firstRow, rowCount, PlayfieldTiles, 0x03E0);
}
void PXL_DrawPlayfieldSpans16(s32 firstRow, s32 rowCount) {
  DrawPlayfieldSpans<u16>(firstRow, rowCount, PlayfieldTiles, 0x07C0);
}
void PXL_DrawPlayfieldSpans8(s32 firstRow, s32 rowCount) {
  DrawPlayfieldSpans<u8>(firstRow, rowCount, reinterpret_cast<const u8*>(PlayfieldTiles), 0);
}

}  // namespace tarvex
