// The racer animation: the state chosen from the racer's motion and the
// race's phase, the list interpreter (frames, footsteps, loops and list
// ends), the immediate list switches, and the blink timers. Lists whose
// switches, jumps or frame numbers lie out of range animate without
// leaving their list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "race/racers/animation_lists.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/racers/racer_control.h"
#include "base/tables.h"

namespace tarvex {
namespace {

class RacerAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRaceState();
    GameMode = 0;
    SubMode = 0;
    RaceCountdown = 0;
    EndSequenceFrames = 0;
    for (Racer& r : Players) std::memset(&r, 0, sizeof r);
    for (int c = 0; c < AnimCharacterCount; ++c) saved_[c] = CharacterAnimSets[c];
  }
  void TearDown() override {
    for (int c = 0; c < AnimCharacterCount; ++c) CharacterAnimSets[c] = saved_[c];
    for (Racer& r : Players) std::memset(&r, 0, sizeof r);
    ResetRaceState();
  }

  // A racer of a character standing on the ground, as a race start leaves
  // it; Players[1], so that the start rule of player 1's racer stays out.
  static Racer& Standing(int type) {
    Racer& r = Players[1];
    std::memset(&r, 0, sizeof r);
    ResetRacer(&r, type);
    return r;
  }
  // The frame numbers (animFrameIndex + 1) of n calls.
  static std::vector<int> Frames(Racer& r, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      SelectRacerAnimation(&r);
      out.push_back(r.animFrameIndex + 1);
    }
    return out;
  }

  const AnimList* saved_[AnimCharacterCount] = {};
};

std::vector<int> Seq(std::initializer_list<std::pair<int, int>> runs) {
  // Each pair: first..last, counting up or down.
  std::vector<int> out;
  for (auto [a, b] : runs) {
    for (int f = a;; f += a <= b ? 1 : -1) {
      out.push_back(f);
      if (f == b) break;
    }
  }
  return out;
}
std::vector<int> Repeat(int frame, int n) { return std::vector<int>(std::size_t(n), frame); }
std::vector<int> RacerAnimationJoin(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// --- the states a racer's motion gives ------------------------------------------------

TEST_F(RacerAnimationTest, StandingHoldsItsFirstFrameThenLoopsTheIdleMovement) {
  Racer& r = Standing(0);
  // 29 held 61 times, then 30..64..53, and from there 54..64..53 again.
  const std::vector<int> want =
      RacerAnimationJoin({Repeat(29, 61), Seq({{30, 64}, {63, 53}}), Seq({{54, 64}, {63, 53}}), Seq({{54, 64}})});
  const std::vector<int> got = Frames(r, int(want.size()));
  EXPECT_EQ(got, want);
  EXPECT_EQ(r.animId, AnimStand);
  EXPECT_EQ(r.animPrev, AnimStand);
  EXPECT_EQ(r.animStepped, 1);
}

TEST_F(RacerAnimationTest, RunningStepsWithTheClockAtEachSpeed) {
  struct Case {
    s32 speed;
    const char* stepped;  // per call
    std::vector<int> frames;  // the frame shown after each call
  };
  // From standing the run starts with a forced step (clock 0x201); the clock
  // then grows by speed >> 8 a call and steps when it passes 512, keeping
  // its low 9 bits.
  const Case cases[] = {
      {0x10000, "11010101010101010101", {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11}},
      {0x20000, "11111111111111", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}},
      {0x8000, "1001000100010", {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Racer& r = Standing(0);
    SelectRacerAnimation(&r);  // standing
    r.speedFwd = c.speed;
    std::string stepped;
    std::vector<int> frames;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SelectRacerAnimation(&r);
      EXPECT_EQ(r.animId, AnimRun);
      stepped += char('0' + r.animStepped);
      frames.push_back(r.animFrameIndex + 1);
      r.pendingSound = -1;
    }
    EXPECT_EQ(stepped, c.stepped);
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(RacerAnimationTest, ARunStateAtSpeedZeroKeepsItsFrame) {
  Racer& r = Standing(0);
  SelectRacerAnimation(&r);
  r.speedFwd = 0x20000;
  Frames(r, 3);  // run frames 1, 2, 3
  r.speedFwd = 0;
  r.speedSide = 1;  // not at rest, not sliding: the run state stays
  for (int i = 0; i < 50; ++i) {
    SelectRacerAnimation(&r);
    EXPECT_EQ(r.animId, AnimRun);
    EXPECT_EQ(r.animStepped, 0);
    EXPECT_EQ(r.animFrameIndex, 2);
  }
}

TEST_F(RacerAnimationTest, NearTopSpeedTheFastRunStepsEveryFrame) {
  Racer& r = Standing(0);
  const s32 top = CharacterPhysics[0].topSpeed;
  r.speedFwd = top * 15 / 16 + 1;
  EXPECT_EQ(Frames(r, 10), (std::vector<int>{91, 92, 93, 94, 95, 96, 97, 98, 91, 92}));
  EXPECT_EQ(r.animId, AnimFastRun);
  // Below 15/16 of top speed it keeps the fast run while above 3/4.
  r.speedFwd = top * 3 / 4 + 1;
  EXPECT_EQ(Frames(r, 2), (std::vector<int>{93, 94}));
  r.speedFwd = top * 3 / 4;
  SelectRacerAnimation(&r);
  EXPECT_EQ(r.animId, AnimRun);
  // Characters 3 and 4 have no fast run.
  for (int type : {3, 4}) {
    Racer& q = Standing(type);
    q.speedFwd = CharacterPhysics[type].topSpeed;
    Frames(q, 3);
    EXPECT_EQ(q.animId, AnimRun) << type;
  }
}

TEST_F(RacerAnimationTest, TheFastRunStartsAboveFifteenSixteenthsOfEachCharactersTopSpeed) {
  // The top speeds of the physics table, characters 0 to 9 (3 and 4 have
  // no fast run).
  const s32 tops[10] = {208896, 184320, 208896, 147456, 172032, 221184, 184320, 221184, 184320, 245760};
  for (int type = 0; type < 10; ++type) {
    if (type == 3 || type == 4) continue;
    SCOPED_TRACE(type);
    Racer& at = Standing(type);
    at.speedFwd = tops[type] * 15 / 16;
    SelectRacerAnimation(&at);
    EXPECT_EQ(at.animId, AnimRun);
    Racer& above = Standing(type);
    above.speedFwd = tops[type] * 15 / 16 + 1;
    SelectRacerAnimation(&above);
    EXPECT_EQ(above.animId, AnimFastRun);
    // Once in it, the fast run holds while above three quarters.
    above.speedFwd = tops[type] * 3 / 4 + 1;
    SelectRacerAnimation(&above);
    EXPECT_EQ(above.animId, AnimFastRun);
    above.speedFwd = tops[type] * 3 / 4;
    SelectRacerAnimation(&above);
    EXPECT_EQ(above.animId, AnimRun);
  }
}

TEST_F(RacerAnimationTest, FootstepsQueueTheirSoundAtTheMarkedFrames) {
  struct Case {
    const char* what;
    u16 offTrack;
    s32 sinkDepth;
    s16 queued;  // pendingSound before each step (-1 nothing)
    s16 first, second;  // queued at run frames 4 and 10 (-1 nothing)
  };
  const Case cases[] = {
      {"on the track", 0, 0, -1, 3, 4},
      {"off the track", 1, 0, -1, 18, 19},
      {"sinking", 0, 0x10000, -1, -1, -1},
      {"a sound already queued", 0, 0, 24, 24, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Standing(0);
    SelectRacerAnimation(&r);
    r.speedFwd = 0x20000;  // a run frame every call
    r.offTrack = c.offTrack;
    r.sinkDepth = c.sinkDepth;
    std::vector<s16> sounds;
    for (int frame = 1; frame <= 12; ++frame) {
      r.pendingSound = c.queued;
      SelectRacerAnimation(&r);
      ASSERT_EQ(r.animFrameIndex + 1, frame);
      sounds.push_back(r.pendingSound);
    }
    for (int frame = 1; frame <= 12; ++frame) {
      const s16 want = frame == 4 ? c.first : frame == 10 ? c.second : c.queued;
      EXPECT_EQ(sounds[std::size_t(frame - 1)], want) << "frame " << frame;
    }
  }
  // The fast run's footstep sounds (3, then 4), and character 1's fast run,
  // which sounds 3 on both feet.
  for (auto [type, second] : {std::pair{0, 4}, std::pair{1, 3}}) {
    Racer& r = Standing(type);
    r.speedFwd = CharacterPhysics[type].topSpeed;
    std::vector<s16> sounds;
    for (int i = 0; i < 8; ++i) {
      r.pendingSound = -1;
      SelectRacerAnimation(&r);
      sounds.push_back(r.pendingSound);
    }
    EXPECT_EQ(sounds, (std::vector<s16>{-1, -1, 3, -1, -1, -1, s16(second), -1})) << type;
  }
}

TEST_F(RacerAnimationTest, AJumpRollsInTheAirAndLandsIntoTheRun) {
  Racer& r = Standing(0);
  r.speedFwd = 0x10000;
  Frames(r, 4);
  // The jump sets the state; in the air the roll loops every frame.
  r.animId = AnimRoll;
  r.onGround = 0;
  EXPECT_EQ(Frames(r, 8), (std::vector<int>{13, 14, 15, 16, 17, 18, 13, 14}));
  EXPECT_EQ(r.animId, AnimRoll);
  // Landing: the run list from its start, at once.
  r.onGround = 1;
  SelectRacerAnimation(&r);
  EXPECT_EQ(r.animId, AnimRun);
  EXPECT_EQ(r.animStepped, 1);
  EXPECT_EQ(r.animFrameIndex + 1, 1);
}

TEST_F(RacerAnimationTest, FallingFastFromARunShowsTheFall) {
  struct Case {
    int type;
    s32 velY;
    s16 want;
  };
  const Case cases[] = {
      {0, 0x18001, AnimFall}, {0, 0x18000, AnimRun}, {3, 0x30000, AnimRun},
      {4, 0x30000, AnimRun},  {5, 0x30000, AnimRun}, {9, 0x30000, AnimFall},
  };
  for (const Case& c : cases) {
    Racer& r = Standing(c.type);
    r.speedFwd = 0x10000;
    Frames(r, 2);
    r.onGround = 0;
    r.velY = c.velY;
    SelectRacerAnimation(&r);
    EXPECT_EQ(r.animId, c.want) << c.type << " " << c.velY;
    if (c.want == AnimFall) {
      EXPECT_EQ(r.animFrameIndex + 1, 101);
    }
  }
}

TEST_F(RacerAnimationTest, ChargingAndItsReleaseTakeOverAtEachOthersEntry) {
  struct Case {
    int type;
    int chargeCalls;
    std::vector<int> charge, release;
  };
  const Case cases[] = {
      // Held to the end, then the release from the held frame to its end.
      {0, 7, {86, 87, 88, 89, 90, 90, 90}, {90, 89, 88, 87, 86, 86}},
      // Let go after three frames: the release from the frame reached.
      {0, 3, {86, 87, 88}, {88, 87, 86, 86}},
      // Character 2's six-entry lists (k = 6).
      {2, 3, {86, 86, 87}, {87, 86, 86, 86}},
      {2, 8, {86, 86, 87, 88, 89, 90, 90, 90}, {90, 89, 88, 87, 86, 86, 86}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.chargeCalls);
    Racer& r = Standing(c.type);
    SelectRacerAnimation(&r);
    r.chargeLevel = 2;
    EXPECT_EQ(Frames(r, c.chargeCalls), c.charge);
    EXPECT_EQ(r.animId, AnimCharge);
    r.chargeLevel = 0;
    std::vector<int> release;
    std::vector<int> ids;
    for (std::size_t i = 0; i < c.release.size(); ++i) {
      SelectRacerAnimation(&r);
      release.push_back(r.animFrameIndex + 1);
      ids.push_back(r.animId);
    }
    EXPECT_EQ(release, c.release);
    // The release list ends: animId -1 on its last frame only, then a new
    // state (standing) is chosen.
    std::vector<int> wantIds(c.release.size(), AnimRelease);
    wantIds.back() = -1;
    EXPECT_EQ(ids, wantIds);
    SelectRacerAnimation(&r);
    EXPECT_EQ(r.animId, AnimStand);
    EXPECT_EQ(r.animFrameIndex + 1, 29);
  }
}

TEST_F(RacerAnimationTest, ALeanReturnsThroughItsOwnFramesFromWhereItStood) {
  struct Case {
    s32 side;
    int leanCalls;
    std::vector<int> lean, back;
    s16 leanState;
  };
  const Case cases[] = {
      {0x5000, 7, {19, 20, 21, 22, 23, 23, 23}, {23, 22, 21, 20, 19, 19}, AnimLeanRight},
      {0x5000, 2, {19, 20}, {20, 19, 19}, AnimLeanRight},
      {-0x5000, 4, {24, 25, 26, 27}, {27, 26, 25, 24, 24}, AnimLeanLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leanCalls);
    Racer& r = Standing(0);
    r.speedFwd = 0x1000;
    r.speedSide = c.side;
    EXPECT_EQ(Frames(r, c.leanCalls), c.lean);
    EXPECT_EQ(r.animId, c.leanState);
    r.speedSide = 0;
    r.speedFwd = 0x1000;
    EXPECT_EQ(Frames(r, int(c.back.size())), c.back);
    EXPECT_EQ(r.animId, -1);  // the return list has ended
    SelectRacerAnimation(&r);
    EXPECT_EQ(r.animId, AnimRun);
  }
}

TEST_F(RacerAnimationTest, BrakingGoingBackwardAndTheCharactersOwnMoves) {
  struct Case {
    const char* what;
    int type;
    void (*set)(Racer&);
    s16 want;
    int frame;  // the frame number shown
  };
  const Case cases[] = {
      {"braking", 0, [](Racer& r) { r.speedFwd = 0x8000; r.brakeState = 5; }, AnimBrake, 99},
      {"going backward", 0, [](Racer& r) { r.speedFwd = -0x4001; }, AnimBackward, 121},
      {"character 1 flies", 1, [](Racer& r) { r.onGround = 0; r.abilityState = 1; }, AnimAirMove, 123},
      {"character 2 glides", 2, [](Racer& r) { r.onGround = 0; r.abilityState = 4; }, AnimAirMove, 123},
      {"character 0 has no air move", 0, [](Racer& r) { r.onGround = 0; r.abilityState = 1; }, AnimStand, 29},
      {"character 4 goes backward as it stood", 4, [](Racer& r) { r.speedFwd = -0x8000; }, AnimStand, 29},
      {"character 4 leans as it stood", 4, [](Racer& r) { r.speedSide = 0x8000; }, AnimStand, 29},
      {"character 6 hovers in the run", 6, [](Racer& r) { r.abilityState = 10; }, AnimRun, 1},
      {"character 6 leans as it stood", 6, [](Racer& r) { r.speedSide = -0x8000; }, AnimStand, 30},
      {"a spring", 0, [](Racer& r) { r.onGround = 0; r.animId = AnimSpring; }, AnimSpring, 103},
      {"the after-image trail runs", 0, [](Racer& r) { r.trailActive = 1; r.speedFwd = 0x30000; }, AnimRun, 1},
      {"spinning in the roll", 0, [](Racer& r) { r.chargeLevel = 1; r.speedFwd = 0x8000; }, AnimRoll, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Standing(c.type);
    SelectRacerAnimation(&r);  // standing, frame 29
    c.set(r);
    SelectRacerAnimation(&r);
    EXPECT_EQ(r.animId, c.want);
    EXPECT_EQ(r.animFrameIndex + 1, c.frame);
  }
}

TEST_F(RacerAnimationTest, CharacterThreeFloatsAttacksAndFinishesEachWayBack) {
  Racer& r = Standing(3);
  SelectRacerAnimation(&r);
  // On water: the float settles (four frames each of 127..130), then its
  // second half loops.
  r.abilityState = 2;
  EXPECT_EQ(Frames(r, 20), RacerAnimationJoin({Repeat(127, 4), Repeat(128, 4), Repeat(129, 4), Repeat(130, 4), Repeat(129, 4)}));
  EXPECT_EQ(r.animId, AnimRelease);
  // Off the water: the way back from the frame reached, run to its end
  // although the motion asks for standing.
  r.abilityState = 0;
  std::vector<int> frames;
  std::vector<int> ids;
  for (int i = 0; i < 13; ++i) {
    SelectRacerAnimation(&r);
    frames.push_back(r.animFrameIndex + 1);
    ids.push_back(r.animId);
  }
  EXPECT_EQ(frames, RacerAnimationJoin({Repeat(129, 4), Repeat(128, 4), Repeat(127, 4), Repeat(127, 1)}));
  EXPECT_EQ(ids.front(), AnimFastRun);
  EXPECT_EQ(ids.back(), -1);
  SelectRacerAnimation(&r);
  EXPECT_EQ(r.animId, AnimStand);

  // The attack; let go after five frames, the way back from there; back on
  // water half-way, the float (rank 5) takes over from its start.
  r.abilityState = 3;
  EXPECT_EQ(Frames(r, 5), RacerAnimationJoin({Repeat(131, 3), Repeat(132, 2)}));
  r.abilityState = 0;
  EXPECT_EQ(Frames(r, 3), RacerAnimationJoin({Repeat(132, 2), Repeat(131, 1)}));
  EXPECT_EQ(r.animId, AnimAirMove);
  r.abilityState = 2;
  SelectRacerAnimation(&r);
  EXPECT_EQ(r.animId, AnimRelease);
  EXPECT_EQ(r.animFrameIndex + 1, 127);
}

// --- the race's start and end ------------------------------------------------------------

TEST_F(RacerAnimationTest, TheRaceStartAndEndOverrideTheMotion) {
  struct Case {
    const char* what;
    s32 gameMode, subMode, countdown, endFrames;
    int racer;
    s16 place, hitFlag;
    s16 want;
  };
  const Case cases[] = {
      {"single race, won", 0, 0, 0, 10, 1, 1, 0, AnimWin},
      {"single race, third", 0, 0, 0, 10, 1, 3, 0, AnimWin},
      {"single race, fourth", 0, 0, 0, 10, 1, 4, 0, AnimLose},
      {"single race, fifth", 0, 0, 0, 10, 1, 5, 0, AnimLose},
      {"rival race", 4, 0, 0, 10, 1, 1, 0, AnimWaitStart},
      {"multiplayer, first", 1, 0, 0, 10, 1, 1, 0, AnimWin},
      {"multiplayer, second", 1, 0, 0, 10, 1, 2, 0, AnimLose},
      {"player 1's racer before countdown 60", 0, 0, 61, 0, 0, 1, 0, AnimWaitStart},
      {"player 1's racer at countdown 60", 0, 0, 60, 0, 0, 1, 0, AnimStand},
      {"a computer racer till countdown 0", 0, 0, 1, 0, 1, 1, 0, AnimWaitStart},
      {"a computer racer in tag mode", 0, 2, 100, 0, 1, 1, 0, AnimStand},
      {"a multiplayer racer at countdown 60", 1, 0, 60, 0, 2, 1, 0, AnimStand},
      {"a multiplayer racer before", 1, 0, 61, 0, 2, 1, 0, AnimWaitStart},
      {"tagged", 0, 2, 0, 0, 1, 1, 2, AnimLose},
      {"tagged after the end", 0, 2, 0, 10, 1, 1, 2, AnimLose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Players[c.racer];
    std::memset(&r, 0, sizeof r);
    ResetRacer(&r, 0);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    RaceCountdown = c.countdown;
    EndSequenceFrames = c.endFrames;
    r.place = c.place;
    r.hitFlag = c.hitFlag;
    SelectRacerAnimation(&r);
    EXPECT_EQ(r.animId, c.want);
  }
}

TEST_F(RacerAnimationTest, WaitingForTheStartLoopsTheBounce) {
  RaceCountdown = 200;
  Racer& r = Standing(0);
  EXPECT_EQ(Frames(r, 44), RacerAnimationJoin({Seq({{105, 116}, {115, 106}}), Seq({{105, 116}, {115, 106}})}));
}

// --- the blink timers --------------------------------------------------------------------

// The game's generator, worked independently.
struct RacerAnimationLcg {
  u32 state;
  s32 Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<s32>((state >> 16) & 0x7FFF);
  }
};

TEST_F(RacerAnimationTest, BlinkTimersPickTheFaceFromTheGeneratorsThresholds) {
  const u32 seed = 20240601;
  srand(seed);
  for (int i = 0; i < 5; ++i) {
    std::memset(&Players[i], 0, sizeof(Racer));
    Players[i].type = static_cast<s16>(i == 2 ? 4 : i == 4 ? 8 : i);  // racers 2 and 4 have no face
  }
  RacerAnimationLcg lcg{seed};
  u16 timer[5] = {}, face[5] = {};
  for (int frame = 0; frame < 3000; ++frame) {
    UpdateBlinkTimers(Players, 5);
    for (int i : {0, 1, 3}) {
      if (timer[i] != 0) --timer[i];
      if (timer[i] != 0) continue;
      const s32 v = lcg.Next();
      if (v < 100) {
        face[i] = 1, timer[i] = 3;
      } else if (v < 200) {
        face[i] = 2, timer[i] = 3;
      } else if (v < 700) {
        face[i] = 3, timer[i] = 2;
      } else {
        face[i] = 0;
      }
    }
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(Players[i].faceState, face[i]) << "racer " << i << " frame " << frame;
      ASSERT_EQ(Players[i].blinkTimer, timer[i]) << "racer " << i << " frame " << frame;
    }
  }
  // Racers without a face drew nothing: the generator is where the model is.
  EXPECT_EQ(rand(), lcg.Next());
}

TEST_F(RacerAnimationTest, ABlinkClosesTheEyesForThreeFramesAndAHitFaceForTwo) {
  struct Case {
    s32 band;  // the generator's value band that starts it: 0 below 100, 1 below 200, 2 below 700
    u16 face;
    int frames;
  };
  auto band = [](s32 v) { return v < 100 ? 0 : v < 200 ? 1 : v < 700 ? 2 : 3; };
  for (const Case& c : {Case{0, 1, 3}, Case{1, 2, 3}, Case{2, 3, 2}}) {
    // A seed whose first draw falls in the band.
    u32 seed = 1;
    while (band(RacerAnimationLcg{seed}.Next()) != c.band) ++seed;
    srand(seed);
    Racer& r = Players[0];
    std::memset(&r, 0, sizeof r);
    std::vector<u16> shown;
    for (int frame = 0; frame < c.frames; ++frame) {
      UpdateBlinkTimers(&r, 1);
      shown.push_back(r.faceState);
    }
    // The face for its frames, the one that drew it the first; then the
    // next frame draws again.
    EXPECT_EQ(shown, std::vector<u16>(std::size_t(c.frames), c.face)) << c.band;
    RacerAnimationLcg lcg{seed};
    lcg.Next();
    UpdateBlinkTimers(&r, 1);
    lcg.Next();
    EXPECT_EQ(rand(), lcg.Next()) << "one draw a face, " << c.band;
  }
}

// --- lists out of range ------------------------------------------------------------------

// Where animPtr lies: inside one of the character's lists, at most at its
// jump code.
void ExpectInsideItsLists(const Racer& r, const std::string& what) {
  s32 state = -2, index = -1;
  ASSERT_TRUE(RacerAnimPosition(r, state, index)) << what;
  if (state >= 0) {
    const AnimList& list = CharacterAnimSets[r.type][state];
    ASSERT_GE(index, 0) << what;
    ASSERT_LT(index, list.count - 1) << what;
  }
}

// Drives a racer of a character through every rule that switches lists or
// reaches a list end, checking where it stands after every call.
void DriveThroughEveryState(int type, const std::string& what) {
  Racer& r = Players[1];
  std::memset(&r, 0, sizeof r);
  ResetRacer(&r, type);
  struct Phase {
    int calls;
    void (*set)(Racer&);
  };
  const Phase phases[] = {
      {3, [](Racer& q) { q.speedFwd = 0; q.speedSide = 0; }},
      {25, [](Racer& q) { q.speedFwd = 0x1000; q.speedSide = 0x6000; }},  // lean right
      {6, [](Racer& q) { q.speedSide = 0; }},                              // its return
      {25, [](Racer& q) { q.speedSide = -0x6000; }},
      {6, [](Racer& q) { q.speedSide = 0; }},
      {30, [](Racer& q) { q.speedFwd = 0; q.chargeLevel = 2; }},           // charge
      {12, [](Racer& q) { q.chargeLevel = 0; }},                           // release
      {4, [](Racer& q) { q.chargeLevel = 2; }},
      {3, [](Racer& q) { q.chargeLevel = 0; }},
      {2, [](Racer& q) { q.chargeLevel = 2; }},
      {30, [](Racer& q) { q.abilityState = 2; }},                          // character 3's float
      {5, [](Racer& q) { q.abilityState = 3; }},
      {30, [](Racer& q) { q.abilityState = 0; }},
      {40, [](Racer& q) { q.speedFwd = 0x30000; }},                        // fast run
      {10, [](Racer& q) { q.speedFwd = -0x8000; }},
      {10, [](Racer& q) { q.onGround = 0; q.velY = 0x20000; q.speedFwd = 0x10000; }},
      {10, [](Racer& q) { q.onGround = 1; q.brakeState = 8; }},
      {10, [](Racer& q) { q.brakeState = 0; q.animId = 16; }},
      {5, [](Racer& q) { q.animId = 99; }},
      {5, [](Racer& q) { q.animId = -7; q.animPrev = 44; }},
  };
  for (const Phase& p : phases) {
    p.set(r);
    for (int i = 0; i < p.calls; ++i) {
      SelectRacerAnimation(&r);
      ExpectInsideItsLists(r, what);
      if (::testing::Test::HasFatalFailure()) return;
      r.pendingSound = -1;
    }
  }
}

TEST_F(RacerAnimationTest, ListsWithSwitchesJumpsAndEntriesOutOfRangeStayInsideThem) {
  using animlists::Cat;
  using animlists::F;
  // Long lists: the switches' entries (5 - i, k - i, 16 - i, 12 - i) land
  // before the start; two-entry lists: past the end.
  static constexpr auto Long = Cat(animlists::Range<1, 40>(), F(-1, 2));
  static constexpr auto Short = Cat(F(7, 8), F(-2, 2));
  // Jump counts that point at the code itself, past the list's end, far
  // before its start, and at the count word.
  static constexpr auto Self = Cat(F(3, 4, 5), F(-1, 1));
  static constexpr auto Zero = Cat(F(3, 4, 5), F(-2, 0));
  static constexpr auto Forward = Cat(F(3, 4, 5), F(-1, -30));
  static constexpr auto FarBack = Cat(F(3, 4, 5), F(-1, 32767));
  static constexpr auto EndFarBack = Cat(F(3, 4, 5), F(-2, -32768));
  // Entries that are no frame numbers: 0, the largest frame with the top
  // footstep code, a word of the top codes.
  static constexpr auto Odd = Cat(F(0, 0x7FFF, -3, 4095), F(-1, 5));
  // Not followable: no jump code, a code first, a code without its count.
  static constexpr auto Unended = F(1, 2, 3);
  static constexpr auto CodeFirst = F(-1, 2, 5, 6);
  static constexpr auto NoCount = F(1, 2, -1);

  const AnimList sets[][AnimStateCount] = {
      {Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long, Long},
      {Short, Short, Short, Short, Short, Short, Short, Short, Short, Short, Short, Short, Short, Short, Short,
       Short, Short, Short},
      {Long, Short, Long, Short, Long, Short, Long, Short, Short, Long, Long, Short, Short, Long, Long, Short, Long,
       Short},
      {Self, Zero, Forward, FarBack, EndFarBack, Odd, Self, Zero, Forward, FarBack, EndFarBack, Odd, Self, Zero,
       Forward, FarBack, EndFarBack, Odd},
      {Unended, CodeFirst, NoCount, Unended, CodeFirst, NoCount, Unended, CodeFirst, NoCount, Unended, CodeFirst,
       NoCount, Unended, CodeFirst, NoCount, Unended, CodeFirst, NoCount},
      {Unended, Odd, CodeFirst, Long, AnimList{}, Short, NoCount, AnimList{}, AnimList{}, Self, AnimList{},
       AnimList{}, Zero, AnimList{}, AnimList{}, FarBack, AnimList{}, AnimList{}},
  };
  for (std::size_t s = 0; s < std::size(sets); ++s) {
    for (int type : {0, 2, 3, 4, 6}) {
      const std::string what = "set " + std::to_string(s) + ", character " + std::to_string(type);
      CharacterAnimSets[type] = sets[s];
      DriveThroughEveryState(type, what);
      CharacterAnimSets[type] = saved_[type];
    }
  }
  // The built-in lists of every character pass the same drive.
  for (int type = 0; type < AnimCharacterCount; ++type) DriveThroughEveryState(type, "built-in " + std::to_string(type));
}

TEST_F(RacerAnimationTest, JumpsOutOfRangeLandOnTheListsFrames) {
  struct Case {
    const char* what;
    std::vector<s16> list;
    std::vector<int> frames;  // the frames of 7 calls
  };
  const Case cases[] = {
      {"-1 1 (the code itself): the last frame", {3, 4, 5, -1, 1}, {3, 4, 5, 5, 5, 5, 5}},
      {"-1 -30 (past the end): the last frame", {3, 4, 5, -1, -30}, {3, 4, 5, 5, 5, 5, 5}},
      {"-1 32767 (before the start): the first", {3, 4, 5, -1, 32767}, {3, 4, 5, 3, 4, 5, 3}},
      {"-2 0: the last frame, and the list ends", {3, 4, 5, -2, 0}, {3, 4, 5, 5, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimList set[AnimStateCount];
    for (AnimList& l : set) l = CharacterAnimSets[0][AnimStand];
    set[AnimBrake].entries = c.list.data();
    set[AnimBrake].count = s32(c.list.size());
    CharacterAnimSets[0] = set;
    Racer& r = Standing(0);
    r.speedFwd = 0x1000;
    r.brakeState = 6;
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i) {
      SelectRacerAnimation(&r);
      frames.push_back(r.animFrameIndex + 1);
    }
    EXPECT_EQ(frames, c.frames);
    CharacterAnimSets[0] = saved_[0];
  }
}

TEST_F(RacerAnimationTest, ASwitchPastTheTargetListsEndTakesItsEnd) {
  // The lean's return list shorter than the lean: leaving the lean after
  // one frame asks for entry 5 - 1 = 4 of a two-frame list, which is taken
  // as its end (the jump code: the last frame, and the list ends).
  static constexpr auto ShortReturn = animlists::Cat(animlists::F(23, 22), animlists::Finish(2));
  AnimList set[AnimStateCount];
  for (int s = 0; s < AnimStateCount; ++s) set[s] = CharacterAnimSets[0][s];
  set[AnimUnleanRight] = ShortReturn;
  CharacterAnimSets[0] = set;
  Racer& r = Standing(0);
  r.speedFwd = 0x1000;
  r.speedSide = 0x5000;
  EXPECT_EQ(Frames(r, 1), (std::vector<int>{19}));
  r.speedSide = 0;
  SelectRacerAnimation(&r);
  EXPECT_EQ(r.animFrameIndex + 1, 22);
  EXPECT_EQ(r.animId, -1);
  // A switch before the list's start takes its first entry: the lean held
  // at its last frame (entry 5) into a return list entered at 5 - 5 = 0.
  set[AnimUnleanRight] = saved_[0][AnimUnleanRight];
  static constexpr auto LongLean = animlists::Cat(animlists::Range<19, 23>(), animlists::Hold<23, 5>(),
                                                  animlists::Loop(2));
  set[AnimLeanRight] = LongLean;
  Racer& q = Standing(0);
  q.speedFwd = 0x1000;
  q.speedSide = 0x5000;
  Frames(q, 10);  // entry 10 of the lean: 5 - 10 is before the return list
  q.speedSide = 0;
  EXPECT_EQ(Frames(q, 2), (std::vector<int>{23, 22}));
  CharacterAnimSets[0] = saved_[0];
}

TEST_F(RacerAnimationTest, FrameNumbersPastTheAnimationFilesDrawTheLastWholePose) {
  // A model of two limbs whose animation file holds three whole poses and
  // half of a fourth.
  MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
  for (CharacterModel& m : CharacterModels) m = CharacterModel{};
  CharacterModels[0].limbCount = 2;
  CharacterModels[0].firstFrame = 0;
  std::vector<u8> file(4, 0);
  for (int record = 0; record < 7; ++record) {
    for (int word = 0; word < 6; ++word) {
      const s32 v = record * 10 + word;
      for (int b = 0; b < 4; ++b) file.push_back(static_cast<u8>(v >> (8 * b)));
    }
  }
  LoadAnimationFromBytes("anim.bin", 0, file.data(), file.size());
  ASSERT_EQ(CharacterModels[0].frameCount, 7);
  EXPECT_EQ(ModelPoseCount(0), 3);
  struct Case {
    s32 frameIndex;
    s32 firstRecord;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{2, 4}, Case{3, 4}, Case{115, 4}, Case{-1, 0}, Case{-5000, 0}}) {
    const ModelFrame* pose = ModelPose(0, c.frameIndex);
    ASSERT_NE(pose, nullptr) << c.frameIndex;
    EXPECT_EQ(pose - ModelFrames, c.firstRecord) << c.frameIndex;
  }
  // No whole pose, no limbs, no such model: nothing to draw.
  CharacterModels[1] = {0, 0, 0, 0, 0, 3, 0, 2, 0, 0, 0};
  CharacterModels[2] = {0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
  for (s32 model : {1, 2, -1, 10}) {
    EXPECT_EQ(ModelPoseCount(model), 0) << model;
    EXPECT_EQ(ModelPose(model, 0), nullptr) << model;
  }
  // Frames that the model's record claims beyond what was loaded.
  CharacterModels[3] = {0, 0, 0, 0, 0, 2, 4, 100, 0, 0, 0};
  EXPECT_EQ(ModelPoseCount(3), 1);
  EXPECT_EQ(ModelPose(3, 50) - ModelFrames, 4);
  MODELFRAMECOUNT = 0;
  for (CharacterModel& m : CharacterModels) m = CharacterModel{};
}

}  // namespace
}  // namespace tarvex
