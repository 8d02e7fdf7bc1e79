// The collision block: the terrain file's layout, its checks when a course
// is set up (a damaged file leaves an empty terrain and one log line), and
// the floor queries on small hand-made blocks.
#include "race/ground/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/asset_fixture.h"
#include "assets/file_formats.h"
#include "assets/track.h"
#include "race/race_state.h"
#include "race/racers/movement.h"
#include "race/saved_globals.h"
#include "base/tables.h"
#include "support/terrain_block.h"
#include "support/byte_builder.h"

namespace tarvex {
namespace {

using testing::AssetTest;
using testing::WriteGameFile;
using TerrainBlock = testing::TerrainBlock;

using testing::Fx;
using testing::kLevelNormalY;

using testing::Bytes;

// The minimal course of a flat square, its perimeter wall and two switches
// whose trigger walls are in no list.
TerrainFile MinimalFile() {
  TerrainFile f;
  f.vertices = {{-2000, 0, 2000}, {2000, 0, 2000}, {2000, 0, -2000}, {-2000, 0, -2000}};
  f.floorQuads = {{{0, 6, 12, 18}, 0, kLevelNormalY, 0}};
  f.floors = {{0, 1, 0, 0, 8410000, 0, 0}};
  f.walls = {{0, 5, 0, 0, 0, 0xFFFF, 0, 0, 8410000},
             {5, 2, 0, 0, 0, 0xFFFF, -1450, -1500, 10000},
             {7, 2, 0, 0, 0, 0xFFFF, 1450, 1500, 10000}};
  f.wallPoints = {{-2000, -200, 2000}, {-2000, -200, -2000}, {2000, -200, -2000}, {2000, -200, 2000},
                  {-2000, -200, 2000}, {-1500, 0, -1500},    {-1400, 0, -1500},   {1400, 0, 1500},
                  {1500, 0, 1500}};
  f.cellLists = {0x0000, static_cast<s16>(0xC000)};
  f.switches = {{1, -1, -1, 0, 1, 0}, {2, -1, -1, 0, 1, 1000}};
  return f;
}

// The same file laid out by hand.
std::vector<u8> MinimalFileBytes() {
  Bytes b;
  for (s64 offset : {92, 116, 132, 148, 196, 252, 252, 252, 2300, 2304}) b.Le32(offset);
  for (s64 count : {4, 1, 1, 3, 9, 0, 0, 2, 2}) b.Le32(count);
  b.Le32(-16384).Le32(-16384).Le32(1024).Le32(1024);
  b.Le16s({-2000, 0, 2000, 2000, 0, 2000, 2000, 0, -2000, -2000, 0, -2000});  // vertices
  b.Le16s({0, 6, 12, 18, 0, -4096, 0}).Le16(0);                               // quad, padding
  b.Le16s({0, 1, 0, 0}).Le32(8410000).Le16s({0, 0});                          // floor
  b.Le16(0).U8(5).U8(0).U8(0).U8(0).Le16(0xFFFF).Le16s({0, 0}).Le32(8410000);  // walls
  b.Le16(5).U8(2).U8(0).U8(0).U8(0).Le16(0xFFFF).Le16s({-1450, -1500}).Le32(10000);
  b.Le16(7).U8(2).U8(0).U8(0).U8(0).Le16(0xFFFF).Le16s({1450, 1500}).Le32(10000);
  b.Le16s({-2000, -200, 2000, -2000, -200, -2000, 2000, -200, -2000, 2000, -200, 2000, -2000, -200, 2000});
  b.Le16s({-1500, 0, -1500, -1400, 0, -1500, 1400, 0, 1500, 1500, 0, 1500}).Le16(0);  // wall points, padding
  for (int i = 0; i < 1024; ++i) b.Le16(0);                                           // grid
  b.Le16(0x0000).Le16(0xC000);                                                        // list
  b.Le16s({1, -1, -1, 0, 1, 0}).Le16s({2, -1, -1, 0, 1, 1000});                      // switches
  return b.bytes;
}

class RaceTerrain : public AssetTest {
 protected:
  void TearDown() override {
    InstallEmptyTerrain();
    AssetTest::TearDown();
  }

  static void Load(const std::vector<u8>& bytes, const char* name = "bin\\extras\\island.ter") {
    LoadTerrainFromBytes(name, bytes.data(), bytes.size());
    InitCollisionPointers();
  }
  static void Load(const TerrainFile& file) { Load(WriteTerrainFile(file)); }

  // The lines the collision set-up logged.
  static std::vector<std::string> SetUpLines() {
    std::vector<std::string> out;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("InitCollisionPointers:", 0) == 0) out.push_back(line);
    }
    return out;
  }
};

// ---------------------------------------------------------------------------
// The file

TEST_F(RaceTerrain, TheMinimalFileIsLaidOutByteForByte) {
  const std::vector<u8> expected = MinimalFileBytes();
  ASSERT_EQ(expected.size(), 2328u);
  EXPECT_EQ(WriteTerrainFile(MinimalFile()), expected);

  // Odd counts of the 2-, 6-, 14-, 22- and 34-byte records get 2 bytes of
  // padding; the others none.
  TerrainFile odd;
  odd.vertices.resize(1);
  odd.floorQuads.resize(1);
  odd.floors.resize(1);
  odd.walls.resize(1);
  odd.wallPoints.resize(1);
  odd.sections.resize(1);
  odd.rows.resize(1);
  odd.cellLists.resize(1);
  odd.switches.resize(1);
  const TerrainHeader h = TerrainFileHeader(odd);
  const std::vector<u32> offsets(h.offsets, h.offsets + 10);
  EXPECT_EQ(offsets, (std::vector<u32>{92, 100, 116, 132, 148, 156, 180, 216, 2264, 2268}));
  EXPECT_EQ(WriteTerrainFile(odd).size(), 2280u);
}

TEST_F(RaceTerrain, InitCollisionPointersTakesTheHeader) {
  Load(MinimalFileBytes());
  EXPECT_TRUE(SetUpLines().empty());
  EXPECT_EQ(CollVertices, TerrainData + 92);
  EXPECT_EQ(CollEdges, TerrainData + 116);
  EXPECT_EQ(CollFloors, TerrainData + 132);
  EXPECT_EQ(CollWalls, TerrainData + 148);
  EXPECT_EQ(CollWallPoints, TerrainData + 196);
  EXPECT_EQ(PathSections, TerrainData + 252);
  EXPECT_EQ(PathProfiles, TerrainData + 252);
  EXPECT_EQ(CollGrid, TerrainData + 252);
  EXPECT_EQ(CollLists, TerrainData + 2300);
  EXPECT_EQ(CollSwitches, TerrainData + 2304);
  EXPECT_EQ((std::vector<s32>{CollVertexCount, CollEdgeCount, CollFloorCount, CollWallCount, CollWallPointCount,
                              PathSectionCount, PathProfileCount, CollListLength, CollSwitchCount}),
            (std::vector<s32>{4, 1, 1, 3, 9, 0, 0, 2, 2}));
  EXPECT_EQ(GridOriginX, -16384);
  EXPECT_EQ(GridOriginZ, -16384);
  EXPECT_EQ(GridCellX, 1024);
  EXPECT_EQ(GridCellZ, 1024);

  // The records read in place.
  EXPECT_EQ(CollVertexAtOffset(12).z, -2000);
  EXPECT_EQ(CollEdgeAt(0).ny, -4096);
  EXPECT_EQ(CollFloorAt(0).radiusSquared, 8410000);
  EXPECT_EQ(CollWallAt(0).pointCount, 5);
  EXPECT_EQ(CollWallAt(2).centreZ, 1500);
  EXPECT_EQ(CollWallPointAt(6).x, -1400);
  EXPECT_EQ(CollGridAt(31, 31), 0);
  EXPECT_TRUE(CollListAt(1).wall());
  EXPECT_TRUE(CollListAt(1).last());
  EXPECT_FALSE(CollListAt(0).last());
  EXPECT_EQ(CollSwitchAt(1).ringCost, 1000);
  EXPECT_EQ(CollSwitchAt(0).wallB, -1);

  // The flat square is at the ground's own height: no floor above it.
  EXPECT_EQ(IsPointInFloorPolygon(0, 0, 0), 1);
  EXPECT_EQ(GetFloorHeightAt(Fx(100), Fx(-100), 15), 0);
}

TEST_F(RaceTerrain, TheRaceWritesMasksAndStatesInPlace) {
  Load(MinimalFileBytes());
  SetCollWallLevelMask(0, 0x0080);
  EXPECT_EQ(TerrainData[148 + 6], 0x80);
  EXPECT_EQ(TerrainData[148 + 7], 0x00);
  EXPECT_EQ(CollWallLevelMask(0), 0x0080);
  EXPECT_EQ(CollWallAt(0).levelMask, 0x0080);

  // Firing switch 0: the masks swap with wall 1's and it is disarmed.
  const u16 wallMask = CollWallLevelMask(1);
  const s16 alt = CollSwitchAltMask(0, 0);
  SetCollWallLevelMask(1, static_cast<u16>(alt));
  SetCollSwitchAltMask(0, 0, static_cast<s16>(wallMask));
  SetCollSwitchState(0, 0);
  EXPECT_EQ(CollSwitchAt(0).state, 0);
  EXPECT_EQ(CollSwitchAt(0).altMaskA, static_cast<s16>(0xFFFF));
  EXPECT_EQ(CollWallAt(1).levelMask, 0xFFFF);
  SetCollSwitchAltMask(1, 1, 0x0102);
  EXPECT_EQ(CollSwitchAt(1).altMaskB, 0x0102);
  EXPECT_EQ(CollSwitchState(1), 1);

  // A switch or wall the course lacks: armed, absent, never written.
  const std::vector<u8> before(TerrainData, TerrainData + TerrainDataBytes);
  EXPECT_EQ(CollSwitchState(2), 1);
  EXPECT_EQ(CollSwitchState(-1), 1);
  EXPECT_EQ(CollWallLevelMask(3), 0);
  SetCollSwitchState(2, 0);
  SetCollSwitchAltMask(2, 0, 0);
  SetCollWallLevelMask(3, 0);
  SetCollWallLevelMask(-1, 0);
  EXPECT_EQ(std::vector<u8>(TerrainData, TerrainData + TerrainDataBytes), before);
}

// ---------------------------------------------------------------------------
// Floor queries

TEST_F(RaceTerrain, TwoLevelFloorsAtOnePlace) {
  TerrainBlock b;
  const s32 low = b.Square(0, 0, 1000, 1000, -100, 0);
  const s32 high = b.Square(0, 0, 1000, 1000, -300, 1);
  Load(b.Finish());
  ASSERT_TRUE(SetUpLines().empty());

  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(500), 0), Fx(-100));
  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(500), 1), Fx(-300));
  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(1200), 1), 0);  // beside both

  FoundFloor = FoundFloorQuad = -1;
  EXPECT_EQ(FindGroundPolygon(Fx(500), Fx(-200), Fx(500)), Fx(-100));
  EXPECT_EQ(FoundFloor, low);
  EXPECT_EQ(FoundFloorQuad, 0);
  EXPECT_EQ(FindGroundPolygon(Fx(500), Fx(-400), Fx(500)), Fx(-300));
  EXPECT_EQ(FoundFloor, high);
  EXPECT_EQ(FindGroundPolygon(Fx(500), Fx(-50), Fx(500)), 0);  // both above the limit

  const s32 camera[3] = {-500, 0, -500};  // x and z negated
  EXPECT_EQ(GetGroundHeightAtPoint(camera, 0), Fx(-100));
  EXPECT_EQ(GetGroundHeightAtPoint(camera, 1), Fx(-300));

  EXPECT_EQ(IsPointInFloorPolygon(Fx(500), Fx(500), high), 1);
  EXPECT_EQ(HitFloor, high);
  EXPECT_EQ(HitFloorLevel, 1);
  EXPECT_EQ(IsPointInFloorPolygon(Fx(500), Fx(500), 2), 0);  // no such floor
  EXPECT_EQ(GetFloorPolygonHeight(Fx(500), Fx(500), low, 1), 0);  // no such quad
}

TEST_F(RaceTerrain, AStripIsSearchedByItsCrossingEdges) {
  TerrainBlock b;
  b.Floor({{{0, -50, 1000}, {1000, -50, 1000}},
           {{0, -50, 750}, {1000, -50, 750}},
           {{0, -50, 500}, {1000, -50, 500}},
           {{0, -50, 250}, {1000, -50, 250}},
           {{0, -50, 0}, {1000, -50, 0}}},
          0);
  Load(b.Finish());
  ASSERT_EQ(CollEdgeCount, 4);
  struct Case {
    s32 x, z;  // 20.12
    s32 quad;  // -1: outside
  } cases[] = {
      {Fx(500), Fx(900), 0}, {Fx(500), Fx(1000), 0},   // on the first crossing edge: inside
      {Fx(500), Fx(600), 1}, {Fx(500), Fx(750), 1},    // a shared edge belongs to the later quad
      {Fx(500), Fx(400), 2}, {Fx(20), Fx(100), 3},    {Fx(999), Fx(1), 3},
      {Fx(500), Fx(1000) + 1, -1},                     // past the first quad's crossing edge
      {Fx(500), -1, -1},                               // past the last quad's
      {Fx(-1), Fx(600), -1}, {Fx(1000) + 1, Fx(400), -1},  // past a side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z);
    HitFloorQuad = -1;
    EXPECT_EQ(IsPointInFloorPolygon(c.x, c.z, 0), c.quad >= 0 ? 1 : 0);
    if (c.quad >= 0) {
      EXPECT_EQ(HitFloorQuad, c.quad);
      EXPECT_EQ(GetFloorHeightAt(c.x, c.z, 0), Fx(-50));
    } else {
      EXPECT_EQ(HitFloorQuad, -1);  // left alone
    }
  }
}

TEST_F(RaceTerrain, RampHeightsComeFromPerUnitSteps) {
  // Rising 100 units (y -100) over z 0..1000.
  TerrainBlock b;
  b.Floor({{{0, -100, 1000}, {1000, -100, 1000}}, {{0, 0, 0}, {1000, 0, 0}}}, 0, {{}, 0, -4076, -407});
  Load(b.Finish());
  // At (500, 500) the point is on the diagonal V0-V2, so the triangle is
  // (V0, V2, V3); z-ordered V2 (low), V3 (mid), V0 (high), and 500 >= mid.z,
  // so the edges run from V0 down to V2 and V3 over dz = 500 units:
  //   y steps (100 * 4096) / 1000 = 409 a unit (truncated), 409 * 500 = 204500:
  //   yA = yB = -409600 + 204500 = -205100; xA = 500, xB = 0, the step
  //   across (0 / 500) is 0: the height is -205100 (about -50 units).
  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(500), 0), -205100);
  EXPECT_EQ(GetFloorPolygonHeight(Fx(500), Fx(500), 0, 0), -205100);
  // At the edges the truncated step shows: 409 * 1000 short of the full
  // 409600 (top edge from V2, bottom edge from V0).
  EXPECT_EQ(GetFloorPolygonHeight(Fx(200), Fx(1000), 0, 0), -409000);
  EXPECT_EQ(GetFloorPolygonHeight(Fx(700), 0, 0, 0), -600);
}

TEST_F(RaceTerrain, ATriangleWithTwoTopVerticesAtOneZIsFollowedFromItsLowVertex) {
  // The point (500, 1000) lies on the top edge V0-V1 and on the far side of
  // the diagonal V0-V2: triangle (V0, V1, V2), z-ordered V2 (low), V0 (mid),
  // V1 (high). mid.z = high.z, so both edges start at V2: over dz = 1000,
  //   V2->V0: x step -4096 a unit, y step (-200 * 4096) / 1000 = -819:
  //           xA = 0 units, yA = -819000;
  //   V2->V1: xB = 1000 units, yB = 0;
  // across: (0 - -819000) / 1000 = 819 a unit, times 500: -409500.
  // (Started from the high vertex, dz would be 0 and the height V1's, 0.)
  TerrainBlock b;
  b.Floor({{{0, -200, 1000}, {1000, 0, 1000}}, {{0, 0, 0}, {1000, 0, 0}}}, 0);
  Load(b.Finish());
  EXPECT_EQ(GetFloorPolygonHeight(Fx(500), Fx(1000), 0, 0), -409500);
  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(1000), 0), -409500);
}

TEST_F(RaceTerrain, PointsOutsideTheGrid) {
  // Cells of 32 units from (0, 0): the grid covers 0..1023; the floor
  // reaches past it on every side.
  TerrainBlock b;
  b.Square(-500, -500, 1500, 1500, -100, 0);
  TerrainFile f = b.Finish();
  f.gridOriginX = f.gridOriginZ = 0;
  f.gridCellX = f.gridCellZ = 32;
  Load(f);
  ASSERT_TRUE(SetUpLines().empty());
  struct Case {
    s32 x, z;           // world units
    s32 find, ground;   // FindGroundPolygon, GetGroundHeightAtPoint
    s32 heightAt;       // GetFloorHeightAt (cell clamped into the grid)
  } cases[] = {
      {500, 500, Fx(-100), Fx(-100), Fx(-100)},
      {-300, 500, 0, 0, Fx(-100)},
      {500, -300, 0, 0, Fx(-100)},
      {1100, 500, 0, 0, Fx(-100)},
      {500, 1024, 0, 0, Fx(-100)},
      {500, 1023, Fx(-100), Fx(-100), Fx(-100)},
      // Up to a cell below the origin the truncating division gives cell 0,
      // which FindGroundPolygon accepts; the camera query does not.
      {-20, 500, Fx(-100), 0, Fx(-100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z);
    EXPECT_EQ(FindGroundPolygon(Fx(c.x), INT_MIN, Fx(c.z)), c.find);
    const s32 camera[3] = {-c.x, 0, -c.z};
    EXPECT_EQ(GetGroundHeightAtPoint(camera, 0), c.ground);
    EXPECT_EQ(GetFloorHeightAt(Fx(c.x), Fx(c.z), 0), c.heightAt);
  }
  // Far outside, and at the edges of 32-bit world units.
  const s32 far[3] = {INT_MIN, 0, INT_MAX};
  EXPECT_EQ(GetGroundHeightAtPoint(far, 15), 0);
  EXPECT_EQ(FindGroundPolygon(INT_MIN, INT_MIN, INT_MAX), 0);
  EXPECT_EQ(GetFloorHeightAt(INT_MIN, INT_MAX, 15), 0);
}

TEST_F(RaceTerrain, AnEmptyListGivesNoGround) {
  TerrainBlock b;
  b.Square(-500, -500, 1000, 1000, -100, 0);
  TerrainFile f = b.Finish();
  f.cellLists.push_back(static_cast<s16>(CollListEntry::kEmpty));
  f.grid[16 * 32 + 16] = 1;  // the cell of (0..1023, 0..1023)
  Load(f);
  ASSERT_TRUE(SetUpLines().empty());
  EXPECT_EQ(FindGroundPolygon(Fx(500), INT_MIN, Fx(500)), 0);
  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(500), 0), 0);
  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(-10), 0), Fx(-100));  // the cell below lists it
}

// ---------------------------------------------------------------------------
// Damaged files

// A sound block with something in every array: two stacked floors, a strip,
// a channel floor, a pushing height-limited perimeter, a trigger wall, a
// channel section of one row and a switch.
TerrainFile SoundFile() {
  TerrainBlock b;
  b.Square(0, 0, 1000, 1000, -100, 0);
  b.Square(0, 0, 1000, 1000, -300, 1);
  b.Floor({{{2000, -50, 1000}, {3000, -50, 1000}},
           {{2000, -50, 750}, {3000, -50, 750}},
           {{2000, -50, 500}, {3000, -50, 500}},
           {{2000, -50, 250}, {3000, -50, 250}},
           {{2000, -50, 0}, {3000, -50, 0}}},
          0);
  b.Square(4000, 0, 5000, 1000, -20, 0);
  b.Wall({{-100, -500, 1100}, {-100, -500, -100}, {5100, -500, -100}, {5100, -500, 1100}, {-100, -500, 1100}}, 2, 1,
         true);
  b.Wall({{-50, 0, -50}, {-40, 0, -50}}, 0, 0, false);
  ChannelSection s{};
  s.firstRow = 0;
  s.rowCount = 1;
  s.firstFloor = s.lastFloor = 3;
  s.pointX = 4500, s.pointY = -200, s.pointZ = 500;
  s.length = 1000;
  s.width = 1000;
  s.entryFloors = 1;
  s.heading = 0;
  b.file.sections.push_back(s);
  b.file.rows.push_back({{{4000, -20, 0}, {4000, -20, 1000}, {5000, -20, 1000}, {5000, -20, 0}}, 0, -4096, 0, 0, 0});
  b.file.switches.push_back({1, -1, -1, 0, 1, 5});
  return b.Finish();
}

std::vector<u8> Written(const std::function<void(TerrainFile&)>& damage) {
  TerrainFile f = SoundFile();
  damage(f);
  return WriteTerrainFile(f);
}
std::vector<u8> TerrainCut(std::size_t n) {
  std::vector<u8> b = WriteTerrainFile(SoundFile());
  b.resize(std::min(n, b.size()));
  return b;
}
// The sound file with one header word replaced.
std::vector<u8> Header(std::size_t at, s32 value) {
  std::vector<u8> b = WriteTerrainFile(SoundFile());
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(static_cast<u32>(value) >> (8 * i));
  return b;
}
u32 OffsetOf(TerrainArray a) { return TerrainFileHeader(SoundFile()).Offset(a); }
std::size_t SoundSize() { return WriteTerrainFile(SoundFile()).size(); }

struct Damage {
  const char* what;
  std::function<std::vector<u8>()> make;
  const char* reason;  // null: the file is not written (missing)
};

const Damage kDamage[] = {
    {"missing", nullptr, "is missing"},
    {"empty", [] { return std::vector<u8>{}; }, "is empty"},
    {"too long", [] { return std::vector<u8>(TerrainDataBytes + 1, 0); }, "is longer than the terrain block"},
    {"cut in the header", [] { return TerrainCut(50); }, "is shorter than its header"},
    {"cut after the header", [] { return TerrainCut(92); }, "holds an array that runs past the end of the file"},
    {"cut in the floor quads", [] { return TerrainCut(OffsetOf(TerrainArray::FloorQuads) + 7); },
     "holds an array that runs past the end of the file"},
    {"cut in the grid", [] { return TerrainCut(OffsetOf(TerrainArray::Grid) + 100); },
     "holds an array that runs past the end of the file"},
    {"one byte short", [] { return TerrainCut(SoundSize() - 1); }, "holds an array that runs past the end of the file"},
    {"negative count", [] { return Header(48, -1); }, "holds a negative count"},
    {"vertices past the block", [] { return Header(40, 1000000); },
     "holds an array that runs past the end of the file"},
    {"list entries past the block", [] { return Header(68, 50000); },
     "holds an array that runs past the end of the file"},
    {"most switches", [] { return Header(72, INT_MAX); }, "holds an array that runs past the end of the file"},
    {"offset not a multiple of 4", [] { return Header(8, static_cast<s32>(OffsetOf(TerrainArray::Floors)) + 2); },
     "holds an array offset that is not a multiple of 4"},
    {"arrays overlapping", [] { return Header(12, static_cast<s32>(OffsetOf(TerrainArray::Floors))); },
     "holds arrays that overlap or are out of order"},
    {"array in the header", [] { return Header(0, 0); }, "holds arrays that overlap or are out of order"},
    {"cell size 0", [] { return Header(84, 0); }, "holds a cell size below 1"},
    {"negative cell size", [] { return Header(88, -1024); }, "holds a cell size below 1"},
    {"grid past the world", [] { return Header(84, 20000); }, "holds a grid outside the range of world positions"},
    {"origin below the world", [] { return Header(80, -600000); },
     "holds a grid outside the range of world positions"},
    {"vertex offset not a multiple of 6", [] { return Written([](TerrainFile& f) { f.floorQuads[0].q[1] = 7; }); },
     "holds a floor quad with a vertex offset out of range"},
    {"vertex offset past the vertices",
     [] {
       return Written([](TerrainFile& f) { f.floorQuads[6].q[2] = static_cast<u16>(6 * f.vertices.size()); });
     },
     "holds a floor quad with a vertex offset out of range"},
    {"floor of no quads", [] { return Written([](TerrainFile& f) { f.floors[1].quadCount = 0; }); },
     "holds a floor with quads out of range"},
    {"floor quads past the array", [] { return Written([](TerrainFile& f) { f.floors[2].quadCount = 6; }); },
     "holds a floor with quads out of range"},
    {"negative first quad", [] { return Written([](TerrainFile& f) { f.floors[0].firstQuad = -1; }); },
     "holds a floor with quads out of range"},
    {"wall points past the array", [] { return Written([](TerrainFile& f) { f.walls[0].pointCount = 200; }); },
     "holds a wall with points out of range"},
    {"negative first point", [] { return Written([](TerrainFile& f) { f.walls[1].firstPoint = -3; }); },
     "holds a wall with points out of range"},
    {"section of no rows", [] { return Written([](TerrainFile& f) { f.sections[0].rowCount = 0; }); },
     "holds a channel section with rows out of range"},
    {"section rows past the array", [] { return Written([](TerrainFile& f) { f.sections[0].firstRow = 1; }); },
     "holds a channel section with rows out of range"},
    {"grid entry past the lists",
     [] { return Written([](TerrainFile& f) { f.grid[37] = static_cast<s16>(f.cellLists.size()); }); },
     "holds a cell list start out of range"},
    {"negative grid entry", [] { return Written([](TerrainFile& f) { f.grid[0] = -2; }); },
     "holds a cell list start out of range"},
    {"list without its last entry",
     [] { return Written([](TerrainFile& f) { f.cellLists.back() = static_cast<s16>(f.cellLists.back() & 0x7FFF); }); },
     "holds a cell list that runs past the end of the lists"},
    {"list naming a missing floor", [] { return Written([](TerrainFile& f) { f.cellLists[0] = 9; }); },
     "holds a cell list entry naming a floor or wall out of range"},
    {"list naming a missing wall", [] { return Written([](TerrainFile& f) { f.cellLists[1] = 0x4005; }); },
     "holds a cell list entry naming a floor or wall out of range"},
    {"switch naming a missing wall", [] { return Written([](TerrainFile& f) { f.switches[0].wallA = 2; }); },
     "holds a switch naming a wall out of range"},
    {"switch wall B below -1", [] { return Written([](TerrainFile& f) { f.switches[0].wallB = -2; }); },
     "holds a switch naming a wall out of range"},
    {"switch wall B past the walls", [] { return Written([](TerrainFile& f) { f.switches[0].wallB = 2; }); },
     "holds a switch naming a wall out of range"},
    {"random bytes", [] { return testing::RandomBytes(3000, 5); }, ""},
    {"random bytes of the sound size", [] { return testing::RandomBytes(SoundSize(), 6); }, ""},
    {"random header over sound arrays",
     [] {
       std::vector<u8> b = WriteTerrainFile(SoundFile());
       const std::vector<u8> r = testing::RandomBytes(92, 7);
       std::copy(r.begin(), r.end(), b.begin());
       return b;
     },
     ""},
};

// What the sound file gives; nothing once the empty terrain is in.
void ExpectQueries(bool sound) {
  const s32 camera[3] = {-500, 0, -500};
  EXPECT_EQ(GetFloorHeightAt(Fx(500), Fx(500), 1), sound ? Fx(-300) : 0);
  EXPECT_EQ(GetGroundHeightAtPoint(camera, 0), sound ? Fx(-100) : 0);
  EXPECT_EQ(FindGroundPolygon(Fx(2500), Fx(-200), Fx(300)), sound ? Fx(-50) : 0);
  EXPECT_EQ(IsPointInFloorPolygon(Fx(4500), Fx(500), 3), sound ? 1 : 0);
}

TEST_F(RaceTerrain, TheSoundFileIsAccepted) {
  const std::vector<u8> bytes = WriteTerrainFile(SoundFile());
  EXPECT_EQ(CheckTerrainBlock(bytes.data(), bytes.size()), nullptr);
  Load(bytes);
  EXPECT_TRUE(SetUpLines().empty());
  EXPECT_EQ(PathSectionCount, 1);
  EXPECT_EQ(PathProfileAt(0).corner[2].x, 5000);
  EXPECT_EQ(PathSectionAt(0).pointY, -200);
  ExpectQueries(true);
}

TEST_F(RaceTerrain, ADamagedFileLeavesAnEmptyTerrainAndOneLine) {
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.what);
    FirstLogMessage = 1;
    // A sound course first: none of it may stay.
    WriteGameFile("bin\\extras\\sound.ter", WriteTerrainFile(SoundFile()));
    LoadTerrain("bin\\extras\\sound.ter");
    InitCollisionPointers();
    ASSERT_TRUE(SetUpLines().empty());
    ExpectQueries(true);

    std::filesystem::remove("bin/extras/damaged.ter");
    if (d.make) WriteGameFile("bin\\extras\\damaged.ter", d.make());
    LoadTerrain("bin\\extras\\damaged.ter");
    InitCollisionPointers();

    const std::vector<std::string> lines = SetUpLines();
    if (*d.reason != '\0') {
      ASSERT_EQ(lines.size(), 1u) << Log();
      EXPECT_EQ(lines[0], std::string("InitCollisionPointers: bin\\extras\\damaged.ter ") + d.reason +
                              "; empty terrain");
    } else {
      ASSERT_LE(lines.size(), 1u) << Log();
      if (lines.empty()) continue;  // random bytes that happen to hold a terrain
    }
    EXPECT_EQ((std::vector<s32>{CollVertexCount, CollEdgeCount, CollFloorCount, CollWallCount, CollWallPointCount,
                                PathSectionCount, PathProfileCount, CollListLength, CollSwitchCount}),
              (std::vector<s32>{0, 0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(GridOriginX, -16384);
    EXPECT_EQ(GridOriginZ, -16384);
    EXPECT_EQ(GridCellX, 1024);
    EXPECT_EQ(GridCellZ, 1024);
    for (int cell = 0; cell < CollGridEntries; cell += 97) {
      EXPECT_EQ(CollListAt(CollGridAt(cell % 32, cell / 32)).word, CollListEntry::kEmpty);
    }
    ExpectQueries(false);
    EXPECT_EQ(CollSwitchState(0), 1);
  }
}

TEST_F(RaceTerrain, BeforeAnyCourseTheBlockIsEmpty) {
  // The start-up state and a set-up with no terrain loaded.
  InstallEmptyTerrain();
  ExpectQueries(false);
  TerrainFileName.clear();
  TerrainFileRead = AssetRead::Missing;
  TerrainDataLength = 0;
  InitCollisionPointers();
  EXPECT_EQ(SetUpLines(), (std::vector<std::string>{
                              "InitCollisionPointers: (no terrain file) is missing; empty terrain"}));
  ExpectQueries(false);
}

// ---------------------------------------------------------------------------
// Values guarded where they are used

// A racer on the sound file's floors, as the movement step finds them.
class TerrainRacers : public RaceTerrain {
 protected:
  void SetUp() override {
    RaceTerrain::SetUp();
    saved_.KeepAll(Players, Course, GameMode, SubMode, MultiplayerRace);
    Course = 1;
    GameMode = 0;
    SubMode = 0;
    MultiplayerRace = 0;
    InitSinTables();
  }
  void TearDown() override {
    RaceTerrain::TearDown();
    saved_.Restore();
  }

  // Racer 0 standing at (x, 0, z) units, moving by (vx, vz), after the floor
  // search.
  static Racer& Search(s32 x, s32 z, s32 vx = 0, s32 vz = 0) {
    Racer& r = Players[0];
    r = Racer{};
    r.x = Fx(x);
    r.z = Fx(z);
    ResetRacer(&r, 0);
    r.velX = vx;
    r.velZ = vz;
    r.floorIndex = -1;
    FindFloor(&r);
    return r;
  }

  // The sound file's three ground floors, found at their heights.
  static void ExpectFloorsUnderRacers() {
    struct Spot {
      s32 x, z, floor, height;
    };
    for (const Spot& s : {Spot{500, 500, 0, -100}, Spot{2500, 300, 2, -50}, Spot{2500, 900, 2, -50}}) {
      SCOPED_TRACE(::testing::Message() << "at " << s.x << ", " << s.z);
      const Racer& r = Search(s.x, s.z);
      EXPECT_EQ(r.floorY, Fx(s.height));
      EXPECT_EQ(r.floorIndex, s.floor);
      EXPECT_EQ(r.onGround, 1);
    }
  }

  testing::SavedGlobals saved_;
};

TEST_F(TerrainRacers, AFloorQuadWithAZeroNormalKeepsTheCoursesFloors) {
  // The strip's second quad (floor 2, quad 1) has no normal at all.
  Load(Written([](TerrainFile& f) { f.floorQuads[3].ny = 0; }));
  EXPECT_TRUE(SetUpLines().empty()) << Log();
  ExpectQueries(true);
  ExpectFloorsUnderRacers();
  // On that quad the racer stands on the floor's height with the zero
  // normal, and settles on it without a tilt.
  Racer& r = Search(2500, 600);
  EXPECT_EQ(r.floorIndex, 2);
  EXPECT_EQ(r.floorQuad, 1);
  EXPECT_EQ(r.floorY, Fx(-50));
  CheckGroundContact(&r);
  SnapToFloor(&r);
  TiltToGround(&r);
  EXPECT_EQ(r.onGround, 1);
  EXPECT_EQ(r.y, Fx(-50));
  EXPECT_EQ((std::vector<s32>{r.normalX, r.normalY, r.normalZ}), (std::vector<s32>{0, 0, 0}));
}

TEST_F(TerrainRacers, AChannelHeadingOutsideOneTurnIsTakenModuloATurn) {
  // Headings that are a quarter turn (along +x) once masked to 0..4095. A
  // racer taken in on the entry floor gets the section's speeds from its
  // world velocity: along = vx, across = -vz for a section along +x.
  for (const s16 heading : {s16{1024}, s16{4096 + 1024}, s16{-3072}, s16{-4096 * 7 + 1024}}) {
    SCOPED_TRACE(heading);
    FirstLogMessage = 1;
    Load(Written([heading](TerrainFile& f) { f.sections[0].heading = heading; }));
    EXPECT_TRUE(SetUpLines().empty()) << Log();
    ExpectQueries(true);
    ExpectFloorsUnderRacers();
    const Racer& r = Search(4500, 500, 0x8000, 0x1000);
    EXPECT_EQ(r.inChannel, 1);
    EXPECT_EQ(r.channelSection, 0);
    EXPECT_EQ(r.y, Fx(-20));
    EXPECT_EQ(r.channelSpeedB, 0x8000);
    EXPECT_EQ(r.channelSpeedA, -0x1000);
  }
}

TEST_F(TerrainRacers, MoreEntryFloorsThanRowsKeepTheCoursesFloors) {
  // Two entry floors (2 and 3) at each end of a section of one row: floor 3
  // lies over row 1, which the section does not have; the racer is taken in
  // with that row and placed on the row the section has.
  Load(Written([](TerrainFile& f) {
    f.sections[0].firstFloor = 2;
    f.sections[0].entryFloors = 2;
  }));
  EXPECT_TRUE(SetUpLines().empty()) << Log();
  ExpectQueries(true);
  struct Case {
    s32 x, z, entry, y;
  };
  for (const Case& c : {Case{4500, 500, 1, -20}, Case{2500, 300, 0, -50}}) {
    SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.z);
    Racer& r = Search(c.x, c.z, 0x8000, 0);
    EXPECT_EQ(r.inChannel, 1);
    EXPECT_EQ(r.channelEntry, c.entry);
    EXPECT_EQ(r.y, Fx(c.y));
    MoveInChannel(&r);  // reads the rows of the section only
  }
  // The ground floor away from the section is found as before.
  const Racer& r = Search(500, 500);
  EXPECT_EQ(r.floorY, Fx(-100));
  EXPECT_EQ(r.floorIndex, 0);
}

TEST_F(TerrainRacers, ValuesTheMovementStepSkipsKeepTheCoursesFloors) {
  // Each is only divided by in the movement step, which skips a division by
  // zero; the rest of the file is the course's.
  const struct {
    const char* what;
    std::function<void(TerrainFile&)> set;
  } cases[] = {
      {"a zero-length segment of the pushing wall", [](TerrainFile& f) { f.wallPoints[2] = f.wallPoints[1]; }},
      {"a zero-length height-limited segment",
       [](TerrainFile& f) {
         f.walls[1].heightLimited = 1;
         f.wallPoints[6] = f.wallPoints[5];
       }},
      {"a section shorter than its rows", [](TerrainFile& f) { f.sections[0].length = 0; }},
      {"a section of no width", [](TerrainFile& f) { f.sections[0].width = 0; }},
      {"a row whose opposite edges share their midpoints",
       [](TerrainFile& f) {
         f.rows[0].corner[2] = f.rows[0].corner[1];
         f.rows[0].corner[3] = f.rows[0].corner[0];
       }},
      {"entry floors past the floors",
       [](TerrainFile& f) {
         f.sections[0].firstFloor = 4;
         f.sections[0].lastFloor = 9;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FirstLogMessage = 1;
    Load(Written(c.set));
    EXPECT_TRUE(SetUpLines().empty()) << Log();
    ExpectQueries(true);
    ExpectFloorsUnderRacers();
    Racer& r = Search(4500, 500, 0x8000, 0x1000);
    // The channel floor: stood on, or the racer taken into the section.
    EXPECT_EQ(r.inChannel != 0 ? r.y : r.floorY, Fx(-20));
    MoveCharacter(&r);
  }
}

// Every query on a damaged block at many points, under the sanitizers: no
// read outside the block whatever the file held.
TEST_F(RaceTerrain, RandomDamageStaysInsideTheBlock) {
  const std::vector<u8> sound = WriteTerrainFile(SoundFile());
  for (u32 seed = 1; seed <= 200; ++seed) {
    std::vector<u8> b = sound;
    const std::vector<u8> noise = testing::RandomBytes(8, seed);
    const std::size_t at = (noise[0] | noise[1] << 8) % b.size();
    for (int i = 2; i < 8 && at + i < b.size(); ++i) b[at + i] = noise[i];
    FirstLogMessage = 1;
    Load(b);
    EXPECT_LE(SetUpLines().size(), 1u);
    for (s32 x = -200; x <= 5200; x += 300) {
      for (s32 z = -200; z <= 1200; z += 300) {
        const s32 camera[3] = {-x, 0, -z};
        GetFloorHeightAt(Fx(x), Fx(z), 15);
        GetGroundHeightAtPoint(camera, 15);
        FindGroundPolygon(Fx(x), INT_MIN, Fx(z));
        for (s32 f = 0; f < 5; ++f) {
          IsPointInFloorPolygon(Fx(x), Fx(z), f);
          GetFloorPolygonHeight(Fx(x), Fx(z), f, 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
