// Truncating division by the row or column count of an edge or a span, done
// as a multiplication by a tabled reciprocal: every edge divides its x and
// attribute differences, and every span its attribute differences, by one
// count, and a multiplication is several times cheaper than a division.
// The quotient is exactly that of the division (truncated toward zero).
#pragma once

#include <array>

#include "platform/types.h"

namespace tarvex::raster {

// Counts below this are tabled; larger ones divide.
inline constexpr s32 kTabledDivisors = 1024;
// Dividends below this in magnitude are taken by the reciprocal: with
// r = ceil(2^64 / d) and d < 2^10, floor(n * r / 2^64) = floor(n / d) for
// every n < 2^54: n * r / 2^64 exceeds n / d by n * (r - 2^64 / d) / 2^64,
// less than n / 2^64 < 2^-10 < 1 / d, too little to reach the next integer
// (n / d lies at least 1 / d below it).
inline constexpr u64 kReciprocalDividendLimit = u64(1) << 54;

// ceil(2^64 / d) for 2 <= d < kTabledDivisors (2^64 - 1 over d, plus one: d
// is not 2^64's divisor unless a power of two, where both give 2^64 / d).
inline constexpr std::array<u64, kTabledDivisors> kReciprocals = [] {
  std::array<u64, kTabledDivisors> r{};
  for (s32 d = 2; d < kTabledDivisors; ++d) r[d] = ~u64(0) / u64(d) + 1;
  return r;
}();

// A count d > 0 ready to divide by.
class Divisor {
 public:
  explicit Divisor(s32 d) : d_(d), reciprocal_(d < kTabledDivisors ? kReciprocals[d] : 0) {}

  // n / d, truncated toward zero.
  s64 Quotient(s64 n) const {
#if defined(__SIZEOF_INT128__)
    const u64 magnitude = n < 0 ? u64(0) - u64(n) : u64(n);
    if (reciprocal_ != 0 && magnitude < kReciprocalDividendLimit) {
      const u64 q = static_cast<u64>((static_cast<unsigned __int128>(magnitude) * reciprocal_) >> 64);
      return n < 0 ? -static_cast<s64>(q) : static_cast<s64>(q);
    }
#endif
    if (d_ == 1) return n;
    return n / d_;
  }

 private:
  s32 d_;
  u64 reciprocal_;  // 0: divide (d is 1 or not tabled)
};

}  // namespace tarvex::raster
