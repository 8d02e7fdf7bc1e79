#include "race/ground/playfield_texel.h"

#include <bitset>

#include "assets/file_formats.h"
#include "assets/playfield_data.h"
#include "base/debug_log.h"

namespace tarvex {

namespace {

// The map's tile numbers past the picture logged since the level start.
std::bitset<256> BadTileLogged;

}  // namespace

void ResetPlayfieldTexelChecks() { BadTileLogged.reset(); }

s32 IsPlayfieldTexel(float x, float z) {
  // The 4096 x 4096-texel map over the playfield rectangle: 128 tiles of 32
  // texels each way. Computed in float, as the map's placement is.
  const float s = PlayfieldScale;
  const float x0 = PlayfieldBounds[0], z0 = PlayfieldBounds[1];
  const float x1 = PlayfieldBounds[2], z1 = PlayfieldBounds[3];
  const float col = 32.0f * (x - x0 * s) / ((x1 - x0) * s / 128.0f);
  const float row = 32.0f * (z - z1 * s) / ((z0 - z1) * s / 128.0f);
  // Whole texels by truncation; anything that does not truncate into
  // 0..4095 (a playfield of no size gives no number at all) is off the map.
  if (!(col > -1.0f && col < 4096.0f && row > -1.0f && row < 4096.0f)) return 0;
  const s32 c = static_cast<s32>(col);
  const s32 r = 4095 - static_cast<s32>(row);  // the map's rows run the other way
  const u8 tile = CourseMap[(r >> 5) * 256 + (c >> 5)];
  // The map file may name a tile the picture does not hold.
  if (tile >= PlayfieldTileCount) {
    if (!BadTileLogged.test(tile)) {
      BadTileLogged.set(tile);
      DebugLog("IsPlayfieldTexel: tile %d is past the playfield's %d tiles\n", tile, PlayfieldTileCount);
    }
    return 0;
  }
  return static_cast<s32>((PlayfieldSolidRows[tile * 32 + (r & 31)] >> (c & 31)) & 1u);
}

}  // namespace tarvex
