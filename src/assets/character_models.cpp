// The character model, animation and gouraud-table loaders.
//
// A model file is found whole before any of it is kept: limbs ended by the
// terminator, counts the file can hold (a negative one counts nothing), at
// most the 18 limbs a racer keeps matrices for, and room in the model
// arrays. A file that fails any of these leaves an empty model at its
// number, logged once. A polygon's vertex numbers are kept as the file gives
// them (one may name another limb's vertex) unless they reach past the
// vertex array. A missing file is skipped: the next file takes its number.
#include "assets/character_models.h"

#include <algorithm>
#include <vector>

#include "assets/asset_files.h"
#include "assets/file_formats.h"
#include "assets/load_conversions.h"
#include "assets/model_constants.h"
#include "assets/texture_pages.h"
#include "base/debug_log.h"

namespace tarvex {

static_assert(CharacterModelMax == CharacterModelFileCount, "one constants row and one file set per model");

CharacterModel CharacterModels[CharacterModelMax];
ModelLimb ModelLimbs[ModelLimbMax];
TrackVertex ModelVertices[ModelVertexMax];
TrackPolygon ModelPolygons[ModelPolygonMax];
u8 ModelPolygonPage[ModelPolygonMax];
ModelFrame ModelFrames[ModelFrameMax];
GouraudColour ModelGouraud[ModelVertexMax * GouraudDirections];

s32 MODELCOUNT = 0;
s32 MODELLIMBCOUNT = 0;
s32 MODELVERTEXCOUNT = 0;
s32 MODELPOLYGONCOUNT = 0;
s32 MODELFRAMECOUNT = 0;

namespace {

// Far above any real model or animation.
constexpr std::size_t kModelMaxBytes = std::size_t{1} << 20;
constexpr std::size_t kAnimationMaxBytes = 4 + AnimFrameRecord::kBytes * (ModelFrameMax + 1);

enum Fault {
  kTruncated,
  kTooManyLimbs,
  kBadIndex,
  kCapacity,
  kBadModel,
};


bool ReadCount(ByteReader& in, s32& count, AssetFaults& faults) {
  if (in.S32(count)) return true;
  faults.Report(kTruncated, "refused: truncated");
  return false;
}

// A counted run of count records: where they start, found whole with one
// check of the count against the bytes left.
template <class Record>
bool ReadRun(ByteReader& in, s32& count, const u8*& at, AssetFaults& faults) {
  if (count < 0) count = 0;
  if (static_cast<u64>(count) * Record::kBytes > in.remaining() ||
      !in.Take(static_cast<std::size_t>(count) * Record::kBytes, at)) {
    faults.Report(kTruncated, "refused: truncated");
    return false;
  }
  return true;
}

// One limb as it lies in the file: its three counted runs.
struct LimbRuns {
  s32 vertexCount;
  const u8* vertices;
  s32 triangleCount;
  const u8* triangles;
  s32 quadCount;
  const u8* quads;
};
struct ModelRuns {
  LimbRuns limbs[ModelLimbsPerModel];
  int limbCount = 0;
};

// Finds the whole file, or false (logged) when it cannot be kept.
bool ParseModel(ByteReader& in, ModelRuns& model, AssetFaults& faults) {
  std::size_t vertices = 0, polygons = 0;
  for (;;) {
    s32 vertexCount;
    if (!in.S32(vertexCount)) {
      faults.Report(kTruncated, "refused: truncated");
      return false;
    }
    if (vertexCount == ModelFileTerminator) break;
    if (model.limbCount == ModelLimbsPerModel) {
      faults.Report(kTooManyLimbs, "refused: more than 18 limbs");
      return false;
    }
    LimbRuns& limb = model.limbs[model.limbCount++];
    limb.vertexCount = vertexCount;
    if (!ReadRun<ModelFileVertex>(in, limb.vertexCount, limb.vertices, faults)) return false;
    if (!ReadCount(in, limb.triangleCount, faults) ||
        !ReadRun<GeoTriangle>(in, limb.triangleCount, limb.triangles, faults)) {
      return false;
    }
    if (!ReadCount(in, limb.quadCount, faults) || !ReadRun<GeoQuad>(in, limb.quadCount, limb.quads, faults)) {
      return false;
    }
    vertices += static_cast<std::size_t>(limb.vertexCount);
    polygons += static_cast<std::size_t>(limb.triangleCount) + static_cast<std::size_t>(limb.quadCount);
  }
  if (MODELLIMBCOUNT + static_cast<std::size_t>(model.limbCount) > static_cast<std::size_t>(ModelLimbMax) ||
      MODELVERTEXCOUNT + vertices > static_cast<std::size_t>(ModelVertexMax) ||
      MODELPOLYGONCOUNT + polygons > static_cast<std::size_t>(ModelPolygonMax)) {
    faults.Report(kCapacity, "refused: exceeds capacity");
    return false;
  }
  return true;
}

// A vertex number past the model vertex array (only a damaged file gives
// one) names vertex 0.
void KeepInVertexArray(TrackPolygon& p, AssetFaults& faults) {
  for (u16& index : p.vertex) {
    if (index < ModelVertexMax) continue;
    faults.Report(kBadIndex, "holds a polygon with a vertex index out of range");
    index = 0;
  }
}

// Decodes the limbs straight into the model arrays.
void CommitModel(const ModelRuns& file, CharacterModel& model, AssetFaults& faults) {
  for (int l = 0; l < file.limbCount; ++l) {
    const LimbRuns& limb = file.limbs[l];
    ModelLimb& record = ModelLimbs[MODELLIMBCOUNT];
    record = ModelLimb{};
    record.firstVertex = MODELVERTEXCOUNT;
    record.vertexCount = limb.vertexCount;
    record.firstPolygon = MODELPOLYGONCOUNT;
    record.triangleCount = limb.triangleCount;
    record.polygonCount = limb.triangleCount + limb.quadCount;
    const s32 base = record.firstVertex;

    for (s32 i = 0; i < limb.vertexCount; ++i) {
      const ModelFileVertex fv =
          ModelFileVertex::Decode(limb.vertices + static_cast<std::size_t>(i) * ModelFileVertex::kBytes);
      TrackVertex& v = ModelVertices[MODELVERTEXCOUNT++];
      v = TrackVertex{};
      v.x = fv.x;
      v.y = fv.y;
      v.z = fv.z;
      v.r = ColourWord(fv.r);
      v.g = ColourWord(fv.g);
      v.b = ColourWord(fv.b);
    }
    for (s32 i = 0; i < limb.triangleCount; ++i) {
      const GeoTriangle t = GeoTriangle::Decode(limb.triangles + static_cast<std::size_t>(i) * GeoTriangle::kBytes);
      ModelPolygonPage[MODELPOLYGONCOUNT] = static_cast<u8>(t.page);
      TrackPolygon& p = ModelPolygons[MODELPOLYGONCOUNT++];
      ConvertTriangle(t, static_cast<u16>(base), p);
      KeepInVertexArray(p, faults);
      p.page = static_cast<u8>(t.page);
    }
    for (s32 i = 0; i < limb.quadCount; ++i) {
      const GeoQuad q = GeoQuad::Decode(limb.quads + static_cast<std::size_t>(i) * GeoQuad::kBytes);
      ModelPolygonPage[MODELPOLYGONCOUNT] = static_cast<u8>(q.page);
      TrackPolygon& p = ModelPolygons[MODELPOLYGONCOUNT++];
      ConvertQuad(q, static_cast<u16>(base), p);
      KeepInVertexArray(p, faults);
      p.page = static_cast<u8>(q.page);
    }
    ++MODELLIMBCOUNT;
    ++model.limbCount;
    model.vertexCount += record.vertexCount;
    model.polygonCount += record.polygonCount;
  }
}

// Starts model MODELCOUNT empty, or null when all records are taken.
CharacterModel* StartModel(AssetFaults& faults) {
  if (MODELCOUNT < 0 || MODELCOUNT >= CharacterModelMax) {
    faults.Report(kBadModel, "refused: no model record left");
    return nullptr;
  }
  CharacterModel& model = CharacterModels[MODELCOUNT];
  model.firstVertex = MODELVERTEXCOUNT;
  model.vertexCount = 0;
  model.firstPolygon = MODELPOLYGONCOUNT;
  model.polygonCount = 0;
  model.firstLimb = MODELLIMBCOUNT;
  model.limbCount = 0;
  return &model;
}

// Polygon `index` of a model, or null when the model has no such polygon.
TrackPolygon* ModelPolygon(int model, s32 index) {
  const CharacterModel& m = CharacterModels[model];
  if (index < 0 || index >= m.polygonCount) return nullptr;
  return &ModelPolygons[m.firstPolygon + index];
}

}  // namespace

void LoadModelFromBytes(const char* name, const u8* data, std::size_t size) {
  AssetFaults faults("LoadModel", name);
  CharacterModel* model = StartModel(faults);
  if (model == nullptr) return;
  ByteReader in(data, size);
  ModelRuns file;
  if (ParseModel(in, file, faults)) CommitModel(file, *model, faults);
  ++MODELCOUNT;
}

void LoadModel(const char* name) {
  AssetBytes bytes;
  const AssetRead read = ReadAssetFile(name, kModelMaxBytes, bytes);
  // A missing file is skipped: the model count stays, and the next file
  // takes this number.
  if (read == AssetRead::Missing) return;
  if (read == AssetRead::TooLong) {
    AssetFaults faults("LoadModel", name);
    faults.Report(kCapacity, "refused: exceeds capacity");
    if (StartModel(faults) != nullptr) ++MODELCOUNT;
    return;
  }
  LoadModelFromBytes(name, bytes.data(), bytes.size());
}

void LoadAnimationFromBytes(const char* name, s32 model, const u8* data, std::size_t size) {
  AssetFaults faults("LoadAnimation", name);
  if (model < 0 || model >= CharacterModelMax) {
    faults.Report(kBadModel, "refused: no such model");
    return;
  }
  ByteReader in(data, size);
  s32 ignored;
  if (!in.S32(ignored)) return;
  CharacterModel& m = CharacterModels[model];
  while (in.remaining() >= AnimFrameRecord::kBytes) {
    if (MODELFRAMECOUNT >= ModelFrameMax) {
      faults.Report(kCapacity, "exceeds capacity; the rest is not kept");
      return;
    }
    AnimFrameRecord r;
    r.Read(in);
    ModelFrames[MODELFRAMECOUNT++] = {r.tx, r.ty, r.tz, r.angleZ, r.angleY, r.angleX};
    ++m.frameCount;
  }
}

s32 ModelPoseCount(s32 model) {
  if (model < 0 || model >= CharacterModelMax) return 0;
  const CharacterModel& m = CharacterModels[model];
  const s32 loaded = std::clamp(MODELFRAMECOUNT, 0, ModelFrameMax);
  if (m.limbCount <= 0 || m.firstFrame < 0 || m.firstFrame > loaded || m.frameCount <= 0) return 0;
  return std::min(m.frameCount, loaded - m.firstFrame) / m.limbCount;
}

const ModelFrame* ModelPose(s32 model, s32 pose) {
  const s32 poses = ModelPoseCount(model);
  if (poses == 0) return nullptr;
  const CharacterModel& m = CharacterModels[model];
  return &ModelFrames[m.firstFrame + std::clamp(pose, 0, poses - 1) * m.limbCount];
}

void LoadAnimation(const char* name, s32 model) {
  AssetBytes bytes;
  if (ReadAssetFile(name, kAnimationMaxBytes, bytes) == AssetRead::Missing) return;
  LoadAnimationFromBytes(name, model, bytes.data(), bytes.size());
}

void LoadGouraudTableFromBytes(const char* name, CharacterModel* model, const u8* data, std::size_t size) {
  if (model == nullptr || model->vertexCount <= 0) return;
  AssetFaults faults("LoadGouraudTable", name);
  if (model->firstVertex < 0 || model->firstVertex > ModelVertexMax ||
      model->vertexCount > ModelVertexMax - model->firstVertex) {
    faults.Report(kBadModel, "refused: the model lies outside the model arrays");
    return;
  }
  const std::size_t want = static_cast<std::size_t>(model->vertexCount) * GouraudDirections * 3;
  if (size < want) faults.Report(kTruncated, "is truncated");
  const std::size_t colours = std::min(size, want) / 3;
  GouraudColour* __restrict out = ModelGouraud + static_cast<std::size_t>(model->firstVertex) * GouraudDirections;
  const u8* __restrict in = data;
  auto convert = [&](std::size_t i) {
    out[i] = {ColourWord(in[i * 3]), ColourWord(in[i * 3 + 1]), ColourWord(in[i * 3 + 2])};
  };
  // In blocks of a fixed size, which the compiler turns into vector code.
  constexpr std::size_t kBlock = 16;
  std::size_t i = 0;
  for (; i + kBlock <= colours; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) convert(i + k);
  }
  for (; i < colours; ++i) convert(i);
}

void LoadGouraudTable(const char* name, CharacterModel* model) {
  if (model == nullptr) return;
  AssetBytes bytes;
  const std::size_t want = static_cast<std::size_t>(std::max(model->vertexCount, 0)) * GouraudDirections * 3;
  if (ReadAssetFile(name, want, bytes) == AssetRead::Missing) return;
  LoadGouraudTableFromBytes(name, model, bytes.data(), bytes.size());
}

void LoadCharacterModels() {
  MODELCOUNT = 0;
  MODELVERTEXCOUNT = 0;
  MODELPOLYGONCOUNT = 0;
  // 0 at start-up; cleared here too so that a second load starts afresh.
  MODELLIMBCOUNT = 0;
  for (const CharacterFileNames& files : CharacterFiles) LoadModel(files.model);
  for (int m = 0; m < CharacterModelMax; ++m) {
    CharacterModels[m].radius = CharacterModelConstants[m].radius;
    CharacterModels[m].shadowSize = CharacterModelConstants[m].shadowSize;
    CharacterModels[m].limbLift = CharacterModelConstants[m].limbLift;
  }
  // Fixed corrections, each only where the model has the polygon.
  for (s32 i = 113; i <= 116; ++i) {
    if (ModelPolygon(3, i) != nullptr) ModelPolygonPage[CharacterModels[3].firstPolygon + i] = 1;
  }
  if (TrackPolygon* p = ModelPolygon(3, 34)) {
    p->uv[0] = {112 * 65536 - 1, 31 * 65536 - 1};
    p->uv[1] = {64 * 65536, 31 * 65536 - 1};
    p->uv[2] = {64 * 65536, 16 * 65536};
    p->uv[3] = {112 * 65536 - 1, 16 * 65536};
    p->flags = static_cast<u16>(p->flags | 4);
  }
  if (ModelPolygon(6, 0) != nullptr) ModelPolygonPage[CharacterModels[6].firstPolygon] = 1;
}

void LoadCharacterAnimations() {
  // 0 at start-up; cleared here too so that a second load starts afresh.
  MODELFRAMECOUNT = 0;
  for (int m = 0; m < CharacterModelMax; ++m) {
    CharacterModels[m].firstFrame = MODELFRAMECOUNT;
    CharacterModels[m].frameCount = 0;
    for (int n = 1; n <= CharacterFiles[m].animationCount; ++n) {
      LoadAnimation(AnimationFileName(m, n).c_str(), m);
    }
  }
}

void LoadCharacterGouraudTables() {
  DebugLog("LoadCharacterGouraudTables\n");
  for (int m = 0; m < CharacterModelMax; ++m) LoadGouraudTable(CharacterFiles[m].gouraud, &CharacterModels[m]);
}

void AssignCharacterPolygonPages() {
  const u8 page0 = static_cast<u8>(TPageRole[TPSLOT_PLAYER0]);
  const u8 page1 = static_cast<u8>(TPageRole[TPSLOT_PLAYER1]);
  const s32 first3 = CharacterModels[3].firstPolygon, first4 = CharacterModels[4].firstPolygon;
  const s32 first6 = CharacterModels[6].firstPolygon, first7 = CharacterModels[7].firstPolygon;
  const s32 first9 = CharacterModels[9].firstPolygon;
  const s32 count = std::clamp(MODELPOLYGONCOUNT, 0, ModelPolygonMax);
  for (s32 i = 0; i < count; ++i) {
    u8 page = ModelPolygonPage[i] != 0 ? page1 : page0;
    const bool swapped = (i > first3 && i < first4) || (i > first6 && i < first7) || i > first9;
    if (swapped) page = page == page0 ? page1 : page0;
    ModelPolygons[i].page = page;
  }
}

}  // namespace tarvex
