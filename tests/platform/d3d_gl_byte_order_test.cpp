// What the Direct3D stand-in hands OpenGL, on a little- and on a big-endian
// host, read the way OpenGL reads it: the vertex colours as the bytes the
// vertex layout names (B, G, R, A), the surfaces' pixels as the packed
// integers of their client types (one integer of the host's order a pixel,
// its fields by the type's bit layout), and the 5-5-5 read-back with the
// alpha bit cleared in the integer, not in some byte of it. Each host's
// memory is made by hand from the numbers, so a conversion that is right
// only on the machine running the test fails here.
#include <gtest/gtest.h>
#include <epoxy/gl.h>

#include <array>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/d3d_gl.h"

namespace tarvex {
namespace {
// A namespace of its own: the test sources are compiled in unity batches.
namespace d3d_gl_byte_order {

using dd::ClientPixels;

// The bytes of an integer of `size` bytes as a host of that order holds it.
void PutHost(u8* at, u32 value, int size, ByteOrder host) {
  for (int i = 0; i < size; ++i) {
    const int shift = host == ByteOrder::Little ? 8 * i : 8 * (size - 1 - i);
    at[i] = static_cast<u8>(value >> shift);
  }
}
u32 GetHost(const u8* at, int size, ByteOrder host) {
  u32 value = 0;
  for (int i = 0; i < size; ++i) {
    const int shift = host == ByteOrder::Little ? 8 * i : 8 * (size - 1 - i);
    value |= static_cast<u32>(at[i]) << shift;
  }
  return value;
}

const char* NameOf(ByteOrder host) { return host == ByteOrder::Little ? "little-endian" : "big-endian"; }
constexpr ByteOrder kOrders[] = {ByteOrder::Little, ByteOrder::Big};

// --- vertices -------------------------------------------------------------------------

struct VertexNumbers {
  float sx, sy, sz, rhw;
  u32 colour, specular;
  float tu, tv;
};
const VertexNumbers kVertices[] = {
    {12.5f, 200.25f, 0.5f, 2.0f, 0x80FF4020u, 0x11223344u, 0.25f, 0.75f},
    {-3.0f, 0.0f, 1.0f, 0.125f, 0xFF000001u, 0x7F00FE00u, 1.5f, -2.0f},
};

u32 BitsOf(float f) {
  u32 bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// A vertex as a host of that order holds a D3DTLVERTEX.
std::array<u8, 32> HostVertex(const VertexNumbers& v, ByteOrder host) {
  std::array<u8, 32> b{};
  const u32 fields[8] = {BitsOf(v.sx), BitsOf(v.sy), BitsOf(v.sz), BitsOf(v.rhw),
                         v.colour,     v.specular,   BitsOf(v.tu), BitsOf(v.tv)};
  for (int i = 0; i < 8; ++i) PutHost(b.data() + 4 * i, fields[i], 4, host);
  return b;
}

TEST(D3dGlByteOrder, VertexColoursReachTheLayoutAsBlueGreenRedAlphaBytesOnEitherHost) {
  static_assert(sizeof(D3DTLVERTEX) == 32);
  for (ByteOrder host : kOrders) {
    SCOPED_TRACE(NameOf(host));
    std::vector<u8> in, out(2 * 32, 0xCD);
    for (const VertexNumbers& v : kVertices) {
      const auto b = HostVertex(v, host);
      in.insert(in.end(), b.begin(), b.end());
    }
    dd::CopyVerticesForGl(out.data(), in.data(), 2, host);
    for (int k = 0; k < 2; ++k) {
      const VertexNumbers& v = kVertices[k];
      const u8* got = out.data() + 32 * k;
      // Attributes 1 and 2: GL_BGRA of unsigned bytes, bytes 16-19 and 20-23.
      for (int c = 0; c < 2; ++c) {
        const u32 argb = c == 0 ? v.colour : v.specular;
        const u8* bytes = got + 16 + 4 * c;
        EXPECT_EQ(bytes[0], argb & 0xFF) << "vertex " << k << " colour " << c << " blue";
        EXPECT_EQ(bytes[1], (argb >> 8) & 0xFF) << "vertex " << k << " colour " << c << " green";
        EXPECT_EQ(bytes[2], (argb >> 16) & 0xFF) << "vertex " << k << " colour " << c << " red";
        EXPECT_EQ(bytes[3], argb >> 24) << "vertex " << k << " colour " << c << " alpha";
      }
      // The floats stay floats of the host's order, as OpenGL reads them.
      const float floats[6] = {v.sx, v.sy, v.sz, v.rhw, v.tu, v.tv};
      const int at[6] = {0, 4, 8, 12, 24, 28};
      for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(GetHost(got + at[f], 4, host), BitsOf(floats[f])) << "vertex " << k << " byte " << at[f];
      }
    }
  }
}

// --- surface pixels -------------------------------------------------------------------

// A pixel's channels as OpenGL unpacks them (each at its own width).
struct Channels {
  u32 r, g, b, a;
  bool operator==(const Channels&) const = default;
};
void PrintTo(const Channels& c, std::ostream* os) {
  *os << "r " << c.r << " g " << c.g << " b " << c.b << " a " << c.a;
}

// OpenGL's unpacking of one pixel of the client formats the surfaces use: a
// packed type is one integer of the host's order with the format's first
// component in the top bits (in the low bits for a _REV type); an unpacked
// type is one component a byte, in the format's order.
Channels GlUnpacks(const ClientPixels& c, const u8* pixel, ByteOrder host) {
  const auto field = [](u32 v, int shift, int bits) { return (v >> shift) & ((1u << bits) - 1); };
  if (c.format == GL_RGB && c.type == GL_UNSIGNED_SHORT_5_6_5) {
    const u32 v = GetHost(pixel, 2, host);
    return {field(v, 11, 5), field(v, 5, 6), field(v, 0, 5), 0};
  }
  if (c.format == GL_BGRA && c.type == GL_UNSIGNED_SHORT_1_5_5_5_REV) {
    const u32 v = GetHost(pixel, 2, host);  // B in bits 0-4, G, R, A in bit 15
    return {field(v, 10, 5), field(v, 5, 5), field(v, 0, 5), field(v, 15, 1)};
  }
  if (c.format == GL_BGRA && c.type == GL_UNSIGNED_INT_8_8_8_8_REV) {
    const u32 v = GetHost(pixel, 4, host);  // B in bits 0-7, G, R, A in bits 24-31
    return {field(v, 16, 8), field(v, 8, 8), field(v, 0, 8), field(v, 24, 8)};
  }
  if (c.format == GL_BGRA && c.type == GL_UNSIGNED_BYTE) return {pixel[2], pixel[1], pixel[0], pixel[3]};
  if (c.format == GL_RGBA && c.type == GL_UNSIGNED_BYTE) return {pixel[0], pixel[1], pixel[2], pixel[3]};
  ADD_FAILURE() << "a client format this test does not read: " << c.format << " " << c.type;
  return {};
}

struct SurfaceCase {
  const char* name;
  s32 depth;
  bool as555;
  s32 bytes;
  u32 pixel;      // the surface's pixel, a host integer
  Channels want;  // its channels
};
const SurfaceCase kSurfaceCases[] = {
    {"5-6-5", 16, false, 2, 26u << 11 | 43u << 5 | 12u, {26, 43, 12, 0}},
    {"5-5-5", 16, true, 2, 26u << 10 | 11u << 5 | 21u, {26, 11, 21, 0}},
    {"32-bit", 32, false, 4, 0x00C08040u, {0xC0, 0x80, 0x40, 0}},
    {"32-bit with alpha", 32, false, 4, 0x7F102030u, {0x10, 0x20, 0x30, 0x7F}},
};

TEST(D3dGlByteOrder, SurfacePixelsAreReadAsTheHostsIntegersOnEitherHost) {
  for (const SurfaceCase& sc : kSurfaceCases) {
    SCOPED_TRACE(sc.name);
    ClientPixels client;
    ASSERT_TRUE(dd::ClientFormat(dd::FormatForDepth(sc.depth, sc.as555), &client));
    EXPECT_EQ(client.bytes, sc.bytes);
    for (ByteOrder host : kOrders) {
      SCOPED_TRACE(NameOf(host));
      u8 pixel[4] = {};
      PutHost(pixel, sc.pixel, sc.bytes, host);
      EXPECT_EQ(GlUnpacks(client, pixel, host), sc.want);
    }
  }
  ClientPixels none;
  EXPECT_FALSE(dd::ClientFormat(dd::FormatForDepth(8, false), &none)) << "palettised";
}

TEST(D3dGlByteOrder, FiveFiveFiveReadBackClearsEachPixelsTopBitOnEitherHost) {
  // Three pixels a row and two bytes of padding, two rows.
  constexpr s32 kWidth = 3, kHeight = 2, kPitch = 8;
  const u32 pixels[kHeight][kWidth] = {{0xFFFFu, 0x8000u, 0x7FFFu}, {0x8421u, 0x0001u, 0xFC00u}};
  for (ByteOrder host : kOrders) {
    SCOPED_TRACE(NameOf(host));
    std::vector<u8> bytes(kPitch * kHeight, 0xEE);
    for (s32 y = 0; y < kHeight; ++y) {
      for (s32 x = 0; x < kWidth; ++x) PutHost(bytes.data() + y * kPitch + 2 * x, pixels[y][x], 2, host);
    }
    dd::ClearTopBitOf555(bytes.data(), kWidth, kHeight, kPitch, host);
    for (s32 y = 0; y < kHeight; ++y) {
      for (s32 x = 0; x < kWidth; ++x) {
        EXPECT_EQ(GetHost(bytes.data() + y * kPitch + 2 * x, 2, host), pixels[y][x] & 0x7FFFu)
            << "pixel " << x << "," << y;
      }
      EXPECT_EQ(bytes[y * kPitch + 6], 0xEE) << "padding of row " << y;
      EXPECT_EQ(bytes[y * kPitch + 7], 0xEE) << "padding of row " << y;
    }
  }
}

}  // namespace d3d_gl_byte_order
}  // namespace
}  // namespace tarvex
