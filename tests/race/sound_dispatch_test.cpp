// The sound dispatcher and the racer sounds, seen at the sound slots: once
// and looped play, the volume and frequency that reach a slot, effects off,
// the players' queued sounds, and the flight, run, water and jet loops with
// their distance from the view camera and their level from the racer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devices/audio_fixtures.h"
#include "devices/sound_slots.h"
#include "devices/sound.h"
#include "net/network.h"
#include "platform/dsound.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "support/files.h"
#include "support/saved_modes.h"
#include "support/scratch_folder.h"
#include "base/settings.h"
#include "base/tables.h"

namespace tarvex {
namespace {

// The slots these tests listen to.
constexpr s32 StepLeft = 3, StepRight = 4, RunLoop = 5, JetLoop = 6, Jump = 7, FlightLoop = 11, WaterLoop = 17;
constexpr s32 Looped = 0x10000;
constexpr DWORD LoopingStatus = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;

using testing::Status;
using testing::Volume;
using testing::Frequency;
using testing::Position;

// The frequency of a loop played at `level` (pitch × 99900 / 255 + 100) and
// the volume at a distance d, with the master volume -4 of option 8
// (|-4 + 2500| = 2496).
struct Heard {
  LONG volume;
  DWORD frequency;
};

class SoundDispatchTest : public ::testing::Test {
 protected:
  testing::SavedModes kept_;
  void SetUp() override {
    InitOptionDefaults();  // effect volume 8: master volume -4
    InitRandomTables();
    // Two-second tones for the slots listened to (a once sound is still
    // playing when it is looked at).
    for (const SoundEffectFile& e : SoundEffectList) {
      if (e.id != StepLeft && e.id != StepRight && e.id != RunLoop && e.id != JetLoop && e.id != Jump &&
          e.id != FlightLoop && e.id != WaterLoop) {
        continue;
      }
      std::string path = e.file;
      for (char& c : path) c = c == '\\' ? '/' : c;
      testing::WriteFileBytes(path, testing::ToneWave(400, 2000));
    }
    InitDirectSound();
    ASSERT_NE(lpDS, nullptr);
    // Every slot listened to has loaded its tone.
    for (const s32 id : {StepLeft, StepRight, RunLoop, JetLoop, Jump, FlightLoop, WaterLoop}) {
      ASSERT_NE(SoundBuffer[id], nullptr) << "slot " << id;
    }
    ASSERT_EQ(SFXMasterVolume, -4);

    kept_.Keep(PlayerSlot);
    GameMode = 0;
    PlayState = 0;
    NetGame = 0;
    PlayerSlot = 0;
    PlayerCount = 1;
    RandomWordPtr = 0;
    SetRandomWord(0xFFE5);  // low five bits 5
    for (Racer& r : Players) {
      r = Racer{};
      r.pendingSound = -1;
    }
    for (ViewCamera& c : ViewCameras) c = ViewCamera{};
  }
  void TearDown() override {
    CloseDirectSound();
    InitRandomTables();
    kept_.Restore();
    for (Racer& r : Players) r = Racer{};
  }

  static void SetRandomWord(u16 word) {
    RandomWords[0] = static_cast<u8>(word);
    RandomWords[1] = static_cast<u8>(word >> 8);
  }
  // Puts racer i at (x, z) world units with its view's camera at (cx, cz).
  static void Place(s32 i, s32 x, s32 z, s32 cx, s32 cz) {
    Players[i].x = x * 4096;
    Players[i].z = z * 4096;
    ViewCameras[i].camX = -cx * 16;
    ViewCameras[i].camZ = -cz * 16;
  }

  testing::ScratchFolder folder_;
};

TEST_F(SoundDispatchTest, IdsPlayOnceOrLoopedWithTheirVolumeAndFrequency) {
  struct Case {
    s32 attenuation, pitch;
    Heard heard;
  };
  const Case cases[] = {
      {0, 0, {-4, 22050}},          // pitch 0 keeps the file's frequency
      {63, 1, {-4, 491}},           // below 64: the full effect volume
      {64, 128, {-631, 50245}},     // 191 × 2496 / 255 - 2500
      {128, 255, {-1257, 100000}},  // 127 × 2496 / 255 - 2500
      {255, 32, {-2500, 12636}},
      {256, 0, {-2500, 12636}},     // 256 keeps the volume
  };
  for (const Case& c : cases) {
    PlaySoundEffect(Looped | RunLoop, 0, c.attenuation, c.pitch);
    EXPECT_EQ(Status(RunLoop), LoopingStatus) << c.attenuation;
    EXPECT_EQ(Volume(RunLoop), c.heard.volume) << c.attenuation;
    EXPECT_EQ(Frequency(RunLoop), c.heard.frequency) << c.attenuation;
  }

  // Once: from the start, neither volume nor frequency touched.
  SoundBuffer[Jump]->SetCurrentPosition(40000);
  PlaySoundEffect(Jump, 3, 255, 200);
  EXPECT_EQ(Status(Jump), DSBSTATUS_PLAYING);
  EXPECT_LT(Position(Jump), 40000u);
  EXPECT_EQ(Volume(Jump), -4);
  EXPECT_EQ(Frequency(Jump), 22050u);
  // A slot without a sound, or an id past the slots, plays nothing.
  PlaySoundEffect(12, 0, 0, 0);
  PlaySoundEffect(Looped | 12, 0, 0, 0);
  PlaySoundEffect(-1, 0, 0, 0);
}

TEST_F(SoundDispatchTest, EffectsOffPlayNothingButQueuedSoundsStillClear) {
  GameSettings.SFXVolume = 0;
  PlaySoundEffect(Jump, 0, 0, 0);
  PlaySoundEffect(Looped | JetLoop, 0, 64, 128);
  EXPECT_EQ(Status(Jump), 0u);
  EXPECT_EQ(Status(JetLoop), 0u);
  EXPECT_EQ(Frequency(JetLoop), 22050u);
  EXPECT_EQ(Volume(JetLoop), -4);

  Players[0].type = 3;
  Players[0].pendingSound = Jump;
  Place(0, 0, 0, 10, 0);
  UpdateAmbientSounds();
  EXPECT_EQ(Players[0].pendingSound, -1);
  EXPECT_EQ(Status(Jump), 0u);
  EXPECT_EQ(Status(RunLoop), 0u);
}

TEST_F(SoundDispatchTest, OnlyThePlayersQueuedSoundsPlayAndAFlyerTakesNoSteps) {
  struct Case {
    const char* what;
    s16 type, animId, sound;
    bool plays;
  };
  for (const Case& c : {Case{"step", 0, 0, StepLeft, true}, Case{"jump", 1, 0, Jump, true},
                        Case{"step of a runner 1", 1, 3, StepLeft, true},
                        Case{"step in flight", 1, 12, StepLeft, false},
                        Case{"step in flight 13", 1, 13, StepLeft, false},
                        Case{"right step in flight", 1, 12, StepRight, false},
                        Case{"right step of a runner 1", 1, 3, StepRight, true},
                        Case{"jump in flight", 1, 12, Jump, true},
                        Case{"step of a racer 2 in animation 12", 2, 12, StepLeft, true}}) {
    StopSFX(c.sound);
    Players[0].type = c.type;
    Players[0].animId = c.animId;
    Players[0].pendingSound = c.sound;
    FlushRacerSounds();
    EXPECT_EQ(Players[0].pendingSound, -1) << c.what;
    EXPECT_EQ(Status(c.sound), c.plays ? DSBSTATUS_PLAYING : 0u) << c.what;
  }

  // Two players: both flushed; the computer racers keep theirs.
  StopSFX(Jump);
  StopSFX(StepLeft);
  PlayerCount = 2;
  Players[0] = Players[1] = Players[2] = Racer{};
  Players[0].pendingSound = -1;
  Players[1].pendingSound = Jump;
  Players[2].pendingSound = StepLeft;
  FlushRacerSounds();
  EXPECT_EQ(Players[1].pendingSound, -1);
  EXPECT_EQ(Players[2].pendingSound, StepLeft);
  EXPECT_EQ(Status(Jump), DSBSTATUS_PLAYING);
  EXPECT_EQ(Status(StepLeft), 0u);

  // Network play: this machine's player only.
  StopSFX(Jump);
  NetGame = 1;
  GameMode = 1;
  PlayerSlot = 1;
  Players[0].pendingSound = StepLeft;
  Players[1].pendingSound = Jump;
  FlushRacerSounds();
  EXPECT_EQ(Players[0].pendingSound, StepLeft);
  EXPECT_EQ(Players[1].pendingSound, -1);
  EXPECT_EQ(Status(Jump), DSBSTATUS_PLAYING);
  EXPECT_EQ(Status(StepLeft), 0u);
}

TEST_F(SoundDispatchTest, RunLoopVolumeFollowsTheCameraDistance) {
  struct Case {
    s32 x, z, cx, cz;  // racer and camera, world units
    LONG volume;       // 0 when out of hearing
  };
  // d = ⌊√(dx² + dz²)⌋ × 256 >> 12, the volume from d as an attenuation.
  const Case cases[] = {
      {1000, 500, 1000, 500, -4},       // d 0
      {1000, 500, -600, 500, -983},     // 1600 units: d 100, 155 × 2496 / 255 - 2500
      {0, 0, 960, -1280, -983},         // 960, 1280: 1600 units
      {0, 0, 1615, 0, -983},            // d 100.9: 100
      {0, 0, 1616, 0, -993},            // d 101
      {0, 0, 0, 1023, -4},              // d 63: full volume
      {0, 0, 0, 1024, -631},            // d 64
      {0, 0, 4095, 0, -2500},           // d 255
      {0, 0, 4096, 0, 0},               // d 256: not heard
  };
  Players[0].type = 3;
  Players[0].speedFwd = 40 << 10;
  for (const Case& c : cases) {
    StopSFX(RunLoop);
    Place(0, c.x, c.z, c.cx, c.cz);
    UpdateAmbientSounds();
    if (c.volume == 0) {
      EXPECT_EQ(Status(RunLoop), 0u) << c.cx << "," << c.cz;
      continue;
    }
    EXPECT_EQ(Status(RunLoop), LoopingStatus) << c.cx << "," << c.cz;
    EXPECT_EQ(Volume(RunLoop), c.volume) << c.cx << "," << c.cz;
  }
}

TEST_F(SoundDispatchTest, LoopPitchFollowsSpeedSkidAttackAndTheRandomWord) {
  struct Case {
    const char* what;
    s32 speedFwd;
    s16 skidDir, abilityState;
    DWORD frequency;
  };
  // Level = (speedFwd >> 10) (+ 64 in a skid), or 224 attacking, plus the
  // random word's low five bits (5), kept to 32..255.
  for (const Case& c : {Case{"running", 40 << 10, 0, 0, 17729},         // 45
                        Case{"skidding", 40 << 10, 1, 0, 42802},        // 109
                        Case{"skidding left", 40 << 10, -1, 0, 42802},  // 109
                        Case{"backward skid", -(10 << 10) - 1, 1, 0, 22822},  // -11 + 69 = 58
                        Case{"standing", 0, 0, 0, 12636},               // 5, raised to 32
                        Case{"too fast", 300 << 10, 0, 0, 100000},      // 305, lowered to 255
                        Case{"attacking", 40 << 10, 1, 3, 89814}}) {    // 229
    for (s16 type : {3, 4}) {
      const s32 loop = type == 3 ? RunLoop : JetLoop;
      Players[0].type = type;
      Players[0].speedFwd = c.speedFwd;
      Players[0].skidDir = c.skidDir;
      Players[0].abilityState = c.abilityState;
      Place(0, 0, 0, 10, 0);
      UpdateAmbientSounds();
      EXPECT_EQ(Status(loop), LoopingStatus) << c.what << " " << type;
      EXPECT_EQ(Frequency(loop), c.frequency) << c.what << " " << type;
    }
  }
  // The word is read, not drawn.
  EXPECT_EQ(RandomWordPtr, 0);
}

TEST_F(SoundDispatchTest, LoopPitchTakesTheFiveLowBitsOfTheRandomWord) {
  // 0xFFF0: its low five bits are 16 (four bits would give 0, six 48), so
  // the level of a run at 40 is 56.
  SetRandomWord(0xFFF0);
  for (s16 type : {3, 4}) {
    const s32 loop = type == 3 ? RunLoop : JetLoop;
    Players[0].type = type;
    Players[0].speedFwd = 40 << 10;
    Place(0, 0, 0, 10, 0);
    UpdateAmbientSounds();
    EXPECT_EQ(Status(loop), LoopingStatus) << type;
    EXPECT_EQ(Frequency(loop), 22038u) << type;  // 56 × 99900 / 255 + 100
  }
}

TEST_F(SoundDispatchTest, OnWaterTheRunLoopGivesWayToTheWaterLoopInOneFrame) {
  Players[0].type = 3;
  Players[0].speedFwd = 40 << 10;
  Place(0, 0, 0, 10, 0);
  UpdateAmbientSounds();
  EXPECT_EQ(Status(RunLoop), LoopingStatus);
  EXPECT_EQ(Status(WaterLoop), 0u);

  Players[0].abilityState = 2;
  UpdateAmbientSounds();
  EXPECT_EQ(Status(WaterLoop), LoopingStatus);
  EXPECT_EQ(Frequency(WaterLoop), 17729u);
  EXPECT_EQ(Status(RunLoop), 0u);

  Players[0].abilityState = 0;
  UpdateAmbientSounds();
  EXPECT_EQ(Status(RunLoop), LoopingStatus);
  EXPECT_EQ(Status(WaterLoop), 0u);
}

TEST_F(SoundDispatchTest, JetLoopIsForFourCharactersOutOfTheWater) {
  Players[0].speedFwd = 40 << 10;
  Place(0, 0, 0, 1600, 0);  // d 100
  for (s16 type = 0; type < 10; ++type) {
    const bool jet = type == 4 || type == 5 || type == 7 || type == 8;
    Players[0].type = type;
    Players[0].sinkDepth = 0;
    UpdateAmbientSounds();
    ASSERT_EQ(Status(JetLoop), jet ? LoopingStatus : 0u) << type;
    if (!jet) continue;
    EXPECT_EQ(Volume(JetLoop), -983) << type;
    EXPECT_EQ(Frequency(JetLoop), 17729u) << type;
    // Sunk into water: the loop stops.
    Players[0].sinkDepth = 0x10000;
    UpdateAmbientSounds();
    EXPECT_EQ(Status(JetLoop), 0u) << type;
  }
}

TEST_F(SoundDispatchTest, FlightLoopSoundsWhileCharacterOneFlies) {
  Players[0].type = 1;
  Players[0].speedFwd = 200 << 10;  // the flight level is fixed
  Place(0, 0, 0, 1600, 0);          // d 100: the loop takes d itself
  for (s16 anim : {12, 13}) {
    StopSFX(FlightLoop);
    Players[0].animId = anim;
    UpdateAmbientSounds();
    EXPECT_EQ(Status(FlightLoop), LoopingStatus) << anim;
    EXPECT_EQ(Volume(FlightLoop), -983) << anim;
    EXPECT_EQ(Frequency(FlightLoop), 22038u) << anim;  // level 56
  }
  Players[0].animId = 3;
  UpdateAmbientSounds();
  EXPECT_EQ(Status(FlightLoop), 0u);
}

TEST_F(SoundDispatchTest, FlightSoundStopsWhenNoPlayerFlies) {
  PlayerCount = 2;
  Players[1].type = 1;
  Players[1].animId = 12;
  // A loop that has left its start (a loop just started may still read 0).
  auto startLoop = [] {
    SoundBuffer[FlightLoop]->SetCurrentPosition(20000);
    PlaySoundEffect(Looped | FlightLoop, 0, 0, 0);
    ASSERT_EQ(IsSFXPlaying(FlightLoop), 1);
  };
  startLoop();
  UpdateFlightSound();
  EXPECT_EQ(Status(FlightLoop), LoopingStatus);

  Players[1].animId = 0;
  UpdateFlightSound();
  EXPECT_EQ(Status(FlightLoop), 0u);

  // Only the players count.
  startLoop();
  Players[2].type = 1;
  Players[2].animId = 12;
  UpdateFlightSound();
  EXPECT_EQ(Status(FlightLoop), 0u);
}

TEST_F(SoundDispatchTest, LocalPlayersShareEachLoopAtTheNearestDistanceAndHighestLevel) {
  GameMode = 1;
  PlayerCount = 2;
  Players[0].type = 4;
  Players[0].speedFwd = 10 << 10;  // level 15
  Place(0, 0, 0, 1600, 0);         // d 100
  Players[1].type = 7;
  Players[1].speedFwd = 40 << 10;  // level 45
  Place(1, 0, 0, 3200, 0);         // d 200
  UpdateAmbientSounds();
  EXPECT_EQ(Status(JetLoop), LoopingStatus);
  EXPECT_EQ(Volume(JetLoop), -983);
  EXPECT_EQ(Frequency(JetLoop), 17729u);

  // Network play: this machine's racer and view only.
  NetGame = 1;
  PlayerSlot = 1;
  UpdateAmbientSounds();
  EXPECT_EQ(Volume(JetLoop), -1962);  // d 200: 55 × 2496 / 255 - 2500
  EXPECT_EQ(Frequency(JetLoop), 17729u);
}

TEST_F(SoundDispatchTest, LoopOfOneRacerPlaysItsQueuedSoundWhenHeard) {
  Players[3].type = 4;
  Players[3].pendingSound = Jump;
  ViewCamera far{};
  far.camX = -4096 * 16;
  EXPECT_EQ(UpdateRacerLoopSound(&Players[3], &far, JetLoop), 0);
  EXPECT_EQ(Players[3].pendingSound, Jump);
  EXPECT_EQ(Status(Jump), 0u);

  ViewCamera near{};
  EXPECT_EQ(UpdateRacerLoopSound(&Players[3], &near, JetLoop), 1);
  EXPECT_EQ(Players[3].pendingSound, -1);
  EXPECT_EQ(Status(Jump), DSBSTATUS_PLAYING);

  // A character without a loop asks for none but still plays its sound.
  StopSFX(Jump);
  Players[3].type = 0;
  Players[3].pendingSound = Jump;
  EXPECT_EQ(UpdateRacerLoopSound(&Players[3], &near, JetLoop), 0);
  EXPECT_EQ(Status(Jump), DSBSTATUS_PLAYING);
}

}  // namespace
}  // namespace tarvex
