// The span loops' byte-wise choice by a mask takes each byte from the
// second vector exactly where the mask's byte has its top bit set, for every
// mask byte 0-255, in 16- and 32-byte vectors. A build whose plain char is
// unsigned (-funsigned-char) gives the same choice: a compare of plain char
// lanes there finds no byte below zero, and every byte would come from the
// first vector.
#include <gtest/gtest.h>

#include <array>

#include "platform/types.h"
#include "raster/byte_select.h"
#include "raster/lit_spans.h"

namespace tarvex {
namespace {

#if defined(__x86_64__) || defined(__i386__)

using Bytes32 = std::array<u8, 32>;

// The first vector's byte i is 0x40 + i, the second's 0xC0 - i: never equal.
u8 FirstByte(int i) { return static_cast<u8>(0x40 + i); }
u8 SecondByte(int i) { return static_cast<u8>(0xC0 - i); }

__attribute__((target("avx2"))) Bytes32 Select32(int maskFrom) {
  Bytes32 a, b, m, out;
  for (int i = 0; i < 32; ++i) {
    a[i] = FirstByte(i);
    b[i] = SecondByte(i);
    m[i] = static_cast<u8>(maskFrom + i);
  }
  const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.data()));
  const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.data()));
  const __m256i vm = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.data()));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.data()), raster::SelectBytes(va, vb, vm));
  return out;
}

__attribute__((target("sse4.1"))) Bytes32 Select16(int maskFrom) {
  Bytes32 a{}, b{}, m{}, out{};
  for (int i = 0; i < 16; ++i) {
    a[i] = FirstByte(i);
    b[i] = SecondByte(i);
    m[i] = static_cast<u8>(maskFrom + i);
  }
  const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data()));
  const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data()));
  const __m128i vm = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data()), raster::SelectBytes(va, vb, vm));
  return out;
}

// Byte i of a step whose mask bytes run from maskFrom: the top bit alone
// decides (0x7F keeps the first, 0x80 takes the second).
void ExpectChoices(const Bytes32& out, int lanes, int maskFrom) {
  for (int i = 0; i < lanes; ++i) {
    const int mask = maskFrom + i;
    const u8 want = mask >= 0x80 ? SecondByte(i) : FirstByte(i);
    EXPECT_EQ(out[i], want) << "mask byte 0x" << std::hex << mask;
  }
}

TEST(RasterSelectBytes, TheMaskBytesTopBitAloneTakesTheSecondVectorsByte) {
  if (!raster::ProcessorHasAVX2()) GTEST_SKIP() << "no AVX2";
  for (int from = 0; from < 256; from += 32) ExpectChoices(Select32(from), 32, from);
  for (int from = 0; from < 256; from += 16) ExpectChoices(Select16(from), 16, from);
}

#endif

}  // namespace
}  // namespace tarvex
