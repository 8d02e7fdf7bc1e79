// The small Direct3D emitters of a race view: the racers' ground marks, the
// shadow squares under the course's scenery and pick-ups, the rain ripples
// and snow splashes on the ground, and the balloon game's item mesh. None of
// them clips at the near plane: a quad with a corner too close to the
// camera is left out whole.
#include "d3d/quads_items.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "d3d/floor_square.h"
#include "d3d/quad_append.h"
#include "d3d/tex_coords.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "race/courses/course_scenery.h"
#include "race/effects/racer_effects.h"
#include "race/items/collectables.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "scene/course_shadows.h"
#include "scene/item_model.h"
#include "scene/place_rotation.h"
#include "base/tables.h"

namespace tarvex {

namespace {

// The flat quads are lit a little below full white, as the scene's faces
// are.
constexpr D3DCOLOR kFlatRGB = 0x00E0E0E0u;

using d3d_quads::PageReady;

s32 QuadsEffectsPage() { return TPageRole[TPSLOT_EFFECTS]; }
s32 QuadsIconsPage() { return TPageRole[TPSLOT_ICONS]; }

// A quad corner: camera-space position and screen position.
struct FlatCorner {
  s32 x, y, z;
  s32 sx, sy;
};

FlatCorner FromCamera(const ViewSpacePoint& c) { return {c.x, c.y, c.z, 0, 0}; }

// Screen x and y of a corner whose camera z is at least 1.
void Project(FlatCorner& c) {
  c.sx = ProjectColumn(c.x, c.z);
  c.sy = ProjectRow(c.y, c.z);
}

// The screen positions of the first `count` corners as a polygon record,
// for the facing and off-view tests the software renderer shares.
DrawPoly ScreenPoly(const FlatCorner* c, int count) {
  DrawPoly p = {};
  for (int k = 0; k < count; ++k) {
    p.corner[k].x = c[k].sx;
    p.corner[k].y = c[k].sy;
  }
  return p;
}

// Triangle 0-1-2 faces the camera (reversed while MirrorMode is on).
bool FacesCamera(const FlatCorner (&c)[4]) {
  const DrawPoly p = ScreenPoly(c, 3);
  return TriangleFacesViewer(p.corner[0], p.corner[1], p.corner[2]);
}

// Every corner lies beyond one edge of the view.
bool OffView(const FlatCorner (&c)[4]) { return PolygonOffView(ScreenPoly(c, 4), 4); }

// The texture coordinates of corners 0-3.
struct CellUV {
  float u[4], v[4];
};

// The 32 x 32 shadow cell at texel (0, 48) of the effects page.
constexpr CellUV kShadowCell = {{0.0f, 0.125f, 0.125f, 0.0f}, {0.1875f, 0.1875f, 0.3125f, 0.3125f}};

// How a flat quad's corners are packed beside their depths: sz is a
// corner's depth over `farDepth`, and the colour's alpha either the depth
// fade down to `nearAlpha` or, without `fade`, `nearAlpha` itself.
struct FlatPacking {
  float farDepth;
  u32 nearAlpha;
  bool fade;
};

// Appends the quad to `page`'s bucket (flushed first when full) with the
// corners' depths `depth` (the z' of each).
void EmitFlat(s32 page, const FlatCorner (&c)[4], const float (&depth)[4], const CellUV& cell,
              const FlatPacking& pack) {
  D3DTLVERTEX* out = D3D_AppendQuad(page);
  if (out == nullptr) return;
  for (int k = 0; k < 4; ++k) {
    D3DTLVERTEX& v = out[k];
    v.sx = static_cast<float>(c[k].sx);
    v.sy = static_cast<float>(c[k].sy);
    v.sz = depth[k] / pack.farDepth;
    v.rhw = 1.0f / depth[k];
    const u32 alpha = pack.fade ? D3D_DepthFadeAlpha(v.sz, pack.nearAlpha) : pack.nearAlpha;
    v.color = alpha << 24 | kFlatRGB;
    v.specular = 0;
    v.tu = cell.u[k];
    v.tv = cell.v[k];
  }
}

// The usual packing: depth = camera z - bias, sz = depth / (far - bias).
void EmitBiased(s32 page, const FlatCorner (&c)[4], const CellUV& cell, s32 bias, u32 nearAlpha) {
  float depth[4];
  for (int k = 0; k < 4; ++k) depth[k] = static_cast<float>(c[k].z - bias);
  EmitFlat(page, c, depth, cell, {FarClipZf - static_cast<float>(bias), nearAlpha, true});
}

// A polygon's far bucket, from the camera depths of its corners 0 and 2,
// lies past the draw distance.
bool BeyondDrawDistance(s32 z0, s32 z2) { return ((s64{z0} + z2) >> 4) + 12 > DrawDistance; }

// The texture coordinate of a 16.16 texel coordinate, its whole texel kept
// inside the page.
float TexelCoord(s32 fixed) {
  s32 texel = fixed >> 16;
  if (texel < 0) texel = 0;
  if (texel > 255) texel = 255;
  return TexCoordTable[texel];
}

// --- the item mesh -----------------------------------------------------------------

// A mesh vertex's light of one channel (0-255): the shade scaled by it, lifted
// by a quarter, and full once the lift would overflow the byte.
s32 ItemLight(s32 channel, int vertex) {
  const s64 light = s64{channel} * ItemModelShade[vertex] / 256;
  if (light > 0x17FFFF) return 0x1FFFFF;
  return static_cast<s32>(light + 64 * 8192);
}

void LightItemVertex(TrackVertex& v, int vertex, s32 red, s32 green, s32 blue) {
  v.r = ItemLight(red, vertex);
  v.g = ItemLight(green, vertex);
  v.b = ItemLight(blue, vertex);
}

// The mesh quad's corners face the camera and lie inside the view, by
// their screen positions and the polygon's flags.
bool ItemQuadShown(const TrackPolygon& p, const TrackVertex* const (&v)[4]) {
  DrawPoly poly = {};
  for (int k = 0; k < 4; ++k) {
    poly.corner[k].x = v[k]->sx;
    poly.corner[k].y = v[k]->sy;
  }
  return PolygonFacesViewer(poly, p.flags) && !PolygonOffView(poly, 4);
}

// The mesh vertices of polygon p; false when an index reaches past the mesh.
bool ItemCorners(const TrackPolygon& p, const TrackVertex* (&v)[4]) {
  for (int k = 0; k < 4; ++k) {
    if (p.vertex[k] >= ItemModelVertexCount) return false;
    v[k] = &ItemModelVertices[p.vertex[k]];
  }
  return true;
}

}  // namespace

void D3D_DrawDecalQuads(GroundMarkHead* heads) {
  const s32 page = QuadsEffectsPage();
  if (!PageReady(page)) return;
  // The shadow cell's 32 x 32 texels, each edge inside its texel.
  const CellUV cell = {{TexCoordTable[0], TexCoordTable[31], TexCoordTable[31], TexCoordTable[0]},
                       {TexCoordTable[48], TexCoordTable[48], TexCoordTable[79], TexCoordTable[79]}};
  constexpr int kMarks = 5 * GroundMarksPerRacer;
  TrackVertex* quads = &GroundMarkQuads[0][0][0];
  for (int i = 0; i < kMarks; ++i) {
    if (heads[i].inUse == 0) continue;
    TrackVertex* stored = quads + 4 * i;
    FlatCorner c[4];
    bool kept = true;
    for (int k = 0; k < 4 && kept; ++k) {
      TrackVertex& v = stored[k];
      const ViewSpacePoint p = ToCameraSpace(CameraMatrix, CameraPos, v.x, v.y, v.z);
      v.camX = p.x;
      v.camY = p.y;
      v.camZ = p.z;
      c[k] = FromCamera(p);
      if (p.z <= 0 || p.z > FarClipZ) {
        kept = false;
        break;
      }
      Project(c[k]);
      v.sx = c[k].sx;
      v.sy = c[k].sy;
      kept = p.z - 28 > 0;
      if (kept && k == 2) kept = FacesCamera(c);
    }
    if (!kept || OffView(c)) continue;
    EmitBiased(page, c, cell, 28, 192);
  }
}

void D3D_DrawWorldQuad(GroundQuad* quad) {
  const s32 page = QuadsEffectsPage();
  if (quad == nullptr || !PageReady(page)) return;
  FlatCorner c[4];
  for (int k = 0; k < 4; ++k) {
    const GroundQuad::Corner& p = quad->corner[k];
    c[k] = FromCamera(ToCameraSpace(CameraMatrix, CameraPos, p.x, p.y, p.z));
  }
  if (c[0].z <= 0 || c[2].z < 1) return;
  if (BeyondDrawDistance(c[0].z, c[2].z)) return;
  if (c[1].z < 1 || c[3].z < 1) return;
  for (FlatCorner& k : c) Project(k);
  if (OffView(c) || !FacesCamera(c)) return;
  for (const FlatCorner& k : c) {
    if (k.z - 20 <= 0) return;
  }
  EmitBiased(page, c, kShadowCell, 20, 128);
}

void D3D_DrawCourseQuads() { DrawCourseShadows(D3D_DrawWorldQuad, D3D_DrawObjectShadow); }

void D3D_DrawObjectShadow(s32 x, s32 y, s32 z, s32 halfSize) {
  const s32 page = QuadsEffectsPage();
  if (!PageReady(page)) return;
  // Over no floor the shadow lies flat at height 0.
  const FloorUnderPoint floor = FindFloorUnder(x, y, z);
  const s64 up[3] = {floor.nx, floor.ny, floor.nz};
  // The floor point relative to the camera in world units, turned into
  // camera space, as the racer shadow places its own.
  const auto& m = CameraMatrix;
  const s64 d[3] = {(s64{x} - CameraPosFx[0]) >> 12, (s64{floor.height} - CameraPosFx[1]) >> 12,
                    (s64{z} - CameraPosFx[2]) >> 12};
  s64 centre[3];
  for (int k = 0; k < 3; ++k) centre[k] = (d[0] * m[0][k] + d[1] * m[1][k] + d[2] * m[2][k]) >> 12;
  s64 square[4][3];
  d3d_floor::FloorSquare(up, 0, halfSize, halfSize, centre, square);
  FlatCorner c[4];
  for (int k = 0; k < 4; ++k) {
    c[k] = {static_cast<s32>(square[k][0]), static_cast<s32>(square[k][1]), static_cast<s32>(square[k][2]), 0, 0};
    if (c[k].z < 1) return;
  }
  if (BeyondDrawDistance(c[0].z, c[2].z)) return;
  for (int k = 0; k < 3; ++k) Project(c[k]);
  if (!FacesCamera(c)) return;
  Project(c[3]);
  if (OffView(c)) return;
  // The square sits 16 units in front of its depth, never nearer than 1.
  float depth[4];
  for (int k = 0; k < 4; ++k) depth[k] = c[k].z >= 17 ? static_cast<float>(c[k].z - 16) : 1.0f;
  EmitFlat(page, c, depth, kShadowCell, {FarClipZf, 128, true});
}

void D3D_DrawGroundQuads() {
  const s32 page = QuadsIconsPage();
  if (!PageReady(page)) return;
  for (int i = 0; i < GroundEffectCount; ++i) {
    if (GroundEffectLife[i] == 0) continue;
    // The effects lie at height 0.
    FlatCorner c[4];
    bool inRange = true;
    for (int k = 0; k < 4; ++k) {
      const GroundEffectQuad::Corner& p = GroundEffects[i].corner[k];
      c[k] = FromCamera(ToCameraSpace(CameraMatrix, CameraPos, p.x, 0, p.z));
      inRange = inRange && c[k].z >= 1 && c[k].z <= FarClipZ;
    }
    if (!inRange) {
      // The view that spawned the effect lets it go; another view only
      // leaves it out.
      if (GroundEffectOwner[i] == CurrentView) GroundEffectLife[i] = 0;
      continue;
    }
    for (FlatCorner& k : c) Project(k);
    if (OffView(c)) continue;
    // A column of 32 x 32 cells at u 224 of the icon page, one cell per two
    // frames of the effect.
    const float v0 = static_cast<float>(32 * (GroundEffectFrame[i] >> 1)) / 256.0f;
    const CellUV cell = {{0.875f, 1.0f, 1.0f, 0.875f}, {v0, v0, v0 + 0.125f, v0 + 0.125f}};
    // The effects sit 16 units behind their depth; they do not fade.
    float depth[4];
    for (int k = 0; k < 4; ++k) depth[k] = static_cast<float>(c[k].z + 16);
    EmitFlat(page, c, depth, cell, {FarClipZf + 16.0f, 0x80, false});
  }
}

void D3D_DrawItemInWorld(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 red, s32 green,
                         s32 blue) {
  if (ItemSphereCulled(ToCameraSpace(CameraMatrix, CameraPos, x, y, z))) return;
  // The mesh's turn (about y, then z, then x) folded with the camera's, and
  // its place relative to the eye.
  using namespace d3d_floor;
  Turn3 aboutX, aboutZ, aboutY, turn, axis;
  TurnAboutX(angleX, aboutX);
  TurnAboutZ(angleZ, aboutZ);
  TurnAboutY(angleY, aboutY);
  MultiplyTurns(aboutX, aboutZ, turn, TurnRounding::EachSum);
  MultiplyTurns(turn, aboutY, turn, TurnRounding::EachSum);
  CameraAxes(turn, axis);
  const auto& m = CameraMatrix;
  const s64 dx = s64{x} - CameraPos[0], dy = s64{y} - CameraPos[1], dz = s64{z} - CameraPos[2];
  s64 place[3];
  for (int c = 0; c < 3; ++c) place[c] = m[0][c] * dx + m[1][c] * dy + m[2][c] * dz;
  for (int n = 0; n < ItemModelVertexCount; ++n) {
    TrackVertex& v = ItemModelVertices[n];
    s32 cam[3];
    for (int c = 0; c < 3; ++c) {
      cam[c] = static_cast<s32>(
          (place[c] + axis[0][c] * v.x + axis[1][c] * v.y + axis[2][c] * v.z) / 4096);
    }
    v.camX = cam[0];
    v.camY = cam[1];
    v.camZ = cam[2];
    if (v.camZ <= 0) continue;
    v.sx = ProjectColumn(cam[0], cam[2]);
    v.sy = ProjectRow(cam[1], cam[2]);
    LightItemVertex(v, n, red, green, blue);
    // The mesh is pulled 32 units toward the camera in depth.
    v.camZ -= 32;
  }
  const float farDepth = FarClipZf - 32.0f;
  for (const TrackPolygon& p : ItemModelPolygons) {
    if (!PageReady(p.page)) continue;
    const TrackVertex* v[4];
    if (!ItemCorners(p, v)) continue;
    bool inDepth = true;
    for (const TrackVertex* k : v) inDepth = inDepth && k->camZ >= 1 && static_cast<float>(k->camZ) <= farDepth;
    if (!inDepth || !ItemQuadShown(p, v)) continue;
    D3DTLVERTEX* out = D3D_AppendQuad(p.page);
    if (out == nullptr) continue;
    for (int k = 0; k < 4; ++k) {
      D3DTLVERTEX& o = out[k];
      const float depth = static_cast<float>(v[k]->camZ);
      o.sx = static_cast<float>(v[k]->sx);
      o.sy = static_cast<float>(v[k]->sy);
      o.sz = depth / farDepth;
      o.rhw = 1.0f / depth;
      o.color = D3D_PackColour(v[k]->r, v[k]->g, v[k]->b, D3D_DepthFadeAlpha(o.sz, 255));
      o.specular = 0;
      o.tu = TexelCoord(p.uv[k].u);
      o.tv = TexelCoord(p.uv[k].v);
    }
  }
}

void D3D_DrawItemModel(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 divisor, s32 red,
                       s32 green, s32 blue) {
  const PlaceRotation rotation = MakePlaceRotation(angleX, angleY, angleZ);
  for (int n = 0; n < ItemModelVertexCount; ++n) {
    TrackVertex& v = ItemModelVertices[n];
    const ViewSpacePoint t = Turn(rotation, Shrink(v.x, divisor), Shrink(v.y, divisor), Shrink(v.z, divisor));
    v.camZ = static_cast<s32>(s64{z} + t.z);
    if (v.camZ <= 0) continue;
    v.sx = ProjectColumn(static_cast<s32>(s64{x} + t.x), v.camZ);
    v.sy = ProjectRow(static_cast<s32>(s64{y} + t.y), v.camZ);
    LightItemVertex(v, n, red, green, blue);
  }
  for (const TrackPolygon& p : ItemModelPolygons) {
    if (!PageReady(p.page)) continue;
    const TrackVertex* v[4];
    if (!ItemCorners(p, v)) continue;
    bool inDepth = true;
    for (const TrackVertex* k : v) inDepth = inDepth && k->camZ >= 1 && k->camZ <= FarClipZ;
    if (!inDepth || !ItemQuadShown(p, v)) continue;
    D3D_AddQuad(&p, v[0], v[1], v[2], v[3], 255);
  }
}

void D3D_DrawItems() {
  const s32 c = AnimFrame;
  // The markers rock about x and y (up to 256 units either way, over 128 and
  // 256 frames) and bob 16 units up and down over 64 frames.
  const s32 angleX = (SinTable[(c & 127) * 32] >> 6) & 4095;
  const s32 angleY = (SinTable[(c & 255) * 16] >> 6) & 4095;
  const s32 bob = SinTable[(c & 63) * 64] >> 10;
  for (PickupMarker& marker : PickupMarkers) {
    if (marker.state < 0) continue;
    D3D_DrawItemInWorld(marker.x, static_cast<s32>(s64{marker.y} + bob), marker.z, angleX, angleY, 0, marker.red,
                        marker.green, marker.blue);
    D3D_DrawWorldQuad(marker.quad);
  }
}

}  // namespace tarvex
