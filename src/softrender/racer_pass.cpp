// The racer pass: each racer's sprites, trail, shadow and model in order,
// then the name labels of network play. The limb model lives in
// racer_model.cpp.
#include "softrender/racer_pass.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "base/lobby_font.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "scene/racer_points.h"
#include "base/settings.h"
#include "softrender/draw_list.h"
#include "softrender/rects_2d.h"

namespace tarvex {

using namespace racer_pass;

namespace {

constexpr u16 kGroundShadowFlags = POLY_SUBTRACTIVE | POLY_COLOURKEY | POLY_QUAD;  // 0x1009
constexpr u16 kWaterShadowFlags = (2 << 9) | POLY_COLOURKEY | POLY_QUAD;           // 0x409

// A screen-aligned card from its corner pixels and texel corners, linked
// into `bucket` unless it is empty or off the view.
void EmitCard(s32 left, s32 top, s32 right, s32 bottom, s32 u0, s32 v0, s32 u1, s32 v1, u8 page,
              u16 flags, s32 bucket) {
  DrawPoly* out = NextDrawPoly();
  if (out == nullptr) return;
  if (left == right || top == bottom) return;
  if (SpriteOffView(left, top, right, bottom)) return;
  if (!InDrawDistance(bucket)) return;
  SetSpriteCard(out, left, top, right, bottom, u0, v0, u1, v1);
  out->flags = flags;
  out->tpage = page;
  LinkDrawPoly(bucket);
}

// A 12-bit angle of atan2(y, x): the truncated turn fraction x 4096,
// wrapped into 0..4095.
s32 Angle12(double y, double x) {
  return static_cast<s32>(std::atan2(y, x) * 4096.0 * (1.0 / (2.0 * 3.14159265358979323846))) & 4095;
}

// A direction (4096 = 1.0) turned into camera space.
void ToCameraAxes(const s64 (&d)[3], s64 (&out)[3]) {
  const auto& m = CameraMatrix;
  for (int c = 0; c < 3; ++c) out[c] = (d[0] * m[0][c] + d[1] * m[1][c] + d[2] * m[2][c]) >> 12;
}

}  // namespace

void PXL_DrawRacers(s32 count) {
  const s32 n = std::clamp<s32>(count, 0, static_cast<s32>(std::size(Players)));
  for (s32 i = 0; i < n; ++i) {
    Racer* r = &Players[i];
    if (GameMode != MODE_TIME_ATTACK) {
      if (r->itemKind != 0 && r->markerHeight != kNoMarker) {
        PXL_DrawRacerItemIcon(r, r->markerHeight, r->itemKind);
      }
      if (r->magnetTimer != 0 && r->auraSize != kNoMarker) {
        PXL_DrawRacerStatusSprite(r, kSpriteLift, r->magnetTimer, r->auraSize);
      }
      if (r->trailActive != 0 || r->trailActive2 != 0) PXL_DrawRacerTrail(i);
    }
    // Two frames of three while running on the ground.
    if ((r->type < 3 || r->type == 9) && r->animId == 1 && r->controlFlag != 0 && FrameCounters[2] != 0) {
      PXL_DrawRacerSurfaceSprite(r, kSpriteLift, r->type);
    }
    if (r->sinkDepth == 0 || r->sinkDepth == kSunkDepth) PXL_DrawRacerShadow(r);
    // The time-attack ghost shows on every second frame.
    const bool ghostBlink = i == 1 && GameSettings.Ghost == 1 && FrameCounters[1] != 0 &&
                            GameMode == MODE_TIME_ATTACK && (SubMode == SUB_NORMAL || SubMode == SUB_REVERSE) &&
                            GhostPresent != 0;
    if (!ghostBlink) PXL_DrawRacerModel(r);
  }
  if (NetworkGame()) PXL_DrawRacerNames();
}

void PXL_DrawRacerItemIcon(Racer* racer, s32 height, s32 item) {
  if (NextDrawPoly() == nullptr) return;
  const ViewSpacePoint c = RacerPointInCameraSpace(racer->x, s64{racer->y} + height, racer->z);
  if (c.z <= 0) return;
  // A 64 x 32-unit card; the item cells lie 4 to a row from v 144.
  const s64 n = s64{item} - 1;
  const s32 u0 = static_cast<s32>((n & 3) * 64);
  const s32 v0 = static_cast<s32>((n / 4) * 32 + 144);
  EmitCard(Column(s64{c.x} - 32, c.z), Row(s64{c.y} + 16, c.z), Column(s64{c.x} + 32, c.z),
           Row(s64{c.y} - 16, c.z), Texel(u0, kHalfTexel), Texel(v0, kHalfTexel), Texel(u0 + 63, kHalfTexel),
           Texel(v0 + 31, kHalfTexel), RolePage(TPSLOT_EFFECTS), POLY_SPRITE, c.z >> 3);
}

void PXL_DrawRacerStatusSprite(Racer* racer, s32 yOffset, s32 timer, s32 size) {
  if (NextDrawPoly() == nullptr) return;
  if (timer > 0 && timer < 60 && FrameCounters[1] != 0) return;
  const ViewSpacePoint c = RacerPointInCameraSpace(racer->x, s64{racer->y} + yOffset, racer->z);
  if (c.z < 1) return;
  const s32 x0 = Column(s64{c.x} + size - 48, c.z);
  const s32 x2 = Column(s64{c.x} - size + 48, c.z);
  const s32 y0 = Row(s64{c.y} + size + 48, c.z);
  const s32 y2 = Row(s64{c.y} - size - 48, c.z);
  s32 u0, v0;
  u8 page;
  if (timer < 0) {
    // A magnet kept until lost: the fixed cell.
    u0 = 128, v0 = 176;
    page = RolePage(TPSLOT_EFFECTS);
  } else {
    u0 = (AuraPhase & 3) * 64;
    v0 = (AuraPhase / 4) * 64;
    page = RolePage(TPSLOT_MISC);
  }
  EmitCard(x0, y0, x2, y2, Texel(u0, kHalfTexel), Texel(v0, kHalfTexel), Texel(u0 + 63, kHalfTexel),
           Texel(v0 + 63, kHalfTexel), page, POLY_SPRITE | POLY_HALFBLEND, (c.z >> 3) + 4);
}

void PXL_DrawRacerSurfaceSprite(Racer* racer, s32 yOffset, s32 type) {
  if (NextDrawPoly() == nullptr) return;
  const ViewSpacePoint c = RacerPointInCameraSpace(racer->x, s64{racer->y} + yOffset, racer->z);
  if (c.z <= 0) return;
  // An 80 x 80-unit card of a 48 x 48 cell.
  const s32 u0 = type == 9 ? 192 : type * 48 + 96;
  const s32 v0 = type == 9 ? 96 : 48;
  EmitCard(Column(s64{c.x} - 40, c.z), Row(s64{c.y} + 40, c.z), Column(s64{c.x} + 40, c.z),
           Row(s64{c.y} - 40, c.z), Texel(u0, kHalfTexel), Texel(v0, kHalfTexel), Texel(u0 + 47, kHalfTexel),
           Texel(v0 + 47, kHalfTexel), RolePage(TPSLOT_EFFECTS), POLY_SPRITE, (c.z >> 3) + 16);
}

void PXL_DrawRacerShadow(Racer* racer) {
  DrawPoly* out = NextDrawPoly();
  if (out == nullptr) return;
  const Racer& r = *racer;

  // The floor's two angles.
  s64 nx, ny, nz;
  FloorNormal(r, nx, ny, nz);
  const s32 a1 = Angle12(static_cast<double>(nz), static_cast<double>(-ny));
  const s64 t = (TableCosShifted(4095 - a1, 2) * -ny - TableSinShifted(4095 - a1, 2) * nz) / 4096;
  const s32 b = 4095 - Angle12(static_cast<double>(nx), static_cast<double>(t));
  const s32 yaw = (r.heading + r.yawOffset) & 0xFFF;
  const s64 sa = TableSinShifted(a1, 2), ca = TableCosShifted(a1, 2);
  const s64 sb = TableSinShifted(b, 2), cb = TableCosShifted(b, 2);
  const s64 sy = TableSinShifted(yaw, 2), cy = TableCosShifted(yaw, 2);

  // The square's two axes in the floor, each product renormalised where
  // it is formed, then into camera space.
  const s64 cysb = (cy * sb) >> 12, sysb = (sy * sb) >> 12;
  const s64 axisB[3] = {(cy * cb) >> 12, ((cysb * ca) >> 12) + ((sy * sa) >> 12),
                        ((cysb * sa) >> 12) - ((sy * ca) >> 12)};
  const s64 axisA[3] = {(sy * cb) >> 12, ((sysb * ca) >> 12) - ((cy * sa) >> 12),
                        ((sysb * sa) >> 12) + ((cy * ca) >> 12)};
  s64 camB[3], camA[3];
  ToCameraAxes(axisB, camB);
  ToCameraAxes(axisA, camA);

  // Half sizes: character 3's shadow is a third longer along its second axis.
  const s64 p = r.type >= 0 && r.type < CharacterModelMax ? CharacterModels[r.type].shadowSize : 0;
  const s64 q = r.type == 3 ? 4 * p / 3 : p;
  const ViewSpacePoint centre = RacerPointInCameraSpace(r.x, r.floorY, r.z);
  const s64 c0[3] = {centre.x, centre.y, centre.z};
  constexpr int kSignB[4] = {-1, 1, 1, -1};
  constexpr int kSignA[4] = {1, 1, -1, -1};
  s64 corner[4][3];
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 3; ++j) {
      corner[k][j] = (c0[j] * 4096 + kSignB[k] * p * camB[j] + kSignA[k] * q * camA[j]) / 4096;
    }
    if (corner[k][2] < 1) return;
  }
  const s32 bucket = PolygonBucket(static_cast<s32>(corner[0][2]), static_cast<s32>(corner[2][2]), 12);
  if (!InDrawDistance(bucket)) return;
  for (int k = 0; k < 4; ++k) {
    out->corner[k].x = Column(corner[k][0], corner[k][2]);
    out->corner[k].y = Row(corner[k][1], corner[k][2]);
  }
  if (!TriangleFacesViewer(out->corner[0], out->corner[1], out->corner[2])) return;
  if (PolygonOffView(*out, 4)) return;

  s32 u, v;
  u16 flags;
  if (r.sinkDepth < kHalfSunk) {
    // On the ground: the shadow darkens the floor.
    const bool wide = r.type == 3 || r.type == 8;
    u = wide ? 192 : 96;
    v = wide ? 176 : 208;
    flags = kGroundShadowFlags;
  } else {
    // Sunk in water: the animated ring.
    u = EffectPhase * 32;
    v = 16;
    flags = kWaterShadowFlags;
  }
  const s32 us[4] = {u, u + 31, u + 31, u};
  const s32 vs[4] = {v, v, v + 31, v + 31};
  for (int k = 0; k < 4; ++k) {
    out->corner[k].u = Texel(us[k]);
    out->corner[k].v = Texel(vs[k]);
  }
  out->flags = flags;
  out->tpage = RolePage(TPSLOT_EFFECTS);
  LinkDrawPoly(bucket);
}

void PXL_DrawRacerTrail(s32 racerIndex) {
  if (racerIndex < 0 || racerIndex >= RacerTrailRacers) return;
  const Racer& r = Players[racerIndex];
  if (r.trailLength <= 0) return;
  // The race code keeps the length at most 15 of the 16 segments.
  const s32 n = std::min<s32>(r.trailLength, RacerTrailSegments - 1);
  TrackVertex (&trail)[RacerTrailSegments][2] = RacerTrails[racerIndex];

  PlaceTrailPoints(racerIndex, n);

  for (s32 k = 0; k < n; ++k) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    const TrackVertex* corner[4] = {&trail[k][0], &trail[k][1], &trail[k + 1][1], &trail[k + 1][0]};
    if (corner[0]->camZ <= 0 || corner[1]->camZ <= 0 || corner[2]->camZ <= 0 || corner[3]->camZ <= 0) continue;
    const s64 sum = s64{corner[0]->camZ} + corner[2]->camZ;
    const s32 bucket = sum < 512 ? 0 : static_cast<s32>((sum >> 4) - 32);
    if (!InDrawDistance(bucket)) continue;
    for (int c = 0; c < 4; ++c) {
      out->corner[c].x = corner[c]->sx;
      out->corner[c].y = corner[c]->sy;
    }
    if (PolygonOffView(*out, 4)) continue;
    // A 16-texel column of the gradient strip in rows 240-255.
    const s32 u0 = (k & 7) * 16;
    const s32 us[4] = {Texel(u0), Texel(u0), Texel(u0 + 16) - 1, Texel(u0 + 16) - 1};
    const s32 vs[4] = {Texel(256) - 1, Texel(240), Texel(240), Texel(256) - 1};
    for (int c = 0; c < 4; ++c) {
      out->corner[c].u = us[c];
      out->corner[c].v = vs[c];
    }
    out->flags = static_cast<u16>(POLY_QUAD | (bucket < DepthBand[6] ? 2 << 9 : 1 << 9));
    out->tpage = RolePage(TPSLOT_EFFECTS);
    LinkDrawPoly(bucket);
  }
}

void PXL_DrawRacerNames() {
  const s32 count = std::clamp<s32>(PlayerCount, 0, static_cast<s32>(std::size(LobbyRacers)));
  const s32 icons = TPageRole[TPSLOT_ICONS];
  for (s32 i = 0; i < count; ++i) {
    if (i == PlayerSlot) continue;
    if (NextDrawPoly() == nullptr) return;
    const Racer& r = Players[i];
    // 100 units above the racer.
    const ViewSpacePoint c =
        RacerPointInCameraSpace(r.x, s64{r.y} + r.sinkDepth - 0x64000, r.z, /*shifted=*/true);
    if (c.z < 1) continue;
    const s32 bucket = (c.z >> 3) - 16;
    if (bucket < 0 || bucket > DrawDistance) continue;
    // The view's 640 x 480 virtual units.
    const s32 px = static_cast<s32>(s64{c.x} * 512 / c.z);
    const s32 py = 220 - static_cast<s32>(s64{c.y} * 512 / c.z);
    const s32 blend = bucket > DepthBand[4] ? POLY_HALFBLEND : 0;
    PXL_AddRect2D(px + 312, py, bucket, 16, 20, icons, 64, 157, 8, 10, blend);
    // The name in the font's cells, which the icon page holds from u 64.
    s32 x = px + 332;
    const s32 y = py - 6;
    const char* name = LobbyRacers[i].netName;
    for (std::size_t k = 0; k < sizeof LobbyRacers[i].netName && name[k] != '\0'; ++k) {
      const unsigned code = static_cast<unsigned char>(name[k]);
      // A character past the font has no glyph and is left out.
      if (code >= static_cast<unsigned>(FontGlyphCount)) continue;
      const FontGlyph& g = FontGlyphs[code];
      PXL_AddRect2D(x, y, bucket, 2 * g.width, 22, icons, g.u + 64, (g.v - 198) / 10 * 11 + 167, g.width, 11,
                    blend);
      x += 2 * g.width;
    }
  }
}

}  // namespace tarvex
