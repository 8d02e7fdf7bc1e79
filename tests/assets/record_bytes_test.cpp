// Every record and data file laid out by hand, byte by byte in the file's
// field order, and given to the readers and the writers that the loaders and
// the sample-data generator share. Each field holds a value of its own, so a
// reader or writer that takes two fields in each other's place, or a word in
// the wrong byte order, fails here even when the two mirror each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "support/byte_builder.h"

namespace tarvex {
namespace {

using testing::AssetTest;
using testing::WriteGameFile;

using testing::Bytes;

// A field of a record's layout: its width and byte order, and the value the
// reader must give for it.
enum Width { B8, L16, L32, B16, B32 };
struct Field {
  Width width;
  s64 value;
};
using Layout = std::vector<Field>;

Layout F(Width width, std::initializer_list<s64> values) {
  Layout out;
  for (s64 v : values) out.push_back({width, v});
  return out;
}
Layout operator+(Layout a, const Layout& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<u8> Lay(const Layout& layout) {
  Bytes b;
  for (const Field& f : layout) {
    switch (f.width) {
      case B8: b.U8(f.value); break;
      case L16: b.Le16(f.value); break;
      case L32: b.Le32(f.value); break;
      case B16: b.Be16(f.value); break;
      case B32: b.Be32(f.value); break;
    }
  }
  return b.bytes;
}

std::vector<s64> Values(const Layout& layout) {
  std::vector<s64> out;
  for (const Field& f : layout) out.push_back(f.value);
  return out;
}

// A record's fields listed in the file's order, arrays element by element.
void Put(std::vector<s64>& out, s64 v) { out.push_back(v); }
template <class T, std::size_t N>
void Put(std::vector<s64>& out, const T (&values)[N]) {
  for (const T& v : values) out.push_back(v);
}
template <class... T>
std::vector<s64> Vals(const T&... fields) {
  std::vector<s64> out;
  (Put(out, fields), ...);
  return out;
}

struct Decoded {
  bool read = false;
  bool atEnd = false;
  std::vector<s64> fields;
  std::vector<u8> written;  // the writer's bytes of the record read
};

struct RecordCase {
  const char* name;
  std::size_t size;
  Layout layout;
  std::function<Decoded(const std::vector<u8>&)> decode;
};

template <class Record, class FieldsOf>
RecordCase Case(const char* name, Layout layout, FieldsOf fieldsOf) {
  return {name, Record::kBytes, std::move(layout), [fieldsOf](const std::vector<u8>& bytes) {
            ByteReader in(bytes.data(), bytes.size());
            Record record{};
            Decoded d;
            d.read = record.Read(in);
            d.atEnd = in.AtEnd();
            d.fields = fieldsOf(record);
            ByteWriter out;
            record.Write(out);
            d.written = out.bytes;
            return d;
          }};
}

// Every field a value of its own whose bytes are not alike, so that two
// fields in each other's place or a word in the other byte order show; some
// are negative, to show sign extension.
std::vector<RecordCase> RecordCases() {
  Layout terrain;
  for (s64 i = 0; i < 10; ++i) terrain.push_back({L32, 0x10203040 + i * 0x01010101});  // offsets
  for (s64 i = 0; i < 9; ++i) terrain.push_back({L32, -0x2F1F0F01 + i * 0x01010101});  // counts
  terrain = terrain + F(L32, {-0x0A0B0C0D, 0x0E0F1011, 0x12131415, -0x16171819});  // grid origin, cells
  Layout grid;
  for (s64 i = 0; i < 1024; ++i) grid.push_back({L16, (i * 37 + (i >> 5) * 11) % 30000 - 15000});
  Layout palette;
  for (s64 k = 0; k < 768; ++k) palette.push_back({B8, (k * 7 + k / 256 * 5 + 3) & 0xFF});

  return {
      Case<GeoSectionHead>("geometry section head",  // x, y, z, radius
                           F(L32, {0x11121314, -0x21222324, 0x31323334, 0x41424344}),
                           [](const GeoSectionHead& r) { return Vals(r.x, r.y, r.z, r.radius); }),
      Case<GeoSectionVertex>("geometry section vertex",  // dx, dy, dz, r, g, b
                             F(L16, {0x0102, -0x0304, 0x0506, 0x0708, -0x090A, 0x0B0C}),
                             [](const GeoSectionVertex& r) { return Vals(r.dx, r.dy, r.dz, r.r, r.g, r.b); }),
      Case<GeoSectionQuad>("geometry section quad",  // page, u0 v0 u3 v3 u2 v2 u1 v1, flags
                           F(L16, {0xA1B2}) + F(B8, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}) +
                               F(L16, {0xC3D4}),
                           [](const GeoSectionQuad& r) { return Vals(r.page, r.uv, r.flags); }),
      Case<GeoPoint>("geometry point",  // tag, x, y, z
                     F(L32, {0x07080900, 0x11223344, -0x55667788, 0x0A1B2C3D}),
                     [](const GeoPoint& r) { return Vals(r.tag, r.x, r.y, r.z); }),
      Case<GeoObjectHead>("geometry object head",  // x, y, z, radius, pivot x y z, rot x y z
                          F(L32, {0x11121314, 0x21222324, -0x31323334, 0x41424344, -0x51525354, 0x61626364,
                                  0x71727374}) +
                              F(L16, {0x0A0B, -0x0C0D, 0x0E0F}),
                          [](const GeoObjectHead& r) {
                            return Vals(r.x, r.y, r.z, r.radius, r.pivotX, r.pivotY, r.pivotZ, r.rotX, r.rotY,
                                        r.rotZ);
                          }),
      Case<GeoTriangle>("triangle",  // a, b, c, ua va ub vb uc vc, page, flags
                        F(L16, {0x0102, 0x0304, 0x0506}) + F(B8, {0x51, 0x52, 0x53, 0x54, 0x55, 0x56}) +
                            F(L16, {0x0708, 0x090A}),
                        [](const GeoTriangle& r) { return Vals(r.a, r.b, r.c, r.uv, r.page, r.flags); }),
      Case<GeoQuad>("quad",  // a, b, c, d, ua va ub vb uc vc ud vd, page, flags
                    F(L16, {0x0102, 0x0304, 0x0506, 0x0708}) +
                        F(B8, {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68}) + F(L16, {0x090A, 0x0B0C}),
                    [](const GeoQuad& r) { return Vals(r.a, r.b, r.c, r.d, r.uv, r.page, r.flags); }),
      Case<GeoObjectVertex>("geometry object vertex",  // x, y, z, r, g, b, pad
                            F(L16, {-0x0102, 0x0304, -0x0506}) + F(B8, {0x71, 0x72, 0x73, 0x74}),
                            [](const GeoObjectVertex& r) { return Vals(r.x, r.y, r.z, r.r, r.g, r.b, r.pad); }),
      Case<GeoPathPoint>("path point, lists 0-5",  // x, y, z
                         F(L32, {0x01020304, -0x05060708, 0x090A0B0C}),
                         [](const GeoPathPoint& r) { return Vals(r.x, r.y, r.z); }),
      Case<GeoPathPoint16>("path point, list 6",  // x, y, z
                           F(L16, {0x0102, -0x0304, 0x0506}),
                           [](const GeoPathPoint16& r) { return Vals(r.x, r.y, r.z); }),
      // Seven big-endian words, then the eighth word's high byte (flags) and
      // its low byte (branchNode).
      Case<AILineRecord>("computer-racer path record",  // ax, az, bx, bz, y, altRoute, branch, flags, branchNode
                         F(B16, {0x0102, -0x0304, 0x0506, -0x0708, 0x090A, -0x0B0C, 0x0D0E}) +
                             F(B8, {0x21, 0x43}),
                         [](const AILineRecord& r) {
                           return Vals(r.ax, r.az, r.bx, r.bz, r.y, r.altRoute, r.branch, r.flags, r.branchNode);
                         }),
      Case<AISectionRecord>("computer-racer section",  // count, first
                            F(B32, {0x01020304, -0x05060708}),
                            [](const AISectionRecord& r) { return Vals(r.count, r.first); }),
      Case<AITailEntry>("computer-racer route option",  // ahead, behind, near, any, condition
                        F(B8, {0x11, 0x22, 0x33, 0x44, 0x55}),
                        [](const AITailEntry& r) {
                          return Vals(r.aheadChance, r.behindChance, r.nearChance, r.anyChance, r.condition);
                        }),
      Case<TerrainHeader>("terrain header", terrain,
                          [](const TerrainHeader& r) {
                            return Vals(r.offsets, r.counts, r.gridOriginX, r.gridOriginZ, r.gridCellX,
                                        r.gridCellZ);
                          }),
      Case<CollVertex>("terrain vertex",  // x, y, z
                       F(L16, {0x0102, -0x0304, 0x0506}),
                       [](const CollVertex& r) { return Vals(r.x, r.y, r.z); }),
      Case<FloorQuad>("terrain floor quad",  // q0..q3 (vertex byte offsets), nx, ny, nz
                      F(L16, {0x0006, 0x0C12, 0x1E24, 0xF006, 0x0102, -0x0FF0, 0x0304}),
                      [](const FloorQuad& r) { return Vals(r.q, r.nx, r.ny, r.nz); }),
      Case<CollFloor>("terrain floor",  // first quad, count, centre x, z, radius squared, launch, level
                      F(L16, {0x0102, 0x0304, -0x0506, 0x0708}) + F(L32, {0x090A0B0C}) +
                          F(L16, {-0x3F0E, 0x000F}),
                      [](const CollFloor& r) {
                        return Vals(r.firstQuad, r.quadCount, r.centreX, r.centreZ, r.radiusSquared, r.launch,
                                    r.level);
                      }),
      Case<CollWall>("terrain wall",  // first point, points, push, breakable, height-limited, mask, centre, r²
                     F(L16, {0x0102}) + F(B8, {0x11, 0x22, 0x33, 0x44}) + F(L16, {0xF0E1, -0x0506, 0x0708}) +
                         F(L32, {0x090A0B0C}),
                     [](const CollWall& r) {
                       return Vals(r.firstPoint, r.pointCount, r.push, r.breakable, r.heightLimited, r.levelMask,
                                   r.centreX, r.centreZ, r.radiusSquared);
                     }),
      Case<CollWallPoint>("terrain wall point",  // x, top y, z
                          F(L16, {-0x0102, 0x0304, -0x0506}),
                          [](const CollWallPoint& r) { return Vals(r.x, r.y, r.z); }),
      Case<ChannelSection>("terrain channel section",  // first row, rows, first and last floor, point x y z,
                                                        // length, width, entry floors, heading
                           F(L16, {0x0102, 0x0304, 0x0506, 0x0708, -0x090A, 0x0B0C, -0x0D0E, 0x0F10, 0x1112,
                                   0x1314, 0x0A15}),
                           [](const ChannelSection& r) {
                             return Vals(r.firstRow, r.rowCount, r.firstFloor, r.lastFloor, r.pointX, r.pointY,
                                         r.pointZ, r.length, r.width, r.entryFloors, r.heading);
                           }),
      Case<ChannelRow>("terrain channel row",  // P0..P3 (x, y, z), nx, ny, nz, unused, yaw
                       F(L16, {0x0102, -0x0304, 0x0506, 0x0708, 0x090A, -0x0B0C, 0x0D0E, 0x0F10, 0x1112, -0x1314,
                               0x1516, 0x1718, 0x191A, -0x1B1C, 0x1D1E, 0x1F20, 0x2122}),
                       [](const ChannelRow& r) {
                         std::vector<s64> v;
                         for (const CollVertex& c : r.corner) {
                           for (s64 f : Vals(c.x, c.y, c.z)) v.push_back(f);
                         }
                         for (s64 f : Vals(r.nx, r.ny, r.nz, r.unused, r.yaw)) v.push_back(f);
                         return v;
                       }),
      Case<CollCellGrid>("terrain cell grid", grid, [](const CollCellGrid& r) {
        std::vector<s64> v(r.start.begin(), r.start.end());
        return v;
      }),
      Case<CollListEntry>("terrain cell list entry", F(L16, {0xC123}),
                          [](const CollListEntry& r) { return Vals(r.word); }),
      Case<CollSwitch>("terrain switch",  // wall A, wall B, alternate masks A and B, state, ring cost
                       F(L16, {0x0102, -0x0001, -0x0506, 0x0708, 0x0001, 0x03E8}),
                       [](const CollSwitch& r) {
                         return Vals(r.wallA, r.wallB, r.altMaskA, r.altMaskB, r.state, r.ringCost);
                       }),
      Case<RGBPixel>("picture pixel",  // R, G, B
                     F(B8, {0xC8, 0x64, 0x32}), [](const RGBPixel& r) { return Vals(r.r, r.g, r.b); }),
      Case<Page256Head>("palettised page head",  // 768 palette bytes, width, height
                        palette + F(L16, {0x1234, -0x2345}),
                        [](const Page256Head& r) { return Vals(r.palette, r.width, r.height); }),
      Case<ModelFileVertex>("model vertex",  // x, y, z, three unused words, r, g, b, pad
                            F(L16, {0x0102, -0x0304, 0x0506, 0x0708, -0x090A, 0x0B0C}) +
                                F(B8, {0x81, 0x82, 0x83, 0x84}),
                            [](const ModelFileVertex& r) {
                              return Vals(r.x, r.y, r.z, r.unused, r.r, r.g, r.b, r.pad);
                            }),
      // Translation, then the angle words 3, 4 and 5 as they stand.
      Case<AnimFrameRecord>("animation frame",  // tx, ty, tz, word 3, word 4, word 5
                            F(L32, {0x11121314, -0x21222324, 0x31323334, 0x41424344, -0x51525354, 0x61626364}),
                            [](const AnimFrameRecord& r) {
                              return Vals(r.tx, r.ty, r.tz, r.angleZ, r.angleY, r.angleX);
                            }),
  };
}

TEST(AssetsRecordBytes, EveryRecordReadsAndWritesItsHandLaidBytes) {
  for (const RecordCase& c : RecordCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<u8> bytes = Lay(c.layout);
    ASSERT_EQ(bytes.size(), c.size);
    const Decoded d = c.decode(bytes);
    EXPECT_TRUE(d.read);
    EXPECT_TRUE(d.atEnd);
    EXPECT_EQ(d.fields, Values(c.layout));
    EXPECT_EQ(d.written, bytes);
  }
}

// ---------------------------------------------------------------------------
// Whole files through the loaders and the whole-file writers.

class AssetsFileBytes : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
  }
  void TearDown() override {
    MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
    AssetTest::TearDown();
  }
};

s32 Texel(s32 b) { return b * 65536 + (b % 2 == 1 ? 65535 : 0); }
s32 RecordBytesColour(s32 c) { return c * 8192 + 4096; }

std::vector<int> Corners(const TrackPolygon& p) { return {p.vertex[0], p.vertex[1], p.vertex[2], p.vertex[3]}; }
// (u, v) of the four corners, in 16.16.
std::vector<s32> CornerUVs(const TrackPolygon& p) {
  return {p.uv[0].u, p.uv[0].v, p.uv[1].u, p.uv[1].v, p.uv[2].u, p.uv[2].v, p.uv[3].u, p.uv[3].v};
}
std::vector<s32> TexelUVs(std::initializer_list<s32> bytes) {
  std::vector<s32> out;
  for (s32 b : bytes) out.push_back(Texel(b));
  return out;
}

// One visibility row, a section of two vertex pairs with one quad and one
// point, an object of a triangle and a quad over four vertices, and the seven
// path lists.
std::vector<u8> GeometryBytes() {
  Bytes f;
  f.Le32(1);                                    // visibility rows of 128 bytes
  for (int i = 0; i < 128; ++i) f.U8(i ^ 0x5A);
  f.Le32(1);                                    // sections
  f.Le32(1000).Le32(-20).Le32(300).Le32(700);   // x, y, z, radius
  f.Le32(4);                                    // vertices: dx, dy, dz, r, g, b
  f.Le16(1).Le16(2).Le16(3).Le16(4).Le16(5).Le16(6);
  f.Le16(11).Le16(-12).Le16(13).Le16(14).Le16(15).Le16(16);
  f.Le16(21).Le16(22).Le16(-23).Le16(24).Le16(25).Le16(26);
  f.Le16(-31).Le16(32).Le16(33).Le16(34).Le16(35).Le16(36);
  f.Le32(1);                                    // quads: page, u0 v0 u3 v3 u2 v2 u1 v1, flags
  f.Le16(0x0203).Run({10, 11, 12, 13, 14, 15, 16, 17}).Le16(0x0005);
  f.Le32(7).Le32(41).Le32(42).Le32(43);         // a point: tag, x, y, z
  f.Le32(-1);                                   // no more points
  f.Le32(1);                                    // objects
  f.Le32(2000).Le32(51).Le32(52).Le32(53);      // x, y, z, radius
  f.Le32(54).Le32(55).Le32(56);                 // pivot
  f.Le16(57).Le16(58).Le16(59);                 // rotation
  f.Le32(1);                                    // triangles: a, b, c, uv of a, b, c, page, flags
  f.Le16(2).Le16(0).Le16(1).Run({60, 61, 62, 63, 64, 65}).Le16(0x0104).Le16(0x0002);
  f.Le32(1);                                    // quads: a, b, c, d, uv of a, b, c, d, page, flags
  f.Le16(3).Le16(1).Le16(0).Le16(2).Run({70, 71, 72, 73, 74, 75, 76, 77}).Le16(0x0006).Le16(0x0001);
  f.Le32(4);                                    // vertices: x, y, z, r, g, b, pad
  f.Le16(-81).Le16(82).Le16(83).Run({84, 85, 86, 0});
  f.Le16(91).Le16(-92).Le16(93).Run({94, 95, 96, 0});
  f.Le16(101).Le16(102).Le16(-103).Run({104, 105, 106, 0});
  f.Le16(111).Le16(112).Le16(113).Run({114, 115, 116, 0});
  for (int n = 0; n < 6; ++n) {                 // path lists 0-5: count, x, y, z
    f.Le32(n == 3 ? 2 : 1);
    f.Le32(8191 + n).Le32(-1 - n).Le32(4096 * (n + 1));
    if (n == 3) f.Le32(-300).Le32(301).Le32(-302);
  }
  f.Le32(1).Le16(121).Le16(-122).Le16(123);     // path list 6, 16-bit
  return f.bytes;
}

TEST_F(AssetsFileBytes, GeometryFile) {
  const std::vector<u8> bytes = GeometryBytes();

  GeometryFile file;
  file.visibilityRows.resize(1);
  for (int i = 0; i < 128; ++i) file.visibilityRows[0][i] = static_cast<u8>(i ^ 0x5A);
  GeoSection& s = file.sections.emplace_back();
  s.head = {1000, -20, 300, 700};
  s.vertices = {{1, 2, 3, 4, 5, 6}, {11, -12, 13, 14, 15, 16}, {21, 22, -23, 24, 25, 26}, {-31, 32, 33, 34, 35, 36}};
  s.quads = {{0x0203, {10, 11, 12, 13, 14, 15, 16, 17}, 0x0005}};
  s.points = {{7, 41, 42, 43}};
  GeoObject& o = file.objects.emplace_back();
  o.head = {2000, 51, 52, 53, 54, 55, 56, 57, 58, 59};
  o.triangles = {{2, 0, 1, {60, 61, 62, 63, 64, 65}, 0x0104, 0x0002}};
  o.quads = {{3, 1, 0, 2, {70, 71, 72, 73, 74, 75, 76, 77}, 0x0006, 0x0001}};
  o.vertices = {{-81, 82, 83, 84, 85, 86, 0}, {91, -92, 93, 94, 95, 96, 0},
                {101, 102, -103, 104, 105, 106, 0}, {111, 112, 113, 114, 115, 116, 0}};
  for (int n = 0; n < 6; ++n) file.paths[n] = {{8191 + n, -1 - n, 4096 * (n + 1)}};
  file.paths[3].push_back({-300, 301, -302});
  file.path6 = {{121, -122, 123}};
  EXPECT_EQ(WriteGeometryFile(file), bytes);

  LoadTrack3FromBytes("hand.bin", bytes.data(), bytes.size());
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(VisObjCount, 2);
  ASSERT_EQ(TrackVertexCount, 8);
  ASSERT_EQ(TrackPolygonCount, 3);
  ASSERT_EQ(TrackPointCount, 1);
  EXPECT_EQ(VisibilityRows[0], 0x5A);
  EXPECT_EQ(VisibilityRows[127], 127 ^ 0x5A);

  const TrackObject& section = VisObj[0];
  EXPECT_EQ((std::vector<s32>{section.x, section.y, section.z, section.radius, section.type}),
            (std::vector<s32>{1000, -20, -300, 700, 0}));
  EXPECT_EQ((std::vector<int>{section.firstVertex, section.vertexCount, section.firstPolygon, section.polygonCount,
                              section.firstPoint, section.pointCount}),
            (std::vector<int>{0, 4, 0, 1, 0, 1}));
  // (x + dx, y + dy, -(z + dz)), colours c * 8192 + 4096.
  const s32 sectionVertices[4][6] = {{1001, -18, -303, 4, 5, 6},
                                     {1011, -32, -313, 14, 15, 16},
                                     {1021, 2, -277, 24, 25, 26},
                                     {969, 12, -333, 34, 35, 36}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TrackVertex& v = TrackVertices[i];
    const s32* e = sectionVertices[i];
    EXPECT_EQ((std::vector<s32>{v.x, v.y, v.z, v.r, v.g, v.b}),
              (std::vector<s32>{e[0], e[1], e[2], RecordBytesColour(e[3]), RecordBytesColour(e[4]), RecordBytesColour(e[5])}));
  }
  const TrackPolygon& strip = TrackPolygons[0];
  EXPECT_EQ(Corners(strip), (std::vector<int>{0, 1, 3, 2}));
  // The eight bytes are (u, v) of corners 0, 3, 2, 1.
  EXPECT_EQ(CornerUVs(strip), TexelUVs({10, 11, 16, 17, 14, 15, 12, 13}));
  EXPECT_EQ(strip.page, 3);
  EXPECT_EQ(strip.flags, 0x000B);
  EXPECT_EQ(strip.texAnim, -1);
  EXPECT_EQ((std::vector<s32>{TrackPoints[0].x, TrackPoints[0].y, TrackPoints[0].z}),
            (std::vector<s32>{41, 42, -43}));

  const TrackObject& object = VisObj[1];
  EXPECT_EQ((std::vector<s32>{object.x, object.y, object.z, object.radius, object.pivotX, object.pivotY,
                              object.pivotZ, object.rotX, object.rotY, object.rotZ, object.type}),
            (std::vector<s32>{2000, 51, -52, 53, 54, 55, -56, 57, 58, 59, 1}));
  EXPECT_EQ((std::vector<int>{object.firstVertex, object.vertexCount, object.firstPolygon, object.polygonCount,
                              object.pointCount}),
            (std::vector<int>{4, 4, 1, 2, 0}));
  // Triangle (a, b, c) = (2, 0, 1): corners c, b, a, a.
  const TrackPolygon& tri = TrackPolygons[1];
  EXPECT_EQ(Corners(tri), (std::vector<int>{5, 4, 6, 6}));
  EXPECT_EQ(CornerUVs(tri), TexelUVs({64, 65, 62, 63, 60, 61, 60, 61}));
  EXPECT_EQ(tri.page, 4);
  EXPECT_EQ(tri.flags, 0x0004);
  // Quad (a, b, c, d) = (3, 1, 0, 2): corners d, c, b, a.
  const TrackPolygon& quad = TrackPolygons[2];
  EXPECT_EQ(Corners(quad), (std::vector<int>{6, 4, 5, 7}));
  EXPECT_EQ(CornerUVs(quad), TexelUVs({76, 77, 74, 75, 72, 73, 70, 71}));
  EXPECT_EQ(quad.page, 6);
  EXPECT_EQ(quad.flags, 0x0003);
  // Relative to the pivot, z negated.
  const s32 objectVertices[4][6] = {{-81, 82, -83, 84, 85, 86},
                                    {91, -92, -93, 94, 95, 96},
                                    {101, 102, 103, 104, 105, 106},
                                    {111, 112, -113, 114, 115, 116}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TrackVertex& v = TrackVertices[4 + i];
    const s32* e = objectVertices[i];
    EXPECT_EQ((std::vector<s32>{v.x, v.y, v.z, v.r, v.g, v.b}),
              (std::vector<s32>{e[0], e[1], e[2], RecordBytesColour(e[3]), RecordBytesColour(e[4]), RecordBytesColour(e[5])}));
  }

  // z negated; list 2 also shifted right by 12; list 6 has y negated.
  const s32 counts[PathListCount] = {1, 1, 1, 2, 1, 1, 1};
  s32 first = 0;
  for (int n = 0; n < PathListCount; ++n) {
    EXPECT_EQ(PathCount[n], counts[n]) << n;
    EXPECT_EQ(PathList[n], TrackPathBlock + first) << n;
    first += counts[n];
  }
  auto point = [](int list, int i) {
    const TrackPathPoint& p = PathList[list][i];
    return std::vector<s32>{p.x, p.y, p.z};
  };
  EXPECT_EQ(point(0, 0), (std::vector<s32>{8191, -1, -4096}));
  EXPECT_EQ(point(1, 0), (std::vector<s32>{8192, -2, -8192}));
  EXPECT_EQ(point(2, 0), (std::vector<s32>{2, -1, -3}));
  EXPECT_EQ(point(3, 0), (std::vector<s32>{8194, -4, -16384}));
  EXPECT_EQ(point(3, 1), (std::vector<s32>{-300, 301, 302}));
  EXPECT_EQ(point(5, 0), (std::vector<s32>{8196, -6, -24576}));
  EXPECT_EQ(point(6, 0), (std::vector<s32>{121, 122, 123}));
  EXPECT_EQ(TrackPathLength, 2);
}

TEST_F(AssetsFileBytes, ComputerRacerFile) {
  Course = 1;  // 800 tail bytes
  Bytes f;
  for (int i = 0; i < AILineCount; ++i) {  // eight big-endian words each
    if (i == 0) {
      f.Be16(0x0102).Be16(-0x0304).Be16(0x0506).Be16(-0x0708).Be16(0x090A).Be16(-3).Be16(5).Run({0x21, 0x43});
    } else if (i == AILineCount - 1) {
      f.Be16(-0x1112).Be16(0x1314).Be16(-0x1516).Be16(0x1718).Be16(-0x191A).Be16(39).Be16(-64).Run({0x65, 0x87});
    } else {
      for (int w = 0; w < 8; ++w) f.Be16(0);
    }
  }
  ASSERT_EQ(f.bytes.size(), 16384u);
  for (int s = 0; s < AISectionCount; ++s) {  // count, first: big-endian
    if (s == 0) {
      f.Be32(0x0203).Be32(0x0001);
    } else if (s == AISectionCount - 1) {
      f.Be32(0x0015).Be32(0x03E8);
    } else {
      f.Be32(0).Be32(0);
    }
  }
  ASSERT_EQ(f.bytes.size(), 16896u);
  for (int i = 0; i < 3584; ++i) f.U8(i * 3 + 1);
  ASSERT_EQ(f.bytes.size(), 20480u);
  for (int i = 0; i < 1024; ++i) f.U8(i * 5 + 2);
  ASSERT_EQ(f.bytes.size(), 21504u);
  for (int i = 0; i < 800; ++i) f.U8(i * 11 + 3);
  const std::vector<u8>& bytes = f.bytes;
  ASSERT_EQ(bytes.size(), 22304u);

  AIFile file;
  file.line[0] = {0x0102, -0x0304, 0x0506, -0x0708, 0x090A, -3, 5, 0x43, 0x21};
  file.line[AILineCount - 1] = {-0x1112, 0x1314, -0x1516, 0x1718, -0x191A, 39, -64, 0x87, 0x65};
  file.sections[0] = {0x0203, 0x0001};
  file.sections[AISectionCount - 1] = {0x0015, 0x03E8};
  std::copy(bytes.begin() + 16896, bytes.begin() + 20480, file.block.begin());
  std::copy(bytes.begin() + 20480, bytes.begin() + 21504, file.cellGrid.begin());
  file.tail.assign(bytes.begin() + 21504, bytes.end());
  EXPECT_EQ(WriteAIFile(file), bytes);

  LoadAIFromBytes("hand.bin", bytes.data(), bytes.size());
  EXPECT_EQ(Log(), "");
  auto line = [](const AILineRecord& r) {
    return std::vector<s32>{r.ax, r.az, r.bx, r.bz, r.y, r.altRoute, r.branch, r.branchNode, r.flags};
  };
  EXPECT_EQ(line(AILine[0]), (std::vector<s32>{0x0102, -0x0304, 0x0506, -0x0708, 0x090A, -3, 5, 0x43, 0x21}));
  EXPECT_EQ(line(AILine[1]), std::vector<s32>(9, 0));
  EXPECT_EQ(line(AILine[AILineCount - 1]),
            (std::vector<s32>{-0x1112, 0x1314, -0x1516, 0x1718, -0x191A, 39, -64, 0x87, 0x65}));
  EXPECT_EQ((std::vector<s32>{AISections[0].count, AISections[0].first, AISections[63].count, AISections[63].first}),
            (std::vector<s32>{0x0203, 0x0001, 0x0015, 0x03E8}));
  EXPECT_EQ(std::vector<u8>(AIBlock, AIBlock + AIBlockBytes),
            std::vector<u8>(bytes.begin() + 16896, bytes.begin() + 20480));
  EXPECT_EQ(std::vector<u8>(AICellGrid, AICellGrid + AICellGridBytes),
            std::vector<u8>(bytes.begin() + 20480, bytes.begin() + 21504));
  EXPECT_EQ(std::vector<u8>(AITail, AITail + 800), std::vector<u8>(bytes.begin() + 21504, bytes.end()));
}

// Two limbs: four vertices with a triangle and a quad, then three vertices
// with one triangle; then the terminator.
std::vector<u8> ModelBytes() {
  Bytes f;
  f.Le32(4);  // vertices: x, y, z, three unused words, r, g, b, pad
  f.Le16(1).Le16(-2).Le16(3).Le16(0x7001).Le16(0x7002).Le16(0x7003).Run({4, 5, 6, 0});
  f.Le16(11).Le16(12).Le16(-13).Le16(0x7011).Le16(0x7012).Le16(0x7013).Run({14, 15, 16, 0});
  f.Le16(-21).Le16(22).Le16(23).Le16(0x7021).Le16(0x7022).Le16(0x7023).Run({24, 25, 26, 0});
  f.Le16(31).Le16(32).Le16(33).Le16(0x7031).Le16(0x7032).Le16(0x7033).Run({34, 35, 36, 0});
  f.Le32(1);  // triangles: a, b, c, uv of a, b, c, page, flags
  f.Le16(1).Le16(3).Le16(0).Run({40, 41, 42, 43, 44, 45}).Le16(0x0100).Le16(0x0001);
  f.Le32(1);  // quads: a, b, c, d, uv of a, b, c, d, page, flags
  f.Le16(2).Le16(0).Le16(3).Le16(1).Run({50, 51, 52, 53, 54, 55, 56, 57}).Le16(0x0001).Le16(0x0002);
  f.Le32(3);
  f.Le16(61).Le16(62).Le16(63).Le16(0).Le16(0).Le16(0).Run({64, 65, 66, 0});
  f.Le16(71).Le16(72).Le16(73).Le16(0).Le16(0).Le16(0).Run({74, 75, 76, 0});
  f.Le16(81).Le16(82).Le16(83).Le16(0).Le16(0).Le16(0).Run({84, 85, 86, 0});
  f.Le32(1);
  f.Le16(0).Le16(2).Le16(1).Run({90, 91, 92, 93, 94, 95}).Le16(0x0201).Le16(0x0004);
  f.Le32(0);
  f.Le32(-1);
  return f.bytes;
}

TEST_F(AssetsFileBytes, ModelFile) {
  const std::vector<u8> bytes = ModelBytes();
  ModelFile file;
  ModelFileLimb& first = file.limbs.emplace_back();
  first.vertices = {{1, -2, 3, {0x7001, 0x7002, 0x7003}, 4, 5, 6, 0},
                    {11, 12, -13, {0x7011, 0x7012, 0x7013}, 14, 15, 16, 0},
                    {-21, 22, 23, {0x7021, 0x7022, 0x7023}, 24, 25, 26, 0},
                    {31, 32, 33, {0x7031, 0x7032, 0x7033}, 34, 35, 36, 0}};
  first.triangles = {{1, 3, 0, {40, 41, 42, 43, 44, 45}, 0x0100, 0x0001}};
  first.quads = {{2, 0, 3, 1, {50, 51, 52, 53, 54, 55, 56, 57}, 0x0001, 0x0002}};
  ModelFileLimb& second = file.limbs.emplace_back();
  second.vertices = {{61, 62, 63, {}, 64, 65, 66, 0}, {71, 72, 73, {}, 74, 75, 76, 0}, {81, 82, 83, {}, 84, 85, 86, 0}};
  second.triangles = {{0, 2, 1, {90, 91, 92, 93, 94, 95}, 0x0201, 0x0004}};
  EXPECT_EQ(WriteModelFile(file), bytes);

  LoadModelFromBytes("hand.bin", bytes.data(), bytes.size());
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(MODELCOUNT, 1);
  const CharacterModel& m = CharacterModels[0];
  EXPECT_EQ((std::vector<s32>{m.firstVertex, m.vertexCount, m.firstPolygon, m.polygonCount, m.firstLimb,
                              m.limbCount}),
            (std::vector<s32>{0, 7, 0, 3, 0, 2}));
  auto limb = [](const ModelLimb& l) {
    return std::vector<s32>{l.firstVertex, l.vertexCount, l.firstPolygon, l.polygonCount, l.triangleCount};
  };
  EXPECT_EQ(limb(ModelLimbs[0]), (std::vector<s32>{0, 4, 0, 2, 1}));
  EXPECT_EQ(limb(ModelLimbs[1]), (std::vector<s32>{4, 3, 2, 1, 1}));
  // Positions as they stand (limb-local), colours c * 8192 + 4096.
  const s32 vertices[7][6] = {{1, -2, 3, 4, 5, 6},       {11, 12, -13, 14, 15, 16}, {-21, 22, 23, 24, 25, 26},
                              {31, 32, 33, 34, 35, 36},  {61, 62, 63, 64, 65, 66},  {71, 72, 73, 74, 75, 76},
                              {81, 82, 83, 84, 85, 86}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const TrackVertex& v = ModelVertices[i];
    const s32* e = vertices[i];
    EXPECT_EQ((std::vector<s32>{v.x, v.y, v.z, v.r, v.g, v.b}),
              (std::vector<s32>{e[0], e[1], e[2], RecordBytesColour(e[3]), RecordBytesColour(e[4]), RecordBytesColour(e[5])}));
  }
  // Triangle (1, 3, 0): corners c, b, a, a; page byte 0.
  EXPECT_EQ(Corners(ModelPolygons[0]), (std::vector<int>{0, 3, 1, 1}));
  EXPECT_EQ(CornerUVs(ModelPolygons[0]), TexelUVs({44, 45, 42, 43, 40, 41, 40, 41}));
  EXPECT_EQ(ModelPolygons[0].flags, 0x0002);
  EXPECT_EQ(ModelPolygonPage[0], 0);
  // Quad (2, 0, 3, 1): corners d, c, b, a.
  EXPECT_EQ(Corners(ModelPolygons[1]), (std::vector<int>{1, 3, 0, 2}));
  EXPECT_EQ(CornerUVs(ModelPolygons[1]), TexelUVs({56, 57, 54, 55, 52, 53, 50, 51}));
  EXPECT_EQ(ModelPolygons[1].flags, 0x0005);
  EXPECT_EQ(ModelPolygonPage[1], 1);
  // The second limb's indices start at its first vertex.
  EXPECT_EQ(Corners(ModelPolygons[2]), (std::vector<int>{5, 6, 4, 4}));
  EXPECT_EQ(CornerUVs(ModelPolygons[2]), TexelUVs({94, 95, 92, 93, 90, 91, 90, 91}));
  EXPECT_EQ(ModelPolygons[2].flags, 0x0008);
  EXPECT_EQ(ModelPolygonPage[2], 1);
}

TEST_F(AssetsFileBytes, AnimationAndGouraudFiles) {
  // An ignored word, two frame records, and a partial record.
  Bytes anim;
  anim.Le32(0x7E7D7C7B);
  anim.Le32(0x11121314).Le32(-0x21222324).Le32(0x31323334).Le32(0x0101).Le32(-0x0202).Le32(0x0303);
  anim.Le32(-0x41424344).Le32(0x51525354).Le32(-0x61626364).Le32(0x0404).Le32(0x0505).Le32(-0x0606);
  AnimationFile animation;
  animation.header = 0x7E7D7C7B;
  animation.frames = {{0x11121314, -0x21222324, 0x31323334, 0x0101, -0x0202, 0x0303},
                      {-0x41424344, 0x51525354, -0x61626364, 0x0404, 0x0505, -0x0606}};
  EXPECT_EQ(WriteAnimationFile(animation), anim.bytes);
  anim.Run({1, 2, 3, 4, 5});
  CharacterModels[4].frameCount = 0;
  LoadAnimationFromBytes("hand.bin", 4, anim.bytes.data(), anim.bytes.size());
  ASSERT_EQ(MODELFRAMECOUNT, 2);
  EXPECT_EQ(CharacterModels[4].frameCount, 2);
  auto frame = [](const ModelFrame& r) { return std::vector<s32>{r.x, r.y, r.z, r.angleZ, r.angleY, r.angleX}; };
  EXPECT_EQ(frame(ModelFrames[0]), (std::vector<s32>{0x11121314, -0x21222324, 0x31323334, 0x0101, -0x0202, 0x0303}));
  EXPECT_EQ(frame(ModelFrames[1]),
            (std::vector<s32>{-0x41424344, 0x51525354, -0x61626364, 0x0404, 0x0505, -0x0606}));

  // 32 direction blocks of two vertices, each r, g, b.
  Bytes grd;
  GouraudFile gouraud;
  for (int d = 0; d < GouraudDirections; ++d) {
    for (int v = 0; v < 2; ++v) {
      const u8 r = static_cast<u8>(d * 2 + v), g = static_cast<u8>(100 + d), b = static_cast<u8>(200 + v);
      grd.Run({r, g, b});
      gouraud.colours.push_back({r, g, b});
    }
  }
  EXPECT_EQ(WriteGouraudFile(gouraud), grd.bytes);
  CharacterModel model{};
  model.firstVertex = 3;
  model.vertexCount = 2;
  LoadGouraudTableFromBytes("hand.grd", &model, grd.bytes.data(), grd.bytes.size());
  for (int d = 0; d < GouraudDirections; ++d) {
    for (int v = 0; v < 2; ++v) {
      SCOPED_TRACE(::testing::Message() << "direction " << d << " vertex " << v);
      const GouraudColour& c = ModelGouraud[3 * GouraudDirections + d * 2 + v];
      EXPECT_EQ((std::vector<s32>{c.r, c.g, c.b}),
                (std::vector<s32>{RecordBytesColour(d * 2 + v), RecordBytesColour(100 + d), RecordBytesColour(200 + v)}));
    }
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(AssetsFileBytes, PalettisedPage) {
  // 256 palette entries of R, G, B; width and height; one index a pixel.
  Bytes f;
  Page256File file;
  for (int k = 0; k < 256; ++k) {
    const u8 rgb[3] = {static_cast<u8>(k), static_cast<u8>(255 - k), static_cast<u8>(k ^ 0x5A)};
    f.Run({rgb[0], rgb[1], rgb[2]});
    std::copy(rgb, rgb + 3, file.head.palette + 3 * k);
  }
  f.Le16(0x0123).Le16(-0x0456);
  file.head.width = 0x0123;
  file.head.height = -0x0456;
  for (int i = 0; i < TPagePixels; ++i) {
    const u8 index = static_cast<u8>(i * 7 + i / 256);
    f.U8(index);
    file.indices.push_back(index);
  }
  ASSERT_EQ(f.bytes.size(), 66308u);
  EXPECT_EQ(WritePage256File(file), f.bytes);

  WriteGameFile("hand.256", f.bytes);
  std::vector<u8> page(TPageRGBBytes, 0xEE);
  LoadTPage256("hand.256", page.data());
  EXPECT_EQ(Log(), "");
  for (int i = 0; i < TPagePixels; i += 97) {
    SCOPED_TRACE(i);
    const int k = static_cast<u8>(i * 7 + i / 256);
    EXPECT_EQ((std::vector<int>{page[3 * i], page[3 * i + 1], page[3 * i + 2]}),
              (std::vector<int>{k, 255 - k, k ^ 0x5A}));
  }
  const int last = TPagePixels - 1;
  const int k = static_cast<u8>(last * 7 + last / 256);
  EXPECT_EQ((std::vector<int>{page[3 * last], page[3 * last + 1], page[3 * last + 2]}),
            (std::vector<int>{k, 255 - k, k ^ 0x5A}));
}

TEST_F(AssetsFileBytes, RawPicture) {
  // Three pixels a row, two rows from the top, each R, G, B.
  const std::vector<u8> bytes = {200, 100, 50, 8, 16, 24, 255, 0, 128,  // row 0
                                 1, 250, 9, 64, 32, 16, 120, 240, 40};  // row 1
  RawPicture picture{3, 2, {{200, 100, 50}, {8, 16, 24}, {255, 0, 128}, {1, 250, 9}, {64, 32, 16}, {120, 240, 40}}};
  EXPECT_EQ(WriteRawPicture(picture), bytes);

  WriteGameFile("hand.raw", bytes);
  SBPP = 16;
  std::vector<u16> page(TPagePixels, 0xEEEE);
  ASSERT_EQ(PXL_LoadTextureIntoTPageRAW("hand.raw", page.data(), 3, 2, 5, 7), 1);
  // (R >> 3) << 11 | (G >> 3) << 6 | (B >> 3).
  auto texel = [](int r, int g, int b) { return static_cast<u16>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3)); };
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
      const u8* p = &bytes[(y * 3 + x) * 3];
      EXPECT_EQ(page[(7 + y) * 256 + 5 + x], texel(p[0], p[1], p[2]));
    }
  }
  EXPECT_EQ(page[7 * 256 + 5], 0xCB06);
  EXPECT_EQ(page[7 * 256 + 4], 0xEEEE);
  EXPECT_EQ(page[7 * 256 + 8], 0xEEEE);
}

}  // namespace
}  // namespace tarvex
