// A byte-wise choice between two vectors by a mask, for the x86 span loops:
// each byte of `b` where the same byte of `mask` has its top bit set, else
// the byte of `a` (the pblendvb instruction).
//
// Written as a select on signed byte lanes rather than with
// _mm_blendv_epi8 / _mm256_blendv_epi8: GCC 12 folds those intrinsics into a
// "below zero" test on lanes of plain char, which -funsigned-char makes
// unsigned, so that no byte ever came from `b`. A compare of signed bytes
// means the same under either char, and the compilers still emit the one
// pblendvb for it.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace tarvex::raster {

typedef signed char SignedBytes16 __attribute__((vector_size(16)));
typedef signed char SignedBytes32 __attribute__((vector_size(32)));

__attribute__((target("sse4.1"), always_inline)) inline __m128i SelectBytes(__m128i a, __m128i b, __m128i mask) {
  return reinterpret_cast<__m128i>(reinterpret_cast<SignedBytes16>(mask) < 0 ? reinterpret_cast<SignedBytes16>(b)
                                                                             : reinterpret_cast<SignedBytes16>(a));
}

__attribute__((target("avx2"), always_inline)) inline __m256i SelectBytes(__m256i a, __m256i b, __m256i mask) {
  return reinterpret_cast<__m256i>(reinterpret_cast<SignedBytes32>(mask) < 0 ? reinterpret_cast<SignedBytes32>(b)
                                                                             : reinterpret_cast<SignedBytes32>(a));
}

}  // namespace tarvex::raster

#endif
