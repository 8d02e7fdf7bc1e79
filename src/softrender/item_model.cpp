// The three software drawers of the built-in item model: at a camera-space
// place (lit in the caller's colour through the model's shade table), at a
// world place through the camera (with the weather flash and the distance
// fade), and the balloon game's pick-up markers.
#include "softrender/item_model.h"

#include "assets/level_state.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/race_state.h"
#include "scene/item_model.h"
#include "scene/place_rotation.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/world_pass.h"
#include "softrender/world_pass_internal.h"

namespace tarvex {

namespace {

// The item's quads into the pool once its vertices carry their screen
// positions, lights and depths: all four corners in front of the eye, the
// bucket from 0 to the draw distance, the facing test (MirrorMode reverses
// it), screen rejection. The world item fades out with distance.
void EmitItemQuads(s32 bias, bool fade) {
  for (const TrackPolygon& p : ItemModelPolygons) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    const TrackVertex* v[4] = {&ItemModelVertices[p.vertex[0]], &ItemModelVertices[p.vertex[1]],
                               &ItemModelVertices[p.vertex[2]], &ItemModelVertices[p.vertex[3]]};
    if (v[0]->camZ <= 0 || v[1]->camZ <= 0 || v[2]->camZ <= 0 || v[3]->camZ <= 0) continue;
    const s32 bucket = PolygonBucket(v[0]->camZ, v[2]->camZ, bias);
    if (!InDrawDistance(bucket)) continue;
    for (int c = 0; c < 4; ++c) {
      DrawVertex& d = out->corner[c];
      d.x = v[c]->sx;
      d.y = v[c]->sy;
      d.r = v[c]->r;
      d.g = v[c]->g;
      d.b = v[c]->b;
      d.u = p.uv[c].u;
      d.v = p.uv[c].v;
    }
    if (!PolygonFacesViewer(*out, p.flags) || PolygonOffView(*out, 4)) continue;
    out->flags = static_cast<u16>(p.flags | POLY_GOURAUD | (fade ? DistanceLevel(bucket) : 0));
    out->tpage = p.page;
    LinkDrawPoly(bucket);
  }
}

// A vertex light: the colour channel (0-255) times the vertex's shade.
s32 ShadeLight(s32 channel, int vertex) {
  return static_cast<s32>((s64{channel} * ItemModelShade[vertex]) >> 8);
}

// The screen position of a vertex in front of the eye.
void Project(TrackVertex& v, s32 cx, s32 cy) {
  v.sx = ProjectColumn(cx, v.camZ);
  v.sy = ProjectRow(cy, v.camZ);
}

constexpr s32 kWorldItemBias = 16;

}  // namespace

void PXL_DrawItemModel(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 bias,
                       s32 divisor, s32 red, s32 green, s32 blue) {
  const PlaceRotation rotation = MakePlaceRotation(angleX, angleY, angleZ);
  for (int i = 0; i < ItemModelVertexCount; ++i) {
    TrackVertex& v = ItemModelVertices[i];
    const ViewSpacePoint t = Turn(rotation, Shrink(v.x, divisor), Shrink(v.y, divisor), Shrink(v.z, divisor));
    v.camZ = static_cast<s32>(s64{z} + t.z);
    if (v.camZ <= 0) continue;
    Project(v, static_cast<s32>(s64{x} + t.x), static_cast<s32>(s64{y} + t.y));
    v.r = ShadeLight(red, i);
    v.g = ShadeLight(green, i);
    v.b = ShadeLight(blue, i);
  }
  EmitItemQuads(bias, false);
}

void PXL_DrawItemInWorld(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 red,
                         s32 green, s32 blue) {
  if (ItemSphereCulled(ToCameraSpace(CameraMatrix, CameraPos, x, y, z))) return;
  // The item's turn combined with the camera's (camera axis i, model axis
  // k), and the item's place relative to the eye, both at 4096 = 1.0.
  const PlaceRotation rotation = MakePlaceRotation(angleX, angleY, angleZ);
  const auto& m = CameraMatrix;
  s64 turn[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      turn[i][k] = (m[0][i] * s64{rotation.m[0][k]} + m[1][i] * s64{rotation.m[1][k]} +
                    m[2][i] * s64{rotation.m[2][k]}) >> 12;
    }
  }
  const s64 dx = s64{x} - CameraPos[0], dy = s64{y} - CameraPos[1], dz = s64{z} - CameraPos[2];
  s64 place[3];
  for (int i = 0; i < 3; ++i) place[i] = m[0][i] * dx + m[1][i] * dy + m[2][i] * dz;
  for (int n = 0; n < ItemModelVertexCount; ++n) {
    TrackVertex& v = ItemModelVertices[n];
    s32 c[3];
    for (int i = 0; i < 3; ++i) {
      c[i] = static_cast<s32>((place[i] + turn[i][0] * v.x + turn[i][1] * v.y + turn[i][2] * v.z) / 4096);
    }
    v.camZ = c[2];
    if (v.camZ <= 0) continue;
    Project(v, c[0], c[1]);
    v.r = world_pass::FlashLight(ShadeLight(red, n), 0);
    v.g = world_pass::FlashLight(ShadeLight(green, n), 1);
    v.b = world_pass::FlashLight(ShadeLight(blue, n), 2);
  }
  EmitItemQuads(kWorldItemBias, true);
}

void PXL_DrawItems() {
  const s32 t = AnimFrame;
  const s32 bob = SinTable[(t & 63) * 64] >> 10;
  const s32 rockX = (SinTable[(t & 127) * 32] >> 6) & 4095;
  const s32 rockY = (SinTable[(t & 255) * 16] >> 6) & 4095;
  for (const PickupMarker& marker : PickupMarkers) {
    if (marker.state == -1) continue;
    PXL_DrawItemInWorld(marker.x, marker.y + bob, marker.z, rockX, rockY, 0, marker.red, marker.green,
                        marker.blue);
    if (marker.quad != nullptr) PXL_DrawWorldQuad(marker.quad);
  }
}

}  // namespace tarvex
