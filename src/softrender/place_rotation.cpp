/*
 * Builds a rotation matrix from three angles and applies it to model points, both at 4096 = 1.0.
 * Turn multiplies the matrix's rows with the point, so the turn about y acts first, then z, then
 * x.
 */
#include "softrender/place_rotation.h"

#include "race/race_math.h"

namespace tarvex {

namespace {

// The shifts bring products of sines at 1024 = 1.0 up to 4096: 1024 * 1024 >> 8, and 1024 cubed >>
// 18 in Three. A lone sine is multiplied by 4 instead.
s32 Two(s64 a, s64 b) { return static_cast<s32>((a * b) >> 8); }
s32 Three(s64 a, s64 b, s64 c) { return static_cast<s32>((a * b * c) >> 18); }

}  // namespace

PlaceRotation MakePlaceRotation(s32 angleX, s32 angleY, s32 angleZ) {
  const s64 s1 = TableSinDivided(angleX, 16), c1 = TableCosDivided(angleX, 16);
  const s64 s2 = TableSinDivided(angleY, 16), c2 = TableCosDivided(angleY, 16);
  const s64 s3 = TableSinDivided(angleZ, 16), c3 = TableCosDivided(angleZ, 16);
  PlaceRotation r;
  r.m[0][0] = Two(c2, c3);
  r.m[0][1] = static_cast<s32>(-s3 * 4);
  r.m[0][2] = Two(c3, s2);
  r.m[1][0] = Two(s1, s2) + Three(c1, c2, s3);
  r.m[1][1] = Two(c1, c3);
  r.m[1][2] = Three(c1, s2, s3) - Two(c2, s1);
  r.m[2][0] = Three(c2, s1, s3) - Two(c1, s2);
  r.m[2][1] = Two(c3, s1);
  r.m[2][2] = Two(c1, c2) + Three(s1, s2, s3);
  return r;
}

ViewSpacePoint Turn(const PlaceRotation& rotation, s32 x, s32 y, s32 z) {
  const auto& m = rotation.m;
  auto row = [&](int i) {
    return static_cast<s32>((s64{m[i][0]} * x + s64{m[i][1]} * y + s64{m[i][2]} * z) / 4096);
  };
  return {row(0), row(1), row(2)};
}

}  // namespace tarvex
