// The city's machinery on a small fixture: the slot machine's spin-up,
// stops, pause and next spin and the windows its reels show; the loose
// pieces kicked by broken walls, their flight, bounces and fall out of
// sight; and a course that lacks the machine's objects or polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "assets/track.h"
#include "net/network.h"
#include "race/courses/city_scenery.h"
#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "race/courses/texture_animation.h"
#include "base/tables.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

constexpr s32 Fixed(s32 whole) { return whole << 16; }
constexpr s32 kTop = Fixed(6);  // 6.0 texels a frame
constexpr s32 kCitySceneryWindow = 0x1FFFFF;  // 31.99

constexpr s32 kSlotFirst = 100;  // the machine's first polygon
constexpr s32 kPadFirst = 300;

class CityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(VisObj, VisObjCount, TrackPolygons, TrackPolygonCount, Players, Course, ObjectPhases, AnimFrame);
    saved_.KeepAll(CityPieces, ReelPoly, ReelPos, ReelStop, ReelSpeed, ReelFrame, ReelsStopped, FrameCounters);
    saved_.KeepAll(TexAnimRows, TexAnimEntries, TexAnimCount, SurfaceEntryCount, SwitchSurfaceSets, SwitchStage);
    saved_.KeepAll(TPageRole, SubMode, GameMode, ViewCount, NetGame, RacerCount, PathList, PathCount);
    // The last object a trigger found may be one of an earlier test's
    // objects, gone since: the course starts with none, as the game's does.
    saved_.KeepAll(LastTriggerObject);
    LastTriggerObject = nullptr;
    InitSinTables();
    objects_.assign(VisObjMax, TrackObject{});
    polygons_.assign(400, TrackPolygon{});
    for (s32 id = 0; id < VisObjMax; ++id) {
      TrackObject& o = objects_[static_cast<std::size_t>(id)];
      o.type = 2;
      o.radius = 50;
      o.pivotX = 300 * id;
      o.pivotY = 100;
      o.pivotZ = -200 * id;
    }
    // The objects racers touch are hidden, so that no racer touches one.
    for (const TriggerRow* row = CourseTriggers[2]; row->object != -1; ++row) Object(row->object).radius = -1;
    Object(SlotMachineObject).firstPolygon = kSlotFirst;
    Object(SlotMachineObject).polygonCount = 122;
    Object(899).firstPolygon = kPadFirst;
    Object(899).polygonCount = 72;
    for (std::size_t i = 0; i < polygons_.size(); ++i) {
      for (PolygonUV& c : polygons_[i].uv) c = {Fixed(1), Fixed(2)};
      polygons_[i].page = 3;
    }
    VisObj = objects_.data();
    VisObjCount = VisObjMax;
    TrackPolygons = polygons_.data();
    TrackPolygonCount = static_cast<s32>(polygons_.size());
    PathList[6] = nullptr;
    PathCount[6] = 0;
    std::memset(Players, 0, sizeof Players);
    for (Racer& r : Players) {
      r.pendingSound = -1;
      r.x = r.z = 0x7FF00000;  // far from every trigger
    }
    std::memset(FrameCounters, 0, sizeof FrameCounters);
    Course = 2;
    GameMode = SubMode = NetGame = 0;
    ViewCount = 1;
    RacerCount = 5;
    AnimFrame = 0;
    TPageRole[TPSLOT_SCENERY] = 4;
    ResetCourseObjectChecks();
    InitCityObjects();
  }

  TrackObject& Object(s32 id) { return objects_[static_cast<std::size_t>(id)]; }
  TrackPolygon& Reel(s32 k) { return polygons_[static_cast<std::size_t>(kSlotFirst + SlotMachineFirstReel + k)]; }

  // The next draws of the game's generator from `seed`, leaving it seeded
  // there again.
  static std::vector<s32> Draws(u32 seed, int n) {
    srand(seed);
    std::vector<s32> out;
    for (int k = 0; k < n; ++k) out.push_back(rand());
    srand(seed);
    return out;
  }

  // Lines ending with `line`: a failed call's log line has no newline of its
  // own, so a message logged after one shares its line.
  static s32 LogCount(const std::string& line) {
    const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
    return static_cast<s32>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.size() >= line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0;
    }));
  }

  // Each reel's polygon shows the window of its strip that its scroll
  // reaches: the first two from corners 2 and 3, the third from 0 and 1.
  static void ExpectWindows() {
    for (s32 i = 0; i < 3; ++i) {
      const TrackPolygon& p = *ReelPoly[i];
      const s32 base = ReelStripLength - ReelPos[i];
      const int near = i < 2 ? 2 : 0, far = i < 2 ? 0 : 2;
      EXPECT_EQ(p.uv[near].v, base) << "reel " << i;
      EXPECT_EQ(p.uv[near + 1].v, base) << "reel " << i;
      EXPECT_EQ(p.uv[far].v, base + kCitySceneryWindow) << "reel " << i;
      EXPECT_EQ(p.uv[far + 1].v, base + kCitySceneryWindow) << "reel " << i;
    }
  }

  testing::SavedGlobals saved_;
  std::vector<TrackObject> objects_;
  std::vector<TrackPolygon> polygons_;
};

// ---------------------------------------------------------------------------
// The slot machine

TEST_F(CityTest, TheReelPolygonsShowTheStripOnItsPage) {
  // Reel 0 and 1 are the machine's polygons 120 and 121, reel 2 its 119,
  // whose corners run the other way round.
  EXPECT_EQ(ReelPoly[0], &Reel(1));
  EXPECT_EQ(ReelPoly[1], &Reel(2));
  EXPECT_EQ(ReelPoly[2], &Reel(0));
  const s32 left = Fixed(64), right = Fixed(96) - 1;
  for (s32 k = 0; k < 3; ++k) {
    const TrackPolygon& p = Reel(k);
    EXPECT_EQ(p.page, SlotMachinePage);
    const s32 first = k == 0 ? left : right, second = k == 0 ? right : left;
    EXPECT_EQ(p.uv[0].u, first);
    EXPECT_EQ(p.uv[3].u, first);
    EXPECT_EQ(p.uv[1].u, second);
    EXPECT_EQ(p.uv[2].u, second);
  }
  EXPECT_EQ(polygons_[kSlotFirst + 118].page, 3) << "only the three reels change page";
  for (s32 i = 0; i < 3; ++i) {
    EXPECT_EQ(ReelPos[i], Fixed(64));
    EXPECT_EQ(ReelSpeed[i], 0);
  }
  EXPECT_EQ(ReelFrame, 0);
  EXPECT_EQ(ReelsStopped, 0);
}

TEST_F(CityTest, TheReelsSpinUpStopOneByOnePauseAndSpinAgain) {
  const std::vector<s32> draws = Draws(2718, 6);
  s32 stops[6];
  for (int k = 0; k < 6; ++k) stops[k] = (draws[static_cast<std::size_t>(k)] / 4682 + 1) * Fixed(32);

  // Reel i starts on frame 30i + 1, speeds up by 0.5 a frame to 6.0.
  struct At {
    int frame;
    s32 pos[3], speed[3];
  };
  const At spinUp[] = {
      {1, {Fixed(64) + 0x8000, Fixed(64), Fixed(64)}, {0x8000, 0, 0}},
      {12, {Fixed(103), Fixed(64), Fixed(64)}, {kTop, 0, 0}},
      {30, {Fixed(211), Fixed(64), Fixed(64)}, {kTop, 0, 0}},
      {31, {Fixed(217), Fixed(64) + 0x8000, Fixed(64)}, {kTop, 0x8000, 0}},
      // Past the end of the strip: 229 comes round to 5.
      {33, {Fixed(5), Fixed(67), Fixed(64)}, {kTop, 0x18000, 0}},
      {61, {Fixed(173), Fixed(64 + 39 + 6 * 19), Fixed(64) + 0x8000}, {kTop, kTop, 0x8000}},
  };
  int frame = 0;
  for (const At& at : spinUp) {
    while (frame < at.frame) {
      UpdateCityReels();
      ++frame;
    }
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(ReelFrame, frame);
    for (s32 i = 0; i < 3; ++i) {
      EXPECT_EQ(ReelPos[i], at.pos[i]) << "reel " << i;
      EXPECT_EQ(ReelSpeed[i], at.speed[i]) << "reel " << i;
    }
    ExpectWindows();
  }

  // The stops are drawn on frames 150, 180 and 210; each reel stops on the
  // first later frame that carries it onto its stop, within one strip
  // length at top speed.
  s32 stoppedOn[3] = {0, 0, 0};
  s32 lastStop = 0;
  while (ReelsStopped != ReelsPaused && frame < 400) {
    const s32 was = ReelsStopped;
    s32 before[3];
    std::copy(ReelPos, ReelPos + 3, before);
    UpdateCityReels();
    ++frame;
    for (s32 i = 0; i < 3; ++i) {
      const s32 chosen = 150 + 30 * i;
      if (frame == chosen) {
        EXPECT_EQ(ReelStop[i], stops[i]) << "reel " << i;
      }
      if ((was & (1 << i)) != 0) {
        EXPECT_EQ(ReelPos[i], stops[i]) << "a stopped reel stays";
      } else if ((ReelsStopped & (1 << i)) != 0 || ReelsStopped == ReelsPaused) {
        stoppedOn[i] = frame;
        EXPECT_GT(frame, chosen);
        EXPECT_LE(frame, chosen + 38);
        EXPECT_EQ(ReelPos[i], stops[i]);
        EXPECT_LE(before[i], stops[i]);
        EXPECT_LE(stops[i], before[i] + kTop);
      }
    }
    if (ReelsStopped == ReelsPaused) lastStop = frame;
  }
  ASSERT_EQ(ReelsStopped, ReelsPaused) << "the reels never all stopped";
  for (s32 i = 0; i < 3; ++i) EXPECT_GT(stoppedOn[i], 0) << "reel " << i;
  EXPECT_EQ(lastStop, *std::max_element(stoppedOn, stoppedOn + 3));
  EXPECT_EQ(ReelFrame, 0) << "the pause counts from the last stop";
  ExpectWindows();

  // 90 frames of pause, then the next spin from where the reels stopped.
  for (int k = 1; k <= 90; ++k) {
    UpdateCityReels();
    ASSERT_EQ(ReelsStopped, ReelsPaused) << k;
    EXPECT_EQ(ReelFrame, k);
  }
  UpdateCityReels();
  EXPECT_EQ(ReelsStopped, 0);
  EXPECT_EQ(ReelFrame, 0);
  for (s32 i = 0; i < 3; ++i) {
    EXPECT_EQ(ReelSpeed[i], 0);
    EXPECT_EQ(ReelPos[i], stops[i]);
  }
  UpdateCityReels();
  s32 next = stops[0] + 0x8000;
  if (next > ReelStripLength) next -= ReelStripLength;
  EXPECT_EQ(ReelPos[0], next);
  EXPECT_EQ(ReelPos[1], stops[1]);
  // The next spin's stops are the generator's next draws.
  for (int k = 1; k < 210; ++k) UpdateCityReels();
  EXPECT_EQ(ReelStop[0], stops[3]);
  EXPECT_EQ(ReelStop[1], stops[4]);
  EXPECT_EQ(ReelStop[2], stops[5]);
}

TEST_F(CityTest, AReelStopTestBeginsTheFrameAfterItsStopIsChosen) {
  // A seed whose first draw is a stop of 224, the symbol at v = 0.
  u32 seed = 1;
  while (Draws(seed, 1)[0] / 4682 != 6) ++seed;
  const s32 stop = ReelStripLength;
  struct Case {
    s32 offset;     // of reel 0 from its stop when frame 150 begins
    int stoppedOn;  // the frame it stops on
  };
  // At the stop when it is chosen: it runs one more strip length (37 frames
  // at 6.0) before it stops. Just short of it: it stops the frame after.
  const Case cases[] = {{0, 187}, {-Fixed(6), 151}, {-Fixed(9), 151}, {Fixed(6) - stop, 186}, {Fixed(-30), 154}};
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset / 65536.0));
    InitCityObjects();
    Draws(seed, 0);
    ReelFrame = 149;
    for (s32& speed : ReelSpeed) speed = kTop;
    ReelPos[0] = stop + c.offset;
    int frame = 149;
    while ((ReelsStopped & 1) == 0 && frame < 260) {
      UpdateCityReels();
      ++frame;
    }
    EXPECT_EQ(ReelStop[0], stop);
    EXPECT_EQ(frame, c.stoppedOn);
    EXPECT_EQ(ReelPos[0], stop);
    EXPECT_EQ(ReelPoly[0]->uv[2].v, 0) << "a stop of 224 shows the symbol at v 0";
    EXPECT_EQ(ReelPoly[0]->uv[0].v, kCitySceneryWindow);
  }
}

TEST_F(CityTest, TheResultsScreenStepKeepsTheMachineCycling) {
  const std::vector<TexAnimRow> rows(TexAnimRows, TexAnimRows + TexAnimRowCount);
  // An odd number of steps, so that every stepped row's countdown moved.
  for (int k = 0; k < 41; ++k) StepCityTextures();
  EXPECT_EQ(ReelFrame, 41);
  EXPECT_GT(ReelPos[1], Fixed(64));
  ExpectWindows();
  for (s32 n = 0; n < TexAnimRowCount; ++n) {
    const bool stepped = n >= 3 && n <= 6;
    const TexAnimRow& was = rows[static_cast<std::size_t>(n)];
    const bool same = TexAnimRows[n].frame == was.frame && TexAnimRows[n].countdown == was.countdown;
    EXPECT_EQ(same, !stepped) << "row " << n;
  }
}

// ---------------------------------------------------------------------------
// The loose pieces

TEST_F(CityTest, AKickedPieceFliesBouncesThreeTimesAndFallsOutOfSight) {
  TrackObject& piece = Object(1005);
  piece.pivotX = 1000;
  piece.pivotY = 100;
  piece.pivotZ = -2000;
  piece.rotX = 100;  // the level start set it to 0
  InitCityObjects();
  EXPECT_EQ(piece.rotX, 0);
  const TrackObject other = Object(892);
  // Racer 3 breaks a wall at x > 0: piece 0.
  Players[3].wallBroken = 2;
  Players[3].velX = 0x10000;   // 16 units a frame
  Players[3].velZ = -0x8000;   // -8
  const std::vector<s32> draws = Draws(31, 6);
  UpdateCityObjects();
  Players[3].wallBroken = 0;
  EXPECT_EQ(Players[3].pendingSound, CityKickSound);
  EXPECT_EQ(Players[0].pendingSound, -1);
  const CityPiece& p = CityPieces[0];
  EXPECT_EQ(p.active, 1);
  EXPECT_EQ(p.spinX, draws[0] / 128 - 128);
  EXPECT_EQ(p.spinY, draws[1] / 128 - 128);
  EXPECT_EQ(p.spinZ, draws[2] / 128 - 128);
  EXPECT_EQ(piece.rotX, p.spinX & 4095);
  EXPECT_EQ(piece.rotZ, p.spinZ & 4095);
  EXPECT_EQ(piece.pivotX, 1016);
  EXPECT_EQ(piece.pivotZ, -2008);
  EXPECT_EQ(piece.pivotY, 100);
  EXPECT_EQ(p.velX, 64225);  // 65536 x 49 / 50
  EXPECT_EQ(p.velZ, -32112);
  EXPECT_EQ(p.velY, -1);
  EXPECT_EQ(piece.x, piece.pivotX);
  EXPECT_EQ(piece.y, piece.pivotY);
  EXPECT_EQ(piece.z, piece.pivotZ);
  UpdateCityObjects();
  EXPECT_EQ(piece.pivotX, 1000 + ((65536 + 64225) >> 12));
  EXPECT_EQ(piece.pivotY, 99);

  // Falling 1 more unit each frame, it is below 10 on frame 14 (100 - 91):
  // it bounces at 10 with -2/3 of its fall (13 units) and tumbles by
  // draw / 1024 - 16 times 13 / 10.
  for (int frame = 3; frame < 14; ++frame) UpdateCityObjects();
  EXPECT_EQ(piece.pivotY, 100 - 78);
  UpdateCityObjects();
  EXPECT_EQ(piece.pivotY, 10);
  EXPECT_EQ(p.bounces, 1);
  EXPECT_EQ(p.velY, 8 - 1);
  EXPECT_EQ(p.spinX, draws[3] / 1024 - 16);
  EXPECT_EQ(p.spinY, draws[4] / 1024 - 16);
  EXPECT_EQ(p.spinZ, draws[5] / 1024 - 16);

  // Each later landing: the same, until the third; then it falls through
  // and is hidden once below -512, and moves no more.
  s32 bounces = 1, hiddenOn = 0;
  for (int frame = 15; frame < 400 && hiddenOn == 0; ++frame) {
    const s32 velY = p.velY, y = piece.pivotY;
    UpdateCityObjects();
    if (y + velY < -512) {
      hiddenOn = frame;
      EXPECT_EQ(piece.radius, -1);
      EXPECT_EQ(piece.pivotY, y + velY);
      EXPECT_EQ(bounces, 3);
    } else if (y + velY < 10 && bounces < 3) {
      ++bounces;
      EXPECT_EQ(piece.pivotY, 10);
      EXPECT_EQ(p.velY, -2 * velY / 3 - 1);
      EXPECT_EQ(p.bounces, bounces);
    } else {
      EXPECT_EQ(piece.pivotY, y + velY);
      EXPECT_EQ(p.velY, velY - 1);
    }
  }
  ASSERT_GT(hiddenOn, 0) << "the piece never fell out of sight";
  const TrackObject gone = piece;
  for (int k = 0; k < 5; ++k) UpdateCityObjects();
  EXPECT_EQ(std::memcmp(&gone, &piece, sizeof piece), 0);
  EXPECT_EQ(std::memcmp(&other, &Object(892), sizeof other), 0) << "the other piece was never kicked";
}

TEST_F(CityTest, AKickInFlightRestartsThePieceFromWhereItIs) {
  TrackObject& piece = Object(892);
  Players[0].wallBroken = 1;  // a wall at x <= 0: piece 1
  Players[0].velX = 0x20000;
  UpdateCityObjects();
  Players[0].wallBroken = 0;
  for (int k = 0; k < 20; ++k) UpdateCityObjects();
  ASSERT_EQ(CityPieces[1].bounces, 1);
  const s32 x = piece.pivotX, y = piece.pivotY, z = piece.pivotZ;
  Players[4].wallBroken = 1;
  Players[4].velX = 0;
  Players[4].velZ = 0x3000;
  UpdateCityObjects();
  const CityPiece& p = CityPieces[1];
  EXPECT_EQ(Players[4].pendingSound, CityKickSound);
  EXPECT_EQ(p.bounces, 0);
  EXPECT_EQ(p.velX, 0);
  EXPECT_EQ(p.velY, -1);
  EXPECT_EQ(piece.pivotX, x);
  EXPECT_EQ(piece.pivotY, y);
  EXPECT_EQ(piece.pivotZ, z + (0x3000 >> 12));
  EXPECT_EQ(CityPieces[0].active, 0);
}

TEST_F(CityTest, AHiddenPieceIsNotMovedButItsKickStillSounds) {
  TrackObject& piece = Object(1005);
  piece.radius = -1;
  const TrackObject before = piece;
  Players[2].wallBroken = 2;
  Players[2].velX = 0x10000;
  for (int k = 0; k < 10; ++k) {
    Players[2].pendingSound = -1;
    UpdateCityObjects();
    EXPECT_EQ(Players[2].pendingSound, CityKickSound);
  }
  EXPECT_EQ(CityPieces[0].active, 1);
  EXPECT_EQ(std::memcmp(&before, &piece, sizeof piece), 0);
}

// ---------------------------------------------------------------------------
// What the course lacks

TEST_F(CityTest, MachineryTheCourseLacksIsSkippedWithALogLine) {
  VisObjCount = 1000;  // no piece 0 (1005)
  Object(SlotMachineObject).polygonCount = 121;  // no polygon 121 (reel 1)
  const std::string noPiece = "course object 1005 is missing (the course has 1000 objects)";
  const std::string noReel = "course object 696 has no polygon 121 (it has 121)";
  const s32 piece0 = LogCount(noPiece), reel0 = LogCount(noReel);
  const std::vector<TrackObject> before = objects_;
  ResetCourseObjectChecks();
  InitCityObjects();
  EXPECT_EQ(LogCount(noReel), reel0 + 1);
  EXPECT_EQ(ReelPoly[1], nullptr);
  Players[1].wallBroken = 2;
  for (int k = 0; k < 300; ++k) UpdateCityObjects();
  EXPECT_EQ(Players[1].pendingSound, CityKickSound);
  EXPECT_EQ(LogCount(noPiece), piece0 + 1);
  // The other two reels still turn and show their windows.
  EXPECT_EQ(Reel(0).uv[0].v, ReelStripLength - ReelPos[2]);
  EXPECT_EQ(Reel(1).uv[2].v, ReelStripLength - ReelPos[0]);
  for (s32 id = 1000; id < VisObjMax; ++id) {
    ASSERT_EQ(std::memcmp(&objects_[static_cast<std::size_t>(id)], &before[static_cast<std::size_t>(id)],
                          sizeof(TrackObject)),
              0)
        << "object " << id << " past the course was written";
  }
}

}  // namespace
}  // namespace tarvex
