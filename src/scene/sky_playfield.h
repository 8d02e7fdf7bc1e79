// The sky and the playfield plane of the race views, for both renderers.
// Per view: the horizon row and the sky scroll from the view's camera (read
// by the sky members of every colour depth and by the Direct3D backdrop), and
// the playfield plane - the course's playfield rectangle at world height 0 -
// projected into the view.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct CameraRecord;

// One view's sky placement.
struct ViewHorizon {
  // The screen row just below the sky picture: its bottom row lands on
  // horizonRow - 1 and the reflection starts at horizonRow.
  s32 horizonRow;
  // The picture column shown at the view's left edge, 0 .. ParallaxWidth - 1.
  s32 scrollColumn;
};
extern ViewHorizon ViewHorizons[4];

struct PlayfieldVertex {
  float x, z;          // world position; the plane lies at world y 0
  float u, v;          // set once per level
  float camX, camY, camZ;
  float screenX;
  s32 screenY;
  float invZ, uOverZ, vOverZ;
};

// Four corners for each of the four views.
extern PlayfieldVertex PlayfieldQuad[4][4];

// Fills ViewHorizons[view] from the view's camera and, except on the emerald
// course, projects the view's playfield corners. The view and the camera
// must already be current (SetViewport, SetCamera).
void PXL_SetViewportHorizon(s32 view, const CameraRecord* camera);
// Once per race frame: clamps PlayfieldScale to 20 .. 30 and writes the
// world corners of the playfield into every view's quad.
void UpdatePlayfieldQuad();
// The camera and screen fields of one corner. A corner nearer than camera
// depth 1 keeps its old screen fields.
void PXL_ProjectPlayfieldVertex(PlayfieldVertex* vertex, const CameraRecord* camera);

// Screen rows and columns far outside any view: a value beyond them is cut
// to them before it becomes an integer, so no conversion overflows and row
// differences stay inside 32 bits.
inline constexpr double kScreenLimit = 1 << 29;
// A screen coordinate from v, truncated toward zero.
s32 TruncateToScreen(double v);

}  // namespace tarvex
