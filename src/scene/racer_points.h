// What both renderers' racer passes share: the camera transform and the
// projection of a racer point, the markers' constants, the pages and texels
// they draw from, the floor normal under a racer and the trail's points.
#pragma once

#include "assets/texture_pages.h"
#include "platform/types.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "base/tables.h"
#include "scene/projection.h"

namespace tarvex {
struct Racer;
}

namespace tarvex::racer_pass {

// A point of the racer's world (20.12, y down) relative to the camera in
// whole units, turned into camera space: each axis the sum of products
// divided by 4096 truncating, or shifted right by 12 with `shifted`.
inline ViewSpacePoint RacerPointInCameraSpace(s64 x, s64 y, s64 z, bool shifted = false) {
  const s64 dx = (x - CameraPosFx[0]) >> 12;
  const s64 dy = (-y - CameraPosFx[1]) >> 12;
  const s64 dz = (z - CameraPosFx[2]) >> 12;
  const auto& m = CameraMatrix;
  auto axis = [&](int c) {
    const s64 sum = dx * m[0][c] + dy * m[1][c] + dz * m[2][c];
    return static_cast<s32>(shifted ? sum >> 12 : sum / 4096);
  };
  return ViewSpacePoint{axis(0), axis(1), axis(2)};
}

// The screen column and row of a camera-space coordinate at depth z >= 1
// (64-bit, so that a far-off corner does not wrap).
inline s32 Column(s64 x, s64 z) { return ViewCentreX + static_cast<s32>(x * ViewScaleX / z); }
inline s32 Row(s64 y, s64 z) { return ViewCentreY - static_cast<s32>(y * ViewScaleY / z); }

// "None" in markerHeight and auraSize.
inline constexpr s32 kNoMarker = 0x0FFFFFFF;
// The aura and the surface sprite sit 41 units above the racer.
inline constexpr s32 kSpriteLift = -0x29000;
// The depth of a sunk racer whose shadow is the animated ring on the
// water, and the depth from which a racer counts as sunk.
inline constexpr s32 kSunkDepth = 0x60000;
inline constexpr s32 kHalfSunk = 0x30000;

inline u8 RolePage(int role) { return static_cast<u8>(TPageRole[role]); }

// A texel coordinate in 16.16 from whole texels plus a fraction in 1/65536.
constexpr s32 Texel(s32 whole, s32 fraction = 0) { return whole * 65536 + fraction; }
inline constexpr s32 kHalfTexel = 0x8000;

// The floor normal under a racer (4096 = 1.0, y down as the racer keeps
// it): inside a channel its row's, else the racer's own. A channel section
// or row the collision block does not hold gives the racer's own.
void FloorNormal(const Racer& racer, s64& nx, s64& ny, s64& nz);

// Turns the n + 1 points of racer `racerIndex`'s trail buffer (n from 1 to
// 15) and the points above them into camera space, projecting those in
// front of the camera: the ribbon is 101 units high at the newest point and
// shrinks toward the oldest.
void PlaceTrailPoints(s32 racerIndex, s32 n);

}  // namespace tarvex::racer_pass
