// The span loops of the 8-bit members written for AVX2, beside their plain
// loops (Lit8Op's ShadedSpan, TexMixOp's single steps), byte for byte what
// the plain loops draw. Chosen at run time with the other lit loops
// (LitSpansAVX2Active).
//
// The lit loop works out the texel indices and the shade entry offsets of
// eight pixels a step in the vector lanes and then looks the bytes up one
// pixel at a time (texel, shade entry, mix entry): the byte gathers of the
// eight lanes measured slower than the single loads, each gather waiting on
// the one before it. Where the shade steps hold over a step's eight pixels
// or a whole span (the usual case: a shade step spans four whole units of
// light), each texel is looked up in the one column of the shade table
// that their entry offset names. The lit members' row fill is compiled for
// AVX2 as well (fill_rows.inc), with the span loop and the cover searches
// inlined into it. The unlit table blends and the keyed copy of the sprites
// take eight pixels a step the same way, or shuffle the texels from a
// window of one texel row where they lie close together (the copy then
// stays in the lanes).
#include <cstdint>
#include <cstring>

#include "raster/lit_spans.h"
#include "raster/member_ops.h"
#include "raster/palette.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "raster/byte_select.h"
#include "raster/overdraw_avx2.h"
#define TARVEX_LIT_SPANS8_AVX2 1
#else
#define TARVEX_LIT_SPANS8_AVX2 0
#endif

namespace tarvex::raster {

#if TARVEX_LIT_SPANS8_AVX2

namespace {

#define TARVEX_AVX2 __attribute__((target("avx2"), always_inline))
#define TARVEX_AVX2_LOOP __attribute__((target("avx2")))

// Eight 32-bit lanes (each 0-255) to eight bytes in lane order.
TARVEX_AVX2 inline u64 PackBytes(__m256i v) {
  const __m256i lowBytes = _mm256_shuffle_epi8(
      v, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1, -1, -1, -1,
                          -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i together = _mm256_permutevar8x32_epi32(lowBytes, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
  return static_cast<u64>(_mm_cvtsi128_si64(_mm256_castsi256_si128(together)));
}

// value + k x step in lane k (modulo 2^32, as k single steps give).
TARVEX_AVX2 inline __m256i LaneValues(u32 value, u32 step) {
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(value)),
                          _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                             _mm256_set1_epi32(static_cast<int>(step))));
}
TARVEX_AVX2 inline __m256i EightSteps(u32 step) { return _mm256_set1_epi32(static_cast<int>(step * 8)); }

// The texel index (RowWrapIndex) of eight lanes of u and v.
TARVEX_AVX2 inline __m256i RowWrapIndexes(__m256i u, __m256i v) {
  return _mm256_and_si256(_mm256_add_epi32(_mm256_and_si256(_mm256_srai_epi32(v, 8), _mm256_set1_epi32(0xFF00)),
                                           _mm256_srai_epi32(u, 16)),
                          _mm256_set1_epi32(0xFFFF));
}

// The lit span eight pixels a step: the texel indices and the shade entry
// offsets (step(r) x 64 + step(g) x 8 + step(b), each step light >> 18) of
// the step's pixels worked out in the lanes, then each pixel's texel, shade
// entry and (Mixed) mix entry looked up on its own. The last step draws
// only the pixels left in the span (the lanes past its end, whose light may
// have left 0.0-32.0, are not looked up).
template <bool Keyed, bool Mixed>
TARVEX_AVX2 inline void LitLoads8(u8* px, int n, const Attrs& a, const Attrs& d, const u8* page, const u8* shade,
                                 const u8* mix) {
  __m256i u = LaneValues(a.u, d.u), v = LaneValues(a.v, d.v), r = LaneValues(a.r, d.r);
  __m256i g = LaneValues(a.g, d.g), b = LaneValues(a.b, d.b);
  const __m256i du = EightSteps(d.u), dv = EightSteps(d.v), dr = EightSteps(d.r);
  const __m256i dg = EightSteps(d.g), db = EightSteps(d.b);
  alignas(32) u32 texel[8];
  alignas(32) s32 entry[8];
  // A pixel's new byte from its texel t and its shade entry lit[t x 512].
  const auto draw = [&](u8* at, u8 t, const u8* lit) {
    u8 out = lit[std::size_t{t} << 9];
    if constexpr (Mixed) out = mix[*at * 256 + out];
    // A key texel leaves its pixel (written back, which keeps the loop
    // free of branches).
    if constexpr (Keyed) out = t == 0 ? *at : out;
    *at = out;
  };
  for (int i = 0; i < n; i += 8) {
    const int count = n - i < 8 ? n - i : 8;
    const __m256i c = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(r, 18), 6),
                                                        _mm256_slli_epi32(_mm256_srai_epi32(g, 18), 3)),
                                       _mm256_srai_epi32(b, 18));
    _mm256_store_si256(reinterpret_cast<__m256i*>(texel), RowWrapIndexes(u, v));
    // The indices read back one at a time (quicker than extracting each
    // from the lanes, which the compiler would do without this).
    __asm__("" : "+m"(texel));
    // Most steps keep one shade entry offset over their pixels (the lanes
    // past the span's end left out): each pixel then looks its texel up
    // in the one shade column.
    const u32 sameAsFirst = static_cast<u32>(_mm256_movemask_ps(
        _mm256_castsi256_ps(_mm256_cmpeq_epi32(c, _mm256_permutevar8x32_epi32(c, _mm256_setzero_si256())))));
    if (((sameAsFirst | (0xFFu << count)) & 0xFF) == 0xFF) {
      const u8* column = shade + _mm256_cvtsi256_si32(c);
      if (count == 8) {
        for (int k = 0; k < 8; ++k) draw(px + i + k, page[texel[k]], column);
      } else {
        for (int k = 0; k < count; ++k) draw(px + i + k, page[texel[k]], column);
      }
    } else {
      _mm256_store_si256(reinterpret_cast<__m256i*>(entry), c);
      for (int k = 0; k < count; ++k) draw(px + i + k, page[texel[k]], shade + entry[k]);
    }
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
    r = _mm256_add_epi32(r, dr);
    g = _mm256_add_epi32(g, dg);
    b = _mm256_add_epi32(b, db);
  }
}

// A span of one shade entry offset, opaque or mixed: each texel t looked up
// at column[t x 512] (the shade table's column of that offset), the texel
// indices of eight pixels a step worked out in the lanes, the texels and
// their bytes looked up one at a time.
template <bool Keyed, bool Mixed>
TARVEX_AVX2 inline void ColumnLoads8(u8* px, int n, const Attrs& a, const Attrs& d, const u8* page,
                                    const u8* column, const u8* mix) {
  __m256i u = LaneValues(a.u, d.u), v = LaneValues(a.v, d.v);
  const __m256i du = EightSteps(d.u), dv = EightSteps(d.v);
  alignas(32) u32 texel[8];
  const auto draw = [&](u8* at, int k) {
    const u8 t = page[texel[k]];
    u8 out = column[std::size_t{t} << 9];
    if constexpr (Mixed) out = mix[*at * 256 + out];
    *at = Keyed && t == 0 ? *at : out;
  };
  for (int i = 0; i < n; i += 8) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(texel), RowWrapIndexes(u, v));
    __asm__("" : "+m"(texel));  // read back one at a time, as in LitLoads8
    if (i + 8 <= n) {
      for (int k = 0; k < 8; ++k) draw(px + i + k, k);
    } else {
      for (int k = 0; k < n - i; ++k) draw(px + i + k, k);
    }
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
  }
}

// The texels of eight pixels in one texel row (v held), the lanes of u
// stepping from us by du: when their columns (s32 u >> 16) lie within
// sixteen of each other and their RowWrapIndex run [base, base + 16) inside
// the page, taken from the sixteen texels there by a byte shuffle (each
// lane's byte 0 its column past the least, bytes 1-3 zero); else false.
TARVEX_AVX2 inline bool HeldRowTexels(const u8* page, u32 rowBase, u32 us, u32 du, __m256i u, __m256i& t) {
  const s32 c0 = static_cast<s32>(us) >> 16, c7 = static_cast<s32>(us + 7 * du) >> 16;
  const s32 lo = c0 < c7 ? c0 : c7, hi = c0 < c7 ? c7 : c0;
  const s32 base = static_cast<s32>(rowBase) + lo;
  if (hi - lo > 15 || base < 0 || base > 65536 - 16) return false;
  const __m256i window = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(page + base)));
  const __m256i control = _mm256_or_si256(_mm256_sub_epi32(_mm256_srai_epi32(u, 16), _mm256_set1_epi32(lo)),
                                          _mm256_set1_epi32(static_cast<int>(0x80808000u)));
  t = _mm256_shuffle_epi8(window, control);
  return true;
}

// The unlit table blends and the copy, eight pixels a step: Order 0 copies
// the texel, 1 takes table[d x 256 + t], 2 table[t x 256 + d]; keyed, a key
// texel (index 0) leaves its pixel. The texels of a row that holds v (the
// sprites') are shuffled from a window where they lie close together,
// looked up one at a time elsewhere.
template <bool Keyed, int Order>
TARVEX_AVX2_LOOP int MixSteps8(u8* px, int n, u32 u0, u32 v0, u32 du0, u32 dv0, const u8* page, const u8* table) {
  __m256i u = LaneValues(u0, du0), v = LaneValues(v0, dv0);
  const __m256i du = EightSteps(du0), dv = EightSteps(dv0);
  const bool held = dv0 == 0;
  const u32 rowBase = static_cast<u32>((static_cast<s32>(v0) >> 8) & 0xFF00);
  // A pixel's new byte from its texel t over d.
  const auto mixed = [=](u8 t, u8 d) -> u8 {
    u8 out = t;
    if constexpr (Order == 1) out = table[d * 256 + t];
    if constexpr (Order == 2) out = table[t * 256 + d];
    return Keyed && t == 0 ? d : out;
  };
  alignas(32) u32 lanes[8];
  u32 us = u0;
  int i = 0;
  for (; i + 8 <= n; i += 8, us += 8 * du0) {
    __m256i t;
    if (held && HeldRowTexels(page, rowBase, us, du0, u, t)) {
      if constexpr (Order == 0) {
        // The copy stays in the lanes.
        u64 destination = 0;
        std::memcpy(&destination, px + i, 8);
        const __m256i dest = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(destination)));
        __m256i out = t;
        if constexpr (Keyed) out = SelectBytes(out, dest, _mm256_cmpeq_epi32(t, _mm256_setzero_si256()));
        const u64 drawn = PackBytes(out);
        std::memcpy(px + i, &drawn, 8);
      } else {
        // Keyed, a step of key texels alone is left as it is, and one
        // without any has no key test: the table indices of its eight
        // pixels are worked out in the lanes and each entry looked up on
        // its own.
        const u32 keys = Keyed ? static_cast<u32>(_mm256_movemask_ps(
                                     _mm256_castsi256_ps(_mm256_cmpeq_epi32(t, _mm256_setzero_si256()))))
                               : 0;
        if (keys == 0) {
          u64 destination = 0;
          std::memcpy(&destination, px + i, 8);
          const __m256i dest = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(destination)));
          const __m256i entry = Order == 1 ? _mm256_add_epi32(_mm256_slli_epi32(dest, 8), t)
                                           : _mm256_add_epi32(_mm256_slli_epi32(t, 8), dest);
          _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), entry);
          __asm__("" : "+m"(lanes));  // read back one at a time
          for (int k = 0; k < 8; ++k) px[i + k] = table[lanes[k]];
        } else if (keys != 0xFF) {
          _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), t);
          for (int k = 0; k < 8; ++k) px[i + k] = mixed(static_cast<u8>(lanes[k]), px[i + k]);
        }
      }
    } else {
      // The texels and the table entries looked up one pixel at a time
      // (quicker than gathering the bytes), the indices worked out in the
      // lanes.
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), RowWrapIndexes(u, v));
      for (int k = 0; k < 8; ++k) px[i + k] = mixed(page[lanes[k]], px[i + k]);
    }
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
  }
  return i;
}

// The shade step (light >> 18) of one channel at pixel 0 and at pixel n - 1
// of a span, when both are the same: the light is linear along the span, so
// every pixel between has it too. The lanes step modulo 2^32; the exact
// values must stay inside s32 for them to agree with it.
inline bool OneStep(u32 light, u32 step, int n, s32& out) {
  const s64 first = static_cast<s32>(light);
  const s64 last = first + static_cast<s64>(static_cast<s32>(step)) * (n - 1);
  if (last != static_cast<s32>(last)) return false;
  out = static_cast<s32>(first >> 18);
  return out == static_cast<s32>(last >> 18);
}

// The lit span of n pixels (stride 1) from px, as Lit8Op's plain loop
// draws it: a span whose shade steps hold over its whole length through
// the one shade column of their entry offset, the others by LitLoads8.
template <bool Keyed, bool Mixed>
TARVEX_AVX2 inline void LitSpan8(u8* px, int n, const Attrs& a, const Attrs& d, const u8* page, const u8* shade,
                                 const u8* mix) {
  s32 sr = 0, sg = 0, sb = 0;
  if (OneStep(a.r, d.r, n, sr) && OneStep(a.g, d.g, n, sg) && OneStep(a.b, d.b, n, sb) && sr >= 0 && sr < 8 &&
      sg >= 0 && sg < 8 && sb >= 0 && sb < 8) {
    ColumnLoads8<Keyed, Mixed>(px, n, a, d, page, shade + sr * 64 + sg * 8 + sb, mix);
    return;
  }
  LitLoads8<Keyed, Mixed>(px, n, a, d, page, shade, mix);
}

// Lit8Op with the AVX2 span loop: the span fill's pixel operation for
// FillLit8Rows. Mixed: laid over the screen through a mix table.
template <bool Mixed>
struct VecLit8Op {
  using Pixel = u8;
  static constexpr bool kOnePixelRightLight = true;
  Lit8Op plain;

  template <bool Keyed>
  void Single(u8* px, Attrs a) const {
    plain.Single<Keyed>(px, a);
  }

  template <bool Keyed>
  TARVEX_AVX2 void Span(u8* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    if (stride == 1 && n >= kLitSpan8MinPixels) {
      LitSpan8<Keyed, Mixed>(line + start, n, a, d, plain.page, plain.shade, plain.mix);
      return;
    }
    plain.Span<Keyed>(line, start, n, stride, a, d);
  }
};

#undef TARVEX_AVX2
#undef TARVEX_AVX2_LOOP

}  // namespace

// The span fill compiled for AVX2 (fill_rows.inc), so that VecLit8Op's span
// loop and the cover searches are inlined into it.
namespace avx2_8 {
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "raster/fill_rows_avx2.inc"

template <Convention C, bool Mixed>
void FillLit8Rows(s32 ymin, s32 ymax, bool keyed, const u8* page, const u8* shade, const u8* mix) {
  const VecLit8Op<Mixed> op{Lit8Op{page, shade, mix}};
  if (keyed) {
    FillRows<5, C, true>(op, ymin, ymax);
  } else {
    FillRows<5, C, false>(op, ymin, ymax);
  }
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
}  // namespace avx2_8

template <Convention C>
void FillLit8RowsAVX2(s32 ymin, s32 ymax, bool keyed, const u8* page, const u8* shade, const u8* mix) {
  if (mix == nullptr) {
    avx2_8::FillLit8Rows<C, false>(ymin, ymax, keyed, page, shade, mix);
  } else {
    avx2_8::FillLit8Rows<C, true>(ymin, ymax, keyed, page, shade, mix);
  }
}

int TableMixSteps8AVX2(u8* px, int n, u32 u, u32 v, u32 du, u32 dv, const u8* page, const u8* table, int order,
                       bool keyed) {
  switch (order) {
    case 1:
      return keyed ? MixSteps8<true, 1>(px, n, u, v, du, dv, page, table)
                   : MixSteps8<false, 1>(px, n, u, v, du, dv, page, table);
    case 2:
      return keyed ? MixSteps8<true, 2>(px, n, u, v, du, dv, page, table)
                   : MixSteps8<false, 2>(px, n, u, v, du, dv, page, table);
    default:
      return keyed ? MixSteps8<true, 0>(px, n, u, v, du, dv, page, table)
                   : MixSteps8<false, 0>(px, n, u, v, du, dv, page, table);
  }
}

#else

template <Convention C>
void FillLit8RowsAVX2(s32, s32, bool, const u8*, const u8*, const u8*) {}
int TableMixSteps8AVX2(u8*, int, u32, u32, u32, u32, const u8*, const u8*, int, bool) { return 0; }

#endif

template void FillLit8RowsAVX2<Convention::Closed>(s32, s32, bool, const u8*, const u8*, const u8*);
template void FillLit8RowsAVX2<Convention::HalfOpen>(s32, s32, bool, const u8*, const u8*, const u8*);
template void FillLit8RowsAVX2<Convention::Stipple>(s32, s32, bool, const u8*, const u8*, const u8*);

}  // namespace tarvex::raster
