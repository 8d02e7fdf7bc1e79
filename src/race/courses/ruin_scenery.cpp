// The ruin course's own scenery: its level-start set-up, update and motion,
// and its two gates (race/courses/factory_ruin_scenery.h).
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/courses/scenery_units.h"
#include "race/courses/factory_ruin_scenery.h"
#include "race/ground/terrain.h"
#include "race/courses/texture_animation.h"

namespace tarvex {

s32 RuinGateTimer[2];

namespace {

// One piece of a gate: which angle it turns and which way, and which way
// it flies once the gate bursts (the rise d a frame, the sideways h in x
// or z).
struct GatePiece {
  s32 object;
  s32 turnAxis;  // 0 rotX, 2 rotZ
  s32 turnSign;
  s32 sideAxis;  // 0 pivotX, 2 pivotZ
  s32 sideSign;
};

struct Gate {
  s32 collisionSwitch;
  s32 turnRate;
  GatePiece pieces[4];
};

constexpr Gate kGates[2] = {
    {0, 12, {{786, 0, -1, 2, -1}, {991, 2, 1, 0, -1}, {993, 2, -1, 0, 1}, {994, 0, 1, 2, 1}}},
    {1, 18, {{789, 0, -1, 2, -1}, {995, 2, 1, 0, -1}, {996, 2, -1, 0, 1}, {997, 0, 1, 2, 1}}},
};

constexpr s32 kGateSound = 36;
constexpr s32 kGateSoundFrame = 50;   // the burst's sound; the pieces turn after it
constexpr s32 kGateFlyFrame = 85;     // the pieces fly apart after it
constexpr s32 kGateGoneFrame = 120;   // the pieces vanish
constexpr s32 kGateLastFrame = 150;

// The strips of the effects page's gradient (its rows 240 to 255) on the
// first polygon of two objects.
constexpr s32 kJustBelow256 = 0xFFFFFF;  // 255.99
using scenery::kJustBelow32;
constexpr s32 kJustBelow80 = 0x4FFFFF;   // 79.99
using scenery::Texels;
constexpr PolygonUV kGradientA[4] = {{0, kJustBelow256}, {kJustBelow32, Texels(248)}, {0, Texels(240)}, {0, Texels(240)}};
constexpr PolygonUV kGradientB[4] = {{kJustBelow80, kJustBelow256},
                                     {Texels(48), Texels(248)},
                                     {kJustBelow80, Texels(240)},
                                     {kJustBelow80, Texels(240)}};

void SetGradient(s32 object, const PolygonUV (&corners)[4]) {
  TrackPolygon* p = CourseObjectPolygon(object, 0);
  if (p == nullptr) return;
  for (int k = 0; k < 4; ++k) p->uv[k] = corners[k];
  p->page = static_cast<u8>(TPageRole[TPSLOT_EFFECTS]);
}

using scenery::Turn;

void StepGate(const Gate& g, s32& t) {
  if (CollSwitchState(g.collisionSwitch) == 0 && t == 0) t = 1;
  if (t > 0 && t < kGateLastFrame) {
    ++t;
    if (t == kGateSoundFrame) ScenerySteps.PlaySoundEffect(kGateSound, 0, 0, 0);
  }
  if (t > kGateSoundFrame && t < kGateGoneFrame) {
    const s32 d = t - kGateFlyFrame, h = d >> 1;
    for (const GatePiece& piece : g.pieces) {
      TrackObject* o = CourseObject(piece.object);
      if (o == nullptr) continue;
      s16& angle = piece.turnAxis == 0 ? o->rotX : o->rotZ;
      angle = Turn(angle, piece.turnSign * g.turnRate);
      if (t > kGateFlyFrame) {
        o->pivotY = WrapAdd(o->pivotY, d);
        s32& side = piece.sideAxis == 0 ? o->pivotX : o->pivotZ;
        side = WrapAdd(side, piece.sideSign * h);
      }
    }
  }
  if (t == kGateGoneFrame) {
    for (const GatePiece& piece : g.pieces) HideCourseObject(piece.object);
  }
}

}  // namespace

void InitRuinObjects() {
  InitCourseShared(COURSE_RUIN);
  RuinGateTimer[0] = RuinGateTimer[1] = 0;
  SetGradient(797, kGradientA);
  SetGradient(1006, kGradientB);
  for (const Gate& g : kGates) {
    for (const GatePiece& piece : g.pieces) {
      if (TrackObject* o = CourseObject(piece.object)) o->rotX = o->rotY = o->rotZ = 0;
    }
  }
  InitCourseTextureAnimations();
}

void UpdateRuinObjects() {
  UpdateCourseShared(COURSE_RUIN);
  SpawnItemBoxSparkles(780, 981, 982);
  StepGate(kGates[0], RuinGateTimer[0]);
  StepGate(kGates[1], RuinGateTimer[1]);
  UpdateCourseTextureAnimations();
}

void AnimateRuinObjects() { AnimateCourseRoles(CourseRolesOf(COURSE_RUIN)); }

void StepRuinTextures() {
  StepTextureAnimation(7);
  ApplyTextureAnimations();
}

}  // namespace tarvex
