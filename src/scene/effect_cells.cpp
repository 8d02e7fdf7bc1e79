#include "scene/effect_cells.h"

#include "base/startup_state.h"
#include "display/screen_mode.h"

namespace tarvex {

EffectSpriteCells RendererEffectCells() {
  if (RenderMode == RENDER_SOFT) return SoftwareEffectCells;
  return Direct3DEffectCells(d3d_alpha != 0);
}

}  // namespace tarvex
