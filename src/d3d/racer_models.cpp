// The meshes the Direct3D renderer draws with their own transforms: a
// racer's animated model in a race view, a racer's model or a track object
// at a camera-space place for the screens. The posing is the one both
// renderers share (scene/racer_model_pose.h, scene/place_rotation.h);
// here the faces are tested and packed into their pages' buckets. None of
// them clips at the near plane: a face with a corner too near is dropped.
#include "d3d/racer_models.h"

#include <algorithm>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "d3d/quad_append.h"
#include "d3d/tex_coords.h"
#include "d3d/texture_pages.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "scene/place_rotation.h"
#include "scene/projection.h"
#include "scene/racer_model_pose.h"

namespace tarvex {

using namespace racer_model;

namespace {

// A race model is pulled this many units toward the camera in the depth
// buffer, so that it stands in front of the ground it touches.
constexpr s32 kRaceDepthPull = 32;
// Beyond this level of detail a race model keeps only its limbs of more
// than 3 polygons.
constexpr s64 kD3DFarDetail = 512;
constexpr s32 kD3DSmallLimbPolygons = 3;

using d3d_quads::PageReady;

// How the race model and the model at a place test and pack their corners.
struct FaceRules {
  bool race;  // depth pulled: corners up to FarClipZf - 32, depth over that
  bool mirrorAware;
};

float DepthRange(const FaceRules& rules) {
  return rules.race ? FarClipZf - static_cast<float>(kRaceDepthPull) : FarClipZf;
}

// A corner lies in front of the camera and not beyond the far limit.
bool CornerInRange(const TrackVertex& v, const FaceRules& rules) {
  if (v.camZ <= 0) return false;
  return rules.race ? static_cast<float>(v.camZ) <= DepthRange(rules) : v.camZ <= FarClipZ;
}

// The texture coordinate of a 16.16 texel coordinate; false for a texel
// outside the page.
bool TexCoord(s32 texel, float& out) {
  const s32 whole = texel >> 16;
  if (whole < 0 || whole > 255) return false;
  out = TexCoordTable[whole];
  return true;
}

// Packs one model corner: its screen position, its depth over the depth
// range, the fade, and its own light (no lightning tint).
D3DTLVERTEX ModelCorner(const TrackVertex& v, float tu, float tv, const FaceRules& rules) {
  D3DTLVERTEX out = {};
  const float z = static_cast<float>(v.camZ);
  out.sx = static_cast<float>(v.sx);
  out.sy = static_cast<float>(v.sy);
  out.sz = z / DepthRange(rules);
  out.rhw = 1.0f / z;
  const u32 alpha = D3D_DepthFadeAlpha(out.sz, 255);
  out.color = alpha << 24 | D3D_ChannelByte(v.r) << 16 | D3D_ChannelByte(v.g) << 8 | D3D_ChannelByte(v.b);
  out.tu = tu;
  out.tv = tv;
  return out;
}

// Appends a face of `count` corners already tested to its page's bucket.
void AppendFace(s32 page, const D3DTLVERTEX* corners, int count) {
  D3DTLVERTEX* out = count == 4 ? D3D_AppendQuad(page) : D3D_AppendTriangle(page);
  if (out == nullptr) return;
  for (int k = 0; k < count; ++k) out[k] = corners[k];
}

// The screen positions of a face's corners, for the software renderer's
// facing and off-view tests.
DrawPoly ScreenFace(const TrackVertex* const* corner, int count) {
  DrawPoly face = {};
  for (int k = 0; k < count; ++k) {
    face.corner[k].x = corner[k]->sx;
    face.corner[k].y = corner[k]->sy;
  }
  return face;
}

// One model polygon from its posed vertices.
void EmitModelPolygon(const TrackPolygon& p, const FaceRules& rules) {
  if (!PageReady(p.page)) return;
  const int count = (p.flags & POLY_QUAD) != 0 ? 4 : 3;
  const TrackVertex* corner[4];
  for (int k = 0; k < count; ++k) {
    if (p.vertex[k] >= ModelVertexMax) return;
    corner[k] = &ModelVertices[p.vertex[k]];
    if (!CornerInRange(*corner[k], rules)) return;
  }
  const DrawPoly face = ScreenFace(corner, count);
  if (!PolygonFaces(face, p.flags, rules.mirrorAware && MirrorMode != 0)) return;
  if (PolygonOffView(face, count)) return;
  D3DTLVERTEX packed[4];
  for (int k = 0; k < count; ++k) {
    float tu, tv;
    if (!TexCoord(p.uv[k].u, tu) || !TexCoord(p.uv[k].v, tv)) return;
    packed[k] = ModelCorner(*corner[k], tu, tv, rules);
  }
  AppendFace(p.page, packed, count);
}

void EmitLimbPolygons(const ModelLimb& limb, const FaceRules& rules) {
  s32 first, end;
  if (!LimbPolygons(limb, first, end)) return;
  for (s32 i = first; i < end; ++i) EmitModelPolygon(ModelPolygons[i], rules);
}

// Character 1's joint tubes between vertices its limbs have just placed:
// 8 x 8 texel cells of the first character page, seen from both sides. A
// model 1 without the vertices has none.
void EmitCharacter1Tubes(const FaceRules& rules) {
  if (!Character1TubesPresent()) return;
  const s32 page = TPageRole[TPSLOT_PLAYER0];
  if (!PageReady(page)) return;
  const CharacterModel& m = CharacterModels[1];
  for (int g = 0; g < Character1ExtraGroups; ++g) {
    const s32* group = &Character1ExtraVertices[g * Character1ExtraGroupSize];
    const s32 u = g == 0 || g == 2 ? 192 : 0;
    const float tu[4] = {TexCoordTable[u], TexCoordTable[u + 7], TexCoordTable[u + 7], TexCoordTable[u]};
    const float tv[4] = {TexCoordTable[128], TexCoordTable[128], TexCoordTable[135], TexCoordTable[135]};
    for (const auto& quad : Character1ExtraQuads) {
      const TrackVertex* corner[4];
      bool inRange = true;
      for (int k = 0; k < 4 && inRange; ++k) {
        corner[k] = &ModelVertices[m.firstVertex + group[quad[k]]];
        inRange = CornerInRange(*corner[k], rules);
      }
      if (!inRange || PolygonOffView(ScreenFace(corner, 4), 4)) continue;
      D3DTLVERTEX packed[4];
      for (int k = 0; k < 4; ++k) packed[k] = ModelCorner(*corner[k], tu[k], tv[k], rules);
      AppendFace(page, packed, 4);
    }
  }
}

}  // namespace

void D3D_DrawRacerModel(Racer* racer) {
  if (racer == nullptr) return;
  Racer& r = *racer;
  const CharacterModel* model;
  const ModelFrame* pose;
  if (!ModelAndPose(r, model, pose)) return;
  s64 depth;
  if (!RaceModelVisible(r, *model, depth)) return;
  const s64 detail = s64{ScreenScale} * (depth >> 3);
  DressRaceModel(racer);

  RacePose view;
  BeginRacePose(r, view);
  const FaceRules rules{true, true};
  bool refused = false;
  const s32 limbs = DrawnLimbCount(*model);
  for (s32 l = 0; l < limbs; ++l) {
    const ModelLimb& limb = ModelLimbs[model->firstLimb + l];
    if (detail > kD3DFarDetail && limb.polygonCount <= kD3DSmallLimbPolygons) continue;
    if (!PoseRaceLimb(r, *model, l, pose[l], view)) {
      refused = true;
      continue;
    }
    s32 first, end;
    if (LimbVertices(limb, first, end)) {
      for (s32 i = first; i < end; ++i) {
        if (ModelVertices[i].camZ > 0) ModelVertices[i].camZ -= kRaceDepthPull;
      }
    }
    EmitLimbPolygons(limb, rules);
  }
  // The tubes join model 1's vertices, so they go with the model drawn.
  if (r.modelIndex == 1 && !refused) EmitCharacter1Tubes(rules);
}

void D3D_DrawRacerAt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, Racer* racer) {
  if (racer == nullptr) return;
  const CharacterModel* model;
  const ModelFrame* pose;
  if (!ModelAndPose(*racer, model, pose)) return;
  ApplyRacerFacePatches(racer);
  const PlacePose place = MakePlacePose(x, y, z, angleX, angleY, angleZ);
  const FaceRules rules{false, false};
  const s32 limbs = DrawnLimbCount(*model);
  for (s32 l = 0; l < limbs; ++l) {
    const ModelLimb& limb = ModelLimbs[model->firstLimb + l];
    PoseLimbAtPlace(limb, pose[l], place);
    EmitLimbPolygons(limb, rules);
  }
  if (racer->modelIndex == 1) EmitCharacter1Tubes(rules);
}

void D3D_DrawModelAt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, TrackObject* object,
                     s32 divisor) {
  if (object == nullptr || TrackVertices == nullptr || TrackPolygons == nullptr) return;
  const TrackObject& o = *object;
  PlaceObjectVertices(o, x, y, z, MakePlaceRotation(angleX, angleY, angleZ), divisor, Course == COURSE_EMERALD);
  const s32 end = std::min<s32>(s32{o.firstPolygon} + o.polygonCount, TrackPolygonMax);
  for (s32 i = o.firstPolygon; i < end; ++i) {
    const TrackPolygon& p = TrackPolygons[i];
    if (!PageReady(p.page)) continue;
    const int count = (p.flags & POLY_QUAD) != 0 ? 4 : 3;
    const TrackVertex* corner[4];
    bool inRange = true;
    for (int k = 0; k < count && inRange; ++k) {
      inRange = p.vertex[k] < TrackVertexMax;
      if (!inRange) break;
      corner[k] = &TrackVertices[p.vertex[k]];
      inRange = corner[k]->camZ > 0 && corner[k]->camZ <= FarClipZ;
    }
    if (!inRange) continue;
    const DrawPoly face = ScreenFace(corner, count);
    if (!PolygonFaces(face, p.flags, false) || PolygonOffView(face, count)) continue;
    if (count == 4) {
      D3D_AddQuad(&p, corner[0], corner[1], corner[2], corner[3], 255);
    } else {
      D3D_AddTriangle(&p, corner[0], corner[1], corner[2], 255);
    }
  }
}

}  // namespace tarvex
