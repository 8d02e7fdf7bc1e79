// The playfield plane of the race views: per view, the four corners of the
// course's playfield rectangle with their texture coordinates and their
// projection into that view.
#pragma once

#include "platform/types.h"

namespace tarvex {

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

}  // namespace tarvex
