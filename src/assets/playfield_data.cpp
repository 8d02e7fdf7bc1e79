#include "assets/playfield_data.h"

namespace tarvex {

u8 CourseMap[CourseMapSize];
u16 PlayfieldTiles[PlayfieldTileMax * PlayfieldTileTexels];

}  // namespace tarvex
