// Track objects drawn whole at a camera-space place and attitude, without the
// course's camera: the 3D models of the front-end screens.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct TrackObject;

// The object's polygons with the model origin at the camera-space point
// (x, y, z) (x right, y up, z the depth), turned by three 12-bit angles
// (about x, y and z); bias is added to every bucket index (a negative bucket
// is drawn in bucket 0), flags are ORed into every record's flag word and a
// divisor other than 0 divides every model coordinate. Lit by the vertex
// colours (on the emerald course by its colour waves).
void PXL_DrawModelAt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, TrackObject* object,
                     s32 bias, s32 flags, s32 divisor);
// The same placement with the polygons unlit.
void PXL_DrawModelAtAlt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ,
                        TrackObject* object, s32 bias, s32 flags, s32 divisor);

}  // namespace tarvex
