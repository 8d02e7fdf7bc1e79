// The course scenery framework on small fixtures: the per-course dispatch,
// the shared phases and the pad's glow, bob and sway, the triggers (item
// boxes, tokens, emeralds, the ring dash and its trail), which racers are
// handled in which mode, the hide lists, the shadow squares, the item boxes'
// sparkles, objects and polygons the course lacks, and the playfield
// texel's tile check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "base/save_block.h"
#include "net/network.h"
#include "race/items/collectables.h"
#include "race/courses/course_scenery.h"
#include "race/race_hash.h"
#include "race/ground/playfield_texel.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "support/saved_globals.h"
#include "base/tables.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

constexpr s32 kLift = 35;  // every character's limbLift in these tests
// The pad's glow is polygon 71 of its object, so 72 is the smallest count that includes it. With
// fewer, the glow step would find no polygon and only log.
constexpr s32 kPadPolygons = 72;

// What the recording step table saw, in order.
std::vector<std::string> Calls;

void Note(const std::string& call) { Calls.push_back(call); }

// Formats the arguments as "(35,0,0,0)", without spaces, and an empty list as "()". Recorded calls
// are compared as whole strings, so a change to this format has to be matched in the literals the
// tests expect.
std::string Args(std::initializer_list<long> args) {
  std::string s = "(";
  bool first = true;
  for (long a : args) {
    if (!first) s += ",";
    s += std::to_string(a);
    first = false;
  }
  return s + ")";
}

// The game's steps with the collectables and the sound recorded.
SceneryStepTable RecordingCollectables() {
  // Starts from the game's own table, so a step not replaced below still runs its real code. The
  // replacements capture nothing and report through the global Calls. BuildGroundQuad is only
  // recorded, which leaves ObjectShadowQuads as SetUp zeroed it.
  SceneryStepTable s = GameScenerySteps;
  // The quad is recorded as its index in ObjectShadowQuads rather than as an address, so an
  // expectation can name the slot: a call for the sixth quad shows 5.
  s.BuildGroundQuad = [](s32 x, s32 y, s32 z, GroundQuad* quad, s32 halfSize) {
    Note("BuildGroundQuad" + Args({x, y, z, quad - ObjectShadowQuads, halfSize}));
  };
  s.InitPickupMarkers = [] { Note("InitPickupMarkers"); };
  s.ShufflePickupMarkerColours = [] { Note("ShufflePickupMarkerColours"); };
  s.InitPickupMarkersFromList = [] { Note("InitPickupMarkersFromList"); };
  s.CollectPickupMarkers = [] { Note("CollectPickupMarkers"); };
  s.PlaySoundEffect = [](s32 id, s32 direction, s32 attenuation, s32 pitch) {
    Note("PlaySoundEffect" + Args({id, direction, attenuation, pitch}));
  };
  return s;
}

// A loaded course of 1024 objects: each at its own pivot, not hidden; the
// pads of the five courses with 72 polygons each; a dash route of `route`
// entries on the heap (so that a read past it is caught).
class SceneryTest : public ::testing::Test {
 protected:
  // The globals are saved before anything is written, because TearDown can only put back what was
  // kept here. A test that changes some other global has to add it to saved_ itself, as the
  // playfield test does.
  void SetUp() override {
    saved_.KeepAll(VisObj, VisObjCount, TrackPolygons, TrackPolygonCount, PathList, PathCount, Players);
    saved_.KeepAll(ObjectPhases, ObjectShadowQuads, RacerTrails, Particles, FrameCounters, RandomWordPtr);
    saved_.KeepAll(GameMode, SubMode, Course, ViewCount, RacerCount, PlayerCount, NetGame, TokenCount);
    saved_.KeepAll(EmeraldTaken, SaveBlock, PickupBurstPos, AnimFrame, LastTriggerObject, CharacterModels);
    saved_.KeepAll(ScenerySteps, TPageRole);
    InitSinTables();
    InitRandomTables();
    Calls.clear();
    ScenerySteps = RecordingCollectables();

    objects_.assign(VisObjMax, TrackObject{});
    // Five pads of 72 polygons take entries 0 to 359, and 16 spare entries follow them.
    polygons_.assign(5 * kPadPolygons + 16, TrackPolygon{});
    for (s32 id = 0; id < VisObjMax; ++id) {
      TrackObject& o = objects_[static_cast<std::size_t>(id)];
      o.type = 2;
      o.radius = 60;
      // 400 units apart, no two within reach, all inside a racer's 20.12
      // range.
      o.pivotX = 400 * id;
      // Neighbouring ids differ in height as well as in x and z, so a step that uses the wrong
      // object's pivot gives a visibly different y.
      o.pivotY = 100 + id % 7;
      o.pivotZ = -250 * id;
    }
    // The pads of courses 1 to 5 in that order; they have to agree with CourseRolesOf(course).pad.
    // Each gets its own block of polygons, so that one course's glow cannot be mistaken for
    // another's: 780, the third, starts at polygon 144.
    const s32 pads[5] = {503, 899, 780, 784, 830};
    for (int k = 0; k < 5; ++k) {
      TrackObject& pad = objects_[static_cast<std::size_t>(pads[k])];
      pad.firstPolygon = static_cast<u16>(k * kPadPolygons);
      pad.polygonCount = kPadPolygons;
    }
    VisObj = objects_.data();
    VisObjCount = VisObjMax;
    TrackPolygons = polygons_.data();
    TrackPolygonCount = static_cast<s32>(polygons_.size());
    SetRoute(50);

    std::memset(Players, 0, sizeof Players);
    for (Racer& r : Players) {
      r.pendingSound = -1;
      r.onGround = 1;
      // 0x7FF00000 is 524032 whole units in 20.12. The farthest pivot lies at x = 1023 * 400 =
      // 409200, so a racer that a test has not placed is out of reach of every object.
      r.x = r.z = 0x7FF00000;  // far from everything
    }
    for (CharacterModel& m : CharacterModels) m.limbLift = kLift;
    std::memset(ObjectShadowQuads, 0, sizeof ObjectShadowQuads);
    std::memset(RacerTrails, 0, sizeof RacerTrails);
    std::memset(Particles, 0, sizeof Particles);
    std::memset(FrameCounters, 0, sizeof FrameCounters);
    SaveBlock = SaveBlockRecord{};
    // After this reset the boxes turn at their resting rate of 64 a frame, which the tests take as
    // the sign of a box that was not hit.
    ResetObjectPhases(0);
    GameMode = SubMode = 0;
    Course = 1;
    ViewCount = 1;
    RacerCount = 5;
    PlayerCount = 1;
    NetGame = 0;
    TokenCount = EmeraldTaken = 0;
    AnimFrame = 0;
    RandomWordPtr = 0;
    // Any recognisable number would do; the sparkle test expects it back in each particle's page.
    TPageRole[TPSLOT_EFFECTS] = 12;
    std::fill(std::begin(PickupBurstPos), std::end(PickupBurstPos), 0);
  }
  void TearDown() override {
    // VisObj, TrackPolygons and PathList[6] point into this fixture's own storage. They are put
    // back here, while that storage still exists; otherwise they would dangle once the fixture is
    // destroyed.
    saved_.Restore();
  }

  // Route entry e: a move of (e + 1, -(2e + 3)) and heading code 100e.
  void SetRoute(s32 entries) {
    // Assigning the new array frees the old one, so PathList[6] and PathCount[6] have to be set
    // again straight after. Entry 2, for example, is the move (3, -7) with heading code 200.
    route_ = std::make_unique<TrackPathPoint[]>(static_cast<std::size_t>(entries));
    for (s32 e = 0; e < entries; ++e) route_[static_cast<std::size_t>(e)] = {e + 1, -(2 * e + 3), 100 * e};
    PathList[6] = route_.get();
    PathCount[6] = entries;
  }

  // Reads the backing vector instead of VisObj, so it still reaches objects past a lowered
  // VisObjCount and works while VisObj is null.
  TrackObject& Object(s32 id) { return objects_[static_cast<std::size_t>(id)]; }

  // Stands a racer where the triggers see (dx, dy, dz) from the object's
  // pivot, in whole units.
  static void StandBy(Racer& r, const TrackObject& o, s32 dx = 0, s32 dy = 0, s32 dz = 0) {
    // Racers are placed in 20.12 fixed point, and their y has the opposite sign to an object's
    // pivotY. A pivot at height 102 with dy = 40 gives y = -142 * 4096 = -581632.
    r.x = (o.pivotX + dx) * 4096;
    r.y = -(o.pivotY + dy) * 4096;
    r.z = (o.pivotZ + dz) * 4096;
  }

  // Returns the recorded calls that begin with the prefix, in call order. It matches text and not
  // whole names: "InitPickupMarkers" would also pick up InitPickupMarkersFromList.
  static std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : Calls) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }

  // Counts the lines equal to the whole text. The log may already hold the same line from earlier
  // steps, so the tests take a count first and compare the difference.
  static s32 LogCount(const std::string& line) {
    const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
    return static_cast<s32>(std::count(lines.begin(), lines.end(), line));
  }

  testing::SavedGlobals saved_;
  // The globals hold this vector's data() and length, and the same goes for polygons_. Growing
  // either one during a test would leave VisObj or TrackPolygons pointing at freed memory.
  std::vector<TrackObject> objects_;
  std::vector<TrackPolygon> polygons_;
  std::unique_ptr<TrackPathPoint[]> route_;
};

// ---------------------------------------------------------------------------
// Dispatch

TEST_F(SceneryTest, EachCourseRunsItsOwnStepsAndTheSharedOnes) {
  // Entry 0 is blank so that the course number indexes the name directly.
  const char* const names[6] = {"", "Island", "City", "Factory", "Ruin", "Emerald"};
  ScenerySteps.InitIslandObjects = [] { Note("InitIslandObjects"); };
  ScenerySteps.InitCityObjects = [] { Note("InitCityObjects"); };
  ScenerySteps.InitFactoryObjects = [] { Note("InitFactoryObjects"); };
  ScenerySteps.InitRuinObjects = [] { Note("InitRuinObjects"); };
  ScenerySteps.InitEmeraldObjects = [] { Note("InitEmeraldObjects"); };
  ScenerySteps.UpdateIslandObjects = [] { Note("UpdateIslandObjects"); };
  ScenerySteps.UpdateCityObjects = [] { Note("UpdateCityObjects"); };
  ScenerySteps.UpdateFactoryObjects = [] { Note("UpdateFactoryObjects"); };
  ScenerySteps.UpdateRuinObjects = [] { Note("UpdateRuinObjects"); };
  ScenerySteps.UpdateEmeraldObjects = [] { Note("UpdateEmeraldObjects"); };
  // The animators see the phases already advanced.
  ScenerySteps.AnimateIslandObjects = [] { Note("AnimateIslandObjects" + Args({ObjectPhases.tokenAngle})); };
  ScenerySteps.AnimateCityObjects = [] { Note("AnimateCityObjects" + Args({ObjectPhases.tokenAngle})); };
  ScenerySteps.AnimateFactoryObjects = [] { Note("AnimateFactoryObjects" + Args({ObjectPhases.tokenAngle})); };
  ScenerySteps.AnimateRuinObjects = [] { Note("AnimateRuinObjects" + Args({ObjectPhases.tokenAngle})); };
  ScenerySteps.AnimateEmeraldObjects = [] { Note("AnimateEmeraldObjects" + Args({ObjectPhases.tokenAngle})); };

  // Courses 0 and 6 lie just outside the known range. For them only the shared pickup-marker steps
  // are expected, with no course step before or after.
  for (s32 course = 0; course <= 6; ++course) {
    for (u32 net : {0u, 1u}) {
      SCOPED_TRACE("course " + std::to_string(course) + " network " + std::to_string(net));
      Course = course;
      NetGame = net;
      // Put back to 0 for each round, so that one AnimateCourseObjects gives exactly 96. An
      // animator called before the phases advance would record 0 instead.
      ObjectPhases.tokenAngle = 0;
      Calls.clear();
      InitCourseObjects();
      UpdateCourseObjects();
      AnimateCourseObjects();
      std::vector<std::string> expected;
      const bool known = course >= 1 && course <= 5;
      const std::string name = known ? names[course] : "";
      if (known) expected.push_back("Init" + name + "Objects");
      // A network race sets its markers from a list in one step, while a local race initialises
      // and then shuffles them. Either way this comes after the course's own initialisation.
      if (net != 0) {
        expected.push_back("InitPickupMarkersFromList");
      } else {
        expected.push_back("InitPickupMarkers");
        expected.push_back("ShufflePickupMarkerColours");
      }
      if (known) {
        expected.push_back("Update" + name + "Objects");
        expected.push_back("Animate" + name + "Objects(96)");
      }
      std::vector<std::string> seen;
      for (const std::string& c : Calls) {
        // Shadow squares have a test of their own; leaving them out here keeps the expected list
        // down to the dispatch.
        if (c.rfind("BuildGroundQuad", 0) != 0) seen.push_back(c);
      }
      EXPECT_EQ(seen, expected);
    }
  }
}

TEST_F(SceneryTest, TheIslandLogsItsFirstTokenAndThirdBalloon) {
  Course = 1;
  Object(606).type = 2;
  // Type 1 differs from the 2 that SetUp gives every object, so the logged line has to come from
  // this object's own type.
  Object(541).type = 1;
  const s32 tokens = LogCount("VisObj[token1_i].type=VisObj[606].type=2");
  const s32 balloons = LogCount("VisObj[balloon3_i].type=VisObj[541].type=1");
  InitCourseObjects();
  EXPECT_EQ(LogCount("VisObj[token1_i].type=VisObj[606].type=2"), tokens + 1);
  EXPECT_EQ(LogCount("VisObj[balloon3_i].type=VisObj[541].type=1"), balloons + 1);
}

// ---------------------------------------------------------------------------
// Phases, the pad's glow, bob and sway

TEST_F(SceneryTest, PhasesAdvanceAndTheRolesTurnBobAndSwayOnEveryCourse) {
  for (s32 course = 1; course <= 5; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    Course = course;
    const CourseRoles& roles = CourseRolesOf(course);
    TrackObject& pad = Object(roles.pad);
    // The height has to be set before InitCourseObjects, which takes it as padBaseY. Each frame
    // then writes base plus bob, so the pad does not drift as it would if the bob were added to
    // the last height.
    pad.pivotY = 240 + course;
    InitCourseObjects();
    EXPECT_EQ(ObjectPhases.padBaseY, 240 + course);
    // Seventy frames carry every phase past its wrap: the boxes at 64 a frame and the pad phase at
    // 128 a frame both return to 0 on frame 64. The formulas also start at n = 1 for each course,
    // so the level start has to clear what the previous course left.
    for (s32 n = 1; n <= 70; ++n) {
      AnimateCourseObjects();
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ObjectPhases.boxAngle[i], (64 * n) & 4095);
        // A negative id marks a role the course does not fill; the island, for instance, has only
        // two item boxes. The phase itself still advances for that slot.
        if (roles.boxes[i] >= 0) {
          EXPECT_EQ(Object(roles.boxes[i]).rotY, (64 * n) & 4095);
        }
      }
      EXPECT_EQ(ObjectPhases.tokenAngle, (96 * n) & 4095);
      EXPECT_EQ(ObjectPhases.emeraldAngle, (128 * n) & 4095);
      EXPECT_EQ(ObjectPhases.padPhase, (128 * n) & 8191);
      for (s32 id : roles.tokens) {
        if (id >= 0) {
          EXPECT_EQ(Object(id).rotY, (96 * n) & 4095);
        }
      }
      for (s32 id : roles.emeralds) {
        if (id >= 0) {
          EXPECT_EQ(Object(id).rotY, (128 * n) & 4095);
        }
      }
      // The phase runs over 8192 steps, two turns of the sine table. The bob uses it modulo 4096
      // and repeats every 32 frames; the sway uses half of it and repeats every 64.
      const s32 phase = (128 * n) & 8191;
      EXPECT_EQ(pad.pivotY, 240 + course + (SinTable[phase & 4095] >> 10)) << "frame " << n;
      // The mask brings a negative sway into the angle range 0 to 4095, so a sway of -1 is stored
      // as 4095.
      EXPECT_EQ(pad.rotY, (SinTable[phase / 2] >> 6) & 4095) << "frame " << n;
      EXPECT_GE(pad.pivotY, 240 + course - 16);
      EXPECT_LE(pad.pivotY, 240 + course + 16);
    }
  }
  // A hit box spins at its own rate.
  ResetObjectPhases(0);
  // Only the middle box gets the faster rate. Two advances then give 2 * 256 = 512 for it and 2 *
  // 64 = 128 for its neighbour, which shows that the rates are kept per box.
  ObjectPhases.boxRate[1] = 256;
  AdvanceObjectPhases();
  AdvanceObjectPhases();
  EXPECT_EQ(ObjectPhases.boxAngle[0], 128);
  EXPECT_EQ(ObjectPhases.boxAngle[1], 512);
}

TEST_F(SceneryTest, ThePadGlowIsSetAtLevelStartAndBlinksEverySixteenFrames) {
  for (s32 course = 1; course <= 5; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    Course = course;
    const TrackObject& pad = Object(CourseRolesOf(course).pad);
    TrackPolygon& glow = polygons_[pad.firstPolygon + PadGlowPolygon];
    // Cleared first, so the coordinates checked below can only come from the level start.
    glow = TrackPolygon{};
    InitCourseObjects();
    EXPECT_EQ(glow.uv[0].u, 0x800000);
    EXPECT_EQ(glow.uv[1].u, 0xBFFFFF);
    EXPECT_EQ(glow.uv[2].u, 0xBFFFFF);
    EXPECT_EQ(glow.uv[3].u, 0x800000);
    EXPECT_EQ(glow.uv[0].v, 0);
    EXPECT_EQ(glow.uv[1].v, 0);
    // 0x1FFFFF is one step short of 0x200000, where the second picture begins, so the two pictures
    // share no row. The right edge, 0xBFFFFF, stops one step short of 0xC00000 in the same way.
    EXPECT_EQ(glow.uv[2].v, 0x1FFFFF);
    EXPECT_EQ(glow.uv[3].v, 0x1FFFFF);
    // The loop counts with the game's own AnimFrame, which the update reads. Frames 0 to 7 show
    // the first picture and 8 to 15 the second; frame 24 masks to 8 and so shows the second again.
    for (AnimFrame = 0; AnimFrame < 40; ++AnimFrame) {
      UpdateCourseObjects();
      const bool first = (AnimFrame & 15) < 8;
      EXPECT_EQ(glow.uv[0].v, first ? 0 : 0x200000) << AnimFrame;
      EXPECT_EQ(glow.uv[1].v, first ? 0 : 0x200000) << AnimFrame;
      EXPECT_EQ(glow.uv[2].v, first ? 0x1FFFFF : 0x3FFFFF) << AnimFrame;
      EXPECT_EQ(glow.uv[3].v, first ? 0x1FFFFF : 0x3FFFFF) << AnimFrame;
      EXPECT_EQ(glow.uv[1].u, 0xBFFFFF);
    }
  }
}

// ---------------------------------------------------------------------------
// Triggers

TEST_F(SceneryTest, FindTriggerObjectMeasuresFlatOrInThreeDimensionsAndTakesTheFirstRow) {
  Course = 1;
  const TriggerRow* list = CourseTriggers[1];
  const TrackObject& box = Object(601);
  const TrackObject& pad = Object(503);
  struct Case {
    const char* what;
    const TrackObject* at;
    s32 dx, dy, dz;
    s32 action;
  };
  // The reach is strict: the squared distance has to be below 128 * 128 = 16384, so 127 (16129)
  // hits and 128 does not. At 80 each way a flat measure would give 12800 and hit, but the box
  // counts height too and gets 19200. The pad ignores height.
  const Case cases[] = {
      {"box centre", &box, 0, 0, 0, TRIGGER_BOX_1},
      {"box, 127 away in x", &box, 127, 0, 0, TRIGGER_BOX_1},
      {"box, 128 away in x", &box, 128, 0, 0, 0},
      {"box, 127 up", &box, 0, 127, 0, TRIGGER_BOX_1},
      {"box, 128 down", &box, 0, -128, 0, 0},
      {"box, 90 x and 90 z (d2 16200)", &box, 90, 0, 90, TRIGGER_BOX_1},
      {"box, 91 x and 91 z (d2 16562)", &box, 91, 0, 91, 0},
      {"box, 80 each way (d2 19200)", &box, 80, 80, 80, 0},
      {"pad, 1000 up: flat", &pad, 0, 1000, 0, TRIGGER_DASH},
      {"pad, 127 in z", &pad, 0, -5000, 127, TRIGGER_DASH},
      {"pad, 128 in z", &pad, 0, 0, 128, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that an object found by the previous one cannot satisfy the check.
    LastTriggerObject = nullptr;
    EXPECT_EQ(FindTriggerObject(list, c.at->pivotX + c.dx, c.at->pivotY + c.dy, c.at->pivotZ + c.dz), c.action)
        << c.what;
    if (c.action != 0) {
      EXPECT_EQ(LastTriggerObject, c.at) << c.what;
    }
  }
  // Two objects in reach: the first listed row wins (box 2 before the token).
  Object(606).pivotX = Object(500).pivotX + 10;
  Object(606).pivotY = Object(500).pivotY;
  Object(606).pivotZ = Object(500).pivotZ;
  // The point is the token's exact centre, with the box 10 units away. The box is still returned,
  // because the order of the rows decides and not the distance.
  EXPECT_EQ(FindTriggerObject(list, Object(606).pivotX, Object(606).pivotY, Object(606).pivotZ), TRIGGER_BOX_2);
  EXPECT_EQ(LastTriggerObject, &Object(500));
  // A hidden object is not there.
  Object(500).radius = -1;
  EXPECT_EQ(FindTriggerObject(list, Object(606).pivotX, Object(606).pivotY, Object(606).pivotZ), TRIGGER_TOKEN);
  EXPECT_EQ(LastTriggerObject, &Object(606));
  EXPECT_EQ(FindTriggerObject(nullptr, 0, 0, 0), 0);
}

TEST_F(SceneryTest, AnItemBoxDrawsAnItemOnlyWhileTheRacersTimerIsZero) {
  Course = 2;
  const TriggerRow* list = CourseTriggers[2];
  struct Case {
    const char* what;
    s32 box;
    s32 mode;
    s16 itemTimer;
    bool hit;
    s16 sound;
  };
  // Mode 0 is the first player, 1 another player and 2 a computer racer. All three can set the box
  // off, but the computer racer queues no sound; a running timer blocks the hit in either kind of
  // mode tried here.
  const Case cases[] = {
      {"box 1, first player", 992, 0, 0, true, 26},
      {"box 2, other player", 991, 1, 0, true, 26},
      {"box 3, computer racer", 707, 2, 0, true, -1},
      {"box 1 with the timer running", 992, 0, 5, false, -1},
      {"box 3 with the timer running, computer", 707, 2, 1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetObjectPhases(0);
    Racer& r = Players[1];
    r.itemTimer = c.itemTimer;
    r.pendingSound = -1;
    r.faceState = r.blinkTimer = 0;
    // The offset gives a squared distance of 400 + 900 + 400 = 1700, well inside the reach, so
    // only the timer decides whether the box is hit.
    StandBy(r, Object(c.box), 20, 30, -20);
    HandleTriggers(list, 1, c.mode);
    // The index follows the box's place among the course's boxes, which is also its slot in
    // boxRate, and not the order of the ids.
    const s32 i = c.box == 992 ? 0 : c.box == 991 ? 1 : 2;
    EXPECT_EQ(r.itemTimer, c.hit ? 90 : c.itemTimer);
    EXPECT_EQ(ObjectPhases.boxRate[i], c.hit ? 256 : 64);
    EXPECT_EQ(r.pendingSound, c.sound);
    EXPECT_EQ(r.faceState, c.hit ? 3 : 0);
    EXPECT_EQ(r.blinkTimer, c.hit ? 1 : 0);
    EXPECT_EQ(Object(c.box).radius, 60) << "a box stays";
  }
}

TEST_F(SceneryTest, TokensAndEmeraldsAreTakenByPlayersOnlyAndOnce) {
  Course = 2;
  const TriggerRow* list = CourseTriggers[2];
  Racer& r0 = Players[0];
  Racer& r1 = Players[1];

  // Tokens 1-4: hidden, counted, sound 27, a burst at the token.
  const s32 tokens[5] = {1015, 1014, 1013, 1012, 898};
  for (int k = 0; k < 4; ++k) {
    r0.pendingSound = -1;
    // The racer stands 5 units to the side, so a burst placed at the racer instead of at the token
    // would fail the position check.
    StandBy(r0, Object(tokens[k]), 5);
    HandleTriggers(list, 0, 0);
    EXPECT_EQ(Object(tokens[k]).radius, -1);
    EXPECT_EQ(TokenCount, k + 1);
    EXPECT_EQ(r0.pendingSound, 27);
    // The burst position is kept in 1/256 units, with y negated as it is for racers.
    EXPECT_EQ(PickupBurstPos[0], Object(tokens[k]).pivotX * 256);
    EXPECT_EQ(PickupBurstPos[1], -Object(tokens[k]).pivotY * 256);
    EXPECT_EQ(PickupBurstPos[2], Object(tokens[k]).pivotZ * 256);
    EXPECT_EQ(r0.faceState, 3);
    EXPECT_EQ(r0.blinkTimer, 1);
  }
  // The same token again, and by a second player in the same frame: nothing.
  r0.pendingSound = r1.pendingSound = -1;
  StandBy(r1, Object(tokens[3]));
  // Both racers are now within reach of a token whose radius is already -1. The search passes over
  // hidden objects, and that alone is what stops a second count or sound.
  HandleTriggers(list, 0, 0);
  HandleTriggers(list, 1, 1);
  EXPECT_EQ(TokenCount, 4);
  EXPECT_EQ(r0.pendingSound, -1);
  EXPECT_EQ(r1.pendingSound, -1);
  // A computer racer on the fifth leaves it.
  Racer& r4 = Players[4];
  StandBy(r4, Object(tokens[4]));
  r4.pendingSound = -1;
  HandleTriggers(list, 4, 2);
  EXPECT_EQ(Object(tokens[4]).radius, 60);
  EXPECT_EQ(r4.pendingSound, -1);
  EXPECT_EQ(TokenCount, 4);
  // The first player's fifth plays sound 35 and queues none.
  Calls.clear();
  StandBy(r0, Object(tokens[4]));
  HandleTriggers(list, 0, 0);
  EXPECT_EQ(TokenCount, 5);
  // The token that completes the five plays its sound at once through the step table. pendingSound
  // therefore stays at the -1 set above.
  EXPECT_EQ(Calls, (std::vector<std::string>{"PlaySoundEffect(35,0,0,0)"}));
  EXPECT_EQ(r0.pendingSound, -1);

  // Another player takes a token without counting it.
  Course = 3;
  const TriggerRow* factory = CourseTriggers[3];
  StandBy(r1, Object(779));
  r1.pendingSound = -1;
  HandleTriggers(factory, 1, 1);
  EXPECT_EQ(Object(779).radius, -1);
  // In mode 1 the token is hidden and sounds as usual, but TokenCount keeps the 5 that the first
  // player reached.
  EXPECT_EQ(TokenCount, 5);
  EXPECT_EQ(r1.pendingSound, 27);

  // Emeralds: sound 28, the burst 50 units up, their bits.
  struct Emerald {
    s32 id;
    s32 bit;
  };
  // The bits do not follow the ids: 777 sets 2 and 781 sets 1. EmeraldTaken is cleared each time,
  // so each check sees one bit alone.
  for (const Emerald& e : {Emerald{777, 2}, Emerald{781, 1}}) {
    SCOPED_TRACE(e.id);
    EmeraldTaken = 0;
    r1.pendingSound = -1;
    // The racer stands 10 units above the pivot, while the burst is expected at pivot height plus
    // 50, so it has to be measured from the emerald.
    StandBy(r1, Object(e.id), 0, 10);
    HandleTriggers(factory, 1, 1);
    EXPECT_EQ(Object(e.id).radius, -1);
    EXPECT_EQ(EmeraldTaken, e.bit);
    EXPECT_EQ(r1.pendingSound, 28);
    EXPECT_EQ(PickupBurstPos[1], -(Object(e.id).pivotY + 50) * 256);
    EXPECT_EQ(r1.faceState, 3);
  }
  // Not by a computer racer.
  EmeraldTaken = 0;
  Course = 4;
  StandBy(r4, Object(807));
  HandleTriggers(CourseTriggers[4], 4, 2);
  EXPECT_EQ(EmeraldTaken, 0);
  EXPECT_EQ(Object(807).radius, 60);
}

// ---------------------------------------------------------------------------
// The ring dash

class RingDashTest : public SceneryTest {
 protected:
  // Dashes racer `r` from the pad of `course` in `mode` with `rings` rings
  // until its dash is over (at most 60 frames); the racer's position after
  // each frame.
  struct Dash {
    // One entry per frame, taken after the triggers have run. The length of the lists is thus the
    // number of frames of the dash, its ending frame included.
    std::vector<s32> xs, zs, trailActive;
  };
  // The racer is placed once and then moved only by the dash, which carries on through
  // HandleTriggers even after it leaves the pad's reach. Heading 77 and speed 1234 are marks that
  // a finished dash has to overwrite. The limit of 60 frames leaves room for the longest dash of
  // 50.
  Dash Run(s32 course, s32 r, s32 mode, s16 rings, s32 level = 0) {
    Course = course;
    Racer& racer = Players[r];
    StandBy(racer, Object(CourseRolesOf(course).pad), 0, 40);
    racer.rings = rings;
    racer.level = level;
    racer.heading = 77;
    racer.velX = racer.velZ = 1234;
    Dash d;
    for (int f = 0; f < 60; ++f) {
      HandleTriggers(CourseTriggers[course], r, mode);
      d.xs.push_back(racer.x);
      d.zs.push_back(racer.z);
      d.trailActive.push_back(racer.trailActive);
      // A trailActive of 0 after the first frame has two possible causes: no dash began, or a dash
      // of one ring began and ended at once. Callers tell them apart by the rings left and the
      // sound.
      if (racer.trailActive == 0) break;
    }
    return d;
  }
};

TEST_F(RingDashTest, SevenRingsLastSevenFramesAlongTheRouteAndLeaveNone) {
  Racer& r = Players[0];
  const s32 x0 = Object(503).pivotX * 4096, z0 = Object(503).pivotZ * 4096;
  const Dash d = Run(1, 0, 0, 7);
  ASSERT_EQ(d.xs.size(), 7u);
  s32 x = x0, z = z0;
  for (s32 e = 0; e < 7; ++e) {
    x += (e + 1) * 4096;
    z -= (2 * e + 3) * 4096;
    EXPECT_EQ(d.xs[static_cast<std::size_t>(e)], x) << e;
    EXPECT_EQ(d.zs[static_cast<std::size_t>(e)], z) << e;
    // Each ring is worth 3 on the counter, so 7 rings make a dashLength of 21. The counter reads
    // 6, 9, 12 and so on up to 21 after the sixth frame; the next step would be 24, past the
    // length, and the dash ends with 0.
    EXPECT_EQ(d.trailActive[static_cast<std::size_t>(e)], e < 6 ? 3 * e + 6 : 0) << e;
  }
  EXPECT_EQ(r.rings, 0);
  EXPECT_EQ(r.dashLength, 21);
  EXPECT_EQ(r.pendingSound, 31);
  EXPECT_EQ(r.faceState, 3);
  EXPECT_EQ(r.blinkTimer, 5);
  EXPECT_EQ(r.jumpButton, -1);
  // The heading comes from the last entry used, number 6 with code 600: 6143 - 600 = 5543, which
  // wraps to 1447.
  const s32 heading = (6143 - 600) & 4095;
  EXPECT_EQ(r.heading, heading);
  EXPECT_EQ(r.velX, SinTable[heading] * 8);
  // The z part reads the sine table a quarter turn, 1024 entries, further on. The index is not
  // wrapped, so the table has to extend past 4096 entries.
  EXPECT_EQ(r.velZ, SinTable[heading + 1024] * 8);
  EXPECT_EQ(r.trailActive2, 7);
  EXPECT_EQ(r.trailLength, 7);
  // The afterimage: segment s holds the position s frames back.
  for (s32 s = 0; s < 7; ++s) {
    // Segment 0 is the newest position and segment 6 the oldest, so segment s pairs with recorded
    // frame 6 - s.
    const std::size_t at = static_cast<std::size_t>(6 - s);
    EXPECT_EQ(RacerTrails[0][s][0].x, d.xs[at] >> 12) << s;
    EXPECT_EQ(RacerTrails[0][s][0].y, -r.y >> 12) << s;
    EXPECT_EQ(RacerTrails[0][s][0].z, d.zs[at] >> 12) << s;
  }
  // Still on the pad, with no rings: the trail fades by 3 a frame.
  std::vector<s32> fade;
  for (int f = 0; f < 4; ++f) {
    HandleTriggers(CourseTriggers[1], 0, 0);
    fade.push_back(r.trailActive2);
    EXPECT_EQ(r.trailActive, 0);
  }
  // From 7 the fade goes to 4 and 1 and then stops at 0 instead of reaching -2.
  EXPECT_EQ(fade, (std::vector<s32>{4, 1, 0, 0}));
}

TEST_F(RingDashTest, SixtyRingsLastFiftyFramesAndLeaveTen) {
  // A dash spends at most 50 rings, so 60 leave 10, and the counter's length is 50 * 3 = 150. The
  // route from SetUp has exactly 50 entries, so the last frame reads its last entry, with code
  // 4900.
  const Dash d = Run(2, 0, 0, 60);
  EXPECT_EQ(d.xs.size(), 50u);
  EXPECT_EQ(Players[0].rings, 10);
  EXPECT_EQ(Players[0].dashLength, 150);
  EXPECT_EQ(Players[0].trailActive2, 15) << "at most 15";
  EXPECT_EQ(Players[0].trailLength, 15);
  const s32 heading = (6143 - 4900) & 4095;
  EXPECT_EQ(Players[0].heading, heading);
}

TEST_F(RingDashTest, WhoDashesWhereAndWithWhichSound) {
  struct Case {
    const char* what;
    s32 course, racer, mode;
    s16 rings;
    s32 level;
    s16 onGround;
    std::size_t frames;  // 1: no dash (one frame looked at)
    s16 sound;
  };
  // The one-ring dash lasts a single frame, as long as a refused one, but queues sound 31. Level 1
  // stops the dash in the factory and not in the ruin, so the level check belongs to the course
  // and not to the dash in general.
  const Case cases[] = {
      {"computer racer", 3, 2, 2, 4, 0, 1, 4, -1},
      {"other player", 4, 1, 1, 1, 0, 1, 1, 31},
      {"no rings", 5, 0, 0, 0, 0, 1, 1, -1},
      {"in the air", 5, 0, 0, 9, 0, 0, 1, -1},
      {"factory, level 1", 3, 0, 0, 9, 1, 1, 1, -1},
      {"ruin, level 1", 4, 0, 0, 9, 1, 1, 9, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Players[c.racer];
    // Racers are reused between cases, so everything left by an earlier dash is cleared. That also
    // zeroes onGround, which a dash needs, so it has to be set again before Run.
    std::memset(&r, 0, sizeof r);
    r.pendingSound = -1;
    r.onGround = c.onGround;
    const Dash d = Run(c.course, c.racer, c.mode, c.rings, c.level);
    EXPECT_EQ(d.xs.size(), c.frames);
    EXPECT_EQ(r.pendingSound, c.sound);
    // The frame count cannot tell a one-ring dash from none, and a computer racer makes no sound,
    // so the two signs are combined to decide whether the rings should be gone.
    const bool dashed = c.sound == 31 || c.mode == 2;
    EXPECT_EQ(r.rings, dashed ? 0 : c.rings);
  }
}

TEST_F(RingDashTest, ARouteShorterThanTheDashEndsItAtItsLastEntry) {
  // Seven rings ask for seven entries and only four exist. The route is its own heap block, so an
  // attempt to read entry 4 would leave it.
  SetRoute(4);
  const s32 x0 = Object(503).pivotX * 4096;
  const Dash d = Run(1, 0, 0, 7);
  // Entries 0-3, then the end on the fifth frame where it stands.
  ASSERT_EQ(d.xs.size(), 5u);
  EXPECT_EQ(d.xs[3], x0 + (1 + 2 + 3 + 4) * 4096);
  EXPECT_EQ(d.xs[4], d.xs[3]);
  EXPECT_EQ(Players[0].trailActive, 0);
  // The rings are spent when the dash starts, so a route that runs out early gives none back.
  EXPECT_EQ(Players[0].rings, 0);
  // The fifth frame has no entry of its own and keeps the heading of entry 3: 6143 - 300 = 5843,
  // which wraps to 1747.
  const s32 heading = (6143 - 300) & 4095;
  EXPECT_EQ(Players[0].velX, SinTable[heading] * 8);
  // No route at all: the dash ends on its first frame.
  PathList[6] = nullptr;
  PathCount[6] = 0;
  // Clears the finished dash, its counters included, so that Run starts afresh; onGround has to be
  // set again for the dash to be allowed.
  std::memset(&Players[0], 0, sizeof(Racer));
  Players[0].onGround = 1;
  EXPECT_EQ(Run(1, 0, 0, 7).xs.size(), 1u);
}

// ---------------------------------------------------------------------------
// The racers of the race

TEST_F(SceneryTest, EachModeHandlesItsRacersInItsOwnMode) {
  struct Case {
    const char* what;
    s32 gameMode, subMode, views, racers;
    u32 net;
    // Per racer 0-4: -1 not handled, else the sound it queued.
    s16 sounds[5];
    bool markers;
  };
  // Without a network a single view handles only the first racer as a player, while two or more
  // views handle every racer up to RacerCount: two views with three racers give three. The
  // computer racers are handled only in the single race and the rival modes.
  const Case cases[] = {
      {"single race", 0, 0, 1, 5, 0, {26, -1, -1, -1, -1}, false},
      {"rival race", 4, 0, 1, 2, 0, {26, -1, 0, 0, 0}, false},
      {"rival introduction", 3, 0, 1, 2, 0, {26, -1, 0, 0, 0}, false},
      {"time attack", 2, 0, 1, 5, 0, {26, 0, 0, 0, 0}, false},
      {"multiplayer, one view", 1, 0, 1, 3, 0, {26, 0, 0, 0, 0}, false},
      {"multiplayer, two views", 1, 0, 2, 3, 0, {26, 26, 26, 0, 0}, false},
      {"balloon game, four views", 1, 3, 4, 4, 0, {26, 26, 26, 26, 0}, true},
      {"network", 1, 0, 1, 4, 1, {26, 26, 26, 26, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    ViewCount = c.views;
    RacerCount = c.racers;
    NetGame = c.net;
    Course = 1;
    ResetObjectPhases(0);
    for (Racer& r : Players) {
      r.itemTimer = 0;
      r.pendingSound = 0;  // a handled computer racer leaves it; shown as -1 below
      // All five racers stand on the same box. The timer that blocks a hit belongs to the racer,
      // so one racer's hit does not keep the others from theirs.
      StandBy(r, Object(601));
    }
    Calls.clear();
    HandleTriggersAllRacers(CourseTriggers[1]);
    for (int i = 0; i < 5; ++i) {
      const Racer& r = Players[i];
      const bool handled = r.itemTimer == 90;
      // A timer of 90 shows that the racer was handled. If its sound is still the 0 set above, it
      // was handled as a computer racer and counts as -1; a racer that was not handled counts as
      // 0.
      const s16 seen = handled && r.pendingSound == 0 ? -1 : handled ? r.pendingSound : 0;
      EXPECT_EQ(seen, c.sounds[i]) << "racer " << i;
    }
    EXPECT_EQ(CallsOf("CollectPickupMarkers").size(), c.markers ? 1u : 0u);
  }
}

// ---------------------------------------------------------------------------
// Hide lists

TEST_F(SceneryTest, ModesAndTheSaveHideTheirObjects) {
  struct Case {
    const char* what;
    s32 course, gameMode;
    u32 net;
    s32 characterState;  // of the course's character
    std::vector<s32> gemsWon;
    std::set<s32> hidden;  // of the course's role objects, the balloons apart
  };
  // Two separate causes are covered. Time attack and multiplayer hide the pick-ups by mode, time
  // attack the boxes as well; in a single race the save decides, with a characterState of 2 hiding
  // the tokens and each won gem hiding its emerald. Gems 0 to 2 in the ruin case belong to other
  // courses and change nothing there.
  const Case cases[] = {
      {"island, time attack", 1, 2, 0, 0, {}, {606, 607, 502, 604, 605, 498, 601, 500}},
      {"island, multiplayer", 1, 1, 0, 0, {}, {606, 607, 502, 604, 605, 498}},
      {"island, network", 1, 1, 1, 0, {}, {606, 607, 502, 604, 605, 498}},
      {"island, single race", 1, 0, 0, 0, {}, {}},
      {"island, single race, tokens won", 1, 0, 0, 2, {}, {606, 607, 502, 604, 605}},
      {"island, single race, character shown", 1, 0, 0, 1, {0}, {498}},
      {"city, single race, second gem", 2, 0, 0, 0, {1}, {897}},
      {"city, single race, first gem", 2, 0, 0, 0, {2}, {896}},
      {"factory, single race, gems 5 and 6", 3, 0, 0, 2, {5, 6}, {779, 981, 982, 983, 984, 781, 777}},
      {"ruin, single race, gem 3", 4, 0, 0, 0, {3, 0, 1, 2}, {807}},
      {"ruin, time attack", 4, 2, 0, 0, {}, {783, 987, 988, 989, 990, 807, 808, 780, 981, 982}},
      {"ruin, rival race: the save does not count", 4, 4, 0, 2, {3, 4}, {}},
      {"city, multiplayer", 2, 1, 0, 0, {}, {1015, 1014, 1013, 1012, 898, 896, 897}},
      {"factory, time attack", 3, 2, 0, 0, {}, {779, 981, 982, 983, 984, 777, 781, 778, 979, 980}},
      {"emerald, time attack", 5, 2, 0, 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hiding overwrites the radius and the level start does not bring it back, so each case begins
    // with every object shown.
    for (TrackObject& o : objects_) o.radius = 60;
    Course = c.course;
    GameMode = c.gameMode;
    NetGame = c.net;
    SaveBlock = SaveBlockRecord{};
    // The characters of courses 1 to 4 sit in entries 5 to 8. The emerald course has none, so the
    // state in its case is not written to the save at all.
    if (c.course <= 4) SaveBlock.characterState[c.course + 4] = c.characterState;
    for (s32 g : c.gemsWon) SaveBlock.emeraldState[g] = 2;
    InitCourseObjects();
    const CourseRoles& roles = CourseRolesOf(c.course);
    std::vector<s32> ids;
    for (s32 id : roles.boxes) ids.push_back(id);
    for (s32 id : roles.tokens) ids.push_back(id);
    for (s32 id : roles.emeralds) ids.push_back(id);
    ids.push_back(roles.pad);
    for (s32 id : ids) {
      if (id < 0) continue;
      EXPECT_EQ(Object(id).radius, c.hidden.count(id) != 0 ? -1 : 60) << "object " << id;
    }
    // The balloons always.
    for (s32 id : roles.balloons) EXPECT_EQ(Object(id).radius, -1) << "balloon " << id;
    // Nothing else (the factory's token ids 981-984 are the city's
    // balloons, which is no matter: one course at a time).
    s32 hiddenCount = 0;
    for (const TrackObject& o : objects_) hiddenCount += o.radius == -1 ? 1 : 0;
    // The total catches any object hidden outside the roles: the first island case has 8 listed
    // ids and 9 balloons, so exactly 17 may be hidden.
    EXPECT_EQ(hiddenCount, static_cast<s32>(c.hidden.size() + 9));
  }
}

// ---------------------------------------------------------------------------
// Shadow squares

TEST_F(SceneryTest, ShadowSquaresLieUnderThePickUpsInTheirOrderWhateverIsHidden) {
  struct Quad {
    s32 object, quad, halfSize;
  };
  struct Case {
    s32 course;
    std::vector<Quad> quads;
  };
  // The quad slots are fixed by role and not packed: tokens use 0 to 4, emeralds 5 and 6, boxes 7
  // to 9. The island has one emerald and two boxes, so it leaves 6 and 9 unused. The calls come in
  // the order emeralds, tokens, boxes.
  const Case cases[] = {
      {1, {{498, 5, 40}, {606, 0, 30}, {607, 1, 30}, {502, 2, 30}, {604, 3, 30}, {605, 4, 30},
           {601, 7, 45}, {500, 8, 45}}},
      {2, {{896, 5, 40}, {897, 6, 40}, {1015, 0, 30}, {1014, 1, 30}, {1013, 2, 30}, {1012, 3, 30},
           {898, 4, 30}, {992, 7, 45}, {991, 8, 45}, {707, 9, 45}}},
      {3, {{777, 5, 40}, {781, 6, 40}, {779, 0, 30}, {981, 1, 30}, {982, 2, 30}, {983, 3, 30},
           {984, 4, 30}, {778, 7, 45}, {979, 8, 45}, {980, 9, 45}}},
      {4, {{807, 5, 40}, {808, 6, 40}, {783, 0, 30}, {987, 1, 30}, {988, 2, 30}, {989, 3, 30},
           {990, 4, 30}, {780, 7, 45}, {981, 8, 45}, {982, 9, 45}}},
      {5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("course " + std::to_string(c.course));
    Course = c.course;
    GameMode = 2;  // time attack hides every pick-up
    Calls.clear();
    InitCourseObjects();
    std::vector<std::string> expected;
    for (const Quad& q : c.quads) {
      const TrackObject& o = Object(q.object);
      expected.push_back("BuildGroundQuad" + Args({o.pivotX, o.pivotY + 32, o.pivotZ, q.quad, q.halfSize}));
    }
    // Whole lists are compared, so the order of the calls counts as well as their arguments.
    EXPECT_EQ(CallsOf("BuildGroundQuad"), expected);
  }
}

// ---------------------------------------------------------------------------
// Sparkles

TEST_F(SceneryTest, AHitBoxSparklesForNinetySixFramesWithThreeWordsEach) {
  Course = 4;
  // A sparkle lowers the rate by 2 until it is back at 64, so this box sparkles for (256 - 64) / 2
  // = 96 frames. The other two rest at 64 and draw no random words.
  ObjectPhases.boxRate[1] = 256;
  RandomWordPtr = 700;
  FrameCounters[11] = 58;
  const TrackObject& box = Object(981);
  s32 frames = 0;
  for (int f = 0; f < 120; ++f) {
    const s32 before = RandomWordPtr, cursor = FrameCounters[11];
    SpawnItemBoxSparkles(780, 981, 982);
    // The random cursor moves only when a sparkle is made, so an unchanged cursor means a quiet
    // frame. The loop runs on to 120 to show that nothing more comes after the 96.
    if (RandomWordPtr == before) continue;
    ++frames;
    ASSERT_EQ(RandomWordPtr, before + 3);
    const Particle& p = Particles[cursor];
    const s32 w0 = RandomWord(before), w1 = RandomWord(before + 1), w2 = RandomWord(before + 2);
    // The masks make the scatter slightly uneven: -63 to 64 units in x and z, and -15 to 16 in
    // height. Positions are in 1/256 units, with y negated.
    EXPECT_EQ(p.x, (box.pivotX + (w0 & 127) - 63) * 256);
    EXPECT_EQ(p.y, -(box.pivotY + (w1 & 31) - 15) * 256);
    EXPECT_EQ(p.z, (box.pivotZ + (w2 & 127) - 63) * 256);
    EXPECT_EQ(p.life, 31);
    EXPECT_EQ(p.flags, 32);
    EXPECT_EQ(p.halfSize, 9);
    // The values are joined with OR, so one comparison fails if any of the four is not zero.
    EXPECT_EQ(p.vx | p.vy | p.vz | p.ay, 0);
    EXPECT_EQ(p.frame, 0);
    EXPECT_EQ(p.frameStep, 16);
    EXPECT_EQ(p.frameEnd, 64);
    EXPECT_EQ(p.frameTime, 8);
    EXPECT_EQ(p.frameClock, 8);
    EXPECT_EQ(p.cellSize, 16);
    EXPECT_EQ(p.firstU, 0);
    EXPECT_EQ(p.rowV, 96);
    EXPECT_EQ(p.page, 12);
    EXPECT_EQ(FrameCounters[11], cursor + 1 >= 60 ? 0 : cursor + 1);
  }
  EXPECT_EQ(frames, 96);
  EXPECT_EQ(ObjectPhases.boxRate[1], 64);
  EXPECT_EQ(ObjectPhases.boxRate[0], 64);
  EXPECT_EQ(Particles[58].life, 31);
  EXPECT_EQ(Particles[59].life, 31);
  EXPECT_EQ(Particles[60].life, 0) << "the ring wraps after 59";
  // A cursor the track sparkles left in 60-63 writes there once and wraps.
  ObjectPhases.boxRate[0] = 66;
  FrameCounters[11] = 62;
  // Rate 66 is one step above rest and gives a single sparkle. It is written at the cursor as
  // found, 62, and only then does 63 count as past the end and return the cursor to 0.
  SpawnItemBoxSparkles(780, 981, 982);
  EXPECT_EQ(Particles[62].life, 31);
  EXPECT_EQ(FrameCounters[11], 0);
}

// ---------------------------------------------------------------------------
// What the course lacks

TEST_F(SceneryTest, ObjectsAndPolygonsTheCourseLacksAreSkippedAndLoggedOncePerLevelStart) {
  Course = 1;
  GameMode = 2;
  VisObjCount = 550;  // the island's pad (503), boxes (601 no, 500 yes), ...
  // Ten polygons are too few for the glow at index 71, yet the array behind them still has an
  // entry there. A step that ignored the count would overwrite the marker 0x1234 set below instead
  // of crashing.
  Object(503).polygonCount = 10;
  const s32 glowAt = Object(503).firstPolygon + PadGlowPolygon;
  polygons_[static_cast<std::size_t>(glowAt)].uv[0].u = 0x1234;
  const std::vector<TrackObject> before = objects_;
  const std::string missingBox = "course object 601 is missing (the course has 550 objects)";
  const std::string missingToken = "course object 606 is missing (the course has 550 objects)";
  const std::string missingGlow = "course object 503 has no polygon 71 (it has 10)";
  const s32 box0 = LogCount(missingBox), token0 = LogCount(missingToken), glow0 = LogCount(missingGlow);

  InitCourseObjects();
  // Twenty frames go by with objects missing, and each line may still appear only once, so the log
  // is tied to the level start and not to the frame.
  for (AnimFrame = 0; AnimFrame < 20; ++AnimFrame) {
    StandBy(Players[0], before[601]);  // where box 1 would be
    UpdateCourseObjects();
    AnimateCourseObjects();
  }
  EXPECT_EQ(LogCount(missingBox), box0 + 1);
  EXPECT_EQ(LogCount(missingToken), token0 + 1);
  EXPECT_EQ(LogCount(missingGlow), glow0 + 1);
  EXPECT_EQ(polygons_[static_cast<std::size_t>(glowAt)].uv[0].u, 0x1234);
  EXPECT_EQ(Players[0].itemTimer, 0) << "a missing box is not touched";
  for (s32 id = 550; id < VisObjMax; ++id) {
    // The vector really holds 1024 objects, so a write beyond the course's 550 does no damage here
    // and shows up as a changed byte.
    ASSERT_EQ(std::memcmp(&objects_[static_cast<std::size_t>(id)], &before[static_cast<std::size_t>(id)],
                          sizeof(TrackObject)),
              0)
        << "object " << id << " past the course was written";
  }
  // The emerald (498) and box 2 (500) are there: hidden in time attack.
  EXPECT_EQ(Object(498).radius, -1);
  EXPECT_EQ(Object(500).radius, -1);
  // The next level start logs again.
  InitCourseObjects();
  EXPECT_EQ(LogCount(missingBox), box0 + 2);

  // No track arrays at all.
  VisObj = nullptr;
  // The counts are left as they were, with 550 objects still claimed, so each step has to notice
  // the null pointers themselves.
  TrackPolygons = nullptr;
  InitCourseObjects();
  UpdateCourseObjects();
  AnimateCourseObjects();
  EXPECT_EQ(FindTriggerObject(CourseTriggers[1], 0, 0, 0), 0);
}

// ---------------------------------------------------------------------------
// The race-state hash

TEST_F(SceneryTest, TheHashHoldsWhichObjectsRacersTouchAreHidden) {
  Course = 1;
  const u64 base = RaceStateHash();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool counts;
  };
  // The flag says whether the change has to alter the hash. Only the hidden state of objects in
  // this course's own trigger list counts; turning, bobbing, trails and the object last found do
  // not, and neither does a token of another course.
  const Case cases[] = {
      {"a token taken", [this] { Object(606).radius = -1; }, true},
      {"a box hidden", [this] { Object(500).radius = -1; }, true},
      {"the pad hidden", [this] { Object(503).radius = -1; }, true},
      {"a balloon hidden (no trigger)", [this] { Object(541).radius = -1; }, false},
      {"a city token on the island", [this] { Object(1015).radius = -1; }, false},
      {"a token turned", [this] { Object(606).rotY = 99; }, false},
      {"the pad bobbing", [this] { Object(503).pivotY += 5; }, false},
      {"a trail point", [] { RacerTrails[0][3][0].x = 77; }, false},
      {"the last object found", [this] { LastTriggerObject = &Object(601); }, false},
  };
  for (const Case& c : cases) {
    const std::vector<TrackObject> objects = objects_;
    const auto trails = std::make_unique<TrackVertex[]>(sizeof RacerTrails / sizeof(TrackVertex));
    std::memcpy(trails.get(), RacerTrails, sizeof RacerTrails);
    c.change();
    EXPECT_EQ(RaceStateHash() != base, c.counts) << c.what;
    // Copied back element by element into the same storage, so VisObj stays valid and the next
    // case starts from the state that base was taken from.
    std::copy(objects.begin(), objects.end(), objects_.begin());
    std::memcpy(RacerTrails, trails.get(), sizeof RacerTrails);
  }
  // An object past the course is not read.
  VisObjCount = 600;
  // With 600 objects the token 606 is past the end. A new reference value is taken because
  // shortening the course may change the hash by itself; hiding the token must then make no
  // difference.
  const u64 short_ = RaceStateHash();
  Object(606).radius = -1;
  EXPECT_EQ(RaceStateHash(), short_);
}

// ---------------------------------------------------------------------------
// The playfield texel's tile

TEST_F(SceneryTest, PlayfieldTilesPastThePictureAreNoGroundAndLoggedOnce) {
  // SetUp does not keep these four, so they are added before the first write to any of them.
  saved_.KeepAll(CourseMap, PlayfieldBounds, PlayfieldScale, PlayfieldSolidRows);
  // Col = x + 2048, row = z + 2048: map cell (row 63, column 64 + k) under
  // x = 32k, z = 0.
  PlayfieldBounds[0] = -1024.0f, PlayfieldBounds[1] = 1024.0f;
  PlayfieldBounds[2] = 1024.0f, PlayfieldBounds[3] = -1024.0f;
  PlayfieldScale = 2.0f;
  std::fill(std::begin(CourseMap), std::end(CourseMap), u8{0});
  // The picture has 120 tiles, so 119 is the last valid one and 120 the first past it. A valid 0
  // at the end shows that the bad tiles before it do not affect later ones.
  const u8 tiles[] = {119, 120, 200, 255, 0};
  for (int k = 0; k < 5; ++k) CourseMap[63 * 256 + 64 + k] = tiles[k];
  // Three bytes for each pixel, all 128, make the picture solid throughout. A result of 0 can then
  // only come from the tile number.
  std::vector<u8> grey(static_cast<std::size_t>(PlayfieldFileWidth) * PlayfieldFileHeight * 3, 128);
  BuildPlayfieldSolidMask(grey.data(), grey.size());
  ResetPlayfieldTexelChecks();
  auto line = [](int tile) { return "IsPlayfieldTexel: tile " + std::to_string(tile) + " is past the playfield's 120 tiles"; };
  std::vector<s32> before;
  for (u8 t : tiles) before.push_back(LogCount(line(t)));
  // Repeated passes have to give the same answers, while each tile past the picture is logged on
  // the first pass alone.
  for (int pass = 0; pass < 3; ++pass) {
    for (int k = 0; k < 5; ++k) {
      const bool inPicture = tiles[k] < PlayfieldTileCount;
      EXPECT_EQ(IsPlayfieldTexel(32.0f * k + 5, 3), inPicture ? 1 : 0) << "tile " << int(tiles[k]);
    }
  }
  for (int k = 0; k < 5; ++k) {
    const bool inPicture = tiles[k] < PlayfieldTileCount;
    EXPECT_EQ(LogCount(line(tiles[k])), before[static_cast<std::size_t>(k)] + (inPicture ? 0 : 1))
        << "tile " << int(tiles[k]);
  }
  // A level start forgets them.
  Course = 0;
  // Course 0 has no scenery of its own, and the level start still clears the list of logged tiles.
  // Tile 120 is therefore logged a second time, hence before[1] + 2.
  InitCourseObjects();
  EXPECT_EQ(IsPlayfieldTexel(32.0f + 5, 3), 0);
  EXPECT_EQ(LogCount(line(120)), before[1] + 2);
}

}  // namespace
}  // namespace tarvex
