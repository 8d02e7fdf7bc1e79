// The factory course's own scenery: its level-start set-up, update and
// motion, and its machinery (race/courses/factory_ruin_scenery.h).
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/items/collectables.h"
#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/courses/scenery_units.h"
#include "race/courses/factory_ruin_scenery.h"
#include "race/ground/playfield_texel.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "race/ground/terrain.h"
#include "race/courses/texture_animation.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {

s32 FactoryPanelStage = 0;
s32 FactoryJumpTimerA = 0;
s32 FactoryJumpSpeedA = 0;
s32 FactoryJumpTimerB = 0;
s32 DebrisFlags[FactoryDebrisCount];
s32 DebrisBob[FactoryDebrisCount];

namespace {

constexpr s32 kFirstEmerald = 781;
constexpr s32 kSecondEmerald = 777;
constexpr s32 kTileObject = 783;        // its four tiles change as the second emerald rises
constexpr s32 kTilePolygons[4] = {99, 100, 103, 104};
constexpr s32 kPanelLeft = 788, kPanelRight = 789;
constexpr s32 kPanelLeftPolygons[8] = {18, 19, 21, 22, 24, 25, 27, 28};
constexpr s32 kPanelRightPolygons[8] = {26, 27, 29, 30, 32, 33, 35, 36};
constexpr PolygonUV kPanelPictures[4] = {{0, 128}, {0, 192}, {64, 128}, {64, 192}};  // texels

// The sequence's timer: rising toward 50, where the emerald jumps; 51 once
// it has come to rest.
constexpr s32 kJumpFrame = 50;
constexpr s32 kJumpDone = 51;
constexpr s32 kJumpSpeed = 40;

constexpr s32 kKickSound = 24;
constexpr s32 kPanelSound = 33;
constexpr s32 kJumpSound = 14;

// Debris in flight: 1/256 world unit; the ground 32 units up.
constexpr s32 kDebrisGround = 32 * 256;
constexpr s32 kDebrisGravity = 256;
constexpr s32 kDebrisMinSpeed = 256;   // horizontal speed at or below which a piece stops
constexpr s32 kDebrisMinBounce = 768;  // vertical speed below which a bounce ends the fall
constexpr s32 kSettledTilt = 832;      // rotX settles at 2048 +/- this
constexpr s32 kTiltStep = 50;
constexpr s32 kFloatHeight = 48;
constexpr s32 kBobStep = 100;

using scenery::Texels;
constexpr s32 kTexelFraction = 0x3FFFFF;  // the offset inside a 64-texel tile

TrackObject* Debris(s32 k) { return CourseObject(FactoryDebrisFirst + k); }

// The piece a racer's wall break knocks flying: the nearest of those at
// rest, the first in list order on a tie; the list's first when none is.
TrackObject* NearestRestingPiece(const Racer& r) {
  TrackObject* best = nullptr;
  s64 bestD2 = 0;
  const s32 rx = r.x >> 12, rz = r.z >> 12;
  for (s32 k = 0; k < FactoryDebrisCount; ++k) {
    TrackObject* o = Debris(k);
    if (o == nullptr || o->rotX != 0) continue;
    const s64 dx = s64{o->pivotX} - rx, dz = s64{o->pivotZ} - rz;
    const s64 d2 = dx * dx + dz * dz;
    if (best == nullptr || d2 < bestD2) {
      best = o;
      bestD2 = d2;
    }
  }
  return best != nullptr ? best : Debris(0);
}

void KickPieces() {
  for (s32 i = 0; i < RacerCount && i < 5; ++i) {
    Racer& r = Players[i];
    if (r.wallBroken == 0) continue;
    r.pendingSound = kKickSound;
    TrackObject* o = NearestRestingPiece(r);
    if (o == nullptr) continue;
    o->x = WrapMul(o->pivotX, 256);
    o->y = WrapMul(o->pivotY, 256);
    o->z = WrapMul(o->pivotZ, 256);
    const s32 w0 = NextRandomWord(), w1 = NextRandomWord(), w2 = NextRandomWord(), w3 = NextRandomWord();
    o->velX = WrapAdd(r.velX >> 3, (w0 & 4095) - 2048);
    o->velY = 6400;
    o->velZ = WrapAdd(r.velZ >> 3, (w1 & 4095) - 2048);
    o->spinX = static_cast<s16>((w2 & 255) - 128);
    o->spinY = static_cast<s16>((w3 & 255) - 128);
    o->rotX = 1;
  }
}

// One horizontal axis of a piece in flight: slowed by 1/32 and moved while
// faster than the stopping speed. Returns 1 when it moved.
s32 Glide(s32& velocity, s32& position) {
  if (velocity <= kDebrisMinSpeed && velocity >= -kDebrisMinSpeed) return 0;
  velocity = static_cast<s32>(s64{velocity} * 31 / 32);
  position = WrapAdd(position, velocity);
  return 1;
}

void UpdatePiece(s32 k, TrackObject& o) {
  s32 moving = Glide(o.velX, o.x);
  moving += Glide(o.velZ, o.z);
  o.velY -= kDebrisGravity;

  // Lying on the ground it tips over onto one side or the other.
  if (o.y == kDebrisGround && o.velY == -kDebrisGravity) {
    s32 t = static_cast<s16>(o.rotX - 2048);
    t = t > 0 ? StepToward(t, kSettledTilt, kTiltStep) : StepToward(t, -kSettledTilt, kTiltStep);
    o.rotX = static_cast<s16>(t + 2048);
  }

  if (moving != 0) {
    o.y = WrapAdd(o.y, o.velY);
    bool spin = true;
    if (o.y < kDebrisGround && o.velY < 0) {
      o.velY = -o.velY / 2;
      o.y = kDebrisGround;
      if (o.velY < kDebrisMinBounce) {
        o.velY = 0;
        spin = false;
      } else {
        const s32 w0 = NextRandomWord(), w1 = NextRandomWord();
        o.spinX = static_cast<s16>(s64{(w0 & 255) - 128} * o.velY / 4096);
        o.spinY = static_cast<s16>(s64{(w1 & 255) - 128} * o.velY / 4096);
      }
    }
    if (spin) {
      o.rotX = static_cast<s16>((o.rotX + o.spinX) & 4095);
      o.rotY = static_cast<s16>((o.rotY + o.spinY) & 4095);
      if (o.rotX == 0) o.rotX = 1;  // still in flight, never kicked again
    }
    o.pivotX = o.x >> 8;
    o.pivotY = o.y >> 8;
    o.pivotZ = o.z >> 8;
    return;
  }

  // At rest where it stopped, on the ground or in the air. Over water (or
  // off the playfield) it floats, but not on snow's ice.
  o.velY = 0;
  if ((DebrisFlags[k] & DebrisGroundTested) == 0) {
    DebrisFlags[k] = DebrisGroundTested |
                     (IsPlayfieldTexel(static_cast<float>(o.pivotX), static_cast<float>(o.pivotZ)) != 0 ? DebrisOnSolid
                                                                                                        : 0);
    DebrisBob[k] = 2048;
  }
  if ((DebrisFlags[k] & DebrisOnSolid) == 0 && Weather != 2) {
    o.pivotY = (TableCos(DebrisBob[k]) >> 10) + kFloatHeight;
    DebrisBob[k] = (DebrisBob[k] + kBobStep) & 4095;
  }
}

// One emerald's sequence once its switch has fired: the timer runs up to the
// jump, then the emerald rises at `speed`, slowing by one a frame, drifts
// `driftX` a frame and bounces on `restY`, at half the speed each time,
// until a bounce would be slower than 2.
struct EmeraldJump {
  s32 collisionSwitch;
  s32 emerald;
  s32 driftX;
  s32 restY;
  bool secondEmerald;  // changes object 783's tiles before it jumps
};

void StepEmeraldJump(const EmeraldJump& e, s32& timer, s32& speed) {
  if (CollSwitchState(e.collisionSwitch) == 0 && timer == 0) {
    speed = kJumpSpeed;
    timer = 1;
  }
  if (timer > 0 && timer < kJumpFrame) {
    ++timer;
    if (timer == kJumpFrame) ScenerySteps.PlaySoundEffect(kJumpSound, 0, 0, 0);
  }
  if (e.secondEmerald && timer == kJumpFrame - 1) {
    for (s32 offset : kTilePolygons) {
      if (TrackPolygon* p = CourseObjectPolygon(kTileObject, offset)) {
        p->page = 2;
        for (PolygonUV& c : p->uv) c.u = WrapAdd(c.u, Texels(64));
      }
    }
  }
  if (timer != kJumpFrame) return;
  TrackObject* o = CourseObject(e.emerald);
  if (o == nullptr) return;
  o->pivotY = WrapAdd(o->pivotY, speed);
  --speed;
  o->pivotX = WrapAdd(o->pivotX, e.driftX);
  if (speed < 0 && o->pivotY < e.restY) {
    speed = -speed / 2;
    if (speed < 2) {
      timer = kJumpDone;
      o->pivotY = e.restY;
    }
  }
}

void AdvanceCursor(s32& cursor, s32 wrap) {
  if (++cursor >= wrap) cursor = 0;
}

// A puff rising from the vent, at a random point of its square.
void SpawnVentParticle() {
  const s32 w0 = NextRandomWord(), w1 = NextRandomWord();
  s32& cursor = FrameCounters[11];
  if (cursor < 0 || cursor >= ParticleCount) cursor = 0;
  Particle& p = Particles[cursor];
  p.x = (FactoryVentX + (w0 & (FactoryVentSpan - 1))) * 256;
  p.y = -FactoryVentHeight * 256;
  p.z = (FactoryVentZ + (w1 & (FactoryVentSpan - 1))) * 256;
  p.vx = p.vy = p.vz = 0;
  p.ay = -128;  // rising ever faster
  p.life = 40;
  p.flags = 16;  // half blend
  p.halfSize = 72;
  // Four 16-texel cells from (0, 80) of the effects page, a cell every 5
  // frames.
  SetParticleCells(p, 16, 64, 5, 16, 0, 80, static_cast<u8>(TPageRole[TPSLOT_EFFECTS]));
  AdvanceCursor(cursor, ParticleWrap);
}

// A ring thrown every fifth frame at each racer in the dispenser's reach,
// one racer a frame in turn; it homes in whatever the racer's magnet.
void RunDispenser() {
  if (GameMode == MODE_TIME_ATTACK) return;
  const s32 r = FrameCounters[4];
  if (r < 0 || r >= RacerCount || r >= 5) return;
  const Racer& racer = Players[r];
  const s64 dx = FactoryDispenserX - s64{racer.x >> 12};
  const s64 dy = FactoryDispenserY - s64{racer.y >> 12};
  const s64 dz = FactoryDispenserZ - s64{racer.z >> 12};
  if (dx * dx + dy * dy + dz * dz >= FactoryDispenserReach2) return;
  s32& cursor = FrameCounters[12];
  if (cursor < 0 || cursor >= HomingCollectableCount) cursor = 0;
  HomingCollectable& h = HomingCollectables[cursor];
  h.x = FactoryDispenserX * 256;
  h.y = FactoryDispenserY * 256;
  h.z = FactoryDispenserZ * 256;
  h.vx = 0;
  h.vy = -4096;
  h.vz = 4096;
  h.life = 300;
  h.target = -(r + 1);
  AdvanceCursor(cursor, HomingCollectableCount);
}

void RedrawPanel() {
  const PolygonUV d = kPanelPictures[FactoryPanelStage & 3];
  auto redraw = [&](s32 object, const s32 (&offsets)[8]) {
    for (s32 offset : offsets) {
      TrackPolygon* p = CourseObjectPolygon(object, offset);
      if (p == nullptr) continue;
      for (PolygonUV& c : p->uv) {
        c.u = (c.u & kTexelFraction) + Texels(d.u);
        c.v = (c.v & kTexelFraction) + Texels(d.v);
      }
    }
  };
  redraw(kPanelLeft, kPanelLeftPolygons);
  redraw(kPanelRight, kPanelRightPolygons);
}

// Every third frame the panel steps one picture up while a racer is near
// it and one down while none is, with a sound as it leaves its first
// picture and as it leaves its last.
void StepPanel() {
  if (FrameCounters[2] != 1) return;
  const s32 racers = RacerCount < 5 ? RacerCount : 5;
  s32 near = -1;
  for (s32 i = 0; i < racers && near < 0; ++i) {
    const s64 dx = FactoryPanelX - s64{Players[i].x >> 12};
    const s64 dz = FactoryPanelZ - s64{Players[i].z >> 12};
    if (dx * dx + dz * dz < FactoryPanelReach2) near = i;
  }
  const s32 was = FactoryPanelStage;
  if (near < 0 && FactoryPanelStage > 0) {
    if (FactoryPanelStage == 3 && racers > 0) Players[racers - 1].pendingSound = kPanelSound;
    --FactoryPanelStage;
  } else if (near >= 0 && FactoryPanelStage < 3) {
    if (FactoryPanelStage == 0) Players[near].pendingSound = kPanelSound;
    ++FactoryPanelStage;
  }
  if (FactoryPanelStage != was) RedrawPanel();
}

}  // namespace

void UpdateFactoryDebris() {
  for (s32 k = 0; k < FactoryDebrisCount; ++k) {
    TrackObject* o = Debris(k);
    if (o != nullptr && o->rotX != 0) UpdatePiece(k, *o);
  }
}

void InitFactoryObjects() {
  InitCourseShared(COURSE_FACTORY);
  FactoryPanelStage = 0;
  FactoryJumpTimerA = FactoryJumpSpeedA = 0;
  FactoryJumpTimerB = 0;
  FactoryGateA = FactoryGateB = 0;
  for (s32& f : DebrisFlags) f = 0;
  InitCourseTextureAnimations();
}

void UpdateFactoryObjects() {
  UpdateCourseShared(COURSE_FACTORY);
  SpawnItemBoxSparkles(778, 979, 980);
  KickPieces();
  UpdateFactoryDebris();
  StepEmeraldJump({1, kSecondEmerald, -5, 154, true}, FactoryJumpTimerB, FactoryGateB);
  if (FactoryJumpTimerB > kJumpFrame - 1 && FrameCounters[3] == 0) SpawnVentParticle();
  StepEmeraldJump({0, kFirstEmerald, 8, 0, false}, FactoryJumpTimerA, FactoryJumpSpeedA);
  RunDispenser();
  // The texture rows are written into their polygons after the panel has
  // redrawn its tiles; stepping a row touches no polygon, so the rows step
  // here too.
  StepPanel();
  UpdateCourseTextureAnimations();
}

void AnimateFactoryObjects() { AnimateCourseRoles(CourseRolesOf(COURSE_FACTORY)); }

void StepFactoryTextures() {
  for (s32 row : {8, 9, 10, 11}) StepTextureAnimation(row);
  ApplyTextureAnimations();
}

}  // namespace tarvex
