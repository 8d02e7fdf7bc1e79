// The software renderer's polygon records, pooled in the draw list.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One polygon record of the software renderer; its fields arrive with the
// scene renderer.
struct DrawPoly {};

extern DrawPoly* DrawList;
extern s32 DrawPolyMax;
extern s32 DrawPolyCount;
extern s32 ObjectsDrawnCount;
// POLY_GOURAUD (0x40) while gouraud lighting of the track is on, else 0.
extern s32 GouraudFlag;

}  // namespace tarvex
