/*
 * Builds small course files in memory, writes them out through the asset fixture, runs the loaders
 * on them and compares the global tables they fill with values worked out by hand. SmallCourse and
 * SampleAI supply the sound files; the failure tests cut or alter such a file, or load noise. The
 * tables are shared global state, so some tests load twice to show what an earlier course leaves
 * behind, and several set Course first because it selects random colours, moving objects or the
 * length of the AI tail. Log text is checked in two forms: a plain trace of the call, and a
 * complaint that begins with the loader's name and a colon.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/file_formats.h"
#include "assets/playfield_data.h"
#include "assets/track.h"
#include "base/tables.h"

namespace tarvex {
namespace {

using testing::AssetTest;
using testing::NoiseBytes;
using testing::WriteGameFile;

// Makes an object with one triangle, one quad and four vertices at (i, 10 * i, 7). The x and
// pivotX arguments are kept apart so that a test can tell which of them places the vertices.
GeoObject SmallObject(s32 x, s32 pivotX) {
  GeoObject o;
  o.head = {x, 2, 30, 40, pivotX, 20, 100, 1, 256, 3};
  o.triangles.push_back({0, 1, 2, {1, 2, 3, 4, 5, 6}, 0x0102, 0x0003});
  o.quads.push_back({0, 1, 2, 3, {10, 11, 12, 13, 14, 15, 16, 17}, 3, 0x0003});
  for (s16 i = 0; i < 4; ++i) o.vertices.push_back({static_cast<s16>(i), static_cast<s16>(10 * i), 7, 50, 60, 70, 0});
  return o;
}

// One section of two vertex pairs and one quad, one object, every path list.
GeometryFile SmallCourse() {
  // The values are chosen so that each conversion of the loader shows: the second path point
  // {8191, -1, 4096} tells a shift by 12 from a plain copy, and the odd and even uv bytes tell the
  // two texel edges apart.
  GeometryFile f;
  f.visibilityRows.resize(2);
  f.visibilityRows[1][5] = 0xA5;
  GeoSection s;
  s.head = {1000, 50, 100, 300};
  s.vertices = {{0, 0, 5, 1, 2, 3}, {10, 0, 5, 4, 5, 6}, {0, 1, 6, 7, 8, 9}, {10, 1, 6, 10, 11, 12}};
  s.quads = {{0x0205, {31, 30, 1, 2, 3, 4, 5, 6}, 0x0003}};
  s.points = {{7, 11, 12, 13}, {8, 21, 22, 4096}};
  f.sections.push_back(s);
  f.objects.push_back(SmallObject(500, 9));
  for (int n = 0; n < 6; ++n) f.paths[n] = {{n, 2 * n, 3 * n}, {8191, -1, 4096}};
  f.path6 = {{1, 2, 3}, {-4, -5, -6}};
  return f;
}

// Whatever was loaded, every range stays inside its array.
void ExpectTrackArraysSound() {
  // These are ASSERTs because the counts bound the loops below: with a count past its array, the
  // checks themselves would read outside it.
  ASSERT_GE(VisObjCount, 0);
  ASSERT_LE(VisObjCount, VisObjMax);
  ASSERT_LE(TrackVertexCount, TrackVertexMax);
  ASSERT_LE(TrackPolygonCount, TrackPolygonMax);
  ASSERT_LE(TrackPointCount, TrackPointMax);
  for (s32 i = 0; i < VisObjCount; ++i) {
    const TrackObject& o = VisObj[i];
    EXPECT_LE(o.firstVertex + o.vertexCount, TrackVertexCount) << i;
    EXPECT_LE(o.firstPolygon + o.polygonCount, TrackPolygonCount) << i;
    EXPECT_LE(o.firstPoint + o.pointCount, TrackPointCount) << i;
    for (int p = o.firstPolygon; p < o.firstPolygon + o.polygonCount; ++p) {
      // An index may name another object's vertices, never one past the
      // array.
      for (u16 v : TrackPolygons[p].vertex) EXPECT_LT(v, TrackVertexMax);
      EXPECT_LT(TrackPolygons[p].page, 32);
    }
  }
  s32 total = 0;
  for (int n = 0; n < PathListCount; ++n) {
    // The path lists lie end to end in one block, so each starts at the sum of the counts before
    // it. An empty list therefore shares its start with the next one.
    EXPECT_EQ(PathList[n], TrackPathBlock + total);
    ASSERT_GE(PathCount[n], 0);
    total += PathCount[n];
  }
  EXPECT_LE(total, TrackPathPointMax);
}

class AssetsTrack : public AssetTest {};

TEST_F(AssetsTrack, RoundTripKeepsCountsAndTheFileRules) {
  WriteGameFile("island\\island_e.bin", WriteGeometryFile(SmallCourse()));
  LoadTrack3("island\\island_e.bin");

  EXPECT_NE(Log().find("LoadTrack3(island\\island_e.bin)\n"), std::string::npos);
  // Sections and objects go into the same array, sections first: one of each gives 2 entries, 4 +
  // 4 vertices and 1 + 2 polygons.
  EXPECT_EQ(VisObjCount, 2);
  EXPECT_EQ(TrackVertexCount, 8);
  EXPECT_EQ(TrackPolygonCount, 3);
  EXPECT_EQ(TrackPointCount, 2);
  EXPECT_EQ(VisibilityRows[GeoVisibilityRowBytes + 5], 0xA5);

  const TrackObject& section = VisObj[0];
  EXPECT_EQ(section.type, 0);
  EXPECT_EQ(section.z, -100);
  EXPECT_EQ(section.radius, 300);
  EXPECT_EQ(section.polygonCount, 1);
  EXPECT_EQ(section.pointCount, 2);
  // File z 100 with dz 5: stored -105; colour c * 8192 + 4096.
  EXPECT_EQ(TrackVertices[0].z, -105);
  // Section vertices are stored in world coordinates: the section's x 1000 plus the vertex's dx
  // 10.
  EXPECT_EQ(TrackVertices[1].x, 1010);
  EXPECT_EQ(TrackVertices[1].r, 4 * 8192 + 4096);

  const TrackPolygon& quad = TrackPolygons[0];
  EXPECT_EQ((std::vector<int>{quad.vertex[0], quad.vertex[1], quad.vertex[2], quad.vertex[3]}),
            (std::vector<int>{0, 1, 3, 2}));
  // The uv bytes are for corners 0, 3, 2, 1; odd bytes reach the texel's far side.
  EXPECT_EQ(quad.uv[0].u, 31 * 65536 + 65535);
  // An even byte gets only the shift, so 30 becomes 30 * 65536, while the odd 31 before it gains
  // 65535.
  EXPECT_EQ(quad.uv[0].v, 30 * 65536);
  EXPECT_EQ(quad.uv[3].u, 1 * 65536 + 65535);
  EXPECT_EQ(quad.uv[2].u, 3 * 65536 + 65535);
  EXPECT_EQ(quad.uv[1].u, 5 * 65536 + 65535);
  EXPECT_EQ(quad.page, 5);
  // The file's flags are 3 for all three polygons. The section's quad and the object's quad come
  // out as 7 and the triangle as 6, so bit 0 tells a quad from a triangle.
  EXPECT_EQ(quad.flags, 0x0007);
  EXPECT_EQ(quad.texAnim, -1);
  EXPECT_EQ(TrackPoints[1].z, -4096);

  const TrackObject& object = VisObj[1];
  EXPECT_EQ(object.type, 1);
  // Object vertices follow the section's four, and the object's polygon indices below are shifted
  // by this same 4.
  EXPECT_EQ(object.firstVertex, 4);
  EXPECT_EQ(object.pivotZ, -100);
  EXPECT_EQ(object.rotY, 256);
  EXPECT_EQ(object.polygonCount, 2);
  const TrackPolygon& tri = TrackPolygons[1];
  // (a, b, c) = (0, 1, 2): c corner 0, b corner 1, a corners 2 and 3.
  EXPECT_EQ((std::vector<int>{tri.vertex[0], tri.vertex[1], tri.vertex[2], tri.vertex[3]}),
            (std::vector<int>{6, 5, 4, 4}));
  // The uv pairs follow their vertices: c's pair (5, 6) goes to corner 0 and a's pair (1, 2) to
  // corners 2 and 3.
  EXPECT_EQ(tri.uv[0].u, 5 * 65536 + 65535);
  EXPECT_EQ(tri.uv[2].v, 2 * 65536);
  EXPECT_EQ(tri.flags, 0x0006);
  EXPECT_EQ(tri.page, 2);
  const TrackPolygon& oquad = TrackPolygons[2];
  // An object's quad is stored in reverse, d, c, b, a: file indices 3, 2, 1, 0 plus the first
  // vertex 4 give 7, 6, 5, 4. Its uv pairs turn with it, so corner 0 has d's u of 16.
  EXPECT_EQ((std::vector<int>{oquad.vertex[0], oquad.vertex[1], oquad.vertex[2], oquad.vertex[3]}),
            (std::vector<int>{7, 6, 5, 4}));
  EXPECT_EQ(oquad.uv[0].u, 16 * 65536);
  EXPECT_EQ(oquad.flags, 0x0007);
  EXPECT_EQ(TrackVertices[7].y, 30);
  EXPECT_EQ(TrackVertices[7].z, -7);
  EXPECT_EQ(TrackVertices[7].g, 60 * 8192 + 4096);

  for (int n = 0; n < PathListCount; ++n) EXPECT_EQ(PathCount[n], 2);
  EXPECT_EQ(TrackPathLength, 2);
  EXPECT_EQ(PathList[1][0].y, 2);
  EXPECT_EQ(PathList[1][1].z, -4096);
  // List 2: shifted by 12 after the negation of z.
  EXPECT_EQ(PathList[2][1].x, 1);
  // The shift rounds down, so -1 stays -1 where a division by 4096 would give 0; 8191 gives 1 in
  // the same way.
  EXPECT_EQ(PathList[2][1].y, -1);
  EXPECT_EQ(PathList[2][1].z, -1);
  // List 6: y negated, z kept.
  EXPECT_EQ(PathList[6][1].x, -4);
  EXPECT_EQ(PathList[6][1].y, 5);
  EXPECT_EQ(PathList[6][1].z, -6);
  ExpectTrackArraysSound();
}

// The path lists keep their counts from the course before, so after a missing file the four
// cleared counts are what shows that no track was loaded.
TEST_F(AssetsTrack, MissingFileClearsOnlyTheFourCounts) {
  WriteGameFile("a.bin", WriteGeometryFile(SmallCourse()));
  LoadTrack3("a.bin");
  LoadTrack3("missing.bin");
  EXPECT_EQ(VisObjCount, 0);
  EXPECT_EQ(TrackVertexCount, 0);
  EXPECT_EQ(TrackPolygonCount, 0);
  EXPECT_EQ(TrackPointCount, 0);
  EXPECT_EQ(PathCount[3], 2);
  // The searched text has a colon, so a trace of the form LoadTrack3(name) would not match it; a
  // missing file must bring no complaint from the loader itself.
  EXPECT_EQ(Log().find("LoadTrack3: missing.bin"), std::string::npos);
}

TEST_F(AssetsTrack, EmeraldDrawsThreeColoursPerVertexInFileOrder) {
  Course = 5;
  srand(1234);
  std::vector<s32> draws;
  // Eight vertices take three draws each, in the order red, green, blue: vertex 2's green is draw
  // 7.
  for (int i = 0; i < 8 * 3; ++i) draws.push_back(rand() * 64 + 32);
  // The same seed again, so the loader meets the sequence recorded above. A call to rand() between
  // here and the colouring of the vertices would shift every expected value.
  srand(1234);
  WriteGameFile("e.bin", WriteGeometryFile(SmallCourse()));
  LoadTrack3("e.bin");
  ASSERT_EQ(TrackVertexCount, 8);
  for (int v = 0; v < 8; ++v) {
    EXPECT_EQ(TrackVertices[v].r, draws[3 * v]);
    EXPECT_EQ(TrackVertices[v].g, draws[3 * v + 1]);
    EXPECT_EQ(TrackVertices[v].b, draws[3 * v + 2]);
  }
}

TEST_F(AssetsTrack, UpdateObjectVerticesPlacesStillObjectsAndMarksMovingOnes) {
  Course = 4;  // ruin: 780 moves; 797 turns by -512
  GeometryFile f;
  // With no sections, object i is also VisObj[i], so the object numbers that the ruin course
  // treats specially can be used directly. 800 objects reach past both 780 and 797.
  for (int i = 0; i < 800; ++i) f.objects.push_back(SmallObject(i, 1000));
  WriteGameFile("r.bin", WriteGeometryFile(f));
  LoadTrack3("r.bin");
  ASSERT_EQ(VisObjCount, 800);
  UpdateObjectVertices();

  const TrackObject& moving = VisObj[780];
  EXPECT_EQ(moving.type, 2);
  // A moving object's vertices stay relative to its pivot: x is still 1, not 1001.
  EXPECT_EQ(TrackVertices[moving.firstVertex + 1].x, 1);
  const TrackObject& still = VisObj[10];
  EXPECT_EQ(still.type, 1);
  // A still object's vertices are moved to its pivot: 1 + 1000 in x, 10 + 20 in y and -7 - 100 in
  // z. Its own x of 10 takes no part.
  EXPECT_EQ(TrackVertices[still.firstVertex + 1].x, 1001);
  EXPECT_EQ(TrackVertices[still.firstVertex + 1].y, 30);
  EXPECT_EQ(TrackVertices[still.firstVertex + 1].z, -107);
  // 256 - 512 is -256, which wraps to 3840 in a turn of 4096 steps; object 796 next to it keeps
  // its 256.
  EXPECT_EQ(VisObj[797].rotY, 3840);
  EXPECT_EQ(VisObj[796].rotY, 256);
  EXPECT_NE(Log().find("UpdateObjectVertices\n"), std::string::npos);
}

// A damaged geometry file: what it does to a sound one, what it must log,
// and how many leading track objects survive.
struct GeometryDamage {
  const char* what;
  // A plain function pointer, so the table's lambdas must not capture anything; each builds its
  // file when its case runs.
  std::vector<u8> (*make)();
  // The text expected right after the file's name in the complaint. An empty string still demands
  // a complaint about the file, whatever it says.
  const char* logged;
  int objectsKept;  // -1: not checked
};

std::vector<u8> CourseBytes() { return WriteGeometryFile(SmallCourse()); }
std::vector<u8> Cut(std::size_t n) {
  auto b = CourseBytes();
  // Without the min, a length past the end would pad the file with zeros instead of leaving it
  // whole.
  b.resize(std::min(n, b.size()));
  return b;
}

// A record cut short is not counted, but the records before it stay. The cut 7 bytes from the end
// falls inside list 6, whose two points take the last 12 bytes, so the section and the object both
// survive.
const GeometryDamage kGeometryDamage[] = {
    {"empty", [] { return std::vector<u8>{}; }, "is truncated", 0},
    {"cut in the row count", [] { return Cut(2); }, "is truncated", 0},
    {"cut in the section", [] { return Cut(4 + 2 * 128 + 4 + 20); }, "is truncated", 0},
    {"cut before the objects", [] { return Cut(CourseBytes().size() - 300); }, "is truncated", 1},
    {"cut in the path lists", [] { return Cut(CourseBytes().size() - 7); }, "is truncated", 2},
    {"point terminator missing",
     [] {
       // A section's points run up to a terminator, not to a count. The cut removes it, so the
       // reader meets the end of the file while looking for it and the section is not kept.
       GeometryFile f;
       GeoSection s;
       s.points = {{1, 2, 3, 4}};
       f.sections.push_back(s);
       auto b = WriteGeometryFile(f);
       b.resize(4 + 4 + 16 + 4 + 4 + 16);  // cut just after the point
       return b;
     },
     "is truncated", 0},
    {"more track objects than the array holds",
     [] {
       GeometryFile f;
       f.sections.resize(1000);
       f.objects.resize(100);
       return WriteGeometryFile(f);
     },
     "exceeds capacity", VisObjMax},
    {"vertices past capacity",
     [] {
       GeometryFile f = SmallCourse();
       GeoObject big;
       // This object cannot fit behind the eight vertices already loaded. The small one after it
       // would fit, yet only 2 objects are expected: loading of objects stops at the first that
       // does not fit.
       big.vertices.resize(TrackVertexMax);
       f.objects.push_back(big);
       f.objects.push_back(SmallObject(1, 1));
       return WriteGeometryFile(f);
     },
     "exceeds capacity", 2},
    {"visibility rows past capacity",
     [] {
       GeometryFile f = SmallCourse();
       // Both track objects are still expected, so the three surplus rows have to be read past,
       // not left for the next field to trip over.
       f.visibilityRows.resize(VisibilityRowMax + 3);
       return WriteGeometryFile(f);
     },
     "exceeds capacity", 2},
    {"path points past capacity",
     [] {
       GeometryFile f = SmallCourse();
       // The lists before this one already hold 8 points, so a list as long as the whole block
       // cannot fit.
       f.paths[4].resize(TrackPathPointMax);
       return WriteGeometryFile(f);
     },
     "exceeds capacity", 2},
    {"object index out of range",
     [] {
       GeometryFile f = SmallCourse();
       // Index 9 lies past the object's four vertices but inside the vertex array, and is accepted
       // without a complaint; the quad's index below is the one that must be reported.
       f.objects[0].triangles[0].b = 9;
       f.objects[0].quads[0].d = 60000;  // past the vertex array from the object's first vertex
       return WriteGeometryFile(f);
     },
     "holds a polygon with a vertex index out of range", 2},
    {"page out of range",
     [] {
       GeometryFile f = SmallCourse();
       // 0x00C8 is 200, past the 32 pages. The object stays, and its polygon must end up with a
       // page below 32.
       f.objects[0].quads[0].page = 0x00C8;
       return WriteGeometryFile(f);
     },
     "names a texture page out of range", 2},
    {"random bytes", [] { return NoiseBytes(5000, 7); }, "", -1},
    {"random bytes after a sound head",
     [] {
       // Keeps the row count, two rows of 128 bytes, the section count and one section head of 16
       // bytes, so the noise begins where that section's first record count is read.
       auto b = Cut(4 + 256 + 4 + 16);
       auto r = NoiseBytes(3000, 11);
       b.insert(b.end(), r.begin(), r.end());
       return b;
     },
     "", -1},
};

TEST_F(AssetsTrack, DamagedFilesLoadWhatIsSoundAndSayWhatWasWrong) {
  for (const GeometryDamage& damage : kGeometryDamage) {
    SCOPED_TRACE(damage.what);
    // Set again for every case because they share one file name: a message left in the log by an
    // earlier case could satisfy the search below.
    FirstLogMessage = 1;
    WriteGameFile("damaged.bin", damage.make());
    LoadTrack3("damaged.bin");
    const std::string log = Log();
    EXPECT_NE(log.find(std::string("LoadTrack3: damaged.bin ") + damage.logged), std::string::npos) << log;
    if (damage.objectsKept >= 0) {
      EXPECT_EQ(VisObjCount, damage.objectsKept);
    }
    ExpectTrackArraysSound();
  }
}

// The racing line is raced on all its nodes, however many the file holds.
TEST_F(AssetsTrack, ARacingLineOfAnyLengthIsRacedWhole) {
  for (s32 nodes : {682, 683, 4000}) {
    SCOPED_TRACE(nodes);
    FirstLogMessage = 1;
    GeometryFile f = SmallCourse();
    f.paths[3].resize(static_cast<std::size_t>(nodes), GeoPathPoint{7, 8, 9});
    WriteGameFile("long.bin", WriteGeometryFile(f));
    LoadTrack3("long.bin");
    EXPECT_EQ(PathCount[3], nodes);
    // The lap length is the count of list 3, the racing line.
    EXPECT_EQ(TrackPathLength, nodes);
    EXPECT_EQ(PathCount[4], 2);
    // The longer list pushes the next one back by its full length, so no node was dropped on the
    // way.
    EXPECT_EQ(PathList[4], PathList[3] + nodes);
    EXPECT_EQ(Log().find("LoadTrack3: long.bin"), std::string::npos) << Log();
  }
}

// A polygon's vertex indices are stored as the file gives them, plus the
// first vertex of its object, even where they reach past the object's own
// vertices; so the polygons keep their numbers.
TEST_F(AssetsTrack, PolygonsKeepTheIndicesTheFileGivesThem) {
  GeometryFile f = SmallCourse();
  f.objects[0].triangles[0].b = 9;  // corner 1
  // Quad n joins vertex pairs n and n + 1, so three quads need four pairs and the last one reaches
  // vertices 4 to 7.
  f.sections[0].quads.resize(3);    // two quads past the section's two vertex pairs
  WriteGameFile("x.bin", WriteGeometryFile(f));
  FirstLogMessage = 1;
  LoadTrack3("x.bin");
  ASSERT_EQ(VisObjCount, 2);
  EXPECT_EQ(VisObj[0].polygonCount, 3);
  // Quad 2 of the section: vertices 4, 5, 7 and 6, the object's.
  const TrackPolygon& strip = TrackPolygons[2];
  EXPECT_EQ(strip.vertex[0], 4);
  EXPECT_EQ(strip.vertex[1], 5);
  EXPECT_EQ(strip.vertex[2], 7);
  EXPECT_EQ(strip.vertex[3], 6);
  ASSERT_EQ(VisObj[1].firstVertex, 4);
  ASSERT_EQ(VisObj[1].polygonCount, 2);
  const TrackPolygon& t = TrackPolygons[VisObj[1].firstPolygon];
  // 13 is past the eight vertices loaded, but below TrackVertexMax, which is the limit that
  // counts.
  EXPECT_EQ(t.vertex[1], 4 + 9);
  EXPECT_EQ(TrackPolygons[VisObj[1].firstPolygon + 1].flags & 1, 1);  // the quad follows
  EXPECT_EQ(PathCount[6], 2);
  EXPECT_EQ(Log().find("LoadTrack3: x.bin"), std::string::npos) << Log();
}

// A negative count reads no records, and the file goes on with the field
// after it.
TEST_F(AssetsTrack, ANegativeCountReadsNothingAndTheFileGoesOn) {
  auto setCount = [](std::vector<u8>& b, std::size_t at) {
    // Four bytes of 0xFF are -1 as a 32-bit count. The list must already be empty, or its records
    // would be read as the fields that follow.
    for (std::size_t k = 0; k < 4; ++k) b[at + k] = 0xFF;
  };
  // No visibility rows: the count at 0 becomes -1.
  GeometryFile f = SmallCourse();
  f.visibilityRows.clear();
  std::vector<u8> b = WriteGeometryFile(f);
  setCount(b, 0);
  WriteGameFile("rows.bin", b);
  LoadTrack3("rows.bin");
  EXPECT_EQ(VisObjCount, 2);
  EXPECT_EQ(TrackPolygonCount, 3);
  EXPECT_EQ(PathCount[6], 2);
  // No sections: the section count after the rows becomes -1.
  f.sections.clear();
  b = WriteGeometryFile(f);
  // The rows are still cleared from the case above, so the section count comes directly after the
  // 4-byte row count.
  setCount(b, 4);
  WriteGameFile("sections.bin", b);
  LoadTrack3("sections.bin");
  EXPECT_EQ(VisObjCount, 1);
  EXPECT_EQ(VisObj[0].type, 1);
  EXPECT_EQ(TrackVertexCount, 4);
  // No points in path list 5: its count becomes -1, list 6 follows it.
  f = SmallCourse();
  f.paths[5].clear();
  b = WriteGeometryFile(f);
  // List 6 ends the file with a 4-byte count and 6 bytes a point, 16 bytes in all, so the count of
  // list 5 starts 20 bytes before the end.
  setCount(b, b.size() - (4 + 6 * f.path6.size()) - 4);
  WriteGameFile("paths.bin", b);
  LoadTrack3("paths.bin");
  EXPECT_EQ(PathCount[5], 0);
  EXPECT_EQ(PathCount[6], 2);
  EXPECT_EQ(PathList[6], PathList[5]);
  EXPECT_EQ(PathList[6][1].x, -4);
  EXPECT_EQ(PathList[6][1].y, 5);
}

// ---------------------------------------------------------------------------

class AssetsAI : public AssetTest {};

// Makes a sound AI file whose records carry their own index, so a shifted or byte-swapped read
// shows at once. The tail's length is the caller's, as it differs between courses: 800 bytes for
// course 1, 640 for course 2.
AIFile SampleAI(std::size_t tail) {
  AIFile f;
  for (int i = 0; i < AILineCount; ++i) {
    f.line[i] = {static_cast<s16>(i), static_cast<s16>(-i), 3, 4, 5, 0, 0, static_cast<u8>(i & 0x7F), 2};
  }
  // A route is a section number plus one, with a sign, and 0 means none: -3 names section 2, and
  // the branch of 2 below names section 1.
  f.line[1].altRoute = -3;
  f.line[2].branch = 2;
  // Sections may overlap, as 0 and 9 do here, but first + count has to stay within AILineCount for
  // the file to pass as sound.
  for (int s = 0; s < AISectionCount; ++s) f.sections[s] = {s == 0 ? 200 : 4, s * 4};
  f.block[5] = 9;
  f.cellGrid[1023] = 8;
  f.tail.assign(tail, 0x33);
  return f;
}

TEST_F(AssetsAI, BigEndianWordsBecomeNativeAndTheTailFollowsTheCourse) {
  std::vector<u8> bytes = WriteAIFile(SampleAI(800));
  EXPECT_EQ(bytes.size(), 22304u);
  // Two different bytes show the order: read high byte first they give 0x1234, otherwise 0x3412.
  bytes[0] = 0x12;
  bytes[1] = 0x34;
  // The last word of a record: flags in byte 14, branchNode in byte 15.
  EXPECT_EQ(bytes[16 + 14], 2);
  EXPECT_EQ(bytes[16 + 15], 1);
  bytes.push_back(0x44);  // one tail byte more than the island reads
  WriteGameFile("ai\\aistuffi.bin", bytes);
  // A marker just past the tail that course 1 reads. The file has 0x44 at that place, so the
  // marker survives only if the loader stops at 800.
  AITail[800] = 0x77;
  Course = 1;
  LoadAI("ai\\aistuffi.bin");
  EXPECT_EQ(static_cast<u16>(AILine[0].ax), 0x1234);
  EXPECT_EQ(AILine[7].az, -7);
  EXPECT_EQ(AILine[1].branchNode, 1);
  EXPECT_EQ(AILine[1].flags, 2);
  EXPECT_EQ(AILine[1].altRoute, -3);
  EXPECT_EQ(AILine[2].branch, 2);
  EXPECT_EQ(AISections[0].count, 200);
  EXPECT_EQ(AISections[9].first, 36);
  EXPECT_EQ(AIBlock[5], 9);
  EXPECT_EQ(AICellGrid[1023], 8);
  EXPECT_EQ(AITail[799], 0x33);
  EXPECT_EQ(AITail[800], 0x77);  // past the island's 800 bytes: kept as it was, not read from the file
  EXPECT_NE(Log().find("LoadAI\n"), std::string::npos);
  EXPECT_EQ(Log().find("LoadAI: "), std::string::npos);
}

TEST_F(AssetsAI, IndicesPastTheTablesAreClearedAndLogged) {
  // One damaged field per case. The word -32768 is there because its magnitude does not fit in 16
  // bits: a range check that negated it in that width would see a negative number and let it pass.
  struct Case {
    const char* what;
    void (*damage)(AIFile&);
    const char* logged;
  } cases[] = {
      {"section past the records", [](AIFile& f) { f.sections[3] = {100, 1000}; }, "holds a section past the path records"},
      {"negative section", [](AIFile& f) { f.sections[3] = {-5, -2}; }, "holds a section past the path records"},
      {"route to section 70", [](AIFile& f) { f.line[9].altRoute = 71; }, "holds a route past the section tables"},
      {"route to the main lap", [](AIFile& f) { f.line[9].altRoute = 1; }, "holds a route past the section tables"},
      {"branch to section 64", [](AIFile& f) { f.line[9].branch = -65; }, "holds a route past the section tables"},
      {"most negative word", [](AIFile& f) { f.line[9].branch = -32768; }, "holds a route past the section tables"},
  };
  Course = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstLogMessage = 1;
    AIFile f = SampleAI(640);
    c.damage(f);
    WriteGameFile("ai.bin", WriteAIFile(f));
    LoadAI("ai.bin");
    EXPECT_NE(Log().find(std::string("LoadAI: ai.bin ") + c.logged), std::string::npos) << Log();
    // Whatever the damage, each section must end up as a range that can be walked without a
    // further check.
    for (const AISectionRecord& s : AISections) {
      EXPECT_GE(s.count, 0);
      EXPECT_GE(s.first, 0);
      EXPECT_LE(s.first + s.count, AILineCount);
    }
    EXPECT_EQ(AILine[9].altRoute, 0);  // cleared where damaged
    EXPECT_EQ(AILine[9].branch, 0);
    EXPECT_EQ(AILine[1].altRoute, -3);  // sound entries untouched
  }
}

TEST_F(AssetsAI, TruncatedAndRandomFilesStayInTheirTables) {
  const std::vector<u8> whole = WriteAIFile(SampleAI(640));
  // The cuts fall at the start, one byte short of a 16-byte record, one byte past 1024 such
  // records, in the tables behind them and one byte before the end.
  for (std::size_t cut : {std::size_t{0}, std::size_t{15}, std::size_t{16385}, std::size_t{20000}, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    FirstLogMessage = 1;
    WriteGameFile("ai.bin", std::vector<u8>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    LoadAI("ai.bin");
    EXPECT_NE(Log().find("LoadAI: ai.bin is truncated"), std::string::npos);
  }
  FirstLogMessage = 1;
  // 22144 bytes is the length of a file with a 640-byte tail, so here the contents are wrong, not
  // the size.
  WriteGameFile("ai.bin", NoiseBytes(22144, 3));
  LoadAI("ai.bin");
  for (const AISectionRecord& s : AISections) EXPECT_LE(s.first + s.count, AILineCount);
  for (const AILineRecord& r : AILine) {
    EXPECT_LE(std::abs(r.altRoute), 39);
    EXPECT_LE(std::abs(r.branch), 64);
  }
}

// ---------------------------------------------------------------------------

class AssetsTileMap : public AssetTest {};

TEST_F(AssetsTileMap, RoundTripAndTilesPastThePictureBecomeTileZero) {
  std::vector<u8> map(CourseMapBytes);
  // Tile numbers run from 0 to 119, so this map uses every valid one; entry 12623 gets 23.
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<u8>(i % 120);
  WriteGameFile("island\\island.map", map);
  LoadMap("island\\island.map");
  EXPECT_EQ(CourseMap[12623], 12623 % 120);
  EXPECT_EQ(Log().find("LoadMap"), std::string::npos);  // nothing logged for a sound map

  // 120 is the first number past the picture and 255 the largest a byte holds; the neighbour at
  // 101 must stay as it was.
  map[100] = 120;
  map[200] = 255;
  WriteGameFile("bad.map", map);
  LoadMap("bad.map");
  EXPECT_EQ(CourseMap[100], 0);
  EXPECT_EQ(CourseMap[200], 0);
  EXPECT_EQ(CourseMap[101], 101 % 120);
  EXPECT_NE(Log().find("LoadMap: bad.map holds tile numbers past the tile picture"), std::string::npos);

  // A fill of 7 differs from the short file's 3, so the border at byte 1000 shows where the copy
  // ended.
  std::memset(CourseMap, 7, sizeof CourseMap);
  WriteGameFile("short.map", std::vector<u8>(1000, 3));
  LoadMap("short.map");
  EXPECT_EQ(CourseMap[999], 3);
  EXPECT_EQ(CourseMap[1000], 7);
  EXPECT_NE(Log().find("LoadMap: short.map is truncated"), std::string::npos);

  LoadMap("missing.map");
  EXPECT_EQ(CourseMap[1000], 7);
}

TEST_F(AssetsTileMap, TerrainFillsWhatTheFileHoldsAndRefusesALongerOne) {
  std::memset(TerrainData, 0x55, sizeof TerrainData);
  WriteGameFile("bin\\extras\\island.ter", std::vector<u8>(1000, 1));
  LoadTerrain("bin\\extras\\island.ter");
  EXPECT_EQ(TerrainData[999], 1);
  EXPECT_EQ(TerrainData[1000], 0x55);  // the previous course's bytes stay past the file
  EXPECT_EQ(TerrainDataLength, 1000);
  EXPECT_EQ(TerrainFileRead, AssetRead::Read);
  EXPECT_EQ(TerrainFileName, "bin\\extras\\island.ter");
  EXPECT_NE(Log().find("LoadTerrain\n"), std::string::npos);

  // Refused whole; the collision set-up reports it (race/terrain).
  WriteGameFile("long.ter", std::vector<u8>(TerrainDataBytes + 1, 2));
  LoadTerrain("long.ter");
  EXPECT_EQ(TerrainData[0], 1);
  EXPECT_EQ(TerrainData[1000], 0x55);
  EXPECT_EQ(TerrainDataLength, 0);
  EXPECT_EQ(TerrainFileRead, AssetRead::TooLong);

  WriteGameFile("full.ter", std::vector<u8>(TerrainDataBytes, 4));
  LoadTerrain("full.ter");
  EXPECT_EQ(TerrainData[TerrainDataBytes - 1], 4);
  EXPECT_EQ(TerrainDataLength, static_cast<s32>(TerrainDataBytes));

  // A missing file leaves the block as it was.
  LoadTerrain("missing.ter");
  EXPECT_EQ(TerrainData[0], 4);
  EXPECT_EQ(TerrainData[TerrainDataBytes - 1], 4);
  EXPECT_EQ(TerrainDataLength, 0);
  EXPECT_EQ(TerrainFileRead, AssetRead::Missing);
  EXPECT_EQ(TerrainFileName, "missing.ter");
}

// A short file after a whole one: every array the loaders fill holds zeros
// past what the short file gave, not the previous course's records.
TEST_F(AssetsTrack, AShortFileLeavesNothingOfThePreviousCourse) {
  WriteGameFile("a.bin", WriteGeometryFile(SmallCourse()));
  LoadTrack3("a.bin");
  // Makes sure the first course did fill the records that are expected to be zero below.
  ASSERT_EQ(VisObjCount, 2);
  // The file ends inside the first of its two rows, so no later table gets any data from it.
  WriteGameFile("short.bin", Cut(4 + 100));  // cut in the visibility rows
  LoadTrack3("short.bin");
  EXPECT_EQ(VisObjCount, 0);
  // Compares raw bytes, so one check serves every record type and covers fields that the other
  // tests do not name.
  const auto zero = [](const auto& record) {
    const u8* b = reinterpret_cast<const u8*>(&record);
    return std::all_of(b, b + sizeof record, [](u8 v) { return v == 0; });
  };
  EXPECT_TRUE(zero(VisObj[0]));
  EXPECT_TRUE(zero(VisObj[1]));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(zero(TrackVertices[i])) << i;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(zero(TrackPolygons[i])) << i;
  EXPECT_TRUE(zero(TrackPoints[1]));
  EXPECT_TRUE(zero(TrackPathBlock[0]));
  EXPECT_EQ(VisibilityRows[GeoVisibilityRowBytes + 5], 0);
}

// A short file fills the tables as far as it goes; the rest keeps the
// previous course's.
TEST_F(AssetsAI, AShortFileFillsTheTablesAsFarAsItGoes) {
  Course = 1;
  WriteGameFile("a.bin", WriteAIFile(SampleAI(800)));
  LoadAI("a.bin");
  ASSERT_EQ(AICellGrid[1023], 8);
  const std::vector<u8> whole = WriteAIFile(SampleAI(800));
  // Ten whole records and nothing more: AILine[9] is the last one read, and everything from
  // AILine[10] on comes from the first load. Unlike the track loader, this one does not clear its
  // tables first.
  WriteGameFile("short.bin", std::vector<u8>(whole.begin(), whole.begin() + 16 * 10));
  LoadAI("short.bin");
  EXPECT_EQ(AILine[9].ax, 9);
  EXPECT_EQ(AILine[10].ax, 10);
  EXPECT_EQ(AILine[1023].ax, 1023);
  EXPECT_EQ(AIBlock[5], 9);
  EXPECT_EQ(AICellGrid[1023], 8);
  EXPECT_EQ(AITail[0], 0x33);
  EXPECT_EQ(AITail[799], 0x33);
}

}  // namespace
}  // namespace tarvex
