// The Direct3D racer pass of one race view: each racer's ground shadow,
// surface sprite, item icon, magnet aura, trail and model in that order,
// then, in network play, an arrow and the player's name over every other
// player's racer.
#include "d3d/racer_pass.h"

#include <algorithm>
#include <iterator>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "d3d/floor_square.h"
#include "d3d/quad_append.h"
#include "d3d/racer_models.h"
#include "d3d/rects_2d.h"
#include "d3d/sprites.h"
#include "d3d/texture_pages.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "base/lobby_font.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "scene/projection.h"
#include "scene/racer_points.h"
#include "base/settings.h"

namespace tarvex {

using namespace racer_pass;

namespace {

// The shadow and the trail are lit a little below full white.
constexpr D3DCOLOR kEffectRGB = 0x00E0E0E0u;
constexpr D3DCOLOR kMarkerRGB = 0x00FFFFFFu;
// How far the shadow is pulled toward the camera in the depth buffer, and
// how far a name marker is.
constexpr s32 kShadowPull = 24;
constexpr s32 kMarkerPull = 96;

using d3d_quads::PageReady;

// A corner's screen position and depth of the racer pass's quads.
struct PassCorner {
  s64 x, y, z;
  s32 sx, sy;
};

DrawPoly ScreenQuad(const PassCorner (&c)[4]) {
  DrawPoly face = {};
  for (int k = 0; k < 4; ++k) {
    face.corner[k].x = c[k].sx;
    face.corner[k].y = c[k].sy;
  }
  return face;
}

// One corner of the shadow or the trail: its depth over `range`, rhw from
// the same depth, the fade with its near alpha.
D3DTLVERTEX EffectCorner(s32 sx, s32 sy, s64 z, float range, u32 nearAlpha, float tu, float tv) {
  D3DTLVERTEX v = {};
  v.sx = static_cast<float>(sx);
  v.sy = static_cast<float>(sy);
  v.sz = static_cast<float>(z) / range;
  v.rhw = 1.0f / static_cast<float>(z);
  v.color = D3D_DepthFadeAlpha(v.sz, nearAlpha) << 24 | kEffectRGB;
  v.tu = tu;
  v.tv = tv;
  return v;
}

using d3d_quads::AppendQuad;

}  // namespace

void D3D_DrawRacers(s32 count) {
  const s32 n = std::clamp<s32>(count, 0, static_cast<s32>(std::size(Players)));
  for (s32 i = 0; i < n; ++i) {
    Racer* r = &Players[i];
    if (r->sinkDepth == 0 || r->sinkDepth == kSunkDepth) D3D_DrawRacerShadow(r);
    // Two frames of three while running on the ground.
    if ((r->type < 3 || r->type == 9) && r->animId == 1 && r->controlFlag != 0 && FrameCounters[2] != 0) {
      D3D_DrawRacerSurfaceSprite(r, kSpriteLift, r->type);
    }
    if (GameMode != MODE_TIME_ATTACK) {
      if (r->itemKind != 0 && r->markerHeight != kNoMarker) D3D_DrawRacerItemIcon(r, r->markerHeight, r->itemKind);
      if (r->magnetTimer != 0 && r->auraSize != kNoMarker) {
        D3D_DrawRacerStatusSprite(r, kSpriteLift, r->magnetTimer, r->auraSize);
      }
      if (r->trailActive != 0 || r->trailActive2 != 0) D3D_DrawRacerTrail(i);
    }
    // The time-attack ghost shows on every second frame.
    const bool ghostBlink = i == 1 && GameSettings.Ghost == 1 && FrameCounters[1] == 1 &&
                            GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG && GhostPresent != 0;
    if (!ghostBlink) D3D_DrawRacerModel(r);
  }
  if (NetworkGame()) D3D_DrawPlayerMarkers();
}

void D3D_DrawRacerShadow(Racer* racer) {
  const s32 page = TPageRole[TPSLOT_EFFECTS];
  if (racer == nullptr || !PageReady(page)) return;
  const Racer& r = *racer;

  // The floor's upward normal, under the racer or in its channel.
  s64 nx, ny, nz;
  FloorNormal(r, nx, ny, nz);
  const s64 up[3] = {nx, -ny, nz};
  // Half sizes: character 3's shadow is a third longer along its z axis.
  const s64 s = r.type >= 0 && r.type < CharacterModelMax ? CharacterModels[r.type].shadowSize : 0;
  const s64 along = r.type == 3 ? s * 4 / 3 : s;
  const ViewSpacePoint centre = RacerPointInCameraSpace(r.x, r.floorY, r.z, /*shifted=*/true);
  const s64 c[3] = {centre.x, centre.y, centre.z};
  s64 placed[4][3];
  d3d_floor::FloorSquare(up, s64{r.heading} + r.yawOffset, s, along, c, placed);
  PassCorner corner[4];
  for (int k = 0; k < 4; ++k) {
    const s64* p = placed[k];
    corner[k] = {p[0], p[1], p[2], 0, 0};
    if (p[2] < 1 || p[2] > FarClipZ) return;
  }
  for (PassCorner& q : corner) {
    q.sx = Column(q.x, q.z);
    q.sy = Row(q.y, q.z);
  }
  const DrawPoly face = ScreenQuad(corner);
  if (!PolygonFaces(face, 0, MirrorMode != 0)) return;
  for (const PassCorner& q : corner) {
    if (q.z - kShadowPull <= 0) return;
  }
  if (PolygonOffView(face, 4)) return;

  s32 u, v;
  if (r.sinkDepth >= kHalfSunk) {
    u = 32 * EffectPhase, v = 16;
  } else if (r.type == 3 || r.type == 8) {
    u = 224, v = 176;
  } else {
    u = 0, v = 48;
  }
  const float tu[4] = {u / 256.0f, (u + 32) / 256.0f, (u + 32) / 256.0f, u / 256.0f};
  const float tv[4] = {v / 256.0f, v / 256.0f, (v + 32) / 256.0f, (v + 32) / 256.0f};
  const float range = FarClipZf - static_cast<float>(kShadowPull);
  D3DTLVERTEX packed[4];
  for (int k = 0; k < 4; ++k) {
    packed[k] = EffectCorner(corner[k].sx, corner[k].sy, corner[k].z - kShadowPull, range, 192, tu[k], tv[k]);
  }
  AppendQuad(page, packed);
}

void D3D_DrawRacerTrail(s32 racerIndex) {
  const s32 page = TPageRole[TPSLOT_EFFECTS];
  if (racerIndex < 0 || racerIndex >= RacerTrailRacers || !PageReady(page)) return;
  const Racer& r = Players[racerIndex];
  if (r.trailLength <= 0) return;
  // The trail buffer holds 16 points: at most 15 segments.
  const s32 n = std::min<s32>(r.trailLength, RacerTrailSegments - 1);
  PlaceTrailPoints(racerIndex, n);

  const TrackVertex (&trail)[RacerTrailSegments][2] = RacerTrails[racerIndex];
  constexpr float kLowV = 240.0f / 255.0f, kHighV = 1.0f;
  for (s32 k = 0; k < n; ++k) {
    const TrackVertex* v[4] = {&trail[k][0], &trail[k][1], &trail[k + 1][1], &trail[k + 1][0]};
    PassCorner corner[4];
    bool inRange = true;
    for (int c = 0; c < 4 && inRange; ++c) {
      inRange = v[c]->camZ >= 1 && v[c]->camZ <= FarClipZ;
      corner[c] = {v[c]->camX, v[c]->camY, v[c]->camZ, v[c]->sx, v[c]->sy};
    }
    if (!inRange || PolygonOffView(ScreenQuad(corner), 4)) continue;
    const float tu = static_cast<float>(16 * (k & 7)) / 256.0f;
    const float tus[4] = {tu, tu, tu + 0.0625f, tu + 0.0625f};
    const float tvs[4] = {kLowV, kHighV, kHighV, kLowV};
    D3DTLVERTEX packed[4];
    for (int c = 0; c < 4; ++c) {
      packed[c] = EffectCorner(corner[c].sx, corner[c].sy, corner[c].z, FarClipZf, 128, tus[c], tvs[c]);
    }
    AppendQuad(page, packed);
  }
}

void D3D_DrawPlayerMarkers() {
  const s32 count = std::clamp<s32>(PlayerCount, 0, static_cast<s32>(std::size(LobbyRacers)));
  const s32 icons = TPageRole[TPSLOT_ICONS];
  for (s32 i = 0; i < count; ++i) {
    if (i == PlayerSlot) continue;
    const Racer& r = Players[i];
    // 100 units above the racer's drawn origin.
    const ViewSpacePoint c = RacerPointInCameraSpace(r.x, s64{r.y} + r.sinkDepth - 0x64000, r.z, /*shifted=*/true);
    if (c.z < 1 || c.z > FarClipZ) continue;
    const s32 z = c.z - kMarkerPull;
    if (z < 1) continue;
    const float depth = static_cast<float>(z);
    // The view's 640 x 480 virtual units.
    const s32 x = 320 + static_cast<s32>(s64{c.x} * 512 / c.z);
    const s32 y = 240 - static_cast<s32>(s64{c.y} * 512 / c.z);
    const u32 colour = D3D_DepthFadeAlpha(static_cast<float>(c.z) / FarClipZf, 255) << 24 | kMarkerRGB;
    D3D_AddRect2D(x - 8, y - 20, depth, 16, 20, icons, 64, 157, 8, 10, colour);
    // The name in the font's cells, which the icon page holds from u 64 in
    // rows of 11 texels. The name field need not end in a 0, and a
    // character past the font has no glyph: it is left out.
    s32 left = x + 12;
    const char* name = LobbyRacers[i].netName;
    for (std::size_t k = 0; k < sizeof LobbyRacers[i].netName && name[k] != '\0'; ++k) {
      const unsigned code = static_cast<unsigned char>(name[k]);
      if (code >= static_cast<unsigned>(FontGlyphCount)) continue;
      const FontGlyph& g = FontGlyphs[code];
      if (g.code < 0) continue;
      D3D_AddRect2D(left, y - 26, depth, 2 * g.width, 22, icons, g.u + 64, (g.v - 198) / 10 * 11 + 167, g.width, 11,
                    colour);
      left += 2 * g.width;
    }
  }
}

}  // namespace tarvex
