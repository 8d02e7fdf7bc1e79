// Sixteen texels looked up in registers from a window of 32 neighbouring
// texels, in place of gathering them from memory: where a step of sixteen
// pixels reads its texels from a few neighbouring texels (a magnified or
// near-level texture walk), four 16-byte loads and byte shuffles fetch them
// in place of two eight-lane gathers. The span loops that use it find their
// own windows (their texel index forms differ) and gather where a step's
// texels do not fit one; the lit fill gathers always (there the window
// measured slower).
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "platform/types.h"
#include "raster/byte_select.h"

namespace tarvex::raster {

// The window: entries 8j to 8j + 7 are the eight texels from chunk[j].
struct TexelWindow {
  const u16* chunk[4];
};

// Chunk j of the window, broadcast to both 128-bit halves, looked up at the
// byte indices of each 16-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i ChunkTexels(const TexelWindow& w, int j,
                                                                          __m256i bytes) {
  return _mm256_shuffle_epi8(
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.chunk[j]))), bytes);
}

// The texels of sixteen 16-bit lanes, lane k taking window entry e_k
// (0-31). Each chunk is looked up by a byte shuffle at bytes 2e and 2e + 1
// (their low four bits address the chunk's sixteen bytes); bit 3 of e picks
// chunk 1 over 0 (3 over 2) and bit 4 the second pair, tested as each byte's
// top bit after a shift. A lane whose e lies outside 0-31 reads nothing
// outside the window (its value is some entry, or 0).
__attribute__((target("avx2"), always_inline)) inline __m256i WindowTexels(const TexelWindow& w, __m256i e) {
  const __m256i bytes =
      _mm256_add_epi16(_mm256_mullo_epi16(e, _mm256_set1_epi16(0x0202)), _mm256_set1_epi16(0x0100));
  const __m256i second = _mm256_slli_epi16(bytes, 3);  // bit 3 of e
  const __m256i pair = _mm256_slli_epi16(bytes, 2);    // bit 4 of e
  return SelectBytes(SelectBytes(ChunkTexels(w, 0, bytes), ChunkTexels(w, 1, bytes), second),
                     SelectBytes(ChunkTexels(w, 2, bytes), ChunkTexels(w, 3, bytes), second), pair);
}

}  // namespace tarvex::raster

#endif
