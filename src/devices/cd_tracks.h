// The audio tracks of the game's CD as the game knows them: how many there
// are and how long each lasts. The music code estimates a track's end from
// these lengths; the sample-data generator writes its track files to fit.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Track numbers 0-21; tracks 0 and 1 hold no music (length 0).
inline constexpr int CDTrackCount = 22;
// The lengths of the game's CD tracks in ms, by track number.
extern const s32 CDTrackLengthMs[CDTrackCount];

}  // namespace tarvex
