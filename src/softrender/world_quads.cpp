// Flat quads of the world pass: footprints, the shadow squares under the
// course's pick-ups and moving objects, and the weather's marks on the
// ground.

#include "assets/track.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/courses/course_effects.h"
#include "race/courses/course_scenery.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "race/ground/terrain.h"
#include "base/tables.h"
#include "scene/course_shadows.h"
#include "softrender/draw_list.h"
#include "softrender/world_pass.h"
#include "softrender/world_pass_internal.h"

namespace tarvex {

using namespace world_pass;

namespace {

constexpr u16 kDecalFlags = POLY_SUBTRACTIVE | POLY_COLOURKEY | POLY_QUAD;  // 0x1009
constexpr u16 kShadowFlags = POLY_SUBTRACTIVE | POLY_QUAD;                  // 0x1001
constexpr u16 kGroundEffectFlags = POLY_ADDITIVE | POLY_COLOURKEY | POLY_QUAD;  // 0x29

// The point must already be at depth 1 or more; the callers test p.z before they project.
void SetCornerXY(DrawVertex& c, const ViewSpacePoint& p) {
  c.x = ProjectColumn(p.x, p.z);
  c.y = ProjectRow(p.y, p.z);
}

void SetCornerUV(DrawPoly* out, const s32 (&u)[4], const s32 (&v)[4]) {
  for (int k = 0; k < 4; ++k) {
    out->corner[k].u = u[k];
    out->corner[k].v = v[k];
  }
}

// The shadow cell at the corners of a world quad or footprint.
void SetShadowCell(DrawPoly* out) {
  SetCornerUV(out, {ShadowU0, ShadowU1, ShadowU1, ShadowU0}, {ShadowV0, ShadowV0, ShadowV1, ShadowV1});
}

// The subtractive shadow square of four camera-space corners with bias 12
// (the floor-aligned object shadow) or 16 (world quads): depths, bucket,
// facing and screen tests, then the record.
void EmitShadowSquare(const ViewSpacePoint (&c)[4], s32 bias, bool wholeCell) {
  // The record stays free until LinkDrawPoly, so every early return below leaves it for the next
  // caller.
  DrawPoly* out = NextDrawPoly();
  if (out == nullptr) return;
  // The bucket comes from the diagonal corners 0 and 2, so only their depths are needed before it
  // is worked out.
  if (c[0].z < 1 || c[2].z < 1) return;
  const s64 bucket = PolygonBucket(c[0].z, c[2].z, bias);
  if (!BucketDrawn(bucket)) return;
  // All four corners must be in front before projection. Nothing is clipped here, so a square that
  // reaches behind depth 1 is dropped whole.
  if (c[1].z < 1 || c[3].z < 1) return;
  for (int k = 0; k < 4; ++k) SetCornerXY(out->corner[k], c[k]);
  if (PolygonOffView(*out, 4)) return;
  // Only the first three corners decide the facing, so callers must keep the corner order:
  // reversing it would turn the visible side over.
  if (!TriangleFacesViewer(out->corner[0], out->corner[1], out->corner[2])) return;
  if (wholeCell) {
    SetShadowCell(out);
  } else {
    // The object shadow's cell: the texel centres' corners 96..127, 208..239.
    SetCornerUV(out, {96 << 16, 127 << 16, 127 << 16, 96 << 16},
                {208 << 16, 208 << 16, 239 << 16, 239 << 16});
  }
  out->flags = kShadowFlags;
  out->tpage = EffectsPage();
  LinkDrawPoly(static_cast<s32>(bucket));
}

}  // namespace

// Heads and quads run in parallel: the head gives a mark's use and depth bucket, the four corners
// its shape. The projected positions are also written back to the sx and sy of GroundMarkQuads.
void PXL_DrawDecalQuads(GroundMarkHead* heads) {
  constexpr int kMarks = 5 * GroundMarksPerRacer;
  // Treats the nested table as one flat run of vertices, four to a mark, so mark 17 starts at
  // vertex 68.
  TrackVertex* quads = &GroundMarkQuads[0][0][0];
  for (int i = 0; i < kMarks; ++i) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    const GroundMarkHead& head = heads[i];
    if (head.inUse == 0) continue;
    const s32 headDepth = ToCameraSpace(CameraMatrix, CameraPos, head.x, head.y, head.z).z;
    if (headDepth < 1) continue;
    // One depth places the whole mark: a head at depth 800 gives 100 + 14 = bucket 114.
    const s64 bucket = (headDepth >> 3) + 14;
    if (!BucketDrawn(bucket)) continue;
    TrackVertex* corner = quads + 4 * i;
    bool inFront = true;
    // Stops at the first corner behind depth 1. The fourth corner waits until the facing test,
    // which needs just three, has passed.
    for (int k = 0; k < 3 && inFront; ++k) {
      const ViewSpacePoint c = ToCameraSpace(CameraMatrix, CameraPos, corner[k].x, corner[k].y, corner[k].z);
      inFront = c.z >= 1;
      if (inFront) {
        corner[k].sx = ProjectColumn(c.x, c.z);
        corner[k].sy = ProjectRow(c.y, c.z);
      }
    }
    if (!inFront) continue;
    for (int k = 0; k < 3; ++k) {
      out->corner[k].x = corner[k].sx;
      out->corner[k].y = corner[k].sy;
    }
    if (!TriangleFacesViewer(out->corner[0], out->corner[1], out->corner[2])) continue;
    const ViewSpacePoint c3 = ToCameraSpace(CameraMatrix, CameraPos, corner[3].x, corner[3].y, corner[3].z);
    if (c3.z < 1) continue;
    corner[3].sx = ProjectColumn(c3.x, c3.z);
    corner[3].sy = ProjectRow(c3.y, c3.z);
    out->corner[3].x = corner[3].sx;
    out->corner[3].y = corner[3].sy;
    if (PolygonOffView(*out, 4)) continue;
    SetShadowCell(out);
    out->flags = kDecalFlags;
    out->tpage = EffectsPage();
    LinkDrawPoly(static_cast<s32>(bucket));
  }
}

void PXL_DrawWorldQuad(const GroundQuad* quad) {
  ViewSpacePoint c[4];
  for (int k = 0; k < 4; ++k) {
    const GroundQuad::Corner& p = quad->corner[k];
    c[k] = ToCameraSpace(CameraMatrix, CameraPos, p.x, p.y, p.z);
  }
  EmitShadowSquare(c, 16, true);
}

void PXL_DrawCourseQuads() {
  DrawCourseShadows([](GroundQuad* q) { PXL_DrawWorldQuad(q); }, PXL_DrawObjectShadow);
}

// Lays the square along the floor found under the point, so y serves only to find that floor. Two
// angles taken from the floor normal give the square's axes, and the corners are turned into
// camera space here because they are already relative to the camera.
void PXL_DrawObjectShadow(s32 x, s32 y, s32 z, s32 size) {
  // Leaves before the floor search when the pool is full; EmitShadowSquare asks for the record
  // again itself.
  if (NextDrawPoly() == nullptr) return;
  const FloorUnderPoint floor = FindFloorUnder(x, y, z);
  const s32 height = floor.height;
  const s64 nx = floor.nx, ny = floor.ny, nz = floor.nz;
  // The square's axes across (U) and along (W) the floor, 4096 = 1.
  const s32 a = Atan2Angle12(nz, ny);
  // Turns the normal about the x axis until its z part is gone; 4095 - a stands for -a to within
  // one table step. On a level floor with nx = nz = 0, a is 0 and b2 is 4095, so U is close to
  // (4096, 0, 0) and W is (0, 0, 4096).
  const s64 ny2 = (ny * TableCosDivided(4095 - a, 4) - nz * TableSinDivided(4095 - a, 4)) / 4096;
  const s32 b2 = 4095 - Atan2Angle12(nx, ny2);
  const s64 sinA = TableSinDivided(a, 4), cosA = TableCosDivided(a, 4), sinB = TableSinDivided(b2, 4), cosB = TableCosDivided(b2, 4);
  const s64 axisU[3] = {cosB, cosA * sinB / 4096, sinA * sinB / 4096};
  const s64 axisW[3] = {0, -sinA, cosA};
  // The centre relative to the camera in world units, then the corners
  // P - U + W, P + U + W, P + U - W, P - U - W (U and W scaled by size).
  const s64 centre[3] = {(s64{x} - CameraPosFx[0]) >> 12, (s64{height} - CameraPosFx[1]) >> 12,
                         (s64{z} - CameraPosFx[2]) >> 12};
  // The size is half a side: on a level floor with size 100, corner 0 lies about 100 units towards
  // negative x and 100 towards positive z from the centre.
  s64 su[3], sw[3];
  for (int k = 0; k < 3; ++k) {
    su[k] = size * axisU[k] / 4096;
    sw[k] = size * axisW[k] / 4096;
  }
  constexpr int kSignU[4] = {-1, 1, 1, -1};
  constexpr int kSignW[4] = {1, 1, -1, -1};
  const auto& m = CameraMatrix;
  ViewSpacePoint c[4];
  for (int i = 0; i < 4; ++i) {
    s64 d[3];
    for (int k = 0; k < 3; ++k) d[k] = centre[k] + kSignU[i] * su[k] + kSignW[i] * sw[k];
    // The first matrix index runs with the world axis, so each column of CameraMatrix yields one
    // camera coordinate; its entries count 4096 as 1.
    c[i] = {static_cast<s32>((m[0][0] * d[0] + m[1][0] * d[1] + m[2][0] * d[2]) / 4096),
            static_cast<s32>((m[0][1] * d[0] + m[1][1] * d[1] + m[2][1] * d[2]) / 4096),
            static_cast<s32>((m[0][2] * d[0] + m[1][2] * d[1] + m[2][2] * d[2]) / 4096)};
  }
  EmitShadowSquare(c, 12, false);
}

void PXL_DrawGroundQuads() {
  for (int k = 0; k < GroundEffectCount; ++k) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    // A life of 0 marks a free entry.
    if (GroundEffectLife[k] == 0) continue;
    const bool owned = GroundEffectOwner[k] == CurrentView;
    ViewSpacePoint c[4];
    for (int i = 0; i < 4; ++i) {
      const GroundEffectQuad::Corner& p = GroundEffects[k].corner[i];
      // The height is fixed at 0, so the effect lies on the world's zero plane whatever the
      // terrain there.
      c[i] = ToCameraSpace(CameraMatrix, CameraPos, p.x, 0, p.z);
    }
    // Worked out before the depths are checked, so it may be used only once inRange holds.
    const s64 bucket = PolygonBucket(c[0].z, c[2].z, 48);
    const bool inRange =
        c[0].z >= 1 && c[2].z >= 1 && BucketDrawn(bucket) && c[1].z >= 1 && c[3].z >= 1;
    if (!inRange) {
      // The view that spawned the effect lets it go; another view only
      // leaves it out.
      if (owned) GroundEffectLife[k] = 0;
      continue;
    }
    for (int i = 0; i < 4; ++i) SetCornerXY(out->corner[i], c[i]);
    // Leaving the screen sideways only skips the drawing; the effect keeps its life, unlike one
    // out of depth range.
    if (PolygonOffView(*out, 4)) continue;
    // Two successive frame values share a cell 32 texels high: frame 5 gives cell 2, so v runs
    // from 0x400000 to 0x5FFFFF. The u range covers texel columns 224 to 255.
    const s32 v0 = (32 * (GroundEffectFrame[k] >> 1)) << 16;
    SetCornerUV(out, {0xE00000, 0xFFFFFF, 0xFFFFFF, 0xE00000}, {v0, v0, v0 + 0x1FFFFF, v0 + 0x1FFFFF});
    out->flags = kGroundEffectFlags;
    out->tpage = IconsPage();
    LinkDrawPoly(static_cast<s32>(bucket));
  }
}

}  // namespace tarvex
