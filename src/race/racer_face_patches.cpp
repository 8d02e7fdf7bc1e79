/*
 * Passes the function's name to Unbuilt without reading the racer.
 */
#include "race/racer_face_patches.h"

#include "shell/unbuilt.h"

namespace tarvex {

void ApplyRacerFacePatches(Racer*) { Unbuilt("ApplyRacerFacePatches"); }

}  // namespace tarvex
