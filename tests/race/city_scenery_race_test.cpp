// The city's machinery in a scripted race on the generated course, through
// the game's own race set-up and race frame (time attack, one racer, clear
// weather): racer 0 drives through the breakable wall (at x > 0), which
// kicks loose piece 0 off its place with the racer's velocity; the piece
// falls, bounces three times, falls through the ground and is hidden. All
// the while the slot machine spins up its reels one by one, stops them on
// symbols, pauses 90 frames and spins again, each reel's polygon showing
// the window of the strip its scroll has reached, upright.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/track.h"
#include "mkdata/course_features.h"
#include "race/courses/city_scenery.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "shell/loop_steps.h"
#include "base/tables.h"

namespace tarvex {
namespace {

using testing::RecordedRace;

constexpr s64 kCitySceneryRaceRaceFrames = 420;
constexpr s32 kWindow = 0x1FFFFF;  // 31.99

// What one course update saw and left.
struct CityFrame {
  s16 wallBroken = 0;     // racer 0's, as the update read it
  s32 racerVelX = 0, racerVelZ = 0;
  s16 pendingSound = -1;  // racer 0's, as the update left it
  TrackObject piece{};    // object 1005
  CityPiece flight{};
  s32 reelFrame = 0, reelsStopped = 0;
  s32 pos[3] = {}, stop[3] = {};
  s32 nearV[3] = {}, farV[3] = {};  // each reel polygon's window edges
};

std::vector<CityFrame>* Recording = nullptr;

void RecordingUpdateCourseObjects() {
  CityFrame f;
  f.wallBroken = Players[0].wallBroken;
  f.racerVelX = Players[0].velX;
  f.racerVelZ = Players[0].velZ;
  GameRaceFrameSteps.UpdateCourseObjects();
  if (Recording == nullptr) return;
  f.pendingSound = Players[0].pendingSound;
  f.piece = VisObj[CityPieceObjects[0]];
  f.flight = CityPieces[0];
  f.reelFrame = ReelFrame;
  f.reelsStopped = ReelsStopped;
  for (s32 i = 0; i < 3; ++i) {
    f.pos[i] = ReelPos[i];
    f.stop[i] = ReelStop[i];
    const int near = i < 2 ? 2 : 0, far = i < 2 ? 0 : 2;
    f.nearV[i] = ReelPoly[i]->uv[near].v;
    f.farV[i] = ReelPoly[i]->uv[far].v;
  }
  Recording->push_back(f);
}

// Racer 0 300 units short of the middle of the breakable wall, driving at
// it.
void StandBeforeTheWall() {
  const course_features::Spot& w = course_features::SpotsOf(2)->breakableWall;
  const double a = w.heading * 2 * 3.14159265358979323846 / 4096;
  const s32 x = w.x - static_cast<s32>(std::lround(300 * std::sin(a)));
  const s32 z = w.z - static_cast<s32>(std::lround(300 * std::cos(a)));
  testing::StandRacer(Players[0], x, z, w.h, w.heading);
}

class CitySceneryRaceTest : public testing::HeadlessGameTest {};

TEST_F(CitySceneryRaceTest, TheLoosePieceAndTheSlotMachineGoThroughTheirPhases) {
  std::vector<CityFrame> frames;
  Recording = &frames;
  RaceSteps.UpdateCourseObjects = RecordingUpdateCourseObjects;
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  const RecordedRace race(testing::RaceOptions(2, 2, 1, 1), script, kCitySceneryRaceRaceFrames, StandBeforeTheWall);
  RaceSteps.UpdateCourseObjects = GameRaceFrameSteps.UpdateCourseObjects;
  Recording = nullptr;
  ASSERT_EQ(race.frames.size(), static_cast<std::size_t>(kCitySceneryRaceRaceFrames)) << race.reason;
  ASSERT_GE(VisObjCount, 1016);
  ASSERT_GE(frames.size(), static_cast<std::size_t>(kCitySceneryRaceRaceFrames));

  // --- The piece -------------------------------------------------------
  std::size_t kick = 0;
  for (std::size_t n = 0; n < frames.size() && kick == 0; ++n) {
    if (frames[n].wallBroken != 0) kick = n;
  }
  ASSERT_GT(kick, 0u) << "racer 0 never broke the wall";
  const CityFrame& k = frames[kick];
  EXPECT_EQ(k.wallBroken, 2) << "a wall at x > 0";
  EXPECT_EQ(k.pendingSound, CityKickSound);
  const TrackObject& rest = frames[kick - 1].piece;
  EXPECT_EQ(frames[kick - 1].flight.active, 0);
  EXPECT_EQ(k.flight.active, 1);
  // Off its place with the racer's velocity, which slows by 1/50 a frame.
  EXPECT_EQ(k.piece.pivotX, static_cast<s32>((s64{rest.pivotX} * 4096 + k.racerVelX) >> 12));
  EXPECT_EQ(k.piece.pivotZ, static_cast<s32>((s64{rest.pivotZ} * 4096 + k.racerVelZ) >> 12));
  EXPECT_EQ(k.flight.velX, static_cast<s32>(s64{k.racerVelX} * 49 / 50));
  EXPECT_EQ(k.piece.pivotY, rest.pivotY);

  // Falling one unit a frame faster each frame, bouncing at 10 with 2/3 of
  // its fall three times, then through the ground until hidden below -512.
  s32 bounces = 0;
  std::size_t hidden = 0;
  for (std::size_t n = kick + 1; n < frames.size() && hidden == 0; ++n) {
    SCOPED_TRACE("update " + std::to_string(n) + ", kicked on " + std::to_string(kick));
    const CityFrame& was = frames[n - 1];
    const CityFrame& f = frames[n];
    ASSERT_EQ(f.wallBroken, 0) << "one kick";
    const s32 y = was.piece.pivotY + was.flight.velY;
    if (y < -512) {
      hidden = n;
      EXPECT_EQ(f.piece.radius, -1);
    } else if (y < 10 && bounces < 3) {
      ++bounces;
      EXPECT_EQ(f.piece.pivotY, 10);
      EXPECT_EQ(f.flight.velY, -2 * was.flight.velY / 3 - 1);
      EXPECT_EQ(f.flight.bounces, bounces);
    } else {
      EXPECT_EQ(f.piece.pivotY, y);
      EXPECT_EQ(f.flight.velY, was.flight.velY - 1);
    }
    if (hidden == 0) {
      EXPECT_EQ(f.flight.velX, static_cast<s32>(s64{was.flight.velX} * 49 / 50));
      EXPECT_EQ(f.piece.pivotX, (was.flight.posX + was.flight.velX) >> 12);
      EXPECT_EQ(f.piece.x, f.piece.pivotX);
      EXPECT_EQ(f.piece.y, f.piece.pivotY);
    }
  }
  EXPECT_EQ(bounces, 3);
  ASSERT_GT(hidden, 0u) << "the piece never fell out of sight";
  for (std::size_t n = hidden + 1; n < frames.size(); ++n) {
    EXPECT_EQ(frames[n].piece.pivotY, frames[hidden].piece.pivotY) << "a hidden piece moves no more";
  }

  // --- The slot machine ------------------------------------------------
  // One frame of the machine per update; reel i moves from frame 30i + 1,
  // is given a symbol on frame 150 + 30i and stops on it; 90 frames after
  // the last stop the next spin begins.
  s32 spins = 0, pauses = 0;
  for (std::size_t n = 1; n < frames.size(); ++n) {
    SCOPED_TRACE("update " + std::to_string(n));
    const CityFrame& was = frames[n - 1];
    const CityFrame& f = frames[n];
    for (s32 i = 0; i < 3; ++i) {
      EXPECT_EQ(f.nearV[i], 0xE00000 - f.pos[i]) << "reel " << i;
      EXPECT_EQ(f.farV[i], 0xE00000 - f.pos[i] + kWindow) << "reel " << i;
    }
    if (was.reelsStopped == ReelsPaused) {
      if (was.reelFrame == 90) {
        ++spins;
        EXPECT_EQ(f.reelsStopped, 0);
        EXPECT_EQ(f.reelFrame, 0);
      } else {
        EXPECT_EQ(f.reelFrame, was.reelFrame + 1);
      }
      for (s32 i = 0; i < 3; ++i) EXPECT_EQ(f.pos[i], was.pos[i]) << "paused reel " << i;
      continue;
    }
    if (f.reelsStopped == ReelsPaused) {
      ++pauses;
      EXPECT_EQ(f.reelFrame, 0);
    } else {
      EXPECT_EQ(f.reelFrame, was.reelFrame + 1);
    }
    const s32 frame = was.reelFrame + 1;
    for (s32 i = 0; i < 3; ++i) {
      const bool stopped = (was.reelsStopped & (1 << i)) != 0;
      if (stopped || frame <= 30 * i) {
        EXPECT_EQ(f.pos[i], was.pos[i]) << "reel " << i << " at rest";
      } else if (frame == 150 + 30 * i) {
        EXPECT_EQ(f.stop[i] % 0x200000, 0) << "reel " << i;
        EXPECT_GE(f.stop[i], 0x200000) << "reel " << i;
        EXPECT_LE(f.stop[i], 0xE00000) << "reel " << i;
      }
      const bool nowStopped = (f.reelsStopped & (1 << i)) != 0 || f.reelsStopped == ReelsPaused;
      if (!stopped && nowStopped) {
        EXPECT_GT(frame, 150 + 30 * i) << "reel " << i;
        EXPECT_EQ(f.pos[i], f.stop[i]) << "reel " << i;
      }
    }
  }
  EXPECT_GE(pauses, 1) << "the reels never all stopped";
  EXPECT_GE(spins, 1) << "the machine never spun again";

  // The course's reel polygons read upright: the edge where each window
  // begins is the reel's upper edge.
  for (s32 i = 0; i < 3; ++i) {
    const TrackPolygon& p = *ReelPoly[i];
    const int near = i < 2 ? 2 : 0, far = i < 2 ? 0 : 2;
    EXPECT_GT(TrackVertices[p.vertex[near]].y, TrackVertices[p.vertex[far]].y) << "reel " << i;
    EXPECT_GT(TrackVertices[p.vertex[near + 1]].y, TrackVertices[p.vertex[far + 1]].y) << "reel " << i;
  }
}

}  // namespace
}  // namespace tarvex
