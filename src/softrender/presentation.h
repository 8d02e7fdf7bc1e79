// Frame presentation and transitions: the race frame of either renderer, the
// software race presenter and the screen fade.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct ViewHorizon;

// The first pixel of the locked back buffer (16-bit pixels at 15 and 16 bits
// per pixel, bytes at 8); pixel (x, y) lies y * TWIDTH + x pixels on. Valid
// between a presenter's Lock and Unlock only.
extern void* SurfacePtr;

extern s32 FadeState;   // 0 none, 1 fading in, 2 fading out
extern s32 FadeLevel;   // -256 black .. 0 full
extern s32 FadeStep;
extern s32 ScreenClearCount;

// Builds every view of the race frame with the renderer of RenderMode.
void RenderRace();
// Software: locks the back buffer, draws the buckets and the HUD, unlocks.
void PXL_RenderRaceFrame();
void StepScreenFade();
// The 15- and 16-bit sky members of the polygon-function tables: the parallax
// picture above the view's horizon and its reflection below it.
void PXL_DrawParallax(ViewHorizon* horizon);
void PXL_DrawParallaxReflection(ViewHorizon* horizon);
// Moves the playfield quad with the camera.
void UpdatePlayfieldQuad();
// The emblem's two colours.
void SetEmblemColours(s32 r1, s32 g1, s32 b1, s32 r2, s32 g2, s32 b2);

}  // namespace tarvex
