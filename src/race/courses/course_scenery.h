// The course scenery shared by all five courses: the objects every course
// fills at fixed object numbers (the ring-dash pad, item boxes, tokens,
// emeralds, balloons), their shared animation phases, the objects a racer
// touches and what touching them does (item draws, pick-ups, the ring dash
// with its afterimage trail), the objects hidden by mode and by the save's
// progress, the shadow squares under the pick-ups and the item boxes'
// sparkles; and the per-course dispatch of the level-start set-up, the
// per-frame update and the per-frame motion (race/courses/course_effects.h declares
// InitCourseObjects, UpdateCourseObjects and AnimateCourseObjects).
//
// Objects are addressed by their index in VisObj. Every access by number
// goes through CourseObject / CourseObjectPolygon, which skip an object or
// polygon the loaded course does not have (and log it once per level start),
// so a course without an object simply lacks the feature.
#pragma once

#include "assets/track.h"
#include "base/play_state.h"
#include "platform/types.h"
#include "race/items/collectables.h"
#include "race/courses/course_effects.h"

namespace tarvex {

struct ObjectPhaseBlock {
  s32 boxAngle[3];   // rotY of item boxes 1-3
  s32 boxRate[3];    // spin speed of each box: 64 at rest, 256 when hit
  s32 emeraldAngle;
  s32 tokenAngle;
  s32 padBaseY;      // rest height of the ring-dash pad
  s32 padPhase;      // bob and sway of the pad, 0..8191
};
extern ObjectPhaseBlock ObjectPhases;

// The shadow squares under the tokens (0-4), emeralds (5, 6) and item boxes
// (7-9), laid at level start.
inline constexpr int ObjectShadowQuadCount = 10;
extern GroundQuad ObjectShadowQuads[ObjectShadowQuadCount];

// The afterimage trail of each of the five racers: 16 segments, newest
// first, each the trail point (world units, y up, in the position fields)
// and the point above it; the racer pass writes their camera and screen
// positions. The race code shifts the points and keeps trailLength at most
// 15.
inline constexpr int RacerTrailRacers = 5;
inline constexpr int RacerTrailSegments = 16;
extern TrackVertex RacerTrails[RacerTrailRacers][RacerTrailSegments][2];

// The factory's two emerald gates, which the computer drivers' route
// conditions 64 and 65 read: non-zero opens the route. The factory scenery
// sets them at level start and moves the second during the race.
extern s32 FactoryGateA;
extern s32 FactoryGateB;

// --- Scenery roles ----------------------------------------------------------

// The objects each course fills at fixed numbers; -1 where it has none.
struct CourseRoles {
  s32 pad;           // the ring-dash pad; its glow is polygon PadGlowPolygon
  s32 boxes[3];      // item boxes 1-3
  s32 tokens[5];     // tokens 1-5
  s32 emeralds[2];   // the first (trigger action 6) and second (action 8) emerald
  s32 gems[2];       // each emerald's index in SaveBlock.emeraldState
  s32 balloons[9];   // hidden at every level start
};
inline constexpr s32 PadGlowPolygon = 71;

// The roles of course 1-5; for any other number a course with none.
const CourseRoles& CourseRolesOf(s32 course);

// --- Triggers ---------------------------------------------------------------

inline constexpr s32 TRIGGER_BOX_1 = 1;
inline constexpr s32 TRIGGER_BOX_2 = 2;
inline constexpr s32 TRIGGER_BOX_3 = 3;
inline constexpr s32 TRIGGER_DASH = 4;
inline constexpr s32 TRIGGER_TOKEN = 5;
inline constexpr s32 TRIGGER_EMERALD_1 = 6;
inline constexpr s32 TRIGGER_EMERALD_2 = 8;

// One object a racer can touch: within `radius` world units (in x and z
// only when `flat` is 1) the row's action applies. An object of -1 ends a
// list.
struct TriggerRow {
  s32 object;
  s32 radius;
  s32 flat;
  s32 action;
};

// The trigger list of course 0-5 (0: an empty list).
extern const TriggerRow* const CourseTriggers[CourseCount + 1];
// Objects hidden in time attack (tokens, emeralds, item boxes) and in
// multiplayer (tokens first, then emeralds), and the balloons; lists of
// course 0-5, each ended by -1.
extern const s32* const TimeAttackHidden[CourseCount + 1];
extern const s32* const MultiplayerHidden[CourseCount + 1];
extern const s32* const BalloonObjects[CourseCount + 1];

// The object the last successful FindTriggerObject found.
extern TrackObject* LastTriggerObject;

// --- Operations -------------------------------------------------------------

// Hidden objects, pick-up markers and shadow squares: the level-start set-up
// every course shares, after its own.
void InitCourseObjectsCommon();
void ResetObjectPhases(s32 padRestHeight);
void AdvanceObjectPhases();
// The action of the first listed object, not hidden, within reach of the
// point (whole world units, y up); 0 when none. Sets LastTriggerObject.
s32 FindTriggerObject(const TriggerRow* list, s32 x, s32 y, s32 z);
// One racer's trigger and its ring dash and trail. mode 0 is the first
// player, 1 another human player, 2 a computer racer.
void HandleTriggers(const TriggerRow* list, s32 racer, s32 mode);
// HandleTriggers for the racers of the race, then the balloon game's
// markers.
void HandleTriggersAllRacers(const TriggerRow* list);
// Sparkles at the item boxes that were hit, whose spin slows back to rest.
void SpawnItemBoxSparkles(s32 box1, s32 box2, s32 box3);

// The pad's glow polygon: its level-start texture corners, and the 16-frame
// blink every course's update begins with.
void InitPadGlow(s32 pad);
void BlinkPadGlow(s32 pad);
// The motion every course's animator gives its roles: the item boxes'
// spin, the pad's bob and sway, the tokens' and emeralds' turn.
void AnimateCourseRoles(const CourseRoles& roles);

// The loaded course's object `id`, or null when the course has no such
// object. Polygon firstPolygon + `offset` of that object, or null when the
// object has fewer polygons. A missing object or polygon is logged once
// per level start.
TrackObject* CourseObject(s32 id);
TrackPolygon* CourseObjectPolygon(s32 id, s32 offset);
// Hides an object (radius -1: neither drawn nor touched) when the course
// has it.
void HideCourseObject(s32 id);
// Forgets which missing objects were logged (each level start).
void ResetCourseObjectChecks();

// The calls the dispatch and the shared set-up make, as a table of function
// pointers: the game's own functions until something swaps an entry (the
// tests put recorders in it). An entry is named after the function it holds
// by default.
struct SceneryStepTable {
  // Each course's set-up, update and motion, courses 1 to 5.
  void (*InitIslandObjects)();
  void (*InitCityObjects)();
  void (*InitFactoryObjects)();
  void (*InitRuinObjects)();
  void (*InitEmeraldObjects)();
  void (*UpdateIslandObjects)();
  void (*UpdateCityObjects)();
  void (*UpdateFactoryObjects)();
  void (*UpdateRuinObjects)();
  void (*UpdateEmeraldObjects)();
  void (*AnimateIslandObjects)();
  void (*AnimateCityObjects)();
  void (*AnimateFactoryObjects)();
  void (*AnimateRuinObjects)();
  void (*AnimateEmeraldObjects)();
  // The collectables.
  void (*BuildGroundQuad)(s32 x, s32 y, s32 z, GroundQuad* quad, s32 halfSize);
  void (*InitPickupMarkers)();
  void (*ShufflePickupMarkerColours)();
  void (*InitPickupMarkersFromList)();
  void (*CollectPickupMarkers)();
  // The fifth token's sound.
  void (*PlaySoundEffect)(s32 id, s32 direction, s32 attenuation, s32 pitch);
};
extern const SceneryStepTable GameScenerySteps;
extern SceneryStepTable ScenerySteps;

}  // namespace tarvex
