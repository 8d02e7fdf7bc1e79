// The backdrops of a race view: the sky on the horizon line, its rippling
// reflection on the sea, and the tiled playfield floor. All three go into
// the page buckets before the scene's own faces; the caller flushes the sky
// pages and the playfield pages right after them.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct CameraRecord;
struct PlayfieldVertex;
struct ViewHorizon;

// The phases (12-bit angles) of the sea's ripple; each reflection call moves
// them once unless the game is paused or it snows.
inline constexpr int RipplePhaseCount = 5;
extern s32 RipplePhases[RipplePhaseCount];

// The sky of the current view above its horizon: a filler quad in the
// colour of the picture's first texel above the picture, then the picture's
// strips from the one under the view's left edge.
void D3D_DrawParallax(ViewHorizon* horizon);
// The same from the one half-size sky page of a small video memory.
void D3D_DrawParallaxLowVram(ViewHorizon* horizon);
// The sky's reflection below the horizon, upside down on a rippling grid,
// and a filler quad below it; advances the ripple.
void D3D_DrawParallaxReflection(ViewHorizon* horizon);
// The same from the one half-size sky page; nothing at all (the ripple
// stands still too) while that page is not ready.
void D3D_DrawParallaxReflectionLowVram(ViewHorizon* horizon);
// The perspective playfield plane at world height 0, 128 x 128 tiles of the
// course map between two opposite corners of the view's playfield quad,
// seen from the view's camera.
void D3D_DrawPlayfield(PlayfieldVertex* corner0, PlayfieldVertex* corner2, CameraRecord* camera);

}  // namespace tarvex
