// The square that the Direct3D floor shadows (a racer's and a scenery
// object's) lay on the floor: turned about the vertical by a heading,
// tilted into the floor's plane, turned with the camera and placed around a
// camera-space centre.
#pragma once

#include "platform/types.h"

namespace tarvex::d3d_floor {

// A 3 x 3 matrix at 4096 = 1.0, m[row][column], acting on column vectors.
using Turn3 = s64[3][3];

// The turn that lays a square of heading `heading` (a 12-bit angle) into the
// floor whose upward normal is `up` (x, height, z; 4096 = 1.0): about the
// vertical by the heading, then by the floor's two tilt angles (about z,
// then about x). Sines and cosines are the table's at 4096 = 1.0, and each
// product of the turns is reduced >> 12 before the sums.
void FloorTurn(const s64 (&up)[3], s64 heading, Turn3& turn);

// The camera-space corners of that square, of half sizes halfX across and
// halfZ along: (-halfX, +halfZ), (halfX, halfZ), (halfX, -halfZ),
// (-halfX, -halfZ) before the turn, placed around `centre` (the floor point
// in camera space, world units). Each corner's coordinate is the centre
// times 4096 plus its offsets along the square's axes in camera space, over
// 4096 toward zero.
void FloorSquare(const s64 (&up)[3], s64 heading, s64 halfX, s64 halfZ, const s64 (&centre)[3],
                 s64 (&corner)[4][3]);

}  // namespace tarvex::d3d_floor
