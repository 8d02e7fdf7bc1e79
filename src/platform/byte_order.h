// The byte order of the machine's integers, for the few places where bytes
// meet a library that reads them as integers of the host's order (OpenAL's
// 16-bit samples, OpenGL's packed pixels and vertex colours). The game's
// files and records are read and written byte by byte and need none of it.
// The conversions take the order as an argument, so that each can be shown
// right for both orders on any machine.
#pragma once

#include <bit>

namespace tarvex {

enum class ByteOrder { Little, Big };

inline constexpr ByteOrder HostByteOrder = std::endian::native == std::endian::big ? ByteOrder::Big : ByteOrder::Little;

}  // namespace tarvex
