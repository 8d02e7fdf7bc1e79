// The collision block: its checks and set-up after loading, the empty
// terrain, and the floor queries.
#include "race/ground/terrain.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "assets/track.h"
#include "base/debug_log.h"

namespace tarvex {

namespace {

// Until a course is set up the block is an empty terrain of its own: a grid
// whose cells all start at the one list entry -1.
constexpr std::size_t kStartListAt = CollCellGrid::kBytes;
// All bytes are zero but the first two after the grid, so each grid cell reads as list start 0 and
// that one entry reads as 0xFFFF. Queries made before a course is set up therefore have a list to
// read and find no floor.
constexpr std::array<u8, kStartListAt + 4> MakeStartBlock() {
  std::array<u8, kStartListAt + 4> b{};
  b[kStartListAt] = 0xFF;
  b[kStartListAt + 1] = 0xFF;
  return b;
}
// Not const, because the block pointers below are plain u8* through which masks and states are
// written. Its constant initializer means the pointers refer to finished bytes from program start.
std::array<u8, kStartListAt + 4> StartBlock = MakeStartBlock();

}  // namespace

// The record arrays may share the grid's bytes here because their counts below are 0, so no index
// into them is valid. Only CollGrid and CollLists point at meaningful data.
u8* CollVertices = StartBlock.data();
u8* CollEdges = StartBlock.data();
u8* CollFloors = StartBlock.data();
u8* CollWalls = StartBlock.data();
u8* CollWallPoints = StartBlock.data();
u8* PathSections = StartBlock.data();
u8* PathProfiles = StartBlock.data();
u8* CollGrid = StartBlock.data();
u8* CollLists = StartBlock.data() + kStartListAt;
// One past the end of StartBlock, which is fine as long as CollSwitchCount is 0 and nothing is
// read through it.
u8* CollSwitches = StartBlock.data() + kStartListAt + 4;

s32 CollVertexCount = 0;
s32 CollEdgeCount = 0;
s32 CollFloorCount = 0;
s32 CollWallCount = 0;
s32 CollWallPointCount = 0;
s32 PathSectionCount = 0;
s32 PathProfileCount = 0;
s32 CollListLength = 1;
s32 CollSwitchCount = 0;
s32 GridOriginX = -16384, GridOriginZ = -16384;
// Must not be 0 even before a course is loaded, since the cell lookups divide by these.
s32 GridCellX = 1024, GridCellZ = 1024;

// InsideFloor writes these three on each hit and leaves them alone on a miss. GetFloorHeightAt and
// FindGroundPolygon go through it too, so after those calls they describe the last floor that
// contained the point, which need not be the one whose height was returned.
s32 HitFloor = 0;
s32 HitFloorQuad = 0;
s32 HitFloorLevel = 0;
s32 FoundFloor = 0;
s32 FoundFloorQuad = 0;

namespace {

// World positions are 20.12 in 32 bits: whole units from -524288 to 524287.
constexpr s64 kWorldMin = -(s64{1} << 19);
// Exclusive: 524288 * 4096 is 2^31, one more than an s32 holds, so a grid may end exactly here but
// not beyond.
constexpr s64 kWorldEnd = s64{1} << 19;

const u8* ArrayAt(const u8* data, const TerrainHeader& h, TerrainArray a) { return data + h.Offset(a); }

// Walks the arrays in TerrainArray order with a running end, so one pass proves both order and
// bounds. An array ending at byte 124 makes 124 the lowest offset allowed for the next; gaps pass,
// and an empty array may share its offset with its successor. The returned text completes the log
// line after the file name.
const char* CheckHeader(const TerrainHeader& h, std::size_t size) {
  for (s32 c : h.counts) {
    if (c < 0) return "holds a negative count";
  }
  // Starting past the header keeps the first array from overlapping it. The 64-bit sum keeps a
  // huge count from wrapping round to a small end.
  u64 end = TerrainHeader::kBytes;
  for (int i = 0; i < TerrainArrayCount; ++i) {
    const TerrainArray a = static_cast<TerrainArray>(i);
    const u64 offset = h.Offset(a);
    if (offset % 4 != 0) return "holds an array offset that is not a multiple of 4";
    if (offset < end) return "holds arrays that overlap or are out of order";
    end = offset + static_cast<u64>(h.Count(a)) * TerrainHeader::RecordBytes(a);
    if (end > size) return "holds an array that runs past the end of the file";
  }
  if (h.gridCellX <= 0 || h.gridCellZ <= 0) return "holds a cell size below 1";
  // Summed in 64 bits because origin plus side times cell size can exceed 32. The limit also lets
  // GetGroundHeightAtPoint turn any unit inside the grid into 20.12 without overflow.
  const s64 endX = h.gridOriginX + s64{CollGridSide} * h.gridCellX;
  const s64 endZ = h.gridOriginZ + s64{CollGridSide} * h.gridCellZ;
  if (h.gridOriginX < kWorldMin || h.gridOriginZ < kWorldMin || endX > kWorldEnd || endZ > kWorldEnd) {
    return "holds a grid outside the range of world positions";
  }
  return nullptr;
}

const char* CheckFloors(const u8* data, const TerrainHeader& h) {
  const s32 vertices = h.Count(TerrainArray::Vertices);
  const s32 quads = h.Count(TerrainArray::FloorQuads);
  const u8* quadBytes = ArrayAt(data, h, TerrainArray::FloorQuads);
  for (s32 i = 0; i < quads; ++i) {
    const FloorQuad q = FloorQuad::Decode(quadBytes + i * FloorQuad::kBytes);
    for (u16 offset : q.q) {
      // Quads name vertices by byte offset, not index, and CollVertexAtOffset adds that offset
      // unchecked. It must therefore fall on a record boundary as well as inside the array.
      if (offset % CollVertex::kBytes != 0 || offset / CollVertex::kBytes >= static_cast<u32>(vertices)) {
        return "holds a floor quad with a vertex offset out of range";
      }
    }
  }
  const s32 floors = h.Count(TerrainArray::Floors);
  const u8* floorBytes = ArrayAt(data, h, TerrainArray::Floors);
  for (s32 i = 0; i < floors; ++i) {
    const CollFloor f = CollFloor::Decode(floorBytes + i * CollFloor::kBytes);
    // A floor needs at least one quad because InsideFloor reads the first and the last without
    // looking at the count.
    if (f.firstQuad < 0 || f.quadCount < 1 || f.firstQuad + f.quadCount > quads) {
      return "holds a floor with quads out of range";
    }
  }
  return nullptr;
}

const char* CheckWalls(const u8* data, const TerrainHeader& h) {
  const s32 points = h.Count(TerrainArray::WallPoints);
  const s32 walls = h.Count(TerrainArray::Walls);
  const u8* wallBytes = ArrayAt(data, h, TerrainArray::Walls);
  for (s32 i = 0; i < walls; ++i) {
    const CollWall w = CollWall::Decode(wallBytes + i * CollWall::kBytes);
    if (w.firstPoint < 0 || w.firstPoint + w.pointCount > points) return "holds a wall with points out of range";
  }
  const s32 switches = h.Count(TerrainArray::Switches);
  const u8* switchBytes = ArrayAt(data, h, TerrainArray::Switches);
  for (s32 i = 0; i < switches; ++i) {
    const CollSwitch s = CollSwitch::Decode(switchBytes + i * CollSwitch::kBytes);
    // wallB may be -1 for no second wall, while wallA has to name one.
    if (s.wallA < 0 || s.wallA >= walls || s.wallB < -1 || s.wallB >= walls) {
      return "holds a switch naming a wall out of range";
    }
  }
  return nullptr;
}

// Only the rows a section names are checked: its entry floors are only
// compared with found floors, its heading is masked to a turn wherever it
// is used, and the movement step skips every division by a zero length,
// width or normal, so none of those values keeps a course from its floors.
const char* CheckChannels(const u8* data, const TerrainHeader& h) {
  const s32 rows = h.Count(TerrainArray::Rows);
  const s32 sections = h.Count(TerrainArray::Sections);
  const u8* sectionBytes = ArrayAt(data, h, TerrainArray::Sections);
  for (s32 i = 0; i < sections; ++i) {
    const ChannelSection s = ChannelSection::Decode(sectionBytes + i * ChannelSection::kBytes);
    if (s.firstRow < 0 || s.rowCount < 1 || s.firstRow + s.rowCount > rows) {
      return "holds a channel section with rows out of range";
    }
  }
  return nullptr;
}

const char* CheckCells(const u8* data, const TerrainHeader& h) {
  const s32 length = h.Count(TerrainArray::Lists);
  const s32 floors = h.Count(TerrainArray::Floors);
  const s32 walls = h.Count(TerrainArray::Walls);
  const u8* lists = ArrayAt(data, h, TerrainArray::Lists);
  // From the back: whether the run from each entry ends inside the lists,
  // and whether all its entries name a floor or wall that exists.
  constexpr u8 kEnds = 1, kNamesOk = 2;
  // Working backwards judges each entry once, however many cells share a tail. With three entries
  // where only entry 1 is marked last, entries 0 and 1 get kEnds, while entry 2 runs into the
  // sentinel and does not.
  std::vector<u8> run(static_cast<std::size_t>(length) + 1);
  // The sentinel lacks kEnds, so a run that reaches it without a last entry is refused. It has
  // kNamesOk so that such a run is reported for its missing end and not for a bad name.
  run[length] = kNamesOk;
  for (s32 i = length - 1; i >= 0; --i) {
    const CollListEntry e = CollListEntry::Decode(lists + i * CollListEntry::kBytes);
    const bool named = e.index() < (e.wall() ? walls : floors);
    // A last entry ignores whatever follows it, since that belongs to another list.
    const u8 rest = e.last() ? (kEnds | kNamesOk) : run[i + 1];
    run[i] = static_cast<u8>((rest & kEnds) | (named && (rest & kNamesOk) != 0 ? kNamesOk : 0));
  }
  const u8* grid = ArrayAt(data, h, TerrainArray::Grid);
  for (int cell = 0; cell < CollGridEntries; ++cell) {
    const s32 start = LoadS16(grid + 2 * cell);
    // A list length of 0 fails here for any start, so a usable block holds at least one list
    // entry, even with no floors or walls.
    if (start < 0 || start >= length) return "holds a cell list start out of range";
    // The empty word names no floor or wall, so it is accepted before its flags in run are looked
    // at.
    if (LoadU16(lists + start * CollListEntry::kBytes) == CollListEntry::kEmpty) continue;
    if ((run[start] & kEnds) == 0) return "holds a cell list that runs past the end of the lists";
    if ((run[start] & kNamesOk) == 0) return "holds a cell list entry naming a floor or wall out of range";
  }
  return nullptr;
}

// Does no checking: the header must have passed CheckTerrainBlock or belong to the built-in empty
// terrain. Pointers and counts have to change together, because the range guards in the accessors
// compare against the counts. The bytes are not copied, so data must outlive its use as the block.
void SetBlock(u8* data, const TerrainHeader& h) {
  CollVertices = data + h.Offset(TerrainArray::Vertices);
  CollEdges = data + h.Offset(TerrainArray::FloorQuads);
  CollFloors = data + h.Offset(TerrainArray::Floors);
  CollWalls = data + h.Offset(TerrainArray::Walls);
  CollWallPoints = data + h.Offset(TerrainArray::WallPoints);
  PathSections = data + h.Offset(TerrainArray::Sections);
  PathProfiles = data + h.Offset(TerrainArray::Rows);
  CollGrid = data + h.Offset(TerrainArray::Grid);
  CollLists = data + h.Offset(TerrainArray::Lists);
  CollSwitches = data + h.Offset(TerrainArray::Switches);
  CollVertexCount = h.Count(TerrainArray::Vertices);
  CollEdgeCount = h.Count(TerrainArray::FloorQuads);
  CollFloorCount = h.Count(TerrainArray::Floors);
  CollWallCount = h.Count(TerrainArray::Walls);
  CollWallPointCount = h.Count(TerrainArray::WallPoints);
  PathSectionCount = h.Count(TerrainArray::Sections);
  PathProfileCount = h.Count(TerrainArray::Rows);
  CollListLength = h.Count(TerrainArray::Lists);
  CollSwitchCount = h.Count(TerrainArray::Switches);
  GridOriginX = h.gridOriginX;
  GridOriginZ = h.gridOriginZ;
  GridCellX = h.gridCellX;
  GridCellZ = h.gridCellZ;
}

// Reads TerrainHeader::kBytes bytes, so the caller must know that many are there.
TerrainHeader HeaderOf(const u8* data) {
  ByteReader in(data, TerrainHeader::kBytes);
  TerrainHeader h{};
  h.Read(in);
  return h;
}

const std::vector<u8>& EmptyTerrainBytes() {
  static const std::vector<u8> bytes = [] {
    TerrainFile empty;
    // One entry is needed because a grid cell holds a list start even when its list is empty.
    empty.cellLists = {static_cast<s16>(CollListEntry::kEmpty)};
    return WriteTerrainFile(empty);
  }();
  return bytes;
}

}  // namespace

// The order matters: the size is tested before the header is decoded, and the header before the
// record checks, which use its offsets and counts to reach their arrays. The first fault found is
// the one returned.
const char* CheckTerrainBlock(const u8* data, std::size_t size) {
  if (size == 0) return "is empty";
  if (size < TerrainHeader::kBytes) return "is shorter than its header";
  const TerrainHeader h = HeaderOf(data);
  const char* fault = CheckHeader(h, size);
  if (fault == nullptr) fault = CheckFloors(data, h);
  if (fault == nullptr) fault = CheckWalls(data, h);
  if (fault == nullptr) fault = CheckChannels(data, h);
  if (fault == nullptr) fault = CheckCells(data, h);
  return fault;
}

void InstallEmptyTerrain() {
  const std::vector<u8>& bytes = EmptyTerrainBytes();
  // Clears what a previous or refused file left behind the shorter empty terrain. Copying into
  // TerrainData also keeps later in-place writes away from the shared static bytes.
  std::memset(TerrainData, 0, sizeof TerrainData);
  std::memcpy(TerrainData, bytes.data(), bytes.size());
  SetBlock(TerrainData, HeaderOf(TerrainData));
}

// Either the loaded bytes pass and become the block, or the empty terrain replaces them, so the
// pointers are set on both paths. A successful call does not rewrite TerrainData: masks and switch
// states changed during a race stay changed until the bytes are loaded again.
void InitCollisionPointers() {
  const char* fault = nullptr;
  if (TerrainFileRead == AssetRead::Missing) {
    fault = "is missing";
  } else if (TerrainFileRead == AssetRead::TooLong) {
    fault = "is longer than the terrain block";
  } else {
    // The clamp turns a negative length into 0, reported as empty, and keeps the checks within the
    // buffer.
    const s32 length = std::clamp<s32>(TerrainDataLength, 0, static_cast<s32>(TerrainDataBytes));
    fault = CheckTerrainBlock(TerrainData, static_cast<std::size_t>(length));
  }
  if (fault != nullptr) {
    DebugLog("InitCollisionPointers: %s %s; empty terrain\n",
             TerrainFileName.empty() ? "(no terrain file)" : TerrainFileName.c_str(), fault);
    InstallEmptyTerrain();
    return;
  }
  SetBlock(TerrainData, HeaderOf(TerrainData));
}

// ---------------------------------------------------------------------------
// Writes in place

u16 CollWallLevelMask(s32 wall) {
  if (wall < 0 || wall >= CollWallCount) return 0;
  return LoadU16(CollWalls + wall * CollWall::kBytes + CollWall::kLevelMaskAt);
}

void SetCollWallLevelMask(s32 wall, u16 mask) {
  if (wall < 0 || wall >= CollWallCount) return;
  StoreU16(CollWalls + wall * CollWall::kBytes + CollWall::kLevelMaskAt, mask);
}

s16 CollSwitchState(s32 index) {
  if (index < 0 || index >= CollSwitchCount) return 1;
  return LoadS16(CollSwitches + index * CollSwitch::kBytes + CollSwitch::kStateAt);
}

void SetCollSwitchState(s32 index, s16 state) {
  if (index < 0 || index >= CollSwitchCount) return;
  // The cast keeps the bit pattern, so a state of -1 is stored as 0xFFFF and LoadS16 reads it back
  // as -1.
  StoreU16(CollSwitches + index * CollSwitch::kBytes + CollSwitch::kStateAt, static_cast<u16>(state));
}

s16 CollSwitchAltMask(s32 index, int which) {
  if (index < 0 || index >= CollSwitchCount) return 0;
  // Any value of which other than 0 selects wall B's mask.
  const std::size_t at = which == 0 ? CollSwitch::kAltMaskAAt : CollSwitch::kAltMaskBAt;
  return LoadS16(CollSwitches + index * CollSwitch::kBytes + at);
}

void SetCollSwitchAltMask(s32 index, int which, s16 mask) {
  if (index < 0 || index >= CollSwitchCount) return;
  const std::size_t at = which == 0 ? CollSwitch::kAltMaskAAt : CollSwitch::kAltMaskBAt;
  StoreU16(CollSwitches + index * CollSwitch::kBytes + at, static_cast<u16>(mask));
}

// ---------------------------------------------------------------------------
// Floor queries

namespace {

// cross(P - A, B - A) >= 0 with the vertices in 20.12 (64-bit products):
// P lies on the inner side of the edge A->B.
bool InsideEdge(s32 x, s32 z, const CollVertex& a, const CollVertex& b) {
  // For an edge from (0, 0) to (0, 10) and a point at x 1, z 5, the result is 4096 * 40960,
  // positive, so the inner side of an edge running towards +z is +x. A point exactly on the edge
  // gives 0 and counts as inside, so quads sharing an edge both accept it.
  const s64 ux = s64{x} - s64{a.x} * 4096, uz = s64{z} - s64{a.z} * 4096;
  const s64 vx = (s64{b.x} - a.x) * 4096, vz = (s64{b.z} - a.z) * 4096;
  return ux * vz - uz * vx >= 0;
}

bool InsideEdge(s32 x, s32 z, u16 a, u16 b) {
  return InsideEdge(x, z, CollVertexAtOffset(a), CollVertexAtOffset(b));
}

// Treats the floor as a strip of quads. The strip's two end edges are tested first, then a binary
// search over the dividing edges finds the quad, and last that quad's two sides are tested. This
// relies on the quads being stored in order along the strip, so that the dividing-edge test turns
// from true to false once.
bool InsideFloor(const CollFloor& f, s32 floor, s32 x, s32 z) {
  const s32 n = f.quadCount;
  const FloorQuad first = CollEdgeAt(f.firstQuad);
  if (!InsideEdge(x, z, first.q[0], first.q[1])) return false;
  const FloorQuad last = CollEdgeAt(f.firstQuad + n - 1);
  if (!InsideEdge(x, z, last.q[2], last.q[3])) return false;
  // Invariant: the point is past the leading edge of quad lo and before that of hi, where hi == n
  // stands for the end edge tested above. With n = 5 and a point in quad 3, mid goes 2, 3, 4 and
  // leaves lo = 3.
  s32 lo = 0, hi = n;
  while (hi - lo > 1) {
    const s32 mid = lo + (hi - lo) / 2;
    const FloorQuad q = CollEdgeAt(f.firstQuad + mid);
    if (!InsideEdge(x, z, q.q[0], q.q[1])) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const FloorQuad q = CollEdgeAt(f.firstQuad + lo);
  if (!InsideEdge(x, z, q.q[1], q.q[2]) || !InsideEdge(x, z, q.q[3], q.q[0])) return false;
  HitFloor = floor;
  // Relative to the floor's firstQuad, which is the form QuadHeight and GetFloorPolygonHeight
  // expect.
  HitFloorQuad = lo;
  HitFloorLevel = f.level;
  return true;
}

s64 Abs64(s64 v) { return v < 0 ? -v : v; }

s32 QuadHeight(const CollFloor& f, s32 quad, s32 x, s32 z) {
  const FloorQuad q = CollEdgeAt(f.firstQuad + quad);
  const CollVertex v0 = CollVertexAtOffset(q.q[0]), v1 = CollVertexAtOffset(q.q[1]);
  const CollVertex v2 = CollVertexAtOffset(q.q[2]), v3 = CollVertexAtOffset(q.q[3]);
  // The quad's triangle on the point's side of its diagonal V0-V2, ordered
  // by z (low, mid, high) by a stable three-step exchange.
  CollVertex t[3] = {v0, v1, v2};
  // V0, V1, V2 is the default; a point on the inner side of V0->V2, or on the diagonal itself,
  // takes V0, V2, V3.
  if (InsideEdge(x, z, v0, v2)) {
    t[1] = v2;
    t[2] = v3;
  }
  if (t[1].z < t[0].z) std::swap(t[0], t[1]);
  if (t[2].z < t[1].z) std::swap(t[1], t[2]);
  if (t[1].z < t[0].z) std::swap(t[0], t[1]);
  const CollVertex &low = t[0], &mid = t[1], &high = t[2];

  // Two edges from a base vertex, followed to the point's z in whole units.
  const s64 pz = z >> 12;
  // Starts from the vertex whose two edges both span the point's z: low when the point is below
  // mid, high otherwise. When high and mid share a z the edge between them is flat and could not
  // be followed, so low is used.
  const bool fromLow = pz < mid.z || high.z == mid.z;
  const CollVertex& base = fromLow ? low : high;
  const CollVertex& e1 = fromLow ? mid : low;
  const CollVertex& e2 = fromLow ? high : mid;
  const s64 dz = Abs64(pz - base.z);
  s64 xA = s64{base.x} * 4096, yA = s64{base.y} * 4096;
  s64 xB = xA, yB = yA;
  if (dz != 0) {
    // Zero when the edge has no extent in z; the base vertex's own x and y then stand, and the
    // division is skipped.
    const s64 d1 = Abs64(s64{e1.z} - base.z);
    if (d1 != 0) {
      // The step per unit of z is truncated before it is multiplied. An edge covering 10 units of
      // x over 3 of z steps 40960 / 3 = 13653, so at dz = 3 xA is 40959 and shifts down to 9, not
      // 10. Multiplying first would give different heights.
      xA = s64{base.x} * 4096 + ((s64{e1.x} - base.x) * 4096 / d1) * dz;
      yA = s64{base.y} * 4096 + ((s64{e1.y} - base.y) * 4096 / d1) * dz;
    }
    const s64 d2 = Abs64(s64{e2.z} - base.z);
    if (d2 != 0) {
      xB = s64{base.x} * 4096 + ((s64{e2.x} - base.x) * 4096 / d2) * dz;
      yB = s64{base.y} * 4096 + ((s64{e2.y} - base.y) * 4096 / d2) * dz;
    }
  }

  // Across between the two edge points, by a per-unit step divided before
  // it is multiplied.
  xA >>= 12;
  xB >>= 12;
  const s64 px = x >> 12;
  s64 height;
  // The edges meet, or lie within the same whole unit, so there is no width to divide by and the
  // two heights are averaged.
  if (xA == xB) {
    height = (yA + yB) / 2;
  } else if (xA < xB) {
    // With xA = 10, xB = 20, yA = 0, yB = -40960 and px = 15, the step is -4096 and the height
    // -20480, five units above the ground plane.
    height = yA + ((yB - yA) / (xB - xA)) * Abs64(px - xA);
  } else {
    height = yB + ((yA - yB) / (xA - xB)) * Abs64(px - xB);
  }
  return static_cast<s32>(height);
}

bool FloorInRange(s32 floor) { return floor >= 0 && floor < CollFloorCount; }

}  // namespace

s32 IsPointInFloorPolygon(s32 x, s32 z, s32 floor) {
  if (!FloorInRange(floor)) return 0;
  return InsideFloor(CollFloorAt(floor), floor, x, z) ? 1 : 0;
}

// The point is not tested against the quad, so pass one found for the same point, such as
// HitFloorQuad after a successful IsPointInFloorPolygon.
s32 GetFloorPolygonHeight(s32 x, s32 z, s32 floor, s32 quad) {
  if (!FloorInRange(floor)) return 0;
  const CollFloor f = CollFloorAt(floor);
  if (quad < 0 || quad >= f.quadCount) return 0;
  return QuadHeight(f, quad, x, z);
}

// Since y grows downward, the highest floor has the smallest value: floors at -8192 and -20480
// give -20480. Starting from 0 means a floor at or below the ground plane gives 0, the same as no
// floor. A point outside the grid uses the nearest border cell's list.
s32 GetFloorHeightAt(s32 x, s32 z, s32 level) {
  s32 best = 0;
  for (s32 i = CellListStart(x, z);; ++i) {
    const CollListEntry e = CollListAt(i);
    if (!e.wall()) {
      const s32 floor = e.index();
      const CollFloor f = CollFloorAt(floor);
      // The cheap level and circle tests come first; InsideFloor comes last because it sets
      // HitFloorQuad, which the next line reads.
      if (f.level <= level && InFloorCircle(f, x, z) && InsideFloor(f, floor, x, z)) {
        const s32 h = QuadHeight(f, HitFloorQuad, x, z);
        if (h < best) best = h;
      }
    }
    // This loop has no test for the empty word, so that word has to decode as a last entry that is
    // a wall.
    if (e.last()) break;
  }
  return best;
}

s32 GetGroundHeightAtPoint(const s32* point, s32 level) {
  // Widened before negating, because the lowest s32 has no positive counterpart.
  const s64 x = -s64{point[0]}, z = -s64{point[2]};
  const s64 endX = GridOriginX + s64{CollGridSide} * GridCellX - 1;
  const s64 endZ = GridOriginZ + s64{CollGridSide} * GridCellZ - 1;
  // Unlike CellListStart, which clamps, this refuses points off the grid. It has to come before
  // the multiplication by 4096, which fits an s32 only for coordinates in range.
  if (x < GridOriginX || x > endX || z < GridOriginZ || z > endZ) return 0;
  return GetFloorHeightAt(static_cast<s32>(x * 4096), static_cast<s32>(z * 4096), level);
}

s32 FloorLaunchWord(s32 floorIndex) {
  if (floorIndex < 0 || floorIndex >= CollFloorCount) return 0;
  return CollFloorAt(floorIndex).launch;
}

s32 FindGroundPolygon(s32 x, s32 limit, s32 z) {
  const s32 cx = ((x >> 12) - GridOriginX) / GridCellX;
  const s32 cz = ((z >> 12) - GridOriginZ) / GridCellZ;
  if (cx < 0 || cx >= CollGridSide || cz < 0 || cz >= CollGridSide) return 0;
  const s32 start = CollGridAt(cx, cz);
  if (CollListAt(start).word == CollListEntry::kEmpty) return 0;
  s32 best = 0;
  for (s32 i = start;; ++i) {
    const CollListEntry e = CollListAt(i);
    if (!e.wall()) {
      const s32 floor = e.index();
      const CollFloor f = CollFloorAt(floor);
      if (InFloorCircle(f, x, z) && InsideFloor(f, floor, x, z)) {
        const s32 h = QuadHeight(f, HitFloorQuad, x, z);
        // limit is a 20.12 height. With limit -12288, a floor at -20480 is above it and skipped,
        // while of floors at -8192 and -4096 the first wins.
        if (h > limit && h < best) {
          best = h;
          // Copied at once, because a later floor containing the point overwrites HitFloor and
          // HitFloorQuad even if its height is rejected. When no floor qualifies, FoundFloor and
          // FoundFloorQuad keep their old values, so test for a nonzero result before using them.
          FoundFloor = HitFloor;
          FoundFloorQuad = HitFloorQuad;
        }
      }
    }
    if (e.last()) break;
  }
  return best;
}

}  // namespace tarvex
