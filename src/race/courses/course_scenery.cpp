/*
 * Keeps the numbered objects that the courses share: tables name each course's pad, boxes, tokens,
 * emeralds and balloons, and common steps hide, turn and test them. InitCourseObjects runs the
 * course's own set-up, then the hiding and the shadows; after that UpdateCourseObjects and
 * AnimateCourseObjects pass to the course's functions, which use the shared steps here.
 * ObjectPhases carries the angles from one frame to the next: a box trigger raises a spin rate,
 * the sparkles lower it and the motion shows it. A radius of -1 marks a hidden object.
 */
#include "race/courses/course_scenery.h"
#include "race/courses/scenery_units.h"

#include <bitset>

#include "assets/character_models.h"
#include "assets/texture_pages.h"
#include "base/save_block.h"
#include "base/network_mode.h"
#include "race/courses/city_scenery.h"
#include "race/courses/course_machinery.h"
#include "race/ground/playfield_texel.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "race/sound_dispatch.h"
#include "base/debug_log.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {

ObjectPhaseBlock ObjectPhases;
GroundQuad ObjectShadowQuads[ObjectShadowQuadCount];
// Segment 0 holds the newest position. UpdateTrail writes only the first vertex of each pair.
TrackVertex RacerTrails[RacerTrailRacers][RacerTrailSegments][2];
s32 FactoryGateA = 0;
s32 FactoryGateB = 0;
TrackObject* LastTriggerObject = nullptr;

// --- The course tables ------------------------------------------------------

namespace {

// Ends the lists and also fills a role the course lacks. CourseObject answers null to it, so loops
// over the roles need no test of their own.
constexpr s32 kNoObject = -1;

constexpr CourseRoles kNoRoles = {kNoObject,
                                  {kNoObject, kNoObject, kNoObject},
                                  {kNoObject, kNoObject, kNoObject, kNoObject, kNoObject},
                                  {kNoObject, kNoObject},
                                  {kNoObject, kNoObject},
                                  {kNoObject, kNoObject, kNoObject, kNoObject, kNoObject, kNoObject, kNoObject, kNoObject, kNoObject}};

// Gem k is the save index of emerald k, so the two arrays must keep the same order: in the city,
// object 896 is gem 2 and 897 is gem 1.
constexpr CourseRoles kRoles[CourseCount + 1] = {
    kNoRoles,
    // island: one emerald, gem 0
    {503, {601, 500, kNoObject}, {606, 607, 502, 604, 605}, {498, kNoObject}, {0, kNoObject},
     {547, 543, 541, 542, 545, 549, 548, 544, 546}},
    // city: gems 2 and 1
    {899, {992, 991, 707}, {1015, 1014, 1013, 1012, 898}, {896, 897}, {2, 1},
     {981, 982, 983, 984, 985, 986, 987, 988, 989}},
    // factory: gems 5 and 6
    {780, {778, 979, 980}, {779, 981, 982, 983, 984}, {781, 777}, {5, 6},
     {838, 839, 840, 841, 842, 843, 844, 845, 846}},
    // ruin: gems 3 and 4
    {784, {780, 981, 982}, {783, 987, 988, 989, 990}, {807, 808}, {3, 4},
     {972, 973, 974, 975, 976, 977, 978, 979, 980}},
    // emerald: the pad alone
    {830, {kNoObject, kNoObject, kNoObject}, {kNoObject, kNoObject, kNoObject, kNoObject, kNoObject}, {kNoObject, kNoObject}, {kNoObject, kNoObject},
     {879, 880, 881, 882, 883, 884, 885, 886, 888}},
};

constexpr s32 kReach = 128;
// The dash alone gets flat 1, which leaves height out of its distance, so the pad's bob does not
// change its reach.
constexpr TriggerRow TriggerAt(s32 object, s32 action) { return {object, kReach, action == TRIGGER_DASH ? 1 : 0, action}; }
constexpr TriggerRow kEnd = {kNoObject, 0, 0, 0};

constexpr TriggerRow kNoTriggers[] = {kEnd};
// The search takes the first row in reach, so order decides where objects overlap: a box comes
// before the pad. The numbers repeat those of kRoles and must change with them.
constexpr TriggerRow kIslandTriggers[] = {
    TriggerAt(601, TRIGGER_BOX_1), TriggerAt(500, TRIGGER_BOX_2), TriggerAt(503, TRIGGER_DASH),      TriggerAt(606, TRIGGER_TOKEN),
    TriggerAt(607, TRIGGER_TOKEN), TriggerAt(502, TRIGGER_TOKEN), TriggerAt(604, TRIGGER_TOKEN),     TriggerAt(605, TRIGGER_TOKEN),
    TriggerAt(498, TRIGGER_EMERALD_1), kEnd};
constexpr TriggerRow kCityTriggers[] = {
    TriggerAt(992, TRIGGER_BOX_1),  TriggerAt(991, TRIGGER_BOX_2),  TriggerAt(707, TRIGGER_BOX_3),      TriggerAt(899, TRIGGER_DASH),
    TriggerAt(1015, TRIGGER_TOKEN), TriggerAt(1014, TRIGGER_TOKEN), TriggerAt(1013, TRIGGER_TOKEN),     TriggerAt(1012, TRIGGER_TOKEN),
    TriggerAt(898, TRIGGER_TOKEN),  TriggerAt(896, TRIGGER_EMERALD_1), TriggerAt(897, TRIGGER_EMERALD_2), kEnd};
constexpr TriggerRow kFactoryTriggers[] = {
    TriggerAt(778, TRIGGER_BOX_1), TriggerAt(979, TRIGGER_BOX_2), TriggerAt(980, TRIGGER_BOX_3),      TriggerAt(780, TRIGGER_DASH),
    TriggerAt(779, TRIGGER_TOKEN), TriggerAt(981, TRIGGER_TOKEN), TriggerAt(982, TRIGGER_TOKEN),      TriggerAt(983, TRIGGER_TOKEN),
    TriggerAt(984, TRIGGER_TOKEN), TriggerAt(777, TRIGGER_EMERALD_2), TriggerAt(781, TRIGGER_EMERALD_1), kEnd};
constexpr TriggerRow kRuinTriggers[] = {
    TriggerAt(780, TRIGGER_BOX_1), TriggerAt(981, TRIGGER_BOX_2), TriggerAt(982, TRIGGER_BOX_3),      TriggerAt(784, TRIGGER_DASH),
    TriggerAt(783, TRIGGER_TOKEN), TriggerAt(987, TRIGGER_TOKEN), TriggerAt(988, TRIGGER_TOKEN),      TriggerAt(989, TRIGGER_TOKEN),
    TriggerAt(990, TRIGGER_TOKEN), TriggerAt(807, TRIGGER_EMERALD_1), TriggerAt(808, TRIGGER_EMERALD_2), kEnd};
constexpr TriggerRow kEmeraldTriggers[] = {TriggerAt(830, TRIGGER_DASH), kEnd};

constexpr s32 kNoObjects[] = {kNoObject};
// Time attack loses tokens, emeralds and boxes; each course's pad is left out of its list and
// stays.
constexpr s32 kIslandTimeAttack[] = {606, 607, 502, 604, 605, 498, 601, 500, kNoObject};
constexpr s32 kCityTimeAttack[] = {1015, 1014, 1013, 1012, 898, 896, 897, 992, 991, 707, kNoObject};
constexpr s32 kFactoryTimeAttack[] = {779, 981, 982, 983, 984, 777, 781, 778, 979, 980, kNoObject};
constexpr s32 kRuinTimeAttack[] = {783, 987, 988, 989, 990, 807, 808, 780, 981, 982, kNoObject};
constexpr s32 kIslandMultiplayer[] = {606, 607, 502, 604, 605, 498, kNoObject};
constexpr s32 kCityMultiplayer[] = {1015, 1014, 1013, 1012, 898, 896, 897, kNoObject};
constexpr s32 kFactoryMultiplayer[] = {779, 981, 982, 983, 984, 777, 781, kNoObject};
constexpr s32 kRuinMultiplayer[] = {783, 987, 988, 989, 990, 807, 808, kNoObject};
constexpr s32 kIslandBalloons[] = {547, 543, 541, 542, 545, 549, 548, 544, 546, kNoObject};
constexpr s32 kCityBalloons[] = {981, 982, 983, 984, 985, 986, 987, 988, 989, kNoObject};
constexpr s32 kFactoryBalloons[] = {838, 839, 840, 841, 842, 843, 844, 845, 846, kNoObject};
constexpr s32 kRuinBalloons[] = {972, 973, 974, 975, 976, 977, 978, 979, 980, kNoObject};
constexpr s32 kEmeraldBalloons[] = {879, 880, 881, 882, 883, 884, 885, 886, 888, kNoObject};

// The course number as an index of the tables: 0 for anything but 1-5.
s32 CourseIndex(s32 course) { return course >= COURSE_ISLAND && course <= CourseCount ? course : 0; }

}  // namespace

const TriggerRow* const CourseTriggers[CourseCount + 1] = {kNoTriggers,      kIslandTriggers, kCityTriggers,
                                                           kFactoryTriggers, kRuinTriggers,   kEmeraldTriggers};
const s32* const TimeAttackHidden[CourseCount + 1] = {kNoObjects,         kIslandTimeAttack, kCityTimeAttack,
                                                      kFactoryTimeAttack, kRuinTimeAttack,   kNoObjects};
const s32* const MultiplayerHidden[CourseCount + 1] = {kNoObjects,          kIslandMultiplayer, kCityMultiplayer,
                                                       kFactoryMultiplayer, kRuinMultiplayer,   kNoObjects};
const s32* const BalloonObjects[CourseCount + 1] = {kNoObjects,       kIslandBalloons, kCityBalloons,
                                                    kFactoryBalloons, kRuinBalloons,   kEmeraldBalloons};

// A number outside 1 to 5 gets a row filled with -1, so lookups made with it yield null instead of
// reading past the table.
const CourseRoles& CourseRolesOf(s32 course) { return kRoles[CourseIndex(course)]; }

// --- The step table ---------------------------------------------------------

const SceneryStepTable GameScenerySteps = {
    .InitIslandObjects = InitIslandObjects,
    .InitCityObjects = InitCityObjects,
    .InitFactoryObjects = InitFactoryObjects,
    .InitRuinObjects = InitRuinObjects,
    .InitEmeraldObjects = InitEmeraldObjects,
    .UpdateIslandObjects = UpdateIslandObjects,
    .UpdateCityObjects = UpdateCityObjects,
    .UpdateFactoryObjects = UpdateFactoryObjects,
    .UpdateRuinObjects = UpdateRuinObjects,
    .UpdateEmeraldObjects = UpdateEmeraldObjects,
    .AnimateIslandObjects = AnimateIslandObjects,
    .AnimateCityObjects = AnimateCityObjects,
    .AnimateFactoryObjects = AnimateFactoryObjects,
    .AnimateRuinObjects = AnimateRuinObjects,
    .AnimateEmeraldObjects = AnimateEmeraldObjects,
    .BuildGroundQuad = BuildGroundQuad,
    .InitPickupMarkers = InitPickupMarkers,
    .ShufflePickupMarkerColours = ShufflePickupMarkerColours,
    .InitPickupMarkersFromList = InitPickupMarkersFromList,
    .CollectPickupMarkers = CollectPickupMarkers,
    .PlaySoundEffect = PlaySoundEffect,
};
// A writable copy: the calls below go through it, so replacing an entry changes that step. Entries
// are called with no null test and must be set.
SceneryStepTable ScenerySteps = GameScenerySteps;

// --- Objects by number ------------------------------------------------------

namespace {

// The missing objects and polygons logged since the level start.
std::bitset<VisObjMax> MissingObjectLogged;
// Kept per object, not per polygon: if object 696 lacks polygons 119 and 120, only the first one
// asked for is logged.
std::bitset<VisObjMax> MissingPolygonLogged;

bool Logged(std::bitset<VisObjMax>& logged, s32 id) {
  if (id < 0 || id >= VisObjMax) return false;  // only numbers of our own tables reach here
  if (logged.test(static_cast<std::size_t>(id))) return true;
  logged.set(static_cast<std::size_t>(id));
  return false;
}

}  // namespace

void ResetCourseObjectChecks() {
  MissingObjectLogged.reset();
  MissingPolygonLogged.reset();
}

// A hidden object is still returned, so a caller that must skip it has to test radius itself.
TrackObject* CourseObject(s32 id) {
  if (id < 0) return nullptr;  // a role the course does not have
  const s32 count = VisObjCount < VisObjMax ? VisObjCount : VisObjMax;
  if (VisObj != nullptr && id < count) return &VisObj[id];
  if (!Logged(MissingObjectLogged, id)) {
    DebugLog("course object %d is missing (the course has %d objects)\n", id, VisObjCount);
  }
  return nullptr;
}

// The offset counts from the object's own first polygon: with firstPolygon 2000, offset 119 gives
// entry 2119.
TrackPolygon* CourseObjectPolygon(s32 id, s32 offset) {
  TrackObject* o = CourseObject(id);
  if (o == nullptr) return nullptr;
  const s64 at = s64{o->firstPolygon} + offset;
  if (TrackPolygons != nullptr && offset >= 0 && offset < o->polygonCount && at < TrackPolygonCount &&
      at < TrackPolygonMax) {
    return &TrackPolygons[at];
  }
  if (!Logged(MissingPolygonLogged, id)) {
    DebugLog("course object %d has no polygon %d (it has %d)\n", id, offset, o->polygonCount);
  }
  return nullptr;
}

void HideCourseObject(s32 id) {
  if (TrackObject* o = CourseObject(id)) o->radius = -1;
}

namespace {

void HideList(const s32* list) {
  for (; *list != kNoObject; ++list) HideCourseObject(*list);
}

// 16.16 texel coordinates.
using scenery::Texels;
// One step of 1/65536 short of the next cell: 0xC00000 - 1 has the whole part 191, so the edge
// does not reach texel 192.
constexpr s32 kJustBelow192 = 0xBFFFFF;  // 191.99
using scenery::kJustBelow32;
constexpr s32 kJustBelow64 = 0x3FFFFF;   // 63.99

}  // namespace

// --- Dispatch ---------------------------------------------------------------

void InitCourseObjects() {
  ResetCourseObjectChecks();
  ResetPlayfieldTexelChecks();
  // HandleTriggers reads this object's radius even on a frame without a hit, so a pointer into the
  // previous level must not survive.
  LastTriggerObject = nullptr;
  // Only the city sets its reels: on another course they point at nothing.
  for (TrackPolygon*& reel : ReelPoly) reel = nullptr;
  switch (Course) {
    case COURSE_ISLAND: ScenerySteps.InitIslandObjects(); break;
    case COURSE_CITY: ScenerySteps.InitCityObjects(); break;
    case COURSE_FACTORY: ScenerySteps.InitFactoryObjects(); break;
    case COURSE_RUIN: ScenerySteps.InitRuinObjects(); break;
    case COURSE_EMERALD: ScenerySteps.InitEmeraldObjects(); break;
    default: break;
  }
  InitCourseObjectsCommon();
  if (Course == COURSE_ISLAND) {
    if (const TrackObject* token = CourseObject(606)) {
      DebugLog("VisObj[token1_i].type=VisObj[%i].type=%i\n", 606, token->type);
    }
    if (const TrackObject* balloon = CourseObject(541)) {
      DebugLog("VisObj[balloon3_i].type=VisObj[%i].type=%i\n", 541, balloon->type);
    }
  }
}

void UpdateCourseObjects() {
  switch (Course) {
    case COURSE_ISLAND: ScenerySteps.UpdateIslandObjects(); break;
    case COURSE_CITY: ScenerySteps.UpdateCityObjects(); break;
    case COURSE_FACTORY: ScenerySteps.UpdateFactoryObjects(); break;
    case COURSE_RUIN: ScenerySteps.UpdateRuinObjects(); break;
    case COURSE_EMERALD: ScenerySteps.UpdateEmeraldObjects(); break;
    default: break;
  }
}

void AnimateCourseObjects() {
  AdvanceObjectPhases();
  switch (Course) {
    case COURSE_ISLAND: ScenerySteps.AnimateIslandObjects(); break;
    case COURSE_CITY: ScenerySteps.AnimateCityObjects(); break;
    case COURSE_FACTORY: ScenerySteps.AnimateFactoryObjects(); break;
    case COURSE_RUIN: ScenerySteps.AnimateRuinObjects(); break;
    case COURSE_EMERALD: ScenerySteps.AnimateEmeraldObjects(); break;
    default: break;
  }
}

// --- Level start ------------------------------------------------------------

void InitCourseObjectsCommon() {
  const s32 c = CourseIndex(Course);
  const CourseRoles& roles = kRoles[c];
  if (GameMode == MODE_TIME_ATTACK) {
    HideList(TimeAttackHidden[c]);
  } else if (GameMode == MODE_MULTIPLAYER) {
    HideList(MultiplayerHidden[c]);
  }
  if (NetGame != 0) {
    ScenerySteps.InitPickupMarkersFromList();
  } else {
    ScenerySteps.InitPickupMarkers();
    ScenerySteps.ShufflePickupMarkerColours();
  }
  // The balloon game uses the pick-up markers, never the balloon objects.
  HideList(BalloonObjects[c]);

  // A single race hides what the save says the player has already won: the
  // tokens once the course's character is selectable, each collected
  // emerald.
  if (GameMode == MODE_SINGLE && c >= 1 && c <= 4) {
    // Courses 1 to 4 use characterState 5 to 8, and only the value 2 hides the tokens.
    if (SaveBlock.characterState[c + 4] == 2) {
      for (s32 token : roles.tokens) HideCourseObject(token);
    }
    for (int k = 0; k < 2; ++k) {
      // The island's second gem is -1, so the sign is tested before it indexes emeraldState. On
      // the factory k = 0 pairs gem 5 with object 781.
      const s32 gem = roles.gems[k];
      if (gem >= 0 && SaveBlock.emeraldState[gem] == 2) HideCourseObject(roles.emeralds[k]);
    }
  }

  // The shadow squares, whatever is hidden: quads 5 and 6 under the emeralds
  // (the factory's under its second, then its first), quads 0 to 4 under the
  // tokens, quads 7 to 9 under the boxes. The island has no second emerald
  // and no third box.
  if (c >= 1 && c <= 4) {
    auto lay = [](s32 object, s32 quad, s32 halfSize) {
      if (const TrackObject* o = CourseObject(object)) {
        ScenerySteps.BuildGroundQuad(o->pivotX, WrapAdd(o->pivotY, 32), o->pivotZ, &ObjectShadowQuads[quad],
                                     halfSize);
      }
    };
    const bool factory = c == 3;
    lay(roles.emeralds[factory ? 1 : 0], 5, 40);
    if (c != 1) lay(roles.emeralds[factory ? 0 : 1], 6, 40);
    for (int k = 0; k < 5; ++k) lay(roles.tokens[k], k, 30);
    lay(roles.boxes[0], 7, 45);
    lay(roles.boxes[1], 8, 45);
    if (c != 1) lay(roles.boxes[2], 9, 45);
  }
}

// --- Phases and the pad -----------------------------------------------------

void ResetObjectPhases(s32 padRestHeight) {
  for (int i = 0; i < 3; ++i) {
    ObjectPhases.boxAngle[i] = 0;
    ObjectPhases.boxRate[i] = 64;
  }
  ObjectPhases.emeraldAngle = 0;
  ObjectPhases.tokenAngle = 0;
  ObjectPhases.padPhase = 0;
  // AnimateCourseRoles overwrites the pad's pivotY on each call and needs the resting height kept
  // here; a reset taken in mid-bob would shift the pad for good.
  ObjectPhases.padBaseY = padRestHeight;
}

void AdvanceObjectPhases() {
  for (int i = 0; i < 3; ++i) {
    // 4096 is a full turn: at the resting rate of 64 a box turns once in 64 frames, at 256 once in
    // 16.
    ObjectPhases.boxAngle[i] = WrapAdd(ObjectPhases.boxAngle[i], ObjectPhases.boxRate[i]) & 4095;
  }
  ObjectPhases.tokenAngle = (ObjectPhases.tokenAngle + 96) & 4095;
  ObjectPhases.emeraldAngle = (ObjectPhases.emeraldAngle + 128) & 4095;
  // Runs to 8191 because the sway reads half of it: kept to 4095, the half would stop at 2047 and
  // the pad would swing to one side only.
  ObjectPhases.padPhase = (ObjectPhases.padPhase + 128) & 8191;
}

// Sets the window's left and right edges, 128 to 191.99, which BlinkPadGlow leaves alone; it must
// therefore run before the first blink.
void InitPadGlow(s32 pad) {
  TrackPolygon* glow = CourseObjectPolygon(pad, PadGlowPolygon);
  if (glow == nullptr) return;
  glow->uv[0] = {Texels(128), 0};
  glow->uv[1] = {kJustBelow192, 0};
  glow->uv[2] = {kJustBelow192, kJustBelow32};
  glow->uv[3] = {Texels(128), kJustBelow32};
}

void BlinkPadGlow(s32 pad) {
  TrackPolygon* glow = CourseObjectPolygon(pad, PadGlowPolygon);
  if (glow == nullptr) return;
  // Eight frames on the upper cell, eight on the lower: AnimFrame 20 gives 4 and v 0 to 31.99, 27
  // gives 11 and v 32 to 63.99.
  const bool first = (AnimFrame & 15) < 8;
  const s32 top = first ? 0 : Texels(32);
  const s32 bottom = first ? kJustBelow32 : kJustBelow64;
  glow->uv[0].v = glow->uv[1].v = top;
  glow->uv[2].v = glow->uv[3].v = bottom;
}

void AnimateCourseRoles(const CourseRoles& roles) {
  for (int i = 0; i < 3; ++i) {
    if (TrackObject* box = CourseObject(roles.boxes[i])) box->rotY = static_cast<s16>(ObjectPhases.boxAngle[i]);
  }
  if (TrackObject* pad = CourseObject(roles.pad)) {
    // A bob of 16 units each way, two a cycle, and a sway of 256 each way.
    pad->pivotY = WrapAdd(ObjectPhases.padBaseY, TableSin(ObjectPhases.padPhase & 4095) >> 10);
    // The mask turns a negative sway into the same angle within 0 to 4095: -256 becomes 3840.
    pad->rotY = static_cast<s16>((TableSin(ObjectPhases.padPhase / 2) >> 6) & 4095);
  }
  for (s32 id : roles.tokens) {
    if (TrackObject* token = CourseObject(id)) token->rotY = static_cast<s16>(ObjectPhases.tokenAngle);
  }
  for (s32 id : roles.emeralds) {
    if (TrackObject* emerald = CourseObject(id)) emerald->rotY = static_cast<s16>(ObjectPhases.emeraldAngle);
  }
}

// --- Triggers ---------------------------------------------------------------

s32 FindTriggerObject(const TriggerRow* list, s32 x, s32 y, s32 z) {
  if (list == nullptr) return 0;
  for (const TriggerRow* row = list; row->object != kNoObject; ++row) {
    TrackObject* o = CourseObject(row->object);
    // A collected object stays in the list and is passed over here, which keeps it from being
    // taken twice.
    if (o == nullptr || o->radius == -1) continue;
    // Squares in 32 bits, compared unsigned.
    const u32 dx = static_cast<u32>(WrapSub(o->pivotX, x));
    // A negative difference wraps, but its square comes out right: -3 is 0xFFFFFFFD, whose square
    // in 32 bits is 9.
    const u32 dz = static_cast<u32>(WrapSub(o->pivotZ, z));
    u32 d2 = dx * dx + dz * dz;
    if (row->flat == 0) {
      const u32 dy = static_cast<u32>(WrapSub(o->pivotY, y));
      d2 += dy * dy;
    }
    // 128 squared is 16384. Offsets of 100, 50 and 50 give 15000, a hit; exactly 128 along one
    // axis does not count.
    const u32 reach = static_cast<u32>(row->radius) * static_cast<u32>(row->radius);
    if (d2 < reach) {
      LastTriggerObject = o;
      return row->action;
    }
  }
  return 0;
}

namespace {

void SceneryFaceReaction(Racer& r, u16 blink) {
  r.faceState = 3;
  r.blinkTimer = blink;
}

// The burst of sparkles at a pick-up (1/256 world unit, y down).
void RequestPickupBurst(const TrackObject& o, s32 lift) {
  PickupBurstPos[0] = WrapMul(o.pivotX, 256);
  PickupBurstPos[1] = WrapMul(WrapAdd(o.pivotY, lift), -256);
  PickupBurstPos[2] = WrapMul(o.pivotZ, 256);
}

// DashStep kept the velocity at 0, so the racer is given speed along its heading here to carry on
// from the route.
void EndDash(Racer& r) {
  r.velX = TableSin(r.heading) * 8;
  r.velZ = TableCos(r.heading) * 8;
  r.trailActive = 0;
  // A longer trail is left for HandleTriggers to shorten by 3 a frame: 15 fades in five frames.
  if (r.trailActive2 < 3) r.trailActive2 = 0;
}

// One frame along the dash route: a move and a heading per frame. A route
// shorter than the dash ends the dash at its last entry.
void DashStep(Racer& r) {
  r.velX = 0;
  r.velZ = 0;
  r.jumpButton = -1;
  // trailActive counts in threes from 3, so 3 reads entry 0 and 6 reads entry 1.
  const s32 e = r.trailActive / 3 - 1;
  if (PathList[6] == nullptr || e < 0 || e >= PathCount[6]) {
    EndDash(r);
    return;
  }
  const TrackPathPoint& step = PathList[6][e];
  r.x = WrapAdd(r.x, WrapMul(step.x, 4096));
  r.z = WrapAdd(r.z, WrapMul(step.y, 4096));
  // Reverses the route's angle and adds about half a turn: a z of 1000 gives 5143, masked to 1047.
  r.heading = (4095 - step.z + 2048) & 4095;
  r.trailActive = static_cast<s16>(r.trailActive + 3);
  if (r.trailActive2 < 15) r.trailActive2 = static_cast<s16>(r.trailActive2 + 1);
  // With a dashLength of 30, ten steps bring trailActive from 3 to 33 and end the dash: one frame
  // for each ring spent.
  if (r.dashLength < r.trailActive) EndDash(r);
}

// The afterimage: each trail point moves one segment back and the racer's
// position becomes the newest.
void UpdateTrail(Racer& r, s32 index) {
  // While dashing trailActive is 6 or more here, so the length is not
  // below 0.
  s32 length = r.trailActive != 0 ? r.trailActive / 3 - 2 : r.trailActive2;
  // The shift below writes up to trail[15], so RacerTrailSegments must be at least 16.
  if (length > 15) length = 15;
  r.trailLength = static_cast<s16>(length);
  TrackVertex (&trail)[RacerTrailSegments][2] = RacerTrails[index];
  // Works from the oldest end down: the other way, the newest point would be copied over the whole
  // trail.
  for (s32 s = length; s >= 1; --s) {
    trail[s][0].x = trail[s - 1][0].x;
    trail[s][0].y = trail[s - 1][0].y;
    trail[s][0].z = trail[s - 1][0].z;
  }
  trail[0][0].x = r.x >> 12;
  trail[0][0].y = WrapSub(0, r.y) >> 12;
  trail[0][0].z = r.z >> 12;
}

}  // namespace

// mode 0 is the first racer, 1 another racer in a split-screen or network game, 2 a rival, who
// draws items and dashes but collects nothing and sets no sound. One search serves the steps
// below, and a dash begun here takes its first step in the same call.
void HandleTriggers(const TriggerRow* list, s32 racer, s32 mode) {
  Racer& r = Players[racer];
  const s32 lift = CharacterModels[r.type].limbLift;
  const s32 a = FindTriggerObject(list, r.x >> 12, WrapSub(lift, r.y) >> 12, r.z >> 12);
  // May be an earlier hit when a is 0; the action tests below then leave it untouched.
  TrackObject* o = LastTriggerObject;

  // Pick-ups: the players only.
  if (mode < 2 && o != nullptr && o->radius >= 0) {
    if (a == TRIGGER_TOKEN) {
      o->radius = -1;
      // Only the first racer's tokens count, as the test of mode comes before the increment. The
      // fifth plays effect 35 in place of sound 27.
      if (mode == 0 && ++TokenCount == 5) {
        ScenerySteps.PlaySoundEffect(35, 0, 0, 0);
      } else {
        r.pendingSound = 27;
      }
      RequestPickupBurst(*o, 0);
      SceneryFaceReaction(r, 1);
    } else if (a == TRIGGER_EMERALD_1 || a == TRIGGER_EMERALD_2) {
      r.pendingSound = 28;
      RequestPickupBurst(*o, 50);
      o->radius = -1;
      SceneryFaceReaction(r, 1);
      // Bit 0 is the first emerald, bit 1 the second, so 3 means both.
      EmeraldTaken |= a == TRIGGER_EMERALD_1 ? 1 : 2;
    }
  }

  // Item boxes: an item draw (the race rules draw it when itemTimer is 90)
  // and a faster spin.
  if (r.itemTimer == 0 && (a == TRIGGER_BOX_1 || a == TRIGGER_BOX_2 || a == TRIGGER_BOX_3)) {
    // The box stays in place, and the timer keeps this racer from starting another draw until it
    // is back at 0.
    r.itemTimer = 90;
    // The box actions must be numbered 1 to 3 for a - 1 to index their rates. 256 is four times
    // the resting rate.
    ObjectPhases.boxRate[a - 1] = 256;
    if (mode < 2) r.pendingSound = 26;
    SceneryFaceReaction(r, 1);
  }

  // The ring dash starts on the pad, on the ground, with rings to spend (on
  // the factory only from the start level).
  if (r.trailActive == 0 && r.rings > 0 && r.onGround != 0 && a == TRIGGER_DASH &&
      (Course != COURSE_FACTORY || r.level == 0)) {
    // DashStep divides by 3 and takes 1 away, so a start below 3 would give entry -1 and end the
    // dash at once.
    r.trailActive = 3;
    if (mode < 2) r.pendingSound = 31;
    // Each ring buys 3 counts, one frame: 20 rings give 60 and are used up, 80 give 150 and leave
    // 30.
    if (r.rings < 50) {
      r.dashLength = static_cast<s16>(r.rings * 3);
      r.rings = 0;
    } else {
      r.dashLength = 150;
      r.rings = static_cast<s16>(r.rings - 50);
    }
    SceneryFaceReaction(r, 5);
  }

  if (r.trailActive != 0) {
    DashStep(r);
  } else if (r.trailActive2 != 0) {
    r.trailActive2 = static_cast<s16>(r.trailActive2 - 3);
    if (r.trailActive2 < 0) r.trailActive2 = 0;
  }

  if (r.trailActive != 0 || r.trailActive2 != 0) UpdateTrail(r, racer);
}

void HandleTriggersAllRacers(const TriggerRow* list) {
  // Racer 0 goes first, so it takes a token that another player reaches in the same frame.
  HandleTriggers(list, 0, 0);
  if (ViewCount == 1 && NetGame == 0) {
    // Time attack passes neither test and has no rivals; modes above it have one, a single race
    // four.
    if (GameMode > MODE_TIME_ATTACK) {
      HandleTriggers(list, 1, 2);
    } else if (GameMode == MODE_SINGLE) {
      for (s32 i = 1; i <= 4; ++i) HandleTriggers(list, i, 2);
    }
  } else {
    for (s32 i = 1; i < RacerCount; ++i) HandleTriggers(list, i, 1);
  }
  if (SubMode == SUB_BALLOONS) ScenerySteps.CollectPickupMarkers();
}

// --- Sparkles ---------------------------------------------------------------

void SpawnItemBoxSparkles(s32 box1, s32 box2, s32 box3) {
  const s32 boxes[3] = {box1, box2, box3};
  for (int i = 0; i < 3; ++i) {
    if (ObjectPhases.boxRate[i] <= 64) continue;
    // This is the step that slows a struck box again: from 256 down to 64 takes 96 calls, each
    // with a sparkle if the box exists.
    ObjectPhases.boxRate[i] -= 2;
    const TrackObject* o = CourseObject(boxes[i]);
    if (o == nullptr) continue;
    // Each sparkle uses three words. The masks spread it from -63 to 64 units across and from -15
    // to 16 in height.
    const s32 w0 = NextRandomWord(), w1 = NextRandomWord(), w2 = NextRandomWord();
    const s32 cursor = FrameCounters[11];
    Particle& p = Particles[cursor];
    p.x = WrapMul(WrapAdd(o->pivotX, (w0 & 127) - 63), 256);
    p.y = WrapMul(WrapAdd(o->pivotY, (w1 & 31) - 15), -256);
    p.z = WrapMul(WrapAdd(o->pivotZ, (w2 & 127) - 63), 256);
    p.vx = p.vy = p.vz = 0;
    p.ay = 0;
    p.life = 31;
    p.flags = 32;  // additive
    p.halfSize = 9;
    // Four 16-texel cells from (0, 96) of the effects page, a cell every 8
    // frames.
    SetParticleCells(p, 16, 64, 8, 16, 0, 96, static_cast<u8>(TPageRole[TPSLOT_EFFECTS]));
    // The cursor runs from 0 to 59 and then starts over, so new sparkles overwrite old ones.
    FrameCounters[11] = cursor + 1 >= 60 ? 0 : cursor + 1;
  }
}

}  // namespace tarvex
