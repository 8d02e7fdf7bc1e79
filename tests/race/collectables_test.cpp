// The collectables on small fixtures: the pick-up box of a ring and its
// edges, the ring away for 90 frames and back with its burst request, the
// first racer in order taking it, the magnet's pull, the homing ring's
// flight and what it is worth, the homing ring dropped when the magnet runs
// out, the timed magnets running down; the balloon markers set up, dealt out
// and shuffled, taken within 128 units, the network list checked before use;
// and the ground patch on no floor, a level floor and a slope.
#include "race/items/collectables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/track.h"
#include "net/network.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "base/tables.h"
#include "support/log_lines.h"
#include "race/marker_rows.h"
#include "support/terrain_block.h"

namespace tarvex {
namespace {

constexpr s32 Unit = 4096;
constexpr s32 Lift = 35;  // limbLift of character 0's model

class CollectablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(Players, GameMode, SubMode, Course, PlayerCount, RacerCount, FrameCounters, HomingCollectables,
                   RingBurstPos, MagnetBurstPos, RespawnBurstPos, PickupBurstPos, TrackPoints, TrackPointCount,
                   CharacterModels, PickupMarkers, MarkerQuads, CollectedMarkers, CurrentGameInfo,
                   FramesPerSecond);
    for (Racer& r : Players) r = Racer{};
    for (Racer& r : Players) r.pendingSound = -1;
    for (CharacterModel& m : CharacterModels) m.limbLift = Lift;
    GameMode = 0;
    SubMode = 0;
    Course = 1;
    PlayerCount = 1;
    RacerCount = 1;
    FramesPerSecond = 30;
    std::fill(std::begin(FrameCounters), std::end(FrameCounters), 0);
    for (HomingCollectable& h : HomingCollectables) h = HomingCollectable{};
    for (s32* burst : {RingBurstPos, MagnetBurstPos, RespawnBurstPos, PickupBurstPos}) std::fill_n(burst, 3, 0);
    rings_.assign(4, TrackPoint{});
    TrackPoints = rings_.data();
    TrackPointCount = 0;
    for (PickupMarker& m : PickupMarkers) m = {0, 0, 0, MarkerInactive, 0, 0, 0, nullptr};
    InitSinTables();
    InstallEmptyTerrain();
  }
  void TearDown() override {
    saved_.Restore();
    InstallEmptyTerrain();
  }

  // Racer r standing with its feet at (x, h, z), world units with h up.
  static void Stand(s32 r, s32 x, s32 h, s32 z) {
    Players[r].x = x * Unit;
    Players[r].y = -h * Unit;
    Players[r].z = z * Unit;
  }
  void Rings(std::initializer_list<TrackPoint> rings) {
    rings_.assign(rings);
    TrackPoints = rings_.data();
    TrackPointCount = static_cast<s32>(rings_.size());
  }
  // One frame of the collectables, as the race frame runs them.
  static void Frame() {
    UpdateCollectables();
    UpdateMagnetCollectables();
  }
  static s32 Flying() {
    return static_cast<s32>(std::count_if(std::begin(HomingCollectables), std::end(HomingCollectables),
                                          [](const HomingCollectable& h) { return h.life > 0; }));
  }

  std::vector<TrackPoint> rings_;
  testing::SavedGlobals saved_;
};

// --- rings touched -------------------------------------------------------------------------

TEST_F(CollectablesTest, ARingIsTakenInsideItsBoxAndNotOnItsFarEdges) {
  // The ring less the racer's pick-up point: x and z within -50..49, the
  // height within -100..99.
  struct Case {
    s32 dx, dy, dz;
    bool taken;
  };
  const Case cases[] = {
      {0, 0, 0, true},     {-50, 0, 0, true},  {49, 0, 0, true},   {50, 0, 0, false}, {-51, 0, 0, false},
      {0, -100, 0, true},  {0, 99, 0, true},   {0, 100, 0, false}, {0, -101, 0, false},
      {0, 0, -50, true},   {0, 0, 49, true},   {0, 0, 50, false},  {-50, -100, -50, true},
      {49, 99, 49, true},  {49, 99, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy << ", " << c.dz);
    SetUp();
    Stand(0, 1000, 200, -3000);
    Players[0].rings = 7;
    Rings({{1000 + c.dx, 200 + c.dy, -3000 + c.dz, 0}});
    UpdateCollectables();
    const Racer& r = Players[0];
    if (c.taken) {
      EXPECT_EQ(r.rings, 8);
      EXPECT_EQ(r.pendingSound, 29);
      EXPECT_EQ(TrackPoints[0].respawnTimer, 90);
      EXPECT_EQ(RingBurstPos[0], (1000 + c.dx) * 256);
      EXPECT_EQ(RingBurstPos[1], -(200 + c.dy) * 256);
      EXPECT_EQ(RingBurstPos[2], (-3000 + c.dz) * 256);
      EXPECT_EQ(r.blinkTimer, 1);
      EXPECT_EQ(r.faceState, 3);
    } else {
      EXPECT_EQ(r.rings, 7);
      EXPECT_EQ(r.pendingSound, -1);
      EXPECT_EQ(TrackPoints[0].respawnTimer, 0);
      EXPECT_EQ(RingBurstPos[0], 0);
    }
    EXPECT_EQ(Flying(), 0);
  }
}

TEST_F(CollectablesTest, ARingIsAwayForNinetyFramesAndReturnsWithABurstOnTheFrameItIsBack) {
  // The racer stands on the ring all along: taken on frame 0, back on frame
  // 90 (not taken on that frame), taken again on frame 91.
  Stand(0, -400, 8, 700);
  Rings({{-400, 48, 700, 0}, {5000, 48, 700, 0}});
  std::vector<s32> takenOn, backOn;
  for (s32 frame = 0; frame < 200; ++frame) {
    const s16 before = Players[0].rings;
    std::fill_n(RespawnBurstPos, 3, 0);
    Frame();
    if (Players[0].rings != before) takenOn.push_back(frame);
    if (RespawnBurstPos[0] != 0) {
      backOn.push_back(frame);
      EXPECT_EQ(RespawnBurstPos[1], -48 * 256);
      EXPECT_EQ(RespawnBurstPos[2], 700 * 256);
      EXPECT_EQ(TrackPoints[0].respawnTimer, 0);
    }
  }
  EXPECT_EQ(takenOn, (std::vector<s32>{0, 91, 182}));
  EXPECT_EQ(backOn, (std::vector<s32>{90, 181}));
  EXPECT_EQ(Players[0].rings, 3);
  EXPECT_EQ(TrackPoints[1].respawnTimer, 0);  // the other ring was never touched
}

TEST_F(CollectablesTest, OnlyTheFirstRacerInOrderTakesARingAndOnlyRacersOfTheRaceCount) {
  RacerCount = 3;
  for (s32 r = 0; r < 5; ++r) Stand(r, 100, 0, 100);
  Players[0].x = 300 * Unit;  // racer 0 out of reach
  Rings({{100, 30, 100, 0}});
  UpdateCollectables();
  EXPECT_EQ(Players[0].rings, 0);
  EXPECT_EQ(Players[1].rings, 1);
  EXPECT_EQ(Players[1].pendingSound, 29);
  EXPECT_EQ(Players[2].rings, 0);
  EXPECT_EQ(Players[2].pendingSound, -1);

  // Racer 3 is not in a three-racer race.
  Stand(1, 300, 0, 100);
  Stand(2, 300, 0, 100);
  TrackPoints[0].respawnTimer = 0;
  UpdateCollectables();
  EXPECT_EQ(Players[3].rings, 0);
  EXPECT_EQ(TrackPoints[0].respawnTimer, 0);
}

TEST_F(CollectablesTest, ThePickUpBoxStandsOnTheRacersFeetWhateverItsModelsLift) {
  // The model's lift adds only lift / 4096 of a unit to the box's height.
  CharacterModels[4].limbLift = 10;
  Players[0].type = 4;
  Players[0].x = 0;
  Players[0].z = 0;
  Rings({{0, 199, 0, 0}});  // in the box from a pick-up height of 100 units
  // Feet 4000 / 4096 and 90 / 4096 of a unit below 100 units: the lift
  // does not bring them to 100.
  for (const s32 below : {4000, 90}) {
    Players[0].y = -100 * Unit + below;
    UpdateCollectables();
    EXPECT_EQ(Players[0].rings, 0) << below;
  }
  // 5 / 4096 below: with the lift's 10 / 4096 the box stands at 100.
  Players[0].y = -100 * Unit + 5;
  UpdateCollectables();
  EXPECT_EQ(Players[0].rings, 1);
}

// --- magnets and homing rings -------------------------------------------------------------

TEST_F(CollectablesTest, AMagnetPullsRingsWithinFiveHundredUnitsAsHomingRings) {
  struct Case {
    s32 dx, dy, dz;
    bool pulled;
  };
  const Case cases[] = {
      // Each axis on its own: both edges inside, one past each edge.
      {-500, 0, 0, true}, {499, 0, 0, true},  {500, 0, 0, false}, {-501, 0, 0, false},
      {0, -500, 0, true}, {0, 499, 0, true},  {0, 500, 0, false}, {0, -501, 0, false},
      {0, 0, -500, true}, {0, 0, 499, true},  {0, 0, 500, false}, {0, 0, -501, false},
      // Corners of the box.
      {-500, 499, -500, true}, {499, -500, 499, true}, {499, 499, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy << ", " << c.dz);
    SetUp();
    Stand(0, 0, 1000, 0);
    Players[0].magnetTimer = 200;
    FrameCounters[12] = 5;
    Rings({{c.dx, 1000 + c.dy, c.dz, 0}});
    UpdateCollectables();
    EXPECT_EQ(Players[0].magnetTimer, 199);
    EXPECT_EQ(Players[0].rings, 0);  // not yet: it flies to the racer first
    EXPECT_EQ(Players[0].pendingSound, -1);
    if (!c.pulled) {
      EXPECT_EQ(TrackPoints[0].respawnTimer, 0);
      EXPECT_EQ(Flying(), 0);
      EXPECT_EQ(FrameCounters[12], 5);
      continue;
    }
    EXPECT_EQ(TrackPoints[0].respawnTimer, 90);
    EXPECT_EQ(FrameCounters[12], 6);
    const HomingCollectable& h = HomingCollectables[5];
    EXPECT_EQ(h.x, c.dx * 256);
    EXPECT_EQ(h.y, -(1000 + c.dy) * 256);
    EXPECT_EQ(h.z, c.dz * 256);
    EXPECT_EQ(h.vx | h.vy | h.vz, 0);
    EXPECT_EQ(h.life, 300);
    EXPECT_EQ(h.target, 1);
    EXPECT_EQ(RingBurstPos[0], 0);
  }
}

TEST_F(CollectablesTest, AHomingRingSpeedsTowardItsRacerAndIsDeliveredWhenNearOnEveryAxis) {
  // A ring 40 units beside the point 48 units above the racer's feet: it
  // closes in by 512, 1024, 1536 (1/256 units) and is within 32 units before
  // its fourth move; the other axes start on the point and swing about it.
  Stand(0, 0, 0, 0);
  Players[0].magnetTimer = 100;
  Rings({{-40, 48, 0, 0}});
  const s32 wantX[] = {-9728, -8704, -7168};
  for (s32 frame = 0; frame < 3; ++frame) {
    Frame();
    ASSERT_EQ(HomingCollectables[0].life, 299 - frame) << frame;
    EXPECT_EQ(HomingCollectables[0].x, wantX[frame]) << frame;
    EXPECT_EQ(Players[0].rings, 0);
  }
  EXPECT_EQ(HomingCollectables[0].vx, 1536);
  EXPECT_EQ(HomingCollectables[0].y, -12288 - 512);
  EXPECT_EQ(HomingCollectables[0].vy, -384);
  Frame();
  EXPECT_EQ(HomingCollectables[0].life, 0);
  EXPECT_EQ(Players[0].rings, 1);
  EXPECT_EQ(Players[0].pendingSound, 29);
  EXPECT_EQ(Players[0].faceState, 3);
  EXPECT_EQ(MagnetBurstPos[0], -5120);
  EXPECT_EQ(MagnetBurstPos[1], -12288 - 384);
  EXPECT_EQ(MagnetBurstPos[2], -384);
  EXPECT_EQ(TrackPoints[0].respawnTimer, 87);
}

TEST_F(CollectablesTest, AHomingRingIsWorthTheRacersPlaceOnlyInAMultiplayerRace) {
  struct Case {
    s32 gameMode, subMode, place, worth;
  };
  const Case cases[] = {
      {1, 0, 5, 5}, {1, 0, 1, 1}, {1, 0, 3, 3}, {0, 0, 5, 1}, {1, 3, 5, 1}, {4, 0, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.gameMode << "/" << c.subMode << " place " << c.place);
    SetUp();
    GameMode = c.gameMode;
    SubMode = c.subMode;
    Stand(0, 2000, 0, 2000);
    Players[0].magnetTimer = 300;
    Players[0].place = static_cast<s16>(c.place);
    Players[0].rings = 10;
    Rings({{2300, 40, 1700, 0}});
    s32 frames = 0;
    do {
      Frame();
    } while (HomingCollectables[0].life > 0 && ++frames < 300);
    EXPECT_LT(frames, 100);
    EXPECT_EQ(Players[0].rings, 10 + c.worth);
  }
}

TEST_F(CollectablesTest, AMagnetRunningOutDropsItsHomingRingsAndTheCourseRingStaysAway) {
  // With 1 or 2 frames of magnet left the ring is pulled, and the homing
  // update of the same frame drops it (the timer is already below 2).
  for (const s16 left : {s16{1}, s16{2}, s16{3}}) {
    SCOPED_TRACE(left);
    SetUp();
    Stand(0, 0, 0, 0);
    Players[0].magnetTimer = left;
    Rings({{300, 0, 0, 0}});
    Frame();
    EXPECT_EQ(TrackPoints[0].respawnTimer, 90);
    EXPECT_EQ(Flying(), left == 3 ? 1 : 0);
    for (int frame = 1; frame < 90; ++frame) Frame();
    EXPECT_EQ(Flying(), 0);
    EXPECT_EQ(Players[0].rings, 0);  // the 3-frame ring is dropped one frame later
    EXPECT_EQ(TrackPoints[0].respawnTimer, 1);
    EXPECT_EQ(Players[0].magnetTimer, 0);
  }
}

TEST_F(CollectablesTest, AHomingRingWithANegatedTargetFliesWithoutTheMagnet) {
  Stand(2, 500, 100, 500);
  RacerCount = 3;
  HomingCollectables[9] = {600 * 256, -100 * 256, 500 * 256, 0, 0, 0, 300, -3};
  HomingCollectables[10] = {600 * 256, -100 * 256, 500 * 256, 0, 0, 0, 300, 3};
  Frame();
  EXPECT_EQ(HomingCollectables[10].life, 0);  // racer 2 has no magnet
  EXPECT_GT(HomingCollectables[9].life, 0);
  for (int frame = 0; frame < 60 && HomingCollectables[9].life > 0; ++frame) Frame();
  EXPECT_EQ(HomingCollectables[9].life, 0);
  EXPECT_EQ(Players[2].rings, 1);
  EXPECT_EQ(Players[2].pendingSound, 29);
}

TEST_F(CollectablesTest, TheHomingRingCursorWrapsFromThirtyTwoToZero) {
  Stand(0, 0, 0, 0);
  Players[0].magnetTimer = 50;
  FrameCounters[12] = 31;
  Rings({{100, 0, 0, 0}, {-100, 0, 0, 0}, {0, 0, 100, 0}});
  UpdateCollectables();
  EXPECT_EQ(HomingCollectables[31].x, 100 * 256);
  EXPECT_EQ(HomingCollectables[0].x, -100 * 256);
  EXPECT_EQ(HomingCollectables[1].z, 100 * 256);
  EXPECT_EQ(FrameCounters[12], 2);
}

TEST_F(CollectablesTest, TheTimedMagnetsOfAllFiveRacersRunDownWhateverTheRacerCount) {
  RacerCount = 1;
  const s16 start[5] = {5, 1, 0, -1, -2};
  for (s32 r = 0; r < 5; ++r) Players[r].magnetTimer = start[r];
  Players[5].magnetTimer = 9;
  UpdateCollectables();
  const s16 want[5] = {4, 0, 0, -1, -2};
  for (s32 r = 0; r < 5; ++r) EXPECT_EQ(Players[r].magnetTimer, want[r]) << r;
  EXPECT_EQ(Players[5].magnetTimer, 9);
}

// --- the ground patch ----------------------------------------------------------------------

TEST_F(CollectablesTest, AGroundPatchOverNoFloorIsALevelSquareAtHeightZero) {
  // The turned-back angles are 4095 - a: the patch is 68 units across and
  // 70 along.
  for (const auto& [x, y, z] : {std::array<s32, 3>{100, 125, 200}, {-5193, 266, 391}, {0, -40, -7}}) {
    GroundQuad q{};
    BuildGroundQuad(x, y, z, &q, 35);
    const s32 want[4][3] = {{x - 34, 0, z + 35}, {x + 34, 0, z + 35}, {x + 34, 0, z - 35}, {x - 34, 0, z - 35}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(q.corner[k].x, want[k][0]) << k;
      EXPECT_EQ(q.corner[k].y, want[k][1]) << k;
      EXPECT_EQ(q.corner[k].z, want[k][2]) << k;
    }
  }
}

TEST_F(CollectablesTest, AGroundPatchLiesOnTheHighestFloorBelowThePoint) {
  testing::TerrainBlock block;
  block.Square(-1000, -1000, 1000, 1000, -100, 0);  // 100 units up
  block.Square(-1000, -1000, 1000, 1000, -300, 1);  // 300 units up
  testing::LoadTerrainBlock(block.Finish());
  struct Case {
    s32 y;
    s32 height;
  };
  for (const Case& c : {Case{500, 300}, Case{301, 300}, Case{300, 100}, Case{150, 100}, Case{99, 0}}) {
    GroundQuad q{};
    BuildGroundQuad(20, c.y, 40, &q, 35);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q.corner[k].y, c.height) << "from " << c.y << " corner " << k;
    EXPECT_EQ(q.corner[0].x, 20 - 34);
    EXPECT_EQ(q.corner[0].z, 40 + 35);
  }
}

TEST_F(CollectablesTest, AGroundPatchOnASlopeLiesInItsPlane) {
  // A ramp rising a quarter unit per unit of z: 250 units up at z 0.
  for (const s32 rise : {1, -1}) {
    SCOPED_TRACE(rise);
    testing::TerrainBlock block;
    const double n = std::hypot(1.0, 0.25);
    const FloorQuad normal{{}, 0, static_cast<s16>(std::lround(-4096 / n)),
                           static_cast<s16>(std::lround(-rise * 0.25 * 4096 / n))};
    const s16 low = static_cast<s16>(-(250 - rise * 250)), high = static_cast<s16>(-(250 + rise * 250));
    block.Floor({{{-1000, high, 1000}, {1000, high, 1000}}, {{-1000, low, -1000}, {1000, low, -1000}}}, 0, normal);
    testing::LoadTerrainBlock(block.Finish());
    GroundQuad q{};
    BuildGroundQuad(300, 800, 400, &q, 35);
    auto plane = [&](s32 cz) { return 250 + rise * 0.25 * cz; };
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(q.corner[k].y, plane(q.corner[k].z), 2.0) << k;
    }
    // A square of side 70 along and 68 across.
    for (int k = 0; k < 4; ++k) {
      const GroundQuad::Corner &a = q.corner[k], &b = q.corner[(k + 1) % 4];
      const double side = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
      EXPECT_NEAR(side, 69, 1.5) << k;
    }
    // Corners 0 and 1 lie uphill of 2 and 3 on the rising ramp.
    EXPECT_EQ(q.corner[0].y > q.corner[3].y, rise > 0);
  }
}

// --- balloon markers -----------------------------------------------------------------------

s32 ActiveMarkers() {
  return static_cast<s32>(std::count_if(std::begin(PickupMarkers), std::end(PickupMarkers),
                                        [](const PickupMarker& m) { return m.state == MarkerActive; }));
}

TEST_F(CollectablesTest, TheBalloonGameActivatesFourMarkersARacerAndOneMore) {
  struct Case {
    s32 subMode, racers, active;
  };
  for (const Case& c : {Case{3, 4, 17}, Case{3, 3, 13}, Case{3, 2, 9}, Case{3, 1, 5}, Case{0, 4, 0}, Case{3, 5, 17}}) {
    for (s32 course = 1; course <= 5; ++course) {
      SCOPED_TRACE(::testing::Message() << "sub-mode " << c.subMode << ", " << c.racers << " racers, course "
                                        << course);
      SubMode = c.subMode;
      RacerCount = c.racers;
      Course = course;
      for (PickupMarker& m : PickupMarkers) m.state = 12345;
      srand(static_cast<u32>(course * 77 + c.racers));
      InitPickupMarkers();
      EXPECT_EQ(ActiveMarkers(), c.active);
      for (s32 i = 0; i < PickupMarkerCount; ++i) {
        const PickupMarker& m = PickupMarkers[i];
        EXPECT_TRUE(m.state == MarkerActive || m.state == MarkerInactive) << i;
        EXPECT_EQ(m.x, testing::kMarkerRows[course][i][0]) << i;
        EXPECT_EQ(m.y, testing::kMarkerRows[course][i][1]) << i;
        EXPECT_EQ(m.z, testing::kMarkerRows[course][i][2]) << i;
        ASSERT_EQ(m.quad, &MarkerQuads[i]);
        // On no floor: the patch lies level at 0 round the marker.
        EXPECT_EQ(m.quad->corner[0].x, m.x - 34);
        EXPECT_EQ(m.quad->corner[2].z, m.z - 35);
        EXPECT_EQ(m.quad->corner[1].y, 0);
      }
    }
  }
}

TEST_F(CollectablesTest, WithFewerThanAllMarkersTheActiveOnesDependOnTheGenerator) {
  SubMode = 3;
  RacerCount = 3;
  std::set<std::vector<s32>> seen;
  for (u32 seed = 1; seed <= 6; ++seed) {
    srand(seed);
    InitPickupMarkers();
    std::vector<s32> active;
    for (s32 i = 0; i < PickupMarkerCount; ++i) {
      if (PickupMarkers[i].state == MarkerActive) active.push_back(i);
    }
    EXPECT_EQ(active.size(), 13u);
    seen.insert(active);
    srand(seed);
    InitPickupMarkers();
    for (s32 i = 0; i < PickupMarkerCount; ++i) {
      EXPECT_EQ(PickupMarkers[i].state == MarkerActive,
                std::find(active.begin(), active.end(), i) != active.end());
    }
  }
  EXPECT_GT(seen.size(), 1u);
}

// The rows of block 0 the markers' colours are, in marker order; -1 for a
// colour that is no row.
std::vector<s32> ColourRows() {
  std::vector<s32> rows;
  for (const PickupMarker& m : PickupMarkers) {
    s32 row = -1;
    for (s32 k = 0; k < PickupMarkerCount; ++k) {
      const s32* c = testing::kMarkerRows[0][k];
      if (m.red == c[0] && m.green == c[1] && m.blue == c[2]) row = k;
    }
    rows.push_back(row);
  }
  return rows;
}

bool IsPermutation(std::vector<s32> rows) {
  std::sort(rows.begin(), rows.end());
  for (s32 k = 0; k < PickupMarkerCount; ++k) {
    if (rows[static_cast<std::size_t>(k)] != k) return false;
  }
  return true;
}

std::vector<s32> Identity() {
  std::vector<s32> rows;
  for (s32 k = 0; k < PickupMarkerCount; ++k) rows.push_back(k);
  return rows;
}

TEST_F(CollectablesTest, MarkerColoursAreDealtFromTheTableAndShuffled) {
  srand(4242);
  ShufflePickupMarkerColours();
  const std::vector<s32> first = ColourRows();
  EXPECT_TRUE(IsPermutation(first));
  EXPECT_NE(first, Identity());
  srand(4242);
  ShufflePickupMarkerColours();
  EXPECT_EQ(ColourRows(), first);
  srand(99);
  ShufflePickupMarkerColours();
  EXPECT_NE(ColourRows(), first);
}

TEST_F(CollectablesTest, TheHostsMarkerListShufflesColoursAndPositionsAndTravelsInTheGameInfo) {
  EXPECT_EQ(&PickupMarkerList[0], &CurrentGameInfo.markerList[0]);
  srand(777);
  ShufflePickupMarkerList();
  std::vector<s32> positions, colours;
  for (u16 w : CurrentGameInfo.markerList) {
    positions.push_back(w & 255);
    colours.push_back(w >> 8);
  }
  EXPECT_TRUE(IsPermutation(positions));
  EXPECT_TRUE(IsPermutation(colours));
  EXPECT_NE(positions, Identity());
  EXPECT_NE(colours, Identity());
  EXPECT_NE(positions, colours);

  // Every machine sets up the same markers from it: 4 x players + 1.
  for (s32 players = 1; players <= 4; ++players) {
    SCOPED_TRACE(players);
    PlayerCount = players;
    Course = 3;
    InitPickupMarkersFromList();
    EXPECT_EQ(ActiveMarkers(), 4 * players + 1);
    const std::vector<s32> rows = ColourRows();
    for (s32 j = 0; j < PickupMarkerCount; ++j) {
      if (j > 4 * players) {
        EXPECT_EQ(PickupMarkers[j].state, MarkerInactive) << j;
        continue;
      }
      EXPECT_EQ(PickupMarkers[j].state, MarkerActive) << j;
      EXPECT_EQ(PickupMarkers[j].x, testing::kMarkerRows[3][positions[static_cast<std::size_t>(j)]][0]) << j;
      EXPECT_EQ(PickupMarkers[j].z, testing::kMarkerRows[3][positions[static_cast<std::size_t>(j)]][2]) << j;
      EXPECT_EQ(rows[static_cast<std::size_t>(j)], colours[static_cast<std::size_t>(j)]) << j;
      EXPECT_EQ(PickupMarkers[j].quad, &MarkerQuads[j]);
    }
  }
}

TEST_F(CollectablesTest, AMarkerListNamingARowPastTheTableIsReplacedByTheUnshuffledOne) {
  struct Case {
    const char* what;
    s32 entry;
    u16 word;
    bool refused;
  };
  const Case cases[] = {
      {"a position of 17", 3, 0x0511, true},
      {"a colour of 17", 0, 0x1100, true},
      {"both bytes 255", 8, 0xFFFF, true},
      {"an entry past the markers in use", 16, 0x2000, true},
      {"rows 16 and 16", 5, 0x1010, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstLogMessage = 1;
    srand(31);
    ShufflePickupMarkerList();
    CurrentGameInfo.markerList[c.entry] = c.word;
    u16 sent[PickupMarkerCount];
    std::copy(std::begin(CurrentGameInfo.markerList), std::end(CurrentGameInfo.markerList), sent);
    EXPECT_EQ(PickupMarkerListInRange(CurrentGameInfo.markerList), !c.refused);
    PlayerCount = 2;
    Course = 4;
    InitPickupMarkersFromList();
    EXPECT_EQ(ActiveMarkers(), 9);
    DebugLog("end\n");
    const std::vector<std::string> log = testing::ReadLines("tarvex.log");
    const std::string refusal =
        "InitPickupMarkersFromList: marker list names a row out of range; unshuffled list used";
    EXPECT_EQ(std::count(log.begin(), log.end(), refusal), c.refused ? 1 : 0);
    for (s32 j = 0; j < PickupMarkerCount; ++j) {
      const u16 want = c.refused ? static_cast<u16>(j * 257) : sent[j];
      EXPECT_EQ(CurrentGameInfo.markerList[j], want) << j;
      if (j > 8) continue;
      EXPECT_EQ(PickupMarkers[j].x, testing::kMarkerRows[4][want & 255][0]) << j;
      EXPECT_EQ(PickupMarkers[j].red, testing::kMarkerRows[0][want >> 8][0]) << j;
    }
  }
}

TEST_F(CollectablesTest, MarkersFromTheListStayWithinTheSeventeenWhateverThePlayerCount) {
  for (s32 k = 0; k < PickupMarkerCount; ++k) CurrentGameInfo.markerList[k] = static_cast<u16>(k * 257);
  PlayerCount = 5;  // 4 x 5 + 1 = 21 markers asked for
  InitPickupMarkersFromList();
  EXPECT_EQ(ActiveMarkers(), 17);
}

TEST_F(CollectablesTest, ARacerTakesAMarkerWithinOneHundredAndTwentyEightUnits) {
  // The racer's offset from the marker; taken when d squared < 16384.
  struct Case {
    s32 dx, dy, dz;
    bool taken;
  };
  const Case cases[] = {
      {0, 0, 0, true},    {127, 0, 0, true},   {128, 0, 0, false}, {-128, 0, 0, false}, {0, -127, 0, true},
      {0, 128, 0, false}, {0, 0, -127, true},  {90, 90, 0, true},  {91, 90, 0, true},   {91, 91, 0, false},
      {0, -75, 103, true}, {0, -75, 104, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy << ", " << c.dz);
    SetUp();
    RacerCount = 2;
    PickupMarkers[6] = {3707, 768, 3828, MarkerActive, 255, 255, 0, &MarkerQuads[6]};
    Stand(1, 3707 + c.dx, 768 + c.dy, 3828 + c.dz);
    Players[1].balloons = 2;
    CollectPickupMarkers();
    const Racer& r = Players[1];
    if (c.taken) {
      EXPECT_EQ(r.balloons, 3);
      EXPECT_EQ(CollectedMarkers[1][2], 6);
      EXPECT_EQ(PickupMarkers[6].state, MarkerInactive);
      EXPECT_EQ(r.pendingSound, 22);
      EXPECT_EQ(r.blinkTimer, 1);
      EXPECT_EQ(r.faceState, 3);
      EXPECT_EQ(PickupBurstPos[0], 3707 * 256);
      EXPECT_EQ(PickupBurstPos[1], -768 * 256);
      EXPECT_EQ(PickupBurstPos[2], 3828 * 256);
    } else {
      EXPECT_EQ(r.balloons, 2);
      EXPECT_EQ(PickupMarkers[6].state, MarkerActive);
      EXPECT_EQ(r.pendingSound, -1);
      EXPECT_EQ(PickupBurstPos[0], 0);
    }
  }
}

TEST_F(CollectablesTest, EveryRacerInReachTakesAMarkerOnTheSameFrame) {
  RacerCount = 3;
  PickupMarkers[0] = {100, 75, 100, MarkerActive, 0, 0, 0, &MarkerQuads[0]};
  PickupMarkers[1] = {900, 75, 100, MarkerInactive, 0, 0, 0, &MarkerQuads[1]};
  Stand(0, 100, 0, 100);
  Stand(1, 150, 0, 100);
  Stand(2, 900, 0, 100);  // at an inactive marker
  Stand(3, 100, 0, 100);  // not in the race
  CollectPickupMarkers();
  EXPECT_EQ(Players[0].balloons, 1);
  EXPECT_EQ(Players[1].balloons, 1);
  EXPECT_EQ(CollectedMarkers[0][0], 0);
  EXPECT_EQ(CollectedMarkers[1][0], 0);
  EXPECT_EQ(Players[2].balloons, 0);
  EXPECT_EQ(Players[3].balloons, 0);
  CollectPickupMarkers();
  EXPECT_EQ(Players[0].balloons, 1);
}

TEST_F(CollectablesTest, OneRacerCanTakeAllSeventeenMarkersAndNoRowRunsIntoTheNext) {
  SubMode = 3;
  RacerCount = 4;
  Course = 2;
  InitPickupMarkers();
  ASSERT_EQ(ActiveMarkers(), 17);
  for (s32 r = 0; r < 5; ++r) std::fill(std::begin(CollectedMarkers[r]), std::end(CollectedMarkers[r]), -7);
  // Racer 0 visits the markers from the last to the first.
  for (s32 i = PickupMarkerCount - 1; i >= 0; --i) {
    Stand(0, PickupMarkers[i].x, PickupMarkers[i].y - 75, PickupMarkers[i].z);
    CollectPickupMarkers();
  }
  EXPECT_EQ(Players[0].balloons, 17);
  for (s32 k = 0; k < PickupMarkerCount; ++k) EXPECT_EQ(CollectedMarkers[0][k], 16 - k) << k;
  // A count already at 17 (a record not reset) writes no entry, least of
  // all racer 1's first.
  PickupMarkers[3].state = MarkerActive;
  Stand(0, PickupMarkers[3].x, PickupMarkers[3].y, PickupMarkers[3].z);
  CollectPickupMarkers();
  EXPECT_EQ(Players[0].balloons, 18);
  EXPECT_EQ(CollectedMarkers[1][0], -7);
}

}  // namespace
}  // namespace tarvex
