// The movement step on small hand-made collision blocks: wall bounces and
// breaks, switches, floors over levels and layers, ground contact, slopes,
// tilt, and the channel sections.
#include "race/racers/movement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/track.h"
#include "devices/input.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "base/tables.h"
#include "support/terrain_block.h"

namespace tarvex {
namespace {

using testing::Fx;
constexpr FloorQuad kLevel = {{}, 0, -4096, 0};

// A block of level square floors, walls, switches and channel sections;
// every cell of the grid starts at one list naming the listed floors, then
// the listed walls.
class Block {
 public:
  // A square over x0..x1, z0..z1 at height y (quads wound q0 (x0, z1),
  // q1 (x1, z1), q2 (x1, z0), q3 (x0, z0)).
  s32 Square(s16 x0, s16 z0, s16 x1, s16 z1, s16 y, s16 level = 0, FloorQuad normal = kLevel, bool listed = true) {
    FloorQuad q = normal;
    const u16 base = static_cast<u16>(file.vertices.size() * CollVertex::kBytes);
    file.vertices.push_back({x0, y, z1});
    file.vertices.push_back({x1, y, z1});
    file.vertices.push_back({x1, y, z0});
    file.vertices.push_back({x0, y, z0});
    for (int k = 0; k < 4; ++k) q.q[k] = static_cast<u16>(base + k * CollVertex::kBytes);
    file.floorQuads.push_back(q);
    CollFloor f{};
    f.firstQuad = static_cast<s16>(file.floorQuads.size() - 1);
    f.quadCount = 1;
    f.centreX = static_cast<s16>((x0 + x1) / 2);
    f.centreZ = static_cast<s16>((z0 + z1) / 2);
    const s32 r = (x1 - x0) + (z1 - z0);
    f.radiusSquared = r * r;
    f.level = level;
    return AddFloor(f, listed);
  }

  // Floors that are never found (an empty circle), to bring a floor to a
  // chosen index.
  void Unfound(s32 count) {
    for (s32 i = 0; i < count; ++i) AddFloor(CollFloor{0, 1, 0, 0, 0, 0, 0}, false);
  }

  s32 Wall(const std::vector<CollWallPoint>& points, u8 push = 0, u8 breakable = 0, u8 heightLimited = 0,
           bool listed = true) {
    CollWall w{};
    w.firstPoint = static_cast<s16>(file.wallPoints.size());
    w.pointCount = static_cast<u8>(points.size());
    w.push = push;
    w.breakable = breakable;
    w.heightLimited = heightLimited;
    w.levelMask = 0xFFFF;
    w.centreX = points[0].x;
    w.centreZ = points[0].z;
    w.radiusSquared = 8000 * 8000;
    for (const auto& p : points) file.wallPoints.push_back(p);
    file.walls.push_back(w);
    const s32 index = static_cast<s32>(file.walls.size() - 1);
    if (listed) walls_.push_back(index);
    return index;
  }

  // A trigger zone: a wall in no list, a circle of the radius at (x, z).
  s32 Zone(s16 x, s16 z, s32 radius) {
    const s32 w = Wall({{x, 0, z}, {static_cast<s16>(x + 1), 0, z}}, 0, 0, 0, false);
    file.walls[w].radiusSquared = radius * radius;
    return w;
  }

  void Switch(s16 wallA, s16 wallB, s16 altA, s16 altB, s16 cost) {
    file.switches.push_back({wallA, wallB, altA, altB, 1, cost});
  }

  // A straight channel along +x (heading 1024; across runs toward -z):
  // rows of rowLength from x0 along z0 .. z0 - width at height y, one floor
  // over each row, row k with yaw 100 k; `entry` floors at each end.
  s32 Channel(s16 x0, s16 z0, s16 rowLength, s16 width, s16 rows, s16 y, s16 entry) {
    ChannelSection s{};
    s.firstRow = static_cast<s16>(file.rows.size());
    s.rowCount = rows;
    s.length = static_cast<s16>(rowLength * rows);
    s.width = width;
    s.entryFloors = entry;
    s.heading = 1024;
    for (s16 k = 0; k < rows; ++k) {
      const s16 a = static_cast<s16>(x0 + rowLength * k), b = static_cast<s16>(a + rowLength);
      const s16 far = static_cast<s16>(z0 - width);
      ChannelRow row{};
      row.corner[0] = {a, y, z0};
      row.corner[1] = {b, y, z0};
      row.corner[2] = {b, y, far};
      row.corner[3] = {a, y, far};
      row.ny = -4096;
      row.yaw = static_cast<s16>(100 * k);
      file.rows.push_back(row);
      const s32 floor = Square(a, far, b, z0, y);
      if (k == 0) s.firstFloor = static_cast<s16>(floor);
      if (k == rows - 1) s.lastFloor = static_cast<s16>(floor);
    }
    file.sections.push_back(s);
    return static_cast<s32>(file.sections.size() - 1);
  }

  void Load() {
    TerrainFile out = file;
    out.cellLists.clear();
    for (s32 f : floors_) out.cellLists.push_back(static_cast<s16>(f));
    for (s32 w : walls_) out.cellLists.push_back(static_cast<s16>(CollListEntry::kWall | w));
    if (out.cellLists.empty()) {
      out.cellLists.push_back(static_cast<s16>(CollListEntry::kEmpty));
    } else {
      out.cellLists.back() = static_cast<s16>(out.cellLists.back() | CollListEntry::kLast);
    }
    out.grid.fill(0);
    const std::vector<u8> bytes = WriteTerrainFile(out);
    ASSERT_EQ(CheckTerrainBlock(bytes.data(), bytes.size()), nullptr);
    LoadTerrainFromBytes("bin\\extras\\island.ter", bytes.data(), bytes.size());
    InitCollisionPointers();
  }

  TerrainFile file;

 private:
  s32 AddFloor(const CollFloor& f, bool listed) {
    file.floors.push_back(f);
    const s32 index = static_cast<s32>(file.floors.size() - 1);
    if (listed) floors_.push_back(index);
    return index;
  }
  std::vector<s32> floors_, walls_;
};

class Movement : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSinTables();
    InitRandomTables();
    saved_ = {GameMode, SubMode, Course, MultiplayerRace, RandomWordPtr};
    GameMode = 0;
    SubMode = 0;
    Course = 1;
    MultiplayerRace = 0;
    RandomWordPtr = 0;
  }
  void TearDown() override {
    InstallEmptyTerrain();
    GameMode = saved_[0];
    SubMode = saved_[1];
    Course = saved_[2];
    MultiplayerRace = saved_[3];
    RandomWordPtr = saved_[4];
    for (Racer& r : Players) r = Racer{};
  }

  // Racer i reset at a position (20.12), standing.
  static Racer& Put(int i, s32 x, s32 y, s32 z) {
    Racer& r = Players[i];
    r = Racer{};
    r.x = x;
    r.y = y;
    r.z = z;
    ResetRacer(&r, 0);
    return r;
  }
  // The move racer control leaves: last position kept, velocity added.
  static void Step(Racer& r, s32 vx, s32 vz) {
    r.prevX = r.x;
    r.prevY = r.y;
    r.prevZ = r.z;
    r.velX = vx;
    r.velZ = vz;
    r.x += vx;
    r.z += vz;
  }

 private:
  std::vector<s32> saved_;
};

// ---------------------------------------------------------------------------
// Angles and roots

TEST(MovementMaths, SlewAngleGoesTheShortWay) {
  struct Case {
    s32 current, target, step, result;
  } cases[] = {
      {10, 3000, 32, 4074},   // the short way is back through 0
      {10, 4090, 32, 4090},   // 16 the short way: lands at once
      {100, 1000, 32, 132},   //
      {1000, 100, 32, 968},   //
      {3000, 10, 32, 3032},   // forward through 4095
      {4080, 40, 32, 16},     // and wraps
      {4070, 5, 32, 5},       // 31 the short way
      {0, 2048, 32, 4064},    // half a turn goes back
      {5, 20, 32, 20},        //
      {500, 500, 32, 500},    //
      {300, 301, 0, 300},     // a zero step never moves
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlewAngle(c.current, c.target, c.step), c.result) << c.current << " -> " << c.target;
  }
}

TEST(MovementMaths, AnglesAndRootsTruncate) {
  struct AngleCase {
    s64 a, b;
    s32 angle;  // before the low 12 bits are kept
  } angles[] = {
      {0, 1, 0},     {1, 0, 1024},     {0, -1, 2048}, {-1, 0, -1024}, {-1, -1, -1536},
      {1, 1000, 0},  {-1, 1000, 0},    // 0.65 and -0.65 both truncate to 0
      {3, 1000, 1},  {-3, 1000, -1},
  };
  for (const AngleCase& c : angles) {
    EXPECT_EQ(Atan2Angle(c.a, c.b), c.angle) << c.a << ", " << c.b;
    EXPECT_EQ(Atan2Angle12(c.a, c.b), c.angle & 4095);
  }
  const s64 big = (s64{1} << 31) - 1;
  struct RootCase {
    s64 v, root;
  } roots[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {81920000, 9050}, {big * big + 2 * big, big},
               {(big + 1) * (big + 1), big + 1}, {(s64{1} << 62) - 1, (s64{1} << 31) - 1}, {-5, 0}};
  for (const RootCase& c : roots) EXPECT_EQ(IntSqrt(c.v), c.root) << c.v;
}

// ---------------------------------------------------------------------------
// Walls

TEST_F(Movement, AWallBouncesOnlyAMoveFromItsBackSide) {
  struct Case {
    const char* what;
    bool perimeter;  // the flat square and its perimeter, or one segment
    s32 from, to, z;  // units
    s32 x, velX;      // after the move
    s16 contact;
  } cases[] = {
      // prevX 1996 -> 2004 crosses the perimeter: a third of 8 units back is
      // below the 3-unit minimum, so 3 units back from 1996.
      {"out through the perimeter", true, 1996, 2004, 0, 1993, -0x3000, 1},
      {"in through the perimeter", true, 2004, 1996, 0, 1996, -0x8000, 0},
      {"out through one segment", false, 996, 1004, -500, 993, -0x3000, 1},
      {"back through it", false, 1004, 996, -500, 996, -0x8000, 0},
      {"beside its end", false, 996, 1004, 500, 1004, 0x8000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block b;
    if (c.perimeter) {
      b.Square(-2000, -2000, 2000, 2000, 0);
      b.Wall({{-2000, -200, 2000}, {-2000, -200, -2000}, {2000, -200, -2000}, {2000, -200, 2000}, {-2000, -200, 2000}});
    } else {
      b.Wall({{1000, -200, -1000}, {1000, -200, 0}});
    }
    b.Load();
    Racer& r = Put(0, Fx(c.from), 0, Fx(c.z));
    Step(r, Fx(c.to - c.from), 0);
    MoveCharacter(&r);
    EXPECT_EQ(r.x, Fx(c.x));
    EXPECT_EQ(r.z, Fx(c.z));
    EXPECT_EQ(r.velX, c.velX);
    EXPECT_EQ(r.velZ, 0);
    EXPECT_EQ(r.wallContact, c.contact);
    EXPECT_EQ(r.blinkTimer, c.contact != 0 ? 2 : 0);
    EXPECT_EQ(r.faceState, c.contact != 0 ? 3 : 0);
  }
}

TEST_F(Movement, ABounceIntoASecondWallCancelsTheMove) {
  // Into the corner (2000, 2000) at 8 units a frame on both axes: the top
  // segment is crossed (the right one beyond its end); 3 units back from it
  // and on along it lands across the right segment, so the racer stays.
  Block b;
  b.Wall({{-2000, -200, 2000}, {-2000, -200, -2000}, {2000, -200, -2000}, {2000, -200, 2000}, {-2000, -200, 2000}});
  b.Load();
  Racer& r = Put(0, Fx(1996), 0, Fx(1998));
  Step(r, 0x8000, 0x8000);
  CollideWithWalls(&r);
  EXPECT_EQ(r.x, Fx(1996));
  EXPECT_EQ(r.z, Fx(1998));
  EXPECT_EQ(r.velX, 0x8000);
  EXPECT_EQ(r.velZ, -0x3000);
  EXPECT_EQ(r.wallContact, 1);
}

TEST_F(Movement, BreakableWalls) {
  struct Case {
    const char* what;
    s32 gameMode, subMode, course, racer;
    s32 side;  // +1: the wall at x 1000 crossed toward +x; -1: at x -1000 toward -x
    s32 speedFwd, airTime, velX;
    bool broken, bounced;
    s16 wallBroken;
    s32 velXAfter;
  } cases[] = {
      {"at exactly 0x18000 it bounces", 0, 0, 1, 0, 1, 0x18000, 0, 0x8000, false, true, 0, -0x3000},
      {"faster it breaks", 0, 0, 1, 0, -1, 0x18001, 0, -0x8001, true, false, 1, -0x6000},  // x 3/4 toward 0
      {"in the air it breaks", 0, 0, 1, 2, 1, 0, 1, 0x8000, true, false, 1, 0x6000},
      {"on the city at x > 0", 0, 0, 2, 0, 1, 0x20000, 0, 0x8000, true, false, 2, 0x6000},
      {"on the city at x < 0", 0, 0, 2, 0, -1, 0x20000, 0, -0x8000, true, false, 1, -0x6000},
      {"time attack: the player always", 2, 0, 1, 0, 1, 0, 0, 0x8000, true, false, 1, 0x8000},
      {"reverse time attack too", 2, 1, 1, 0, 1, 0, 0, 0x8000, true, false, 1, 0x8000},
      {"the ghost passes without effect", 2, 0, 1, 1, 1, 0x20000, 0, 0x8000, false, false, 0, 0x8000},
      {"five-racer time attack: as a race", 2, 2, 1, 1, 1, 0x20000, 0, 0x8000, true, false, 1, 0x6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    Course = c.course;
    Block b;
    const s16 w = static_cast<s16>(1000 * c.side);
    b.Wall({{w, -200, static_cast<s16>(-w)}, {w, -200, w}}, 0, 1);
    b.Load();
    Racer& r = Put(c.racer, Fx(996 * c.side), 0, 0);
    r.speedFwd = c.speedFwd;
    r.airTime = static_cast<s16>(c.airTime);
    Step(r, c.velX, 0);
    const s32 moved = r.x;
    CollideWithWalls(&r);
    EXPECT_EQ(r.wallContact, 1);
    EXPECT_EQ(CollWallLevelMask(0), c.broken ? 0x0080 : 0xFFFF);
    EXPECT_EQ(r.wallBroken, c.wallBroken);
    EXPECT_EQ(r.x, c.bounced ? Fx(993 * c.side) : moved);
    EXPECT_EQ(r.velX, c.velXAfter);
  }
}

TEST_F(Movement, HeightLimitedWallsArePassedAboveTheirTop) {
  // The top runs from 100 units up at z -1000 to 300 up at z 1000: 200 up
  // where a move along z 0 crosses it.
  struct Case {
    s32 prevY, y;  // units
    bool passes;
  } cases[] = {
      {-250, -250, true}, {-150, -150, false}, {-150, -260, true},  // average -205
      {-150, -240, false},                                          // average -195
      {-200, -200, false},                                          // level with the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.prevY << " " << c.y);
    Block b;
    b.Wall({{1000, -100, -1000}, {1000, -300, 1000}}, 0, 0, 1);
    b.Load();
    Racer& r = Put(0, Fx(996), Fx(c.prevY), 0);
    Step(r, 0x8000, 0);
    r.y = Fx(c.y);
    CollideWithWalls(&r);
    EXPECT_EQ(r.x, c.passes ? Fx(1004) : Fx(993));
    EXPECT_EQ(r.wallContact, c.passes ? 0 : 1);
  }
  Block b;
  const WallPoint a{1000, -100, -1000}, top{1000, -300, 1000};
  b.Wall({{1000, -100, -1000}, {1000, -300, 1000}}, 0, 0, 1);
  b.Load();
  Racer& r = Put(0, Fx(996), 0, 0);
  Step(r, 0x8000, 0);
  EXPECT_EQ(GetWallTopHeight(&r, a, top), Fx(-200));
}

TEST_F(Movement, APushWallAddsToTheVelocityOnly) {
  struct Case {
    s32 course;
    bool sound;
  } cases[] = {{1, false}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    Course = c.course;
    RandomWordPtr = 7;
    Block b;
    b.Wall({{1000, -200, -1000}, {1000, -200, 1000}}, 2);
    b.Load();
    Racer& r = Put(0, Fx(996), 0, 0);
    Step(r, 0x8000, 0);
    CollideWithWalls(&r);
    EXPECT_EQ(r.velX, -0x3000 - 2 * 4096);  // the back side's unit vector x push
    EXPECT_EQ(r.x, Fx(993));
    EXPECT_EQ(r.pendingSound, c.sound ? 51 + (RandomWord(7) & 1) : -1);
    EXPECT_EQ(RandomWordPtr, c.sound ? 8 : 7);
  }
}

// ---------------------------------------------------------------------------
// Switches

TEST_F(Movement, ASwitchTakesItsRingCost) {
  struct Case {
    s16 rings, cost;
    bool fires;
  } cases[] = {{10, 5, true}, {4, 5, false}, {5, 5, true}, {999, 1000, false}, {0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rings << " rings, cost " << c.cost);
    Block b;
    const s32 gate = b.Wall({{0, 0, 500}, {100, 0, 500}});
    b.Switch(static_cast<s16>(b.Zone(0, 0, 50)), -1, 0x0003, 0, c.cost);
    b.Switch(static_cast<s16>(gate), -1, 0, 0, 0);  // its zone is the gate's circle: the racer is in it too
    b.Load();
    Racer& r = Put(0, Fx(10), 0, Fx(10));
    r.rings = c.rings;
    CheckTriggerZones(&r);
    EXPECT_EQ(r.rings, c.fires ? c.rings - c.cost : c.rings);
    EXPECT_EQ(CollSwitchState(0), c.fires ? 0 : 1);
    EXPECT_EQ(CollWallLevelMask(1), c.fires ? 0x0003 : 0xFFFF);  // swapped with the alternate
    EXPECT_EQ(CollSwitchAltMask(0, 0), c.fires ? static_cast<s16>(0xFFFF) : 0x0003);
    // At most one switch a frame: the second (free) one waits while the
    // first fires, and fires in its place otherwise.
    EXPECT_EQ(CollSwitchState(1), c.fires ? 1 : 0);
  }
}

TEST_F(Movement, FiringSwapsBothWallsAndTheZoneHasALevel) {
  Block b;
  const s32 a = b.Wall({{0, 0, 500}, {100, 0, 500}});
  const s32 c = b.Wall({{0, 0, -500}, {100, 0, -500}});
  b.Switch(static_cast<s16>(b.Zone(0, 0, 50)), static_cast<s16>(a), 0, 0x0100, 0);
  b.file.walls.back().levelMask = 0x0002;  // the zone exists on level 1 only
  b.Switch(static_cast<s16>(c), static_cast<s16>(a), 0x0004, 0x0008, 0);
  b.Load();
  Racer& r = Put(0, 0, 0, 0);
  r.level = 1;
  CheckTriggerZones(&r);  // switch 0 by its zone
  EXPECT_EQ(CollSwitchState(0), 0);
  EXPECT_EQ(CollWallLevelMask(2), 0);  // the zone wall took alternate A
  EXPECT_EQ(CollWallLevelMask(a), 0x0100);
  EXPECT_EQ(CollSwitchAltMask(0, 1), static_cast<s16>(0xFFFF));

  // On level 0 switch 1 fires through its wall A, whose circle holds the
  // racer too, and swaps both its walls.
  r.level = 0;
  CheckTriggerZones(&r);
  EXPECT_EQ(CollSwitchState(1), 0);
  EXPECT_EQ(CollWallLevelMask(c), 0x0004);
  EXPECT_EQ(CollWallLevelMask(a), 0x0008);

  // A racer on a level the zone lacks fires nothing.
  Block d;
  d.Switch(static_cast<s16>(d.Zone(0, 0, 50)), -1, 0, 0, 0);
  d.file.walls.back().levelMask = 0x0002;
  d.Load();
  Racer& s = Put(1, 0, 0, 0);
  CheckTriggerZones(&s);
  EXPECT_EQ(CollSwitchState(0), 1);
}

// ---------------------------------------------------------------------------
// Floors

TEST_F(Movement, FloorsOverLevelsAndLayers) {
  Block b;
  const s32 ground = b.Square(-2000, -2000, 2000, 2000, 0);
  const s32 deck = b.Square(0, 0, 1000, 1000, -300, 1);
  b.Square(-1000, -1000, -500, -500, -50);
  const s32 later = b.Square(-1000, -1000, -500, -500, -50);  // same height, listed later
  b.Load();
  struct Case {
    const char* what;
    s32 x, y, z;  // units
    s32 level, onGround, airTime, velY, dropY;
    s32 floorY, levelAfter, onGroundAfter, airTimeAfter, velYAfter, floorIndex;
  } cases[] = {
      {"under the deck on the ground", 500, 0, 500, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, ground},
      {"less than 64 units under it", 500, -250, 500, 0, 0, 0, 0, 0, -300, 1, 1, 0, 0, deck},
      {"head against it rising", 500, -200, 500, 0, 0, 1, -0x10000, 0, 0, 0, 0, 1, 0, ground},
      {"128 units under it rising", 500, -172, 500, 0, 0, 1, -0x10000, 0, 0, 0, 0, 1, -0x10000, ground},
      {"on the deck", 500, -300, 500, 1, 1, 0, 0, 0, -300, 1, 1, 0, 0, deck},
      {"off the deck's edge", 1100, -300, 500, 1, 1, 0, 0, 0x5000, 0, 0, 0, 1, 0x5000, ground},
      {"two floors at one height", -750, -50, -750, 0, 1, 0, 0, 0, -50, 0, 1, 0, 0, later},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Put(0, Fx(c.x), Fx(c.y), Fx(c.z));
    r.level = c.level;
    r.onGround = static_cast<s16>(c.onGround);
    r.airTime = static_cast<s16>(c.airTime);
    r.velY = c.velY;
    r.dropY = c.dropY;
    r.floorIndex = -1;
    FindFloor(&r);
    EXPECT_EQ(r.floorY, Fx(c.floorY));
    EXPECT_EQ(r.level, c.levelAfter);
    EXPECT_EQ(r.onGround, c.onGroundAfter);
    EXPECT_EQ(r.airTime, c.airTimeAfter);
    EXPECT_EQ(r.velY, c.velYAfter);
    EXPECT_EQ(r.floorIndex, c.floorIndex);
    EXPECT_EQ(r.floorFound, 1);
  }
}

TEST_F(Movement, TheGridHoldsTheRacer) {
  Block b;
  b.Load();
  // The grid covers -16384 .. 16383 on both axes.
  Racer& r = Put(0, Fx(20000), 0, Fx(-17000));
  r.velX = 0x1000;
  r.velZ = -0x1000;
  FindFloor(&r);
  EXPECT_EQ(r.x, Fx(16383));
  EXPECT_EQ(r.z, Fx(-16384));
  EXPECT_EQ(r.velX, 0);
  EXPECT_EQ(r.velZ, 0);
  EXPECT_EQ(r.floorFound, 0);
  EXPECT_EQ(r.floorY, 0);
}

TEST_F(Movement, CityAndRuinFloorsByIndex) {
  struct Case {
    const char* what;
    s32 course, floor, fired;  // fired: -1 none, else the switch
    s16 floorLevel;
    s32 racerLevel;
    bool found;
  } cases[] = {
      {"ruin 393, switches armed", 4, 393, -1, 0, 0, true},
      {"ruin 393 after switch 0", 4, 393, 0, 0, 0, false},
      {"ruin 397 after switch 0", 4, 397, 0, 0, 0, false},
      {"ruin 398 after switch 0", 4, 398, 0, 0, 0, true},
      {"ruin 393 after switch 1", 4, 393, 1, 0, 0, true},
      {"ruin 63 after switch 1", 4, 63, 1, 0, 0, false},
      {"ruin 259 after switch 1", 4, 259, 1, 0, 0, false},
      {"ruin 303 after switch 1", 4, 303, 1, 0, 0, false},
      {"ruin 305 after switch 1", 4, 305, 1, 0, 0, false},
      {"ruin 63 after switch 0", 4, 63, 0, 0, 0, true},
      {"island 393 after switch 0", 1, 393, 0, 0, 0, true},
      {"city 501 from below", 2, 501, -1, 1, 0, false},
      {"city 504 from below", 2, 504, -1, 1, 0, false},
      {"city 505 from below", 2, 505, -1, 1, 0, true},
      {"city 501 on its layer", 2, 501, -1, 1, 1, true},
      {"island 501 from below", 1, 501, -1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    Block b;
    b.Switch(static_cast<s16>(b.Zone(5000, 5000, 10)), -1, 0, 0, 0);
    b.Switch(static_cast<s16>(b.Zone(5000, 6000, 10)), -1, 0, 0, 0);
    b.Square(-100, -100, 100, 100, -30, 0, kLevel, false);  // floor 0
    b.Unfound(c.floor - 1);
    ASSERT_EQ(b.Square(-100, -100, 100, 100, -30, c.floorLevel), c.floor);
    b.Load();
    if (c.fired >= 0) SetCollSwitchState(c.fired, 0);
    Racer& r = Put(0, 0, 0, 0);
    r.level = c.racerLevel;
    FindFloor(&r);
    EXPECT_EQ(r.floorY, c.found ? Fx(-30) : 0);
    EXPECT_EQ(r.floorFound, c.found ? 1 : 0);
  }
}

TEST_F(Movement, GroundContactAfterTheFloorSearch) {
  constexpr FloorQuad kGentle = {{}, 0, -4076, -407};  // about 5.7 degrees
  constexpr FloorQuad kSteep = {{}, 0, -2896, -2896};  // 45 degrees
  Block b;
  const s32 level = b.Square(0, 0, 100, 100, 0);
  const s32 gentle = b.Square(200, 0, 300, 100, 0, 0, kGentle);
  const s32 steep = b.Square(400, 0, 500, 100, 0, 0, kSteep);
  b.Load();
  struct Case {
    const char* what;
    s32 floor;     // -1: none found
    s32 above;     // floorY - y (20.12)
    s32 airTime;
    s16 onGround, airTimeAfter;
    s32 velYAfter;
    s16 ny;
  } cases[] = {
      {"on the floor", level, 0, 0, 1, 0, 0x4000, -4096},
      {"off a ledge between level floors", level, 0x19001, 0, 0, 1, 0, -4096},
      {"exactly 25 units over it", level, 0x19000, 0, 1, 0, 0x4000, -4096},
      {"no floor: the level ground", -1, 0x20000, 0, 0, 1, 0, -4096},
      {"over a crest onto 45 degrees", steep, 0x1000, 0, 0, 1, 0x4000, -2896},
      {"onto a gentle slope", gentle, 0x1000, 0, 1, 0, 0x4000, -4076},
      {"in the air nothing changes", steep, 0x1000, 2, 0, 2, 0x4000, -2896},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Put(0, 0, -0x30000, 0);
    r.normalY = -4096;  // from a level floor
    r.floorFound = c.floor >= 0 ? 1 : 0;
    r.floorIndex = std::max(c.floor, 0);
    r.floorQuad = 0;
    r.floorY = r.y + c.above;
    r.airTime = static_cast<s16>(c.airTime);
    r.onGround = 0;
    r.velY = 0x4000;
    CheckGroundContact(&r);
    EXPECT_EQ(r.onGround, c.onGround);
    EXPECT_EQ(r.airTime, c.airTimeAfter);
    EXPECT_EQ(r.velY, c.velYAfter);
    EXPECT_EQ(r.normalY, c.ny);
  }
}

TEST_F(Movement, TheSlopeHoldCountsDownOneAFrame) {
  // Twenty frames without the slopes' pull (as after leaving water), each
  // movement step taking one off, until it rests at 0.
  Racer& r = Put(0, 0, 0, 0);
  r.noSlopeTimer = 20;
  for (int frame = 1; frame <= 25; ++frame) {
    MoveCharacter(&r);
    ASSERT_EQ(r.noSlopeTimer, frame < 20 ? 20 - frame : 0) << "frame " << frame;
  }
}

TEST_F(Movement, AStepUpASlopeKeepsItsHorizontalLength) {
  // 100 units forward and 100 up: the 3D step is cut to the planned
  // length, in steps of 64: (6400, -6400) x 6400 / 9050 = (4525, -4525).
  Block b;
  b.Load();
  Racer& r = Put(0, 0, 0, 0);
  r.x = Fx(100);
  r.floorY = Fx(-100);
  KeepStepLength(&r);
  EXPECT_EQ(r.x, 4525 * 64);
  EXPECT_EQ(r.floorY, -4525 * 64);
  EXPECT_EQ(r.z, 0);
  SnapToFloor(&r);
  EXPECT_EQ(r.y, -4525 * 64);

  // Against a wall the move is left alone; nothing snaps below the ground.
  Racer& s = Put(1, 0, 0, 0);
  s.x = Fx(100);
  s.floorY = Fx(-100);
  s.wallContact = 1;
  KeepStepLength(&s);
  EXPECT_EQ(s.x, Fx(100));
  s.onGround = 0;
  s.y = 0x500;
  s.velY = 7;
  SnapToFloor(&s);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.velY, 7);
}

TEST_F(Movement, TiltFollowsTheGround) {
  Block b;
  b.Load();
  // Converged targets: 200 frames of 32-unit steps.
  auto settle = [](Racer& r, s16 nx, s16 ny, s16 nz, s32 heading, s32 speed) {
    r.normalX = nx;
    r.normalY = ny;
    r.normalZ = nz;
    r.heading = heading;
    r.speedFwd = speed;
    for (int i = 0; i < 200; ++i) TiltToGround(&r);
  };
  Racer& r = Put(0, 0, 0, 0);
  r.pitch = 100;
  r.roll = 4090;
  r.onGround = 0;
  TiltToGround(&r);
  EXPECT_EQ(r.pitch, 68);  // toward level in the air
  EXPECT_EQ(r.roll, 0);

  r.onGround = 1;
  settle(r, 0, -4096, 0, 700, 0x20000);
  EXPECT_EQ(r.pitch, 0);
  EXPECT_EQ(r.roll, 0);
  EXPECT_EQ(r.lean, 0);

  // The targets are the ground's own tilt, whatever the heading: a ramp
  // rising toward +z pitches, one rising toward -x rolls.
  for (s32 heading : {0, 1024, 2048}) {
    SCOPED_TRACE(heading);
    settle(r, 0, -4076, -407, heading, 0);
    EXPECT_NE(r.pitch, 0);
    EXPECT_EQ(r.roll, 0);
    settle(r, -407, -4076, 0, heading, 0);
    EXPECT_EQ(r.pitch, 0);
    EXPECT_NE(r.roll, 0);
  }
  // Slow racers stay more upright.
  settle(r, 0, -4076, -407, 0, 0);
  const s32 slow = 4096 - r.pitch;
  settle(r, 0, -4076, -407, 0, Fx(40));
  EXPECT_GT(4096 - r.pitch, slow);
  // Turning at speed on level ground leans across the heading.
  r.turnInput = 100;
  settle(r, 0, -4096, 0, 0, Fx(40));
  EXPECT_EQ(r.pitch, 0);
  EXPECT_NE(r.roll, 0);
  settle(r, 0, -4096, 0, 1024, Fx(40));
  EXPECT_NE(r.pitch, 0);
  EXPECT_EQ(r.roll, 0);
}

// ---------------------------------------------------------------------------
// Channels

class Channels : public Movement {
 protected:
  // Four rows of 100 units along +x from (0, 0), 100 wide toward -z, 40
  // units up; one entry floor at each end (floors 0 and 3).
  void SetUp() override {
    Movement::SetUp();
    Block b;
    section_ = b.Channel(0, 0, 100, 100, 4, -40, 1);
    b.Load();
  }
  // Racer i inside the channel at (along, across) units, with speeds.
  Racer& Inside(int i, s32 along, s32 across, s32 speedA, s32 speedB, s32 entry) {
    Racer& r = Put(i, 0, Fx(-40), 0);
    r.inChannel = 1;
    r.channelSection = static_cast<s16>(section_);
    r.channelAlong = along;
    r.channelAcross = across;
    r.channelSpeedA = speedA;
    r.channelSpeedB = speedB;
    r.channelEntry = entry;
    r.heading = 1024;
    return r;
  }
  s32 section_ = 0;
};

TEST_F(Channels, AnEntryFloorTakesTheRacerIn) {
  struct Case {
    const char* what;
    s32 x, y, z;  // units
    s16 inChannel;
    s32 entry, along, across;  // units
  } cases[] = {
      {"at the start", 50, 0, -50, 1, 0, 50, 50},
      {"at the far end", 350, 0, -25, 1, 3, 350, 25},
      {"on a middle row", 150, 0, -50, 0, 0, 0, 0},
      {"above the entry floor", 50, -50, -50, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Put(0, Fx(c.x), Fx(c.y), Fx(c.z));
    r.velX = 0x8000;
    r.velZ = 0x1000;
    MoveCharacter(&r);
    EXPECT_EQ(r.inChannel, c.inChannel);
    if (c.inChannel == 0) continue;
    EXPECT_EQ(r.channelSection, section_);
    EXPECT_EQ(r.channelEntry, c.entry);
    EXPECT_EQ(r.channelAlong, Fx(c.along));
    EXPECT_EQ(r.channelAcross, Fx(c.across));
    EXPECT_EQ(r.y, Fx(-40));
    EXPECT_EQ(r.onGround, 1);
    EXPECT_EQ(r.floorFound, 1);
    // The world velocity in the section's frame: along +x, across -z.
    EXPECT_EQ(r.channelSpeedB, 0x8000);
    EXPECT_EQ(r.channelSpeedA, -0x1000);
  }
}

TEST_F(Channels, ThePullDrivesHumanRacersTowardTheNearerEnd) {
  struct Case {
    const char* what;
    s32 course, racer, multiplayer, speedB;
    s32 along;  // 20.12, before the move
    s32 speedAfter;
  } cases[] = {
      // After the move 237568 of 1638400: k = 4096 - 581632 x 4096 / 819200
      // = 1188, pull = 6000 + 1188^2 / 1024 = 7378 back toward the start.
      {"the player", 1, 0, 0, 0x8000, Fx(50), 0x8000 - 7378},
      {"a computer racer", 1, 2, 0, 0x8000, Fx(50), 0x8000},
      {"the second racer of a single race", 1, 1, 0, 0x8000, Fx(50), 0x8000},
      {"the second player", 1, 1, 1, 0x8000, Fx(50), 0x8000 - 7378},
      {"at full speed", 1, 0, 0, 0x10000, Fx(50), 0x10000},
      // Ruin, first hump at a quarter: k = 4096 - 172032 x 4096 / 409600 =
      // 2376, pull 6000 + 5513.
      {"the ruin's first hump", 4, 0, 0, 0x8000, Fx(50), 0x8000 - 11513},
      // Ruin past its first hump, in the middle band: base 1024, k = 4096 -
      // 390400 x 4096 / 409600 = 192, pull 1024 + 36 toward the far end.
      {"the ruin's middle", 4, 0, 0, 0x8000, 800000 - 0x8000, 0x8000 + 1060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    MultiplayerRace = c.multiplayer;
    Racer& r = Inside(c.racer, c.along, Fx(50), 0, c.speedB, 0);
    MoveCharacter(&r);
    EXPECT_EQ(r.inChannel, 1);
    EXPECT_EQ(r.channelAlong, c.along + c.speedB);
    EXPECT_EQ(r.channelSpeedB, c.speedAfter);
  }
}

TEST_F(Channels, TheSidesBounce) {
  struct Case {
    s32 across, speedA;
    s32 acrossAfter, speedAfter;
  } cases[] = {
      {0x1000, -0x8000, 0, 0x4000 + 0x3000},
      {0x1000, -0x8001, 0, 0x4000 + 0x3000},           // (0x8001 >> 1) + 0x3000
      {Fx(100) - 0x1000, 0x8000, Fx(100), -0x4000 - 0x3000},
      {Fx(100) - 0x1000, 0x8001, Fx(100), -0x4001 - 0x3000},  // -0x8001 >> 1 rounds down
      {Fx(50), 0x8000, Fx(50) + 0x8000, 0x8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.across << " " << c.speedA);
    Racer& r = Inside(2, Fx(150), c.across, c.speedA, 0, 1);
    MoveInChannel(&r);
    EXPECT_EQ(r.channelAcross, c.acrossAfter);
    EXPECT_EQ(r.channelSpeedA, c.speedAfter);
  }
}

TEST_F(Channels, OnTheRowsTheRacerIsPlacedAndTurned) {
  // From row 0 (yaw 0) into row 1 (yaw 100): the yaw offset follows half
  // the difference. The position comes from the row's corners in whole
  // units, every step truncated: along 108 units is t = 327 of row 1, so
  // x = 100 + 100 x 327 / 4096 = 107; across 30 units is s = 1228, so
  // z = -100 x 1228 / 4096 = -29.
  Racer& r = Inside(2, Fx(100), Fx(30), 0, 0x8000, 0);
  MoveCharacter(&r);
  EXPECT_EQ(r.inChannel, 1);
  EXPECT_EQ(r.channelEntry, 1);
  EXPECT_EQ(r.x, Fx(107));
  EXPECT_EQ(r.z, Fx(-29));
  EXPECT_EQ(r.y, Fx(-40));
  EXPECT_EQ(r.floorY, Fx(-40));
  EXPECT_EQ(r.yawOffset, 50);
  EXPECT_EQ(r.pitch, 0);
  EXPECT_EQ(r.roll, 0);
}

TEST_F(Channels, LeavingHandsTheSpeedsBackAsWorldVelocity) {
  struct Case {
    const char* what;
    s32 along, speedA, speedB, entry;
    s32 velX, velZ;  // heading 1024: (B, -A)
    s32 x, z, entryAfter;  // units
  } cases[] = {
      // Past the far end: the last row's last step, t = 4095 / 4096.
      {"at the far end", Fx(400) - 1000, 0x1000, 0x8000, 3, 0x8000, -0x1000, 399, -50, 3},
      // More than a row before the start: still row 0, 140 units before it
      // (t = -573440 x 4096 / 409600 = -5734: x = 100 x -5734 / 4096).
      {"well before the start", Fx(10), 0, Fx(-150), 0, Fx(-150), 0, -139, -50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Inside(2, c.along, Fx(50), c.speedA, c.speedB, c.entry);
    r.onGround = 1;
    MoveCharacter(&r);
    EXPECT_EQ(r.inChannel, 0);
    EXPECT_EQ(r.yawOffset, 0);
    EXPECT_EQ(r.velX, c.velX);
    EXPECT_EQ(r.velZ, c.velZ);
    EXPECT_EQ(r.channelEntry, c.entryAfter);
    EXPECT_EQ(r.x, Fx(c.x));
    EXPECT_EQ(r.z, Fx(c.z));
    // Dropped onto the floor of level 7 or below under it.
    EXPECT_EQ(r.floorY, c.x >= 0 ? Fx(-40) : 0);
    EXPECT_EQ(r.y, r.floorY);
  }
}

TEST_F(Channels, SteeringInsideAChannel) {
  struct Case {
    const char* what;
    u16 pad;
    s32 speedA, speedB;
    s32 heading, speedAAfter, speedBAfter;
  } cases[] = {
      {"coasting", 0, 0x2000, 0x10000, 1024, 0x1000, 0x10000 - 2048},
      {"accelerating", PAD_UP, 0x2000, 0x10000, 1024, 0x1000, 0x10000 + 4608 - 2048},
      {"with B", PAD_B, -0x800, 0x10000, 1024, 0, 0x10000 + 4608 - 2048},
      {"past the top speed", PAD_UP, 0, 0x46000, 1024, 0, 0x46000 + 4608 - 2048 - 0x1000},
      {"backward past it", 0, 0, -0x48000, 1024, 0, -0x48000 + 2048 + 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Inside(0, Fx(150), Fx(50), c.speedA, c.speedB, 1);
    r.x = Fx(7);
    SteerInChannel(&r, c.pad);
    EXPECT_EQ(r.prevX, Fx(7));
    EXPECT_EQ(r.heading, c.heading);
    EXPECT_EQ(r.channelSpeedA, c.speedAAfter);
    EXPECT_EQ(r.channelSpeedB, c.speedBAfter);
  }
  Racer& r = Inside(0, Fx(150), Fx(50), 0, 0, 1);
  r.heading = 10;
  SteerInChannel(&r, PAD_LEFT);
  EXPECT_EQ(r.heading, 4086);
  SteerInChannel(&r, PAD_RIGHT | PAD_LEFT);
  EXPECT_EQ(r.heading, 4086);
}

TEST_F(Channels, ComputerRacersFollowTheSection) {
  struct Case {
    const char* what;
    s32 across, subMode, reverse;
    s32 start, heading;
  } cases[] = {
      {"in the middle", Fx(50), 0, 0, 1024, 1024},
      {"near the first side", Fx(20), 0, 0, 1024, 1024 + 48},
      {"near the far side", Fx(80), 0, 0, 1024, 1024 - 48},
      {"driving backward in tag", Fx(50), 2, 1, 1024, 1024 - 48},
      {"backward outside tag", Fx(50), 0, 1, 1024, 1024},
      // Within one step of the target the heading lands on it: the section
      // heading 64 off toward the middle.
      {"settled near the first side", Fx(20), 0, 0, 1024 + 30, 1024 + 64},
      {"settled near the far side", Fx(80), 0, 0, 1024 - 30, 1024 - 64},
      {"at the first quarter", Fx(25), 0, 0, 1024 + 30, 1024},
      {"at the last quarter", Fx(75), 0, 0, 1024 - 30, 1024},
      {"settled backward in tag", Fx(50), 2, 1, 3072 - 30, 3072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SubMode = c.subMode;
    Racer& r = Inside(2, Fx(150), c.across, 0x2000, 0x10000, 1);
    r.heading = c.start;
    r.aiReverse = static_cast<s16>(c.reverse);
    FollowPathHeading(&r);
    EXPECT_EQ(r.heading, c.heading);
  }
  SubMode = 0;
  Racer& r = Inside(2, Fx(150), Fx(50), 0x2000, 0x10000, 1);
  FollowPathHeading(&r);
  EXPECT_EQ(r.channelSpeedA, 0x2000 - 3584);
  EXPECT_EQ(r.channelSpeedB, 0x10000 + 10000 - 1194);

  // Along the section (heading and section agree, so the speeds need no
  // turning): each frame adds 10000 and takes 1194 off, and past 0x60000
  // forward or -0x18000 backward 0x6000 comes off.
  struct Limit {
    s32 speedB, speedBAfter;
  } limits[] = {
      {0x60000 - 8806, 0x60000},
      {0x60000 - 8805, 0x60001 - 0x6000},
      {-0x18000 - 11194, -0x18000},
      {-0x18001 - 11194, -0x18001 + 0x6000},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.speedB);
    Racer& q = Inside(2, Fx(150), Fx(50), 0, l.speedB, 1);
    FollowPathHeading(&q);
    EXPECT_EQ(q.heading, 1024);
    EXPECT_EQ(q.channelSpeedA, 0);
    EXPECT_EQ(q.channelSpeedB, l.speedBAfter);
  }
}

TEST_F(Channels, RacersInOneSectionArePushedApart) {
  // 10 units apart across, standing: na = 10 x 256 / 11 = 232, both shares
  // 1, push ((40960 >> 8) + (40960 >> 8)) >> 3 = 40, then x 14 / 16.
  Racer& a = Inside(1, Fx(150), Fx(40), 0, 0, 1);
  Racer& b = Inside(2, Fx(150), Fx(50), 0, 0, 1);
  PushApartCharacters(&a, &b);
  EXPECT_EQ(b.channelSpeedA, 35);
  EXPECT_EQ(a.channelSpeedA, -35);
  EXPECT_EQ(a.channelSpeedB, 0);
  EXPECT_EQ(a.blinkTimer, 1);
  EXPECT_EQ(b.faceState, 3);

  // Too far apart, or in another section, or one outside: nothing.
  Racer& c = Inside(3, Fx(150), Fx(40), 0x100, 0, 1);
  Racer& d = Inside(4, Fx(250), Fx(40), 0x100, 0, 1);
  PushApartCharacters(&c, &d);
  EXPECT_EQ(c.channelSpeedA, 0x100);
  d.channelAlong = Fx(150);
  d.inChannel = 0;
  PushApartCharacters(&c, &d);
  EXPECT_EQ(d.channelSpeedA, 0x100);
  EXPECT_EQ(d.blinkTimer, 0);
}

}  // namespace
}  // namespace tarvex
