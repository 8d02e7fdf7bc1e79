// The polygon records and the depth buckets they are sorted into, per view:
// the race's viewports pick a view's buckets, the software renderer fills
// them and the rasteriser draws them; the race's particles keep their sprite
// flags in the same flag word.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One corner of a polygon record.
struct DrawVertex {
  s32 x;  // screen column (absolute, the view's offset included)
  s32 y;  // screen row
  s32 r;  // red light, 16.16; 12.0 leaves a channel unchanged
  s32 g;  // green light, 16.16
  s32 b;  // blue light, 16.16
  s32 u;  // texel column in the page, 16.16
  s32 v;  // texel row in the page, 16.16
};

// One polygon record: a triangle (corners 0-2), a quad (POLY_QUAD) or a
// screen-aligned sprite (POLY_SPRITE: corner 0 top left, corner 2 bottom
// right, both inclusive).
struct DrawPoly {
  DrawVertex corner[4];
  DrawPoly* next;  // next record of the same bucket, null at the end
  u16 flags;       // POLY_ bits
  u8 tpage;        // index into TPageSlot[0..31]
};

// The flag word.
inline constexpr u16 POLY_QUAD = 0x0001;         // corner 3 is used
inline constexpr u16 POLY_COLOURKEY = 0x0008;    // key texels are not drawn
inline constexpr u16 POLY_HALFBLEND = 0x0010;    // sprites: half texel, half screen
inline constexpr u16 POLY_ADDITIVE = 0x0020;     // screen plus texel, saturated
inline constexpr u16 POLY_GOURAUD = 0x0040;      // lit by the corners' r, g, b
inline constexpr u16 POLY_LEVEL = 0x0600;        // translucency level (flags >> 9) & 3
inline constexpr u16 POLY_SUBTRACTIVE = 0x1000;  // screen minus texel, clamped at 0
inline constexpr u16 POLY_SPRITE = 0x8000;       // screen-aligned sprite

// Translucency level 0-3 of a flag word.
constexpr int PolyLevel(u16 flags) { return (flags >> 9) & 3; }

extern DrawPoly* DrawList;
extern s32 DrawPolyMax;
extern s32 DrawPolyCount;
extern s32 ObjectsDrawnCount;
// POLY_GOURAUD (0x40) while gouraud lighting of the track is on, else 0.
extern s32 GouraudFlag;

// The bucket heads of the four views (null = empty bucket), and the current
// view's 1024 of them. Bucket 0 is the nearest; higher buckets lie farther.
inline constexpr int DrawBucketsPerView = 1024;
inline constexpr int DrawBucketCount = 4 * DrawBucketsPerView;
extern DrawPoly* DrawBucketBase[DrawBucketCount];
extern DrawPoly** DrawBuckets;

// One record outside the pool for the drawers that fill a polygon and hand
// it to the rasteriser at once (the immediate blit, the iris wipe).
extern DrawPoly ScratchPoly;

}  // namespace tarvex
