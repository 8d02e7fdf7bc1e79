// The backdrops of a race view: the sky on the horizon line, its rippling
// reflection on the sea, and the tiled playfield floor.
#pragma once

namespace tarvex {

struct CameraRecord;
struct PlayfieldVertex;
struct ViewHorizon;

// The sky of the current view above its horizon.
void D3D_DrawParallax(ViewHorizon* horizon);
// The sky's reflection below the horizon; advances the ripple.
void D3D_DrawParallaxReflection(ViewHorizon* horizon);
// The perspective playfield plane from two opposite corners of the view's
// playfield quad and the view's camera.
void D3D_DrawPlayfield(PlayfieldVertex* corner0, PlayfieldVertex* corner2, CameraRecord* camera);

}  // namespace tarvex
