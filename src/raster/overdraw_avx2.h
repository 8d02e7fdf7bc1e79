// The AVX2 search of a span's cover numbers (raster/overdraw.h), for the
// sources compiled with AVX2 code: overdraw.cpp's searches, and the AVX2
// span fill of lit_spans.cpp, which has it inlined. Include after
// <immintrin.h>, on x86 only.
#pragma once

#include <immintrin.h>

#include <algorithm>

#include "platform/types.h"

namespace tarvex::raster {

// Of pixels k = from .. n - 1 at cover[k], the first that is hidden (its
// number above record) or, Hidden false, shown; n when there is none.
// Sixteen numbers a step: the cover must hold fifteen more past its last
// pixel.
template <bool Hidden>
__attribute__((target("avx2"))) inline int FirstOfAVX2(const s16* cover, int from, int n, s16 record) {
  const __m256i drawn = _mm256_set1_epi16(record);
  for (int k = from; k < n; k += 16) {
    const __m256i numbers = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cover + k));
    u32 found = static_cast<u32>(_mm256_movemask_epi8(_mm256_cmpgt_epi16(numbers, drawn)));
    if (!Hidden) found = ~found;
    if (found != 0) return std::min(n, k + __builtin_ctz(found) / 2);
  }
  return n;
}

}  // namespace tarvex::raster
