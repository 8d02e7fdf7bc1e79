// The conversions every geometry loader applies (track objects and character
// models read the same polygon records), and the bounded read of a counted
// run of records.
#pragma once

#include <cstddef>
#include <vector>

#include "assets/file_formats.h"
#include "assets/track.h"

namespace tarvex {

// A texture-coordinate byte as 16.16: an odd byte lies on the far side of its
// texel.
inline s32 TexelWord(u8 b) { return b * 65536 + ((b & 1) != 0 ? 65535 : 0); }
// A file colour as 13 fraction bits.
inline s32 ColourWord(s32 c) { return WrapAdd(WrapMul(c, 8192), 4096); }

// A file triangle or quad as a polygon over the vertices from base on: the
// corners in reverse order, their texture coordinates, and the flags (file
// flags << 1, bit 0 for a quad). Page and texture animation are the caller's.
inline void ConvertTriangle(const GeoTriangle& t, u16 base, TrackPolygon& p) {
  p.vertex[0] = static_cast<u16>(base + t.c);
  p.vertex[1] = static_cast<u16>(base + t.b);
  p.vertex[2] = static_cast<u16>(base + t.a);
  p.vertex[3] = static_cast<u16>(base + t.a);
  p.uv[0] = {TexelWord(t.uv[4]), TexelWord(t.uv[5])};
  p.uv[1] = {TexelWord(t.uv[2]), TexelWord(t.uv[3])};
  p.uv[2] = {TexelWord(t.uv[0]), TexelWord(t.uv[1])};
  p.uv[3] = p.uv[2];
  p.flags = static_cast<u16>(t.flags << 1);
}

inline void ConvertQuad(const GeoQuad& q, u16 base, TrackPolygon& p) {
  p.vertex[0] = static_cast<u16>(base + q.d);
  p.vertex[1] = static_cast<u16>(base + q.c);
  p.vertex[2] = static_cast<u16>(base + q.b);
  p.vertex[3] = static_cast<u16>(base + q.a);
  p.uv[0] = {TexelWord(q.uv[6]), TexelWord(q.uv[7])};
  p.uv[1] = {TexelWord(q.uv[4]), TexelWord(q.uv[5])};
  p.uv[2] = {TexelWord(q.uv[2]), TexelWord(q.uv[3])};
  p.uv[3] = {TexelWord(q.uv[0]), TexelWord(q.uv[1])};
  p.flags = static_cast<u16>(q.flags << 1 | 1);
}

// Reads count records into out when the rest of the input holds them all;
// otherwise out is left empty and the result is false.
template <class Record>
bool ReadRecordArray(ByteReader& in, s32 count, std::vector<Record>& out) {
  out.clear();
  if (count < 0 || static_cast<u64>(count) * Record::kBytes > in.remaining()) return false;
  out.resize(static_cast<std::size_t>(count));
  for (Record& r : out) r.Read(in);
  return true;
}

}  // namespace tarvex
