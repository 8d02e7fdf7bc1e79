#include "assets/texel_conversion.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEX_TEXELS_AVX2 1
#else
#define TARVEX_TEXELS_AVX2 0
#endif

namespace tarvex {

u8* InverseColourMap = nullptr;

namespace {

// Each form as masks and shifts of the word R << 8 | G and of B: the red
// field is (R & 0xF8) << 8 shifted right by redShift, the green field
// (G & greenMask) << greenShift, blue B >> 3.
struct FormBits {
  u16 greenMask;
  int redShift;
  int greenShift;
};
template <TexelForm F>
constexpr FormBits kBits = F == TexelForm::RGB15    ? FormBits{0xF8, 1, 2}
                           : F == TexelForm::RGB16  ? FormBits{0xF8, 0, 3}
                                                    : FormBits{0xFC, 0, 3};

template <TexelForm F>
inline u16 ConvertTexel(const u8* p) {
  constexpr FormBits bits = kBits<F>;
  return static_cast<u16>(((p[0] & 0xF8) << 8) >> bits.redShift | (p[1] & bits.greenMask) << bits.greenShift |
                          p[2] >> 3);
}

// A plain loop over contiguous pixels, which the compiler may vectorise.
template <TexelForm F>
void PlainLoop(const u8* __restrict rgb, std::size_t count, u16* __restrict out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = ConvertTexel<F>(rgb + 3 * i);
}

#if TARVEX_TEXELS_AVX2

// 16 pixels (48 bytes) a step. Each 128-bit lane takes 4 pixels (12 bytes)
// from a 16-byte load: register a pixels 0-3 and 8-11, register b pixels 4-7
// and 12-15, the last load ending at the step's 48th byte so that a step
// reads no byte past its pixels. A byte shuffle turns each lane into the
// four words R << 8 | G (bytes 0-7) and the four words B (bytes 8-15);
// joining the low and the high halves of a and b gives the words of the 16
// pixels in order.
template <TexelForm F>
__attribute__((target("avx2"))) void Step16(const u8* in, u16* out) {
  constexpr FormBits bits = kBits<F>;
  // Pixel k of a lane at bytes o + 3k (red), o + 3k + 1 (green) and
  // o + 3k + 2 (blue), o being 4 in the lane loaded 4 bytes early, else 0.
  const __m256i controlA = _mm256_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 2, -1, 5, -1, 8, -1, 11, -1,  //
                                            1, 0, 4, 3, 7, 6, 10, 9, 2, -1, 5, -1, 8, -1, 11, -1);
  const __m256i controlB = _mm256_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 2, -1, 5, -1, 8, -1, 11, -1,  //
                                            5, 4, 8, 7, 11, 10, 14, 13, 6, -1, 9, -1, 12, -1, 15, -1);
  const __m256i a = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 24)), 1);
  const __m256i b = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)), 1);
  const __m256i wordsA = _mm256_shuffle_epi8(a, controlA);
  const __m256i wordsB = _mm256_shuffle_epi8(b, controlB);
  const __m256i redGreen = _mm256_unpacklo_epi64(wordsA, wordsB);
  const __m256i blue = _mm256_unpackhi_epi64(wordsA, wordsB);
  const __m256i red = _mm256_srli_epi16(
      _mm256_and_si256(redGreen, _mm256_set1_epi16(static_cast<short>(0xF800))), bits.redShift);
  const __m256i green =
      _mm256_slli_epi16(_mm256_and_si256(redGreen, _mm256_set1_epi16(bits.greenMask)), bits.greenShift);
  const __m256i texels = _mm256_or_si256(_mm256_or_si256(red, green), _mm256_srli_epi16(blue, 3));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), texels);
}

template <TexelForm F>
__attribute__((target("avx2"))) void AVX2Loop(const u8* rgb, std::size_t count, u16* out) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) Step16<F>(rgb + 3 * i, out + i);
  if (i == count) return;
  // The last part step: again over the last 16 pixels when there are as
  // many (the texels already written are written again alike), else plain.
  if (count >= 16) {
    Step16<F>(rgb + 3 * (count - 16), out + count - 16);
  } else {
    for (; i < count; ++i) out[i] = ConvertTexel<F>(rgb + 3 * i);
  }
}

#endif

using Converter = void (*)(TexelForm, const u8*, std::size_t, u16*);

Converter ChooseConverter() {
  return HaveTexelConversionAVX2() ? ConvertRGBToTexelsAVX2 : ConvertRGBToTexelsPlain;
}

}  // namespace

void ConvertRGBToTexelsPlain(TexelForm form, const u8* rgb, std::size_t count, u16* out) {
  switch (form) {
    case TexelForm::RGB15: return PlainLoop<TexelForm::RGB15>(rgb, count, out);
    case TexelForm::RGB16: return PlainLoop<TexelForm::RGB16>(rgb, count, out);
    case TexelForm::RGB565: return PlainLoop<TexelForm::RGB565>(rgb, count, out);
  }
}

bool HaveTexelConversionAVX2() {
#if TARVEX_TEXELS_AVX2
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
#else
  return false;
#endif
}

void ConvertRGBToTexelsAVX2(TexelForm form, const u8* rgb, std::size_t count, u16* out) {
#if TARVEX_TEXELS_AVX2
  switch (form) {
    case TexelForm::RGB15: return AVX2Loop<TexelForm::RGB15>(rgb, count, out);
    case TexelForm::RGB16: return AVX2Loop<TexelForm::RGB16>(rgb, count, out);
    case TexelForm::RGB565: return AVX2Loop<TexelForm::RGB565>(rgb, count, out);
  }
#else
  ConvertRGBToTexelsPlain(form, rgb, count, out);
#endif
}

void ConvertRGBToTexels(TexelForm form, const u8* rgb, std::size_t count, u16* out) {
  static const Converter convert = ChooseConverter();
  convert(form, rgb, count, out);
}

}  // namespace tarvex
