// The software sky and playfield of the race views: the playfield plane of
// a view (scene/sky_playfield.h) walked into SpanTable for the playfield span
// members, and the 15- and 16-bit sky members: the sky picture above the
// horizon and its rippling mirror image (the sea) below it.
#pragma once

#include "platform/types.h"
#include "raster/polygon_functions.h"
#include "scene/sky_playfield.h"

namespace tarvex {

// The rows of the current view's playfield polygon, clipped to the view.
extern s32 PlayfieldRowFirst;
extern s32 PlayfieldRowLast;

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
// inside the current view, are declared with the tables that hold them
// (raster/polygon_functions.h).

}  // namespace tarvex
