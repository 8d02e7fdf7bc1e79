// The character model, animation and gouraud-table loaders.
//
// A model file is checked whole before any of it is kept: limbs ended by the
// terminator, counts the file can hold, at most 18 limbs, polygon indices
// inside their limb, and room in the model arrays. A file that fails any of
// these (or is missing) leaves an empty model at its number, logged once.
#include "assets/character_models.h"

#include <algorithm>
#include <vector>

#include "assets/asset_files.h"
#include "assets/file_formats.h"
#include "assets/load_conversions.h"
#include "assets/model_constants.h"
#include "assets/texture_pages.h"
#include "shell/debug_log.h"
#include "shell/unbuilt.h"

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
  kMissing,
  kTruncated,
  kNegativeCount,
  kTooManyLimbs,
  kBadIndex,
  kCapacity,
  kBadModel,
};


template <class Record>
bool ReadRecords(ByteReader& in, s32 count, std::vector<Record>& out, AssetFaults& faults) {
  if (count < 0) {
    faults.Report(kNegativeCount, "refused: a negative count");
    return false;
  }
  if (ReadRecordArray(in, count, out)) return true;
  faults.Report(kTruncated, "refused: truncated");
  return false;
}

bool ReadCount(ByteReader& in, s32& count, AssetFaults& faults) {
  if (in.S32(count)) return true;
  faults.Report(kTruncated, "refused: truncated");
  return false;
}

// The whole file, or false (logged) when it cannot be kept.
bool ParseModel(ByteReader& in, ModelFile& model, AssetFaults& faults) {
  std::size_t vertices = 0, polygons = 0;
  for (;;) {
    s32 vertexCount;
    if (!in.S32(vertexCount)) {
      faults.Report(kTruncated, "refused: truncated");
      return false;
    }
    if (vertexCount == ModelFileTerminator) break;
    if (model.limbs.size() == static_cast<std::size_t>(ModelLimbsPerModel)) {
      faults.Report(kTooManyLimbs, "refused: more than 18 limbs");
      return false;
    }
    ModelFileLimb& limb = model.limbs.emplace_back();
    s32 count;
    if (!ReadRecords(in, vertexCount, limb.vertices, faults)) return false;
    if (!ReadCount(in, count, faults) || !ReadRecords(in, count, limb.triangles, faults)) return false;
    if (!ReadCount(in, count, faults) || !ReadRecords(in, count, limb.quads, faults)) return false;
    const u32 n = static_cast<u32>(vertexCount);
    for (const GeoTriangle& t : limb.triangles) {
      if (t.a >= n || t.b >= n || t.c >= n) {
        faults.Report(kBadIndex, "refused: a polygon with a vertex index out of range");
        return false;
      }
    }
    for (const GeoQuad& q : limb.quads) {
      if (q.a >= n || q.b >= n || q.c >= n || q.d >= n) {
        faults.Report(kBadIndex, "refused: a polygon with a vertex index out of range");
        return false;
      }
    }
    vertices += limb.vertices.size();
    polygons += limb.triangles.size() + limb.quads.size();
  }
  if (MODELLIMBCOUNT + model.limbs.size() > static_cast<std::size_t>(ModelLimbMax) ||
      MODELVERTEXCOUNT + vertices > static_cast<std::size_t>(ModelVertexMax) ||
      MODELPOLYGONCOUNT + polygons > static_cast<std::size_t>(ModelPolygonMax)) {
    faults.Report(kCapacity, "refused: exceeds capacity");
    return false;
  }
  return true;
}

void CommitModel(const ModelFile& file, CharacterModel& model) {
  for (const ModelFileLimb& limb : file.limbs) {
    ModelLimb& record = ModelLimbs[MODELLIMBCOUNT];
    record = ModelLimb{};
    record.firstVertex = MODELVERTEXCOUNT;
    record.vertexCount = static_cast<s32>(limb.vertices.size());
    record.firstPolygon = MODELPOLYGONCOUNT;
    record.triangleCount = static_cast<s32>(limb.triangles.size());
    record.polygonCount = static_cast<s32>(limb.triangles.size() + limb.quads.size());
    const s32 base = record.firstVertex;

    for (const ModelFileVertex& fv : limb.vertices) {
      TrackVertex& v = ModelVertices[MODELVERTEXCOUNT++];
      v = TrackVertex{};
      v.x = fv.x;
      v.y = fv.y;
      v.z = fv.z;
      v.r = ColourWord(fv.r);
      v.g = ColourWord(fv.g);
      v.b = ColourWord(fv.b);
    }
    for (const GeoTriangle& t : limb.triangles) {
      ModelPolygonPage[MODELPOLYGONCOUNT] = static_cast<u8>(t.page);
      TrackPolygon& p = ModelPolygons[MODELPOLYGONCOUNT++];
      ConvertTriangle(t, static_cast<u16>(base), p);
      p.page = static_cast<u8>(t.page);
    }
    for (const GeoQuad& q : limb.quads) {
      ModelPolygonPage[MODELPOLYGONCOUNT] = static_cast<u8>(q.page);
      TrackPolygon& p = ModelPolygons[MODELPOLYGONCOUNT++];
      ConvertQuad(q, static_cast<u16>(base), p);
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
  ModelFile file;
  if (ParseModel(in, file, faults)) CommitModel(file, *model);
  ++MODELCOUNT;
}

void LoadModel(const char* name) {
  std::vector<u8> bytes;
  const AssetRead read = ReadAssetFile(name, kModelMaxBytes, bytes);
  if (read == AssetRead::Missing) {
    AssetFaults faults("LoadModel", name);
    faults.Report(kMissing, "missing");
    if (StartModel(faults) != nullptr) ++MODELCOUNT;
    return;
  }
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

void LoadAnimation(const char* name, s32 model) {
  std::vector<u8> bytes;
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
  GouraudColour* out = ModelGouraud + static_cast<std::size_t>(model->firstVertex) * GouraudDirections;
  for (std::size_t i = 0; i < colours; ++i) {
    out[i] = {ColourWord(data[i * 3]), ColourWord(data[i * 3 + 1]), ColourWord(data[i * 3 + 2])};
  }
}

void LoadGouraudTable(const char* name, CharacterModel* model) {
  if (model == nullptr) return;
  std::vector<u8> bytes;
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

void TintCharacterGouraudTables(s32 r, s32 g, s32 b) {
  Unbuilt("TintCharacterGouraudTables", {r, g, b});
}

}  // namespace tarvex
