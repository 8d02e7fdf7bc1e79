#include "race/race_math.h"

#include <cmath>

namespace tarvex {

u32 IntegerSquareRoot(u64 value) {
  // Start from the floating-point root and correct it to the exact floor.
  u64 root = static_cast<u64>(std::sqrt(static_cast<double>(value)));
  while (root > 0 && (root > 0xFFFFFFFFull || root * root > value)) --root;
  while (root < 0xFFFFFFFFull && (root + 1) * (root + 1) <= value) ++root;
  return static_cast<u32>(root);
}

s32 Atan2Angle(s64 first, s64 second) {
  const double angle = std::atan2(static_cast<double>(first), static_cast<double>(second));
  return static_cast<s32>(angle * 4096.0 * 0.15915494327375637);
}

}  // namespace tarvex
