// Where the weather and sparkle sprites lie on the pages they are drawn
// from. The two renderers lay the effects page and the title page out each
// in its own way, so the cells come from the renderer in use
// (scene/effect_cells.h): the level start and the title screen make them
// current before the pools are filled, and the effects copy them into their
// particles without asking which renderer draws.
#pragma once

#include "platform/types.h"

namespace tarvex {

// A sprite cell: its top left texel and its size in texels.
struct EffectSpriteCell {
  u8 u, v;
  s16 width, height;
};

struct EffectSpriteCells {
  EffectSpriteCell rainDrop;  // a falling rain drop (effects page)
  u8 splashV;                 // v of the first of the two rows of splash cells
  u8 snowU, snowV;            // a snow flake's 32 x 32 cell
  u8 sparkleU;                // first u of the emerald course's and the guide sparkles
  u8 titleSparkU;             // first u of the title screen's sparks (title page)
};

// The cells of the renderer in use; all zero until a level start or the
// title screen makes them current.
extern EffectSpriteCells EffectCells;

}  // namespace tarvex
