// The racers' shadows of a race frame, checked against where the racer
// passes must lay them and how they must look: the racers stood on the
// player's floor in front of the camera, each one's shadow square worked
// out from its position, heading and its character's shadow size (flat
// floor: the square turned about the vertical only), and the shadow's
// pixels found by drawing the frame a second time with the shadow cells
// blanked. Both renderers' suites use it.
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "race/cameras/cameras.h"
#include "race/race_state.h"

namespace tarvex::testing {

// Each character's shadow half size in world units.
inline constexpr s32 kCharacterShadowHalf[10] = {22, 16, 26, 33, 34, 22, 20, 19, 30, 24};

// Racers 1 to count - 1 stood on racer 0's level floor ahead of it, apart
// from each other and each turned its own way, on the ground (not sunk)
// and out of any channel. Racer 0 itself is put on the same level floor.
inline void StandRacersAheadOfTheFirst(int count) {
  const Racer& first = Players[0];
  const double h = first.heading * 2.0 * 3.14159265358979323846 / 4096.0;
  // The direction the first faces, and its right, in the world's x and z.
  const double fx = std::sin(h), fz = std::cos(h), rx = std::cos(h), rz = -std::sin(h);
  const double ahead[5] = {0, 200, 200, 360, 360}, side[5] = {0, -120, 120, -230, 230};
  for (int k = 0; k < count && k < 5; ++k) {
    Racer& r = Players[k];
    r.x = first.x + static_cast<s32>((fx * ahead[k] + rx * side[k]) * 4096.0);
    r.z = first.z + static_cast<s32>((fz * ahead[k] + rz * side[k]) * 4096.0);
    r.y = r.floorY = first.floorY;
    r.heading = (first.heading + 700 * k) & 4095;
    r.yawOffset = 0;
    r.sinkDepth = 0;
    r.inChannel = 0;
    r.normalX = 0, r.normalY = -4096, r.normalZ = 0;
  }
}

// A racer's shadow square as it must be drawn on a level floor: its corners
// (-s, +s'), (s, s'), (s, -s'), (-s, -s') across and along the racer, turned
// by its heading about the vertical and placed at the floor under it,
// through the current camera and view; s is the character's shadow half
// size and s' = s, a third more for character 3.
struct ExpectedShadow {
  double sx[4], sy[4];  // screen position of each corner
  double depth[4];      // camera depth of each corner
  double floor[3];      // the floor point, world units, y up
  double heading;       // radians
  double half, along;   // s and s'
  double slack;         // a corner may be this many pixels off
};

// A world point (y up, world units) in camera space.
inline void WorldToCamera(const double (&w)[3], double (&c)[3]) {
  const double d[3] = {w[0] - CameraPosFx[0] / 4096.0, w[1] - CameraPosFx[1] / 4096.0, w[2] - CameraPosFx[2] / 4096.0};
  for (int k = 0; k < 3; ++k) {
    c[k] = (d[0] * CameraMatrix[0][k] + d[1] * CameraMatrix[1][k] + d[2] * CameraMatrix[2][k]) / 4096.0;
  }
}

inline ExpectedShadow ExpectShadow(const Racer& r) {
  ExpectedShadow e{};
  e.half = kCharacterShadowHalf[r.type];
  e.along = r.type == 3 ? e.half * 4 / 3 : e.half;
  e.heading = ((r.heading + r.yawOffset) & 4095) * 2.0 * 3.14159265358979323846 / 4096.0;
  e.floor[0] = r.x / 4096.0;
  e.floor[1] = -r.floorY / 4096.0;
  e.floor[2] = r.z / 4096.0;
  const double ox[4] = {-e.half, e.half, e.half, -e.half}, oz[4] = {e.along, e.along, -e.along, -e.along};
  const double c = std::cos(e.heading), s = std::sin(e.heading);
  double nearest = 1e9;
  for (int k = 0; k < 4; ++k) {
    const double w[3] = {e.floor[0] + ox[k] * c + oz[k] * s, e.floor[1], e.floor[2] - ox[k] * s + oz[k] * c};
    double cam[3];
    WorldToCamera(w, cam);
    e.depth[k] = cam[2];
    e.sx[k] = ViewCentreX + cam[0] * ViewScaleX / cam[2];
    e.sy[k] = ViewCentreY - cam[1] * ViewScaleY / cam[2];
    nearest = std::min(nearest, cam[2]);
  }
  // Whole units and whole pixels on the way: two of each.
  e.slack = 2.0 + 2.0 * ViewScaleX / std::max(nearest, 1.0);
  return e;
}

// The screen box around the square, `margin` pixels wider each way.
struct PixelBox {
  s32 left, top, right, bottom;  // inclusive
};
inline PixelBox BoxAround(const ExpectedShadow& e, s32 margin) {
  const double l = *std::min_element(e.sx, e.sx + 4), r = *std::max_element(e.sx, e.sx + 4);
  const double t = *std::min_element(e.sy, e.sy + 4), b = *std::max_element(e.sy, e.sy + 4);
  return {static_cast<s32>(std::floor(l)) - margin, static_cast<s32>(std::floor(t)) - margin,
          static_cast<s32>(std::ceil(r)) + margin, static_cast<s32>(std::ceil(b)) + margin};
}

// Where a screen point lies against the square's projected quad: inside
// it (within `slack` pixels of its edges), and in one of its corners, the
// triangles at each corner an eighth of the way along both its sides and
// more than a pixel and a half inside them, which lie clear of the round
// shadow the square holds (the disc touching its sides, for character 3
// the ellipse), however the renderer spreads the texels over the quad.
inline bool InShadowQuad(const ExpectedShadow& e, double px, double py, double slack) {
  double area = 0;
  for (int k = 0; k < 4; ++k) area += e.sx[k] * e.sy[(k + 1) % 4] - e.sx[(k + 1) % 4] * e.sy[k];
  const double sign = area >= 0 ? 1.0 : -1.0;
  for (int k = 0; k < 4; ++k) {
    const double ex = e.sx[(k + 1) % 4] - e.sx[k], ey = e.sy[(k + 1) % 4] - e.sy[k];
    const double length = std::hypot(ex, ey);
    if (length < 1e-9) return false;
    const double inward = sign * (ex * (py - e.sy[k]) - ey * (px - e.sx[k])) / length;
    if (inward < -slack) return false;
  }
  return true;
}
inline bool InShadowCorner(const ExpectedShadow& e, double px, double py) {
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4, last = (k + 3) % 4;
    const double ax = e.sx[next] - e.sx[k], ay = e.sy[next] - e.sy[k];
    const double bx = e.sx[last] - e.sx[k], by = e.sy[last] - e.sy[k];
    const double det = ax * by - ay * bx;
    if (std::abs(det) < 1e-9) continue;
    const double dx = px - e.sx[k], dy = py - e.sy[k];
    const double a = (dx * by - dy * bx) / det, b = (ax * dy - ay * dx) / det;
    if (a >= 0 && b >= 0 && a + b <= 0.125) return InShadowQuad(e, px, py, -1.5);
  }
  return false;
}

// A picture as R, G, B bytes, rows from the top.
struct RgbFrame {
  s32 width = 0, height = 0;
  std::vector<u8> rgb;
  const u8* At(s32 x, s32 y) const { return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3]; }
};

// The shadows shown in a frame drawn with them (`shadowed`) against the
// same frame drawn with their cells blank (`plain`): around each racer the
// pixels that differ are its shadow, or another racer's. Each must darken
// what is under it (a floor or a racer brighter than the shadow itself),
// lie in a shadow's quad and not in the corners round its disc (a square
// shadow, dark to its corners, is not one), and each racer's must show in
// at least `least` pixels (the rest of it may lie under the racer). What is
// wrong, or "".
inline std::string CheckShadowPixels(const RgbFrame& shadowed, const RgbFrame& plain,
                                     const std::vector<ExpectedShadow>& shadows, int least) {
  std::ostringstream problems;
  for (size_t i = 0; i < shadows.size(); ++i) {
    const PixelBox box = BoxAround(shadows[i], 4);
    int shown = 0, lighter = 0, outside = 0, corners = 0;
    for (s32 y = std::max(box.top, 0); y <= std::min(box.bottom, shadowed.height - 1); ++y) {
      for (s32 x = std::max(box.left, 0); x <= std::min(box.right, shadowed.width - 1); ++x) {
        const u8* a = shadowed.At(x, y);
        const u8* b = plain.At(x, y);
        if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
        const int before = b[0] + b[1] + b[2], after = a[0] + a[1] + a[2];
        if (after > before && before > 3 * 48) ++lighter;
        bool inAny = false, inCorner = false;
        for (const ExpectedShadow& e : shadows) {
          if (!InShadowQuad(e, x, y, e.slack)) continue;
          inAny = true;
          inCorner = inCorner || InShadowCorner(e, x, y);
        }
        // A corner pixel that lies in another shadow's disc belongs to it.
        bool inOtherDisc = false;
        for (const ExpectedShadow& e : shadows) {
          inOtherDisc = inOtherDisc || (InShadowQuad(e, x, y, -2.0) && !InShadowCorner(e, x, y));
        }
        if (!inAny) ++outside;
        if (inCorner && !inOtherDisc) ++corners;
        if (InShadowQuad(shadows[i], x, y, 0.0)) ++shown;
      }
    }
    if (shown < least || lighter != 0 || outside != 0 || corners != 0) {
      problems << "racer " << i << ": " << shown << " pixels of its shadow shown (at least " << least << "), "
               << lighter << " lighter than before, " << outside << " outside every shadow, " << corners
               << " in the corners round its disc; ";
    }
  }
  return problems.str();
}

}  // namespace tarvex::testing
