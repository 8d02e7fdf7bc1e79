// The geometry loader and the raw course-block loaders.
//
// A file is read from a byte buffer that every read is bounded by, and a
// record is committed to the arrays only when it is whole and fits. A
// negative count reads no records and the file goes on; a vertex index is
// stored as the file gives it (it may name another object's vertices) unless
// it lies past the vertex array; a page number past the pages in use draws
// page 0. Each kind of damage is logged once per file ("<loader>: <file>
// <what>").
#include "assets/track.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "assets/asset_files.h"
#include "assets/load_conversions.h"
#include "assets/moving_objects.h"
#include "assets/playfield_data.h"
#include "display/framework.h"
#include "base/play_state.h"
#include "base/debug_log.h"
#include "base/tables.h"

namespace tarvex {

TrackObject* VisObj = nullptr;
TrackVertex* TrackVertices = nullptr;
TrackPolygon* TrackPolygons = nullptr;
TrackPoint* TrackPoints = nullptr;
TrackPathPoint* TrackPathBlock = nullptr;

s32 VisObjCount = 0;
s32 TrackVertexCount = 0;
s32 TrackPolygonCount = 0;
s32 TrackPointCount = 0;
TrackPathPoint* PathList[PathListCount];
s32 PathCount[PathListCount];
s32 TrackPathLength = 0;

u8 VisibilityRows[VisibilityRowMax * GeoVisibilityRowBytes];
u8 TerrainData[TerrainDataBytes];
std::string TerrainFileName;
AssetRead TerrainFileRead = AssetRead::Missing;
s32 TerrainDataLength = 0;

AILineRecord AILine[AILineCount];
AISectionRecord AISections[AISectionCount];
u8 AIBlock[AIBlockBytes];
u8 AICellGrid[AICellGridBytes];
u8 AITail[AITailCapacity];

namespace {

// Far above any real course; a longer file is read no further.
constexpr std::size_t kGeometryMaxBytes = std::size_t{64} << 20;

enum TrackFault {
  kTrackTruncated,
  kTrackCapacity,
  kTrackBadIndex,
  kTrackBadPage,
  kTooLong,
  kNoArrays,
  kBadSection,
  kBadRoute,
  kBadTile,
};

s32 Negate(s32 v) { return WrapSub(0, v); }

// A count of records; a negative one counts no record.
bool ReadTrackCount(ByteReader& in, s32& count, AssetFaults& faults) {
  if (!in.S32(count)) {
    faults.Report(kTrackTruncated, "is truncated");
    return false;
  }
  if (count < 0) count = 0;
  return true;
}

// A counted run of records in the file: the count and where the records
// start, found whole with one check of the count against the bytes left.
struct RecordRun {
  s32 count = 0;
  const u8* at = nullptr;
};

template <class Record>
bool ReadRun(ByteReader& in, RecordRun& run, AssetFaults& faults) {
  if (!ReadTrackCount(in, run.count, faults)) return false;
  if (static_cast<u64>(run.count) * Record::kBytes > in.remaining() ||
      !in.Take(static_cast<std::size_t>(run.count) * Record::kBytes, run.at)) {
    faults.Report(kTrackTruncated, "is truncated");
    return false;
  }
  return true;
}

// Each section and object is found whole in the file first (its counted
// runs and its points), then, when it fits the arrays, decoded from the
// file's bytes straight into them.
class GeometryLoader {
 public:
  GeometryLoader(const char* name, const u8* data, std::size_t size)
      : in_(data, size), faults_("LoadTrack3", name) {}

  void Run() {
    pageLimit_ = UsesSoftwareRenderer() ? 32 : 52;
    emerald_ = Course == COURSE_EMERALD;
    if (!ReadVisibilityRows()) return FinishPaths(false);
    s32 sections;
    if (!ReadTrackCount(in_, sections, faults_)) return FinishPaths(false);
    for (s32 i = 0; i < sections; ++i) {
      if (!ReadSection()) return FinishPaths(false);
    }
    s32 objects;
    if (!ReadTrackCount(in_, objects, faults_)) return FinishPaths(false);
    for (s32 i = 0; i < objects; ++i) {
      if (!ReadObject()) return FinishPaths(false);
    }
    FinishPaths(true);
  }

 private:
  bool ReadVisibilityRows() {
    s32 rows;
    if (!ReadTrackCount(in_, rows, faults_)) return false;
    if (static_cast<u64>(rows) * GeoVisibilityRowBytes > in_.remaining()) {
      faults_.Report(kTrackTruncated, "is truncated");
      return false;
    }
    const s32 kept = std::min(rows, VisibilityRowMax);
    if (kept < rows) faults_.Report(kTrackCapacity, "exceeds capacity");
    in_.Bytes(VisibilityRows, static_cast<std::size_t>(kept) * GeoVisibilityRowBytes);
    in_.Skip(static_cast<std::size_t>(rows - kept) * GeoVisibilityRowBytes);
    return true;
  }

  // Whether one more record of these sizes fits; once one does not, no
  // later section or object is kept either, so the kept ones keep their
  // numbers.
  bool Fits(std::size_t vertices, std::size_t polygons, std::size_t points) {
    if (!full_ && VisObjCount < VisObjMax &&
        TrackVertexCount + vertices <= static_cast<std::size_t>(TrackVertexMax) &&
        TrackPolygonCount + polygons <= static_cast<std::size_t>(TrackPolygonMax) &&
        TrackPointCount + points <= static_cast<std::size_t>(TrackPointMax)) {
      return true;
    }
    full_ = true;
    faults_.Report(kTrackCapacity, "exceeds capacity");
    return false;
  }

  // The vertex array holds TrackVertexMax records: an index past it (only
  // a damaged file gives one) names vertex 0.
  void KeepInVertexArray(TrackPolygon& p) {
    for (u16& index : p.vertex) {
      if (index < TrackVertexMax) continue;
      faults_.Report(kTrackBadIndex, "holds a polygon with a vertex index out of range");
      index = 0;
    }
  }

  u8 Page(u16 word) {
    const u8 page = static_cast<u8>(word);
    if (page < pageLimit_) return page;
    faults_.Report(kTrackBadPage, "names a texture page out of range");
    return 0;
  }

  // A vertex at (x, y, z) with the file's colour, or on the emerald
  // course three random channels drawn in the order r, g, b. (Written in
  // place: a record built aside and copied costs a stall per field.)
  void SetVertex(TrackVertex& v, s32 x, s32 y, s32 z, s32 r, s32 g, s32 b) const {
    v = TrackVertex{};
    v.x = x;
    v.y = y;
    v.z = z;
    if (emerald_) {
      v.r = rand() * 64 + 32;
      v.g = rand() * 64 + 32;
      v.b = rand() * 64 + 32;
    } else {
      v.r = ColourWord(r);
      v.g = ColourWord(g);
      v.b = ColourWord(b);
    }
  }

  bool ReadSection() {
    const u8* headBytes = nullptr;
    if (!in_.Take(GeoSectionHead::kBytes, headBytes)) {
      faults_.Report(kTrackTruncated, "is truncated");
      return false;
    }
    const GeoSectionHead head = GeoSectionHead::Decode(headBytes);
    RecordRun vertices, quads;
    if (!ReadRun<GeoSectionVertex>(in_, vertices, faults_) || !ReadRun<GeoSectionQuad>(in_, quads, faults_)) {
      return false;
    }
    // Points (a tag and x, y, z) until a tag of -1.
    const u8* points = nullptr;
    std::size_t pointCount = 0;
    for (;;) {
      const u8* tag = nullptr;
      if (!in_.Take(4, tag)) {
        faults_.Report(kTrackTruncated, "is truncated");
        return false;
      }
      if (pointCount == 0) points = tag;
      if (LoadS32(tag) == GeoPointTerminator) break;
      if (!in_.Skip(GeoPoint::kBytes - 4)) {
        faults_.Report(kTrackTruncated, "is truncated");
        return false;
      }
      ++pointCount;
    }
    const std::size_t vertexCount = static_cast<std::size_t>(vertices.count);
    if (!Fits(vertexCount, static_cast<std::size_t>(quads.count), pointCount)) return true;

    TrackObject& object = VisObj[VisObjCount++];
    object = TrackObject{};
    object.x = head.x;
    object.y = head.y;
    object.z = Negate(head.z);
    object.radius = static_cast<s16>(head.radius);
    object.type = 0;
    object.firstVertex = static_cast<u16>(TrackVertexCount);
    object.vertexCount = static_cast<u16>(vertexCount);
    object.firstPolygon = static_cast<u16>(TrackPolygonCount);
    object.firstPoint = static_cast<u16>(TrackPointCount);
    object.pointCount = static_cast<u16>(pointCount);

    const s32 objectZ = object.z;
    TrackVertex* v = TrackVertices + TrackVertexCount;
    for (std::size_t i = 0; i < vertexCount; ++i) {
      const GeoSectionVertex fv = GeoSectionVertex::Decode(vertices.at + i * GeoSectionVertex::kBytes);
      SetVertex(v[i], WrapAdd(head.x, fv.dx), WrapAdd(head.y, fv.dy), WrapSub(objectZ, fv.dz), fv.r, fv.g, fv.b);
    }
    TrackVertexCount += static_cast<s32>(vertexCount);
    const u16 base = object.firstVertex;
    TrackPolygon* const polygons = TrackPolygons + TrackPolygonCount;
    std::size_t made = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(quads.count); ++j) {
      // A strip longer than its vertex pairs goes on into the vertices that
      // follow the section's own.
      const GeoSectionQuad q = GeoSectionQuad::Decode(quads.at + j * GeoSectionQuad::kBytes);
      TrackPolygon& p = polygons[made++];
      p = TrackPolygon{};
      p.vertex[0] = static_cast<u16>(base + 2 * j);
      p.vertex[1] = static_cast<u16>(base + 2 * j + 1);
      p.vertex[2] = static_cast<u16>(base + 2 * j + 3);
      p.vertex[3] = static_cast<u16>(base + 2 * j + 2);
      KeepInVertexArray(p);
      static constexpr int kCornerOfPair[4] = {0, 3, 2, 1};
      for (int k = 0; k < 4; ++k) {
        p.uv[kCornerOfPair[k]] = {TexelWord(q.uv[2 * k]), TexelWord(q.uv[2 * k + 1])};
      }
      p.page = Page(q.page);
      p.texAnim = -1;
      p.flags = static_cast<u16>(q.flags << 1 | 1);
    }
    TrackPolygonCount += static_cast<s32>(made);
    object.polygonCount = static_cast<u16>(made);
    TrackPoint* point = TrackPoints + TrackPointCount;
    for (std::size_t i = 0; i < pointCount; ++i, ++point) {
      const u8* fp = points + i * GeoPoint::kBytes;
      point->x = LoadS32(fp + 4);
      point->y = LoadS32(fp + 8);
      point->z = Negate(LoadS32(fp + 12));
    }
    TrackPointCount += static_cast<s32>(pointCount);
    return true;
  }

  bool ReadObject() {
    const u8* headBytes = nullptr;
    if (!in_.Take(GeoObjectHead::kBytes, headBytes)) {
      faults_.Report(kTrackTruncated, "is truncated");
      return false;
    }
    const GeoObjectHead head = GeoObjectHead::Decode(headBytes);
    RecordRun triangles, quads, vertices;
    if (!ReadRun<GeoTriangle>(in_, triangles, faults_) || !ReadRun<GeoQuad>(in_, quads, faults_) ||
        !ReadRun<GeoObjectVertex>(in_, vertices, faults_)) {
      return false;
    }
    const std::size_t vertexCount = static_cast<std::size_t>(vertices.count);
    if (!Fits(vertexCount, static_cast<std::size_t>(triangles.count) + static_cast<std::size_t>(quads.count), 0)) {
      return true;
    }

    TrackObject& object = VisObj[VisObjCount++];
    object = TrackObject{};
    object.x = head.x;
    object.y = head.y;
    object.z = Negate(head.z);
    object.radius = static_cast<s16>(head.radius);
    object.pivotX = head.pivotX;
    object.pivotY = head.pivotY;
    object.pivotZ = Negate(head.pivotZ);
    object.rotX = head.rotX;
    object.rotY = head.rotY;
    object.rotZ = head.rotZ;
    object.type = 1;
    object.firstVertex = static_cast<u16>(TrackVertexCount);
    object.vertexCount = static_cast<u16>(vertexCount);
    object.firstPolygon = static_cast<u16>(TrackPolygonCount);

    const u16 base = object.firstVertex;
    TrackPolygon* const polygons = TrackPolygons + TrackPolygonCount;
    std::size_t made = 0;
    for (s32 i = 0; i < triangles.count; ++i) {
      const GeoTriangle t = GeoTriangle::Decode(triangles.at + static_cast<std::size_t>(i) * GeoTriangle::kBytes);
      TrackPolygon& p = polygons[made++];
      p = TrackPolygon{};
      ConvertTriangle(t, base, p);
      KeepInVertexArray(p);
      p.page = Page(t.page);
      p.texAnim = -1;
    }
    for (s32 i = 0; i < quads.count; ++i) {
      const GeoQuad q = GeoQuad::Decode(quads.at + static_cast<std::size_t>(i) * GeoQuad::kBytes);
      TrackPolygon& p = polygons[made++];
      p = TrackPolygon{};
      ConvertQuad(q, base, p);
      KeepInVertexArray(p);
      p.page = Page(q.page);
      p.texAnim = -1;
    }
    TrackPolygonCount += static_cast<s32>(made);
    object.polygonCount = static_cast<u16>(made);
    TrackVertex* v = TrackVertices + TrackVertexCount;
    for (std::size_t i = 0; i < vertexCount; ++i) {
      const GeoObjectVertex fv = GeoObjectVertex::Decode(vertices.at + i * GeoObjectVertex::kBytes);
      SetVertex(v[i], fv.x, fv.y, -static_cast<s32>(fv.z), fv.r, fv.g, fv.b);
    }
    TrackVertexCount += static_cast<s32>(vertexCount);
    return true;
  }

  // Reads the seven path lists when reachable (read), else leaves them
  // empty; the lists keep the points that fit and are whole.
  void FinishPaths(bool read) {
    s32 used = 0;
    bool reading = read;
    for (int n = 0; n < PathListCount; ++n) {
      PathList[n] = TrackPathBlock + used;
      PathCount[n] = 0;
      if (!reading) continue;
      s32 count;
      if (!ReadTrackCount(in_, count, faults_)) {
        reading = false;
        continue;
      }
      const std::size_t size = n == 6 ? GeoPathPoint16::kBytes : GeoPathPoint::kBytes;
      s64 kept = count;
      if (static_cast<u64>(count) * size > in_.remaining()) {
        faults_.Report(kTrackTruncated, "is truncated");
        kept = static_cast<s64>(in_.remaining() / size);
        reading = false;
      }
      if (kept > TrackPathPointMax - used) {
        faults_.Report(kTrackCapacity, "exceeds capacity");
        kept = TrackPathPointMax - used;
      }
      const u8* at = nullptr;
      in_.Take(static_cast<std::size_t>(kept) * size, at);
      TrackPathPoint* p = TrackPathBlock + used;
      for (s64 i = 0; i < kept; ++i, at += size) {
        if (n == 6) {
          const GeoPathPoint16 fp = GeoPathPoint16::Decode(at);
          p[i] = {fp.x, -static_cast<s32>(fp.y), fp.z};
        } else {
          const GeoPathPoint fp = GeoPathPoint::Decode(at);
          p[i] = {fp.x, fp.y, Negate(fp.z)};
          if (n == 2) p[i] = {p[i].x >> 12, p[i].y >> 12, p[i].z >> 12};
        }
      }
      if (reading) in_.Skip(static_cast<std::size_t>(count - kept) * size);
      PathCount[n] = static_cast<s32>(kept);
      used += static_cast<s32>(kept);
    }
    TrackPathLength = PathCount[3];
  }

  ByteReader in_;
  AssetFaults faults_;
  int pageLimit_ = 52;
  bool emerald_ = false;
  bool full_ = false;
};

// How far loads have filled the track arrays: past that they are still as
// allocated (value-initialised, all zero), so clearing them before a load
// need only reach that far. Arrays of another allocation than the one noted
// are cleared whole.
using TrackArrayIds = std::array<const void*, 5>;
TrackArrayIds CurrentTrackArrays() { return {VisObj, TrackVertices, TrackPolygons, TrackPoints, TrackPathBlock}; }

struct FilledTrackArrays {
  TrackArrayIds arrays{};
  s32 objects = 0, vertices = 0, polygons = 0, points = 0, pathPoints = 0;
};
FilledTrackArrays Filled;

template <class Record>
void ClearRecords(Record* records, s32 count) {
  std::memset(static_cast<void*>(records), 0, static_cast<std::size_t>(count) * sizeof(Record));
}

void ClearFilledTrackArrays() {
  if (Filled.arrays != CurrentTrackArrays()) {
    Filled = {};
    Filled.objects = VisObjMax;
    Filled.vertices = TrackVertexMax;
    Filled.polygons = TrackPolygonMax;
    Filled.points = TrackPointMax;
    Filled.pathPoints = TrackPathPointMax;
  }
  ClearRecords(VisObj, Filled.objects);
  ClearRecords(TrackVertices, Filled.vertices);
  ClearRecords(TrackPolygons, Filled.polygons);
  ClearRecords(TrackPoints, Filled.points);
  ClearRecords(TrackPathBlock, Filled.pathPoints);
  std::memset(VisibilityRows, 0, sizeof VisibilityRows);
}

void NoteFilledTrackArrays() {
  Filled.arrays = CurrentTrackArrays();
  Filled.objects = VisObjCount;
  Filled.vertices = TrackVertexCount;
  Filled.polygons = TrackPolygonCount;
  Filled.points = TrackPointCount;
  Filled.pathPoints = 0;
  for (s32 n : PathCount) Filled.pathPoints += n;
}

bool TrackArraysExist() {
  return VisObj != nullptr && TrackVertices != nullptr && TrackPolygons != nullptr &&
         TrackPoints != nullptr && TrackPathBlock != nullptr;
}

}  // namespace

void LoadTrack3FromBytes(const char* name, const u8* data, std::size_t size) {
  VisObjCount = 0;
  TrackVertexCount = 0;
  TrackPolygonCount = 0;
  TrackPointCount = 0;
  if (!TrackArraysExist()) {
    AssetFaults("LoadTrack3", name).Report(kNoArrays, "not loaded: no track arrays");
    return;
  }
  // Nothing of the previous course or scene stays past what this file fills.
  ClearFilledTrackArrays();
  GeometryLoader(name, data, size).Run();
  NoteFilledTrackArrays();
}

void LoadTrack3(const char* name) {
  DebugLog("LoadTrack3(%s)\n", name);
  VisObjCount = 0;
  TrackVertexCount = 0;
  TrackPolygonCount = 0;
  TrackPointCount = 0;
  AssetBytes bytes;
  const AssetRead read = ReadAssetFile(name, kGeometryMaxBytes, bytes);
  if (read == AssetRead::Missing) return;
  if (read == AssetRead::TooLong) AssetFaults("LoadTrack3", name).Report(kTooLong, "is too long");
  LoadTrack3FromBytes(name, bytes.data(), bytes.size());
}

void UpdateObjectVertices() {
  DebugLog("UpdateObjectVertices\n");
  if (!TrackArraysExist()) return;
  const s32 count = std::min(VisObjCount, VisObjMax);
  for (s32 i = 0; i < count; ++i) {
    TrackObject& object = VisObj[i];
    if (object.type == 0) continue;
    if (IsMovingObject(Course, i)) {
      object.type = 2;
      continue;
    }
    if (Course == COURSE_RUIN && (i == 797 || i == 1006)) object.rotY = static_cast<s16>((object.rotY - 512) & 4095);
    const s32 last = std::min<s32>(object.firstVertex + object.vertexCount, TrackVertexCount);
    for (s32 v = object.firstVertex; v < last; ++v) {
      TrackVertex& vertex = TrackVertices[v];
      vertex.x = WrapAdd(vertex.x, object.pivotX);
      vertex.y = WrapAdd(vertex.y, object.pivotY);
      vertex.z = WrapAdd(vertex.z, object.pivotZ);
    }
  }
}

// The file's bytes over the start of the block; the rest of the block keeps
// the previous course's bytes.
void LoadTerrainFromBytes(const char* name, const u8* data, std::size_t size) {
  TerrainFileName = name != nullptr ? name : "";
  TerrainDataLength = 0;
  if (size > TerrainDataBytes) {
    TerrainFileRead = AssetRead::TooLong;
    return;
  }
  TerrainFileRead = AssetRead::Read;
  if (size != 0) std::memcpy(TerrainData, data, size);
  TerrainDataLength = static_cast<s32>(size);
}

void LoadTerrain(const char* name) {
  DebugLog("LoadTerrain\n");
  std::vector<u8> bytes;
  const AssetRead read = ReadAssetFile(name, TerrainDataBytes, bytes);
  if (read == AssetRead::Read) return LoadTerrainFromBytes(name, bytes.data(), bytes.size());
  // A missing or too long file leaves the block as it was.
  TerrainFileName = name != nullptr ? name : "";
  TerrainDataLength = 0;
  TerrainFileRead = read;
}

void LoadAIFromBytes(const char* name, const u8* data, std::size_t size) {
  AssetFaults faults("LoadAI", name);
  // A short file fills the tables as far as it goes; the rest keeps the
  // previous course's.
  ByteReader in(data, size);
  bool whole = true;
  for (AILineRecord& r : AILine) {
    if (!(whole = r.Read(in))) break;
  }
  for (int i = 0; whole && i < AISectionCount; ++i) whole = AISections[i].Read(in);
  if (whole) whole = in.Bytes(AIBlock, AIBlockBytes);
  if (whole) whole = in.Bytes(AICellGrid, AICellGridBytes);
  if (whole) whole = in.Bytes(AITail, std::min(AITailBytesForCourse(Course), AITailCapacity));
  if (!whole) faults.Report(kTrackTruncated, "is truncated");

  // The computer drivers index AILine, AISections and AITail with these.
  for (AISectionRecord& s : AISections) {
    if (s.count < 0 || s.first < 0 || s.first > AILineCount || s.count > AILineCount - s.first) {
      faults.Report(kBadSection, "holds a section past the path records");
      if (s.first < 0 || s.first > AILineCount) s.first = 0;
      s.count = std::clamp(s.count, 0, AILineCount - s.first);
    }
  }
  constexpr s32 kTailRows = static_cast<s32>(AITailCapacity / AITailRowBytes);
  for (AILineRecord& r : AILine) {
    const s32 alt = r.altRoute < 0 ? -static_cast<s32>(r.altRoute) : r.altRoute;
    if (alt != 0 && (alt - 1 < 1 || alt - 1 >= AISectionCount || alt - 1 > kTailRows)) {
      faults.Report(kBadRoute, "holds a route past the section tables");
      r.altRoute = 0;
    }
    const s32 branch = r.branch < 0 ? -static_cast<s32>(r.branch) : r.branch;
    if (branch != 0 && branch - 1 >= AISectionCount) {
      faults.Report(kBadRoute, "holds a route past the section tables");
      r.branch = 0;
    }
  }
}

void LoadAI(const char* name) {
  DebugLog("LoadAI\n");
  AssetBytes bytes;
  if (ReadAssetFile(name, AIFixedBytes + AITailCapacity, bytes) == AssetRead::Missing) return;
  LoadAIFromBytes(name, bytes.data(), bytes.size());
}

void LoadMapFromBytes(const char* name, const u8* data, std::size_t size) {
  AssetFaults faults("LoadMap", name);
  const std::size_t n = std::min(size, CourseMapBytes);
  if (n < CourseMapBytes) faults.Report(kTrackTruncated, "is truncated");
  // Usually every tile number is in range and the map is copied whole (the
  // scan goes in blocks of a fixed size, which the compiler turns into
  // vector code).
  u8 highest = 0;
  constexpr std::size_t kBlock = 64;
  std::size_t at = 0;
  for (; at + kBlock <= n; at += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) highest = std::max(highest, data[at + k]);
  }
  for (; at < n; ++at) highest = std::max(highest, data[at]);
  if (highest < PlayfieldTileCount) {
    if (n != 0) std::memcpy(CourseMap, data, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    u8 tile = data[i];
    if (tile >= PlayfieldTileCount) {
      faults.Report(kBadTile, "holds tile numbers past the tile picture");
      tile = 0;
    }
    CourseMap[i] = tile;
  }
}

void LoadMap(const char* name) {
  AssetBytes bytes;
  if (ReadAssetFile(name, CourseMapBytes, bytes) == AssetRead::Missing) return;
  LoadMapFromBytes(name, bytes.data(), bytes.size());
}

}  // namespace tarvex
