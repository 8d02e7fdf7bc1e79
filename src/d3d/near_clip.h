// Faces that reach behind the camera: cut at the near plane z = 1 and the
// visible part appended to the page's bucket as triangles.
#pragma once

namespace tarvex {

struct TrackPolygon;
struct TrackVertex;

// A quad with one to three corners at camera z below 1.
void D3D_AddQuadClipped(TrackPolygon* polygon, TrackVertex* corner0, TrackVertex* corner1,
                        TrackVertex* corner2, TrackVertex* corner3);
// A triangle with one or two corners at camera z below 1.
void D3D_AddTriangleClipped(TrackPolygon* polygon, TrackVertex* corner0, TrackVertex* corner1,
                            TrackVertex* corner2);

}  // namespace tarvex
