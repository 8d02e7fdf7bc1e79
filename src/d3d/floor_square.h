// The Direct3D renderer's turns at 4096 = 1.0 (about each axis by a 12-bit
// angle, their products at either rounding, and a turn followed by the
// camera's), and the square that the floor shadows (a racer's and a scenery
// object's) lay on the floor: turned about the vertical by a heading,
// tilted into the floor's plane, turned with the camera and placed around a
// camera-space centre.
#pragma once

#include "platform/types.h"

namespace tarvex::d3d_floor {

// A 3 x 3 matrix at 4096 = 1.0, m[row][column], acting on column vectors.
using Turn3 = s64[3][3];

// A product of two factors at 4096 = 1.0, back at that scale.
constexpr s64 Scaled(s64 a, s64 b) { return (a * b) >> 12; }

// The turns of column vectors by a 12-bit angle, from the sine table's
// entries >> 2 (4096 = 1.0).
void TurnAboutX(s64 angle, Turn3& m);
void TurnAboutY(s64 angle, Turn3& m);
void TurnAboutZ(s64 angle, Turn3& m);

// Where a product of turns brings its entries back to 4096 = 1.0: each
// product of two entries reduced >> 12 before the sum, or each sum reduced
// once.
enum class TurnRounding : u8 { EachProduct, EachSum };

// out = a . b; out may be a or b.
void MultiplyTurns(const Turn3& a, const Turn3& b, Turn3& out, TurnRounding rounding);

// The turn followed by the camera's: row k is where axis k of the turned
// model lands in camera space, sum over r of turn[r][k] * CameraMatrix[r][c],
// reduced >> 12 once.
void CameraAxes(const Turn3& turn, Turn3& axis);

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
