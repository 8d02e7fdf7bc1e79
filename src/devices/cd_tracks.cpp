/*
 * Holds the track durations in milliseconds that GetCDTrack compares with the time played.
 */
#include "devices/cd_tracks.h"

namespace tarvex {

const s32 CDTrackLengthMs[CDTrackCount] = {
    0,      0,      43210,  6993,   10170,  55580,  305305, 283904, 270474, 237737, 295113,
    241929, 240949, 164269, 208959, 210448, 202700, 210360, 238142, 3921,   6451,   5910,
};

}  // namespace tarvex
