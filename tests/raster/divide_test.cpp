// The edge and span steps divide through a tabled reciprocal: the quotient
// must be the truncating division's for every count, tabled or not, and for
// every dividend the walk can give (attribute differences of two 32-bit
// values, x differences times 1024), on both sides of each multiple of the
// count and at the limits of the reciprocal's range.
#include "raster/divide.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tarvex {
namespace {

using raster::Divisor;
using raster::kReciprocalDividendLimit;
using raster::kTabledDivisors;

TEST(RasterDivide, QuotientIsTheTruncatingDivisionForEveryCount) {
  std::mt19937_64 rng(7);
  const s64 limit = static_cast<s64>(kReciprocalDividendLimit);
  int wrong = 0;
  for (s32 d = 1; d <= kTabledDivisors + 100; ++d) {
    std::vector<s64> dividends = {0,
                                  1,
                                  d - 1,
                                  d,
                                  d + 1,
                                  s64(d) * 2 - 1,
                                  s64(d) * 1000 + d - 1,
                                  (s64(1) << 31) - 1,
                                  s64(1) << 31,
                                  (s64(1) << 32) - 1,   // the largest attribute difference
                                  (s64(4194302) << 10), // the largest x difference times 1024
                                  limit - 1,
                                  limit,
                                  limit + 1};
    // The multiple of d just below the reciprocal's limit, and its
    // neighbours: where a reciprocal too small would first show.
    const s64 top = (limit - 1) / d * d;
    dividends.insert(dividends.end(), {top - 1, top, top + 1});
    for (int i = 0; i < 64; ++i) dividends.push_back(static_cast<s64>(rng() >> (10 + i % 40)));
    for (s64 n : dividends) {
      for (s64 signed_n : {n, -n}) {
        if (Divisor(d).Quotient(signed_n) != signed_n / d) {
          if (++wrong <= 10) ADD_FAILURE() << signed_n << " / " << d;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tarvex
