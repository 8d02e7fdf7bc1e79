// The pass over the course geometry: every track object culled, transformed
// and turned into triangles of its pages' buckets, then the rings.
#pragma once

namespace tarvex {

void D3D_DrawWorldObjects();

}  // namespace tarvex
