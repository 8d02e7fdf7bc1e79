/*
 * Holds the one shared cell table that particle set-up and spawning read.
 */
#include "race/effects/effect_cells.h"

namespace tarvex {

EffectSpriteCells EffectCells{};

}  // namespace tarvex
