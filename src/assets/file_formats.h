// The on-disk layout of every data file the asset loaders read, shared by the
// loaders and by the sample-data generator (tools/mkdata) so that the two
// cannot drift: one plain struct per record, each naming its fields once
// (little-endian unless a record says big-endian) in a list that its reader
// and its writer both walk, the whole-file writers, and the file-name tables
// by course and character.
//
// No file but the terrain file has a header; sizes and counts are listed
// here too.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "base/play_state.h"
#include "platform/little_endian.h"
#include "platform/record_fields.h"
#include "platform/types.h"

namespace tarvex {

// ---------------------------------------------------------------------------
// Records through their field lists

// Every record below of fixed size names its fields once, in Fields (see
// platform/record_fields.h); its Decode, Read and Write walk that list.

// Reads a record of fixed size, whole or not at all.
template <class Record>
bool ReadRecord(ByteReader& in, Record& out) {
  const u8* p = nullptr;
  if (!in.Take(Record::kBytes, p)) return false;
  out = DecodeFields<Record>(p);
  return true;
}

// Appends a record of fixed size.
template <class Record>
void WriteRecord(ByteWriter& out, const Record& r) {
  EncodeFields(r, out.Grow(Record::kBytes));
}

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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S32(0, r.x);
    io.S32(4, r.y);
    io.S32(8, r.z);
    io.S32(12, r.radius);
  }
  static GeoSectionHead Decode(const u8* p) { return DecodeFields<GeoSectionHead>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

struct GeoSectionVertex {  // 12 bytes: offsets from the section's position, colour words
  static constexpr std::size_t kBytes = 12;
  s16 dx, dy, dz;
  s16 r, g, b;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.dx);
    io.S16(2, r.dy);
    io.S16(4, r.dz);
    io.S16(6, r.r);
    io.S16(8, r.g);
    io.S16(10, r.b);
  }
  static GeoSectionVertex Decode(const u8* p) { return DecodeFields<GeoSectionVertex>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

// Quad j of a section uses the section's vertices 2j, 2j+1, 2j+3, 2j+2 as
// corners 0-3; uv holds (u, v) of corners 0, 3, 2, 1 in that order.
struct GeoSectionQuad {  // 12 bytes
  static constexpr std::size_t kBytes = 12;
  u16 page;  // low byte used
  u8 uv[8];
  u16 flags;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.U16(0, r.page);
    io.Bytes(2, r.uv);
    io.U16(10, r.flags);
  }
  static GeoSectionQuad Decode(const u8* p) { return DecodeFields<GeoSectionQuad>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

struct GeoPoint {  // 16 bytes; tag -1 is the terminator (written alone)
  static constexpr std::size_t kBytes = 16;
  s32 tag, x, y, z;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S32(0, r.tag);
    io.S32(4, r.x);
    io.S32(8, r.y);
    io.S32(12, r.z);
  }
  bool Read(ByteReader& in);  // reads the tag and, unless it is -1, x, y, z
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

struct GeoObjectHead {  // 34 bytes
  static constexpr std::size_t kBytes = 34;
  s32 x, y, z;
  s32 radius;
  s32 pivotX, pivotY, pivotZ;
  s16 rotX, rotY, rotZ;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S32(0, r.x);
    io.S32(4, r.y);
    io.S32(8, r.z);
    io.S32(12, r.radius);
    io.S32(16, r.pivotX);
    io.S32(20, r.pivotY);
    io.S32(24, r.pivotZ);
    io.S16(28, r.rotX);
    io.S16(30, r.rotY);
    io.S16(32, r.rotZ);
  }
  static GeoObjectHead Decode(const u8* p) { return DecodeFields<GeoObjectHead>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.U16(0, r.a);
    io.U16(2, r.b);
    io.U16(4, r.c);
    io.Bytes(6, r.uv);
    io.U16(12, r.page);
    io.U16(14, r.flags);
  }
  static GeoTriangle Decode(const u8* p) { return DecodeFields<GeoTriangle>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

// Quad (a, b, c, d): corners 3, 2, 1, 0; uv holds (u, v) of a, b, c, d. Also
// the quad record of model files.
struct GeoQuad {  // 20 bytes
  static constexpr std::size_t kBytes = 20;
  u16 a, b, c, d;
  u8 uv[8];
  u16 page;
  u16 flags;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.U16(0, r.a);
    io.U16(2, r.b);
    io.U16(4, r.c);
    io.U16(6, r.d);
    io.Bytes(8, r.uv);
    io.U16(16, r.page);
    io.U16(18, r.flags);
  }
  static GeoQuad Decode(const u8* p) { return DecodeFields<GeoQuad>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

struct GeoObjectVertex {  // 10 bytes, relative to the object's pivot
  static constexpr std::size_t kBytes = 10;
  s16 x, y, z;
  u8 r, g, b, pad;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.x);
    io.S16(2, r.y);
    io.S16(4, r.z);
    io.U8(6, r.r);
    io.U8(7, r.g);
    io.U8(8, r.b);
    io.U8(9, r.pad);
  }
  static GeoObjectVertex Decode(const u8* p) { return DecodeFields<GeoObjectVertex>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

struct GeoPathPoint {  // 12 bytes, path lists 0-5
  static constexpr std::size_t kBytes = 12;
  s32 x, y, z;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S32(0, r.x);
    io.S32(4, r.y);
    io.S32(8, r.z);
  }
  static GeoPathPoint Decode(const u8* p) { return DecodeFields<GeoPathPoint>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

struct GeoPathPoint16 {  // 6 bytes, path list 6
  static constexpr std::size_t kBytes = 6;
  s16 x, y, z;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.x);
    io.S16(2, r.y);
    io.S16(4, r.z);
  }
  static GeoPathPoint16 Decode(const u8* p) { return DecodeFields<GeoPathPoint16>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16BE(0, r.ax);
    io.S16BE(2, r.az);
    io.S16BE(4, r.bx);
    io.S16BE(6, r.bz);
    io.S16BE(8, r.y);
    io.S16BE(10, r.altRoute);
    io.S16BE(12, r.branch);
    io.U8(14, r.flags);
    io.U8(15, r.branchNode);
  }
  static AILineRecord Decode(const u8* p) { return DecodeFields<AILineRecord>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

struct AISectionRecord {  // 8 bytes, big-endian
  static constexpr std::size_t kBytes = 8;
  s32 count;
  s32 first;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S32BE(0, r.count);
    io.S32BE(4, r.first);
  }
  static AISectionRecord Decode(const u8* p) { return DecodeFields<AISectionRecord>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

// One column of an AITail row.
struct AITailEntry {  // 5 bytes
  static constexpr std::size_t kBytes = 5;
  u8 aheadChance, behindChance, nearChance, anyChance, condition;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.U8(0, r.aheadChance);
    io.U8(1, r.behindChance);
    io.U8(2, r.nearChance);
    io.U8(3, r.anyChance);
    io.U8(4, r.condition);
  }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    for (int i = 0; i < 10; ++i) io.U32(4 * i, r.offsets[i]);
    for (int i = 0; i < 9; ++i) io.S32(40 + 4 * i, r.counts[i]);
    io.S32(76, r.gridOriginX);
    io.S32(80, r.gridOriginZ);
    io.S32(84, r.gridCellX);
    io.S32(88, r.gridCellZ);
  }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }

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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.x);
    io.S16(2, r.y);
    io.S16(4, r.z);
  }
  static CollVertex Decode(const u8* p) { return DecodeFields<CollVertex>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

// One quad of a floor polygon (elements of CollEdges).
struct FloorQuad {  // 14 bytes
  static constexpr std::size_t kBytes = 14;
  u16 q[4];        // byte offsets into the vertex array (index x 6)
  s16 nx, ny, nz;  // surface normal x 4096 (a level floor has ny = -4096)
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    for (int i = 0; i < 4; ++i) io.U16(2 * i, r.q[i]);
    io.S16(8, r.nx);
    io.S16(10, r.ny);
    io.S16(12, r.nz);
  }
  static FloorQuad Decode(const u8* p) { return DecodeFields<FloorQuad>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.firstQuad);
    io.S16(2, r.quadCount);
    io.S16(4, r.centreX);
    io.S16(6, r.centreZ);
    io.S32(8, r.radiusSquared);
    io.S16(12, r.launch);
    io.S16(14, r.level);
  }
  static CollFloor Decode(const u8* p) { return DecodeFields<CollFloor>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.firstPoint);
    io.U8(2, r.pointCount);
    io.U8(3, r.push);
    io.U8(4, r.breakable);
    io.U8(5, r.heightLimited);
    io.U16(kLevelMaskAt, r.levelMask);
    io.S16(8, r.centreX);
    io.S16(10, r.centreZ);
    io.S32(12, r.radiusSquared);
  }
  static CollWall Decode(const u8* p) { return DecodeFields<CollWall>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

// A point of a wall polyline; y is the height of the wall's top there.
struct CollWallPoint {  // 6 bytes
  static constexpr std::size_t kBytes = 6;
  s16 x, y, z;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.x);
    io.S16(2, r.y);
    io.S16(4, r.z);
  }
  static CollWallPoint Decode(const u8* p) { return DecodeFields<CollWallPoint>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.firstRow);
    io.S16(2, r.rowCount);
    io.S16(4, r.firstFloor);
    io.S16(6, r.lastFloor);
    io.S16(8, r.pointX);
    io.S16(10, r.pointY);
    io.S16(12, r.pointZ);
    io.S16(14, r.length);
    io.S16(16, r.width);
    io.S16(18, r.entryFloors);
    io.S16(20, r.heading);
  }
  static ChannelSection Decode(const u8* p) { return DecodeFields<ChannelSection>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

// A row of a channel section (elements of PathProfiles): P0->P1 is the
// along edge at across 0, P3->P2 the one at the full width.
struct ChannelRow {  // 34 bytes
  static constexpr std::size_t kBytes = 34;
  CollVertex corner[4];  // P0..P3
  s16 nx, ny, nz;        // surface normal x 4096
  s16 unused;
  s16 yaw;  // body yaw offset of racers on this row, 12-bit
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    for (int i = 0; i < 4; ++i) {
      auto corner = io.At(CollVertex::kBytes * i);
      CollVertex::Fields(corner, r.corner[i]);
    }
    io.S16(24, r.nx);
    io.S16(26, r.ny);
    io.S16(28, r.nz);
    io.S16(30, r.unused);
    io.S16(32, r.yaw);
  }
  static ChannelRow Decode(const u8* p) { return DecodeFields<ChannelRow>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
};

// The cell grid: 32 x 32 s16 entries, entry cz * 32 + cx the start of the
// cell's list in CollLists (in 16-bit units).
struct CollCellGrid {  // 2048 bytes
  static constexpr std::size_t kBytes = CollGridEntries * 2;
  std::array<s16, CollGridEntries> start;
  static s16 Entry(const u8* grid, int cx, int cz) { return LoadS16(grid + 2 * (cz * CollGridSide + cx)); }
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    for (int i = 0; i < CollGridEntries; ++i) io.S16(2 * i, r.start[i]);
  }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.U16(0, r.word);
  }
  static CollListEntry Decode(const u8* p) { return DecodeFields<CollListEntry>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.wallA);
    io.S16(2, r.wallB);
    io.S16(kAltMaskAAt, r.altMaskA);
    io.S16(kAltMaskBAt, r.altMaskB);
    io.S16(kStateAt, r.state);
    io.S16(10, r.ringCost);
  }
  static CollSwitch Decode(const u8* p) { return DecodeFields<CollSwitch>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.U8(0, r.r);
    io.U8(1, r.g);
    io.U8(2, r.b);
  }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.Bytes(0, r.palette);
    io.S16(768, r.width);
    io.S16(770, r.height);
  }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.x);
    io.S16(2, r.y);
    io.S16(4, r.z);
    for (int i = 0; i < 3; ++i) io.S16(6 + 2 * i, r.unused[i]);
    io.U8(12, r.r);
    io.U8(13, r.g);
    io.U8(14, r.b);
    io.U8(15, r.pad);
  }
  static ModelFileVertex Decode(const u8* p) { return DecodeFields<ModelFileVertex>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S32(0, r.tx);
    io.S32(4, r.ty);
    io.S32(8, r.tz);
    io.S32(12, r.angleZ);
    io.S32(16, r.angleY);
    io.S32(20, r.angleX);
  }
  static AnimFrameRecord Decode(const u8* p) { return DecodeFields<AnimFrameRecord>(p); }
  bool Read(ByteReader& in) { return ReadRecord(in, *this); }
  void Write(ByteWriter& out) const { WriteRecord(out, *this); }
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
