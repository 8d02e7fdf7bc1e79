// Rings in scripted races on the generated courses, through the game's race
// set-up and race frame: racer 0 driving through a course's rings takes
// each one on the frame its pick-up box holds it (the count and the ring
// sound on that frame, never on another), and the ring comes back 90 frames
// later with its burst request; a magnet pulls the rings near the racer,
// they fly to it and are counted as they arrive, and once back they are
// pulled again; time attack has no rings. The race-state hash, which holds
// the rings, the homing rings and the markers, is the same in two runs of
// the same race on every course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/track.h"
#include "devices/sound.h"
#include "race/items/collectables.h"
#include "race/headless_race_fixture.h"
#include "race/marker_rows.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "shell/loop_steps.h"
#include "base/tables.h"

namespace tarvex {
namespace {

using testing::RecordedRace;

constexpr s32 RingSound = 29;

bool Has(const std::vector<s32>& ids, s32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Where racer 0 stands to meet a ring: `back` units short of one of the
// rings down the middle of the track, on a level stretch, facing it.
struct Approach {
  s32 ring = -1;
  s32 x = 0, z = 0, height = 0, heading = 0;
};

Approach ApproachRing(double back, s32 skip = 0) {
  Approach a;
  const std::vector<testing::TrackSpot> spots = testing::LevelSpots(6, 6);
  for (s32 k = 0; k < TrackPointCount; ++k) {
    const TrackPoint& c = TrackPoints[k];
    for (const testing::TrackSpot& s : spots) {
      const TrackPathPoint& p = PathList[3][s.node];
      const TrackPathPoint& q = PathList[3][(s.node + 1) % PathCount[3]];
      const double dx = q.x - p.x, dz = q.z - p.z, len = std::hypot(dx, dz);
      const double along = ((c.x - p.x) * dx + (c.z - p.z) * dz) / len;
      const double across = ((c.x - p.x) * dz - (c.z - p.z) * dx) / len;
      if (along < 0 || along > len || std::abs(across) > 3 || c.y != s.height + 40) continue;
      if (skip-- > 0) continue;
      a.ring = k;
      a.x = static_cast<s32>(std::lround(c.x - dx / len * back));
      a.z = static_cast<s32>(std::lround(c.z - dz / len * back));
      a.height = s.height;
      a.heading = testing::HeadingOf(c.x - a.x, c.z - a.z);
      return a;
    }
  }
  return a;
}

// The pick-up box of a racer as it stands after a frame holds ring c.
bool InBox(const Racer& r, const TrackPoint& c) {
  const s32 px = r.x >> 12, py = (CharacterModels[r.type].limbLift - r.y) >> 12, pz = r.z >> 12;
  const s32 dx = c.x - px, dy = c.y - py, dz = c.z - pz;
  return dx >= -50 && dx < 50 && dy >= -100 && dy < 100 && dz >= -50 && dz < 50;
}

// The rings' respawn timers.
std::vector<s32> Timers() {
  std::vector<s32> t;
  for (s32 k = 0; k < TrackPointCount; ++k) t.push_back(TrackPoints[k].respawnTimer);
  return t;
}

class CollectablesRaceTest : public testing::HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    for (s32 id = 0; id < SoundSlotCount; ++id) {
      if (SoundBuffer[id] != nullptr) StopSFX(id);
    }
  }

  // Runs a race with racer 0 at `where`, from race frame `magnetFrom` (if
  // not negative) with a timed magnet of `magnet` frames; keeps the rings'
  // timers of every frame.
  static void Run(const racerun::Options& options, const racerun::PadScript& script, s64 frames,
                  double back, s32 magnetFrom, s16 magnet, std::vector<std::vector<s32>>& timers,
                  std::vector<testing::FrameRecord>& all, Approach* where, std::vector<u64>* hashes = nullptr) {
    timers.clear();
    auto place = [&] {
      *where = ApproachRing(back);
      ASSERT_GE(where->ring, 0) << "no ring down the middle of a level stretch";
      testing::StandRacer(Players[0], where->x, where->z, where->height, where->heading);
    };
    auto before = [&](const testing::FrameRecord& next) {
      timers.push_back(Timers());
      if (next.race && next.number == magnetFrom) Players[0].magnetTimer = magnet;
    };
    RecordedRace race(options, script, frames, place, before, true);
    timers.push_back(Timers());
    all = race.preRoll;
    all.insert(all.end(), race.frames.begin(), race.frames.end());
    if (hashes != nullptr) *hashes = race.Hashes();
  }
};

TEST_F(CollectablesRaceTest, ADrivenRacerTakesEachRingOnTheFrameItsBoxHoldsItAndTheRingComesBack) {
  ASSERT_NE(SoundLoaded[RingSound], 0);
  for (const int course : {1, 4}) {
    SCOPED_TRACE(::testing::Message() << "course " << course);
    std::vector<std::vector<s32>> timers;
    std::vector<testing::FrameRecord> all;
    Approach where;
    Run(testing::RaceOptions(course, 0, 1, 1), testing::LoadScript("accelerate.pads"), 260, 700, -1, 0, timers,
        all, &where);
    ASSERT_GE(where.ring, 0);
    ASSERT_EQ(timers.size(), all.size() + 1);
    s32 taken = 0, back = 0;
    bool tookTheRing = false;
    s16 rings = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const testing::FrameRecord& f = all[k];
      SCOPED_TRACE(::testing::Message() << (f.race ? "frame " : "pre-roll frame ") << f.number);
      const Racer& r = f.racers[0];
      std::set<s32> want, got;
      for (s32 c = 0; c < TrackPointCount; ++c) {
        const s32 was = timers[k][static_cast<std::size_t>(c)], now = timers[k + 1][static_cast<std::size_t>(c)];
        if (was == 0 && InBox(r, TrackPoints[c])) want.insert(c);
        if (was == 0 && now == 90) got.insert(c);
        if (was == 0 && now != 0 && now != 90) {
          ADD_FAILURE() << "ring " << c << " away for " << now;
        }
        if (was != 0) {
          EXPECT_EQ(now, was - 1) << "ring " << c;
        }
        if (was == 1) ++back;
      }
      EXPECT_EQ(got, want);
      EXPECT_EQ(r.rings - rings, static_cast<s32>(want.size()));
      rings = r.rings;
      if (!want.empty()) {
        EXPECT_EQ(f.queued[0], RingSound);
        EXPECT_TRUE(Has(f.played, RingSound));
        tookTheRing = tookTheRing || want.count(where.ring) != 0;
        taken += static_cast<s32>(want.size());
      } else {
        EXPECT_NE(f.queued[0], RingSound);
        EXPECT_FALSE(Has(f.played, RingSound));
      }
    }
    EXPECT_TRUE(tookTheRing) << "racer 0 missed the ring it drove at";
    EXPECT_GE(taken, 1);
    EXPECT_GE(back, 1) << "no ring came back";
  }
}

TEST_F(CollectablesRaceTest, AMagnetPullsTheRingsNearItsRacerWhichArriveCountedAndArePulledAgainOnceBack) {
  const racerun::PadScript still;
  std::vector<std::vector<s32>> timers;
  std::vector<testing::FrameRecord> all;
  Approach where;
  Run(testing::RaceOptions(2, 0, 1, 1), still, 120, 150, 0, 300, timers, all, &where);
  ASSERT_GE(where.ring, 0);
  const std::size_t first = all.size() - 120;  // race frame 0
  ASSERT_TRUE(all[first].race);
  ASSERT_EQ(all[first].number, 0);
  // Frame 0: every ring in the 1000-unit box round the racer is pulled.
  const Racer& r0 = all[first].racers[0];
  const s32 px = r0.x >> 12, py = (CharacterModels[r0.type].limbLift - r0.y) >> 12, pz = r0.z >> 12;
  std::set<s32> near, pulled;
  for (s32 c = 0; c < TrackPointCount; ++c) {
    const TrackPoint& t = TrackPoints[c];
    const s32 dx = t.x - px, dy = t.y - py, dz = t.z - pz;
    if (dx >= -500 && dx < 500 && dy >= -500 && dy < 500 && dz >= -500 && dz < 500) near.insert(c);
    if (timers[first + 1][static_cast<std::size_t>(c)] == 90) pulled.insert(c);
  }
  EXPECT_EQ(pulled, near);
  ASSERT_GE(near.size(), 3u);
  EXPECT_EQ(all[first].racers[0].rings, 0);
  // They arrive one by one, each with the ring sound, and all are counted.
  s32 arrivals = 0;
  for (std::size_t k = first + 1; k < first + 60; ++k) {
    const s32 gained = all[k].racers[0].rings - all[k - 1].racers[0].rings;
    if (gained > 0) {
      arrivals += gained;
      EXPECT_EQ(all[k].queued[0], RingSound) << "frame " << all[k].number;
      EXPECT_TRUE(Has(all[k].played, RingSound)) << "frame " << all[k].number;
    }
  }
  EXPECT_EQ(arrivals, static_cast<s32>(near.size()));
  EXPECT_EQ(all[first + 59].racers[0].rings, static_cast<s32>(near.size()));
  // Back on frame 90, pulled again on frame 91.
  for (const s32 c : near) {
    EXPECT_EQ(timers[first + 91][static_cast<std::size_t>(c)], 0) << "ring " << c;
    EXPECT_EQ(timers[first + 92][static_cast<std::size_t>(c)], 90) << "ring " << c;
  }
  EXPECT_EQ(all.back().racers[0].rings, static_cast<s32>(2 * near.size()));
  EXPECT_EQ(all.back().racers[0].magnetTimer, 300 - 120);
}

TEST_F(CollectablesRaceTest, TimeAttackHasNoRings) {
  const racerun::PadScript still;
  std::vector<std::vector<s32>> timers;
  std::vector<testing::FrameRecord> all;
  Approach where;
  Run(testing::RaceOptions(3, 2, 1, 1), still, 30, 0, 0, 300, timers, all, &where);
  ASSERT_GE(where.ring, 0);
  for (const std::vector<s32>& t : timers) {
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](s32 v) { return v == 0; }));
  }
  EXPECT_EQ(all.back().racers[0].rings, 0);
  EXPECT_TRUE(std::all_of(std::begin(HomingCollectables), std::end(HomingCollectables),
                          [](const HomingCollectable& h) { return h.life == 0; }));
}

TEST_F(CollectablesRaceTest, TwoRunsOfARaceWithRingsAndAMagnetHashAlikeOnEveryCourse) {
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  for (int course = 1; course <= 5; ++course) {
    SCOPED_TRACE(::testing::Message() << "course " << course);
    std::vector<u64> hashes[2];
    s16 rings[2] = {};
    for (int run = 0; run < 2; ++run) {
      std::vector<std::vector<s32>> timers;
      std::vector<testing::FrameRecord> all;
      Approach where;
      Run(testing::RaceOptions(course, 0, 5, 1), script, 240, 700, 120, 400, timers, all, &where, &hashes[run]);
      rings[run] = all.back().racers[0].rings;
    }
    ASSERT_EQ(hashes[0].size(), hashes[1].size());
    for (std::size_t i = 0; i < hashes[0].size(); ++i) ASSERT_EQ(hashes[0][i], hashes[1][i]) << "frame " << i;
    EXPECT_GT(rings[0], 0);
    EXPECT_EQ(rings[0], rings[1]);
  }
}

// The course's marker rows that stand MarkerClearance above a floor (which
// the sample courses put under the raised ones).
constexpr s32 MarkerClearance = 75;
std::vector<s32> RowsOverFloor() {
  std::vector<s32> rows;
  for (s32 i = 0; i < PickupMarkerCount; ++i) {
    const s32* m = testing::kMarkerRows[Course][i];
    if (m[1] <= MarkerClearance) continue;
    if (FindGroundPolygon(m[0] * 4096, -m[1] * 4096, m[2] * 4096) == -(m[1] - MarkerClearance) * 4096) {
      rows.push_back(i);
    }
  }
  return rows;
}

u32 MarkerDistanceSquared(const Racer& r, const PickupMarker& m) {
  const s64 dx = (r.x >> 12) - m.x, dy = (-r.y >> 12) - m.y, dz = (r.z >> 12) - m.z;
  return static_cast<u32>(dx * dx + dy * dy + dz * dz);
}

// The course objects' update with the balloon collection of the scenery's
// trigger pass after it.
void UpdateCourseObjectsAndMarkers() {
  GameRaceFrameSteps.UpdateCourseObjects();
  if (SubMode == 3) CollectPickupMarkers();
}

class BalloonRaceTest : public CollectablesRaceTest {
 protected:
  void TearDown() override { RaceSteps.UpdateCourseObjects = GameRaceFrameSteps.UpdateCourseObjects; }
};

TEST_F(BalloonRaceTest, RaisedMarkersStandOverFloorAndARacerDrivingUnderOneTakesItOnTheFrameItComesInReach) {
  ASSERT_NE(SoundLoaded[22], 0);
  RaceSteps.UpdateCourseObjects = UpdateCourseObjectsAndMarkers;
  for (const int course : {2, 5}) {
    SCOPED_TRACE(::testing::Message() << "course " << course);
    racerun::Options options = testing::RaceOptions(course, 1, 2, 2);
    options.submode = 3;
    s32 row = -1;
    auto place = [&] {
      // The course set-up's markers of a local balloon game.
      srand(static_cast<u32>(course));
      InitPickupMarkers();
      ShufflePickupMarkerColours();
      const std::vector<s32> rows = RowsOverFloor();
      EXPECT_GE(rows.size(), 5u);
      for (const s32 i : rows) {
        // The patch lies on the floor under the marker.
        for (const GroundQuad::Corner& c : MarkerQuads[i].corner) {
          EXPECT_EQ(c.y, PickupMarkers[i].y - MarkerClearance) << "marker " << i;
        }
        if (row < 0 && PickupMarkers[i].state == MarkerActive) row = i;
      }
      ASSERT_GE(row, 0) << "no marker over a floor is up";
      const PickupMarker& m = PickupMarkers[row];
      testing::StandRacer(Players[0], m.x - 130, m.z, m.y - MarkerClearance, 1024);
    };
    RecordedRace race(options, testing::LoadScript("accelerate.pads"), 120, place, {}, true);
    ASSERT_GE(row, 0);
    std::vector<testing::FrameRecord> all = race.preRoll;
    all.insert(all.end(), race.frames.begin(), race.frames.end());
    const PickupMarker& m = PickupMarkers[row];
    std::size_t at = all.size();
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (all[k].racers[0].balloons != 0) {
        at = k;
        break;
      }
    }
    ASSERT_LT(at, all.size()) << "the marker was never taken";
    ASSERT_GT(at, 0u);
    SCOPED_TRACE(::testing::Message() << "taken on race frame " << all[at].number);
    EXPECT_TRUE(all[at].race);
    EXPECT_LT(MarkerDistanceSquared(all[at].racers[0], m), 16384u);
    EXPECT_GE(MarkerDistanceSquared(all[at - 1].racers[0], m), 16384u);
    EXPECT_EQ(all[at].racers[0].balloons, 1);
    EXPECT_EQ(CollectedMarkers[0][0], row);
    EXPECT_EQ(all[at].queued[0], 22);
    EXPECT_TRUE(Has(all[at].played, 22));
    EXPECT_EQ(m.state, MarkerInactive);
    EXPECT_EQ(all.back().racers[0].balloons, 1);
    EXPECT_EQ(all.back().racers[1].balloons, 0);
  }
}

}  // namespace
}  // namespace tarvex
