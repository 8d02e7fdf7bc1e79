// The sky and the playfield plane of the race views: per view, the horizon
// row and sky scroll, and the four corners of the course's playfield
// rectangle with their texture coordinates and their projection into that
// view.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct CameraRecord;

// One view's horizon: the screen row just below the sky picture (its bottom
// row lands on horizonRow - 1, the reflection starts at horizonRow) and the
// picture column shown at the view's left edge.
struct ViewHorizon {
  s32 horizonRow;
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

// The rows of the current view's playfield polygon, clipped to the view.
extern s32 PlayfieldRowFirst;
extern s32 PlayfieldRowLast;

// Fills ViewHorizons[view] and projects the view's playfield corners; after
// SetViewport and SetCamera of that view.
void PXL_SetViewportHorizon(s32 view, CameraRecord* camera);
// 1 when some of the plane lies in the view; SpanTable rows
// PlayfieldRowFirst .. PlayfieldRowLast then hold its spans.
s32 PXL_BuildPlayfieldSpans(s32 view);
// The 15- and 16-bit sky members of the polygon-function tables: the
// parallax picture above the view's horizon and its reflection below it.
void PXL_DrawParallax(ViewHorizon* horizon);
void PXL_DrawParallaxReflection(ViewHorizon* horizon);
// Moves the playfield quad with the camera.
void UpdatePlayfieldQuad();

}  // namespace tarvex
