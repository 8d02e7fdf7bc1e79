#include "race/race_hash.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "assets/track.h"
#include "base/network_mode.h"
#include "race/items/collectables.h"
#include "race/drivers/computer_racers.h"
#include "race/courses/course_scenery.h"
#include "race/courses/factory_ruin_scenery.h"
#include "race/race_rules.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/racers/racer_control.h"
#include "race/effects/racer_effects.h"
#include "race/ground/terrain.h"
#include "race/courses/texture_animation.h"

namespace tarvex {

namespace {

using Kind = RaceStateField::Kind;

class Describer {
 public:
  explicit Describer(std::vector<RaceStateField>& out) : out_(out) {}

  // A single global.
  template <class T>
  void Global(const char* group, T& value) {
    Int(group, -1, "", -1, value);
  }
  template <class T, std::size_t N>
  void GlobalArray(const char* group, T (&values)[N]) {
    for (std::size_t k = 0; k < N; ++k) Int(group, -1, "", static_cast<s32>(k), values[k]);
  }
  // A field of record `index` of a group.
  template <class T>
  void Field(const char* group, s32 index, const char* name, T& value) {
    Int(group, index, name, -1, value);
  }
  template <class T, std::size_t N>
  void FieldArray(const char* group, s32 index, const char* name, T (&values)[N]) {
    for (std::size_t k = 0; k < N; ++k) Int(group, index, name, static_cast<s32>(k), values[k]);
  }
  void Ref(const char* group, s32 index, const char* name, Racer*& pointer) {
    out_.push_back({group, index, name, -1, Kind::RacerRef, 4, &pointer});
  }
  void Ref(const char* group, s32 index, const char* name, Particle*& pointer) {
    out_.push_back({group, index, name, -1, Kind::ParticleRef, 4, &pointer});
  }
  // A word of the collision block (which is little-endian bytes in place).
  void BlockWord(const char* group, s32 index, const char* name, u8* address) {
    out_.push_back({group, index, name, -1, Kind::BlockWord, 2, address});
  }
  void AnimRef(const char* group, s32 index, const char* name, const s16*& pointer) {
    out_.push_back({group, index, name, -1, Kind::AnimPosition, 4, &pointer});
  }
  template <class T>
  void Int(const char* group, s32 index, const char* name, s32 element, T& value) {
    static_assert(std::is_integral_v<T>, "the snapshot writes integers only");
    out_.push_back({group, index, name, element, Kind::Int, static_cast<u8>(sizeof(T)), &value});
  }

 private:
  std::vector<RaceStateField>& out_;
};

// Every racer field the simulation reads, in record order, but for the
// animation position (DescribeRacerAnimation). Left out: progressBest and wrongWayTimer (the HUD's), blinkTimer and faceState (the
// cosmetic generator's), trailLength (the ring dash writes it for the
// trail's drawing only, and no race start resets it), pad, the matrix
// caches, netSlotUsed, status and netName.
void DescribeRacer(Describer& d, s32 i, Racer& r) {
  const char* g = "Players";
#define TARVEX_RACER_FIELD(f) d.Field(g, i, #f, r.f)
#define TARVEX_RACER_ARRAY(f) d.FieldArray(g, i, #f, r.f)
  TARVEX_RACER_FIELD(x);
  TARVEX_RACER_FIELD(y);
  TARVEX_RACER_FIELD(z);
  TARVEX_RACER_FIELD(pitch);
  TARVEX_RACER_FIELD(heading);
  TARVEX_RACER_FIELD(roll);
  TARVEX_RACER_FIELD(rings);
  TARVEX_RACER_FIELD(prevX);
  TARVEX_RACER_FIELD(prevY);
  TARVEX_RACER_FIELD(prevZ);
  TARVEX_RACER_FIELD(velX);
  TARVEX_RACER_FIELD(velY);
  TARVEX_RACER_FIELD(velZ);
  TARVEX_RACER_FIELD(floorY);
  TARVEX_RACER_FIELD(offTrack);
  TARVEX_RACER_FIELD(noSlopeTimer);
  TARVEX_RACER_FIELD(speedFwd);
  TARVEX_RACER_FIELD(speedSide);
  TARVEX_RACER_FIELD(progress);
  TARVEX_RACER_ARRAY(lapTime);
  TARVEX_RACER_FIELD(place);
  TARVEX_RACER_FIELD(lap);
  TARVEX_RACER_FIELD(checkpointFlag);
  TARVEX_RACER_FIELD(lineCode);
  TARVEX_RACER_FIELD(itemKind);
  TARVEX_RACER_FIELD(itemTimer);
  TARVEX_RACER_FIELD(sinkDepth);
  TARVEX_RACER_FIELD(brakeState);
  TARVEX_RACER_FIELD(skidDir);
  TARVEX_RACER_FIELD(headingSmooth);
  TARVEX_RACER_FIELD(onGround);
  TARVEX_RACER_FIELD(jumpButton);
  TARVEX_RACER_FIELD(jumpRising);
  TARVEX_RACER_FIELD(trailActive);
  TARVEX_RACER_FIELD(trailActive2);
  TARVEX_RACER_FIELD(dashLength);
  TARVEX_RACER_FIELD(attackTimer);
  TARVEX_RACER_FIELD(abilityFlag);
  TARVEX_RACER_FIELD(magnetTimer);
  TARVEX_RACER_FIELD(chargeLevel);
  TARVEX_RACER_FIELD(boostTimer);
  TARVEX_RACER_FIELD(channelSection);
  TARVEX_RACER_FIELD(airTime);
  TARVEX_RACER_FIELD(animId);
  TARVEX_RACER_FIELD(animClock);
  TARVEX_RACER_FIELD(inChannel);
  TARVEX_RACER_FIELD(level);
  TARVEX_RACER_FIELD(floorIndex);
  TARVEX_RACER_FIELD(floorQuad);
  TARVEX_RACER_FIELD(floorFound);
  TARVEX_RACER_FIELD(floorFoundPrev);
  TARVEX_RACER_FIELD(normalX);
  TARVEX_RACER_FIELD(normalY);
  TARVEX_RACER_FIELD(normalZ);
  TARVEX_RACER_FIELD(wallContact);
  TARVEX_RACER_FIELD(channelEntry);
  TARVEX_RACER_FIELD(channelAcross);
  TARVEX_RACER_FIELD(channelAlong);
  TARVEX_RACER_FIELD(yawOffset);
  TARVEX_RACER_FIELD(channelSpeedA);
  TARVEX_RACER_FIELD(channelSpeedB);
  TARVEX_RACER_FIELD(turnInput);
  TARVEX_RACER_FIELD(wallBroken);
  TARVEX_RACER_FIELD(lean);
  TARVEX_RACER_FIELD(dropY);
  TARVEX_RACER_FIELD(animPrev);
  // In a network race each machine plays only its own racer's sounds, so
  // the others' pending sounds are its own business.
  if (NetGame == 0) TARVEX_RACER_FIELD(pendingSound);
  TARVEX_RACER_FIELD(controlFlag);
  TARVEX_RACER_FIELD(type);
  TARVEX_RACER_FIELD(aiSpringFlight);
  TARVEX_RACER_FIELD(abilityState);
  // The item icon's height and the aura's size are set each frame by the
  // item-box step, which time attack does not run: there they hold whatever
  // the last race left, and nothing reads them.
  if (GameMode != MODE_TIME_ATTACK) {
    TARVEX_RACER_FIELD(markerHeight);
    TARVEX_RACER_FIELD(auraSize);
  }

  TARVEX_RACER_FIELD(aiTopSpeed);
  TARVEX_RACER_FIELD(aiAccel);
  TARVEX_RACER_FIELD(aiTargetHeading);
  TARVEX_RACER_FIELD(lockFrames);
  TARVEX_RACER_FIELD(aiDrag);
  TARVEX_RACER_FIELD(aiGrip);
  TARVEX_RACER_FIELD(aiSection);
  TARVEX_RACER_FIELD(aiCarrotDist);
  TARVEX_RACER_FIELD(aiCarrotSpeed);
  TARVEX_RACER_FIELD(aiCarrotAccel);
  TARVEX_RACER_FIELD(aiRespawnX);
  TARVEX_RACER_FIELD(aiRespawnY);
  TARVEX_RACER_FIELD(aiRespawnZ);
  TARVEX_RACER_FIELD(aiTargetX);
  TARVEX_RACER_FIELD(aiTargetY);
  TARVEX_RACER_FIELD(aiTargetZ);
  TARVEX_RACER_FIELD(aiLastX);
  TARVEX_RACER_FIELD(aiLastZ);
  TARVEX_RACER_FIELD(aiNodeCount);
  TARVEX_RACER_FIELD(aiSectionLength);
  TARVEX_RACER_FIELD(aiRingWrite);
  TARVEX_RACER_FIELD(aiRingRead);
  TARVEX_RACER_FIELD(aiRespawnTimer);
  TARVEX_RACER_FIELD(aiRespawnSection);
  TARVEX_RACER_FIELD(aiHeadingHold);
  TARVEX_RACER_FIELD(aiResync);
  TARVEX_RACER_ARRAY(aiRingStart);
  TARVEX_RACER_ARRAY(aiRingSection);
  TARVEX_RACER_ARRAY(aiRingCount);
  TARVEX_RACER_FIELD(aiNode);
  TARVEX_RACER_FIELD(aiRunDistance);
  TARVEX_RACER_FIELD(aiCarrotMax);
  TARVEX_RACER_FIELD(aiCarrotLead);
  TARVEX_RACER_FIELD(aiNoise);
  TARVEX_RACER_FIELD(aiSpeedUsed);
  TARVEX_RACER_FIELD(aiLastKey);
  TARVEX_RACER_FIELD(aiCarrotUp);
  TARVEX_RACER_FIELD(aiCarrotBrake);
  TARVEX_RACER_FIELD(hitFlag);
  TARVEX_RACER_FIELD(aiTurnTimer);
  TARVEX_RACER_FIELD(aiTurnRate);
  TARVEX_RACER_FIELD(collisionRadius);
  TARVEX_RACER_FIELD(aiLanePos);
  TARVEX_RACER_FIELD(aiWander);
  TARVEX_RACER_FIELD(aiLaneTarget);
  TARVEX_RACER_FIELD(aiReverse);
  TARVEX_RACER_FIELD(aiBrakeCount);
  TARVEX_RACER_FIELD(aiLane);
  TARVEX_RACER_FIELD(aiWanderClock);
  TARVEX_RACER_FIELD(aiStuckTimer);
  TARVEX_RACER_FIELD(aiAirMoveTimer);
  TARVEX_RACER_FIELD(aiRequest);
  TARVEX_RACER_FIELD(wallsOff);
  TARVEX_RACER_FIELD(aiCarrotRun);

  TARVEX_RACER_FIELD(modelIndex);
  TARVEX_RACER_FIELD(markRing);
  TARVEX_RACER_FIELD(animStepped);
  TARVEX_RACER_FIELD(balloons);
  TARVEX_RACER_FIELD(slowZone);
#undef TARVEX_RACER_FIELD
#undef TARVEX_RACER_ARRAY
}

// ---- The racers' animation position -------------------------------------------------
// Where each racer stands in its frame list and the entry it last took
// (animId, animClock, animPrev and animStepped are hashed with the record).
// Left out while it waits in the start-waiting animation: the computer
// racers wait in it through the whole countdown, longer live than in a
// playback; every racer leaves it at the start of a list.
void DescribeRacerAnimation(Describer& d, s32 i, Racer& r) {
  if (r.animId == AnimWaitStart) return;
  d.AnimRef("Players", i, "animPtr", r.animPtr);
  d.Field("Players", i, "animEntry", r.animEntry);
  d.Field("Players", i, "animFrameIndex", r.animFrameIndex);
}

u32 AnimPositionWord(const void* address) {
  const auto* racer =
      reinterpret_cast<const Racer*>(static_cast<const u8*>(address) - offsetof(Racer, animPtr));
  s32 state = 0, index = 0;
  if (!RacerAnimPosition(*racer, state, index)) return 0xFFFFFFFFu;
  return (static_cast<u32>(state) << 16) | (static_cast<u32>(index) & 0xFFFFu);
}
// ---- (end of the animation position) ---------------------------------------------------

s32 ClampCount(s32 count, s32 capacity) {
  if (count < 0) return 0;
  return count > capacity ? capacity : count;
}

// ---- Course scenery: the objects racers touch ------------------------------------------
void DescribeCourseTriggerObjects(Describer& d) {
  if (VisObj == nullptr) return;
  const s32 objects = ClampCount(VisObjCount, VisObjMax);
  const s32 course = Course >= COURSE_ISLAND && Course <= COURSE_EMERALD ? Course : 0;
  for (const TriggerRow* row = CourseTriggers[course]; row->object != -1; ++row) {
    if (row->object < objects) d.Field("VisObj", row->object, "radius", VisObj[row->object].radius);
  }
}
// ---- (end of the objects racers touch) -------------------------------------------------

// ---- Factory and ruin machinery ---------------------------------------------------------
// The factory: the emeralds' sequences and where the emeralds stand (racers
// take them by reach, the computer drivers read the second's speed), the
// panel's picture (its sound goes to a racer), and the debris: which pieces
// were kicked and, for those, the flight record whose bounces draw random
// words. A resting piece's float over water is the drawing's (it follows
// the weather). The ruin: the gates' timers. Each only on its own course:
// the state of another course is whatever its last race left.
void DescribeFactoryRuinMachinery(Describer& d) {
  if (Course == COURSE_FACTORY) {
    d.Global("FactoryJumpTimerA", FactoryJumpTimerA);
    d.Global("FactoryJumpSpeedA", FactoryJumpSpeedA);
    d.Global("FactoryJumpTimerB", FactoryJumpTimerB);
    d.Global("FactoryGateA", FactoryGateA);
    d.Global("FactoryGateB", FactoryGateB);
    d.Global("FactoryPanelStage", FactoryPanelStage);
    if (VisObj == nullptr) return;
    const s32 objects = ClampCount(VisObjCount, VisObjMax);
    for (s32 id : {781, 777}) {
      if (id >= objects) continue;
      d.Field("VisObj", id, "pivotX", VisObj[id].pivotX);
      d.Field("VisObj", id, "pivotY", VisObj[id].pivotY);
      d.Field("VisObj", id, "pivotZ", VisObj[id].pivotZ);
    }
    d.GlobalArray("DebrisFlags", DebrisFlags);
    for (s32 k = 0; k < FactoryDebrisCount; ++k) {
      const s32 id = FactoryDebrisFirst + k;
      if (id >= objects) break;
      TrackObject& o = VisObj[id];
      d.Field("VisObj", id, "rotX", o.rotX);
      if (o.rotX == 0) continue;
      d.Field("VisObj", id, "x", o.x);
      d.Field("VisObj", id, "y", o.y);
      d.Field("VisObj", id, "z", o.z);
      d.Field("VisObj", id, "velX", o.velX);
      d.Field("VisObj", id, "velY", o.velY);
      d.Field("VisObj", id, "velZ", o.velZ);
      d.Field("VisObj", id, "spinX", o.spinX);
      d.Field("VisObj", id, "spinY", o.spinY);
    }
  } else if (Course == COURSE_RUIN) {
    d.GlobalArray("RuinGateTimer", RuinGateTimer);
  }
}
// ---- (end of the factory and ruin machinery) --------------------------------------------

template <class T, std::size_t N>
s32 RefIndex(const T* pointer, const T (&pool)[N]) {
  if (pointer == nullptr) return -1;
  const auto at = reinterpret_cast<std::uintptr_t>(pointer);
  const auto first = reinterpret_cast<std::uintptr_t>(&pool[0]);
  const auto end = reinterpret_cast<std::uintptr_t>(&pool[0] + N);
  if (at < first || at >= end || (at - first) % sizeof(T) != 0) return -2;
  return static_cast<s32>((at - first) / sizeof(T));
}

void AppendLittleEndian(std::vector<u8>& bytes, u64 value, unsigned size) {
  for (unsigned k = 0; k < size; ++k) bytes.push_back(static_cast<u8>(value >> (8 * k)));
}

u64 ReadInt(const void* address, unsigned size) {
  switch (size) {
    case 1: { u8 v; std::memcpy(&v, address, 1); return v; }
    case 2: { u16 v; std::memcpy(&v, address, 2); return v; }
    case 4: { u32 v; std::memcpy(&v, address, 4); return v; }
    default: { u64 v; std::memcpy(&v, address, 8); return v; }
  }
}

}  // namespace

void DescribeRaceState(std::vector<RaceStateField>& fields) {
  Describer d(fields);

  // The race's set-up.
  d.Global("GameMode", GameMode);
  d.Global("SubMode", SubMode);
  d.Global("Course", Course);
  d.Global("PlayerCount", PlayerCount);
  d.Global("RacerCount", RacerCount);
  d.Global("MirrorMode", MirrorMode);
  d.Global("Weather", Weather);

  // Race progress.
  d.Global("RacePhase", RacePhase);
  d.Global("RaceCountdown", RaceCountdown);
  d.Global("GoTimer", GoTimer);
  d.Global("AllPlayersGo", AllPlayersGo);
  d.Global("RaceEndReason", RaceEndReason);
  d.Global("EndSequenceFrames", EndSequenceFrames);
  d.Global("FinishedCount", FinishedCount);
  d.Global("TokenCount", TokenCount);
  d.Global("EmeraldTaken", EmeraldTaken);
  d.Global("BumpSoundTimer", BumpSoundTimer);
  d.GlobalArray("RaceOrder", RaceOrder);

  // Frame counters and cursors: the cyclic counters, the homing pools'
  // cursors and the random cursors. The particle cursor [11] is left out:
  // decoration particles (the ones it places) are spawned during the start
  // countdown, whose length differs between a live race and its playback.
  for (int k = 0; k <= 8; ++k) d.Int("FrameCounters", -1, "", k, FrameCounters[k]);
  d.Int("FrameCounters", -1, "", 12, FrameCounters[12]);
  d.Int("FrameCounters", -1, "", 13, FrameCounters[13]);
  d.Global("AnimFrame", AnimFrame);
  // The word cursor only from the start countdown's reset of the random
  // cursors on: before it the cursor also counts the island drifters'
  // level-start draws, as many as the flocks (placed by the cosmetic
  // generator) leave slots for, and the reset wipes whatever it held.
  if (RaceCountdown < 60) d.Global("RandomWordPtr", RandomWordPtr);
  d.Global("RandomByteIndex", RandomByteIndex);

  // The racers of the race.
  const s32 racers = ClampCount(RacerCount, 5);
  for (s32 i = 0; i < racers; ++i) DescribeRacer(d, i, Players[i]);
  // ---- The racers' animation position ----
  for (s32 i = 0; i < racers; ++i) DescribeRacerAnimation(d, i, Players[i]);
  // ---- (end of the animation position) ----
  for (s32 k = 0; k < 4; ++k) d.Ref("PlayersPtr", k, "", PlayersPtr[k]);

  // The computer drivers.
  for (s32 k = 0; k < 5; ++k) d.Ref("RacerTable", k, "", RacerTable[k]);
  d.Global("AIBaseSpeed", AIBaseSpeed);
  d.Global("AISpeed", AISpeed);
  d.Global("AIStartDelay", AIStartDelay);
  d.Global("AIStartNode", AIStartNode);
  d.Global("CarrotUp", CarrotUp);
  d.Global("CarrotBrake", CarrotBrake);
  d.Global("CarrotLead", CarrotLead);
  d.Global("CarrotMax", CarrotMax);
  d.Global("SwerveOffset", SwerveOffset);
  d.Global("SwerveCount", SwerveCount);
  d.Global("TagRange", TagRange);
  d.Global("CatchUpRange", CatchUpRange);
  d.Global("GapLow", GapLow);
  d.Global("GapHigh", GapHigh);
  d.Global("GapDivisor", GapDivisor);

  // Racer control: the aura spring and the homing attacks, each with the
  // sprite it steers while it flies. The sprites' entries (60-63) are
  // hashed only then: between attacks they hold the lock markers, which
  // only the drawing reads, and in one-racer time attack the guide
  // sparkles, whose positions come from rand(). No attack flies in time
  // attack (an attack costs ten rings and no ring is taken there), so a
  // sparkle never lands on a flying sprite.
  d.Global("AuraSwing", AuraSwing);
  d.Global("AuraSwingSpeed", AuraSwingSpeed);
  d.Global("AuraSwing2", AuraSwing2);
  d.Global("AuraSwingSpeed2", AuraSwingSpeed2);
  for (s32 k = 0; k < HomingAttackCount; ++k) {
    HomingAttack& attack = HomingAttacks[k];
    d.Field("HomingAttacks", k, "timer", attack.timer);
    if (attack.timer == 0) continue;
    d.Ref("HomingAttacks", k, "target", attack.target);
    d.Ref("HomingAttacks", k, "sprite", attack.sprite);
    const s32 entry = RefIndex(attack.sprite, Particles);
    if (entry < 0) continue;
    Particle& p = Particles[entry];
    d.Field("Particles", entry, "life", p.life);
    d.Field("Particles", entry, "x", p.x);
    d.Field("Particles", entry, "y", p.y);
    d.Field("Particles", entry, "z", p.z);
    d.Field("Particles", entry, "vx", p.vx);
    d.Field("Particles", entry, "vy", p.vy);
    d.Field("Particles", entry, "vz", p.vz);
    d.Field("Particles", entry, "ay", p.ay);
  }

  // Collectables: the homing rings, the burst requests (they decide how
  // many random words the racer effects draw) and the rings' respawn timers.
  for (s32 k = 0; k < HomingCollectableCount; ++k) {
    HomingCollectable& ring = HomingCollectables[k];
    d.Field("HomingCollectables", k, "life", ring.life);
    if (ring.life == 0) continue;
    d.Field("HomingCollectables", k, "x", ring.x);
    d.Field("HomingCollectables", k, "y", ring.y);
    d.Field("HomingCollectables", k, "z", ring.z);
    d.Field("HomingCollectables", k, "vx", ring.vx);
    d.Field("HomingCollectables", k, "vy", ring.vy);
    d.Field("HomingCollectables", k, "vz", ring.vz);
    d.Field("HomingCollectables", k, "target", ring.target);
  }
  d.GlobalArray("RingBurstPos", RingBurstPos);
  d.GlobalArray("MagnetBurstPos", MagnetBurstPos);
  d.GlobalArray("RespawnBurstPos", RespawnBurstPos);
  d.GlobalArray("PickupBurstPos", PickupBurstPos);
  if (TrackPoints != nullptr) {
    const s32 rings = ClampCount(TrackPointCount, TrackPointMax);
    for (s32 k = 0; k < rings; ++k) d.Field("TrackPoints", k, "respawnTimer", TrackPoints[k].respawnTimer);
  }
  // ---- Pick-up markers ----
  // Each balloon's state and, while it can be taken, where it stands; the
  // balloons each racer took, in order.
  for (s32 k = 0; k < PickupMarkerCount; ++k) {
    PickupMarker& m = PickupMarkers[k];
    d.Field("PickupMarkers", k, "state", m.state);
    if (m.state == MarkerInactive) continue;
    d.Field("PickupMarkers", k, "x", m.x);
    d.Field("PickupMarkers", k, "y", m.y);
    d.Field("PickupMarkers", k, "z", m.z);
  }
  for (s32 i = 0; i < racers; ++i) {
    const s32 taken = ClampCount(Players[i].balloons, PickupMarkerCount);
    for (s32 k = 0; k < taken; ++k) d.Int("CollectedMarkers", i, "", k, CollectedMarkers[i][k]);
  }
  // ---- (end of the pick-up markers) ----

  // Course scenery: the item boxes' spin speeds (a hit box sparkles, with
  // random words, while it spins fast); the spin angles are the drawing's.
  d.GlobalArray("ObjectPhases.boxRate", ObjectPhases.boxRate);
  // ---- Course scenery: the objects racers touch ----
  // Each listed object's radius: a token or emerald taken is hidden, and a
  // hidden object is touched by nobody after. (The angles, the pad's bob
  // and the glow are the drawing's.)
  DescribeCourseTriggerObjects(d);
  // ---- (end of the objects racers touch) ----
  // ---- Course machinery: island, city, emerald ----
  // Nothing of it is hashed: no racer reads the island's turning objects,
  // the city's loose pieces or its slot machine, and their random draws are
  // the game generator's. What a racer gets from them, the sound of a kick,
  // is its pendingSound.
  // ---- (end of the island, city and emerald machinery) ----

  // The collision block's words that a race writes: each switch's state and
  // the alternate masks it swaps with its walls' level masks when it fires,
  // and every wall's level mask (switches and broken walls change them; the
  // next load of the course restores them).
  for (s32 k = 0; k < CollSwitchCount; ++k) {
    u8* sw = CollSwitches + static_cast<std::size_t>(k) * CollSwitch::kBytes;
    d.BlockWord("CollSwitches", k, "state", sw + CollSwitch::kStateAt);
    d.BlockWord("CollSwitches", k, "altMaskA", sw + CollSwitch::kAltMaskAAt);
    d.BlockWord("CollSwitches", k, "altMaskB", sw + CollSwitch::kAltMaskBAt);
  }
  for (s32 k = 0; k < CollWallCount; ++k) {
    d.BlockWord("CollWalls", k, "levelMask",
                CollWalls + static_cast<std::size_t>(k) * CollWall::kBytes + CollWall::kLevelMaskAt);
  }

  // ---- The racer effects ----
  // The footprints of the racers of the race: every ring entry's in-use
  // word and, while in use, its head and the world corners of its quad (the
  // drawers write only the screen positions beside them). The particles the
  // racer effects spawn (entries 0-59) and the pool cursor are left out:
  // the cursor is not reset with the random cursors, so the decoration
  // spawned during the start countdown, which is longer live than in a
  // playback, leaves the later particles in other entries; and the guide
  // sparkles share the pool with positions drawn by rand(). The effects'
  // random draws are counted by RandomWordPtr, their sounds by pendingSound.
  for (s32 i = 0; i < racers; ++i) {
    for (s32 k = 0; k < GroundMarksPerRacer; ++k) {
      const s32 entry = i * GroundMarksPerRacer + k;
      GroundMarkHead& head = GroundMarkHeads[i][k];
      d.Field("GroundMarkHeads", entry, "inUse", head.inUse);
      if (head.inUse == 0) continue;
      d.Field("GroundMarkHeads", entry, "x", head.x);
      d.Field("GroundMarkHeads", entry, "y", head.y);
      d.Field("GroundMarkHeads", entry, "z", head.z);
      for (s32 c = 0; c < 4; ++c) {
        TrackVertex& corner = GroundMarkQuads[i][k][c];
        d.Int("GroundMarkQuads", entry, "x", c, corner.x);
        d.Int("GroundMarkQuads", entry, "y", c, corner.y);
        d.Int("GroundMarkQuads", entry, "z", c, corner.z);
      }
    }
  }
  // ---- (end of the racer effects) ----
  // ---- Switched surfaces ----
  // How far each fired switch's tiles have changed (while 0 the switch's
  // two sounds play). The texture-animation rows are left out: they keep
  // their frames from race to race and move on the results screen, so a
  // race and its playback start them apart, and only the drawing reads
  // what they move.
  d.GlobalArray("SwitchStage", SwitchStage);
  // ---- (end of the switched surfaces) ----
  // ---- Factory and ruin machinery ----
  DescribeFactoryRuinMachinery(d);
  // ---- (end of the factory and ruin machinery) ----

  // Later parts of the race add their state here, in the order of the frame.
}

namespace {

void AppendSnapshot(const std::vector<RaceStateField>& fields, std::vector<u8>& bytes) {
  for (const RaceStateField& f : fields) {
    switch (f.kind) {
      case Kind::Int:
        AppendLittleEndian(bytes, ReadInt(f.address, f.size), f.size);
        break;
      case Kind::RacerRef:
        AppendLittleEndian(bytes, static_cast<u32>(RefIndex(*static_cast<Racer**>(f.address), Players)), 4);
        break;
      case Kind::ParticleRef:
        AppendLittleEndian(bytes, static_cast<u32>(RefIndex(*static_cast<Particle**>(f.address), Particles)),
                           4);
        break;
      case Kind::BlockWord: {
        const u8* word = static_cast<const u8*>(f.address);
        bytes.push_back(word[0]);
        bytes.push_back(word[1]);
        break;
      }
      case Kind::AnimPosition:
        AppendLittleEndian(bytes, AnimPositionWord(f.address), 4);
        break;
    }
  }
}

}  // namespace

void SnapshotRaceState(std::vector<u8>& bytes) {
  std::vector<RaceStateField> fields;
  DescribeRaceState(fields);
  AppendSnapshot(fields, bytes);
}

u64 RaceStateHash() {
  // Taken every frame: the field list and the snapshot keep their storage
  // from one hash to the next instead of growing anew from empty (several
  // thousand fields, each growth a fresh allocation).
  thread_local std::vector<RaceStateField> fields;
  thread_local std::vector<u8> bytes;
  fields.clear();
  bytes.clear();
  DescribeRaceState(fields);
  AppendSnapshot(fields, bytes);
  return Fnv1a64(bytes.data(), bytes.size());
}

u64 Fnv1a64(const u8* data, std::size_t size) {
  u64 hash = 0xCBF29CE484222325ull;
  for (std::size_t k = 0; k < size; ++k) {
    hash ^= data[k];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace tarvex
