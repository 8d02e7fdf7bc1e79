// The factory's machinery on a small course: the emeralds' jumps after
// their switches (with the tiles of object 783 and the vent), the debris a
// wall break knocks flying and how it comes to rest, the panel, the ring
// dispenser, and a course that lacks the machinery's objects.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "race/courses/course_machinery.h"
#include "race/factory_ruin_fixture.h"
#include "race/race_hash.h"

namespace tarvex {
namespace {

using FactoryTest = testing::FactoryRuinTest;

constexpr s32 Texels(s32 whole) { return whole << 16; }

class FactoryCourseTest : public FactoryTest {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    Course = 3;
  }
  // Runs the update of race frames first .. last - 1.
  void Run(s32 first, s32 last) {
    for (s32 f = first; f < last; ++f) {
      SetFrame(f);
      UpdateFactoryObjects();
    }
  }
};

// ---------------------------------------------------------------------------
// The emeralds

struct JumpCase {
  const char* name;
  s32 collisionSwitch;
  s32 emerald;
  s32 driftX;  // a frame
  s32 restY;
  s32* timer;
  s32* speed;
};

TEST_F(FactoryCourseTest, AnEmeraldJumpsFortyEightFramesAfterItsSwitchAndBouncesToRest) {
  const JumpCase cases[] = {
      {"first emerald", 0, 781, 8, 0, &FactoryJumpTimerA, &FactoryJumpSpeedA},
      {"second emerald", 1, 777, -5, 154, &FactoryJumpTimerB, &FactoryGateB},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    TrackObject& e = Object(c.emerald);
    e.pivotY = c.restY;
    const s32 x0 = e.pivotX, z0 = e.pivotZ;
    InitFactoryObjects();
    constexpr s32 F = 20;
    Run(0, F);
    EXPECT_EQ(*c.timer, 0);
    EXPECT_EQ(FactoryGateA, 0);
    SetCollSwitchState(c.collisionSwitch, 0);
    Run(F, F + 1);
    EXPECT_EQ(*c.timer, 2);
    EXPECT_EQ(*c.speed, 40);
    Run(F + 1, F + 48);
    EXPECT_EQ(e.pivotX, x0);
    EXPECT_EQ(e.pivotY, c.restY);
    EXPECT_TRUE(sounds_.empty());

    // Frame F + 48: the sound and the first step; n frames into the jump
    // it stands 40n - n(n - 1)/2 up, its apex after 40.
    Run(F + 48, F + 49);
    EXPECT_EQ(sounds_, std::vector<s32>{14});
    EXPECT_EQ(e.pivotY, c.restY + 40);
    EXPECT_EQ(e.pivotX, x0 + c.driftX);
    Run(F + 49, F + 88);
    const s32 n = 40;
    EXPECT_EQ(e.pivotY, c.restY + 40 * n - n * (n - 1) / 2);
    EXPECT_EQ(e.pivotX, x0 + c.driftX * n);
    EXPECT_EQ(*c.speed, 0);
    // Frame 82 of the jump comes down past the rest height (at -41 from it,
    // speed -42): the bounce leaves it there, rising at 21.
    Run(F + 88, F + 48 + 82);
    EXPECT_EQ(e.pivotY, c.restY - 41);
    EXPECT_EQ(*c.speed, 21);

    Run(F + 48 + 82, F + 600);
    EXPECT_EQ(*c.timer, 51);
    EXPECT_EQ(e.pivotY, c.restY);
    EXPECT_LT(*c.speed, 2);
    EXPECT_EQ(e.pivotZ, z0);
    EXPECT_EQ(sounds_, std::vector<s32>{14});
  }
}

TEST_F(FactoryCourseTest, TheSecondEmeraldsTilesChangeTheFrameBeforeItJumpsAndTheVentStarts) {
  InitFactoryObjects();
  std::vector<TrackPolygon> before(105);
  for (s32 k = 0; k < 105; ++k) before[static_cast<std::size_t>(k)] = Polygon(783, k);
  constexpr s32 F = 9;
  Run(0, F);
  SetCollSwitchState(1, 0);
  Run(F, F + 47);
  for (s32 k = 0; k < 105; ++k) EXPECT_EQ(Polygon(783, k).page, 9) << k;
  for (const Particle& p : Particles) EXPECT_EQ(p.life, 0);

  Run(F + 47, F + 48);
  const std::set<s32> changed = {99, 100, 103, 104};
  for (s32 k = 0; k < 105; ++k) {
    const TrackPolygon& now = Polygon(783, k);
    const TrackPolygon& was = before[static_cast<std::size_t>(k)];
    const bool change = changed.count(k) != 0;
    EXPECT_EQ(now.page, change ? 2 : 9) << k;
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(now.uv[c].u, was.uv[c].u + (change ? Texels(64) : 0)) << k;
      EXPECT_EQ(now.uv[c].v, was.uv[c].v) << k;
    }
  }
  // Once only.
  Run(F + 48, F + 200);
  EXPECT_EQ(Polygon(783, 99).uv[0].u, before[99].uv[0].u + Texels(64));

  // The vent: one puff every fourth frame from F + 48 on (the first frame
  // of the jump), each within the vent's square, 360 up, rising.
  SetUp();
  InitFactoryObjects();
  Run(0, F);
  SetCollSwitchState(1, 0);
  Run(F, F + 48);
  for (const Particle& p : Particles) EXPECT_EQ(p.life, 0);
  for (s32 f = F + 48; f < F + 48 + 40; ++f) {
    const s32 cursor = FrameCounters[11];
    const s32 words = RandomWordPtr;
    Run(f, f + 1);
    const bool puff = f % 4 == 0;
    EXPECT_EQ(FrameCounters[11], puff ? cursor + 1 : cursor) << f;
    EXPECT_EQ(RandomWordPtr, words + (puff ? 2 : 0)) << f;
    if (!puff) continue;
    const Particle& p = Particles[cursor];
    EXPECT_GE(p.x, 556 * 256);
    EXPECT_LT(p.x, 684 * 256);
    EXPECT_GE(p.z, 5692 * 256);
    EXPECT_LT(p.z, 5820 * 256);
    EXPECT_EQ(p.x % 256, 0);
    EXPECT_EQ(p.y, -360 * 256);
    EXPECT_EQ(p.ay, -128);
    EXPECT_EQ(p.life, 40);
    EXPECT_EQ(p.halfSize, 72);
    EXPECT_EQ(p.rowV, 80);
    EXPECT_EQ(p.page, 12);
  }
}

// ---------------------------------------------------------------------------
// The debris

class DebrisTest : public FactoryCourseTest {
 protected:
  void SetUp() override {
    FactoryCourseTest::SetUp();
    // The pieces in a row along x, 100 apart, on the ground 32 up.
    for (s32 k = 0; k < FactoryDebrisCount; ++k) {
      TrackObject& o = Piece(k);
      o.pivotX = -900 + 100 * (k % 19);
      o.pivotY = 32;
      o.pivotZ = 1000 * (k / 19);
      o.rotX = o.rotY = 0;
    }
    InitFactoryObjects();
  }
  TrackObject& Piece(s32 k) { return Object(FactoryDebrisFirst + k); }
  std::vector<s32> Kicked() {
    std::vector<s32> out;
    for (s32 k = 0; k < FactoryDebrisCount; ++k) {
      if (Piece(k).rotX != 0) out.push_back(k);
    }
    return out;
  }
};

TEST_F(DebrisTest, EachWallBreakKicksTheNearestPieceStillAtRest) {
  // Racer 0 breaks a wall five frames running, between pieces 3 and 4
  // (nearer 4): it kicks 4, 3, 5, 2, 6.
  Stand(Players[0], -900 + 100 * 4 - 30, 0, 0);
  Players[0].velX = 8000;
  Players[0].velZ = -800;
  const std::vector<s32> order = {4, 3, 5, 2, 6};
  for (s32 f = 0; f < 5; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    Players[0].wallBroken = 1;
    Players[0].pendingSound = -1;
    const s32 k = order[static_cast<std::size_t>(f)];
    const s32 w0 = RandomWord(RandomWordPtr % 1024), w1 = RandomWord((RandomWordPtr + 1) % 1024);
    const s32 px = Piece(k).pivotX, pz = Piece(k).pivotZ;
    const s32 words = RandomWordPtr;
    Run(f, f + 1);
    EXPECT_EQ(Players[0].pendingSound, 24);
    EXPECT_EQ(RandomWordPtr, words + 4);
    EXPECT_EQ(static_cast<s32>(Kicked().size()), f + 1);
    EXPECT_NE(Piece(k).rotX, 0);
    // The kick and the same frame's flight: 1/32 of each horizontal speed
    // lost, then moved; up at 6400 less a frame's fall.
    const s32 vx = (8000 >> 3) + (w0 & 4095) - 2048, vz = (-800 >> 3) + (w1 & 4095) - 2048;
    if (vx > 256 || vx < -256 || vz > 256 || vz < -256) {
      const s32 vx1 = vx > 256 || vx < -256 ? vx * 31 / 32 : vx, vz1 = vz > 256 || vz < -256 ? vz * 31 / 32 : vz;
      EXPECT_EQ(Piece(k).velX, vx1);
      EXPECT_EQ(Piece(k).velZ, vz1);
      EXPECT_EQ(Piece(k).velY, 6400 - 256);
      EXPECT_EQ(Piece(k).y, 32 * 256 + 6400 - 256);
      EXPECT_EQ(Piece(k).x, px * 256 + (vx1 != vx ? vx1 : 0));
      EXPECT_EQ(Piece(k).z, pz * 256 + (vz1 != vz ? vz1 : 0));
      EXPECT_EQ(Piece(k).pivotY, Piece(k).y >> 8);
    }
  }
  EXPECT_EQ(Kicked(), (std::vector<s32>{2, 3, 4, 5, 6}));
}

TEST_F(DebrisTest, TwoRacersBreakingWallsTogetherKickTwoPiecesInRacerOrder) {
  // Both nearest piece 10; racer 1 is nearer, but racer 0 goes first.
  Stand(Players[0], -900 + 1000 + 40, 0, 0);
  Stand(Players[1], -900 + 1000 - 10, 0, 0);
  Players[0].wallBroken = Players[1].wallBroken = 1;
  Run(0, 1);
  EXPECT_EQ(Kicked(), (std::vector<s32>{9, 10}));
  EXPECT_NE(Piece(10).rotX, 0);
  EXPECT_EQ(Players[0].pendingSound, 24);
  EXPECT_EQ(Players[1].pendingSound, 24);
}

TEST_F(DebrisTest, WithEveryPieceKickedTheFirstIsKickedAgain) {
  for (s32 k = 0; k < FactoryDebrisCount; ++k) Piece(k).rotX = 2048 + 832;
  Piece(0).pivotX = 123;
  Stand(Players[0], 0, 0, 0);
  Players[0].wallBroken = 1;
  const s32 words = RandomWordPtr;
  const s32 w2 = RandomWord((words + 2) % 1024), w3 = RandomWord((words + 3) % 1024);
  Run(0, 1);
  EXPECT_EQ(RandomWordPtr, words + 4);
  EXPECT_EQ(Piece(0).spinX, (w2 & 255) - 128);
  EXPECT_EQ(Piece(0).spinY, (w3 & 255) - 128);
}

struct RestCase {
  const char* name;
  s32 weather;
  bool solid;
  bool bobs;
};

TEST_F(DebrisTest, APieceThatStopsInTheAirHangsThereAndFloatsOnlyOverWaterWithoutSnow) {
  const RestCase cases[] = {
      {"water, clear", 0, false, true},
      {"water, rain", 1, false, true},
      {"water, snow", 2, false, false},
      {"solid ground", 0, true, false},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Weather = c.weather;
    if (!c.solid) std::fill(std::begin(PlayfieldSolidRows), std::end(PlayfieldSolidRows), u32{0});
    // In flight 300 units up, slowing: at 300, 290, 280, 271 and 262 it
    // moves on; at 253, five frames on, it stops where it is.
    TrackObject& o = Piece(7);
    o.rotX = 100;
    o.x = o.pivotX * 256;
    o.y = 300 * 256;
    o.z = o.pivotZ * 256;
    o.velX = 300;
    o.velZ = 0;
    o.velY = 0;
    o.spinX = o.spinY = 0;
    Run(0, 5);
    const s32 x = o.x, y = o.y;
    EXPECT_EQ(o.velX, 253);
    EXPECT_EQ(y, 300 * 256 - 256 * (1 + 2 + 3 + 4 + 5));
    EXPECT_EQ(o.pivotY, y >> 8);
    Run(5, 6);
    EXPECT_EQ(DebrisFlags[7], c.solid ? 3 : 1);
    EXPECT_EQ(o.velY, 0);
    for (s32 f = 6; f < 12; ++f) {
      // The bob's phase: 2048 on the first frame at rest, then 100 a frame.
      const s32 bob = (2048 + 100 * (f - 6)) & 4095;
      EXPECT_EQ(o.pivotY, c.bobs ? (SinTable[bob + 1024] >> 10) + 48 : y >> 8) << f;
      EXPECT_EQ(o.x, x);
      EXPECT_EQ(o.y, y);
      Run(f + 1, f + 2);
    }
    if (c.bobs) {
      EXPECT_EQ(Piece(7).pivotY, (SinTable[((2048 + 600) & 4095) + 1024] >> 10) + 48);
    }
    EXPECT_EQ(o.rotX, 100);  // at rest, yet not to be kicked again
  }
}

TEST_F(DebrisTest, APieceLyingOnTheGroundTipsOverOntoOneSide) {
  struct Tilt {
    s32 from;
    s32 after;  // one frame
  };
  const Tilt cases[] = {{2048 + 100, 2048 + 150}, {2048 + 1000, 2048 + 950}, {2048 + 820, 2048 + 832},
                        {2048, 2048 - 50},        {2048 - 1000, 2048 - 950}, {2048 - 832, 2048 - 832}};
  for (const Tilt& c : cases) {
    SCOPED_TRACE(c.from);
    TrackObject& o = Piece(0);
    o.rotX = static_cast<s16>(c.from);
    o.y = 32 * 256;
    o.velY = 0;
    o.velX = o.velZ = 0;
    Run(0, 1);
    EXPECT_EQ(o.rotX, c.after);
  }
}

TEST_F(DebrisTest, ABounceHalvesTheFallAndSpinsThePieceWithTwoWords) {
  TrackObject& o = Piece(0);
  o.rotX = 1;
  o.rotY = 0;
  o.x = 0;
  o.y = 32 * 256 + 1000;
  o.velX = 4000;
  o.velZ = 0;
  o.velY = -2744;  // -3000 after the frame's fall: through the ground
  const s32 words = RandomWordPtr;
  const s32 w0 = RandomWord(words % 1024), w1 = RandomWord((words + 1) % 1024);
  Run(0, 1);
  EXPECT_EQ(RandomWordPtr, words + 2);
  EXPECT_EQ(o.y, 32 * 256);
  EXPECT_EQ(o.velY, 1500);
  EXPECT_EQ(o.spinX, ((w0 & 255) - 128) * 1500 / 4096);
  EXPECT_EQ(o.spinY, ((w1 & 255) - 128) * 1500 / 4096);
  EXPECT_EQ(o.rotX, ((1 + o.spinX) & 4095) == 0 ? 1 : (1 + o.spinX) & 4095);

  // A bounce slower than 768 ends the fall, without a word or a spin.
  o.y = 32 * 256 + 10;
  o.velY = -1200;
  const s16 rot = o.rotX;
  Run(1, 2);
  EXPECT_EQ(RandomWordPtr, words + 2);
  EXPECT_EQ(o.velY, 0);
  EXPECT_EQ(o.rotX, rot);
  EXPECT_EQ(o.pivotY, 32);
}

// ---------------------------------------------------------------------------
// The panel and the dispenser

TEST_F(FactoryCourseTest, ThePanelStepsUpWhileARacerIsNearAndDownWhenNoneIs) {
  InitFactoryObjects();
  const PolygonUV pictures[4] = {{0, 128}, {0, 192}, {64, 128}, {64, 192}};
  const PolygonUV left = Polygon(788, 18).uv[2], right = Polygon(789, 36).uv[1];
  auto shows = [&](s32 stage) {
    EXPECT_EQ(Polygon(788, 18).uv[2].u, (left.u & 0x3FFFFF) + Texels(pictures[stage].u));
    EXPECT_EQ(Polygon(788, 18).uv[2].v, (left.v & 0x3FFFFF) + Texels(pictures[stage].v));
    EXPECT_EQ(Polygon(789, 36).uv[1].u, (right.u & 0x3FFFFF) + Texels(pictures[stage].u));
    EXPECT_EQ(Polygon(789, 36).uv[1].v, (right.v & 0x3FFFFF) + Texels(pictures[stage].v));
  };
  const PolygonUV untouched = Polygon(788, 20).uv[0];

  // Racer 2 comes within 1086 of it, racer 3 too: racer 2 hears it start.
  Stand(Players[2], -7130 + 1000, 0, 3514 + 300);
  Stand(Players[3], -7130, 0, 3514);
  s32 stage = 0;
  for (s32 f = 0; f < 12; ++f) {
    for (Racer& r : Players) r.pendingSound = -1;
    Run(f, f + 1);
    const bool step = f % 3 == 1 && stage < 3;
    EXPECT_EQ(Players[2].pendingSound, step && stage == 0 ? 33 : -1) << f;
    EXPECT_EQ(Players[3].pendingSound, -1) << f;
    if (step) ++stage;
    EXPECT_EQ(FactoryPanelStage, stage) << f;
  }
  shows(3);

  // Gone: down one every third frame; the last racer of the race hears it
  // leave the last picture.
  Stand(Players[2], 0x7FF00, 0, 0);
  Stand(Players[3], 0x7FF00, 0, 0);
  RacerCount = 4;
  for (s32 f = 12; f < 24; ++f) {
    for (Racer& r : Players) r.pendingSound = -1;
    Run(f, f + 1);
    const bool step = f % 3 == 1 && stage > 0;
    EXPECT_EQ(Players[3].pendingSound, step && stage == 3 ? 33 : -1) << f;
    if (step) --stage;
    EXPECT_EQ(FactoryPanelStage, stage) << f;
    if (step) shows(stage);
  }
  EXPECT_EQ(stage, 0);
  EXPECT_EQ(Polygon(788, 20).uv[0].u, untouched.u);
  EXPECT_EQ(Polygon(788, 20).uv[0].v, untouched.v);
}

TEST_F(FactoryCourseTest, TheDispenserThrowsARingAtEachRacerInReachEveryFifthFrame) {
  struct Case {
    s32 mode;
    bool throws;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.mode);
    SetUp();
    GameMode = c.mode;
    InitFactoryObjects();
    // Racer 1 at 600 from the dispenser (in reach), racer 3 at 700 (not).
    Stand(Players[1], 7309, 944 - 600, -3829);
    Stand(Players[3], 7309 + 700, 944, -3829);
    FrameCounters[12] = 30;
    for (s32 f = 0; f < 15; ++f) {
      const s32 cursor = FrameCounters[12];
      Run(f, f + 1);
      const bool ring = c.throws && f % 5 == 1;
      EXPECT_EQ(FrameCounters[12], ring ? (cursor + 1) % 32 : cursor) << f;
      if (!ring) continue;
      const HomingCollectable& h = HomingCollectables[cursor];
      EXPECT_EQ(h.x, 7309 * 256);
      EXPECT_EQ(h.y, -944 * 256);
      EXPECT_EQ(h.z, -3829 * 256);
      EXPECT_EQ(h.vx, 0);
      EXPECT_EQ(h.vy, -4096);
      EXPECT_EQ(h.vz, 4096);
      EXPECT_EQ(h.life, 300);
      EXPECT_EQ(h.target, -2);
    }
    if (!c.throws) {
      for (const HomingCollectable& h : HomingCollectables) EXPECT_EQ(h.life, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// The race state

TEST_F(DebrisTest, TheMachinerysStateCountsInTheRaceHashOnTheFactoryAlone) {
  TrackObject& flying = Piece(3);
  flying.rotX = 7;
  flying.velY = 500;
  TrackObject& floating = Piece(4);
  floating.rotX = 2048 + 832;
  s32* const values[] = {&FactoryJumpTimerA, &FactoryJumpSpeedA, &FactoryJumpTimerB, &FactoryGateA,
                         &FactoryGateB,      &FactoryPanelStage, &DebrisFlags[5],    &Object(781).pivotY,
                         &Object(777).pivotX, &flying.x,         &flying.velY,       &flying.z};
  for (int course : {3, 1}) {
    Course = course;
    const u64 base = RaceStateHash();
    for (std::size_t k = 0; k < std::size(values); ++k) {
      *values[k] ^= 1;
      EXPECT_EQ(RaceStateHash() != base, course == 3) << "course " << course << " value " << k;
      *values[k] ^= 1;
    }
    // A resting piece's float follows the weather and is the drawing's.
    floating.pivotY += 5;
    EXPECT_EQ(RaceStateHash(), base);
    floating.pivotY -= 5;
  }
  Course = 4;
  const u64 ruin = RaceStateHash();
  RuinGateTimer[1] ^= 1;
  EXPECT_NE(RaceStateHash(), ruin);
  RuinGateTimer[1] ^= 1;
}

// ---------------------------------------------------------------------------
// A course without the machinery

TEST_F(FactoryCourseTest, ObjectsAndPolygonsTheCourseLacksAreSkippedWithALogLine) {
  // 800 objects: no debris, no second box or tokens; 783 with 20
  // polygons, 789 none.
  VisObjCount = 800;
  Object(783).polygonCount = 20;
  Object(789).polygonCount = 0;
  InitFactoryObjects();
  Stand(Players[0], 0, 0, 0);
  Stand(Players[1], -7130, 0, 3514);
  SetCollSwitchState(0, 0);
  SetCollSwitchState(1, 0);
  for (s32 f = 0; f < 400; ++f) {
    Players[0].wallBroken = 1;
    Run(f, f + 1);
  }
  EXPECT_EQ(FactoryJumpTimerA, 51);
  EXPECT_EQ(FactoryPanelStage, 3);
  EXPECT_EQ(LogCount("course object 880 is missing (the course has 800 objects)"), 1);
  EXPECT_EQ(LogCount("course object 783 has no polygon 99 (it has 20)"), 1);
  EXPECT_EQ(LogCount("course object 789 has no polygon 26 (it has 0)"), 1);
  // The next level start logs them again.
  InitCourseObjects();
  Run(400, 401);
  EXPECT_EQ(LogCount("course object 880 is missing (the course has 800 objects)"), 2);
}

}  // namespace
}  // namespace tarvex
