#include "d3d/near_clip.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_AddQuadClipped(TrackPolygon*, TrackVertex*, TrackVertex*, TrackVertex*, TrackVertex*) {
  Unbuilt("D3D_AddQuadClipped");
}

void D3D_AddTriangleClipped(TrackPolygon*, TrackVertex*, TrackVertex*, TrackVertex*) {
  Unbuilt("D3D_AddTriangleClipped");
}

}  // namespace tarvex
