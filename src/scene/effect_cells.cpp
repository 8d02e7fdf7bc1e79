/*
 * Picks the cell set on each call; d3d_alpha counts only outside software rendering.
 */
#include "scene/effect_cells.h"

#include "base/startup_state.h"
#include "display/screen_mode.h"

namespace tarvex {

EffectSpriteCells RendererEffectCells() {
  if (UsesSoftwareRenderer()) return SoftwareEffectCells;
  return Direct3DEffectCells(d3d_alpha != 0);
}

}  // namespace tarvex
