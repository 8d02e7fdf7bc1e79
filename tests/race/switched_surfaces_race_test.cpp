// A switch fired in a scripted race changes its surfaces: racer 0 runs into
// the island's switch 0 (which fires on entry) through the game's race
// frame, and the surface polygons the course registered for it keep their
// pictures until the frame it fires; from then on, frame by frame as the
// course update leaves them, its tiles show the pictures at (192, 64),
// (192, 128) and (192, 192) on three successive even frames and stay, its
// water alternates between (144, 192) and (144, 216) every fourth frame,
// sounds 33 and 26 play on each frame until the tiles move, and the
// surfaces of the armed switch 1 never change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/track.h"
#include "devices/sound.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "race/courses/texture_animation.h"
#include "shell/loop_steps.h"

namespace tarvex {
namespace {

using testing::GoFrame;
using testing::RecordedRace;

constexpr s32 FirstSound = 33;
constexpr s32 SecondSound = 26;

// What the course update left on one frame: the frame counters it read,
// switch 0's stage and every corner of switch 0's and switch 1's surfaces.
struct SurfaceFrame {
  s32 evenOdd = 0;    // FrameCounters[1]
  s32 eighths = 0;    // FrameCounters[6]
  s32 stage = 0;
  s16 state = 1;      // switch 0
  std::vector<PolygonUV> corners[2];  // of the entries of sets 0 and 1, in entry order
};

std::vector<SurfaceFrame>* SwitchedSurfacesRaceRecording = nullptr;

std::vector<PolygonUV> SetCorners(const SwitchSurfaceSet& s) {
  std::vector<PolygonUV> out;
  for (s32 e = s.firstWater; e < s.firstWater + s.waterCount; ++e) {
    for (const PolygonUV& c : TexAnimEntries[e].polygon->uv) out.push_back(c);
  }
  for (s32 e = s.firstTile; e < s.firstTile + s.tileCount; ++e) {
    for (const PolygonUV& c : TexAnimEntries[e].polygon->uv) out.push_back(c);
  }
  return out;
}

void SwitchedSurfacesRaceRecordingUpdateCourseObjects() {
  GameRaceFrameSteps.UpdateCourseObjects();
  if (SwitchedSurfacesRaceRecording == nullptr) return;
  SurfaceFrame f;
  f.evenOdd = FrameCounters[1];
  f.eighths = FrameCounters[6];
  f.stage = SwitchStage[0];
  f.state = CollSwitchState(0);
  f.corners[0] = SetCorners(SwitchSurfaceSets[0]);
  f.corners[1] = SetCorners(SwitchSurfaceSets[1]);
  SwitchedSurfacesRaceRecording->push_back(f);
}

bool SwitchedSurfacesRaceHas(const std::vector<s32>& ids, s32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

class SwitchedSurfacesRaceTest : public testing::HeadlessGameTest {};

TEST_F(SwitchedSurfacesRaceTest, AFiredSwitchChangesItsSurfaces) {
  ASSERT_NE(SoundLoaded[FirstSound], 0);
  ASSERT_NE(SoundLoaded[SecondSound], 0);
  std::vector<SurfaceFrame> frames;
  SwitchedSurfacesRaceRecording = &frames;
  RaceSteps.UpdateCourseObjects = SwitchedSurfacesRaceRecordingUpdateCourseObjects;
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  const RecordedRace race(testing::RaceOptions(1, 2, 1, 1), script, 141, testing::StandBeforeSwitchZero, {}, true);
  RaceSteps.UpdateCourseObjects = GameRaceFrameSteps.UpdateCourseObjects;
  SwitchedSurfacesRaceRecording = nullptr;
  ASSERT_EQ(race.frames.size(), 141u) << race.reason;
  ASSERT_EQ(frames.size(), race.preRoll.size() + race.frames.size());

  // The island registers both bands and all four tiles of each of switch
  // 0's two objects (453 and 603), and the same of switch 1's.
  EXPECT_EQ(SwitchSurfaceSets[0].waterCount, 4);
  EXPECT_EQ(SwitchSurfaceSets[0].tileCount, 8);
  EXPECT_EQ(SwitchSurfaceSets[1].waterCount, 4);
  EXPECT_EQ(SwitchSurfaceSets[1].tileCount, 8);
  const s32 waters = SwitchSurfaceSets[0].waterCount;

  const std::size_t pre = race.preRoll.size();
  auto at = [&](int n) -> const SurfaceFrame& { return frames[pre + static_cast<std::size_t>(n)]; };
  auto heard = [&](int n) { return race.Frame(n).heardBefore; };
  int fired = -1;
  for (int n = 0; n < 141 && fired < 0; ++n) {
    if (at(n).state == 0) fired = n;
  }
  ASSERT_GT(fired, GoFrame) << "the racer never fired switch 0";
  const SurfaceFrame& start = frames.front();

  // Armed: the pictures the course data gives, no sounds.
  for (std::size_t i = 0; i < pre + static_cast<std::size_t>(fired); ++i) {
    EXPECT_EQ(frames[i].stage, 0);
    ASSERT_EQ(frames[i].corners[0].size(), start.corners[0].size());
    for (std::size_t c = 0; c < start.corners[0].size(); ++c) {
      EXPECT_EQ(frames[i].corners[0][c].u, start.corners[0][c].u) << i;
      EXPECT_EQ(frames[i].corners[0][c].v, start.corners[0][c].v) << i;
    }
  }
  for (int n = 0; n < fired; ++n) {
    EXPECT_FALSE(SwitchedSurfacesRaceHas(heard(n), FirstSound)) << n;
    EXPECT_FALSE(SwitchedSurfacesRaceHas(heard(n), SecondSound)) << n;
  }

  // Fired: frame by frame from the frame it fires on.
  s32 stage = 0;
  s32 waterFrame = -1;  // the water picture shown, -1 the course's own
  for (int n = fired; n < 141; ++n) {
    SCOPED_TRACE("race frame " + std::to_string(n) + " (switch 0 fired on " + std::to_string(fired) + ")");
    const SurfaceFrame& f = at(n);
    EXPECT_EQ(f.state, 0);
    // The sounds while the stage was 0 when the frame began.
    EXPECT_EQ(SwitchedSurfacesRaceHas(heard(n), FirstSound), stage == 0);
    EXPECT_EQ(SwitchedSurfacesRaceHas(heard(n), SecondSound), stage == 0);
    if (f.evenOdd == 0 && stage < 3) ++stage;
    if ((f.eighths & 3) == 0) waterFrame = f.eighths / 4;
    EXPECT_EQ(f.stage, stage);
    for (s32 e = 0; e < waters + SwitchSurfaceSets[0].tileCount; ++e) {
      const TexAnimEntry& entry =
          TexAnimEntries[e < waters ? SwitchSurfaceSets[0].firstWater + e : SwitchSurfaceSets[0].firstTile + e - waters];
      for (int k = 0; k < 4; ++k) {
        const PolygonUV& c = f.corners[0][static_cast<std::size_t>(e * 4 + k)];
        const PolygonUV& was = start.corners[0][static_cast<std::size_t>(e * 4 + k)];
        if (e < waters) {
          if (waterFrame < 0) {
            EXPECT_EQ(c.v, was.v);
          } else {
            EXPECT_EQ(c.u, 144 * 65536 + entry.corner[k].du);
            EXPECT_EQ(c.v, (192 + 24 * waterFrame) * 65536 + entry.corner[k].dv);
          }
        } else if (stage == 0) {
          EXPECT_EQ(c.v, was.v);
        } else {
          EXPECT_EQ(c.u, 192 * 65536 + entry.corner[k].du);
          EXPECT_EQ(c.v, 64 * stage * 65536 + entry.corner[k].dv);
        }
      }
    }
  }
  EXPECT_EQ(stage, 3) << "the tiles reached their last picture";
  EXPECT_GE(waterFrame, 0);

  // Switch 1 stays armed, its surfaces as the course gives them.
  for (const SurfaceFrame& f : frames) {
    ASSERT_EQ(f.corners[1].size(), start.corners[1].size());
    for (std::size_t c = 0; c < f.corners[1].size(); ++c) {
      EXPECT_EQ(f.corners[1][c].u, start.corners[1][c].u);
      EXPECT_EQ(f.corners[1][c].v, start.corners[1][c].v);
    }
  }
}

}  // namespace
}  // namespace tarvex
