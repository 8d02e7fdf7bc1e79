// Racer sounds in scripted races through the game's race frame: the sounds
// a player's racer queues (its pendingSound as the frame's sound step finds
// it) and the slots that step starts through PlaySoundEffect, frame by
// frame: the jump on its take-off frame, the second jump on the frame after
// the press that gives it, the footsteps on the frames where the running
// animation takes a frame marked with one, and the bump when one player
// runs into the other, on the frame of contact and then not again while the
// bump sounds are held off. With the effect volume option at 0 the same sounds are
// queued and cleared, and nothing plays at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "devices/sound.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "race/racer_motion_model.h"
#include "base/settings.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

using testing::GoFrame;
using testing::RecordedRace;

constexpr s32 JumpSound = 7;
constexpr s32 SecondJumpSound = 13;
constexpr s32 BumpSound = 24;
constexpr s32 CountdownSounds[] = {53, 54, 55};

bool RacerSoundsHas(const std::vector<s32>& ids, s32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The footstep sound of the frame entry the racer's animation took this
// frame (2 + its code, 17 + it off the track), -1 for none: a frame without
// a step, an entry without a code, or a racer sinking.
s32 Footstep(const Racer& r) {
  const s32 code = r.animStepped != 0 ? static_cast<u16>(r.animEntry) >> 12 : 0;
  if (code == 0 || r.sinkDepth != 0) return -1;
  return (r.offTrack != 0 ? 17 : 2) + code;
}

// Racer 0 on the first level stretch of the racing line, facing along it.
void StandOnTrack() {
  const std::vector<testing::TrackSpot> spots = testing::LevelSpots(2, 12);
  ASSERT_FALSE(spots.empty());
  const testing::TrackSpot spot = spots.front();
  testing::StandRacer(Players[0], spot.x, spot.z, spot.height, spot.heading);
}

class RacerSoundsTest : public testing::HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    kept_.Keep(GameSettings);
    // Each race starts in silence, whatever an earlier race left playing.
    for (s32 id = 0; id < SoundSlotCount; ++id) {
      if (SoundBuffer[id] != nullptr) StopSFX(id);
    }
  }

  // The jump script in a one-racer time attack on course 5.
  static RecordedRace JumpRace() {
    const racerun::PadScript script = testing::LoadScript("jump.pads");
    return RecordedRace(testing::RaceOptions(5, 2, 1, 1), script, 161, StandOnTrack, {}, true);
  }

  testing::SavedGlobals kept_;
};

TEST_F(RacerSoundsTest, JumpSoundsOnTheirFrames) {
  ASSERT_NE(SoundLoaded[JumpSound], 0);
  ASSERT_NE(SoundLoaded[SecondJumpSound], 0);
  for (s32 id : {3, 4}) ASSERT_NE(SoundLoaded[id], 0) << id;  // the footsteps
  const RecordedRace race = JumpRace();
  ASSERT_EQ(race.frames.size(), 161u) << race.reason;
  // Take-off on frame 70 (the press); the second jump on frame 81, the
  // frame after the press on frame 80 (the air counter has waited at 10
  // since frame 78). Nothing else is queued but the footsteps of the run,
  // and each queued sound is played by the frame that queued it and cleared.
  int footsteps = 0;
  for (int n = GoFrame; n <= 160; ++n) {
    const testing::FrameRecord& f = race.Frame(n);
    const s32 wanted = n == 70 ? JumpSound : n == 81 ? SecondJumpSound : Footstep(f.racers[0]);
    if (wanted != JumpSound && wanted != SecondJumpSound && wanted != -1) ++footsteps;
    EXPECT_EQ(f.queued[0], wanted) << "frame " << n;
    if (wanted != -1) {
      EXPECT_EQ(f.played, std::vector<s32>{wanted}) << "frame " << n;
    } else {
      EXPECT_TRUE(f.played.empty()) << "frame " << n;
    }
    EXPECT_EQ(f.racers[0].pendingSound, -1) << "frame " << n;
  }
  EXPECT_GT(footsteps, 4) << "the run before the jump takes its marked frames";
  // The start calls play too (after the sound step of their frames).
  std::vector<s32> heard;
  for (const auto* frames : {&race.preRoll, &race.frames}) {
    for (const testing::FrameRecord& f : *frames) {
      heard.insert(heard.end(), f.heardBefore.begin(), f.heardBefore.end());
    }
  }
  for (s32 id : CountdownSounds) EXPECT_TRUE(RacerSoundsHas(heard, id)) << id;
}

TEST_F(RacerSoundsTest, EffectVolumeZeroPlaysNothingButStillClearsTheQueue) {
  GameSettings.SFXVolume = 0;
  const RecordedRace race = JumpRace();
  ASSERT_EQ(race.frames.size(), 161u) << race.reason;
  for (const auto* frames : {&race.preRoll, &race.frames}) {
    for (const testing::FrameRecord& f : *frames) {
      EXPECT_TRUE(f.played.empty()) << (f.race ? "frame " : "pre-roll frame ") << f.number;
      EXPECT_TRUE(f.heardBefore.empty()) << (f.race ? "frame " : "pre-roll frame ") << f.number;
      EXPECT_EQ(f.racers[0].pendingSound, -1);
    }
  }
  EXPECT_EQ(race.Frame(70).queued[0], JumpSound);
  EXPECT_EQ(race.Frame(81).queued[0], SecondJumpSound);
}

// The frame's contact test of two racers as the collision step makes it:
// a broad test in units of 16 world units, then both moves in 16 equal
// steps until the racers are nearer than the sum of their radii. Both
// stand on one level floor, so the heights play no part.
bool Touch(s32 ax0, s32 az0, s32 ax1, s32 az1, s32 bx0, s32 bz0, s32 bx1, s32 bz1, s64 reach) {
  const s64 bx = (bx1 >> 16) - (ax0 >> 16), bz = (bz1 >> 16) - (az0 >> 16);
  if (!(bx * bx + bz * bz < (reach / 4) * (reach / 4))) return false;
  const s64 sax = (static_cast<s64>(ax1) - ax0) / 16, saz = (static_cast<s64>(az1) - az0) / 16;
  const s64 sbx = (static_cast<s64>(bx1) - bx0) / 16, sbz = (static_cast<s64>(bz1) - bz0) / 16;
  s64 pax = ax0, paz = az0, pbx = bx0, pbz = bz0;
  for (int step = 0; step < 16; ++step) {
    pax += sax;
    paz += saz;
    pbx += sbx;
    pbz += sbz;
    const s64 dx = (pbx >> 12) - (pax >> 12), dz = (pbz >> 12) - (paz >> 12);
    if (dx * dx + dz * dz < reach * reach) return true;
  }
  return false;
}

TEST_F(RacerSoundsTest, BumpSoundOnTheFrameOfContact) {
  ASSERT_NE(SoundLoaded[BumpSound], 0);
  // Two players, both character 0, on the same level stretch: player 1
  // stands 200 units ahead of player 0, who runs into it. Both get
  // character 0's collision radius of 17 units, which the computer-racer
  // set-up gives every racer (this race leaves it at 0).
  constexpr s32 Radius = 17;
  constexpr s32 Ahead = 200;
  auto place = [&] {
    const std::vector<testing::TrackSpot> spots = testing::LevelSpots(2, 12);
    ASSERT_FALSE(spots.empty());
    const testing::TrackSpot spot = spots.front();
    testing::StandRacer(Players[0], spot.x, spot.z, spot.height, spot.heading);
    const double angle = spot.heading * 2 * 3.14159265358979 / 4096;
    const s32 bx = spot.x + static_cast<s32>(std::lround(Ahead * std::sin(angle)));
    const s32 bz = spot.z + static_cast<s32>(std::lround(Ahead * std::cos(angle)));
    testing::StandRacer(Players[1], bx, bz, spot.height, spot.heading);
    Players[0].collisionRadius = Radius;
    Players[1].collisionRadius = Radius;
  };
  const racerun::PadScript script = testing::LoadScript("bump.pads");
  const RecordedRace race(testing::RaceOptions(1, 1, 2, 2, {0, 0, 2, 3, 4}), script, 200, place, {},
                          true);
  ASSERT_EQ(race.frames.size(), 200u) << race.reason;

  // Player 0 drives as the control arithmetic says until the contact; its
  // move each frame (before the movement step) is where it was plus its
  // velocity. The first frame on which the moves touch is the bump.
  const Racer& still = race.Racer0(GoFrame - 1);
  const Racer& other = race.Frame(GoFrame - 1).racers[1];
  testing::MotionModel model(still);
  int contact = 0;
  for (int n = GoFrame; n < 200 && contact == 0; ++n) {
    ASSERT_TRUE(model.Step(script.Word(n, 0))) << model.outside;
    if (Touch(model.prevX, model.prevZ, model.prevX + model.velX, model.prevZ + model.velZ, other.x,
              other.z, other.x, other.z, 2 * Radius)) {
      contact = n;
      break;
    }
    const Racer& r = race.Racer0(n);
    EXPECT_EQ(r.x, model.x) << n;
    EXPECT_EQ(r.z, model.z) << n;
    EXPECT_EQ(race.Frame(n).racers[1].x, other.x) << n;
  }
  ASSERT_NE(contact, 0) << "player 0 never reached player 1";
  for (int n = GoFrame; n < contact; ++n) EXPECT_EQ(race.Frame(n).queued[0], Footstep(race.Racer0(n))) << n;
  EXPECT_EQ(race.Frame(contact).queued[0], BumpSound);
  EXPECT_TRUE(RacerSoundsHas(race.Frame(contact).played, BumpSound));
  // Held off for the next four frames (the hold-off of 5 counts down at the
  // end of each frame, the contact's own included).
  for (int n = contact + 1; n <= contact + 4; ++n) EXPECT_NE(race.Frame(n).queued[0], BumpSound) << n;
  // The bump pushed them apart: player 1 moves.
  EXPECT_NE(race.Frame(contact + 1).racers[1].x, other.x);
}

}  // namespace
}  // namespace tarvex
