// The posing of the racers' character models that both renderers share:
// the limb and polygon bounds, the race model's cull and dressing, the body
// and limb matrices cached per frame, and the limbs' vertices posed in a
// race view and at a camera-space place; and the joint tubes of character 1.
#include <algorithm>
#include <iterator>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "race/racers/racer_light.h"
#include "assets/texture_pages.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/effects/racer_effects.h"
#include "scene/racer_model_pose.h"
#include "scene/racer_points.h"

namespace tarvex {

using namespace racer_pass;

const s32 Character1ExtraVertices[Character1ExtraGroups * Character1ExtraGroupSize] = {
    175, 176, 178, 179, 177, 174, 187, 181, 180, 193, 195, 188,  //
    184, 185, 197, 192, 191, 194, 208, 207, 210, 209, 206, 205,  //
    303, 304, 306, 308, 307, 305, 319, 318, 325, 322, 312, 311,  //
    320, 321, 326, 314, 315, 323, 334, 338, 339, 337, 336, 335,
};

// A six-sided tube between a group's first six and last six vertices.
const s32 Character1ExtraQuads[6][4] = {{0, 1, 7, 6},  {1, 2, 8, 7},   {2, 3, 9, 8},
                                        {3, 4, 10, 9}, {4, 5, 11, 10}, {5, 0, 6, 11}};

void ClearRacerMatrixCache() {
  const s32 count = std::clamp<s32>(RacerCount, 0, static_cast<s32>(std::size(Players)));
  for (s32 i = 0; i < count; ++i) {
    Players[i].matrixValid = 0;
    std::fill(std::begin(Players[i].limbCacheValid), std::end(Players[i].limbCacheValid), 0);
  }
}

namespace {

// A racer's cached matrices: 3 x 3 of the record's 3 x 4, 4096 = 1.0.
using Matrix = s32[3][4];

// The turn about y that every body and limb matrix starts from: rows
// (c, 0, -s), (0, 1, 0), (s, 0, c).
void StartFromYaw(Matrix& m, s64 angle) {
  const s32 s = static_cast<s32>(TableSinShifted(angle, 2)), c = static_cast<s32>(TableCosShifted(angle, 2));
  m[0][0] = c, m[0][1] = 0, m[0][2] = -s;
  m[1][0] = 0, m[1][1] = 4096, m[1][2] = 0;
  m[2][0] = s, m[2][1] = 0, m[2][2] = c;
}

// Every row's components a and b turned by a 12-bit angle:
// (u, w) -> ((u c - w s) >> 12, (u s + w c) >> 12).
void TurnRows(Matrix& m, int a, int b, s64 angle) {
  const s64 s = TableSinShifted(angle, 2), c = TableCosShifted(angle, 2);
  for (auto& row : m) {
    const s64 u = row[a], w = row[b];
    row[a] = static_cast<s32>((u * c - w * s) >> 12);
    row[b] = static_cast<s32>((u * s + w * c) >> 12);
  }
}

// The body: the racer's yaw, then its roll and its pitch.
void BuildBodyMatrix(const Racer& r, Matrix& m) {
  StartFromYaw(m, (s64{r.yawOffset} + r.heading + 1024) & 0xFFF);
  TurnRows(m, 0, 1, r.roll);
  TurnRows(m, 1, 2, r.pitch);
}

// A limb from its pose record: angle 2 about y, angle 3, angle 1, and the
// depth axis flipped (the model files keep z the other way).
void BuildLimbMatrix(const ModelFrame& f, Matrix& m) {
  StartFromYaw(m, (s64{f.angleY} + 1024) & 0xFFF);
  TurnRows(m, 1, 2, f.angleX);
  TurnRows(m, 0, 1, f.angleZ);
  for (auto& row : m) row[2] = -row[2];
}

// a x b of two 3 x 3 matrices (b of the camera's 4 x 4 or a racer's 3 x 4),
// each element the sum of three products >> 12.
template <class B>
void Multiply(const Matrix& a, const B& b, s64 (&out)[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out[i][j] = (s64{a[i][0]} * b[0][j] + s64{a[i][1]} * b[1][j] + s64{a[i][2]} * b[2][j]) >> 12;
    }
  }
}

// The highest vertex number the joint tubes join.
s32 HighestTubeVertex() {
  static const s32 highest = *std::max_element(std::begin(Character1ExtraVertices), std::end(Character1ExtraVertices));
  return highest;
}

}  // namespace

namespace racer_model {

s32 DrawnLimbCount(const CharacterModel& m) {
  if (m.firstLimb < 0 || m.limbCount <= 0 || m.firstLimb >= ModelLimbMax) return 0;
  return static_cast<s32>(std::min<s64>({m.limbCount, ModelLimbsPerModel, s64{ModelLimbMax} - m.firstLimb}));
}

bool LimbVertices(const ModelLimb& limb, s32& first, s32& end) {
  if (limb.firstVertex < 0 || limb.vertexCount <= 0 || limb.firstVertex >= ModelVertexMax) return false;
  first = limb.firstVertex;
  end = static_cast<s32>(std::min<s64>(s64{limb.firstVertex} + limb.vertexCount, ModelVertexMax));
  return true;
}

bool LimbPolygons(const ModelLimb& limb, s32& first, s32& end) {
  if (limb.firstPolygon < 0 || limb.polygonCount <= 0 || limb.firstPolygon >= ModelPolygonMax) return false;
  first = limb.firstPolygon;
  end = static_cast<s32>(std::min<s64>(s64{limb.firstPolygon} + limb.polygonCount, ModelPolygonMax));
  return true;
}

bool Character1TubesPresent() {
  const CharacterModel& m = CharacterModels[1];
  return m.firstVertex >= 0 && m.vertexCount > HighestTubeVertex() &&
         s64{m.firstVertex} + m.vertexCount <= ModelVertexMax;
}

const CharacterModel* ModelOf(const Racer& r) {
  if (r.modelIndex < 0 || r.modelIndex >= CharacterModelMax) return nullptr;
  return &CharacterModels[r.modelIndex];
}

bool ModelAndPose(const Racer& racer, const CharacterModel*& model, const ModelFrame*& pose) {
  model = ModelOf(racer);
  if (model == nullptr) return false;
  pose = ModelPose(racer.modelIndex, racer.animFrameIndex);
  return pose != nullptr;
}

void DressRaceModel(Racer* racer) {
  ApplyRacerFacePatches(racer);
  LightCharacter(racer);
  switch (racer->type) {
    case 5: AnimateJetFlameChar5(racer); break;
    case 7: AnimateJetFlameChar7(racer); break;
    case 8: AnimateJetFlameChar8(racer); break;
    default: break;
  }
}

bool RaceModelVisible(const Racer& r, const CharacterModel& model, s64& depth) {
  const ViewSpacePoint centre = RacerPointInCameraSpace(r.x, s64{r.y} - 0x23000, r.z);
  s64 z = centre.z;
  if (((z - model.radius) >> 3) > DrawDistance || z < -s64{model.radius}) return false;
  z = std::max<s64>(z, 1);
  const s64 sx = Column(centre.x, z), sy = Row(centre.y, z);
  const s64 radius = s64{model.radius} * ViewScaleX / z;
  if (sx - radius > ViewClipRight || sx + radius < ViewClipLeft || sy - radius > ViewClipBottom ||
      sy + radius < ViewClipTop) {
    return false;
  }
  depth = z;
  return true;
}

void BeginRacePose(Racer& r, RacePose& pose) {
  pose.standY = s64{r.y} + r.sinkDepth;
  pose.place[0] = (s64{r.x} - CameraPosFx[0]) >> 8;
  pose.place[1] = (-pose.standY - CameraPosFx[1]) >> 8;
  pose.place[2] = (s64{r.z} - CameraPosFx[2]) >> 8;
  if (r.matrixValid == 0) {
    BuildBodyMatrix(r, r.bodyMatrix);
    r.matrixValid = 1;
  }
  Multiply(r.bodyMatrix, CameraMatrix, pose.bodyView);
}

bool PoseRaceLimb(Racer& r, const CharacterModel& model, s32 l, const ModelFrame& f, const RacePose& pose) {
  Matrix& part = r.partMatrices[l];
  if (r.limbCacheValid[l] == 0) {
    BuildLimbMatrix(f, part);
    r.limbCacheValid[l] = 1;
  }
  const Matrix& body = r.bodyMatrix;
  // The limb's pivot, lifted by the model's offset and turned with the
  // body; a pivot below the world's ground plane is not drawn.
  const s64 pivot[3] = {f.x, s64{f.y} + 16 * s64{model.limbLift}, -s64{f.z}};
  s64 turned[3];
  for (int j = 0; j < 3; ++j) {
    turned[j] = (pivot[0] * body[0][j] + pivot[1] * body[1][j] + pivot[2] * body[2][j]) >> 12;
  }
  if (((turned[1] - (pose.standY >> 8)) >> 4) < 0) return false;
  const s64 w[3] = {pose.place[0] + turned[0], pose.place[1] + turned[1], pose.place[2] + turned[2]};

  const auto& cam = CameraMatrix;
  const auto& bodyView = pose.bodyView;
  s64 k[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) k[i][j] = (part[i][0] * bodyView[0][j] + part[i][1] * bodyView[1][j] + part[i][2] * bodyView[2][j]) >> 12;
  }
  s64 wc[3];
  for (int j = 0; j < 3; ++j) wc[j] = w[0] * cam[0][j] + w[1] * cam[1][j] + w[2] * cam[2][j];

  s32 first, end;
  if (!LimbVertices(ModelLimbs[model.firstLimb + l], first, end)) return true;
  for (s32 i = first; i < end; ++i) {
    TrackVertex& v = ModelVertices[i];
    const s64 vz = (v.x * k[0][2] + v.y * k[1][2] + v.z * k[2][2] + wc[2]) >> 16;
    v.camZ = static_cast<s32>(vz);
    if (vz > 0) {
      const s64 vx = (v.x * k[0][0] + v.y * k[1][0] + v.z * k[2][0] + wc[0]) >> 16;
      const s64 vy = (v.x * k[0][1] + v.y * k[1][1] + v.z * k[2][1] + wc[1]) >> 16;
      v.sx = Column(vx, vz);
      v.sy = Row(vy, vz);
    }
  }
  return true;
}

namespace {

// Sines at 1024 = 1.0; a product of two is divided by 256 and one of three
// by 2^18, so every element comes out at 4096 = 1.0.
s64 Two(s64 a, s64 b) { return a * b / 256; }
s64 Three(s64 a, s64 b, s64 c) { return a * b * c / 262144; }

}  // namespace

PlacePose MakePlacePose(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC) {
  const s64 sA = TableSinShifted(angleA, 4), cA = TableCosShifted(angleA, 4), sB = TableSinShifted(angleB, 4), cB = TableCosShifted(angleB, 4);
  const s64 sC = TableSinShifted(angleC, 4), cC = TableCosShifted(angleC, 4);
  return PlacePose{{{Two(cB, cC), -4 * sC, Two(sB, cC)},
                    {Three(cA, cB, sC) + Two(sA, sB), Two(cA, cC), Three(cA, sB, sC) - Two(sA, cB)},
                    {Three(sA, cB, sC) - Two(cA, sB), Two(sA, cC), Three(sA, sB, sC) + Two(cA, cB)}},
                   x,
                   y,
                   z};
}

void PoseLimbAtPlace(const ModelLimb& limb, const ModelFrame& f, const PlacePose& pose) {
  // The limb's turn as the race model's, at this precision: angle 2 about
  // y, then angle 3, then angle 1, the depth axis flipped.
  const s64 sa = TableSinShifted(s64{f.angleY} + 1024, 4), ca = TableCosShifted(s64{f.angleY} + 1024, 4);
  const s64 s1 = TableSinShifted(f.angleZ, 4), c1 = TableCosShifted(f.angleZ, 4), s3 = TableSinShifted(f.angleX, 4), c3 = TableCosShifted(f.angleX, 4);
  const s64 m[3][3] = {{Two(ca, c1) - Three(sa, s3, s1), Two(ca, s1) + Three(sa, s3, c1), Two(sa, c3)},
                       {-Two(c3, s1), Two(c3, c1), -4 * s3},
                       {Two(sa, c1) + Three(ca, s3, s1), Two(sa, s1) - Three(ca, s3, c1), -Two(ca, c3)}};
  const s64 pivot[3] = {f.x, f.y, -s64{f.z}};
  const auto& rowX = pose.row[0];
  const auto& rowY = pose.row[1];
  const auto& rowZ = pose.row[2];
  s32 first, end;
  if (!LimbVertices(limb, first, end)) return;
  for (s32 i = first; i < end; ++i) {
    TrackVertex& v = ModelVertices[i];
    s64 p[3];
    for (int j = 0; j < 3; ++j) p[j] = ((v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j]) >> 12) + pivot[j];
    const s64 cx = 16 * s64{pose.x} + (rowX[0] * p[0] + rowX[1] * p[1] + rowX[2] * p[2]) / 4096;
    const s64 cy = 16 * s64{pose.y} + (rowY[0] * p[0] + rowY[1] * p[1] + rowY[2] * p[2]) / 4096;
    const s64 cz = s64{pose.z} + (rowZ[0] * p[0] + rowZ[1] * p[1] + rowZ[2] * p[2]) / 65536;
    v.camZ = static_cast<s32>(cz);
    if (cz > 0) {
      v.sx = Column(cx, 16 * cz);
      v.sy = Row(cy, 16 * cz);
    }
  }
}

}  // namespace racer_model

}  // namespace tarvex
