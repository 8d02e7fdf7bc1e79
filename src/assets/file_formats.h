// The on-disk layout of every data file the asset loaders read, shared by the
// loaders and by the sample-data generator (tools/mkdata) so that the two
// cannot drift: one plain struct per record, each with a reader and a writer
// that go field by field (little-endian unless a record says big-endian),
// the whole-file writers, and the file-name tables by course and character.
//
// No file but the terrain file has a header; sizes and counts are listed
// here too.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

// ---------------------------------------------------------------------------
// Byte streams

// Fields at a byte position (the caller has checked that they are there).
inline u16 LoadU16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
inline s16 LoadS16(const u8* p) { return static_cast<s16>(LoadU16(p)); }
inline u32 LoadU32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
inline s32 LoadS32(const u8* p) { return static_cast<s32>(LoadU32(p)); }
inline u16 LoadU16BE(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }
inline s32 LoadS32BE(const u8* p) {
  return static_cast<s32>(static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 |
                          static_cast<u32>(p[2]) << 8 | static_cast<u32>(p[3]));
}

// Reads fields from a byte buffer. A read that would pass the end reads
// nothing, returns false and leaves the reader failed (every later read fails
// too), so a record is either read whole or not at all.
class ByteReader {
 public:
  ByteReader(const u8* data, std::size_t size) : data_(data), size_(size) {}

  bool U8(u8& out) { return Field(out, 1, [](const u8* p) { return p[0]; }); }
  bool S16(s16& out) { return Field(out, 2, LoadS16); }
  bool U16(u16& out) { return Field(out, 2, LoadU16); }
  bool S32(s32& out) { return Field(out, 4, LoadS32); }
  bool U32(u32& out) { return Field(out, 4, LoadU32); }
  bool U16BE(u16& out) { return Field(out, 2, LoadU16BE); }
  bool S32BE(s32& out) { return Field(out, 4, LoadS32BE); }
  bool Bytes(u8* out, std::size_t count);
  bool Skip(std::size_t count) {
    const u8* at = nullptr;
    return Take(count, at);
  }
  // Points at the next count bytes and passes over them; false (and the
  // reader failed) when fewer are left.
  bool Take(std::size_t count, const u8*& at) {
    if (failed_ || count > size_ - pos_) {
      failed_ = true;
      return false;
    }
    at = data_ + pos_;
    pos_ += count;
    return true;
  }

  bool failed() const { return failed_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }

 private:
  template <class T, class Load>
  bool Field(T& out, std::size_t count, Load load) {
    const u8* p = nullptr;
    if (!Take(count, p)) return false;
    out = static_cast<T>(load(p));
    return true;
  }
  const u8* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Reads a record of fixed size through its Decode, whole or not at all.
template <class Record>
bool ReadRecord(ByteReader& in, Record& out) {
  const u8* p = nullptr;
  if (!in.Take(Record::kBytes, p)) return false;
  out = Record::Decode(p);
  return true;
}

// Appends fields to a byte vector.
class ByteWriter {
 public:
  void U8(u8 v) { bytes.push_back(v); }
  void S16(s16 v) { U16(static_cast<u16>(v)); }
  void U16(u16 v);
  void S32(s32 v) { U32(static_cast<u32>(v)); }
  void U32(u32 v);
  void U16BE(u16 v);
  void S32BE(s32 v);
  void Bytes(const u8* data, std::size_t count);
  void Fill(std::size_t count, u8 value);

  std::vector<u8> bytes;
};

// ---------------------------------------------------------------------------
// Geometry files (course .bin, bin\titles\titles3.bin, bin\option\option3.bin)
//
//   s32 rowCount; rowCount x 128 bytes of visibility rows
//   s32 sectionCount; sections
//   s32 objectCount; objects
//   seven path lists: s32 count; points (lists 0-5 GeoPathPoint, 6 GeoPathPoint16)
//
// A section: GeoSectionHead; s32 vertexCount, GeoSectionVertex[]; s32 quadCount,
// GeoSectionQuad[]; GeoPoint[] until an s32 -1 in the place of a tag.
// An object: GeoObjectHead; s32 triangleCount, GeoTriangle[]; s32 quadCount,
// GeoQuad[]; s32 vertexCount, GeoObjectVertex[].

inline constexpr std::size_t GeoVisibilityRowBytes = 128;
inline constexpr s32 GeoPointTerminator = -1;
inline constexpr int GeoPathListCount = 7;

struct GeoSectionHead {  // 16 bytes
  static constexpr std::size_t kBytes = 16;
  s32 x, y, z;
  s32 radius;
  static GeoSectionHead Decode(const u8* p) { return {LoadS32(p), LoadS32(p + 4), LoadS32(p + 8), LoadS32(p + 12)}; }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct GeoSectionVertex {  // 12 bytes: offsets from the section's position, colour words
  static constexpr std::size_t kBytes = 12;
  s16 dx, dy, dz;
  s16 r, g, b;
  static GeoSectionVertex Decode(const u8* p) {
    return {LoadS16(p), LoadS16(p + 2), LoadS16(p + 4), LoadS16(p + 6), LoadS16(p + 8), LoadS16(p + 10)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// Quad j of a section uses the section's vertices 2j, 2j+1, 2j+3, 2j+2 as
// corners 0-3; uv holds (u, v) of corners 0, 3, 2, 1 in that order.
struct GeoSectionQuad {  // 12 bytes
  static constexpr std::size_t kBytes = 12;
  u16 page;  // low byte used
  u8 uv[8];
  u16 flags;
  static GeoSectionQuad Decode(const u8* p) {
    return {LoadU16(p), {p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]}, LoadU16(p + 10)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct GeoPoint {  // 16 bytes; tag -1 is the terminator (written alone)
  static constexpr std::size_t kBytes = 16;
  s32 tag, x, y, z;
  bool Read(ByteReader& in);  // reads the tag and, unless it is -1, x, y, z
  void Write(ByteWriter& out) const;
};

struct GeoObjectHead {  // 34 bytes
  static constexpr std::size_t kBytes = 34;
  s32 x, y, z;
  s32 radius;
  s32 pivotX, pivotY, pivotZ;
  s16 rotX, rotY, rotZ;
  static GeoObjectHead Decode(const u8* p) {
    return {LoadS32(p),      LoadS32(p + 4),  LoadS32(p + 8),  LoadS32(p + 12), LoadS32(p + 16),
            LoadS32(p + 20), LoadS32(p + 24), LoadS16(p + 28), LoadS16(p + 30), LoadS16(p + 32)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// Triangle (a, b, c): c is corner 0, b corner 1, a corners 2 and 3. uv holds
// (u, v) of a, b, c. Indices are local to the object or limb. Also the
// triangle record of model files.
struct GeoTriangle {  // 16 bytes
  static constexpr std::size_t kBytes = 16;
  u16 a, b, c;
  u8 uv[6];
  u16 page;  // low byte used
  u16 flags;
  static GeoTriangle Decode(const u8* p) {
    return {LoadU16(p), LoadU16(p + 2), LoadU16(p + 4), {p[6], p[7], p[8], p[9], p[10], p[11]},
            LoadU16(p + 12), LoadU16(p + 14)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// Quad (a, b, c, d): corners 3, 2, 1, 0; uv holds (u, v) of a, b, c, d. Also
// the quad record of model files.
struct GeoQuad {  // 20 bytes
  static constexpr std::size_t kBytes = 20;
  u16 a, b, c, d;
  u8 uv[8];
  u16 page;
  u16 flags;
  static GeoQuad Decode(const u8* p) {
    return {LoadU16(p),
            LoadU16(p + 2),
            LoadU16(p + 4),
            LoadU16(p + 6),
            {p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]},
            LoadU16(p + 16),
            LoadU16(p + 18)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct GeoObjectVertex {  // 10 bytes, relative to the object's pivot
  static constexpr std::size_t kBytes = 10;
  s16 x, y, z;
  u8 r, g, b, pad;
  static GeoObjectVertex Decode(const u8* p) {
    return {LoadS16(p), LoadS16(p + 2), LoadS16(p + 4), p[6], p[7], p[8], p[9]};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct GeoPathPoint {  // 12 bytes, path lists 0-5
  static constexpr std::size_t kBytes = 12;
  s32 x, y, z;
  static GeoPathPoint Decode(const u8* p) { return {LoadS32(p), LoadS32(p + 4), LoadS32(p + 8)}; }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct GeoPathPoint16 {  // 6 bytes, path list 6
  static constexpr std::size_t kBytes = 6;
  s16 x, y, z;
  static GeoPathPoint16 Decode(const u8* p) { return {LoadS16(p), LoadS16(p + 2), LoadS16(p + 4)}; }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A whole geometry file, for writers and tests.
struct GeoSection {
  GeoSectionHead head{};
  std::vector<GeoSectionVertex> vertices;
  std::vector<GeoSectionQuad> quads;
  std::vector<GeoPoint> points;  // tags other than -1
};
struct GeoObject {
  GeoObjectHead head{};
  std::vector<GeoTriangle> triangles;
  std::vector<GeoQuad> quads;
  std::vector<GeoObjectVertex> vertices;
};
struct GeometryFile {
  std::vector<std::array<u8, GeoVisibilityRowBytes>> visibilityRows;
  std::vector<GeoSection> sections;
  std::vector<GeoObject> objects;
  std::array<std::vector<GeoPathPoint>, 6> paths;  // lists 0-5
  std::vector<GeoPathPoint16> path6;               // list 6
};
std::vector<u8> WriteGeometryFile(const GeometryFile& file);

// ---------------------------------------------------------------------------
// Computer-racer file ai\aistuff?.bin: every 16- and 32-bit word big-endian.
//
//   offset     0  AILine: 1024 records of 16 bytes (8 big-endian words each)
//   offset 16384  AISections: 64 x {s32 count, s32 first}, big-endian
//   offset 16896  AIBlock: 3584 bytes
//   offset 20480  AICellGrid: 1024 bytes
//   offset 21504  AITail: 800 (island), 640 (city, factory, ruin), 160 (emerald)

inline constexpr int AILineCount = 1024;
inline constexpr int AISectionCount = 64;
inline constexpr std::size_t AIBlockBytes = 3584;
inline constexpr std::size_t AICellGridBytes = 1024;
inline constexpr std::size_t AITailCapacity = 3072;
inline constexpr std::size_t AITailRowBytes = 80;  // 16 columns x 5 bytes
inline constexpr std::size_t AIFixedBytes = AILineCount * 16 + AISectionCount * 8 + AIBlockBytes +
                                            AICellGridBytes;  // 21504
// Tail bytes read on a course: 800 on course 1, 160 on course 5, else 640.
std::size_t AITailBytesForCourse(s32 course);

// One path record as it is in memory. In the file it is eight big-endian
// words; the last word holds flags in its high byte and branchNode in its low
// byte, so in the file byte 14 is flags and byte 15 is branchNode.
struct AILineRecord {
  static constexpr std::size_t kBytes = 16;
  s16 ax, az, bx, bz;  // z stored negated
  s16 y;
  s16 altRoute;  // 0 or +-(section + 1)
  s16 branch;    // 0 or +-(section + 1)
  u8 branchNode;
  u8 flags;
  static AILineRecord Decode(const u8* p) {
    return {static_cast<s16>(LoadU16BE(p)),      static_cast<s16>(LoadU16BE(p + 2)),
            static_cast<s16>(LoadU16BE(p + 4)),  static_cast<s16>(LoadU16BE(p + 6)),
            static_cast<s16>(LoadU16BE(p + 8)),  static_cast<s16>(LoadU16BE(p + 10)),
            static_cast<s16>(LoadU16BE(p + 12)), p[15],
            p[14]};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct AISectionRecord {  // 8 bytes, big-endian
  static constexpr std::size_t kBytes = 8;
  s32 count;
  s32 first;
  static AISectionRecord Decode(const u8* p) { return {LoadS32BE(p), LoadS32BE(p + 4)}; }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// One column of an AITail row.
struct AITailEntry {  // 5 bytes
  static constexpr std::size_t kBytes = 5;
  u8 aheadChance, behindChance, nearChance, anyChance, condition;
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct AIFile {
  std::array<AILineRecord, AILineCount> line{};
  std::array<AISectionRecord, AISectionCount> sections{};
  std::array<u8, AIBlockBytes> block{};
  std::array<u8, AICellGridBytes> cellGrid{};
  std::vector<u8> tail;  // AITailBytesForCourse(course) bytes
};
std::vector<u8> WriteAIFile(const AIFile& file);

// ---------------------------------------------------------------------------
// Terrain file bin\extras\<course>.ter: the course's collision block, read
// whole into TerrainData and used in place by the floor queries and the
// movement step. All values are little-endian; y grows downward.
//
//   TerrainHeader (92 bytes): ten byte offsets from the file start and
//   thirteen values; then the arrays in the header's order, each starting on
//   a 4-byte boundary: an array of 6-, 14-, 22-, 34- or 2-byte records with
//   an odd count is followed by 2 bytes of padding.
//
// Every record also decodes straight from its bytes (Decode, no bounds
// check: the caller has checked the block), which is how the loaded block is
// read in place; Read takes the record from a stream.

inline constexpr std::size_t TerrainDataBytes = 87040;
inline constexpr int CollGridSide = 32;  // cells per side
inline constexpr int CollGridEntries = CollGridSide * CollGridSide;

// Little-endian words at any byte address.
inline u16 LoadLE16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
inline s16 LoadLES16(const u8* p) { return static_cast<s16>(LoadLE16(p)); }
inline u32 LoadLE32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
inline s32 LoadLES32(const u8* p) { return static_cast<s32>(LoadLE32(p)); }
inline void StoreLE16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}

// The header's arrays in file order: the index of each in offsets[].
enum class TerrainArray : int {
  Vertices, FloorQuads, Floors, Walls, WallPoints, Sections, Rows, Grid, Lists, Switches,
};
inline constexpr int TerrainArrayCount = 10;

struct TerrainHeader {  // 92 bytes
  static constexpr std::size_t kBytes = 92;
  u32 offsets[10];  // vertices, floor quads, floors, walls, wall points,
                    // channel sections, channel rows, grid, cell lists, switches
  s32 counts[9];    // vertices, floor quads, floors, walls, wall points,
                    // channel sections, channel rows, cell-list entries, switches
  s32 gridOriginX, gridOriginZ, gridCellX, gridCellZ;  // world units
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;

  u32 Offset(TerrainArray a) const { return offsets[static_cast<int>(a)]; }
  // Records in an array (the grid has no count: always CollGridEntries).
  s32 Count(TerrainArray a) const;
  // Bytes of one record of an array (the grid's are its s16 entries).
  static std::size_t RecordBytes(TerrainArray a);
};

// A collision vertex, in world units.
struct CollVertex {  // 6 bytes
  static constexpr std::size_t kBytes = 6;
  s16 x, y, z;
  static CollVertex Decode(const u8* p) { return {LoadLES16(p), LoadLES16(p + 2), LoadLES16(p + 4)}; }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// One quad of a floor polygon (elements of CollEdges).
struct FloorQuad {  // 14 bytes
  static constexpr std::size_t kBytes = 14;
  u16 q[4];        // byte offsets into the vertex array (index x 6)
  s16 nx, ny, nz;  // surface normal x 4096 (a level floor has ny = -4096)
  static FloorQuad Decode(const u8* p) {
    return {{LoadLE16(p), LoadLE16(p + 2), LoadLE16(p + 4), LoadLE16(p + 6)},
            LoadLES16(p + 8), LoadLES16(p + 10), LoadLES16(p + 12)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A floor polygon: a strip of quads, each quad's edge q0->q1 crossing the
// strip, in order along it.
struct CollFloor {  // 16 bytes
  static constexpr std::size_t kBytes = 16;
  s16 firstQuad, quadCount;
  s16 centreX, centreZ;  // bounding circle
  s32 radiusSquared;
  s16 launch;  // 0 none; bit 15 bumper, bit 14 vertical spring, bits 0-11 strength
  s16 level;   // layer 0..15
  static CollFloor Decode(const u8* p) {
    return {LoadLES16(p),      LoadLES16(p + 2),  LoadLES16(p + 4), LoadLES16(p + 6),
            LoadLES32(p + 8),  LoadLES16(p + 12), LoadLES16(p + 14)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A one-sided wall polyline. The level mask is written in place during a
// race (switches swap it, a broken wall gets 0x0080).
struct CollWall {  // 16 bytes
  static constexpr std::size_t kBytes = 16;
  static constexpr std::size_t kLevelMaskAt = 6;
  s16 firstPoint;
  u8 pointCount;     // segments = points - 1
  u8 push;           // added toward the back side on a bounce
  u8 breakable;      // non-zero: a fast racer breaks through
  u8 heightLimited;  // non-zero: a racer above the top passes over
  u16 levelMask;     // bit n: the wall exists on level n
  s16 centreX, centreZ;
  s32 radiusSquared;
  static CollWall Decode(const u8* p) {
    return {LoadLES16(p), p[2], p[3], p[4], p[5], LoadLE16(p + 6), LoadLES16(p + 8), LoadLES16(p + 10),
            LoadLES32(p + 12)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A point of a wall polyline; y is the height of the wall's top there.
struct CollWallPoint {  // 6 bytes
  static constexpr std::size_t kBytes = 6;
  s16 x, y, z;
  static CollWallPoint Decode(const u8* p) { return {LoadLES16(p), LoadLES16(p + 2), LoadLES16(p + 4)}; }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A channel section (elements of PathSections): floors firstFloor ..
// firstFloor + entryFloors - 1 lie over rows 0 .. entryFloors - 1, floors
// lastFloor - entryFloors + 1 .. lastFloor over the last entryFloors rows.
struct ChannelSection {  // 22 bytes
  static constexpr std::size_t kBytes = 22;
  s16 firstRow, rowCount;
  s16 firstFloor, lastFloor;
  s16 pointX, pointY, pointZ;  // the chase camera's point while in a channel
  s16 length;       // along the axis, world units
  s16 width;        // across, world units
  s16 entryFloors;  // entry floor polygons at each end
  s16 heading;      // of the along axis, 12-bit angle
  static ChannelSection Decode(const u8* p) {
    return {LoadLES16(p),      LoadLES16(p + 2),  LoadLES16(p + 4),  LoadLES16(p + 6),
            LoadLES16(p + 8),  LoadLES16(p + 10), LoadLES16(p + 12), LoadLES16(p + 14),
            LoadLES16(p + 16), LoadLES16(p + 18), LoadLES16(p + 20)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A row of a channel section (elements of PathProfiles): P0->P1 is the
// along edge at across 0, P3->P2 the one at the full width.
struct ChannelRow {  // 34 bytes
  static constexpr std::size_t kBytes = 34;
  CollVertex corner[4];  // P0..P3
  s16 nx, ny, nz;        // surface normal x 4096
  s16 unused;
  s16 yaw;  // body yaw offset of racers on this row, 12-bit
  static ChannelRow Decode(const u8* p) {
    return {{CollVertex::Decode(p), CollVertex::Decode(p + 6), CollVertex::Decode(p + 12),
             CollVertex::Decode(p + 18)},
            LoadLES16(p + 24), LoadLES16(p + 26), LoadLES16(p + 28), LoadLES16(p + 30), LoadLES16(p + 32)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// The cell grid: 32 x 32 s16 entries, entry cz * 32 + cx the start of the
// cell's list in CollLists (in 16-bit units).
struct CollCellGrid {  // 2048 bytes
  static constexpr std::size_t kBytes = CollGridEntries * 2;
  std::array<s16, CollGridEntries> start;
  static s16 Entry(const u8* grid, int cx, int cz) { return LoadLES16(grid + 2 * (cz * CollGridSide + cx)); }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// An entry of a cell list: a run of entries ends at one with bit 15 set; a
// list whose first entry is -1 is empty.
struct CollListEntry {  // 2 bytes
  static constexpr std::size_t kBytes = 2;
  static constexpr u16 kLast = 0x8000;
  static constexpr u16 kWall = 0x4000;  // else a floor polygon
  static constexpr u16 kIndexMask = 0x0FFF;
  static constexpr u16 kEmpty = 0xFFFF;
  u16 word;
  bool last() const { return (word & kLast) != 0; }
  bool wall() const { return (word & kWall) != 0; }
  s32 index() const { return word & kIndexMask; }
  static CollListEntry Decode(const u8* p) { return {LoadLE16(p)}; }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A switch: its trigger zone is the bounding circle and level mask of its
// walls. The alternate masks and the state are written in place during a
// race (firing swaps the masks with the walls' and disarms it).
struct CollSwitch {  // 12 bytes
  static constexpr std::size_t kBytes = 12;
  static constexpr std::size_t kAltMaskAAt = 4;
  static constexpr std::size_t kAltMaskBAt = 6;
  static constexpr std::size_t kStateAt = 8;
  s16 wallA, wallB;        // wallB -1: none
  s16 altMaskA, altMaskB;  // alternate level masks of the walls
  s16 state;               // 1 armed, 0 fired
  s16 ringCost;
  static CollSwitch Decode(const u8* p) {
    return {LoadLES16(p), LoadLES16(p + 2), LoadLES16(p + 4), LoadLES16(p + 6), LoadLES16(p + 8),
            LoadLES16(p + 10)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// A whole terrain file, for the writer and tests; the header's offsets and
// counts follow from the arrays.
struct TerrainFile {
  std::vector<CollVertex> vertices;
  std::vector<FloorQuad> floorQuads;
  std::vector<CollFloor> floors;
  std::vector<CollWall> walls;
  std::vector<CollWallPoint> wallPoints;
  std::vector<ChannelSection> sections;
  std::vector<ChannelRow> rows;
  std::array<s16, CollGridEntries> grid{};
  std::vector<s16> cellLists;  // CollListEntry words
  std::vector<CollSwitch> switches;
  s32 gridOriginX = -16384, gridOriginZ = -16384, gridCellX = 1024, gridCellZ = 1024;
};
// The header that WriteTerrainFile writes for a file: arrays back to back in
// the header's order after the header, each padded to 4 bytes.
TerrainHeader TerrainFileHeader(const TerrainFile& file);
std::vector<u8> WriteTerrainFile(const TerrainFile& file);

// ---------------------------------------------------------------------------
// Tile map <course>\<course>.map: 256 x 256 tile numbers, row-major (entry
// r * 256 + c), each below PlayfieldTileCount.

inline constexpr std::size_t CourseMapBytes = 65536;
inline constexpr int PlayfieldTileCount = 120;

// ---------------------------------------------------------------------------
// Pictures: raw RGB, 3 bytes per pixel (R, G, B), rows from the top.

struct RGBPixel {  // 3 bytes
  static constexpr std::size_t kBytes = 3;
  u8 r, g, b;
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

// The colour key: R and B below 8, G at least 248.
constexpr bool IsKeyColour(u8 r, u8 g, u8 b) { return (r >> 3) == 0 && (g >> 3) == 31 && (b >> 3) == 0; }

inline constexpr int TPageWidth = 256;
inline constexpr int TPageHeight = 256;
inline constexpr int TPagePixels = TPageWidth * TPageHeight;
inline constexpr std::size_t TPageRGBBytes = TPagePixels * 3;  // 196608

inline constexpr int MiniMapWidth = 96, MiniMapHeight = 80;        // at (128, 0) of the icon page
inline constexpr int EmblemWidth = 128, EmblemHeight = 128;        // at (0, 0)
inline constexpr int WeatherStripWidth = 32, WeatherStripHeight = 224;  // at (224, 0)
inline constexpr int SkyWidth = 1664, SkyHeight = 128;
inline constexpr int WallpaperWidth = 640, WallpaperHeight = 480;
inline constexpr int PlayfieldFileWidth = 320, PlayfieldFileHeight = 384;  // 12 rows of 10 tiles
inline constexpr int PlayfieldTileSize = 32;

// A raw picture of width x height pixels.
struct RawPicture {
  int width = 0;
  int height = 0;
  std::vector<RGBPixel> pixels;  // width * height
};
std::vector<u8> WriteRawPicture(const RawPicture& picture);

// .256 page: 768 palette bytes, s16 width, s16 height (read and ignored),
// 65536 palette indices.
struct Page256Head {  // 772 bytes
  static constexpr std::size_t kBytes = 772;
  u8 palette[768];
  s16 width, height;
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};
inline constexpr std::size_t Page256Bytes = Page256Head::kBytes + TPagePixels;  // 66308
struct Page256File {
  Page256Head head{};
  std::vector<u8> indices;  // TPagePixels
};
std::vector<u8> WritePage256File(const Page256File& file);

// general\tarvex.bit: a 256 x 256 raw picture; only blue is read, and these
// blue values become levels 3, 2 and 1 (anything else 0).
inline constexpr u8 BlueScaleLevel3 = 190;
inline constexpr u8 BlueScaleLevel2 = 158;
inline constexpr u8 BlueScaleLevel1 = 134;

// ---------------------------------------------------------------------------
// Character model files: limbs until an s32 -1 in the place of a vertex count.
//   limb: s32 vertexCount, ModelFileVertex[]; s32 triangleCount, GeoTriangle[];
//         s32 quadCount, GeoQuad[]
// Indices are local to the limb; page byte 0 selects the first character page.

inline constexpr s32 ModelFileTerminator = -1;
inline constexpr int ModelLimbsPerModelMax = 18;

struct ModelFileVertex {  // 16 bytes, 1/16 world unit, limb-local
  static constexpr std::size_t kBytes = 16;
  s16 x, y, z;
  s16 unused[3];
  u8 r, g, b, pad;
  static ModelFileVertex Decode(const u8* p) {
    return {LoadS16(p), LoadS16(p + 2), LoadS16(p + 4), {LoadS16(p + 6), LoadS16(p + 8), LoadS16(p + 10)},
            p[12],      p[13],          p[14],          p[15]};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};

struct ModelFileLimb {
  std::vector<ModelFileVertex> vertices;
  std::vector<GeoTriangle> triangles;
  std::vector<GeoQuad> quads;
};
struct ModelFile {
  std::vector<ModelFileLimb> limbs;
};
std::vector<u8> WriteModelFile(const ModelFile& file);

// Animation files: one s32 (ignored), then frame records to the end; a
// trailing partial record is ignored. A pose is limbCount records in limb
// order.
struct AnimFrameRecord {  // 24 bytes
  static constexpr std::size_t kBytes = 24;
  s32 tx, ty, tz;  // 1/16 world unit
  s32 angleZ;      // word 3
  s32 angleY;      // word 4
  s32 angleX;      // word 5
  static AnimFrameRecord Decode(const u8* p) {
    return {LoadS32(p), LoadS32(p + 4), LoadS32(p + 8), LoadS32(p + 12), LoadS32(p + 16), LoadS32(p + 20)};
  }
  bool Read(ByteReader& in);
  void Write(ByteWriter& out) const;
};
struct AnimationFile {
  s32 header = 0;
  std::vector<AnimFrameRecord> frames;
};
std::vector<u8> WriteAnimationFile(const AnimationFile& file);

// Gouraud tables: 32 direction blocks of vertexCount RGB byte triples
// (96 x vertexCount bytes).
inline constexpr int GouraudDirections = 32;
struct GouraudFile {
  std::vector<RGBPixel> colours;  // GouraudDirections * vertexCount, block by block
};
std::vector<u8> WriteGouraudFile(const GouraudFile& file);

// ---------------------------------------------------------------------------
// File names

inline constexpr int CoursePageMax = 15;

struct CourseFileNames {
  const char* name;         // "island"
  char skyLetter;           // 'i'
  int pageCount;            // pages 0 .. pageCount-1
  const char* pages[CoursePageMax][2];  // normal, snow (null: no snow variant)
  const char* miniMap;
  const char* emblem;
  const char* playfield[2];  // normal, snow; null on the emerald course
  const char* tileMap;       // null on the emerald course
  const char* geometry;
  const char* terrain;
  const char* ai;
};
// Course 1-5; null for any other.
const CourseFileNames* CourseFiles(s32 course);

// Weather sprite strips: [snow][direct3d].
inline constexpr const char* WeatherStripFiles[2][2] = {
    {"general\\plop.raw", "general\\plop2.raw"},
    {"general\\flake.raw", "general\\flake2.raw"},
};
inline constexpr const char* RainbowFile = "general\\rainbow.raw";
inline constexpr const char* BlueScaleFile = "general\\tarvex.bit";
inline constexpr const char* TarvexPageFile = "general\\tarvex.raw";
inline constexpr const char* EmeraldSkyFile = "emerald\\parallax\\_e.raw";
// The full-screen pictures of the logo and title screens, each loaded as a
// wallpaper into the six pages from TPSLOT_MENU.
inline constexpr const char* OrviLogoWallpaper = "bin\\titles\\orvilogo.raw";
inline constexpr const char* QuillhavenLogoWallpaper = "bin\\titles\\qhlogo.raw";
inline constexpr const char* TitleWallpaper = "bin\\titles\\titles.raw";

// The sky picture of courses 1-4 for weather 0-2 and time of day 0-3, e.g.
// "island\parallax\_i_s_dd.raw"; course 5 gives EmeraldSkyFile.
std::string SkyFileName(s32 course, s32 weather, s32 timeOfDay);

// The pictures replaced by .256 twins on low video memory.
struct Page256Replacement {
  const char* raw;
  const char* page256;
  const char* logName;  // logged followed by "\n"
};
inline constexpr int Page256ReplacementCount = 11;
extern const Page256Replacement Page256Replacements[Page256ReplacementCount];

inline constexpr int CharacterModelFileCount = 10;
struct CharacterFileNames {
  const char* model;
  const char* animationPrefix;  // + N + ".bin", N from 1
  int animationCount;
  const char* gouraud;
};
extern const CharacterFileNames CharacterFiles[CharacterModelFileCount];
// The n-th (from 1) animation file of a model.
std::string AnimationFileName(int model, int n);

}  // namespace tarvex
