// The factory's and the ruin's machinery in scripted races on the sample
// courses: racer 0 runs into collision switch 0 (which fires on entry)
// through the game's race frame. On the factory the first emerald waits 48
// frames, jumps with sound 14 and climbs as its speed of 40 runs down; on
// the ruin gate 0 plays sound 36 48 frames on, its pieces turn from the
// next frame, rise and spread from the 84th and vanish on the 118th. The
// rest of each course's machinery stays still. A racer standing on the
// sample factory's platform under the ring dispenser is thrown a ring every
// fifth frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/track.h"
#include "devices/sound.h"
#include "race/items/collectables.h"
#include "race/courses/factory_ruin_scenery.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "shell/loop_steps.h"

namespace tarvex {
namespace {

using testing::GoFrame;
using testing::RecordedRace;

// What the course update left on one frame.
struct MachineryFrame {
  s16 switch0 = 1;
  s32 timer[2] = {0, 0};  // the first emerald's and the second's, or the gates'
  TrackObject watched[5];
};

std::vector<MachineryFrame>* FactoryRuinRaceRecording = nullptr;
const s32* Watched = nullptr;  // five object numbers

void FactoryRuinRaceRecordingUpdateCourseObjects() {
  GameRaceFrameSteps.UpdateCourseObjects();
  if (FactoryRuinRaceRecording == nullptr) return;
  MachineryFrame f;
  f.switch0 = CollSwitchState(0);
  if (Course == 3) {
    f.timer[0] = FactoryJumpTimerA;
    f.timer[1] = FactoryJumpTimerB;
  } else {
    f.timer[0] = RuinGateTimer[0];
    f.timer[1] = RuinGateTimer[1];
  }
  for (int k = 0; k < 5; ++k) f.watched[k] = VisObj[Watched[k]];
  FactoryRuinRaceRecording->push_back(f);
}

bool FactoryRuinRaceHas(const std::vector<s32>& ids, s32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

class FactoryRuinRaceTest : public testing::HeadlessGameTest {
 protected:
  // Races course `course` for `frames` race frames with racer 0 sent into
  // switch 0, keeping what each course update left; the race frame on
  // which the switch fired.
  int Race(int course, int frames, const s32 (&watched)[5]) {
    Watched = watched;
    machinery_.clear();
    FactoryRuinRaceRecording = &machinery_;
    RaceSteps.UpdateCourseObjects = FactoryRuinRaceRecordingUpdateCourseObjects;
    race_ = std::make_unique<RecordedRace>(testing::RaceOptions(course, 2, 1, 1), testing::LoadScript("accelerate.pads"), frames,
                                           testing::StandBeforeSwitchZero, nullptr, true);
    RaceSteps.UpdateCourseObjects = GameRaceFrameSteps.UpdateCourseObjects;
    FactoryRuinRaceRecording = nullptr;
    EXPECT_EQ(race_->frames.size(), static_cast<std::size_t>(frames)) << race_->reason;
    EXPECT_EQ(machinery_.size(), race_->preRoll.size() + race_->frames.size());
    for (int n = 0; n < frames; ++n) {
      if (At(n).switch0 == 0) return n;
    }
    return -1;
  }
  const MachineryFrame& At(int n) const { return machinery_[race_->preRoll.size() + static_cast<std::size_t>(n)]; }
  bool Heard(int n, s32 sound) const { return FactoryRuinRaceHas(race_->Frame(n).heardBefore, sound); }

  std::vector<MachineryFrame> machinery_;
  std::unique_ptr<RecordedRace> race_;
};

TEST_F(FactoryRuinRaceTest, TheFactorysFirstEmeraldJumpsFortyEightFramesAfterItsSwitch) {
  ASSERT_NE(SoundLoaded[14], 0);
  // The first emerald, the second, a debris piece, the panel, the tiles.
  const s32 watched[5] = {781, 777, 880, 788, 783};
  constexpr int Frames = 200;
  const int fired = Race(3, Frames, watched);
  ASSERT_GT(fired, GoFrame) << "the racer never fired switch 0";
  ASSERT_LT(fired + 48 + 40, Frames);
  const TrackObject before = At(fired).watched[0];
  for (int n = 0; n < fired; ++n) EXPECT_EQ(At(n).timer[0], 0) << n;
  EXPECT_EQ(At(fired).timer[0], 2);
  for (int n = fired; n < fired + 48; ++n) {
    EXPECT_EQ(At(n).watched[0].pivotY, before.pivotY) << n;
    EXPECT_EQ(At(n).watched[0].pivotX, before.pivotX) << n;
    EXPECT_FALSE(Heard(n, 14)) << n;
  }
  // n frames into the jump: 40n - n(n - 1)/2 up, 8n along x.
  for (int n = 1; n <= 40; ++n) {
    const MachineryFrame& f = At(fired + 47 + n);
    EXPECT_EQ(f.watched[0].pivotY, before.pivotY + 40 * n - n * (n - 1) / 2) << n;
    EXPECT_EQ(f.watched[0].pivotX, before.pivotX + 8 * n) << n;
    EXPECT_EQ(f.watched[0].pivotZ, before.pivotZ);
    EXPECT_EQ(Heard(fired + 47 + n, 14), n == 1) << n;
  }
  // Switch 1 stays armed: the second emerald, its tiles, the debris and the
  // panel stay as they were.
  const MachineryFrame& first = machinery_.front();
  for (const MachineryFrame& f : machinery_) {
    EXPECT_EQ(f.timer[1], 0);
    for (int k = 1; k < 5; ++k) {
      EXPECT_EQ(f.watched[k].pivotX, first.watched[k].pivotX) << watched[k];
      EXPECT_EQ(f.watched[k].pivotY, first.watched[k].pivotY) << watched[k];
      EXPECT_EQ(f.watched[k].rotX, first.watched[k].rotX) << watched[k];
    }
  }
}

TEST_F(FactoryRuinRaceTest, TheRuinsFirstGateBurstsOnItsScheduleAfterItsSwitch) {
  ASSERT_NE(SoundLoaded[36], 0);
  // Gate 0's pieces, and a piece of gate 1.
  const s32 watched[5] = {786, 991, 993, 994, 789};
  constexpr int Frames = 200;
  const int fired = Race(4, Frames, watched);
  ASSERT_GT(fired, GoFrame) << "the racer never fired switch 0";
  ASSERT_LT(fired + 120, Frames);
  const MachineryFrame start = At(fired);
  for (int n = fired; n < Frames; ++n) {
    SCOPED_TRACE("race frame " + std::to_string(n) + " (switch 0 fired on " + std::to_string(fired) + ")");
    const MachineryFrame& f = At(n);
    const s32 t = std::min(n - fired + 2, 150);
    EXPECT_EQ(f.timer[0], t);
    EXPECT_EQ(Heard(n, 36), t == 50);
    const s32 turned = t > 50 ? std::min(t, 119) - 50 : 0;
    s32 rise = 0, side = 0;
    for (s32 u = 86; u <= std::min(t, 119); ++u) {
      rise += u - 85;
      side += (u - 85) >> 1;
    }
    EXPECT_EQ(f.watched[0].rotX, (-12 * turned) & 4095);
    EXPECT_EQ(f.watched[1].rotZ, (12 * turned) & 4095);
    EXPECT_EQ(f.watched[2].rotZ, (-12 * turned) & 4095);
    EXPECT_EQ(f.watched[3].rotX, (12 * turned) & 4095);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f.watched[k].pivotY, start.watched[k].pivotY + rise) << k;
      EXPECT_EQ(f.watched[k].radius == -1, t >= 120) << k;
    }
    EXPECT_EQ(f.watched[0].pivotZ, start.watched[0].pivotZ - side);
    EXPECT_EQ(f.watched[1].pivotX, start.watched[1].pivotX - side);
    EXPECT_EQ(f.watched[2].pivotX, start.watched[2].pivotX + side);
    EXPECT_EQ(f.watched[3].pivotZ, start.watched[3].pivotZ + side);
    // Gate 1 waits for its own switch.
    EXPECT_EQ(f.timer[1], 0);
    EXPECT_EQ(f.watched[4].rotX, 0);
    EXPECT_NE(f.watched[4].radius, -1);
  }
}


// The dispenser's frames: the racer its turn came to, and the rings it
// threw (a ring thrown this frame has its whole life left).
std::vector<std::pair<s32, s32>>* Dispensed = nullptr;

void DispenserUpdateCourseObjects() {
  const s32 turn = FrameCounters[4];
  GameRaceFrameSteps.UpdateCourseObjects();
  s32 thrown = 0;
  for (const HomingCollectable& h : HomingCollectables) thrown += h.life == 300 && h.target == -1 ? 1 : 0;
  if (Dispensed != nullptr) Dispensed->push_back({turn, thrown});
}

// Racer 0 on the platform in reach of the dispenser.
void StandOnTheDispenserPlatform() {
  testing::StandRacer(Players[0], FactoryDispenserX, FactoryDispenserZ, -FactoryDispenserY, 0);
}

TEST_F(FactoryRuinRaceTest, ARacerOnTheDispenserPlatformIsThrownARingEveryFifthFrame) {
  std::vector<std::pair<s32, s32>> frames;
  Dispensed = &frames;
  RaceSteps.UpdateCourseObjects = DispenserUpdateCourseObjects;
  const RecordedRace race(testing::RaceOptions(3, 0, 5, 1), testing::LoadScript("accelerate.pads"), GoFrame,
                          StandOnTheDispenserPlatform);
  RaceSteps.UpdateCourseObjects = GameRaceFrameSteps.UpdateCourseObjects;
  Dispensed = nullptr;
  ASSERT_EQ(race.frames.size(), static_cast<std::size_t>(GoFrame)) << race.reason;
  // Standing through the countdown on the platform, in reach; the rings
  // reach it.
  const Racer& last = race.Racer0(GoFrame - 1);
  const s64 dx = (last.x >> 12) - FactoryDispenserX, dy = (last.y >> 12) - FactoryDispenserY;
  const s64 dz = (last.z >> 12) - FactoryDispenserZ;
  EXPECT_LT(dx * dx + dy * dy + dz * dz, FactoryDispenserReach2);
  EXPECT_GT(last.rings, 0);
  int rings = 0;
  for (std::size_t n = race.preRoll.size(); n < frames.size(); ++n) {
    EXPECT_EQ(frames[n].second, frames[n].first == 0 ? 1 : 0) << "race frame " << n - race.preRoll.size();
    rings += frames[n].second;
  }
  EXPECT_EQ(rings, GoFrame / 5);
}

}  // namespace
}  // namespace tarvex
