// The sky and the playfield of the race views. Per view: the horizon row and
// the sky scroll from the view's camera (read by the sky members of every
// colour depth and by the Direct3D twins), and the playfield plane - the
// course's playfield rectangle at world height 0 - projected into the view
// and walked into SpanTable for the playfield span members. Also the 15- and
// 16-bit sky members: the sky picture above the horizon and its rippling
// mirror image (the sea) below it.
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

// The rows of the current view's playfield polygon, clipped to the view.
extern s32 PlayfieldRowFirst;
extern s32 PlayfieldRowLast;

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
// 1 when some of the view's playfield lies in the current view; SpanTable
// rows PlayfieldRowFirst .. PlayfieldRowLast then hold its spans (whole-pixel
// ends with u/z, v/z and 1/z). 0 when all of it is behind the camera or
// above or below the view.
s32 PXL_BuildPlayfieldSpans(s32 view);
// The point at camera depth 1 on the edge from `behind` (depth below 1) to
// `front`.
void PXL_ClipEdgeNearZ(const PlayfieldVertex* behind, const PlayfieldVertex* front,
                       PlayfieldVertex* out);
// The rows of the points in front of the camera (null points are left out),
// clipped to the view into PlayfieldRowFirst/Last; 0 when none lies in the
// view rows, else 1 with those SpanTable rows cleared.
s32 PXL_PlayfieldSpanRange(const PlayfieldVertex* p0, const PlayfieldVertex* p1,
                           const PlayfieldVertex* p2, const PlayfieldVertex* p3,
                           const PlayfieldVertex* clipA, const PlayfieldVertex* clipB);
// Walks one polygon edge into SpanTable: the rows from its upper end down to
// the row before its lower end (half-open), inside the view.
void PXL_PlayfieldEdgeToSpans(const PlayfieldVertex* a, const PlayfieldVertex* b);

// The 15- and 16-bit sky members, drawn at once into the locked back buffer
// inside the current view.
void PXL_DrawParallax(ViewHorizon* horizon);
void PXL_DrawParallaxReflection(ViewHorizon* horizon);

}  // namespace tarvex
