// The ambient particles in races on the generated courses, through the
// game's own level start and race frame: they are in use on the island, the
// factory and the emerald course, yet a race with them and the same race
// with them left out give the same state hashes. Their draws come from the
// cosmetic generator; only the island drifters take race words at level
// start, and the start countdown's reset of the random cursors takes that
// away again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/effects/ambient_particles.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "shell/level_start_steps.h"
#include "shell/loop_steps.h"

namespace tarvex {
namespace {

using testing::RecordedRace;

constexpr s64 kRaceFrames = 150;

// The word cursor and the countdown before each frame.
struct Cursors {
  std::vector<s32> word, countdown;
  void Take() {
    word.push_back(RandomWordPtr);
    countdown.push_back(RaceCountdown);
  }
};

class AmbientRaceTest : public testing::HeadlessGameTest {
 protected:
  void TearDown() override {
    LevelSteps.InitAmbientParticles = GameLevelStartSteps.InitAmbientParticles;
    RaceSteps.UpdateAmbientParticles = GameRaceFrameSteps.UpdateAmbientParticles;
  }
};

int LiveParticles() {
  int n = 0;
  for (const AmbientParticle& p : AmbientParticles) n += p.active != 0 && p.life != 0;
  return n;
}

TEST_F(AmbientRaceTest, AmbientParticlesNeverChangeTheRace) {
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  struct Case {
    s32 course, mode, racers, players;
  };
  const Case cases[] = {{1, 0, 5, 1}, {3, 0, 5, 1}, {5, 1, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("course " + std::to_string(c.course));
    const racerun::Options options = testing::RaceOptions(c.course, c.mode, c.racers, c.players);
    Cursors with, without;
    int most = 0;
    const RecordedRace a(options, script, kRaceFrames, {}, [&](const testing::FrameRecord&) {
      with.Take();
      most = std::max(most, LiveParticles());
    });
    LevelSteps.InitAmbientParticles = [] {};
    RaceSteps.UpdateAmbientParticles = [] {};
    const RecordedRace b(options, script, kRaceFrames, {}, [&](const testing::FrameRecord&) { without.Take(); });
    LevelSteps.InitAmbientParticles = GameLevelStartSteps.InitAmbientParticles;
    RaceSteps.UpdateAmbientParticles = GameRaceFrameSteps.UpdateAmbientParticles;

    // The particles were there: the island's flocks and drifters, the
    // factory's puffs (two a frame for twelve frames), a sparkle a frame.
    EXPECT_GE(most, c.course == 1 ? 60 : c.course == 3 ? 22 : 13);
    ASSERT_EQ(a.frames.size(), static_cast<std::size_t>(kRaceFrames));
    EXPECT_EQ(a.Hashes(), b.Hashes());
    // The island's drifters took their words at the level start; from the
    // countdown's reset on the cursors agree.
    ASSERT_EQ(with.word.size(), without.word.size());
    bool reset = false;
    for (std::size_t f = 0; f < with.word.size(); ++f) {
      if (f == 0) {
        EXPECT_EQ(with.word[f] != without.word[f], c.course == 1);
      }
      if (with.countdown[f] < 60) reset = true;
      if (reset) {
        ASSERT_EQ(with.word[f], without.word[f]) << "before frame " << f;
      }
    }
    EXPECT_TRUE(reset);
  }
}

// The cells the particles draw from, as the level start loaded them at 16
// bits: the factory's twelve puff frames on page 3 (which no polygon of the
// course reads), the sparkles' four frames and their copy on the effects
// page, and the flocks' and drifters' frames on the misc page.
TEST_F(AmbientRaceTest, TheCellsTheParticlesDrawFromAreOnTheirPages) {
  constexpr u16 kKey = 0x07C0;
  auto inked = [](s32 page, int u, int v, int size) {
    const u16* texels = static_cast<const u16*>(TPageSlot[page]);
    std::vector<u16> cell;
    for (int y = v; y < v + size; ++y)
      for (int x = u; x < u + size; ++x) cell.push_back(texels[y * 256 + x]);
    return cell;
  };
  auto count = [&](const std::vector<u16>& cell) {
    return static_cast<int>(std::count_if(cell.begin(), cell.end(), [&](u16 t) { return t != kKey; }));
  };
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  {
    const RecordedRace race(testing::RaceOptions(3, 0, 1, 1), script, 1);
    ASSERT_NE(TPageSlot[3], nullptr);
    std::vector<std::vector<u16>> puffs;
    for (int a = 0; a < 12; ++a) {
      puffs.push_back(inked(3, (a % 6) * 32 + 64, (a / 6) * 32 + 128, 32));
      EXPECT_GT(count(puffs.back()), 40) << "puff " << a;
      for (int b = 0; b < a; ++b) EXPECT_NE(puffs[a], puffs[b]) << a << " " << b;
    }
    for (s32 i = 0; i < TrackPolygonCount; ++i) {
      const TrackPolygon& p = TrackPolygons[i];
      if (p.page != 3) continue;
      s32 u0 = 255, u1 = 0, v0 = 255, v1 = 0;
      for (int k = 0; k < ((p.flags & 1) ? 4 : 3); ++k) {
        u0 = std::min(u0, p.uv[k].u >> 16), u1 = std::max(u1, p.uv[k].u >> 16);
        v0 = std::min(v0, p.uv[k].v >> 16), v1 = std::max(v1, p.uv[k].v >> 16);
      }
      EXPECT_TRUE(u1 < 64 || v1 < 128 || v0 > 191) << "polygon " << i << " reads " << u0 << "," << v0 << " to " << u1 << ","
                                                    << v1;
    }
  }
  const RecordedRace race(testing::RaceOptions(1, 0, 1, 1), script, 1);
  for (int copy = 0; copy < 2; ++copy)
    for (int c = 0; c < 4; ++c)
      EXPECT_GT(count(inked(TPageRole[TPSLOT_EFFECTS], copy * 64 + c * 16, 96, 16)), 4) << copy << "," << c;
  for (int row = 0; row < 4; ++row)
    for (int f = 0; f < 6; ++f)
      EXPECT_GT(count(inked(TPageRole[TPSLOT_MISC], f * 32, 128 + row * 32, 32)), 10) << row << "," << f;
}

}  // namespace
}  // namespace tarvex
