// Fields of the game's files and messages at a byte position: little-endian
// words read and written in place (and the big-endian twins of the
// computer-racer file), appended to a byte vector, and read front to back
// from a buffer that may end early. The one place that knows how a word
// lies in bytes; every loader, saver and record codec goes through it.
//
// The in-place loads and stores take a position the caller has checked;
// ByteReader checks every field against the end of its buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/types.h"

namespace tarvex {

// ---------------------------------------------------------------------------
// In place (the caller has checked that the bytes are there)

constexpr u16 LoadU16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
constexpr s16 LoadS16(const u8* p) { return static_cast<s16>(LoadU16(p)); }
constexpr u32 LoadU32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
constexpr s32 LoadS32(const u8* p) { return static_cast<s32>(LoadU32(p)); }

constexpr void StoreU16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
constexpr void StoreS16(u8* p, s16 v) { StoreU16(p, static_cast<u16>(v)); }
constexpr void StoreU32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
constexpr void StoreS32(u8* p, s32 v) { StoreU32(p, static_cast<u32>(v)); }

// Big-endian words, high byte first.
constexpr u16 LoadU16BE(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }
constexpr s16 LoadS16BE(const u8* p) { return static_cast<s16>(LoadU16BE(p)); }
constexpr s32 LoadS32BE(const u8* p) {
  return static_cast<s32>(static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 |
                          static_cast<u32>(p[2]) << 8 | static_cast<u32>(p[3]));
}
constexpr void StoreU16BE(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}
constexpr void StoreS16BE(u8* p, s16 v) { StoreU16BE(p, static_cast<u16>(v)); }
constexpr void StoreS32BE(u8* p, s32 v) {
  const u32 u = static_cast<u32>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(u >> (8 * (3 - i)));
}

// ---------------------------------------------------------------------------
// Appended to a byte vector

inline void AppendU16(std::vector<u8>& b, u16 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
inline void AppendU32(std::vector<u8>& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}

// Appends fields to a byte vector.
class ByteWriter {
 public:
  void U8(u8 v) { bytes.push_back(v); }
  void S16(s16 v) { AppendU16(bytes, static_cast<u16>(v)); }
  void U16(u16 v) { AppendU16(bytes, v); }
  void S32(s32 v) { AppendU32(bytes, static_cast<u32>(v)); }
  void U32(u32 v) { AppendU32(bytes, v); }
  void U16BE(u16 v) {
    bytes.push_back(static_cast<u8>(v >> 8));
    bytes.push_back(static_cast<u8>(v));
  }
  void S32BE(s32 v) {
    const u32 u = static_cast<u32>(v);
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<u8>(u >> (8 * i)));
  }
  void Bytes(const u8* data, std::size_t count) {
    if (count != 0) bytes.insert(bytes.end(), data, data + count);
  }
  void Fill(std::size_t count, u8 value) { bytes.insert(bytes.end(), count, value); }
  // Makes room for count zero bytes at the end and points at them.
  u8* Grow(std::size_t count) {
    const std::size_t at = bytes.size();
    bytes.resize(at + count);
    return bytes.data() + at;
  }

  std::vector<u8> bytes;
};

// ---------------------------------------------------------------------------
// Read front to back, checked against the end

// Reads fields from a byte buffer. A read that would pass the end reads
// nothing, returns false and leaves the reader failed (every later read fails
// too), so a record is either read whole or not at all.
class ByteReader {
 public:
  ByteReader(const u8* data, std::size_t size) : data_(data), size_(size) {}

  bool U8(u8& out) { return Field(out, 1, [](const u8* p) { return p[0]; }); }
  bool S16(s16& out) { return Field(out, 2, LoadS16); }
  bool U16(u16& out) { return Field(out, 2, LoadU16); }
  bool S32(s32& out) { return Field(out, 4, LoadS32); }
  bool U32(u32& out) { return Field(out, 4, LoadU32); }
  bool U16BE(u16& out) { return Field(out, 2, LoadU16BE); }
  bool S32BE(s32& out) { return Field(out, 4, LoadS32BE); }
  bool Bytes(u8* out, std::size_t count) {
    const u8* p = nullptr;
    if (!Take(count, p)) return false;
    if (count != 0) std::memcpy(out, p, count);
    return true;
  }
  bool Skip(std::size_t count) {
    const u8* at = nullptr;
    return Take(count, at);
  }
  // Points at the next count bytes and passes over them; false (and the
  // reader failed) when fewer are left.
  bool Take(std::size_t count, const u8*& at) {
    if (failed_ || count > size_ - pos_) {
      failed_ = true;
      return false;
    }
    at = data_ + pos_;
    pos_ += count;
    return true;
  }

  bool failed() const { return failed_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }

 private:
  template <class T, class Load>
  bool Field(T& out, std::size_t count, Load load) {
    const u8* p = nullptr;
    if (!Take(count, p)) return false;
    out = static_cast<T>(load(p));
    return true;
  }
  const u8* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace tarvex
