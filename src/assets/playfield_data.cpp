/*
 * Stores the playfield map and tiles, and reduces an RGB picture to one solid bit per texel.
 */
#include "assets/playfield_data.h"

#include "assets/file_formats.h"

namespace tarvex {

u8 CourseMap[CourseMapSize];
u16 PlayfieldTiles[PlayfieldTileMax * PlayfieldTileTexels];
float PlayfieldBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
float PlayfieldScale = 0.0f;
u32 PlayfieldSolidRows[PlayfieldMaskRows];

void BuildPlayfieldSolidMask(const u8* rgb, std::size_t size) {
  // Cleared first because the loop only sets bits; a null or short picture leaves the remaining
  // texels as water.
  for (u32& row : PlayfieldSolidRows) row = 0;
  constexpr std::size_t kAcross = PlayfieldFileWidth / PlayfieldTileSize;
  const std::size_t pixels = rgb == nullptr ? 0 : size / 3;
  const std::size_t limit = static_cast<std::size_t>(PlayfieldFileWidth) * PlayfieldFileHeight;
  for (std::size_t i = 0; i < pixels && i < limit; ++i) {
    const u8* p = rgb + i * 3;
    if (IsKeyColour(p[0], p[1], p[2])) continue;
    const std::size_t x = i % PlayfieldFileWidth, y = i / PlayfieldFileWidth;
    const std::size_t tile = y / PlayfieldTileSize * kAcross + x / PlayfieldTileSize;
    // Pixel (33, 321) lies in tile 10 * 10 + 1 = 101, so it sets bit 1 of word 3233.
    PlayfieldSolidRows[tile * 32 + y % PlayfieldTileSize] |= 1u << (x % PlayfieldTileSize);
  }
}

}  // namespace tarvex
