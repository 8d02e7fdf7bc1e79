/*
 * Defines the shared polygon drawing state, starting without a pool and with view 0's buckets
 * selected.
 */
#include "display/draw_buckets.h"

namespace tarvex {

DrawPoly* DrawList = nullptr;
s32 DrawPolyMax = 10240;
s32 DrawPolyCount = 0;
s32 ObjectsDrawnCount = 0;
s32 GouraudFlag = 0;

DrawPoly* DrawBucketBase[DrawBucketCount];
DrawPoly** DrawBuckets = DrawBucketBase;

DrawPoly ScratchPoly;

}  // namespace tarvex
