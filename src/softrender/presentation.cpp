/*
 * Gives the shared surface, fade and clear variables their starting values; each function only
 * reports its name to Unbuilt, SetEmblemColours its six arguments too.
 */
#include "softrender/presentation.h"

#include "shell/unbuilt.h"

namespace tarvex {

void* SurfacePtr = nullptr;
s32 FadeState = 0;
s32 FadeLevel = 0;
s32 FadeStep = 16;
s32 ScreenClearCount = 0;

void RenderRace() { Unbuilt("RenderRace"); }
void PXL_RenderRaceFrame() { Unbuilt("PXL_RenderRaceFrame"); }
void StepScreenFade() { Unbuilt("StepScreenFade"); }
void SetEmblemColours(s32 r1, s32 g1, s32 b1, s32 r2, s32 g2, s32 b2) {
  Unbuilt("SetEmblemColours", {r1, g1, b1, r2, g2, b2});
}

}  // namespace tarvex
