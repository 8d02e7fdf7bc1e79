// A record's byte layout written once, as one list of fields that both
// directions walk. A layout is a function template over a walker and the
// record (const when it is written) that names each field once, with its
// byte position in the record and its width:
//
//   template <class Io, class R> static constexpr void Fields(Io& io, R& r) {
//     io.S32(0, r.x);
//     io.U16(4, r.page);
//     io.Bytes(6, r.uv);
//   }
//
// FieldLoader walks it to take a record from its bytes, FieldStorer to lay a
// record into bytes, and FieldExtent, at compile time, to check that the
// fields lie in order, none over another, inside the record. Every field
// names its width, and the walkers take only a field of that exact type, so
// a layout cannot narrow or widen a field by accident.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/types.h"

namespace tarvex {

// Fills a record's fields from the bytes of one record (the caller has
// checked that they are all there).
class FieldLoader {
 public:
  explicit FieldLoader(const u8* p) : p_(p) {}
  // A walker for a record nested at a byte position of this one.
  FieldLoader At(std::size_t at) const { return FieldLoader(p_ + at); }

  void U8(std::size_t at, u8& v) const { v = p_[at]; }
  void S8(std::size_t at, s8& v) const { v = static_cast<s8>(p_[at]); }
  void U16(std::size_t at, u16& v) const { v = LoadU16(p_ + at); }
  void S16(std::size_t at, s16& v) const { v = LoadS16(p_ + at); }
  void U32(std::size_t at, u32& v) const { v = LoadU32(p_ + at); }
  void S32(std::size_t at, s32& v) const { v = LoadS32(p_ + at); }
  void S16BE(std::size_t at, s16& v) const { v = LoadS16BE(p_ + at); }
  void S32BE(std::size_t at, s32& v) const { v = LoadS32BE(p_ + at); }
  // A run of bytes as they stand.
  template <class C, std::size_t N>
    requires(sizeof(C) == 1)
  void Bytes(std::size_t at, C (&v)[N]) const {
    std::memcpy(v, p_ + at, N);
  }
  // A text field: its bytes, with the last one made NUL so the text always
  // ends within the field.
  template <std::size_t N>
  void Text(std::size_t at, char (&v)[N]) const {
    std::memcpy(v, p_ + at, N);
    v[N - 1] = '\0';
  }

 private:
  const u8* p_;
};

// Lays a record's fields into the bytes of one record; bytes no field names
// are left as they are.
class FieldStorer {
 public:
  explicit FieldStorer(u8* p) : p_(p) {}
  FieldStorer At(std::size_t at) const { return FieldStorer(p_ + at); }

  template <std::same_as<u8> T>
  void U8(std::size_t at, const T& v) const { p_[at] = v; }
  template <std::same_as<s8> T>
  void S8(std::size_t at, const T& v) const { p_[at] = static_cast<u8>(v); }
  template <std::same_as<u16> T>
  void U16(std::size_t at, const T& v) const { StoreU16(p_ + at, v); }
  template <std::same_as<s16> T>
  void S16(std::size_t at, const T& v) const { StoreS16(p_ + at, v); }
  template <std::same_as<u32> T>
  void U32(std::size_t at, const T& v) const { StoreU32(p_ + at, v); }
  template <std::same_as<s32> T>
  void S32(std::size_t at, const T& v) const { StoreS32(p_ + at, v); }
  template <std::same_as<s16> T>
  void S16BE(std::size_t at, const T& v) const { StoreS16BE(p_ + at, v); }
  template <std::same_as<s32> T>
  void S32BE(std::size_t at, const T& v) const { StoreS32BE(p_ + at, v); }
  template <class C, std::size_t N>
    requires(sizeof(C) == 1)
  void Bytes(std::size_t at, const C (&v)[N]) const {
    std::memcpy(p_ + at, v, N);
  }
  // A text field: its bytes, the last one NUL.
  template <std::size_t N>
  void Text(std::size_t at, const char (&v)[N]) const {
    std::memcpy(p_ + at, v, N);
    p_[at + N - 1] = 0;
  }

 private:
  u8* p_;
};

// Where a layout's fields lie, found by walking it with FieldExtent.
struct LayoutExtent {
  std::size_t end = 0;   // past the last field
  bool ordered = true;   // each field at or past the end of the one before
  bool gapless = true;   // each field right at the end of the one before
};

// Walks a layout at compile time and notes where its fields lie.
class FieldExtent {
 public:
  constexpr FieldExtent(LayoutExtent* extent, std::size_t base) : extent_(extent), base_(base) {}
  constexpr FieldExtent At(std::size_t at) const { return FieldExtent(extent_, base_ + at); }

  template <class T>
  constexpr void U8(std::size_t at, const T&) const { Field(at, 1); }
  template <class T>
  constexpr void S8(std::size_t at, const T&) const { Field(at, 1); }
  template <class T>
  constexpr void U16(std::size_t at, const T&) const { Field(at, 2); }
  template <class T>
  constexpr void S16(std::size_t at, const T&) const { Field(at, 2); }
  template <class T>
  constexpr void U32(std::size_t at, const T&) const { Field(at, 4); }
  template <class T>
  constexpr void S32(std::size_t at, const T&) const { Field(at, 4); }
  template <class T>
  constexpr void S16BE(std::size_t at, const T&) const { Field(at, 2); }
  template <class T>
  constexpr void S32BE(std::size_t at, const T&) const { Field(at, 4); }
  template <class C, std::size_t N>
  constexpr void Bytes(std::size_t at, const C (&)[N]) const { Field(at, N); }
  template <std::size_t N>
  constexpr void Text(std::size_t at, const char (&)[N]) const { Field(at, N); }

 private:
  constexpr void Field(std::size_t at, std::size_t count) const {
    const std::size_t from = base_ + at;
    if (from < extent_->end) extent_->ordered = false;
    if (from != extent_->end) extent_->gapless = false;
    extent_->end = from + count;
  }
  LayoutExtent* extent_;
  std::size_t base_;
};

// Where the fields of a layout walk(io, record) lie, the first expected at
// byte `from` (past a header the layout leaves to its caller).
template <class Record, class Walk>
constexpr LayoutExtent ExtentOf(Walk walk, std::size_t from = 0) {
  LayoutExtent extent;
  extent.end = from;
  const Record record{};
  FieldExtent io(&extent, 0);
  walk(io, record);
  return extent;
}

// True when Record::Fields covers its kBytes edge to edge, field after field.
template <class Record>
constexpr bool LaidEdgeToEdge() {
  const LayoutExtent e = ExtentOf<Record>([](FieldExtent& io, const Record& r) { Record::Fields(io, r); });
  return e.ordered && e.gapless && e.end == Record::kBytes;
}

// A record taken from its bytes, and a record laid into its bytes, through
// Record::Fields.
template <class Record>
Record DecodeFields(const u8* p) {
  Record r{};
  FieldLoader io(p);
  Record::Fields(io, r);
  return r;
}
template <class Record>
void EncodeFields(const Record& r, u8* p) {
  FieldStorer io(p);
  Record::Fields(io, r);
}

}  // namespace tarvex
