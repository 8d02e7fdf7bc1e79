// The span loop of the 8-bit lit members written for AVX2, beside their
// plain loop (ShadedSpan with Lit8Op): eight pixels a step, the texels, the
// shade entries and the mix entries gathered, byte for byte what the plain
// loop draws. Chosen at run time with the other lit loops
// (LitSpansAVX2Active).
#include <cstdint>
#include <cstring>

#include "raster/lit_spans.h"
#include "raster/palette.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEX_LIT_SPANS8_AVX2 1
#else
#define TARVEX_LIT_SPANS8_AVX2 0
#endif

namespace tarvex::raster {

#if TARVEX_LIT_SPANS8_AVX2

namespace {

#define TARVEX_AVX2 __attribute__((target("avx2"), always_inline))
#define TARVEX_AVX2_LOOP __attribute__((target("avx2")))

// The bytes of a table of `size` bytes at eight indices (32-bit lanes,
// 0..size-1): the 32-bit word from the index is read, or for the last three
// bytes the word that ends the table, shifted down to the wanted byte; no
// byte outside the table is read.
TARVEX_AVX2 inline __m256i GatherBytes(const u8* table, s32 size, __m256i index) {
  const __m256i last = _mm256_set1_epi32(size - 4);
  const __m256i at = _mm256_min_epi32(index, last);
  const __m256i shift = _mm256_slli_epi32(_mm256_sub_epi32(index, at), 3);
  const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), at, 1);
  return _mm256_and_si256(_mm256_srlv_epi32(words, shift), _mm256_set1_epi32(0xFF));
}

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

template <bool Keyed, bool Mixed>
TARVEX_AVX2_LOOP int Steps8(u8* px, int n, Attrs a, Attrs d, const u8* page, const u8* shade, const u8* mix) {
  __m256i u = LaneValues(a.u, d.u), v = LaneValues(a.v, d.v), r = LaneValues(a.r, d.r);
  __m256i g = LaneValues(a.g, d.g), b = LaneValues(a.b, d.b);
  const __m256i du = EightSteps(d.u), dv = EightSteps(d.v), dr = EightSteps(d.r);
  const __m256i dg = EightSteps(d.g), db = EightSteps(d.b);
  const __m256i rowMask = _mm256_set1_epi32(0xFF00), indexMask = _mm256_set1_epi32(0xFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // RowWrapIndex: (((v >> 8) & 0xFF00) + (u >> 16)) & 0xFFFF.
    const __m256i index = _mm256_and_si256(
        _mm256_add_epi32(_mm256_and_si256(_mm256_srai_epi32(v, 8), rowMask), _mm256_srai_epi32(u, 16)), indexMask);
    const __m256i t = GatherBytes(page, 65536, index);
    // t x 512 + step(r) x 64 + step(g) x 8 + step(b), each step light >> 18.
    const __m256i entry = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_slli_epi32(t, 9), _mm256_slli_epi32(_mm256_srai_epi32(r, 18), 6)),
        _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(g, 18), 3), _mm256_srai_epi32(b, 18)));
    __m256i lit = GatherBytes(shade, ShadeTableBytes, entry);
    u64 destination = 0;
    __m256i dest = _mm256_setzero_si256();
    if (Mixed || Keyed) {
      std::memcpy(&destination, px + i, 8);
      dest = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(destination)));
    }
    if constexpr (Mixed) lit = GatherBytes(mix, 65536, _mm256_add_epi32(_mm256_slli_epi32(dest, 8), lit));
    if constexpr (Keyed) lit = _mm256_blendv_epi8(lit, dest, _mm256_cmpeq_epi32(t, _mm256_setzero_si256()));
    const u64 out = PackBytes(lit);
    std::memcpy(px + i, &out, 8);
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
    r = _mm256_add_epi32(r, dr);
    g = _mm256_add_epi32(g, dg);
    b = _mm256_add_epi32(b, db);
  }
  return i;
}

#undef TARVEX_AVX2
#undef TARVEX_AVX2_LOOP

}  // namespace

int LitSpan8AVX2(u8* px, int n, Attrs a, Attrs d, const u8* page, const u8* shade, const u8* mix, bool keyed) {
  if (mix == nullptr) {
    return keyed ? Steps8<true, false>(px, n, a, d, page, shade, mix) : Steps8<false, false>(px, n, a, d, page, shade, mix);
  }
  return keyed ? Steps8<true, true>(px, n, a, d, page, shade, mix) : Steps8<false, true>(px, n, a, d, page, shade, mix);
}

#else

int LitSpan8AVX2(u8*, int, Attrs, Attrs, const u8*, const u8*, const u8*, bool) { return 0; }

#endif

}  // namespace tarvex::raster
