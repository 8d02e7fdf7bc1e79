// The city course's own scenery: its level-start set-up, update and motion,
// the loose pieces and the slot machine.
#include "race/courses/city_scenery.h"

#include <cstdlib>

#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/courses/scenery_units.h"
#include "race/race_state.h"
#include "race/courses/texture_animation.h"
#include "base/tables.h"

namespace tarvex {

CityPiece CityPieces[2];
TrackPolygon* ReelPoly[3];
s32 ReelPos[3];
s32 ReelStop[3];
s32 ReelSpeed[3];
s32 ReelFrame = 0;
s32 ReelsStopped = 0;

namespace {

using scenery::Texels;
using scenery::kJustBelow32;
constexpr s32 kReelRight = Texels(ReelStripLeft + 32) - 1;  // 95.99

// Spin-up, stop and top speed of the reels, and their frames.
constexpr s32 kReelAcceleration = 0x8000;  // 0.5 a frame
constexpr s32 kReelTopSpeed = 0x60000;     // 6.0
constexpr s32 kReelStartFrame[3] = {0, 30, 60};
constexpr s32 kReelStopFrame[3] = {150, 180, 210};
constexpr s32 kReelPauseFrames = 90;
constexpr s32 kAllReelsStopped = 7;

// Pieces below this height have fallen through the ground and are hidden.
constexpr s32 kPieceLostBelow = -512;
constexpr s32 kPieceFloor = 10;
constexpr s32 kPieceBounces = 3;

// x * 49 / 50, toward zero.
s32 Slowed(s32 v) { return static_cast<s32>(s64{v} * 49 / 50); }

// -128..127 from the game's generator.
s32 KickSpin() { return rand() / 128 - 128; }

// The race records of the five racers, whether or not each is racing.
constexpr s32 kRaceRecords = 5;

void KickCityPieces() {
  for (s32 i = 0; i < kRaceRecords; ++i) {
    Racer& r = Players[i];
    if (r.wallBroken == 0) continue;
    r.pendingSound = CityKickSound;
    const s32 n = r.wallBroken == 2 ? 0 : 1;
    CityPiece& p = CityPieces[n];
    p.active = 1;
    p.velX = r.velX;
    p.velY = 0;
    p.velZ = r.velZ;
    p.spinX = KickSpin();
    p.spinY = KickSpin();
    p.spinZ = KickSpin();
    const TrackObject* o = CourseObject(CityPieceObjects[n]);
    p.posX = o != nullptr ? WrapMul(o->pivotX, 4096) : 0;
    p.posZ = o != nullptr ? WrapMul(o->pivotZ, 4096) : 0;
    p.bounces = 0;
  }
}

using scenery::Turn;

void FlyCityPiece(s32 n) {
  CityPiece& p = CityPieces[n];
  TrackObject* o = CourseObject(CityPieceObjects[n]);
  if (o == nullptr || o->radius == -1 || p.active != 1) return;
  p.posX = WrapAdd(p.posX, p.velX);
  o->pivotX = p.posX >> 12;
  o->pivotY = WrapAdd(o->pivotY, p.velY);
  if (o->pivotY < kPieceLostBelow) {
    o->radius = -1;  // gone for the rest of the race
    return;
  }
  p.posZ = WrapAdd(p.posZ, p.velZ);
  o->pivotZ = p.posZ >> 12;
  p.velX = Slowed(p.velX);
  p.velZ = Slowed(p.velZ);
  if (o->pivotY < kPieceFloor && p.bounces < kPieceBounces) {
    // The harder it lands, the faster it tumbles off the bounce.
    const s32 k = std::abs(p.velY) / 10;
    p.spinX = (rand() / 1024 - 16) * k;
    p.spinY = (rand() / 1024 - 16) * k;
    p.spinZ = (rand() / 1024 - 16) * k;
    p.velY = -2 * p.velY / 3;
    p.bounces += 1;
    o->pivotY = kPieceFloor;
  }
  o->rotX = Turn(o->rotX, p.spinX);
  o->rotY = Turn(o->rotY, p.spinY);
  o->rotZ = Turn(o->rotZ, p.spinZ);
  o->x = o->pivotX;
  o->y = o->pivotY;
  o->z = o->pivotZ;
  p.velY -= 1;
}

// A scroll past the end of the strip comes round to its start.
void Wrap(s32& pos) {
  if (pos > ReelStripLength) pos -= ReelStripLength;
}

void StepReel(s32 i) {
  const s32 bit = 1 << i;
  if ((ReelsStopped & bit) != 0 || ReelFrame <= kReelStartFrame[i]) return;
  if (ReelFrame == kReelStopFrame[i]) {
    // One of the symbols at 32, 64, ..., 224.
    ReelStop[i] = (rand() / 4682 + 1) * ReelSymbolSize;
    ReelPos[i] += ReelSpeed[i];
    Wrap(ReelPos[i]);
  } else if (ReelFrame > kReelStopFrame[i]) {
    if (ReelPos[i] <= ReelStop[i] && ReelStop[i] <= ReelPos[i] + ReelSpeed[i]) {
      ReelPos[i] = ReelStop[i];
      ReelsStopped |= bit;
    } else {
      ReelPos[i] += ReelSpeed[i];
      Wrap(ReelPos[i]);
    }
  } else {
    ReelSpeed[i] += kReelAcceleration;
    if (ReelSpeed[i] > kReelTopSpeed) ReelSpeed[i] = kReelTopSpeed;
    ReelPos[i] += ReelSpeed[i];
    Wrap(ReelPos[i]);
  }
}

// Each reel shows the 32-texel window of its strip that its scroll reaches.
// The first two reel polygons run their corners the other way round from
// the third, so their window is laid from the other edge.
void ShowReels() {
  for (s32 i = 0; i < 3; ++i) {
    TrackPolygon* p = ReelPoly[i];
    if (p == nullptr) continue;
    const s32 base = ReelStripLength - ReelPos[i];
    const s32 near = i < 2 ? 2 : 0, far = i < 2 ? 0 : 2;
    p->uv[near].v = p->uv[near + 1].v = base;
    p->uv[far].v = p->uv[far + 1].v = base + kJustBelow32;
  }
}

void InitSlotMachine() {
  TrackPolygon* first = CourseObjectPolygon(SlotMachineObject, SlotMachineFirstReel);
  TrackPolygon* second = CourseObjectPolygon(SlotMachineObject, SlotMachineFirstReel + 1);
  TrackPolygon* third = CourseObjectPolygon(SlotMachineObject, SlotMachineFirstReel + 2);
  const s32 left = Texels(ReelStripLeft);
  if (first != nullptr) {
    first->page = SlotMachinePage;
    first->uv[0].u = first->uv[3].u = left;
    first->uv[1].u = first->uv[2].u = kReelRight;
  }
  for (TrackPolygon* p : {second, third}) {
    if (p == nullptr) continue;
    p->page = SlotMachinePage;
    p->uv[1].u = p->uv[2].u = left;
    p->uv[0].u = p->uv[3].u = kReelRight;
  }
  ReelPoly[0] = second;
  ReelPoly[1] = third;
  ReelPoly[2] = first;
  for (s32 i = 0; i < 3; ++i) {
    ReelPos[i] = Texels(64);
    ReelStop[i] = 0;
    ReelSpeed[i] = 0;
  }
  ReelFrame = 0;
  ReelsStopped = 0;
}

}  // namespace

void InitCityObjects() {
  InitCourseShared(COURSE_CITY);
  CityPieces[0] = CityPiece{};
  CityPieces[1] = CityPiece{};
  for (s32 id : CityPieceObjects) {
    if (TrackObject* o = CourseObject(id)) o->rotX = o->rotY = o->rotZ = 0;
  }
  InitSlotMachine();
  InitCourseTextureAnimations();
}

void UpdateCityObjects() {
  UpdateCourseShared(COURSE_CITY);
  KickCityPieces();
  FlyCityPiece(0);
  FlyCityPiece(1);
  SpawnItemBoxSparkles(992, 991, 707);
  UpdateCityReels();
  UpdateCourseTextureAnimations();
}

void AnimateCityObjects() { AnimateCourseRoles(CourseRolesOf(COURSE_CITY)); }

void UpdateCityReels() {
  ReelFrame += 1;
  if (ReelsStopped != ReelsPaused) {
    for (s32 i = 0; i < 3; ++i) StepReel(i);
  }
  if (ReelsStopped == kAllReelsStopped) {
    ReelsStopped = ReelsPaused;
    ReelFrame = 0;
  } else if (ReelsStopped == ReelsPaused && ReelFrame > kReelPauseFrames) {
    ReelFrame = 0;
    for (s32& speed : ReelSpeed) speed = 0;
    ReelsStopped = 0;
  }
  ShowReels();
}

void StepCityTextures() {
  UpdateCityReels();
  for (s32 row : {3, 4, 5, 6}) StepTextureAnimation(row);
  ApplyTextureAnimations();
}

}  // namespace tarvex
