// The ambient particles in races on the generated courses, through the
// game's own level start and race frame: they are in use on the island, the
// factory and the emerald course, yet a race with them and the same race
// with them left out give the same state hashes. Their draws come from the
// cosmetic generator; only the island drifters take race words at level
// start, and the start countdown's reset of the random cursors takes that
// away again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/level_start_steps.h"
#include "race/ambient_particles.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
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
      if (f == 0) EXPECT_EQ(with.word[f] != without.word[f], c.course == 1);
      if (with.countdown[f] < 60) reset = true;
      if (reset) ASSERT_EQ(with.word[f], without.word[f]) << "before frame " << f;
    }
    EXPECT_TRUE(reset);
  }
}

}  // namespace
}  // namespace tarvex
