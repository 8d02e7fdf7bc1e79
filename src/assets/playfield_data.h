// The playfield's tile map and tiles as the software renderer reads them.
#pragma once

#include <cstddef>

#include "assets/file_formats.h"
#include "platform/types.h"

namespace tarvex {

// The course's tile map: 256 x 256 tile numbers, the tile at tile column c
// and tile row r at entry r * 256 + c.
inline constexpr int CourseMapSize = 65536;
extern u8 CourseMap[CourseMapSize];

// The software playfield tiles: 32 x 32 texels each, stored row by row, tile
// n from texel n * 1024. Texels are 16-bit pixels in the surface's format at
// 15 and 16 bits per pixel; at 8 bits the block holds one palette index a
// texel (read it through a byte pointer). There is room for every tile
// number a map byte can hold, so a map never names a tile outside the block;
// a course's picture fills tiles 0-119.
inline constexpr int PlayfieldTileTexels = 32 * 32;
inline constexpr int PlayfieldTileMax = 256;
extern u16 PlayfieldTiles[PlayfieldTileMax * PlayfieldTileTexels];

// The course's playfield rectangle in world units (x0, z0, x1, z1) and its
// tile scale, set by the course set-up (the emerald course keeps the last
// course's).
extern float PlayfieldBounds[4];
extern float PlayfieldScale;

// Solid ground or water under each texel of the picture's 120 tiles, as
// the race simulation reads it: bit tx of word tile * 32 + ty is 1 when
// texel (tx, ty) of that tile is solid, 0 when it is water (the key colour)
// or the picture does not hold it. It is made from the RGB picture the tiles
// come from, not from either renderer's converted tiles, so every renderer
// and colour depth simulates the same race.
inline constexpr int PlayfieldMaskRows = PlayfieldTileCount * 32;
extern u32 PlayfieldSolidRows[PlayfieldMaskRows];

// Fills the mask from a playfield picture's RGB bytes (tiles of 32 x 32
// pixels, ten across, rows from the top), as both renderers' tile loaders
// read them; pixels past `size` (all of them for a missing picture) are no
// ground.
void BuildPlayfieldSolidMask(const u8* rgb, std::size_t size);

}  // namespace tarvex
