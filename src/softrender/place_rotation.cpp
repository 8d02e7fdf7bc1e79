#include "softrender/place_rotation.h"

#include "shell/tables.h"

namespace tarvex {

namespace {

// Sine and cosine of a 12-bit angle with 1024 = 1.0.
s64 Sin1024(s32 angle) { return SinTable[angle & 4095] / 16; }
s64 Cos1024(s32 angle) { return SinTable[(angle & 4095) + 1024] / 16; }

s32 Two(s64 a, s64 b) { return static_cast<s32>((a * b) >> 8); }
s32 Three(s64 a, s64 b, s64 c) { return static_cast<s32>((a * b * c) >> 18); }

}  // namespace

PlaceRotation MakePlaceRotation(s32 angleX, s32 angleY, s32 angleZ) {
  const s64 s1 = Sin1024(angleX), c1 = Cos1024(angleX);
  const s64 s2 = Sin1024(angleY), c2 = Cos1024(angleY);
  const s64 s3 = Sin1024(angleZ), c3 = Cos1024(angleZ);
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
