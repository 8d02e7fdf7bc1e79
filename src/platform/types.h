// Fixed-width integer names used by every record of the game and the platform
// layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvex {

using s8 = std::int8_t;
using u8 = std::uint8_t;
using s16 = std::int16_t;
using u16 = std::uint16_t;
using s32 = std::int32_t;
using u32 = std::uint32_t;
using s64 = std::int64_t;
using u64 = std::uint64_t;

// Two's-complement 32-bit arithmetic that wraps on overflow, without
// relying on signed overflow (undefined in C++).
constexpr s32 WrapAdd(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr s32 WrapSub(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b)); }
constexpr s32 WrapMul(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b)); }

}  // namespace tarvex
