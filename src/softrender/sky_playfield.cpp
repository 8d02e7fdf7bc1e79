#include "softrender/sky_playfield.h"

namespace tarvex {

PlayfieldVertex PlayfieldQuad[4][4];

}  // namespace tarvex
