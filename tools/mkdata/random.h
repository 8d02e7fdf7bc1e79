// The generator's own deterministic number source (never the C library's),
// so that every run writes the same bytes.
#pragma once

#include "platform/types.h"

namespace tarvex::mkdata {

class Random {
 public:
  explicit Random(u32 seed) : state_(seed) {}
  // 0 .. 32767
  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  // 0 .. n-1
  int Below(int n) { return n <= 0 ? 0 : Next() % n; }
  // lo .. hi
  double Range(double lo, double hi) { return lo + (hi - lo) * Next() / 32767.0; }

 private:
  u32 state_;
};

}  // namespace tarvex::mkdata
