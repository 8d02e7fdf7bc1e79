// The software drawers of the racers' character models: the limbs posed by
// scene/racer_model_pose.h emitted polygon by polygon, in the race (culled,
// detail-reduced, lit) and at a camera-space place for the screens.
#include <algorithm>
#include <iterator>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/lighting_tints.h"
#include "assets/texture_pages.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/effects/racer_effects.h"
#include "scene/racer_model_pose.h"
#include "scene/racer_points.h"
#include "softrender/draw_list.h"
#include "softrender/racer_pass.h"

namespace tarvex {

using namespace racer_pass;

namespace {

// Far away a model keeps only its limbs of more than 3 polygons.
constexpr s64 kFarDetail = 129;
constexpr s32 kSmallLimbPolygons = 3;

// Bias of the model polygons in the race.
constexpr s32 kModelBias = 10;

// The texel corners of the joint tubes' 8 x 8 cells at v 128.
constexpr s32 kTubeV0 = Texel(128), kTubeV1 = Texel(136) - 1;

using namespace racer_model;

// How the two model drawers differ when they emit.
struct EmitRules {
  s32 bias;
  bool mirrorAware;   // the facing test flips in MirrorMode
  bool fadeByDepth;   // far polygons get a translucency level
};

// The race model's fade: level 1 from DepthBand[2], 2 from DepthBand[4], 3
// from DepthBand[6].
u16 ModelLevel(s32 bucket) {
  if (bucket >= DepthBand[2]) return 1 << 9;
  if (bucket >= DepthBand[4]) return 2 << 9;
  if (bucket >= DepthBand[6]) return 3 << 9;
  return 0;
}

// One model polygon from its vertices' screen positions and depths. False
// once the pool is full.
bool EmitModelPolygon(const TrackPolygon& p, const EmitRules& rules) {
  DrawPoly* out = NextDrawPoly();
  if (out == nullptr) return false;
  const int corners = (p.flags & POLY_QUAD) != 0 ? 4 : 3;
  s32 depth[4] = {};
  for (int k = 0; k < corners; ++k) {
    if (p.vertex[k] >= ModelVertexMax) return true;
    const TrackVertex& v = ModelVertices[p.vertex[k]];
    if (v.camZ <= 0) return true;
    depth[k] = v.camZ;
    out->corner[k] = DrawVertex{v.sx, v.sy, v.r, v.g, v.b, p.uv[k].u, p.uv[k].v};
  }
  if (!PolygonFaces(*out, p.flags, rules.mirrorAware && MirrorMode != 0)) return true;
  const s32 bucket = PolygonBucket(depth[0], depth[2], rules.bias);
  if (!InDrawDistance(bucket)) return true;
  if (PolygonOffView(*out, corners)) return true;
  out->flags = static_cast<u16>(p.flags | POLY_GOURAUD | (rules.fadeByDepth ? ModelLevel(bucket) : 0));
  out->tpage = p.page;
  LinkDrawPoly(bucket);
  return true;
}

// The polygons of one limb; false once the pool is full.
bool EmitLimbPolygons(const ModelLimb& limb, const EmitRules& rules) {
  s32 first, end;
  if (!LimbPolygons(limb, first, end)) return true;
  for (s32 i = first; i < end; ++i) {
    if (!EmitModelPolygon(ModelPolygons[i], rules)) return false;
  }
  return true;
}

// Character 1's joint tubes between vertices its limbs have just placed. A
// model 1 of fewer than 340 vertices has not got them.
void EmitCharacter1Tubes(const EmitRules& rules) {
  if (!Character1TubesPresent()) return;
  const CharacterModel& m = CharacterModels[1];
  const u8 page = RolePage(TPSLOT_PLAYER0);
  for (int g = 0; g < Character1ExtraGroups; ++g) {
    const s32* group = &Character1ExtraVertices[g * Character1ExtraGroupSize];
    const s32 u0 = g == 0 || g == 2 ? 192 : 0;
    const s32 us[4] = {Texel(u0), Texel(u0 + 8) - 1, Texel(u0 + 8) - 1, Texel(u0)};
    const s32 vs[4] = {kTubeV0, kTubeV0, kTubeV1, kTubeV1};
    for (const auto& quad : Character1ExtraQuads) {
      DrawPoly* out = NextDrawPoly();
      if (out == nullptr) return;
      s32 depth[4];
      bool inFront = true;
      for (int k = 0; k < 4 && inFront; ++k) {
        const TrackVertex& v = ModelVertices[m.firstVertex + group[quad[k]]];
        depth[k] = v.camZ;
        inFront = v.camZ > 0;
        out->corner[k] = DrawVertex{v.sx, v.sy, v.r, v.g, v.b, us[k], vs[k]};
      }
      if (!inFront) continue;
      const s32 bucket = PolygonBucket(depth[0], depth[2], rules.bias);
      if (!InDrawDistance(bucket)) continue;
      if (PolygonOffView(*out, 4)) continue;
      out->flags = static_cast<u16>(POLY_GOURAUD | POLY_QUAD | (rules.fadeByDepth ? ModelLevel(bucket) : 0));
      out->tpage = page;
      LinkDrawPoly(bucket);
    }
  }
}

}  // namespace

void PXL_DrawRacerModel(Racer* racer) {
  if (racer == nullptr || NextDrawPoly() == nullptr) return;
  Racer& r = *racer;
  const CharacterModel* model;
  const ModelFrame* pose;
  if (!ModelAndPose(r, model, pose)) return;
  s64 z;
  if (!RaceModelVisible(r, *model, z)) return;
  const s64 detail = s64{ScreenScale} * (z >> 3);
  DressRaceModel(racer);

  RacePose view;
  BeginRacePose(r, view);
  const EmitRules rules{kModelBias, true, true};
  bool refused = false;
  const s32 limbs = DrawnLimbCount(*model);
  for (s32 l = 0; l < limbs; ++l) {
    ModelLimb& limb = ModelLimbs[model->firstLimb + l];
    if (detail >= kFarDetail && limb.polygonCount <= kSmallLimbPolygons) continue;
    if (!PoseRaceLimb(r, *model, l, pose[l], view)) {
      limb.drawn = 0;
      refused = true;
      continue;
    }
    limb.drawn = 1;
    if (!EmitLimbPolygons(limb, rules)) return;
  }
  if (r.modelIndex == 1 && !refused) EmitCharacter1Tubes(rules);
}

void PXL_DrawRacerAt(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC, Racer* racer, s32 bias) {
  if (racer == nullptr || NextDrawPoly() == nullptr) return;
  const CharacterModel* model;
  const ModelFrame* pose;
  if (!ModelAndPose(*racer, model, pose)) return;
  ApplyRacerFacePatches(racer);

  const PlacePose place = MakePlacePose(x, y, z, angleA, angleB, angleC);
  const EmitRules rules{bias, false, false};
  const s32 limbs = DrawnLimbCount(*model);
  for (s32 l = 0; l < limbs; ++l) {
    const ModelLimb& limb = ModelLimbs[model->firstLimb + l];
    PoseLimbAtPlace(limb, pose[l], place);
    if (!EmitLimbPolygons(limb, rules)) return;
  }
  if (racer->modelIndex == 1) EmitCharacter1Tubes(rules);
}

}  // namespace tarvex
