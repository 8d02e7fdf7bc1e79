// The emerald course's own scenery has no machinery of its own: the pad,
// its texture row and its two switches' surfaces are the steps every course
// shares.
#pragma once

namespace tarvex {

// The results screen's texture step: the emerald course moves nothing.
void StepEmeraldTextures();

}  // namespace tarvex
