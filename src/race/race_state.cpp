/*
 * Keeps the racer records and the race-wide counters and carries them from one race into the next.
 * ResetRaceState runs ClearRaceState first and then lays its start values over the zeros;
 * InitRaceStartState has to follow both, because it picks the phase, arms the fade and sets camera
 * points that a later clear would wipe. EndRaceFrame closes each frame by moving the counters and,
 * when the race is simulated, the countdown. The two random cursors are shared by the draw
 * functions and EndRaceFrame, so the numbers drawn depend on both the draws made and the frames
 * passed.
 */
#include "race/race_state.h"

#include <cstring>

#include "assets/track.h"
#include "devices/input.h"
#include "display/screen_fade.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/drivers/computer_racers.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/race_rules.h"
#include "race/racers/racer_control.h"
#include "race/effects/racer_effects.h"
#include "race/sound_dispatch.h"
#include "race/effects/weather.h"
#include "base/loop_state.h"
#include "base/tables.h"

namespace tarvex {

Racer Players[6];
Racer* PlayersPtr[4];
Racer LobbyRacers[4];

s32 RacePhase = 0;
s32 GoTimer = 0;
s32 CountdownHoldStart = 0;
s32 RaceEndReason = 0;
s32 EndOrbitAngle = 0;
s32 FinishedCount = 0;
s32 TokenCount = 0;
s32 EmeraldTaken = 0;
s32 BumpSoundTimer = 0;

s32 FrameCounters[15];
s32 AnimFrame = 0;
s32 EffectCycle16 = 0;
s32 EffectPhase = 0;
s32 AuraPhase = 0;
s32 CyclePhase[3] = {0, 0, 0};

void AdvanceCyclePhases() {
  constexpr s32 step[3] = {77, 182, 115};
  // The mask works as a modulo because 4096 is a power of two: 4000 + 182 = 4182 becomes 86.
  for (int k = 0; k < 3; ++k) CyclePhase[k] = (CyclePhase[k] + step[k]) & 4095;
}

s32 RandomWordPtr = 0;
s32 RandomByteIndex = 0;

namespace {

// The last word index the end of a frame keeps; one past it starts again at 0.
constexpr s32 LastFrameWord = 513;

// Frames the network countdown waits at 3 for the other players' Go
// messages before it goes on without them.
constexpr s32 GoWaitFrames = 600;

s32 NextByteIndex(s32 index) { return index >= 255 ? 0 : index + 1; }

}  // namespace

u16 NextRandomWord() {
  const u16 word = RandomWord(RandomWordPtr);
  // The cursor is not brought back into range here, so several draws in one frame can pass
  // LastFrameWord; EndRaceFrame deals with that.
  RandomWordPtr = WrapAdd(RandomWordPtr, 1);
  return word;
}

u16 PeekRandomWord() { return RandomWord(RandomWordPtr); }

u8 NextRandomByte() {
  // The unsigned cast and the mask keep the table index in 0..255 whatever the cursor holds.
  const u8 byte = RandomBytes[static_cast<u32>(RandomByteIndex) & 255u];
  RandomByteIndex = NextByteIndex(RandomByteIndex);
  return byte;
}

void ResetRacer(Racer* racer, s32 character) {
  Racer& r = *racer;
  // The previous position, floor height and smoothed heading are copied from the current ones, so
  // the racer must be placed and turned before this call. Otherwise the first frame would see a
  // jump from the old place.
  r.prevX = r.x;
  r.prevY = r.y;
  r.prevZ = r.z;
  r.floorY = r.y;
  r.headingSmooth = static_cast<s16>(r.heading);
  r.type = static_cast<s16>(character);
  r.modelIndex = static_cast<s16>(character);
  r.checkpointFlag = 1;
  r.onGround = 1;
  // Animation 0 is a real one (AnimRun), so only -1 differs from whatever is selected first.
  r.animPrev = -1;
  r.pendingSound = -1;

  r.animEntry = 0;
  r.velX = r.velY = r.velZ = 0;
  r.offTrack = 0;
  r.noSlopeTimer = 0;
  r.speedFwd = 0;
  r.speedSide = 0;
  r.progress = 0;
  r.lap = 0;
  r.lineCode = 0;
  r.itemKind = 0;
  r.itemTimer = 0;
  r.sinkDepth = 0;
  r.brakeState = 0;
  r.skidDir = 0;
  r.jumpButton = 0;
  r.jumpRising = 0;
  r.trailActive = 0;
  r.trailActive2 = 0;
  r.dashLength = 0;
  r.attackTimer = 0;
  r.abilityFlag = 0;
  r.magnetTimer = 0;
  r.chargeLevel = 0;
  r.boostTimer = 0;
  r.channelSection = 0;
  r.airTime = 0;
  r.rings = 0;
  r.animClock = 0;
  r.animPtr = nullptr;
  r.inChannel = 0;
  r.floorIndex = 0;
  r.floorQuad = 0;
  r.floorFound = 0;
  r.floorFoundPrev = 0;
  r.normalX = r.normalY = r.normalZ = 0;
  r.wallContact = 0;
  r.channelEntry = 0;
  r.channelAcross = 0;
  r.channelAlong = 0;
  r.channelSpeedA = 0;
  r.channelSpeedB = 0;
  r.yawOffset = 0;
  r.turnInput = 0;
  r.wallBroken = 0;
  r.lean = 0;
  r.progressBest = 0;
  r.dropY = 0;
  r.controlFlag = 0;
  r.animId = 0;
  r.aiSpringFlight = 0;
  r.abilityState = 0;
  r.markRing = 0;
  r.animFrameIndex = 0;
  r.balloons = 0;
  r.blinkTimer = 0;
  r.faceState = 0;
  r.wrongWayTimer = 0;
}

void ClearRaceState() {
  Paused = 0;
  PauseCursor = 0;
  PauseMoveLatch = 0;
  PauseMenuLocked = 0;
  PauseConfirmLatch = 0;
  FadeLevel = 0;
  FadeState = 0;
  FadeStep = 0;
  AuraSwing = 0;
  AuraSwingSpeed = 0;
  AuraSwing2 = 0;
  AuraSwingSpeed2 = 0;
  EffectCycle16 = 0;
  EffectPhase = 0;
  AuraPhase = 0;
  EndSequenceFrames = 0;
  FinishedCount = 0;
  EmeraldTaken = 0;
  TokenCount = 0;
  RaceEndReason = 0;
  EndOrbitAngle = 0;
  std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
  GoTimer = 0;
  RaceCountdown = 0;
  BumpSoundTimer = 0;
  // Each race starts reading the random tables from the same place, so equal draws per frame give
  // equal numbers.
  RandomWordPtr = 0;
  RandomByteIndex = 0;
  DemoPlayPos = 0;
  DemoFrameCount = 0;

  // Cameras (the trackside director) and the computer drivers.
  for (int v = 0; v < 4; ++v) {
    TrackCamPoint[v] = 0;
    TrackCamShot[v] = 0;
    TrackCamParam[v] = 0;
    TrackCamTimer[v] = 0;
    TrackCamCursor[v] = 0;
  }
  for (Racer*& racer : RacerTable) racer = nullptr;
  AIBaseSpeed = 0;
  AISpeed = 0;
  AIStartDelay = 0;
  AIStartNode = 0;
  CarrotUp = CarrotBrake = CarrotLead = CarrotMax = 0;
  SwerveOffset = 0;
  SwerveCount = 0;
  TagRange = 0;
  CatchUpRange = GapLow = GapHigh = GapDivisor = 0;

  // The track's path lists (the course load that follows sets them again).
  for (int n = 0; n < PathListCount; ++n) {
    // List and count are cleared together, so a loop bounded by the count never reaches the null
    // pointer.
    PathList[n] = nullptr;
    PathCount[n] = 0;
  }
  TrackPathLength = 0;

  RacePhase = 0;
  std::memset(FrameCounters, 0, sizeof FrameCounters);
  for (PadWord& pad : PlayerPad) pad = 0;
  MenuPad = 0;
  std::memset(RaceOrder, 0, sizeof RaceOrder);

  // The per-race state of the collectables, the racer effects and the
  // weather.
  std::memset(HomingCollectables, 0, sizeof HomingCollectables);
  std::memset(RingBurstPos, 0, sizeof RingBurstPos);
  std::memset(MagnetBurstPos, 0, sizeof MagnetBurstPos);
  std::memset(RespawnBurstPos, 0, sizeof RespawnBurstPos);
  std::memset(PickupBurstPos, 0, sizeof PickupBurstPos);
  std::memset(Particles, 0, sizeof Particles);
  LightningFrames = 0;
}

void ResetRaceState() {
  ClearRaceState();
  // ClearRaceState does not touch CyclePhase; without these lines the waves would go on from where
  // they last stood.
  CyclePhase[0] = 123;
  CyclePhase[1] = 700;
  CyclePhase[2] = 2011;
  PlayersPtr[0] = &Players[0];
  PlayersPtr[1] = &Players[1];
  PlayersPtr[2] = &Players[0];
  PlayersPtr[3] = &Players[1];

  Paused = 0;
  PauseCursor = 0;
  PauseMoveLatch = 0;
  PauseMenuLocked = 0;
  PauseConfirmLatch = 0;

  // Counters 0, 9 and 11 are not in this list, but the memset in ClearRaceState has already zeroed
  // all fifteen.
  for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14}) FrameCounters[i] = 0;
  // The course scenery's shared phases; each course's own counters are set
  // by its set-up.
  ObjectPhases = ObjectPhaseBlock{};
  RandomByteIndex = 0;
  AuraSwing = 0;
  AuraSwingSpeed = 0;
  AuraSwing2 = 0;
  AuraSwingSpeed2 = 0;
  AuraPhase = 0;
  std::memset(RingBurstPos, 0, sizeof RingBurstPos);
  std::memset(MagnetBurstPos, 0, sizeof MagnetBurstPos);
  std::memset(RespawnBurstPos, 0, sizeof RespawnBurstPos);
  std::memset(PickupBurstPos, 0, sizeof PickupBurstPos);

  Players[0].pendingSound = -1;
  RandomWordPtr = 0;

  for (auto& racerMarks : GroundMarkHeads) {
    for (GroundMarkHead& mark : racerMarks) mark.inUse = 0;
  }
  for (Particle& particle : Particles) particle.life = 0;
  for (HomingCollectable& ring : HomingCollectables) ring.life = 0;
  // ClearRaceState leaves this array alone. A timer of 0 frees the slot, so target and sprite may
  // keep old pointers and must not be read while it is 0.
  for (HomingAttack& attack : HomingAttacks) attack.timer = 0;
}

void InitRaceStartState() {
  GoTimer = 0;
  RaceEndReason = 0;
  EndSequenceFrames = 0;
  // From -256, steps of 4 need 64 steps to reach 0.
  FadeLevel = -256;
  FadeState = 1;
  FadeStep = 4;

  switch (GameMode) {
    case MODE_SINGLE: RacePhase = 2; break;
    case MODE_MULTIPLAYER: RacePhase = 3; break;
    case MODE_TIME_ATTACK: RacePhase = SubMode == SUB_TAG ? 5 : 4; break;
    case MODE_RIVAL_INTRO: RacePhase = 1; break;
    default: break;  // the rival race keeps its phase
  }

  for (int v = 0; v < 4; ++v) {
    // ClearRaceState leaves 0 here, which is a different start value from -1.
    TrackCamPoint[v] = -1;
    TrackCamShot[v] = 0;
    TrackCamParam[v] = 0;
    TrackCamTimer[v] = 0;
    TrackCamCursor[v] = 0;
  }
}

namespace {

// Network play: the countdown may leave 3 once every other player's Go
// message has arrived.
void CheckAllPlayersGo() {
  // Without a network game the flag stays as it is, and StepCountdown goes by the value it finds.
  if (!NetworkGame() || AllPlayersGo != 0) return;
  const s32 players = PlayerCount < 4 ? PlayerCount : 4;
  for (s32 slot = 0; slot < players; ++slot) {
    // The local slot is skipped, as no message from oneself is awaited. With one player in slot 0
    // nothing is missing and the flag is set at once.
    if (slot != PlayerSlot && GoReceived[slot] == 0) return;
  }
  AllPlayersGo = 1;
}

// Takes at most one step per call. With AllPlayersGo already set, 4, 3, 2, 1, 0 takes four calls,
// and GoTimer then runs down over the next 60.
void StepCountdown() {
  if (RaceCountdown == 4) {
    CountdownHoldStart = FrameCount;
    RaceCountdown = 3;
  } else if (RaceCountdown == 3) {
    // A difference of 600 still waits and 601 releases. The flag is tested again on the next line,
    // so the count moves to 2 in the same call.
    if (AllPlayersGo == 0 && WrapSub(FrameCount, CountdownHoldStart) > GoWaitFrames) AllPlayersGo = 1;
    if (AllPlayersGo != 0) RaceCountdown = 2;
  } else if (RaceCountdown > 0) {
    // Set while the count goes from 1 to 0; the else-if chain delays the first decrement to the
    // next call.
    if (RaceCountdown == 1) GoTimer = 60;
    --RaceCountdown;
  } else if (GoTimer > 0) {
    --GoTimer;
  }
}

}  // namespace

void EndRaceFrame(s32 simulate) {
  s32* c = FrameCounters;
  c[0] = 0;
  // Periods that are powers of two wrap by mask, the others by comparison: c[7] goes 14, 15, 0 and
  // c[4] goes 3, 4, 0.
  c[1] = (c[1] + 1) & 1;
  c[2] = c[2] + 1 > 2 ? 0 : c[2] + 1;
  c[3] = (c[3] + 1) & 3;
  c[4] = c[4] + 1 > 4 ? 0 : c[4] + 1;
  c[5] = c[5] + 1 > 5 ? 0 : c[5] + 1;
  c[6] = (c[6] + 1) & 7;
  c[7] = (c[7] + 1) & 15;
  c[8] = (c[8] + 1) & 31;

  RandomWordPtr = WrapAdd(RandomWordPtr, 1);
  // Any overshoot restarts at 0 without keeping the remainder: 514 and 520 both become 0.
  if (RandomWordPtr > LastFrameWord) RandomWordPtr = 0;
  RandomByteIndex = NextByteIndex(RandomByteIndex);

  if (simulate != 0) {
    AdvanceLapTimers();
    if (Course <= COURSE_EMERALD) {
      UpdateAmbientSounds();
      UpdateFlightSound();
    }
    if (BumpSoundTimer > 0) --BumpSoundTimer;
    // Runs before StepCountdown so that the last Go message releases the countdown in the same
    // frame.
    CheckAllPlayersGo();
    StepCountdown();
  }

  EffectCycle16 = (EffectCycle16 + 1) & 15;
  EffectPhase = (EffectPhase + 1) & 7;
  AuraPhase = (AuraPhase + 1) & 7;
  // Neither reset function touches AnimFrame, so it runs on across races.
  AnimFrame = WrapAdd(AnimFrame, 1);
}

}  // namespace tarvex
