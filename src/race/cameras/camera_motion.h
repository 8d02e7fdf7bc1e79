// Helpers the chase camera and the trackside director share: the
// conversions into the camera frame, the ground under a camera point and the
// last steps of every camera update. The table sines and the direction
// angle are race_math's, the network test is the network layer's.
#pragma once

#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"

namespace tarvex::camera_motion {

inline constexpr float TwoPiF = 6.28318530717958647692f;

// A racer coordinate (20.12) as a camera-frame coordinate in whole units:
// (-value) >> 12.
s32 ToCameraFrame(s32 worldFx);
// The height of the ground under a camera point (whole units, height up),
// on the racer's level.
s32 GroundHeight(const Racer* racer, s32 x, s32 z);
// table x distance >> 16 for a table sine or cosine.
s32 Offset(s32 table, s32 distance);
// The height the aim adds above the racer: 40, none in a two-view stacked
// race outside network play.
s32 AimLift();
// The aim angles toward the racer from a camera point (whole units), with
// lift added to the height difference.
void AimFrom(const Racer* racer, s32 x, s32 h, s32 z, s32 lift, ViewCamera* camera);
// Aims from the camera's new position, turns its angles a quarter of the
// way toward the aim and fills its record with the matrices.
void Follow(const Racer* racer, ViewCamera* camera, s32 aimLift, CameraRecord* record);

}  // namespace tarvex::camera_motion
