#include "assets/playfield_data.h"

namespace tarvex {

u8 CourseMap[CourseMapSize];
u16 PlayfieldTiles[PlayfieldTileMax * PlayfieldTileTexels];
float PlayfieldBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
float PlayfieldScale = 0.0f;

}  // namespace tarvex
