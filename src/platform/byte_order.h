// The host-order part of the byte module (little_endian.h): the byte order
// of the machine's integers, for the few places where bytes meet a library
// that reads them as integers of the host's order (OpenAL's 16-bit samples,
// OpenGL's packed pixels and vertex colours). The game's files and records
// are read and written byte by byte and need none of it.
//
// The loads and stores take the order as an argument, so that each use can
// be shown right for both orders on any machine; they are the module's
// little- and big-endian words, picked by the order.
#pragma once

#include <bit>

#include "platform/little_endian.h"
#include "platform/types.h"

namespace tarvex {

enum class ByteOrder { Little, Big };

inline constexpr ByteOrder HostByteOrder = std::endian::native == std::endian::big ? ByteOrder::Big : ByteOrder::Little;

// A word as an integer of the given order holds it (the caller has checked
// that the bytes are there).
constexpr u16 LoadU16In(const u8* p, ByteOrder order) { return order == ByteOrder::Little ? LoadU16(p) : LoadU16BE(p); }
constexpr u32 LoadU32In(const u8* p, ByteOrder order) { return order == ByteOrder::Little ? LoadU32(p) : LoadU32BE(p); }
constexpr void StoreU16In(u8* p, u16 v, ByteOrder order) {
  if (order == ByteOrder::Little) {
    StoreU16(p, v);
  } else {
    StoreU16BE(p, v);
  }
}
constexpr void StoreU32In(u8* p, u32 v, ByteOrder order) {
  if (order == ByteOrder::Little) {
    StoreU32(p, v);
  } else {
    StoreU32BE(p, v);
  }
}

}  // namespace tarvex
