/*
 * Builds fixed-point turns and uses them to lay a flat rectangle on a sloping floor in camera
 * space. FloorSquare gets the floor's turn from FloorTurn, carries it into camera space with
 * CameraAxes and steps from the centre along two of the resulting axes. CameraMatrix is read as it
 * stands, so it must already belong to the view being drawn.
 */
#include "d3d/floor_square.h"

#include <algorithm>

#include "race/cameras/cameras.h"
#include "race/race_math.h"

namespace tarvex::d3d_floor {

void MultiplyTurns(const Turn3& a, const Turn3& b, Turn3& out, TurnRounding rounding) {
  Turn3 t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (rounding == TurnRounding::EachProduct) {
        t[i][j] = Scaled(a[i][0], b[0][j]) + Scaled(a[i][1], b[1][j]) + Scaled(a[i][2], b[2][j]);
      } else {
        // Three products of 4095 give 2 here but 0 when each is reduced by itself.
        t[i][j] = (a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j]) >> 12;
      }
    }
  }
  std::copy(&t[0][0], &t[0][0] + 9, &out[0][0]);
}

void CameraAxes(const Turn3& turn, Turn3& axis) {
  const auto& m = CameraMatrix;
  Turn3 t;
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) t[k][c] = (turn[0][k] * m[0][c] + turn[1][k] * m[1][c] + turn[2][k] * m[2][c]) >> 12;
  }
  std::copy(&t[0][0], &t[0][0] + 9, &axis[0][0]);
}

void TurnAboutX(s64 angle, Turn3& m) {
  // A positive angle takes y toward z; about y it takes z toward x, and about z it takes x toward
  // y.
  const s64 s = TableSinShifted(angle, 2), c = TableCosShifted(angle, 2);
  const Turn3 t = {{4096, 0, 0}, {0, c, -s}, {0, s, c}};
  std::copy(&t[0][0], &t[0][0] + 9, &m[0][0]);
}
void TurnAboutY(s64 angle, Turn3& m) {
  const s64 s = TableSinShifted(angle, 2), c = TableCosShifted(angle, 2);
  const Turn3 t = {{c, 0, s}, {0, 4096, 0}, {-s, 0, c}};
  std::copy(&t[0][0], &t[0][0] + 9, &m[0][0]);
}
void TurnAboutZ(s64 angle, Turn3& m) {
  const s64 s = TableSinShifted(angle, 2), c = TableCosShifted(angle, 2);
  const Turn3 t = {{c, -s, 0}, {s, c, 0}, {0, 0, 4096}};
  std::copy(&t[0][0], &t[0][0] + 9, &m[0][0]);
}

void FloorTurn(const s64 (&up)[3], s64 heading, Turn3& turn) {
  // A about x takes the vertical toward the normal's z; the normal's height
  // once A is undone, and B (about z, undone by -B) toward its x.
  const s32 a = Atan2Angle(up[2], up[1]);
  // This is the normal's length in the y-z plane: (0, 2458, 3277) gives about 4096, and b is then
  // 0.
  const s64 height = (s64{TableCosShifted(a, 2)} * up[1] + s64{TableSinShifted(a, 2)} * up[2]) / 4096;
  const s32 b = Atan2Angle(up[0], height);
  Turn3 yaw, tiltB, tiltA;
  TurnAboutY(heading, yaw);
  // Negated because a positive turn about z would tip the vertical toward -x.
  TurnAboutZ(-s64{b}, tiltB);
  TurnAboutX(a, tiltA);
  // The rightmost factor acts first on a column vector, so the heading is applied before the
  // tilts.
  MultiplyTurns(tiltB, yaw, turn, TurnRounding::EachProduct);
  MultiplyTurns(tiltA, turn, turn, TurnRounding::EachProduct);
}

void FloorSquare(const s64 (&up)[3], s64 heading, s64 halfX, s64 halfZ, const s64 (&centre)[3],
                 s64 (&corner)[4][3]) {
  Turn3 turn;
  FloorTurn(up, heading, turn);
  // Row k is where the square's axis k lands in camera space.
  Turn3 axis;
  CameraAxes(turn, axis);
  const s64 c4096[3] = {centre[0] * 4096, centre[1] * 4096, centre[2] * 4096};
  const s64 offset[4][2] = {{-halfX, halfZ}, {halfX, halfZ}, {halfX, -halfZ}, {-halfX, -halfZ}};
  for (int k = 0; k < 4; ++k) {
    // Axis 1 is left out because the square has no thickness. Unturned, a centre x of 100 with
    // halfX 10 gives 90 for corner 0 and 110 for corner 1.
    for (int c = 0; c < 3; ++c) corner[k][c] = (c4096[c] + offset[k][0] * axis[0][c] + offset[k][1] * axis[2][c]) / 4096;
  }
}

}  // namespace tarvex::d3d_floor
