/*
 * Turns the racers' state into sound calls once a frame. UpdateAmbientSounds first flushes the
 * queued one-shot sounds, then clears the shared Loops record and has UpdateRacerLoopSound add the
 * wishes of each racer it covers. Only afterwards are the loops started or stopped, so several
 * racers share one loop instead of restarting it against each other. Every start goes through
 * PlaySoundEffect.
 */
#include "race/sound_dispatch.h"

#include "devices/sound.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "race/race_state.h"

namespace tarvex {

namespace {

// Sound ids of the racer sounds.
constexpr s32 SoundStepLeft = 3;
constexpr s32 SoundStepRight = 4;
constexpr s32 SoundRunLoop = 5;
constexpr s32 SoundJetLoop = 6;
constexpr s32 SoundFlightLoop = 11;
constexpr s32 SoundWaterLoop = 17;
constexpr s32 Looped = 0x10000;

// The level a flying character 1 gives the flight loop.
constexpr s32 FlightLevel = 56;
// A distance of 256 or more is out of hearing.
constexpr s32 NoDistance = 256;

// One loop group of a frame: the largest level wanted (0 none) and the
// smallest distance (256 none).
struct LoopGroup {
  s32 level = 0;
  s32 distance = NoDistance;

  // Level and distance are kept independently, so the result can mix two racers: Want(100, 40)
  // then Want(200, 90) leaves level 200 at distance 40.
  void Want(s32 wantedLevel, s32 d) {
    if (wantedLevel > level) level = wantedLevel;
    if (d < distance) distance = d;
  }
};

// Run and water share one group, but separate counts decide which of the two loops plays.
struct LoopFrame {
  LoopGroup flight;
  LoopGroup runWater;
  LoopGroup jet;
  s32 wantRun = 0;
  s32 wantWater = 0;
};
LoopFrame Loops;

bool IsFlying(const Racer& r) { return r.type == 1 && (r.animId == 12 || r.animId == 13); }

// The local player's slot as an index of the racers and views.
s32 LocalSlot() { return PlayerSlot < 4 ? PlayerSlot : 0; }

s32 PlayerLimit() { return PlayerCount < 4 ? PlayerCount : 4; }

// -1 marks an empty queue, so a dropped footstep is skipped by the second test.
void FlushPending(Racer& r) {
  if ((r.pendingSound == SoundStepLeft || r.pendingSound == SoundStepRight) && IsFlying(r)) {
    r.pendingSound = -1;
  }
  if (r.pendingSound != -1) {
    PlaySoundEffect(r.pendingSound, 0, 0, 0);
    r.pendingSound = -1;
  }
}

}  // namespace

void PlaySoundEffect(s32 id, s32 /*direction*/, s32 attenuation, s32 pitch) {
  // The unsigned shift sends a negative id down the looped branch too, so callers must rule out -1
  // first. The plain branch ignores attenuation and pitch.
  if ((static_cast<u32>(id) >> 16) == 0) {
    PlaySFX(id);
  } else {
    PlaySFXEx(id & 0xFFFF, attenuation, pitch);
  }
}

void FlushRacerSounds() {
  if (NetGame != 0) {
    FlushPending(Players[LocalSlot()]);
    return;
  }
  for (s32 i = 0; i < PlayerLimit(); ++i) FlushPending(Players[i]);
}

s32 UpdateRacerLoopSound(Racer* racer, const ViewCamera* camera, s32 candidate) {
  Racer& r = *racer;
  // The camera keeps its position negated, in 1/16 world units.
  const s64 dx = s64{r.x >> 12} + (camera->camX >> 4);
  const s64 dz = s64{camera->camZ >> 4} + (r.z >> 12);
  // One step is 16 world units: 1600 units give 100, and 4096 give 256, which is out of hearing.
  const s64 d = static_cast<s64>(IntegerSquareRoot(static_cast<u64>(dx * dx + dz * dz))) * 256 >> 12;
  if (d >= NoDistance) return 0;
  const s32 distance = static_cast<s32>(d);
  s32 att = distance;
  s32 result = 0;
  LoopGroup* group = nullptr;

  switch (r.type) {
    case 1:
      att = att / 2 + 64;
      if (IsFlying(r)) Loops.flight.Want(FlightLevel, distance);
      break;
    case 3:
      att = att / 2 + 64;
      if (r.abilityState == 2) {
        ++Loops.wantWater;
      } else {
        ++Loops.wantRun;
      }
      group = &Loops.runWater;
      break;
    case 4:
    case 5:
    case 7:
    case 8:
      if (r.sinkDepth == 0) {
        att = att / 2 + 64;
        // A candidate of -1 keeps the racer out of the jet loop, yet the result is still 1.
        if (candidate != -1) group = &Loops.jet;
        result = 1;
      }
      break;
    default:
      break;
  }

  if (group != nullptr) {
    // A forward speed of 0x18000 gives 96, or 160 while skidding, plus a jitter of 0 to 31. The
    // floor of 32 also covers reversing and keeps a wanted group from reading as level 0, which
    // means silent.
    s32 level = (r.speedFwd >> 10) + (r.skidDir != 0 ? 64 : 0);
    if (r.abilityState == 3) level = 224;
    level += PeekRandomWord() & 31;
    if (level < 32) level = 32;
    if (level > 255) level = 255;
    group->Want(level, distance);
  }

  if (r.pendingSound != -1) {
    PlaySoundEffect(r.pendingSound, 0, att, 0);
    r.pendingSound = -1;
  }
  return result;
}

void UpdateAmbientSounds() {
  // Flushing comes first because the pending branch of UpdateRacerLoopSound lacks the flying
  // footstep filter.
  FlushRacerSounds();
  Loops = LoopFrame{};

  if (GameMode != MODE_MULTIPLAYER) {
    UpdateRacerLoopSound(&Players[0], &ViewCameras[0], SoundJetLoop);
  } else if (NetGame != 0) {
    const s32 slot = LocalSlot();
    UpdateRacerLoopSound(&Players[slot], &ViewCameras[slot], SoundJetLoop);
  } else {
    s32 next = 0;
    for (s32 i = 0; i < PlayerLimit(); ++i) {
      // At most four racers pass, so next indexes no further than entry 3 here.
      if (UpdateRacerLoopSound(&Players[i], &ViewCameras[i], LoopCandidates[next]) == 1) ++next;
    }
  }

  if (Loops.flight.level != 0) {
    // The group's level is passed as the pitch, its distance as the attenuation.
    PlaySoundEffect(Looped | SoundFlightLoop, 0, Loops.flight.distance, Loops.flight.level);
  } else {
    StopSFX(SoundFlightLoop);
  }
  if (Loops.wantRun != 0) {
    PlaySoundEffect(Looped | SoundRunLoop, 0, Loops.runWater.distance, Loops.runWater.level);
    if (Loops.wantWater == 0) StopSFX(SoundWaterLoop);
  }
  if (Loops.wantWater != 0) {
    PlaySoundEffect(Looped | SoundWaterLoop, 0, Loops.runWater.distance, Loops.runWater.level);
    if (Loops.wantRun == 0) StopSFX(SoundRunLoop);
  }
  if (Loops.jet.level != 0) {
    PlaySoundEffect(Looped | SoundJetLoop, 0, Loops.jet.distance, Loops.jet.level);
  } else {
    StopSFX(SoundJetLoop);
  }
}

// Reads the racers directly rather than Loops, so it does not depend on this frame's gathering.
void UpdateFlightSound() {
  if (IsSFXPlaying(SoundFlightLoop) == 0) return;
  for (s32 i = 0; i < PlayerLimit(); ++i) {
    if (IsFlying(Players[i])) return;
  }
  StopSFX(SoundFlightLoop);
}

}  // namespace tarvex
