// The game started headless in the sample tree, for tests that run whole
// races in-process through the runner's own race (tools/racerun): the
// game's race set-up and race frame, pads from a pad script, a clock that
// never makes a frame wait. The sample tree is the working folder for the
// life of the suite.
//
// The race set-up stands the racers on the course's start grid, facing
// along the track, as a race from the menus starts. A test that wants
// racer 0 elsewhere (say on a level stretch of the racing line) stands it
// there itself before the first frame; the pre-roll then settles it on the
// floor like any other racer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "assets/sample_tree.h"
#include "assets/track.h"
#include "devices/sound.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/race_hash.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "shell/loop_steps.h"
#include "base/tables.h"
#include "support/started_game.h"

namespace tarvex::testing {

// The first race frame whose pads drive the racers: the countdown, which is
// 60 on frame 0, has reached 0. (Before it the pads are masked, and
// accelerating waits for the countdown.)
inline constexpr int GoFrame = 60;

// The folder of the pad scripts the scripted races drive by.
inline std::string ScriptPath(const std::string& name) {
  return std::string(tarvex::testing::PadScriptsPath()) + "/" + name;
}

// Reads a pad script of tests/race/scripts; fails the test when it cannot.
inline racerun::PadScript LoadScript(const std::string& name) {
  racerun::PadScript script;
  std::string error;
  EXPECT_TRUE(script.Load(ScriptPath(name), &error)) << error;
  return script;
}

// Race options as the runner's command line gives them, with clear weather
// and a fixed time of day, so that the race set-up leaves nothing to chance.
inline racerun::Options RaceOptions(int course, int mode, int racers, int players,
                                    std::array<int, 5> chars = {0, 1, 2, 3, 4}) {
  racerun::Options o;
  o.course = course;
  o.mode = mode;
  o.racers = racers;
  o.players = players;
  for (int i = 0; i < 5; ++i) o.chars[i] = chars[static_cast<std::size_t>(i)];
  o.weather = 0;
  o.timeOfDay = 0;
  return o;
}

// The 12-bit heading of direction (dx, dz), 0 = +z, 1024 = +x.
inline s32 HeadingOf(double dx, double dz) {
  return static_cast<s32>(std::lround(std::atan2(dx, dz) * 4096 / (2 * 3.14159265358979323846))) & 4095;
}

// A node of the loaded racing line on a level stretch: the nodes from
// `before` behind it to `after` ahead of it all lie at its height.
struct TrackSpot {
  s32 node;
  s32 x, z;     // whole world units
  s32 height;   // above the ground plane, whole units
  s32 heading;  // of the track at the node
};

inline TrackSpot SpotAt(s32 node) {
  const s32 n = PathCount[3];
  const TrackPathPoint& p = PathList[3][node % n];
  const TrackPathPoint& q = PathList[3][(node + 1) % n];
  return {node % n, p.x, p.z, p.y, HeadingOf(q.x - p.x, q.z - p.z)};
}

inline std::vector<TrackSpot> LevelSpots(s32 before, s32 after) {
  std::vector<TrackSpot> spots;
  const s32 n = PathCount[3];
  for (s32 i = 0; i < n; ++i) {
    bool level = true;
    for (s32 k = -before; k <= after && level; ++k) {
      level = PathList[3][((i + k) % n + n) % n].y == PathList[3][i].y;
    }
    if (level) spots.push_back(SpotAt(i));
  }
  return spots;
}

// The level spot whose track heading is nearest `heading`.
inline TrackSpot LevelSpotFacing(s32 heading, s32 before, s32 after) {
  TrackSpot best{-1, 0, 0, 0, 0};
  s32 bestOff = 4096;
  for (const TrackSpot& s : LevelSpots(before, after)) {
    const s32 off = std::abs(((s.heading - heading + 2048) & 4095) - 2048);
    if (off < bestOff) {
      bestOff = off;
      best = s;
    }
  }
  return best;
}

// Stands a racer still at (x, z) on a floor `height` units up, facing
// `heading`, as a start grid would.
inline void StandRacer(Racer& r, s32 x, s32 z, s32 height, s32 heading) {
  r.x = r.prevX = x * 4096;
  r.z = r.prevZ = z * 4096;
  r.y = r.prevY = r.floorY = -height * 4096;
  r.heading = r.headingSmooth = heading & 4095;
  r.velX = r.velY = r.velZ = 0;
  r.speedFwd = r.speedSide = 0;
  r.onGround = 1;
  r.airTime = 0;
}

// Racer 0 a few nodes short of switch 0's zone, facing along the track.
inline void StandBeforeSwitchZero() {
  ASSERT_GE(CollSwitchCount, 1);
  const CollWall trigger = CollWallAt(CollSwitchAt(0).wallA);
  const s32 n = PathCount[3];
  s32 at = 0;
  s64 best = -1;
  for (s32 i = 0; i < n; ++i) {
    const s64 dx = PathList[3][i].x - trigger.centreX, dz = PathList[3][i].z - trigger.centreZ;
    if (best < 0 || dx * dx + dz * dz < best) best = dx * dx + dz * dz, at = i;
  }
  const std::vector<TrackSpot> level = LevelSpots(2, 2);
  for (s32 back = 4; back < n; ++back) {
    const s32 node = (at - back + n) % n;
    for (const TrackSpot& s : level) {
      if (s.node == node) {
        StandRacer(Players[0], s.x, s.z, s.height, s.heading);
        return;
      }
    }
  }
  FAIL() << "no level spot before switch 0";
}

// What one frame of a recorded race left: racers 0 and 1 as the frame left
// them, the sounds the players had queued when the frame's sounds were
// played, the sound slots that this play started, the collision switches'
// states and the race-state hash.
struct FrameRecord {
  bool race = false;  // a race frame, not a pre-roll frame
  s64 number = 0;     // of the race frame or pre-roll frame
  Racer racers[2];
  s16 queued[2] = {-1, -1};
  std::vector<s32> played;      // slots the frame's sound step started
  std::vector<s32> heardBefore; // slots playing when that step began
  std::vector<s16> switches;
  u64 hash = 0;
};

// Runs a race to `raceFrames` race frames and keeps a record of every frame.
// `place` runs after the race set-up and before the first frame;
// `beforeFrame` before each frame. With `listen`, every loaded sound slot is
// stopped just before the end-of-frame step that plays the racers' queued
// sounds, so a slot playing after it was started by it.
class RecordedRace {
 public:
  RecordedRace(const racerun::Options& options, const racerun::PadScript& script, s64 raceFrames,
               const std::function<void()>& place = {},
               const std::function<void(const FrameRecord& next)>& beforeFrame = {},
               bool listen = false) {
    racerun::HeadlessRace race(options, script);
    if (place) place();
    if (listen) {
      Current = this;
      RaceSteps.EndRaceFrame = ListeningEndRaceFrame;
    }
    s64 pre = 0;
    while (race.Running()) {
      FrameRecord f;
      f.race = race.AtRaceFrames();
      if (f.race && race.RaceFrames() >= raceFrames) break;
      f.number = f.race ? race.RaceFrames() : pre++;
      if (beforeFrame) beforeFrame(f);
      pending_ = &f;
      f.hash = race.Step();
      pending_ = nullptr;
      f.racers[0] = Players[0];
      f.racers[1] = Players[1];
      for (s32 i = 0; i < CollSwitchCount; ++i) f.switches.push_back(CollSwitchState(i));
      (f.race ? frames : preRoll).push_back(f);
    }
    reason = race.Reason();
    RaceSteps.EndRaceFrame = GameRaceFrameSteps.EndRaceFrame;
    Current = nullptr;
  }

  // Race frame n; fails the test when the race did not get that far.
  const FrameRecord& Frame(s64 n) const {
    EXPECT_LT(n, static_cast<s64>(frames.size())) << "the race ended at frame " << frames.size();
    return frames[static_cast<std::size_t>(std::min<s64>(n, static_cast<s64>(frames.size()) - 1))];
  }
  const Racer& Racer0(s64 n) const { return Frame(n).racers[0]; }

  // Every hash, pre-roll then race frames.
  std::vector<u64> Hashes() const {
    std::vector<u64> all;
    for (const FrameRecord& f : preRoll) all.push_back(f.hash);
    for (const FrameRecord& f : frames) all.push_back(f.hash);
    return all;
  }

  std::vector<FrameRecord> preRoll, frames;
  std::string reason;

 private:
  static std::vector<s32> PlayingSlots() {
    std::vector<s32> playing;
    for (s32 id = 0; id < SoundSlotCount; ++id) {
      DWORD status = 0;
      if (SoundBuffer[id] != nullptr && SoundBuffer[id]->GetStatus(&status) == DS_OK &&
          (status & DSBSTATUS_PLAYING) != 0) {
        playing.push_back(id);
      }
    }
    return playing;
  }
  static void ListeningEndRaceFrame(s32 simulate) {
    FrameRecord* f = Current != nullptr ? Current->pending_ : nullptr;
    if (f != nullptr) {
      f->queued[0] = Players[0].pendingSound;
      f->queued[1] = Players[1].pendingSound;
      f->heardBefore = PlayingSlots();
      for (s32 id = 0; id < SoundSlotCount; ++id) {
        if (SoundBuffer[id] != nullptr) StopSFX(id);
      }
    }
    GameRaceFrameSteps.EndRaceFrame(simulate);
    if (f != nullptr) f->played = PlayingSlots();
  }

  static inline RecordedRace* Current = nullptr;
  FrameRecord* pending_ = nullptr;
};

class HeadlessGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    started_ = false;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return;
    saved_ = cwd;
    const auto& root = SampleTree::Root();
    if (root.empty() || chdir(root.c_str()) != 0) return;
    started_ = game_.Start(16);
  }
  static void TearDownTestSuite() {
    game_.Stop();
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) saved_.clear();
  }
  void SetUp() override {
    ASSERT_FALSE(SampleTree::Root().empty()) << "mkdata did not write the sample tree";
    ASSERT_TRUE(started_) << "the game did not start";
  }

  static inline StartedGame game_;
  static inline bool started_ = false;
  static inline std::string saved_;
};

}  // namespace tarvex::testing
