#include "raster/lit_spans.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "raster/texel_window.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "raster/byte_select.h"
#include "raster/overdraw_avx2.h"
#define TARVEX_LIT_SPANS_AVX2 1
#else
#define TARVEX_LIT_SPANS_AVX2 0
#endif

namespace tarvex::raster {

namespace {

const bool kHaveAVX2 = ProcessorHasAVX2();
bool ActiveAVX2 = kHaveAVX2;

// One ramp set split into the low and the high bytes of its entries, in the
// set's order (red 0-63, green 64-191, blue 192-255): the AVX2 loops look
// the ramps up sixteen entries at a time from these. Made again whenever
// the set's entries change (RampKnowledge), so it always matches them.
struct LitSpanTables {
  static constexpr int kGreen = 64, kBlue = 192;
  alignas(32) u8 low[256];
  alignas(32) u8 high[256];
  // Red's low bytes and blue's high ones are all 0 (as in the ramps the
  // game builds): those need no lookup.
  bool standard;
};

#if TARVEX_LIT_SPANS_AVX2

// The step helpers are inlined into the step loop whole (vectors stay in
// registers between them).
#define TARVEX_AVX2 __attribute__((target("avx2"), always_inline))
#define TARVEX_AVX2_LOOP __attribute__((target("avx2")))

// A step draws sixteen pixels. Pixel k of a step (lane k) is pixel s + k of
// the span, its attributes a + (s + k) * d modulo 2^32, as s + k single
// steps give. Texels and pixels are sixteen 16-bit lanes in pixel order.
// Attributes are 32-bit lanes in two registers, A holding pixels 0..3 and
// 8..11, B pixels 4..7 and 12..15: the 128-bit halves of A and B packed
// together give the sixteen in order.

TARVEX_AVX2 inline __m256i Splat32(u32 value) { return _mm256_set1_epi32(static_cast<int>(value)); }
TARVEX_AVX2 inline __m256i Splat16(int value) { return _mm256_set1_epi16(static_cast<short>(value)); }

// A value the compiler must keep as it is (in a register, or on the stack)
// instead of building it again where it is used: the loop's constants.
template <class T>
TARVEX_AVX2 inline T Kept(T value) {
  __asm__("" : "+x"(value));
  return value;
}

// The constants of the step loop.
struct Consts {
  __m256i laneA, laneB;        // pixel numbers of the lanes of A and B (32 bits)
  __m256i lane;                // 0..15 (16 bits)
  __m256i rowMask, indexMask;  // 0xFF00, 0xFFFF (32 bits)
  __m256i m31, m63;            // channel masks (16 bits)
  __m256i intoLow, intoHigh;   // 0xF070, 0x70F0 (16 bits): see Ramp
  __m256i window[4];           // 16w in the low byte (16 bits)
  __m256i windowHigh[4];       // 16w in the high byte
  __m256i ones;
  __m256i key;  // the key texel (16 bits)
};
template <class F>
TARVEX_AVX2 inline Consts MakeConsts() {
  Consts c;
  c.key = Kept(Splat16(F::kKey));
  c.laneA = Kept(_mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11));
  c.laneB = Kept(_mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15));
  c.lane = Kept(_mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  c.rowMask = Kept(_mm256_set1_epi32(0xFF00));
  c.indexMask = Kept(_mm256_set1_epi32(0xFFFF));
  c.m31 = Kept(Splat16(31));
  c.m63 = Kept(Splat16(63));
  c.intoLow = Kept(Splat16(0xF070));
  c.intoHigh = Kept(Splat16(0x70F0));
  for (int w = 0; w < 4; ++w) {
    c.window[w] = Kept(Splat16(16 * w));
    c.windowHigh[w] = Kept(Splat16(16 * w << 8));
  }
  c.ones = Kept(_mm256_set1_epi32(-1));
  return c;
}

// Eight 16-bit entries of a table at the indices of eight 32-bit lanes
// (0-0xFFFF), each zero-extended: the 32-bit word that ends with the entry is
// read and its high half kept, except for index 0, whose word is not read
// (nothing before the table is) but taken from first, table[0] << 16.
TARVEX_AVX2 inline __m256i Gather(const u16* table, __m256i first, __m256i index) {
  const __m256i load = _mm256_cmpgt_epi32(index, _mm256_setzero_si256());
  const int* words = reinterpret_cast<const int*>(reinterpret_cast<std::uintptr_t>(table) - 2);
  return _mm256_srli_epi32(_mm256_mask_i32gather_epi32(first, words, index, load, 2), 16);
}
TARVEX_AVX2 inline __m256i FirstOf(const u16* table) { return Splat32(u32(table[0]) << 16); }

// start + k * step in lane k (modulo 2^32): the coordinate of eight pixels
// in a row.
TARVEX_AVX2 inline __m256i LaneSteps(u32 start, u32 step) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_add_epi32(Splat32(start), _mm256_mullo_epi32(lane, Splat32(step)));
}

// The texels of eight lanes: RowWrapIndex, (((v >> 8) & 0xFF00) + (u >> 16))
// & 0xFFFF, always inside the page.
TARVEX_AVX2 inline __m256i RowWrapIndexes(__m256i u, __m256i v, __m256i rowMask, __m256i indexMask) {
  return _mm256_and_si256(
      _mm256_add_epi32(_mm256_and_si256(_mm256_srai_epi32(v, 8), rowMask), _mm256_srai_epi32(u, 16)), indexMask);
}
TARVEX_AVX2 inline __m256i Texels8(const Consts& c, const u16* page, __m256i first, __m256i u, __m256i v) {
  return Gather(page, first, RowWrapIndexes(u, v, c.rowMask, c.indexMask));
}

// The window of the sixteen texels at RowWrapIndex of pixels k = 0..15 of a
// step, pixel k at u + k du, v + k dv: found when they lie in one texel row
// within 32 columns or in two neighbouring rows within 16 (the rows and
// columns being (s32)v >> 16 and (s32)u >> 16, linear in k while neither
// coordinate passes 2^31 inside the step), and no chunk runs past the
// page's end. Lane k's entry is then (row << 4) + column - offset: the
// column past the first one, 16 more in the second row.
inline bool RowWrapWindow(u32 u, u32 v, u32 du, u32 dv, const u16* page, TexelWindow& w, s32& offset) {
  const s64 u0 = s32(u), v0 = s32(v);
  const s64 u15 = u0 + 15 * s64(s32(du)), v15 = v0 + 15 * s64(s32(dv));
  if (u15 != s32(u15) || v15 != s32(v15)) return false;
  const s32 rowLo = s32(std::min(v0, v15) >> 16), colLo = s32(std::min(u0, u15) >> 16);
  const s32 rows = s32(std::max(v0, v15) >> 16) - rowLo, cols = s32(std::max(u0, u15) >> 16) - colLo;
  if (rows > 1 || cols > (rows == 0 ? 31 : 15)) return false;
  const auto at = [&](s32 row) { return ((u32(row & 0xFF) << 8) + u32(colLo)) & 0xFFFF; };
  const u32 first = at(rowLo);
  if (rows == 0) {
    if (first + 32 > 65536) return false;
    w = TexelWindow{{page + first, page + first + 8, page + first + 16, page + first + 24}};
  } else {
    const u32 second = at(rowLo + 1);
    if (first + 16 > 65536 || second + 16 > 65536) return false;
    w = TexelWindow{{page + first, page + first + 8, page + second, page + second + 8}};
  }
  offset = rowLo * 16 + colLo;
  return true;
}

// The window entries of eight 32-bit lanes of u and v (RowWrapWindow).
TARVEX_AVX2 inline __m256i WindowEntries(__m256i u, __m256i v, __m256i offset) {
  return _mm256_sub_epi32(_mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(v, 16), 4), _mm256_srai_epi32(u, 16)),
                          offset);
}

// The texel's channels as ramp offsets (16-bit lanes): red, green, blue.
template <class F>
TARVEX_AVX2 inline __m256i RedOf(const Consts& c, __m256i t) {
  if constexpr (std::is_same_v<F, Rgb565>) return _mm256_srli_epi16(t, 11);
  return _mm256_and_si256(_mm256_srli_epi16(t, 10), c.m31);
}
template <class F>
TARVEX_AVX2 inline __m256i GreenOf(const Consts& c, __m256i t) {
  return _mm256_and_si256(_mm256_srli_epi16(t, 5), std::is_same_v<F, Rgb565> ? c.m63 : c.m31);
}
TARVEX_AVX2 inline __m256i BlueOf(const Consts& c, __m256i t) { return _mm256_and_si256(t, c.m31); }

// Entry at + k of a ramp for each 16-bit lane's k, 0 <= k < 16 x Windows,
// from the byte planes: a byte shuffle looks up sixteen entries, so each
// window of sixteen is looked up for the low and for the high bytes, with
// the lanes whose k lies outside the window (and the other byte of each
// lane) given an index with bit 7 set, which the shuffle turns into 0: k -
// 16w, then + 0x70 saturating, is 0x70-0x7F inside the window and 0x80 or
// more outside it (k below the window wraps to 0xD0 or more); the other
// byte, 0 + 0xF0. Low (High): look the low (high) bytes up; a plane that
// is all 0 needs no lookup.
template <int Windows, bool Low = true, bool High = true>
TARVEX_AVX2 inline __m256i Ramp(const Consts& c, const LitSpanTables& tables, int at, __m256i k) {
  __m256i entry = _mm256_setzero_si256();
  if constexpr (Low) {
    for (int w = 0; w < Windows; ++w) {
      const __m256i low = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.low + at + 16 * w)));
      const __m256i kl = w == 0 ? k : _mm256_sub_epi8(k, c.window[w]);
      entry = _mm256_or_si256(entry, _mm256_shuffle_epi8(low, _mm256_adds_epu8(kl, c.intoLow)));
    }
  }
  if constexpr (High) {
    const __m256i kHigh = _mm256_slli_epi16(k, 8);  // k in the high byte, the low byte 0
    for (int w = 0; w < Windows; ++w) {
      const __m256i high = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.high + at + 16 * w)));
      const __m256i kh = w == 0 ? kHigh : _mm256_sub_epi8(kHigh, c.windowHigh[w]);
      entry = _mm256_or_si256(entry, _mm256_shuffle_epi8(high, _mm256_adds_epu8(kh, c.intoHigh)));
    }
  }
  return entry;
}

// light + k * step in each lane of pixel number k.
TARVEX_AVX2 inline __m256i Lanes(u32 light, u32 step, __m256i k) {
  return _mm256_add_epi32(Splat32(light), _mm256_mullo_epi32(k, Splat32(step)));
}

// One channel's ramp entries for a step whose light runs from first to last
// (light + k * step at lane k), its whole part L = light >> Shift. One L:
// one lookup from ramp + L. Two neighbouring values (the light crosses a
// whole unit inside the step): both lookups, each lane taking the one of its
// own L. Returns false for a steeper light, which this does not serve.
template <int Windows, int Shift>
TARVEX_AVX2 inline bool Channel(const Consts& c, const LitSpanTables& tables, int ramp, __m256i k, s32 first,
                                s32 last, u32 light, u32 step, __m256i& entry) {
  const s32 lf = first >> Shift, ll = last >> Shift;
  if (lf == ll) {
    entry = Ramp<Windows>(c, tables, ramp + lf, k);
    return true;
  }
  if (lf - ll != 1 && ll - lf != 1) return false;
  const s32 lo = std::min(lf, ll), hi = std::max(lf, ll);
  const __m256i lightA = Lanes(light, step, c.laneA), lightB = Lanes(light, step, c.laneB);
  const __m256i whole = _mm256_packs_epi32(_mm256_srai_epi32(lightA, Shift), _mm256_srai_epi32(lightB, Shift));
  const __m256i takeHigh = _mm256_cmpeq_epi16(whole, Splat16(hi));
  entry = SelectBytes(Ramp<Windows>(c, tables, ramp + lo, k), Ramp<Windows>(c, tables, ramp + hi, k),
                      takeHigh);
  return true;
}

// F::Light through gathers from the ramps, for any light: eight 32-bit lanes
// of texel t and light r, g, b. Lanes off the span (live false) look up
// entry 0: their light may lie outside the ramps. Returns the sum's low 16
// bits.
template <class F>
TARVEX_AVX2 inline __m256i LightGathered(__m256i t, __m256i r, __m256i g, __m256i b, __m256i live,
                                         const GouraudRampSet& s) {
  const __m256i m31 = _mm256_set1_epi32(31);
  __m256i red, green;
  if constexpr (std::is_same_v<F, Rgb565>) {
    red = _mm256_add_epi32(_mm256_srli_epi32(t, 11), _mm256_srai_epi32(r, 16));
    green = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(t, 5), _mm256_set1_epi32(63)),
                             _mm256_srai_epi32(g, 15));
  } else {
    red = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(t, 10), m31), _mm256_srai_epi32(r, 16));
    green = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(t, 5), m31), _mm256_srai_epi32(g, 16));
  }
  const __m256i blue = _mm256_add_epi32(_mm256_and_si256(t, m31), _mm256_srai_epi32(b, 16));
  const __m256i sum =
      _mm256_add_epi32(_mm256_add_epi32(Gather(s.red, FirstOf(s.red), _mm256_and_si256(red, live)),
                                        Gather(s.green, FirstOf(s.green), _mm256_and_si256(green, live))),
                       Gather(s.blue, FirstOf(s.blue), _mm256_and_si256(blue, live)));
  return _mm256_and_si256(sum, _mm256_set1_epi32(0xFFFF));
}

// The lit texels L of a step (16-bit lanes), the light of pixel i of the
// span being a + i * d, the step's pixels s to s + count - 1 (count >= 1).
template <class F>
TARVEX_AVX2 inline __m256i Light16(const Consts& c, __m256i t, Attrs a, Attrs d, int s, int count, __m256i live,
                                   const GouraudRampSet& ramps, const LitSpanTables& tables) {
  constexpr bool k565 = std::is_same_v<F, Rgb565>;
  constexpr int kGreenShift = k565 ? 15 : 16;
  const u32 r = a.r + u32(s) * d.r, g = a.g + u32(s) * d.g, b = a.b + u32(s) * d.b;
  const u32 back = u32(count - 1);
  __m256i red, green, blue;
  if (Channel<2, 16>(c, tables, 0, RedOf<F>(c, t), s32(r), s32(r + back * d.r), r, d.r, red) &&
      Channel<k565 ? 4 : 2, kGreenShift>(c, tables, LitSpanTables::kGreen, GreenOf<F>(c, t), s32(g),
                                          s32(g + back * d.g), g, d.g, green) &&
      Channel<2, 16>(c, tables, LitSpanTables::kBlue, BlueOf(c, t), s32(b), s32(b + back * d.b), b, d.b,
                     blue)) {
    return _mm256_add_epi16(_mm256_add_epi16(red, green), blue);
  }
  // Steep light: the ramps gathered, in the lane order of A and B.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i litA =
      LightGathered<F>(_mm256_unpacklo_epi16(t, zero), Lanes(r, d.r, c.laneA), Lanes(g, d.g, c.laneA),
                       Lanes(b, d.b, c.laneA), _mm256_unpacklo_epi16(live, live), ramps);
  const __m256i litB =
      LightGathered<F>(_mm256_unpackhi_epi16(t, zero), Lanes(r, d.r, c.laneB), Lanes(g, d.g, c.laneB),
                       Lanes(b, d.b, c.laneB), _mm256_unpackhi_epi16(live, live), ramps);
  return _mm256_packus_epi32(litA, litB);
}

// The lit texels when the light's whole parts (ramp offsets) red, green and
// blue hold over the whole span, with the standard ramp layout: red's low
// bytes and blue's high ones, all 0, are not looked up.
template <class F>
TARVEX_AVX2 inline __m256i LightUniform16(const Consts& c, __m256i t, s32 red, s32 green, s32 blue,
                                          const LitSpanTables& tables) {
  constexpr int kGreenWindows = std::is_same_v<F, Rgb565> ? 4 : 2;
  return _mm256_add_epi16(
      _mm256_add_epi16(Ramp<2, false, true>(c, tables, red, RedOf<F>(c, t)),
                       Ramp<kGreenWindows>(c, tables, LitSpanTables::kGreen + green, GreenOf<F>(c, t))),
      Ramp<2, true, false>(c, tables, LitSpanTables::kBlue + blue, BlueOf(c, t)));
}

// The ramps of a set as the game builds them: the entry of index i of a
// channel of n bits is min(max(i - bias, 0), 2^n - 1) x fraction >> (n of
// the fraction's scale), in the channel's place (bias 12 for 5-bit channels,
// 24 for the 6-bit green). A set that is so is lit by that arithmetic,
// without lookups.
struct RampFormula {
  u16 red, green, blue;  // fractions over 32 (green at 16 bits: over 64)
};

// The lit texels by the ramp arithmetic: t the texels, r, g, b the light's
// whole parts (ramp offsets) of each 16-bit lane.
template <class F>
TARVEX_AVX2 inline __m256i LightFormula16(const Consts& c, __m256i t, __m256i r, __m256i g, __m256i b,
                                          const RampFormula& f, bool scaled) {
  constexpr bool k565 = std::is_same_v<F, Rgb565>;
  const __m256i b12 = Splat16(12);
  __m256i red = _mm256_min_epu16(_mm256_subs_epu16(_mm256_add_epi16(RedOf<F>(c, t), r), b12), c.m31);
  __m256i green = k565 ? _mm256_min_epu16(_mm256_subs_epu16(_mm256_add_epi16(GreenOf<F>(c, t), g), Splat16(24)), c.m63)
                       : _mm256_min_epu16(_mm256_subs_epu16(_mm256_add_epi16(GreenOf<F>(c, t), g), b12), c.m31);
  __m256i blue = _mm256_min_epu16(_mm256_subs_epu16(_mm256_add_epi16(BlueOf(c, t), b), b12), c.m31);
  if (scaled) {
    red = _mm256_srli_epi16(_mm256_mullo_epi16(red, Splat16(f.red)), 5);
    green = _mm256_srli_epi16(_mm256_mullo_epi16(green, Splat16(f.green)), k565 ? 6 : 5);
    blue = _mm256_srli_epi16(_mm256_mullo_epi16(blue, Splat16(f.blue)), 5);
  }
  return _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(red, k565 ? 11 : 10), _mm256_slli_epi16(green, 5)),
                          blue);
}

// BlendLit in 16-bit lanes.
template <class F, Blend B>
TARVEX_AVX2 inline __m256i Mix(__m256i lit, __m256i d) {
  const __m256i half = _mm256_and_si256(_mm256_srli_epi16(d, 1), Splat16(F::kHalf));
  const __m256i quarter = _mm256_and_si256(_mm256_srli_epi16(d, 2), Splat16(F::kQuarter));
  if constexpr (B == Blend::Quarter) {
    return _mm256_add_epi16(lit, _mm256_add_epi16(half, quarter));
  } else if constexpr (B == Blend::Half) {
    return _mm256_add_epi16(lit, half);
  } else {
    static_assert(B == Blend::ThreeQuarter);
    return _mm256_add_epi16(lit, quarter);
  }
}

// How a span's steps light their texels: the light's whole parts checked at
// every step (any ramps), the same from the span's first pixel to its last
// (red, green and blue at lr, lg, lb) with the standard ramp layout, or by
// the ramp arithmetic (ramps as the game builds them), each lane's light
// stepped along or, the same over the span, held at lr, lg, lb.
enum class Lighting { Checked, UniformStandard, Formula, UniformFormula };

// Whether a light channel's whole part (light >> shift) is the same at
// every pixel of a span, the light of pixel k being start + k x step modulo
// 2^32 and back the last pixel's k: the last pixel's light, worked out
// without the wrap, is a 32-bit value (so the light runs straight from the
// first pixel's to it) with the first one's whole part.
inline bool WholePartHolds(u32 start, u32 step, u32 back, int shift) {
  const s64 last = s64(s32(start)) + s64(back) * s32(step);
  return last == s32(last) && s32(last) >> shift == s32(start) >> shift;
}

// The steps of a span of n pixels stride apart from line[start]; returns how
// many pixels they drew.
template <class F, Blend B, bool Keyed, int Stride, Lighting Mode>
TARVEX_AVX2 inline int Steps(const Consts& c, u16* line, s32 start, int n, Attrs a, Attrs d, s32 lastStart,
                             const u16* page, __m256i first, const GouraudRampSet& ramps,
                             const LitSpanTables& tables, s32 lr, s32 lg, s32 lb, const RampFormula& formula,
                             bool scaled) {
  static_assert(Stride == 1 || B == Blend::Copy, "stride 2 is the stipple's, an opaque copy");
  constexpr int kGreenShift = std::is_same_v<F, Rgb565> ? 15 : 16;
  // The formula's light: each channel's 32-bit lanes (A and B) of the
  // step's pixels, stepped sixteen pixels at a time.
  __m256i rA{}, rB{}, gA{}, gB{}, bA{}, bB{};
  __m256i r16{}, g16{}, b16{};
  if constexpr (Mode == Lighting::Formula) {
    rA = Lanes(a.r, d.r, c.laneA);
    rB = Lanes(a.r, d.r, c.laneB);
    gA = Lanes(a.g, d.g, c.laneA);
    gB = Lanes(a.g, d.g, c.laneB);
    bA = Lanes(a.b, d.b, c.laneA);
    bB = Lanes(a.b, d.b, c.laneB);
    r16 = Splat32(d.r * 16);
    g16 = Splat32(d.g * 16);
    b16 = Splat32(d.b * 16);
  }
  // u and v of the step's first pixel in every lane, and their offsets in
  // the lanes of A and B.
  __m256i u = Splat32(a.u), v = Splat32(a.v);
  const __m256i u16Steps = Splat32(d.u * 16), v16Steps = Splat32(d.v * 16);
  const __m256i duA = _mm256_mullo_epi32(c.laneA, Splat32(d.u));
  const __m256i duB = _mm256_mullo_epi32(c.laneB, Splat32(d.u));
  const __m256i dvA = _mm256_mullo_epi32(c.laneA, Splat32(d.v));
  const __m256i dvB = _mm256_mullo_epi32(c.laneB, Splat32(d.v));
  // The texels are gathered: a window of neighbouring texels (as the unlit
  // blends' steps take) measured slower here, where the lighting keeps more
  // vectors live.
  u16* px = line + start;
  int s = 0;
  for (; s < n && start + Stride * s <= lastStart; s += 16, px += 16 * Stride) {
    const int count = std::min(16, n - s);
    const __m256i t = _mm256_packus_epi32(Texels8(c, page, first, _mm256_add_epi32(u, duA), _mm256_add_epi32(v, dvA)),
                                          Texels8(c, page, first, _mm256_add_epi32(u, duB), _mm256_add_epi32(v, dvB)));
    u = _mm256_add_epi32(u, u16Steps);
    v = _mm256_add_epi32(v, v16Steps);
    const __m256i live = _mm256_cmpgt_epi16(Splat16(count), c.lane);
    __m256i out;
    if constexpr (Mode == Lighting::Formula) {
      const __m256i r = _mm256_packs_epi32(_mm256_srai_epi32(rA, 16), _mm256_srai_epi32(rB, 16));
      const __m256i g = _mm256_packs_epi32(_mm256_srai_epi32(gA, kGreenShift), _mm256_srai_epi32(gB, kGreenShift));
      const __m256i b = _mm256_packs_epi32(_mm256_srai_epi32(bA, 16), _mm256_srai_epi32(bB, 16));
      out = LightFormula16<F>(c, t, r, g, b, formula, scaled);
      rA = _mm256_add_epi32(rA, r16);
      rB = _mm256_add_epi32(rB, r16);
      gA = _mm256_add_epi32(gA, g16);
      gB = _mm256_add_epi32(gB, g16);
      bA = _mm256_add_epi32(bA, b16);
      bB = _mm256_add_epi32(bB, b16);
    } else if constexpr (Mode == Lighting::UniformFormula) {
      // The held light, saturated to 16 bits as the stepped lanes' packs are.
      const auto held = [](s32 whole) { return std::clamp(whole, -32768, 32767); };
      out = LightFormula16<F>(c, t, Splat16(held(lr)), Splat16(held(lg)), Splat16(held(lb)), formula, scaled);
    } else if constexpr (Mode == Lighting::Checked) {
      out = Light16<F>(c, t, a, d, s, count, live, ramps, tables);
    } else {
      out = LightUniform16<F>(c, t, lr, lg, lb, tables);
    }
    // Lanes that keep their pixel: off the span, or a key texel.
    __m256i keep = _mm256_xor_si256(live, c.ones);
    if constexpr (Keyed) keep = _mm256_or_si256(keep, _mm256_cmpeq_epi16(t, c.key));

    if constexpr (Stride == 1) {
      __m256i* const at = reinterpret_cast<__m256i*>(px);
      if (Keyed || B != Blend::Copy || count < 16) {
        const __m256i dest = _mm256_loadu_si256(at);
        if constexpr (B != Blend::Copy) out = Mix<F, B>(out, dest);
        out = SelectBytes(out, dest, keep);
      }
      _mm256_storeu_si256(at, out);
    } else {
      // Lanes 0-7 go to the even pixels of the first 16, 8-15 to those of
      // the next 16; the pixels between keep their value.
      for (int h = 0; h < 2; ++h) {
        __m256i* const at = reinterpret_cast<__m256i*>(px + 16 * h);
        const __m128i lit = h == 0 ? _mm256_castsi256_si128(out) : _mm256_extracti128_si256(out, 1);
        const __m128i kept = h == 0 ? _mm256_castsi256_si128(keep) : _mm256_extracti128_si256(keep, 1);
        const __m256i dest = _mm256_loadu_si256(at);
        const __m256i drawn = _mm256_blend_epi16(dest, _mm256_cvtepu16_epi32(lit), 0x55);
        _mm256_storeu_si256(at, SelectBytes(drawn, dest, _mm256_cvtepi16_epi32(kept)));
      }
    }
  }
  return std::min(s, n);
}

TARVEX_AVX2_LOOP void MakeTablesAVX2(const GouraudRampSet& s, LitSpanTables& tables) {
  static_assert(sizeof(GouraudRampSet) == 512);
  const u16* entries = s.red;  // red, green and blue follow one another
  const __m256i lowByte = _mm256_set1_epi16(0xFF);
  __m256i redLow = _mm256_setzero_si256(), blueHigh = _mm256_setzero_si256();
  for (int i = 0; i < 256; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + i + 16));
    const __m256i low = _mm256_packus_epi16(_mm256_and_si256(x, lowByte), _mm256_and_si256(y, lowByte));
    const __m256i high = _mm256_packus_epi16(_mm256_srli_epi16(x, 8), _mm256_srli_epi16(y, 8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(tables.low + i), _mm256_permute4x64_epi64(low, 0xD8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(tables.high + i), _mm256_permute4x64_epi64(high, 0xD8));
    if (i < LitSpanTables::kGreen) redLow = _mm256_or_si256(redLow, low);
    if (i >= LitSpanTables::kBlue) blueHigh = _mm256_or_si256(blueHigh, high);
  }
  tables.standard = _mm256_testz_si256(redLow, redLow) && _mm256_testz_si256(blueHigh, blueHigh);
}

// The span fill compiled for AVX2 (fill_rows.inc), so that VecLitOp's span
// loop is inlined into it.
namespace avx2 {
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "raster/fill_rows_avx2.inc"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
}  // namespace avx2

// The entry of index i of a ramp by the ramp arithmetic.
constexpr u16 FormulaEntry(int i, int bias, int top, int fraction, int scaleShift, int place) {
  return static_cast<u16>((std::clamp(i - bias, 0, top) * fraction >> scaleShift) << place);
}

// The fraction (0 to 2^scaleShift) with which count entries follow the ramp
// arithmetic, or -1 when none does.
int FormulaFraction(const u16* entries, int count, int bias, int top, int scaleShift, int place) {
  for (int fraction = 0; fraction <= (1 << scaleShift); ++fraction) {
    bool all = true;
    for (int i = 0; i < count && all; ++i) all = entries[i] == FormulaEntry(i, bias, top, fraction, scaleShift, place);
    if (all) return fraction;
  }
  return -1;
}

// What the fill has worked out from one ramp set: a copy of the entries it
// worked from, their byte planes, and whether (with which fractions) they
// follow the ramp arithmetic. Kept from polygon to polygon while the set's
// entries stay the same; worked out afresh when they differ from the copy.
struct RampKnowledge {
  GouraudRampSet copy;
  LitSpanTables tables;
  bool known = false;
  bool formula = false;
  bool scaled = false;  // a fraction below one: the arithmetic multiplies
  RampFormula fractions{};
};

template <class F>
TARVEX_AVX2_LOOP void WorkOut(const GouraudRampSet& s, RampKnowledge& k) {
  constexpr bool k565 = std::is_same_v<F, Rgb565>;
  k.copy = s;
  MakeTablesAVX2(s, k.tables);
  const int red = FormulaFraction(s.red, 64, 12, 31, 5, k565 ? 11 : 10);
  const int green = k565 ? FormulaFraction(s.green, 128, 24, 63, 6, 5) : FormulaFraction(s.green, 64, 12, 31, 5, 5);
  const int blue = FormulaFraction(s.blue, 64, 12, 31, 5, 0);
  k.formula = red >= 0 && green >= 0 && blue >= 0;
  k.fractions = RampFormula{static_cast<u16>(red), static_cast<u16>(green), static_cast<u16>(blue)};
  k.scaled = red != 32 || blue != 32 || green != (k565 ? 64 : 32);
  k.known = true;
}

// The knowledge of ramp set s for the format F: kept for the four sets of
// GouraudRamps, worked out into scratch for any other.
template <class F>
const RampKnowledge& KnowledgeOf(const GouraudRampSet& s, RampKnowledge& scratch) {
  static RampKnowledge kept[4];
  const std::ptrdiff_t set = &s - GouraudRamps;
  RampKnowledge& k = set >= 0 && set < 4 ? kept[set] : scratch;
  if (&k == &scratch || !k.known || std::memcmp(&k.copy, &s, sizeof s) != 0) WorkOut<F>(s, k);
  return k;
}

// LitOp with the AVX2 steps: the span fill's pixel operation for
// FillLitRowsAVX2.
template <class F, Blend B>
struct VecLitOp {
  using Pixel = u16;
  Consts c;
  const u16* page;
  __m256i first;
  const GouraudRampSet* ramps;
  const RampKnowledge* known;
  s32 viewRight;

  template <bool Keyed>
  void Single(u16* px, Attrs a) const {
    LitSpanPlain<F, B, Keyed>(px, 1, 1, a, Attrs{}, page, *ramps);
  }

  template <int Stride, Lighting Mode, bool Keyed>
  TARVEX_AVX2 int StepsOf(u16* line, s32 start, int n, Attrs a, Attrs d, s32 lr, s32 lg, s32 lb) const {
    return Steps<F, B, Keyed, Stride, Mode>(c, line, start, n, a, d, viewRight + 1 - 16 * Stride, page, first,
                                            *ramps, known->tables, lr, lg, lb, known->fractions, known->scaled);
  }

  template <int Stride, bool Keyed>
  TARVEX_AVX2 int StepsFor(u16* line, s32 start, int n, Attrs a, Attrs d) const {
    // The light's whole parts at the first pixel, and whether they hold to
    // the last.
    constexpr int kGreenShift = std::is_same_v<F, Rgb565> ? 15 : 16;
    const u32 back = u32(n - 1);
    const s32 lr = s32(a.r) >> 16, lg = s32(a.g) >> kGreenShift, lb = s32(a.b) >> 16;
    const bool uniform = WholePartHolds(a.r, d.r, back, 16) && WholePartHolds(a.g, d.g, back, kGreenShift) &&
                         WholePartHolds(a.b, d.b, back, 16);
    if (known->formula) {
      return uniform ? StepsOf<Stride, Lighting::UniformFormula, Keyed>(line, start, n, a, d, lr, lg, lb)
                     : StepsOf<Stride, Lighting::Formula, Keyed>(line, start, n, a, d, 0, 0, 0);
    }
    return uniform && known->tables.standard
               ? StepsOf<Stride, Lighting::UniformStandard, Keyed>(line, start, n, a, d, lr, lg, lb)
               : StepsOf<Stride, Lighting::Checked, Keyed>(line, start, n, a, d, lr, lg, lb);
  }

  template <bool Keyed>
  TARVEX_AVX2 void Span(u16* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    if (n >= (stride == 1 ? kLitStepsMinPixels : kLitStippleStepsMinPixels)) {
      int done = 0;
      if (B != Blend::Copy || stride == 1) {
        done = StepsFor<1, Keyed>(line, start, n, a, d);
      } else if constexpr (B == Blend::Copy) {
        done = StepsFor<2, Keyed>(line, start, n, a, d);
      }
      if (done == n) return;
      start += done * stride;
      n -= done;
      Advance<5>(a, d, done);
    }
    LitSpanPlain<F, B, Keyed>(line + start, n, stride, a, d, page, *ramps);
  }
};

template <class F, Blend B, Convention C>
TARVEX_AVX2_LOOP void FillLitRows(s32 ymin, s32 ymax, bool keyed, const u16* page, const GouraudRampSet& s) {
  RampKnowledge scratch;
  const VecLitOp<F, B> op{MakeConsts<F>(), page, FirstOf(page), &s, &KnowledgeOf<F>(s, scratch), ViewClipRight};
  if (keyed) {
    avx2::FillRows<5, C, true>(op, ymin, ymax);
  } else {
    avx2::FillRows<5, C, false>(op, ymin, ymax);
  }
}

// The unlit copy's steps (TexCopyOp's span at stride 1): eight pixels a
// step, each texel fetched at ColumnWrapIndex(u, v), ((v >> 8) & 0xFF00) |
// ((u >> 16) & 0xFF), with u and v of pixel k at u + k * du and v + k * dv
// modulo 2^32, as k single steps give; when keyed, a pixel whose texel is
// the key keeps what it held. The pixels drawn: the whole steps in n.
TARVEX_AVX2_LOOP int CopySteps(u16* px, int n, u32 u, u32 v, u32 du, u32 dv, const u16* page, bool keyed,
                               u16 key) {
  __m256i us = LaneSteps(u, du), vs = LaneSteps(v, dv);
  const __m256i stepU = Splat32(du * 8), stepV = Splat32(dv * 8);
  const __m256i rowMask = Splat32(0xFF00), columnMask = Splat32(0xFF);
  const __m256i first = FirstOf(page);
  const __m128i keys = _mm_set1_epi16(static_cast<short>(key));
  int done = 0;
  for (; done + 8 <= n; done += 8) {
    const __m256i index = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(vs, 8), rowMask),
                                          _mm256_and_si256(_mm256_srli_epi32(us, 16), columnMask));
    const __m256i texels = Gather(page, first, index);
    __m128i out = _mm_packus_epi32(_mm256_castsi256_si128(texels), _mm256_extracti128_si256(texels, 1));
    __m128i* at = reinterpret_cast<__m128i*>(px + done);
    if (keyed) out = SelectBytes(out, _mm_loadu_si128(at), _mm_cmpeq_epi16(out, keys));
    _mm_storeu_si128(at, out);
    us = _mm256_add_epi32(us, stepU);
    vs = _mm256_add_epi32(vs, stepV);
  }
  return done;
}

// BlendTexel in 16-bit lanes. The channel sums and differences of Add and
// Subtract are multiples of their channel's lowest bit, so the unsigned
// saturating lane arithmetic and a minimum with the channel's mask give
// BlendTexel's limits exactly.
template <class F, Blend B>
TARVEX_AVX2 inline __m256i BlendTexels(__m256i t, __m256i d) {
  const __m256i half = Splat16(F::kHalf), quarter = Splat16(F::kQuarter);
  const __m256i red = Splat16(F::kRed), green = Splat16(F::kGreen), blue = Splat16(F::kBlue);
  if constexpr (B == Blend::Copy) {
    return t;
  } else if constexpr (B == Blend::Quarter) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(d, 1), half),
                                             _mm256_and_si256(_mm256_srli_epi16(d, 2), quarter)),
                            _mm256_and_si256(_mm256_srli_epi16(t, 2), quarter));
  } else if constexpr (B == Blend::Half) {
    return _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(d, 1), half),
                            _mm256_and_si256(_mm256_srli_epi16(t, 1), half));
  } else if constexpr (B == Blend::ThreeQuarter) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(t, 1), half),
                                             _mm256_and_si256(_mm256_srli_epi16(t, 2), quarter)),
                            _mm256_and_si256(_mm256_srli_epi16(d, 2), quarter));
  } else if constexpr (B == Blend::Add) {
    const __m256i r = _mm256_min_epu16(_mm256_adds_epu16(_mm256_and_si256(d, red), _mm256_and_si256(t, red)), red);
    const __m256i g = _mm256_min_epu16(_mm256_add_epi16(_mm256_and_si256(d, green), _mm256_and_si256(t, green)), green);
    const __m256i b = _mm256_min_epu16(_mm256_add_epi16(_mm256_and_si256(d, blue), _mm256_and_si256(t, blue)), blue);
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
  } else {
    static_assert(B == Blend::Subtract);
    const __m256i r = _mm256_subs_epu16(_mm256_and_si256(d, red), _mm256_and_si256(t, red));
    const __m256i g = _mm256_subs_epu16(_mm256_and_si256(d, green), _mm256_and_si256(t, green));
    const __m256i b = _mm256_subs_epu16(_mm256_and_si256(d, blue), _mm256_and_si256(t, blue));
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
  }
}

// The unlit blends' steps (TexMixOp's span at stride 1 with BlendTexel, and
// the sprites' rows): sixteen pixels a step, each texel fetched at
// RowWrapIndex(u, v), u and v of pixel k at u + k * du and v + k * dv modulo
// 2^32; when keyed, a pixel whose texel is the key keeps what it held. The
// pixels drawn: the whole steps in n.
template <class F, Blend B>
TARVEX_AVX2_LOOP int MixSteps(u16* px, int n, u32 u, u32 v, u32 du, u32 dv, const u16* page, bool keyed) {
  __m256i us = LaneSteps(u, du), vs = LaneSteps(v, dv);
  const __m256i stepU = Splat32(du * 8), stepV = Splat32(dv * 8);
  const __m256i rowMask = Splat32(0xFF00), indexMask = Splat32(0xFFFF);
  const __m256i first = FirstOf(page);
  const __m256i key = Splat16(F::kKey);
  int done = 0;
  for (; done + 16 <= n; done += 16, u += 16 * du, v += 16 * dv) {
    const __m256i lowU = us, lowV = vs;
    us = _mm256_add_epi32(us, stepU);
    vs = _mm256_add_epi32(vs, stepV);
    const __m256i highU = us, highV = vs;
    us = _mm256_add_epi32(us, stepU);
    vs = _mm256_add_epi32(vs, stepV);
    // The packs interleave the halves (pixels 0-3, 8-11, 4-7, 12-15), which
    // the permute puts in order.
    TexelWindow window;
    s32 offset;
    __m256i t;
    if (RowWrapWindow(u, v, du, dv, page, window, offset)) {
      const __m256i o = Splat32(u32(offset));
      t = WindowTexels(window, _mm256_permute4x64_epi64(_mm256_packs_epi32(WindowEntries(lowU, lowV, o),
                                                                            WindowEntries(highU, highV, o)),
                                                         0xD8));
    } else {
      const __m256i low = Gather(page, first, RowWrapIndexes(lowU, lowV, rowMask, indexMask));
      const __m256i high = Gather(page, first, RowWrapIndexes(highU, highV, rowMask, indexMask));
      t = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
    }
    __m256i* const at = reinterpret_cast<__m256i*>(px + done);
    const __m256i dest = _mm256_loadu_si256(at);
    __m256i out = BlendTexels<F, B>(t, dest);
    if (keyed) out = SelectBytes(out, dest, _mm256_cmpeq_epi16(t, key));
    _mm256_storeu_si256(at, out);
  }
  return done;
}

#undef TARVEX_AVX2
#undef TARVEX_AVX2_LOOP

#endif

}  // namespace

bool HaveLitSpansAVX2() { return kHaveAVX2; }
bool LitSpansAVX2Active() { return ActiveAVX2; }
bool UseLitSpansAVX2(bool on) {
  ActiveAVX2 = on && kHaveAVX2;
  return ActiveAVX2;
}

int TexCopyStepsAVX2(u16* px, int n, u32 u, u32 v, u32 du, u32 dv, const u16* page, bool keyed, u16 key) {
#if TARVEX_LIT_SPANS_AVX2
  if (kHaveAVX2) return CopySteps(px, n, u, v, du, dv, page, keyed, key);
#else
  (void)px, (void)n, (void)u, (void)v, (void)du, (void)dv, (void)page, (void)keyed, (void)key;
#endif
  return 0;
}

template <class F, Blend B>
int TexMixStepsAVX2(u16* px, int n, u32 u, u32 v, u32 du, u32 dv, const u16* page, bool keyed) {
#if TARVEX_LIT_SPANS_AVX2
  if (kHaveAVX2) return MixSteps<F, B>(px, n, u, v, du, dv, page, keyed);
#else
  (void)px, (void)n, (void)u, (void)v, (void)du, (void)dv, (void)page, (void)keyed;
#endif
  return 0;
}

#define TARVEX_MIX_STEPS(F, B) \
  template int TexMixStepsAVX2<F, Blend::B>(u16*, int, u32, u32, u32, u32, const u16*, bool);
#define TARVEX_MIX_STEPS_OF(F) \
  TARVEX_MIX_STEPS(F, Copy)    \
  TARVEX_MIX_STEPS(F, Quarter) \
  TARVEX_MIX_STEPS(F, Half)    \
  TARVEX_MIX_STEPS(F, ThreeQuarter) \
  TARVEX_MIX_STEPS(F, Add)     \
  TARVEX_MIX_STEPS(F, Subtract)
TARVEX_MIX_STEPS_OF(Rgb565)
TARVEX_MIX_STEPS_OF(Rgb555)
#undef TARVEX_MIX_STEPS_OF
#undef TARVEX_MIX_STEPS

template <class F, Blend B, Convention C>
void FillLitRowsAVX2(s32 ymin, s32 ymax, bool keyed, const u16* page, const GouraudRampSet& s) {
#if TARVEX_LIT_SPANS_AVX2
  if (kHaveAVX2) FillLitRows<F, B, C>(ymin, ymax, keyed, page, s);
#else
  (void)ymin, (void)ymax, (void)keyed, (void)page, (void)s;
#endif
}

template void FillLitRowsAVX2<Rgb565, Blend::Copy, Convention::Closed>(s32, s32, bool, const u16*,
                                                                     const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb565, Blend::Copy, Convention::Stipple>(s32, s32, bool, const u16*,
                                                                      const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb565, Blend::Quarter, Convention::HalfOpen>(s32, s32, bool, const u16*,
                                                                          const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb565, Blend::Half, Convention::HalfOpen>(s32, s32, bool, const u16*,
                                                                       const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb565, Blend::ThreeQuarter, Convention::HalfOpen>(s32, s32, bool, const u16*,
                                                                               const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb555, Blend::Copy, Convention::Closed>(s32, s32, bool, const u16*,
                                                                     const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb555, Blend::Copy, Convention::Stipple>(s32, s32, bool, const u16*,
                                                                      const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb555, Blend::Quarter, Convention::HalfOpen>(s32, s32, bool, const u16*,
                                                                          const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb555, Blend::Half, Convention::HalfOpen>(s32, s32, bool, const u16*,
                                                                       const GouraudRampSet&);
template void FillLitRowsAVX2<Rgb555, Blend::ThreeQuarter, Convention::HalfOpen>(s32, s32, bool, const u16*,
                                                                               const GouraudRampSet&);

}  // namespace tarvex::raster
