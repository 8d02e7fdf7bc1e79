// The racer effects: the particle pool's cursor rules and ageing, the spawn
// rules with their random words taken in a fixed order (and so a fixed
// count per frame), the sparkle bursts, the guide sparkles, footprints and
// the exhaust flames' texture scrolls.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "assets/texture_pages.h"
#include "race/effects/effect_cells.h"
#include "race/items/collectables.h"
#include "race/racers/racer_animation.h"
#include "race/effects/racer_effects.h"
#include "race/saved_globals.h"
#include "race/ground/terrain.h"
#include "base/settings.h"
#include "base/tables.h"

namespace tarvex {
namespace {

// SetUp enters these two numbers in TPageRole for the effects and misc slots. They differ from
// each other, so a spawn that takes its page from the wrong slot fails the page check in
// ExpectCells.
constexpr u8 kRacerEffectsEffectsPage = 3, kMiscPage = 4;

// Reads word k of the race's random table and leaves RandomWordPtr where it is, so a test can look
// up after the fact the words a spawn took. An index past the table's end wraps, as in the spawns
// themselves.
s32 W(s32 k) { return RandomWord(k); }
// Angles have 4096 steps to the turn. The mask also folds negative angles: 700 - 1024 = -324
// becomes 3772.
s32 Sin(s32 a) { return SinTable[a & 4095]; }
// Cosine is the same table read a quarter turn (1024 entries) further on. The mask is applied
// before the 1024 is added, so the index runs up to 5119 and the table has to hold that extra
// quarter.
s32 Cos(s32 a) { return SinTable[(a & 4095) + 1024]; }

// Whole units of the racer set up below.
constexpr s32 kX = 1000, kY = -50, kZ = -300;

// Fixture for effects that work on globals. SetUp hands those globals to saved_, clears them and
// puts five idle racers on the ground; a test then changes the few fields its rule looks at, calls
// UpdateRacerEffects and reads back the pool, the cursor and the random word pointer.
class RacerEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // KeepAll comes before the first write to these globals, so that saved_ sees them as they were
    // before the test and not as SetUp leaves them.
    saved_.KeepAll(Players, Particles, FrameCounters, RandomWordPtr, GroundMarkHeads, GroundMarkQuads);
    saved_.KeepAll(PickupBurstPos, RingBurstPos, MagnetBurstPos, RespawnBurstPos, Course, Weather, GameMode,
                   SubMode, RacerCount, EndSequenceFrames, TPageRole, EffectCells, PathList, PathCount,
                   TrackPathLength, GameSettings, AnimFrame);
    InitSinTables();
    InitRandomTables();
    std::memset(Players, 0, sizeof Players);
    for (Particle& p : Particles) p = Particle{};
    // Counter 11 is the pool's write cursor. Counter 5 gates the sunk racer's bubble and counter 6
    // the skid sound, and both are due at zero, so a test that wants a frame without them has to
    // set the counter itself.
    std::memset(FrameCounters, 0, sizeof FrameCounters);
    std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
    std::memset(PickupBurstPos, 0, sizeof PickupBurstPos);
    std::memset(RingBurstPos, 0, sizeof RingBurstPos);
    std::memset(MagnetBurstPos, 0, sizeof MagnetBurstPos);
    std::memset(RespawnBurstPos, 0, sizeof RespawnBurstPos);
    // Starting from word 0 makes the pointer double as a count of the words taken since SetUp.
    RandomWordPtr = 0;
    Course = 1;
    Weather = 0;
    GameMode = SubMode = 0;
    RacerCount = 5;
    EndSequenceFrames = 0;
    TPageRole[TPSLOT_EFFECTS] = kRacerEffectsEffectsPage;
    TPageRole[TPSLOT_MISC] = kMiscPage;
    for (Racer& r : Players) Calm(r);
  }

  // A racer standing on the ground doing nothing that raises an effect.
  static void Calm(Racer& r) {
    // Start from an empty racer so that nothing set by an earlier case in the same test carries
    // over. Callers must therefore make their own changes after Calm, not before it.
    r = Racer{};
    // Positions carry 12 fraction bits, and the small fractions make rounding visible. y is -50 *
    // 4096 + 45 = -204755: shifted right by 12 it gives -50, while a division would truncate to
    // -49.
    r.x = kX * 4096 + 123;
    r.y = kY * 4096 + 45;
    r.z = kZ * 4096 + 67;
    r.floorY = r.y;
    r.onGround = 1;
    // The skid rule asks for animation 0, so with 2 a backward or sideways speed alone raises no
    // dust. Tests of the skid set animId to 0 themselves.
    r.animId = 2;
    // -1 stands for no sound queued. The effects fill this field when it is -1 and leave a queued
    // sound in place.
    r.pendingSound = -1;
    r.place = 1;
    r.heading = 700;
    // One velocity of each sign, neither a multiple of the shifts used. -0x6789 is -26505, and
    // shifted right by 6 it gives -415 where a division by 64 would give -414, so the two can't be
    // swapped unnoticed.
    r.velX = 0x12345;
    r.velZ = -0x6789;
    r.normalY = -4096;
  }

  // The entries written since the cursor stood at `from`, in order.
  static std::vector<Particle> Spawned(s32 from, s32 count) {
    // Copies the entries in the order a racer's spawns write them, wrapping at ParticleWrap: from
    // 58, three entries are 58, 59 and 0. It does not fit the guide sparkles, which go on into
    // entries 60 to 63.
    std::vector<Particle> out;
    for (s32 k = 0; k < count; ++k) out.push_back(Particles[(from + k) % ParticleWrap]);
    return out;
  }

  testing::SavedGlobals saved_;
};

// The fields every racer-effect spawn shares.
void ExpectCells(const Particle& p, s16 life, s32 ay, s32 frameEnd, s16 frameTime, s16 half, u16 flags, u8 u,
                 u8 v, u8 page, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(p.life, life);
  EXPECT_EQ(p.ay, ay);
  // Frame 0 and a full frame clock hold only for a particle that UpdateParticles has not aged yet,
  // so this check belongs directly after the spawn.
  EXPECT_EQ(p.frame, 0);
  EXPECT_EQ(p.frameEnd, frameEnd);
  EXPECT_EQ(p.frameTime, frameTime);
  EXPECT_EQ(p.frameClock, frameTime);
  EXPECT_EQ(p.halfSize, half);
  EXPECT_EQ(p.flags, flags);
  // A step of 16 up to frameEnd gives four cells for 64 and six for 96. With a frame time of 3, a
  // life of 10 plays the four cells once (changes on updates 3, 6 and 9), and a splash's life of
  // 17 plays its six once (last change on update 15).
  EXPECT_EQ(p.frameStep, 16);
  EXPECT_EQ(p.cellSize, 16);
  EXPECT_EQ(p.firstU, u);
  EXPECT_EQ(p.rowV, v);
  EXPECT_EQ(p.page, page);
}

// ---- the spawn rules ------------------------------------------------------

// Each rule alone: how many particles it spawns and how many race random
// words it takes (the counts the frame's total is made of).
TEST_F(RacerEffectsTest, EachRuleSpawnsItsParticlesAndTakesItsWords) {
  // The word count shows which rule ran even where the particle count is the same. Dust and sparks
  // take two words apiece (x and z), charge puffs and splash drops five (x, z and the three
  // velocities), glitter three. The last case adds up to 4 + 3 + 3 + 2 = 12 particles and 8 + 15 +
  // 6 + 6 = 35 words.
  struct Case {
    const char* what;
    void (*set)(Racer&);
    s32 particles;
    s32 words;
  };
  // Some rows check which rule gives way. Boosting while sinking yields the splash's 15 words and
  // no sparks, a depth of 0x60000 yields one bubble in place of the splash, and character 9 stops
  // glittering at that depth. The bubble's three words are one for its sound and two for its
  // place.
  const Case cases[] = {
      {"standing still", [](Racer&) {}, 0, 0},
      {"attack phase on the ground", [](Racer& r) { r.abilityState = 3; }, 4, 8},
      {"attack phase in the air: no dust", [](Racer& r) { r.abilityState = 3, r.onGround = 0; }, 0, 0},
      {"skidding sideways", [](Racer& r) { r.animId = 0, r.speedSide = 0x3000, r.speedFwd = 0x1000; }, 3, 6},
      {"running backward", [](Racer& r) { r.animId = 0, r.speedFwd = -1; }, 3, 6},
      {"braking hard", [](Racer& r) { r.animId = 0, r.brakeState = 5; }, 3, 6},
      {"braking lightly", [](Racer& r) { r.animId = 0, r.brakeState = 4; }, 0, 0},
      {"the ability button", [](Racer& r) { r.animId = 0, r.abilityFlag = 1; }, 3, 6},
      {"skidding in water outside the map", [](Racer& r) { r.animId = 0, r.speedFwd = -1, r.offTrack = 1; }, 0, 0},
      {"character 4 does not skid", [](Racer& r) { r.animId = 0, r.speedFwd = -1, r.type = 4; }, 0, 0},
      {"skidding while standing", [](Racer& r) { r.speedFwd = -1; }, 0, 0},
      {"charging", [](Racer& r) { r.chargeLevel = 0x84; }, 3, 15},
      {"charge level 2 is not yet charging", [](Racer& r) { r.chargeLevel = 2; }, 0, 0},
      {"sinking", [](Racer& r) { r.sinkDepth = 0x30000; }, 3, 15},
      {"in water with a magnet lost", [](Racer& r) { r.offTrack = 1, r.magnetTimer = -1; }, 3, 15},
      {"in water with a magnet", [](Racer& r) { r.offTrack = 1, r.magnetTimer = 20; }, 0, 0},
      {"running on water", [](Racer& r) { r.abilityState = 2; }, 3, 15},
      {"sunk, on a sixth frame", [](Racer& r) { r.sinkDepth = 0x60000; }, 1, 3},
      {"boosting", [](Racer& r) { r.boostTimer = 40; }, 3, 6},
      {"boosting while sinking", [](Racer& r) { r.boostTimer = 40, r.sinkDepth = 0x10000; }, 3, 15},
      {"character 9", [](Racer& r) { r.type = 9; }, 2, 6},
      {"character 9 sunk", [](Racer& r) { r.type = 9, r.sinkDepth = 0x60000; }, 1, 3},
      {"attack, charge, boost and character 9 at once",
       [](Racer& r) { r.abilityState = 3, r.chargeLevel = 3, r.boostTimer = 1, r.type = 9; }, 12, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Particle& p : Particles) p = Particle{};
    // With the cursor at 0 and fewer than 60 spawns, the cursor's end position is the number of
    // particles. The pool and the word pointer are reset for the same reason.
    FrameCounters[11] = 0;
    RandomWordPtr = 0;
    Calm(Players[2]);
    c.set(Players[2]);
    UpdateRacerEffects(&Players[2], 0);
    EXPECT_EQ(RandomWordPtr, c.words);
    EXPECT_EQ(FrameCounters[11], c.particles);
    // Counting live entries as well as the cursor catches a rule that moves the cursor without
    // filling the entry, or fills an entry twice.
    s32 live = 0;
    for (const Particle& p : Particles) live += p.life > 0;
    EXPECT_EQ(live, c.particles);
  }
}

// A puff's words are taken in the order x, z, vx, vy, vz, and a change of that order changes what
// later spawns in the frame draw. y has no scatter and takes no word, which is why a puff costs
// five and three of them move the pointer from 40 to 55.
TEST_F(RacerEffectsTest, AChargeThrowsThreePuffsBackAndUp) {
  Racer& r = Players[0];
  r.chargeLevel = 0x84;  // level 4: the backward throw is a sixth of the table
  RandomWordPtr = 40;
  FrameCounters[11] = 7;
  UpdateRacerEffects(&r, 0);
  // The heading less a quarter turn. At heading 0, which faces +z, the cosine is 0 and the sine is
  // at its negative peak, so taking Cos(a) from vx and adding Sin(a) to vz throws the puff
  // backward.
  const s32 a = (700 - 1024) & 4095;
  const std::vector<Particle> puffs = Spawned(7, 3);
  for (int j = 0; j < 3; ++j) {
    const Particle& p = puffs[static_cast<std::size_t>(j)];
    const s32 w = 40 + 5 * j;  // x, z, vx, vy, vz
    // The scatter is -16 to 15 whole units around the racer's whole-unit position. Pool positions
    // carry 8 fraction bits against the racer's 12, hence the factor 256 and the loss of the
    // racer's own fraction.
    EXPECT_EQ(p.x, ((W(w) & 31) - 16 + kX) * 256) << j;
    EXPECT_EQ(p.y, kY * 256) << j;
    EXPECT_EQ(p.z, ((W(w + 1) & 31) - 16 + kZ) * 256) << j;
    EXPECT_EQ(p.vx, (W(w + 2) & 511) - 256 - Cos(a) / 6) << j;
    // y points down, so a negative speed rises: between -1408 and -1919 here. The sixth of the
    // table in vx and vz is a division that truncates toward zero, unlike the shifts of the
    // racer's velocity in the other rules.
    EXPECT_EQ(p.vy, -0x580 - (W(w + 3) & 511)) << j;
    EXPECT_EQ(p.vz, (W(w + 4) & 511) - 256 + Sin(a) / 6) << j;
    ExpectCells(p, 10, 128, 64, 3, 10, 0x10, 192, 128, kMiscPage, "charge dust " + std::to_string(j));
  }
  EXPECT_EQ(RandomWordPtr, 55);
  EXPECT_EQ(FrameCounters[11], 10);
}

// The splash takes its words in the same order as the charge puffs but spreads twice as wide, -512
// to 511 sideways. Depth alone throws the drops around the spot; running on water adds a carry,
// which character 5 does not get.
TEST_F(RacerEffectsTest, AWaterSplashThrowsThreeDropsCarriedWhenRunningOnWater) {
  struct Case {
    const char* what;
    s32 sinkDepth;
    s16 abilityState;
    s16 type;
    bool carried;
  };
  const Case cases[] = {
      {"sinking", 0x20000, 0, 0, false},
      {"running on water", 0, 2, 3, true},
      {"character 5 on water is not carried", 0, 2, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Players[1];
    Calm(r);
    r.sinkDepth = c.sinkDepth;
    r.abilityState = c.abilityState;
    r.type = c.type;
    RandomWordPtr = 300;
    FrameCounters[11] = 58;  // the third drop wraps to entry 0
    UpdateRacerEffects(&r, 0);
    const s32 a = (700 - 1024) & 4095;
    // The carry is a sixteenth of the racer's velocity plus an eighth of the table along the
    // backward direction. For velX = 0x12345 the first part is 0x1234 = 4660; for the negative
    // velZ the shift rounds down to -1657.
    const s32 ex = c.carried ? (r.velX >> 4) - (Cos(a) >> 3) : 0;
    const s32 ez = c.carried ? (r.velZ >> 4) + (Sin(a) >> 3) : 0;
    const std::vector<Particle> drops = Spawned(58, 3);
    for (int j = 0; j < 3; ++j) {
      const Particle& p = drops[static_cast<std::size_t>(j)];
      const s32 w = 300 + 5 * j;
      EXPECT_EQ(p.x, ((W(w) & 31) - 16 + kX) * 256) << j;
      EXPECT_EQ(p.y, kY * 256) << j;
      EXPECT_EQ(p.z, ((W(w + 1) & 31) - 16 + kZ) * 256) << j;
      EXPECT_EQ(p.vx, (W(w + 2) & 1023) - 512 + ex) << j;
      EXPECT_EQ(p.vy, -0x580 - (W(w + 3) & 1023)) << j;
      EXPECT_EQ(p.vz, (W(w + 4) & 1023) - 512 + ez) << j;
      ExpectCells(p, 17, 128, 96, 3, 8, 0, 0, 224, kRacerEffectsEffectsPage, "splash " + std::to_string(j));
    }
    // Three spawns from 58 fill entries 58, 59 and 0 and leave the cursor on 1.
    EXPECT_EQ(FrameCounters[11], 1);
  }
}

// A spark starts 0xC00 / 256 = 12 units above the racer with no upward speed of its own; its
// acceleration of -32 lifts it. UpdateParticles adds that before moving, so ten frames climb 32 *
// 55 = 1760, a little under 7 units.
TEST_F(RacerEffectsTest, ABoostThrowsThreeSparksAlongWithTheRacer) {
  Racer& r = Players[0];
  r.boostTimer = 12;
  RandomWordPtr = 1020;  // the words run on past the table's end and wrap
  UpdateRacerEffects(&r, 0);
  for (int j = 0; j < 3; ++j) {
    const Particle& p = Particles[j];
    const s32 w = 1020 + 2 * j;
    EXPECT_EQ(p.x, ((W(w) & 31) - 16 + kX) * 256) << j;
    EXPECT_EQ(p.y, kY * 256 - 0xC00) << j;
    EXPECT_EQ(p.z, ((W(w + 1) & 31) - 16 + kZ) * 256) << j;
    EXPECT_EQ(p.vx, r.velX >> 6) << j;
    EXPECT_EQ(p.vy, 0) << j;
    EXPECT_EQ(p.vz, r.velZ >> 6) << j;
    ExpectCells(p, 10, -32, 64, 3, 9, 0x20, 0, 96, kRacerEffectsEffectsPage, "spark " + std::to_string(j));
  }
  // The pointer itself is not folded at the table's end: it reads 1020 + 6 = 1026, and it is the
  // lookup that wraps.
  EXPECT_EQ(RandomWordPtr, 1026);
}

TEST_F(RacerEffectsTest, AttackDustSitsBesideTheHeadingAndSkidDustAtTheFeet) {
  Racer& r = Players[0];
  r.abilityState = 3;
  UpdateRacerEffects(&r, 0);
  for (int k = 0; k < 4; ++k) {
    const Particle& p = Particles[k];
    // 600 and 1448 lie 424 steps either side of 1024, so the puffs fall to the two sides of
    // straight back, alternating: at heading 700 the even ones use angle 100 and the odd ones
    // 3348. Four puffs make two for each side.
    const s32 a = (700 - (k % 2 == 0 ? 600 : 1448)) & 4095;
    EXPECT_EQ(p.x, ((W(2 * k) & 15) - 8 + kX) * 256 - Cos(a)) << k;
    EXPECT_EQ(p.y, kY * 256 - 0xC00) << k;
    EXPECT_EQ(p.z, ((W(2 * k + 1) & 15) - 8 + kZ) * 256 + Sin(a)) << k;
    EXPECT_EQ(p.vx, r.velX >> 6) << k;
    EXPECT_EQ(p.vz, r.velZ >> 6) << k;
  }

  // The second half starts from an idle racer, word 0 and entry 0 again, so the skid's three puffs
  // can be matched with words 0 to 5.
  Calm(r);
  r.animId = 0;
  r.speedFwd = -5;
  RandomWordPtr = 0;
  FrameCounters[11] = 0;
  UpdateRacerEffects(&r, 0);
  for (int k = 0; k < 3; ++k) {
    const Particle& p = Particles[k];
    EXPECT_EQ(p.x, ((W(2 * k) & 15) - 8 + kX) * 256) << k;
    // Skid dust sits 0x300 / 256 = 3 units up, against 12 for the attack dust, and takes a 32nd of
    // the racer's velocity where the attack dust takes a 64th.
    EXPECT_EQ(p.y, kY * 256 - 0x300) << k;
    EXPECT_EQ(p.z, ((W(2 * k + 1) & 15) - 8 + kZ) * 256) << k;
    EXPECT_EQ(p.vx, r.velX >> 5) << k;
    EXPECT_EQ(p.vz, r.velZ >> 5) << k;
    ExpectCells(p, 10, -32, 64, 3, 10, 0x10, 192, 128, kMiscPage, "skid dust");
  }
}

TEST_F(RacerEffectsTest, TheDustTakesTheWeathersCells) {
  struct Case {
    s32 course, weather;
    u16 flags;
    u8 v;
  };
  // Weather 1 moves the dust to row 144 and drops the 0x10 flag; weather 2 moves it to row 160 and
  // keeps the flag. Course 5 keeps the plain row 128 under both weathers.
  const Case cases[] = {{1, 0, 0x10, 128}, {2, 1, 0, 144}, {3, 2, 0x10, 160}, {5, 1, 0x10, 128}, {5, 2, 0x10, 128}};
  for (const Case& c : cases) {
    Course = c.course;
    Weather = c.weather;
    // Back to entry 0, so that Particles[0] is the one this case has just written.
    FrameCounters[11] = 0;
    Players[0].abilityState = 3;
    UpdateRacerEffects(&Players[0], 0);
    EXPECT_EQ(Particles[0].flags, c.flags) << c.course << " " << c.weather;
    EXPECT_EQ(Particles[0].rowV, c.v) << c.course << " " << c.weather;
  }
}

// The sound has conditions of its own on top of the skid: a speed of at least 0x4000 in size,
// forward or sideways, counter 6 at zero and an empty pendingSound. 0x3FFF both ways is still too
// slow. Characters 3 and 9 get sound 16, characters 0 and 2 sound 32.
TEST_F(RacerEffectsTest, TheSkidSoundEveryEighthFrameAtSpeedWhenNoneIsQueued) {
  struct Case {
    const char* what;
    s16 type;
    s32 speedFwd, speedSide;
    s32 frameOf8;
    s16 queued;
    s16 expected;
  };
  const Case cases[] = {
      {"character 0 backing fast", 0, -0x4000, 0, 0, -1, 32},
      {"character 2 sliding fast", 2, 0x100, 0x4000, 0, -1, 32},
      {"character 3", 3, -0x4000, 0, 0, -1, 16},
      {"character 9", 9, -0x4000, 0, 0, -1, 16},
      {"not the eighth frame", 0, -0x4000, 0, 3, -1, -1},
      {"not fast enough", 0, -0x3FFF, 0x3FFF, 0, -1, -1},
      {"a sound already queued", 0, -0x4000, 0, 0, 7, 7},
  };
  for (const Case& c : cases) {
    Racer& r = Players[0];
    Calm(r);
    r.animId = 0;
    r.type = c.type;
    r.speedFwd = c.speedFwd;
    r.speedSide = c.speedSide;
    r.pendingSound = c.queued;
    FrameCounters[6] = c.frameOf8;
    UpdateRacerEffects(&r, 0);
    EXPECT_EQ(r.pendingSound, c.expected) << c.what;
  }
}

TEST_F(RacerEffectsTest, ASunkRacerBubblesEverySixthFrameAndSoundsOnAnEvenWord) {
  // Look up one even and one odd word in the table instead of relying on fixed positions. Starting
  // the pointer on each in turn decides the outcome of the sound's draw.
  s32 even = -1, odd = -1;
  for (s32 k = 0; k < 1024 && (even < 0 || odd < 0); ++k) {
    if ((W(k) & 1) == 0 && even < 0) even = k;
    if ((W(k) & 1) == 1 && odd < 0) odd = k;
  }
  // Stop here if either search failed, since the loop below would otherwise start the word pointer
  // at -1.
  ASSERT_GE(even, 0);
  ASSERT_GE(odd, 0);
  for (const s32 start : {even, odd}) {
    Racer& r = Players[0];
    Calm(r);
    r.sinkDepth = 0x60000;
    RandomWordPtr = start;
    FrameCounters[11] = 0;
    UpdateRacerEffects(&r, 0);
    EXPECT_EQ(r.pendingSound, start == even ? 20 : -1);
    const Particle& p = Particles[0];
    // The first word goes to the sound even when it comes out odd and nothing is queued, so x and
    // z use the second and third words in both runs. Skipping the draw would shift the words of
    // every later spawn in the frame.
    EXPECT_EQ(p.x, ((W(start + 1) & 31) - 16 + kX) * 256);
    EXPECT_EQ(p.y, kY * 256);
    EXPECT_EQ(p.z, ((W(start + 2) & 31) - 16 + kZ) * 256);
    // The OR is zero only when all three velocities are zero.
    EXPECT_EQ(p.vx | p.vy | p.vz, 0);
    ExpectCells(p, 31, 0, 64, 28, 12, 0x10, 0, 208, kRacerEffectsEffectsPage, "bubble");
  }
  // Between the sixth frames: nothing, and no word.
  RandomWordPtr = 0;
  // Players[0] is still at the bubbling depth from the loop above, so the counter alone holds the
  // bubble back here.
  FrameCounters[5] = 4;
  UpdateRacerEffects(&Players[0], 0);
  EXPECT_EQ(RandomWordPtr, 0);
}

// The extra height needs at least 48 frames of end sequence, a place of fourth or better and game
// mode 0; each later row breaks one of these. With the racer at y -50, glitter lies between -60
// and -153 while racing and between -120 and -213 while celebrating.
TEST_F(RacerEffectsTest, CharacterNineGlittersHigherWhileItCelebrates) {
  struct Case {
    const char* what;
    s32 endFrames, mode;
    s16 place;
    s32 h;
  };
  const Case cases[] = {
      {"racing", 0, 0, 1, 10},
      {"celebrating a single race", 48, 0, 4, 70},
      {"fifth place", 48, 0, 5, 10},
      {"the end sequence just begun", 47, 0, 1, 10},
      {"in time attack", 60, 2, 1, 10},
  };
  for (const Case& c : cases) {
    Racer& r = Players[0];
    Calm(r);
    r.type = 9;
    r.place = c.place;
    EndSequenceFrames = c.endFrames;
    GameMode = c.mode;
    RandomWordPtr = 10;
    FrameCounters[11] = 0;
    UpdateRacerEffects(&r, 0);
    for (int j = 0; j < 2; ++j) {
      const s32 w = 10 + 3 * j;
      const Particle& p = Particles[j];
      EXPECT_EQ(p.x, ((W(w) & 63) - 32 + kX) * 256) << c.what;
      EXPECT_EQ(p.y, (kY - c.h - 3 * (W(w + 1) & 31)) * 256) << c.what;
      EXPECT_EQ(p.z, ((W(w + 2) & 63) - 32 + kZ) * 256) << c.what;
    }
  }
}

// ---- the bursts -----------------------------------------------------------

TEST_F(RacerEffectsTest, EachBurstRequestSpawnsItsSparklesOnceWithTheirLives) {
  // A request is three coordinates with 8 fraction bits. Sparkle n has k = firstK + n * stepK, a
  // cell time of k / 3 and a life of three times that, so a burst thins out instead of ending at
  // once: the item box runs from k = 8 (2 and 6 frames) to k = 38 (12 and 36 frames).
  struct Case {
    const char* what;
    s32* request;
    s32 count, firstK, stepK, mask, words;
    s32 ay;
  };
  // Words are three for a sparkle, x, y and z, so 16 * 3 = 48 for an item box. The respawned ring
  // draws no y and needs 4 * 2 = 8.
  const Case cases[] = {
      {"an item box", PickupBurstPos, 16, 8, 2, 63, 48, 0},
      {"a ring", RingBurstPos, 6, 8, 2, 15, 18, 0},
      {"a magnet", MagnetBurstPos, 4, 8, 2, 15, 12, 0},
      {"a respawned ring", RespawnBurstPos, 4, 8, 3, 31, 8, -64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Particle& p : Particles) p = Particle{};
    FrameCounters[11] = 0;
    RandomWordPtr = 100;
    // The added fractions must vanish in the spawn. -(700 << 8) + 77 is just above -700, and
    // shifting right by 8 brings it back to -700 where a division would give -699.
    c.request[0] = -(700 << 8) + 77;
    c.request[1] = (20 << 8) + 5;
    c.request[2] = 900 << 8;
    UpdateRacerEffects(&Players[0], 1);
    EXPECT_EQ(RandomWordPtr, 100 + c.words);
    EXPECT_EQ(FrameCounters[11], c.count);
    // Serving a request clears its x and nothing else; y and z stay as they were. The zero x is
    // what keeps the burst from being spawned again on the next frame.
    EXPECT_EQ(c.request[0], 0);
    EXPECT_EQ(c.request[1], (20 << 8) + 5);
    const bool rising = c.ay != 0;
    s32 w = 100;
    for (s32 n = 0; n < c.count; ++n) {
      const Particle& p = Particles[n];
      const s32 k = c.firstK + n * c.stepK, half = (c.mask + 1) / 2;
      // w advances inside the expectations, which evaluate their arguments once, in the order x,
      // y, z. Removing or reordering one of these checks shifts the word used by those after it.
      EXPECT_EQ(p.x, ((W(w++) & c.mask) - half - 700) * 256) << n;
      if (rising) {
        // The respawn sparkles start 0xC00 / 256 = 12 units below the requested point, y being
        // down, and rise through their acceleration of -64.
        EXPECT_EQ(p.y, 20 * 256 + 0xC00) << n;
      } else {
        EXPECT_EQ(p.y, ((W(w++) & c.mask) - half + 20) * 256) << n;
      }
      EXPECT_EQ(p.z, ((W(w++) & c.mask) - half + 900) * 256) << n;
      EXPECT_EQ(p.vx | p.vy | p.vz, 0) << n;
      ExpectCells(p, static_cast<s16>(3 * (k / 3)), c.ay, 64, static_cast<s16>(k / 3), 9, 0x20, 0, 96,
                  kRacerEffectsEffectsPage, "burst " + std::to_string(n));
    }
    // Served once: the next frame spawns nothing.
    const s32 before = RandomWordPtr;
    UpdateRacerEffects(&Players[0], 1);
    EXPECT_EQ(RandomWordPtr, before);
    c.request[1] = 0;
    c.request[2] = 0;
  }
}

// An x of 0 means no request, whatever y and z hold. With the flag at 0 a pending request is
// neither served nor cleared, so it waits for a call that passes 1.
TEST_F(RacerEffectsTest, BurstsWaitForTheFlagAndARequestWithoutXIsIgnored) {
  RingBurstPos[0] = 5 << 8;
  UpdateRacerEffects(&Players[1], 0);
  EXPECT_EQ(RandomWordPtr, 0);
  EXPECT_EQ(RingBurstPos[0], 5 << 8);

  RingBurstPos[0] = 0;
  RingBurstPos[1] = RingBurstPos[2] = 9 << 8;
  PickupBurstPos[1] = 3 << 8;
  UpdateRacerEffects(&Players[0], 1);
  EXPECT_EQ(RandomWordPtr, 0);
  EXPECT_EQ(FrameCounters[11], 0);

  // All four in one frame, in their order: item box, ring, magnet, respawn.
  PickupBurstPos[0] = RingBurstPos[0] = MagnetBurstPos[0] = RespawnBurstPos[0] = 1 << 8;
  UpdateRacerEffects(&Players[0], 1);
  EXPECT_EQ(RandomWordPtr, 48 + 18 + 12 + 8);
  // 16 + 6 + 4 + 4 sparkles: entries 0 to 15 are the item box's, 16 to 21 the ring's, 22 to 25 the
  // magnet's and 26 to 29 the respawn's. The checks below read the ends of these ranges to prove
  // the order.
  EXPECT_EQ(FrameCounters[11], 30);
  EXPECT_EQ(Particles[15].life, 36);  // the item box's last, k = 38
  EXPECT_EQ(Particles[16].life, 6);   // the ring's first, k = 8
  EXPECT_EQ(Particles[26].ay, -64);   // the respawn's first
}

// ---- the random words of a frame ------------------------------------------

// One frame of the effects step of the race loop, scripted: five racers in
// as many states, racer 0 with every burst requested. The words taken are
// the sum of the rules' counts, and the footprints and the ageing that
// follow take none.
TEST_F(RacerEffectsTest, AFramesEffectsTakeTheRulesCountsOfRandomWords) {
  Players[0].type = 9;            // 6
  Players[0].boostTimer = 30;     // 6
  Players[0].chargeLevel = 0x85;  // 15
  PickupBurstPos[0] = RingBurstPos[0] = MagnetBurstPos[0] = RespawnBurstPos[0] = 7 << 8;  // 48 + 18 + 12 + 8
  Players[1].abilityState = 3;    // 8
  Players[2].animId = 0;          // skid 6, water 15
  Players[2].speedFwd = -0x100;
  Players[2].sinkDepth = 0x10000;
  Players[3].sinkDepth = 0x60000;  // 3 (FrameCounters[5] is 0)
  Players[3].type = 9;             // sunk: no glitter
  Players[4].abilityState = 2;     // 15
  Players[4].boostTimer = 5;       // 6
  Players[4].animId = 0;
  Players[4].animStepped = 1;
  Players[4].type = 0;
  Players[4].animPtr = RacerAnimList(0, AnimRun).entries + 3;  // a footstep next
  // 113 words for racer 0, then 8, 21, 3 and 21 for the others: 166 in all, so the pointer goes
  // from 900 to 1066.
  const s32 expected = (6 + 6 + 15 + 48 + 18 + 12 + 8) + 8 + (6 + 15) + 3 + (15 + 6);
  RandomWordPtr = 900;  // the frame's words run on past the table's end
  FrameCounters[11] = 0;
  // The flag is raised for racer 0 alone, so the burst requests, which belong to no racer, are
  // looked at once in the frame.
  for (s32 i = 0; i < RacerCount; ++i) UpdateRacerEffects(&Players[i], i == 0 ? 1 : 0);
  EXPECT_EQ(RandomWordPtr, 900 + expected);
  UpdateGroundMarks();
  UpdateParticles();
  EXPECT_EQ(RandomWordPtr, 900 + expected);
  EXPECT_EQ(GroundMarkHeads[4][0].inUse, 100);
  // The first particle of the frame took the cursor's word: racer 0's first
  // charge puff (rules before it did not fire).
  EXPECT_EQ(Particles[0].vy - Particles[0].ay, -0x580 - (W(903) & 511));
  // The last (racer 4's third spark) took words past the table's end.
  EXPECT_EQ(Particles[54].x, ((W(900 + expected - 2) & 31) - 16 + kX) * 256 + Particles[54].vx);
}

// ---- the pool -------------------------------------------------------------

TEST_F(RacerEffectsTest, RacerSpawnsWrapAtSixtyAndSparklesUseTheLastFour) {
  Racer& r = Players[0];
  r.boostTimer = 1;
  for (int frame = 0; frame < 20; ++frame) UpdateRacerEffects(&r, 0);  // 60 sparks
  for (int k = 0; k < 60; ++k) EXPECT_EQ(Particles[k].life, 10) << k;
  for (int k = 60; k < 64; ++k) EXPECT_EQ(Particles[k].life, 0) << k;
  EXPECT_EQ(FrameCounters[11], 0);
  const s32 before = RandomWordPtr;
  // A life of 1 marks the entry as old, so that the 10 read afterwards can only come from the new
  // spark. The pool overwrites its oldest place without asking whether that particle is still
  // alive.
  Particles[0].life = 1;
  UpdateRacerEffects(&r, 0);  // the 61st writes entry 0 again
  EXPECT_EQ(Particles[0].life, 10);
  EXPECT_EQ(Particles[0].x, ((W(before) & 31) - 16 + kX) * 256);
  EXPECT_EQ(FrameCounters[11], 3);

  // A racing line of ten points for the sparkles.
  std::array<TrackPathPoint, 10> line{};
  // Track points have y up while racers and particles have y down, hence -kY for a line at the
  // racer's height.
  for (int k = 0; k < 10; ++k) line[static_cast<std::size_t>(k)] = {kX + 10 * k, -kY, kZ};
  PathList[3] = line.data();
  PathCount[3] = TrackPathLength = 10;
  GameMode = 2;

  r.boostTimer = 0;
  r.type = 9;  // two sparks a frame
  struct Case {
    s32 cursor;
    std::vector<s32> sparkles;  // entries the three sparkles write
    std::vector<s32> racer;     // then the racer's two
    s32 after;
  };
  // Guide sparkles use all 64 entries and wrap after 63; a racer's spawn wraps once the cursor
  // passes 59. From 59 the sparkles fill 59, 60 and 61 and leave 62; the racer writes at 62, wraps
  // and writes 0, ending on 1. From 62 the sparkles themselves wrap to 0, and the racer goes on
  // with 1 and 2.
  const Case cases[] = {
      {59, {59, 60, 61}, {62, 0}, 1},
      {62, {62, 63, 0}, {1, 2}, 3},
      {57, {57, 58, 59}, {60, 0}, 1},
  };
  for (const Case& c : cases) {
    for (Particle& p : Particles) p = Particle{};
    FrameCounters[11] = c.cursor;
    SpawnTrackSparkles();
    // The half size tells the writers apart: 24 for a guide sparkle, 9 for the racer's glitter.
    for (s32 k : c.sparkles) EXPECT_EQ(Particles[k].halfSize, 24) << c.cursor << " " << k;
    UpdateRacerEffects(&r, 0);
    for (s32 k : c.racer) EXPECT_EQ(Particles[k].halfSize, 9) << c.cursor << " " << k;
    EXPECT_EQ(FrameCounters[11], c.after) << c.cursor;
  }
  // A cursor outside the pool starts again at entry 0.
  for (const s32 bad : {64, 1000, -3}) {
    for (Particle& p : Particles) p = Particle{};
    FrameCounters[11] = bad;
    UpdateRacerEffects(&r, 0);
    EXPECT_EQ(Particles[0].halfSize, 9) << bad;
    EXPECT_EQ(FrameCounters[11], 2) << bad;
  }
}

TEST_F(RacerEffectsTest, ParticlesMoveWhileTheyLiveAndStepTheirCells) {
  Particle& p = Particles[5];
  // With one frame left the particle still moves in that frame. Acceleration goes in first: vy is
  // -20 + 4 = -16, and y then goes from 200 to 184, not 180.
  p.life = 1;
  p.x = 100, p.y = 200, p.z = 300;
  p.vx = 10, p.vy = -20, p.vz = 30;
  p.ay = 4;
  p.frameTime = p.frameClock = 3;
  p.frameStep = 16;
  p.frameEnd = 64;
  UpdateParticles();
  EXPECT_EQ(p.life, 0);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.vy, -16);
  EXPECT_EQ(p.y, 184);
  EXPECT_EQ(p.z, 330);
  UpdateParticles();  // spent: it stays where it is
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 184);

  // Cells 0, 16, 32, 48 and back to 0, one every three frames.
  p.life = 100;
  p.frame = 0;
  p.frameClock = 3;
  std::vector<s32> cells;
  for (int f = 0; f < 15; ++f) {
    UpdateParticles();
    cells.push_back(p.frame);
  }
  // The clock starts at 3 and the cell changes on the third update, so the first cell is seen
  // twice in the list and the following ones three times. On reaching frameEnd, 64, the frame
  // returns to 0.
  EXPECT_EQ(cells, (std::vector<s32>{0, 0, 16, 16, 16, 32, 32, 32, 48, 48, 48, 0, 0, 0, 16}));

  // A bubble changes its cell once in its 31 frames.
  for (Particle& q : Particles) q = Particle{};
  Players[0].sinkDepth = 0x60000;
  UpdateRacerEffects(&Players[0], 0);
  Particle& bubble = Particles[0];
  int changes = 0;
  s32 last = bubble.frame, frames = 0;
  // With a cell time of 28 the change falls on update 28; the next would need update 56, long
  // after the life of 31 has run out.
  while (bubble.life > 0) {
    UpdateParticles();
    ++frames;
    changes += bubble.frame != last;
    last = bubble.frame;
  }
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(last, 16);
}

// ---- the guide sparkles ---------------------------------------------------

TEST_F(RacerEffectsTest, GuideSparklesLieAlongTheLineAheadOrBehindRacerZero) {
  std::array<TrackPathPoint, 40> line{};
  for (int k = 0; k < 40; ++k) line[static_cast<std::size_t>(k)] = {10 * k, 5 + k, -7 * k};
  PathList[3] = line.data();
  PathCount[3] = TrackPathLength = 40;
  // The racer stands exactly on point 37, close to the line's end, so that sparkles ahead of it
  // run over the end and back to the start.
  Players[0].x = (10 * 37) << 12;  // nearest point 37
  Players[0].y = -(5 + 37) * 4096;
  Players[0].z = (-7 * 37) * 4096;
  // The sparkles' first u is the current pages': 0 on the software pages,
  // 64 on the Direct3D ones.
  struct Case {
    s32 subMode;
    u8 sparkleU;
  };
  // Submode 0 counts the random distance forward from the racer's point, submode 1 backward.
  for (const Case& c : {Case{0, 0}, Case{1, 64}}) {
    SubMode = c.subMode;
    EffectCells.sparkleU = c.sparkleU;
    FrameCounters[11] = 0;
    srand(4321);
    SpawnTrackSparkles();
    // Seeding again with the same value replays the numbers the spawn drew. The loop must then
    // draw in the spawn's order: the distance, then x, y and z for each sparkle.
    srand(4321);
    for (int j = 0; j < 3; ++j) {
      const s32 r = rand() / 1024;
      // The remainder of a negative number is negative in C++, hence the + 40 and the second
      // remainder. A distance of 5 ahead gives 42, which is point 2; a distance of 38 behind gives
      // -1, which is point 39.
      const s32 n = ((c.subMode == 0 ? 37 + r : 37 - r) % 40 + 40) % 40;
      const TrackPathPoint& at = line[static_cast<std::size_t>(n)];
      const Particle& p = Particles[j];
      EXPECT_EQ(p.x, at.x * 256 + rand() / 2 - 0x2000) << j;
      EXPECT_EQ(p.y, -at.y * 256 + rand() / 2 - 0x2000) << j;
      EXPECT_EQ(p.z, at.z * 256 + rand() / 2 - 0x2000) << j;
      EXPECT_EQ(p.vx | p.vy | p.vz, 0);
      ExpectCells(p, 10, 0, 64, 3, 24, 0x20, c.sparkleU, 96, kRacerEffectsEffectsPage, "sparkle");
    }
    EXPECT_EQ(RandomWordPtr, 0) << "the sparkles take no race words";
  }

  // Without a racing line there is nothing to follow (and nothing drawn).
  TrackPathLength = 0;
  FrameCounters[11] = 0;
  srand(99);
  SpawnTrackSparkles();
  // If the spawn had drawn a number, this would be the second of the sequence and would not be
  // expected to equal the first one after seeding again.
  const s32 next = rand();
  srand(99);
  EXPECT_EQ(next, rand());
  EXPECT_EQ(FrameCounters[11], 0);
}

// ---- footprints -----------------------------------------------------------

class GroundMarksTest : public RacerEffectsTest {
 protected:
  void SetUp() override {
    RacerEffectsTest::SetUp();
    // The tilt test points the first two at a buffer local to it, which is gone when the test
    // ends, so these globals are put in saved_ as well.
    saved_.KeepAll(PathSections, PathProfiles, PathSectionCount, PathProfileCount);
  }
  // Racer i running, a footstep of foot `foot` next in its list.
  static void Stepping(Racer& r, s32 foot) {
    // A footprint needs a frame taken in this update and a footstep code at animPtr, on top of the
    // grounded racer that Calm sets up. Call it after Calm, which would wipe these fields.
    r.animId = AnimRun;
    r.animStepped = 1;
    r.type = 0;
    // The run list of character 0: entry 3 holds a step of foot 2, entry 9
    // one of foot 1, entry 0 none.
    r.animPtr = RacerAnimList(0, AnimRun).entries + (foot == 1 ? 9 : foot == 2 ? 3 : 0);
  }
  static s32 Marks(s32 i) {
    s32 n = 0;
    for (const GroundMarkHead& h : GroundMarkHeads[i]) n += h.inUse == 100;
    return n;
  }
};

struct Corner {
  s32 x, y, z;
  bool operator==(const Corner&) const = default;
};
// The corners run around the outline: 0 and 1 are the front edge, 2 and 3 the back edge, with 0
// and 3 on the same side. The tests below compare corners by these positions.
std::vector<Corner> QuadOf(s32 i, s32 k) {
  std::vector<Corner> out;
  for (const TrackVertex& v : GroundMarkQuads[i][k]) out.push_back({v.x, v.y, v.z});
  return out;
}

// On level ground the quad lies at the floor, w either side of the foot's
// side offset and l ahead and behind (the table's cosine of -1 step is a
// shade under 1, so the far side rounds one unit in).
TEST_F(GroundMarksTest, AFootprintOnLevelGroundLiesFlatUnderTheFoot) {
  Racer& r = Players[2];
  r.floorY = -(80 << 12) - 5;  // 80 units up, the racer a little above it
  // The floor is a hair above 80 units, and the shift rounds -80.001 down to -81, so the quad lies
  // at 81 once the sign is turned for the track's y up.
  const s32 fy = -(r.floorY >> 12);
  struct Case {
    s32 heading, foot;
    std::vector<Corner> quad;
  };
  const Case cases[] = {
      // Facing +z: foot 2 to the +x side by 11 (1 to 21 across).
      {0, 2, {{kX + 0, fy, kZ + 16}, {kX + 20, fy, kZ + 16}, {kX + 20, fy, kZ - 16}, {kX + 0, fy, kZ - 16}}},
      // Facing +x: foot 1 (side negated) from -21 to -1 across.
      {1024, 1, {{kX + 15, fy, kZ + 21}, {kX + 15, fy, kZ + 1}, {kX - 15, fy, kZ + 1}, {kX - 15, fy, kZ + 21}}},
  };
  for (const Case& c : cases) {
    r.heading = c.heading;
    r.markRing = 5;
    AddGroundMark(2, c.foot);
    EXPECT_EQ(QuadOf(2, 5), c.quad) << c.heading;
    const GroundMarkHead& h = GroundMarkHeads[2][5];
    EXPECT_EQ(h.x, kX);
    // The head takes the racer's own y, not the floor's, and turns the sign before the shift:
    // 204755 shifted right by 12 is 49, where negating after the shift would give 50.
    EXPECT_EQ(h.y, -(r.y >> 12) - 1);  // -y >> 12 of a y just below a whole unit
    EXPECT_EQ(h.z, kZ);
    EXPECT_EQ(h.inUse, 100);
    EXPECT_EQ(r.markRing, 6);
  }
}

TEST_F(GroundMarksTest, AFootprintTiltsWithTheGroundOrItsChannelRow) {
  Racer& r = Players[1];
  r.heading = 0;
  // The ground's normal leans 30 degrees toward +z (y down, as the racer
  // keeps it): the ground falls away ahead, and so does the foot's front.
  r.normalX = 0;
  r.normalY = -3547;
  r.normalZ = 2048;
  r.markRing = 0;
  AddGroundMark(1, 2);
  // This quad is the reference for the channel cases below: a channel row with the same normal
  // must give the same corners.
  const std::vector<Corner> sloped = QuadOf(1, 0);
  EXPECT_LT(sloped[0].y, sloped[3].y) << "the front corners lie below the back ones";
  EXPECT_LT(sloped[1].y, sloped[2].y);
  // 16 units ahead and behind along a 30-degree slope: 7.99 units down and
  // up, each truncated.
  EXPECT_EQ(sloped[3].y - sloped[0].y, 14);

  // In a channel the row's normal counts, not the racer's.
  ChannelSection section{};
  // Entry e of the section is row firstRow + e, so entry 1 reads the tilted row 2 and entry 0 the
  // level row 1. Entry 9 is held to the last of the two rows, which is row 2 again.
  section.firstRow = 1;
  section.rowCount = 2;
  ChannelRow rows[3]{};
  rows[1].ny = -4096;
  rows[2].nx = 0, rows[2].ny = -3547, rows[2].nz = 2048;
  ByteWriter bytes;
  section.Write(bytes);
  const std::size_t rowsAt = bytes.bytes.size();
  for (const ChannelRow& row : rows) row.Write(bytes);
  // The pointers are taken after the last row has been written. Writing more would let the buffer
  // grow and move, leaving them pointing at freed memory.
  PathSections = bytes.bytes.data();
  PathProfiles = bytes.bytes.data() + rowsAt;
  PathSectionCount = 1;
  PathProfileCount = 3;
  struct Case {
    const char* what;
    s16 section;
    s32 entry;
    bool tilted;
  };
  const Case cases[] = {
      {"on row 1 of the section", 0, 1, true},
      {"on an entry past the section's rows (the last row)", 0, 9, true},
      {"on row 0 (level)", 0, 0, false},
      {"in a section the course lacks (the racer's own normal)", 4, 1, false},
  };
  for (const Case& c : cases) {
    // Calm makes the racer's own normal level, so a tilt here can come from nothing but the
    // channel row. Where the section number is past PathSectionCount the level normal is used and
    // the quad stays flat.
    Calm(r);
    r.heading = 0;
    r.inChannel = 1;
    r.channelSection = c.section;
    r.channelEntry = c.entry;
    r.markRing = 1;
    AddGroundMark(1, 2);
    EXPECT_EQ(QuadOf(1, 1) == sloped, c.tilted) << c.what;
  }
}

TEST_F(GroundMarksTest, FootstepCodesUnderTheListChooseTheFoot) {
  struct Case {
    const char* what;
    s32 entry;  // of character 0's run list
    bool mark;
    s32 foot;
  };
  const Case cases[] = {
      {"a step of foot 2 (0x1000)", 3, true, 2},
      {"a step of foot 1 (0x2000)", 9, true, 1},
      {"a plain frame", 4, false, 0},
      {"the list's jump code", 12, false, 0},
  };
  for (const Case& c : cases) {
    // Clearing the heads makes the count this case's own. Calm has also put markRing back to 0, so
    // the footprint is found in entry 0 below.
    std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
    Racer& r = Players[0];
    Calm(r);
    r.heading = 0;
    r.animStepped = 1;
    r.animId = AnimRun;
    r.animPtr = RacerAnimList(0, AnimRun).entries + c.entry;
    UpdateGroundMarks();
    EXPECT_EQ(Marks(0), c.mark ? 1 : 0) << c.what;
    if (!c.mark) continue;
    // Foot 1 lies to the -x side of a racer facing +z, foot 2 to the +x side.
    const s32 x0 = GroundMarkQuads[0][0][0].x;
    // Corner 0 is the front corner on the -x side: x is 980 for foot 1, whose print lies left of
    // the racer's middle, and 1000 for foot 2.
    EXPECT_EQ(x0, c.foot == 1 ? kX - 20 : kX + 0) << c.what;
  }
}

// Each case starts from a racer that would leave a print and changes one thing. The fast run,
// animation 12, is barred for character 1 although its list holds a footstep, and allowed for
// character 2. Types outside 0 to 9 have no animation lists, so they must be turned away before a
// lookup.
TEST_F(GroundMarksTest, OnlyRacersOnFootOnTheGroundLeaveFootprints) {
  struct Case {
    const char* what;
    void (*set)(Racer&);
    bool mark;
  };
  const Case cases[] = {
      {"stepping", [](Racer&) {}, true},
      {"in the air", [](Racer& r) { r.onGround = 0; }, false},
      {"in water outside the map", [](Racer& r) { r.offTrack = 1; }, false},
      {"in a trail", [](Racer& r) { r.trailActive = 1; }, false},
      {"dashing along rings", [](Racer& r) { r.trailActive2 = 1; }, false},
      {"no frame taken", [](Racer& r) { r.animStepped = 0; }, false},
      // Both fast runs with a footstep of foot 2 next.
      {"character 1 running fast",
       [](Racer& r) { r.type = 1, r.animId = 12, r.animPtr = RacerAnimList(1, 12).entries + 2; }, false},
      {"character 2 running fast",
       [](Racer& r) { r.type = 2, r.animId = 12, r.animPtr = RacerAnimList(2, 12).entries + 3; }, true},
      {"a type past the table", [](Racer& r) { r.type = 10; }, false},
      {"a negative type", [](Racer& r) { r.type = -1; }, false},
  };
  for (const Case& c : cases) {
    std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
    Racer& r = Players[3];
    Calm(r);
    // The order counts: Calm clears, Stepping prepares the footstep, and the case's own change
    // comes last so that it is not overwritten.
    Stepping(r, 2);
    c.set(r);
    UpdateGroundMarks();
    EXPECT_EQ(Marks(3), c.mark ? 1 : 0) << c.what;
  }
}

// Racer 1 is the ghost when the Ghost setting is on, the mode is 2 and the submode 0 or 1. The
// pass stops there instead of skipping one racer, which is why racer 2, set up to step like the
// others, leaves no print either. Racer 0 comes first and is not affected.
TEST_F(GroundMarksTest, TheGhostOfATimeAttackLeavesNoFootprints) {
  struct Case {
    s32 ghost, mode, subMode;
    s32 marksOf1, marksOf2;
  };
  const Case cases[] = {
      {1, 2, 0, 0, 0},  // the pass ends at the ghost
      {1, 2, 1, 0, 0},
      {1, 2, 2, 1, 1},
      {0, 2, 0, 1, 1},
      {1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
    GameSettings.Ghost = c.ghost;
    GameMode = c.mode;
    SubMode = c.subMode;
    RacerCount = 3;
    for (int i = 0; i < 3; ++i) {
      Calm(Players[i]);
      Stepping(Players[i], 1);
    }
    UpdateGroundMarks();
    EXPECT_EQ(Marks(0), 1);
    EXPECT_EQ(Marks(1), c.marksOf1) << c.ghost << c.mode << c.subMode;
    EXPECT_EQ(Marks(2), c.marksOf2) << c.ghost << c.mode << c.subMode;
  }
}

// Sixteen prints fill entries 0 to 15 and bring the position back to 0, so the seventeenth
// replaces the oldest. The changing x identifies which print an entry holds.
TEST_F(GroundMarksTest, TheRingOfSixteenWrapsAndAPositionOutsideItStartsAgain) {
  Racer& r = Players[4];
  for (int n = 0; n < 16; ++n) {
    r.x = (kX + n) * 4096;
    AddGroundMark(4, 1);
  }
  EXPECT_EQ(r.markRing, 0);
  EXPECT_EQ(Marks(4), 16);
  EXPECT_EQ(GroundMarkHeads[4][15].x, kX + 15);
  r.x = 7 << 12;
  AddGroundMark(4, 1);
  EXPECT_EQ(GroundMarkHeads[4][0].x, 7);
  EXPECT_EQ(r.markRing, 1);

  // A ring position from outside (a network record, say) is taken as 0.
  for (const s32 bad : {16, 40, -1}) {
    r.markRing = bad;
    r.x = 9 << 12;
    AddGroundMark(4, 2);
    EXPECT_EQ(GroundMarkHeads[4][0].x, 9) << bad;
    EXPECT_EQ(r.markRing, 1) << bad;
  }
  // A racer index outside the five writes nothing.
  std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
  AddGroundMark(5, 1);
  AddGroundMark(-1, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Marks(i), 0);
}

// ---- the exhaust flames ---------------------------------------------------

class JetFlamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(CharacterModels, ModelPolygons, MODELPOLYGONCOUNT, JetFlameV, FrameCounters, AnimFrame);
    // Reset is separate from SetUp because scrolling changes the polygons in place; loops over
    // several cases call it to begin from the resting picture each time.
    Reset();
  }
  static void Reset() {
    // Models 5, 7 and 8 with 64 polygons each, every corner at u 133.5
    // (5.5 texels into its cell at 128) and v 100 + corner.
    for (int m = 0; m < CharacterModelMax; ++m) {
      CharacterModels[m] = CharacterModel{};
      // The models' polygons lie back to back, 64 for each, so polygon k of model m is at 64 * m +
      // k, as Polygon reads it.
      CharacterModels[m].firstPolygon = 64 * m;
      CharacterModels[m].polygonCount = 64;
    }
    MODELPOLYGONCOUNT = 640;
    for (int i = 0; i < 640; ++i) {
      for (int c = 0; c < 4; ++c) ModelPolygons[i].uv[c] = {kU, (100 + c) << 16};
    }
    // JetFlameV holds the v base each flame was last scrolled to, with 16 fraction bits. It must
    // match the coordinates in the polygons, because the next scroll subtracts it from them.
    for (s32& v : JetFlameV) v = 96 << 16;
    std::memset(FrameCounters, 0, sizeof FrameCounters);
    // Counter 2 at zero would halve the flame's length for the frame; 1 gives the full length.
    FrameCounters[2] = 1;
    AnimFrame = 0;
  }
  static constexpr s32 kU = (133 << 16) + 0x8000;
  static const TrackPolygon& Polygon(int model, int k) { return ModelPolygons[64 * model + k]; }
  // Where the flame of model m (first polygon, count) stands: the v offset
  // from its resting 96 and the u base, or -1 when its corners disagree.
  static void ExpectScrolled(int m, int first, int count, s32 uBase, s32 vBase) {
    // Goes through all 64 polygons, so that a scroll reaching outside the flame's range fails too.
    // Inside it, u must be the base plus the 5.5 texels (0x58000) into the cell, and v its
    // distance from 96 plus the new base. A count of 0 asks for an untouched model.
    for (int k = 0; k < 64; ++k) {
      const bool flame = k >= first && k < first + count;
      for (int c = 0; c < 4; ++c) {
        const PolygonUV& uv = Polygon(m, k).uv[c];
        EXPECT_EQ(uv.u, flame ? uBase + 0x58000 : kU) << m << " " << k;
        EXPECT_EQ(uv.v, flame ? ((100 + c) << 16) - (96 << 16) + vBase : (100 + c) << 16) << m << " " << k;
      }
    }
  }
  testing::SavedGlobals saved_;
};

// u keeps its place within an 8-texel cell: 135 and a fraction becomes 7 and that fraction, plus
// 144 gives 151. v is moved by the difference of the two bases, 64 - 96 = -32, without wrapping,
// so 3 becomes -29.
TEST_F(JetFlamesTest, ScrollQuadUVsKeepsThePlaceInTheCellAndMovesTheBase) {
  TrackPolygon p[2]{};
  p[0].uv[0] = {(135 << 16) + 0xFFFF, (127 << 16) + 0xFFFF};
  p[0].uv[1] = {128 << 16, 96 << 16};
  p[1].uv[2] = {(9 << 16) + 5, 3 << 16};
  ScrollQuadUVs(p, 2, 144 << 16, 96 << 16, 64 << 16);
  EXPECT_EQ(p[0].uv[0].u, (151 << 16) + 0xFFFF);
  EXPECT_EQ(p[0].uv[0].v, (95 << 16) + 0xFFFF);
  EXPECT_EQ(p[0].uv[1].u, 144 << 16);
  EXPECT_EQ(p[0].uv[1].v, 64 << 16);
  EXPECT_EQ(p[1].uv[2].u, (145 << 16) + 5);
  EXPECT_EQ(p[1].uv[2].v, -(29 << 16));
}

TEST_F(JetFlamesTest, TheFlameLengthensWithSpeedAndFlickersAcrossFourCells) {
  struct Case {
    s32 speedFwd;
    s32 frameOf3;
    s32 animFrame;
    s32 v;  // texels
    s32 u;
  };
  // The figures follow one texel for 0x800 of forward speed, held between 0 and 32: 0x8000 gives
  // 16, so v is 96 - 16 = 80, and 0x10800 would give 33 but stops at 32, v 64. Counter 2 at zero
  // halves it, giving 88 and 80. u steps 8 texels with AnimFrame and repeats after four.
  const Case cases[] = {
      {0, 1, 0, 96, 128},        {-0x20000, 1, 1, 96, 136},  {0x10800, 1, 2, 64, 144}, {0x10800, 0, 3, 80, 152},
      {0x7FFFFFFF, 2, 4, 64, 128}, {0x8000, 1, 0, 80, 128},  {0x8000, 0, 0, 88, 128},  {0x7FF, 1, 0, 96, 128},
  };
  using Animate = void (*)(Racer*);
  struct Flame {
    int model, first, count, k;
    Animate animate;
  };
  // Each flame has its own polygon range and its own slot k in JetFlameV. Model 8's covers eight
  // polygons, the others four.
  const Flame flames[] = {{5, 48, 4, 0, AnimateJetFlameChar5},
                          {7, 28, 4, 1, AnimateJetFlameChar7},
                          {8, 56, 8, 2, AnimateJetFlameChar8}};
  for (const Flame& f : flames) {
    for (const Case& c : cases) {
      Reset();
      Racer r{};
      r.type = static_cast<s16>(f.model);
      r.speedFwd = c.speedFwd;
      FrameCounters[2] = c.frameOf3;
      AnimFrame = c.animFrame;
      f.animate(&r);
      SCOPED_TRACE("model " + std::to_string(f.model) + " speed " + std::to_string(c.speedFwd));
      ExpectScrolled(f.model, f.first, f.count, c.u << 16, c.v << 16);
      EXPECT_EQ(JetFlameV[f.k], c.v << 16);
      // The other two slots must stay at rest; a shared or mistaken slot would make another
      // character's next scroll start from the wrong base.
      for (int other = 0; other < 3; ++other) {
        if (other != f.k) {
          EXPECT_EQ(JetFlameV[other], 96 << 16);
        }
      }
    }
  }
}

// The first scroll leaves the flame at v 64, so the second has to move it from 64 to 80. Measuring
// from the resting 96 again would put it 32 texels off. u needs no such memory, as it depends on
// the place in the cell alone.
TEST_F(JetFlamesTest, EachScrollStartsFromTheLastAndAShortModelIsLeftAlone) {
  Racer r{};
  r.speedFwd = 0x10800;
  AnimateJetFlameChar8(&r);
  r.speedFwd = 0x8000;
  AnimFrame = 1;
  AnimateJetFlameChar8(&r);
  ExpectScrolled(8, 56, 8, 136 << 16, 80 << 16);

  // Model 7 with 31 polygons lacks its last flame polygon: nothing moves.
  CharacterModels[7].polygonCount = 31;
  AnimateJetFlameChar7(&r);
  ExpectScrolled(7, 28, 0, 0, 0);
  EXPECT_EQ(JetFlameV[1], 96 << 16);
  // Nor when the loaded polygons end before them.
  MODELPOLYGONCOUNT = 64 * 5 + 50;
  AnimateJetFlameChar5(&r);
  ExpectScrolled(5, 48, 0, 0, 0);
  EXPECT_EQ(JetFlameV[0], 96 << 16);
}

// The racer has no speed here, yet the flame stands at its full 32 texels. The halving follows
// AnimFrame, on multiples of 3, and not counter 2, which Reset leaves at 1.
TEST_F(JetFlamesTest, TheMenusFlameBurnsForTheJetCharactersOnly) {
  for (s16 type = 0; type < 10; ++type) {
    Reset();
    Racer r{};
    r.type = type;
    AnimFrame = type;  // a multiple of 3 for 0, 3, 6 and 9
    AnimateJetFlames(&r);
    // For type 5, AnimFrame is 5 as well: not a multiple of 3, so v is 64, and u is (5 & 3) * 8 +
    // 128 = 136. The models of the other types are checked with a count of 0, so they must still
    // be at rest.
    const s32 v = type % 3 == 0 ? 80 : 64, u = (type & 3) * 8 + 128;
    ExpectScrolled(5, 48, type == 5 ? 4 : 0, u << 16, v << 16);
    ExpectScrolled(7, 28, type == 7 ? 4 : 0, u << 16, v << 16);
    ExpectScrolled(8, 56, type == 8 ? 8 : 0, u << 16, v << 16);
  }
}

}  // namespace
}  // namespace tarvex
