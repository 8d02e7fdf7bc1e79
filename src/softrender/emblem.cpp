#include "softrender/emblem.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PXL_DrawEmblem(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC, s32 row, s32 bias) {
  Unbuilt("PXL_DrawEmblem", {x, y, z, angleA, angleB, angleC, row, bias});
}
void SetEmblemColours(s32 r1, s32 g1, s32 b1, s32 r2, s32 g2, s32 b2) {
  Unbuilt("SetEmblemColours", {r1, g1, b1, r2, g2, b2});
}

}  // namespace tarvex
