// What the two emblem drawers (software and Direct3D) share: the turn of the
// model, the per-call projection of a row's vertices, the environment-map
// texel of a vertex, and the overlay projection they draw with.
#pragma once

#include "platform/types.h"
#include "race/cameras/cameras.h"
#include "scene/emblem.h"

namespace tarvex::emblem {

// The model axes in camera space: axis[0] where the model's x axis goes,
// axis[1] its y, axis[2] its z. Column c of these rows gives camera x, y or
// depth of a model point.
struct EmblemTurn {
  s32 axis[3][3];
  s32 Apply(const s32 (&p)[3], int column) const {
    return static_cast<s32>((s64{p[0]} * axis[0][column] + s64{p[1]} * axis[1][column] +
                             s64{p[2]} * axis[2][column]) /
                            4096);
  }
};

// The turn by three 12-bit angles.
EmblemTurn MakeTurn(s32 angleA, s32 angleB, s32 angleC);

// What one call works out for a vertex.
struct ProjectedVertex {
  s32 depth;
  s32 sx, sy;   // set only while depth > 0
  s32 u, v;     // environment-map texel, 16.16
  bool mapped;  // u and v hold this call's values
};

// Twice the screen area of triangle a-b-c, positive when it faces the viewer
// (y grows downward).
inline s64 FacingArea(const ProjectedVertex& a, const ProjectedVertex& b, const ProjectedVertex& c) {
  return (s64{a.sy} - b.sy) * (s64{c.sx} - b.sx) - (s64{c.sy} - b.sy) * (s64{a.sx} - b.sx);
}

// Every vertex of `mesh` turned and placed at (x, y, z) of the current
// projection: its depth and, in front of the eye, its screen position; the
// map texels not worked out yet. `out` holds the row's vertexCount entries.
void ProjectRow(const EmblemRow& mesh, s32 x, s32 y, s32 z, const EmblemTurn& turn, ProjectedVertex* out);

// The environment-map texel of a turned normal: the centre of the map (64,
// 64) for a normal facing the viewer, moving out as the normal turns away.
void MapVertex(const EmblemVertex& in, const EmblemTurn& turn, ProjectedVertex& out);

// The overlay projection for the length of one drawing: the screen centre
// and the game view's scales, the current view's put back afterwards.
class OverlayProjection {
 public:
  OverlayProjection()
      : centreX_(ViewCentreX),
        centreY_(ViewCentreY),
        radiusScale_(ViewRadiusScale),
        scaleX_(ViewScaleX),
        scaleY_(ViewScaleY) {
    ViewCentreX = ScreenCentreX;
    ViewCentreY = ScreenCentreY;
    ViewRadiusScale = GameViewScaleX;
    ViewScaleX = GameViewScaleX;
    ViewScaleY = GameViewScaleY;
  }
  ~OverlayProjection() {
    ViewCentreX = centreX_;
    ViewCentreY = centreY_;
    ViewRadiusScale = radiusScale_;
    ViewScaleX = scaleX_;
    ViewScaleY = scaleY_;
  }
  OverlayProjection(const OverlayProjection&) = delete;
  OverlayProjection& operator=(const OverlayProjection&) = delete;

 private:
  s32 centreX_, centreY_, radiusScale_, scaleX_, scaleY_;
};

}  // namespace tarvex::emblem
