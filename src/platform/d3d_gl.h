// The byte order at the OpenGL side of the Direct3D stand-in (d3d_gl.cpp):
// what the vertex layout and the surfaces' client formats make OpenGL read
// from the game's host-order integers, for either order of the host.
#pragma once

#include <cstddef>

#include "platform/byte_order.h"
#include "platform/ddraw_internal.h"

namespace tarvex::dd {

// Copies `count` transformed-and-lit vertices to `to` as the vertex layout
// reads them. Colour and specular (host u32 0xAARRGGBB) are read as the
// bytes B, G, R, A; a big-endian host (`host`) holds them A, R, G, B, so
// there their bytes are reversed. The other fields are floats, read in the
// host's order.
void CopyVerticesForGl(void* to, const void* from, std::size_t count, ByteOrder host);

// How a surface's pixels are given to OpenGL and read back: the format and
// type of the pixels (GLenum values) and the bytes a pixel.
struct ClientPixels {
  u32 format = 0;
  u32 type = 0;
  s32 bytes = 0;
};
// False for a surface OpenGL does not hold (palettised, Z, 24-bit). Every
// type is a packed one, read as one integer of the host's order, as the
// surfaces hold their pixels.
bool ClientFormat(const Format& f, ClientPixels* out);

// A 5-5-5 surface read back from its texture holds the texture's alpha in
// each pixel's top bit: clears it, in pixels of the host's order (`host`).
void ClearTopBitOf555(u8* bytes, s32 width, s32 height, s32 pitch, ByteOrder host);

}  // namespace tarvex::dd
