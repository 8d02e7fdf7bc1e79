// Bytes appended field by field, little- or big-endian, for hand-laid file
// and record fixtures.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/types.h"

namespace tarvex::testing {

struct Bytes {
  Bytes& U8(s64 v) {
    bytes.push_back(static_cast<u8>(v));
    return *this;
  }
  Bytes& Le16(s64 v) { return U8(v).U8(v >> 8); }
  Bytes& Le32(s64 v) { return U8(v).U8(v >> 8).U8(v >> 16).U8(v >> 24); }
  Bytes& Be16(s64 v) { return U8(v >> 8).U8(v); }
  Bytes& Be32(s64 v) { return U8(v >> 24).U8(v >> 16).U8(v >> 8).U8(v); }
  // Bytes in a row.
  Bytes& Run(std::initializer_list<s64> values) {
    for (s64 v : values) U8(v);
    return *this;
  }
  // Little-endian 16-bit words in a row.
  Bytes& Le16s(std::initializer_list<s64> values) {
    for (s64 v : values) Le16(v);
    return *this;
  }
  std::vector<u8> bytes;
};

}  // namespace tarvex::testing
