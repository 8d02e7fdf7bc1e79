// The weather and sparkle cells of each renderer's effects and title pages,
// and the set of the renderer in use.
#pragma once

#include "race/effects/effect_cells.h"

namespace tarvex {

// The software renderer's pages.
inline constexpr EffectSpriteCells SoftwareEffectCells{{192, 208, 32, 32}, 120, 96, 208, 0, 128};
// The Direct3D renderer's pages: a device without alpha blending draws the
// drop from a 32 x 16 cell, one with it from a 64 x 64 cell.
constexpr EffectSpriteCells Direct3DEffectCells(bool alphaBlending) {
  return {alphaBlending ? EffectSpriteCell{128, 176, 64, 64} : EffectSpriteCell{224, 208, 32, 16}, 96, 224, 224, 64,
          192};
}

// The cells of the renderer in use (RenderMode, and d3d_alpha for the
// Direct3D device).
EffectSpriteCells RendererEffectCells();

}  // namespace tarvex
