// The rotation of the drawers that place a whole model at a point (the item
// drawers and the front-end model drawers of both renderers), and the
// placing of a track object's vertices with it.
#pragma once

#include "platform/types.h"
#include "scene/projection.h"

namespace tarvex {

// M(a1, a2, a3) = Rx(a1) . Rz(a3) . Ry(a2), 4096 = 1.0: a model point is
// turned about y by a2 first, then about z by a3, then about x by a1. The
// entries are built from the sine table / 16 (1024 = 1.0), products of two
// factors shifted down by 8 bits and of three by 18.
struct PlaceRotation {
  s32 m[3][3];
};
PlaceRotation MakePlaceRotation(s32 angleX, s32 angleY, s32 angleZ);

// M . (x, y, z), each sum divided by 4096 truncating toward zero.
ViewSpacePoint Turn(const PlaceRotation& rotation, s32 x, s32 y, s32 z);

// A coordinate divided by the drawers' divisor (truncating); 0 leaves it.
constexpr s32 Shrink(s32 value, s32 divisor) { return divisor != 0 ? value / divisor : value; }

struct TrackObject;

// Writes the camera depth and, in front of the camera, the screen position
// of every vertex of the object placed at the camera-space point (x, y, z)
// turned by `rotation`, each model coordinate shrunk by the divisor; with
// `waves` the emerald course's colour waves light them. Both renderers'
// model drawers place their vertices so.
void PlaceObjectVertices(const TrackObject& object, s32 x, s32 y, s32 z, const PlaceRotation& rotation,
                         s32 divisor, bool waves);

}  // namespace tarvex
