/*
 * Sets racers, cameras, weather and shared scene state to their starting values for a race, a
 * rival introduction or a podium. Positions come from the course's start list through StartPoint,
 * which PlaceAt and PlaceBetween turn into 20.12 racer coordinates. The two scene set-ups,
 * InitRivalRace and InitPodium, share a fixed order: fade and end-sequence state first, then
 * emptied effect pools, then placed and reset racers, and the camera last, because its point is
 * computed from EndOrbitAngle and the racers. Both leave EndSequenceFrames nonzero, so
 * CheckRaceEnd runs them as timed scenes.
 */
#include "race/race_setup.h"

#include <cstring>

#include "assets/track.h"
#include "devices/cd_music.h"
#include "display/screen_fade.h"
#include "base/save_block.h"
#include "base/network_mode.h"
#include "race/cameras/camera_motion.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/drivers/computer_racers.h"
#include "race/race_state.h"
#include "race/racers/racer_control.h"
#include "race/effects/racer_effects.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {

const CourseStartEntry CourseStart[CourseStartCount] = {
    {0, 31}, {0, 3072}, {2, 3648}, {0, 3072}, {0, 0}, {2, 2560},
};

// -1: no rival for that course.
const s32 RivalCharacter[CourseStartCount] = {-1, 5, 6, 7, 8, -1};

namespace {

constexpr s32 PodiumHeading[5] = {1024, 512, 1536, 1536, 1280};

const CourseStartEntry& CurrentCourseStart() {
  // A course id outside the table falls back to entry 0, so callers can use the result without a
  // check.
  return CourseStart[Course >= COURSE_NONE && Course < CourseStartCount ? Course : 0];
}

// Point k of the start list. A list too short for k gives its last point
// (or the origin when it is empty), logged once.
TrackPathPoint StartPoint(s32 k) {
  const s32 count = PathList[4] != nullptr ? PathCount[4] : 0;
  // Any k outside the list, negative ones too, takes the fallback below: with 10 points, k = 10
  // gives point 9.
  if (k >= 0 && k < count) return PathList[4][k];
  // One flag serves every course and index, so later misses go unlogged.
  static bool logged = false;
  if (!logged) {
    logged = true;
    DebugLog("start list has %d points, no point %d\n", count, k);
  }
  if (count > 0) return PathList[4][count - 1];
  return {0, 0, 0};
}

// Whole world units (y stored negated) to 20.12 racer coordinates, wrapping
// like the shifts they are.
s32 ToFixed(s32 units, s32 shift) { return static_cast<s32>(static_cast<u32>(units) << shift); }

void PlaceAt(Racer& racer, s32 k) {
  const TrackPathPoint p = StartPoint(k);
  racer.x = ToFixed(p.x, 12);
  // Negated as an unsigned number so that the lowest value wraps; a stored y of 100 becomes
  // -409600.
  racer.y = ToFixed(static_cast<s32>(0u - static_cast<u32>(p.y)), 12);
  racer.z = ToFixed(p.z, 12);
}

// Midway between two start points: the sum of the points shifted left by 11.
void PlaceBetween(Racer& racer, s32 a, s32 b) {
  const TrackPathPoint p = StartPoint(a), q = StartPoint(b);
  auto sum = [](s32 u, s32 v) { return static_cast<s32>(static_cast<u32>(u) + static_cast<u32>(v)); };
  // Shifting the sum by 11 halves it and scales it by 4096 at once, keeping the half unit: x of 10
  // and 13 give 23 << 11 = 47104, which is 11.5 units.
  racer.x = ToFixed(sum(p.x, q.x), 11);
  racer.y = ToFixed(static_cast<s32>(0u - static_cast<u32>(sum(p.y, q.y))), 11);
  racer.z = ToFixed(sum(p.z, q.z), 11);
}

void ClearLapTimes(Racer& racer) {
  for (u32& t : racer.lapTime) t = 0;
}

// The burst requests, the pools' cursors, and the ground marks, particles,
// homing rings and homing attacks, emptied between scenes.
void ClearEffectPools() {
  std::memset(RingBurstPos, 0, sizeof RingBurstPos);
  std::memset(MagnetBurstPos, 0, sizeof MagnetBurstPos);
  std::memset(RespawnBurstPos, 0, sizeof RespawnBurstPos);
  std::memset(PickupBurstPos, 0, sizeof PickupBurstPos);
  // These cursors need clearing here, since CheckRaceEnd's restart at countdown 60 covers only
  // counters 0-8.
  FrameCounters[11] = 0;
  FrameCounters[12] = 0;
  FrameCounters[13] = 0;
  // Clearing the one field that marks an entry as live is enough to free it; its other fields keep
  // their old values.
  for (auto& racerMarks : GroundMarkHeads) {
    for (GroundMarkHead& mark : racerMarks) mark.inUse = 0;
  }
  for (Particle& particle : Particles) particle.life = 0;
  for (HomingCollectable& ring : HomingCollectables) ring.life = 0;
  for (HomingAttack& attack : HomingAttacks) attack.timer = 0;
}

// Must run before either camera point is computed, as both read EndOrbitAngle. RaceEndReason has
// to be 0 or CheckRaceEnd would never raise the reason that ends the scene.
void StartSceneFade() {
  FadeLevel = -256;
  FadeState = 1;
  FadeStep = 16;
  RaceEndReason = 0;
  EndOrbitAngle = 0;
}

// The podium camera point: on the end-sequence circle around the racer,
// 192 units up.
CameraPoint PodiumCameraPoint(const Racer& racer) {
  using namespace camera_motion;
  // At the start of the scene EndOrbitAngle is 0, giving angle 3072 and radius 400; the circle
  // widens as the angle grows.
  const s32 a = (EndOrbitAngle - 0x400) & 0xFFF;
  const s32 radius = EndOrbitAngle / 2 + 400;
  return {ToCameraFrame(racer.x) - Offset(TableSin(a), radius), ToCameraFrame(racer.y) + 192,
          ToCameraFrame(racer.z) + Offset(TableCos(a), radius)};
}

// The introduction's camera point: beside grid point 7, where the orbit of
// the introduction's end sequence starts.
CameraPoint RivalCameraPoint(const Racer& racer) {
  using namespace camera_motion;
  const TrackPathPoint f = StartPoint(7);
  const s32 radius = 2 * EndOrbitAngle + 600;
  // The heading is turned into the camera's angle and wrapped to 12 bits: heading 3648 gives 2048
  // - 3648 = -1600, which becomes 2496.
  const s32 a = (0x800 - racer.heading) & 0xFFF;
  return {-f.x - Offset(TableSin(a), radius), f.y + 144 + (EndOrbitAngle >> 4), Offset(TableCos(a), radius) - f.z};
}

void HideObject(s32 id) {
  // An id beyond the loaded objects is ignored silently.
  if (VisObj != nullptr && id >= 0 && id < VisObjCount && id < VisObjMax) VisObj[id].radius = -1;
}

}  // namespace

void ChooseWeather() {
  if (PlayState != PLAY_LIVE) return;
  // Time of day and race count advance before the weather is decided, so races with fixed weather
  // move them on too.
  TimeOfDay = (TimeOfDay + 1) & 3;
  SaveBlock.RaceCount = static_cast<s32>(static_cast<u32>(SaveBlock.RaceCount) + 1u);
  const s32 setting = GameSettings.WeatherSetting;
  if (Course == COURSE_EMERALD || setting == 1 ||
      (GameMode == MODE_TIME_ATTACK && (SubMode == SUB_NORMAL || SubMode == SUB_REVERSE))) {
    Weather = 0;
    return;
  }
  switch (setting) {
    case 0:
      // Where rand() spans 0-32767, about two thirds of races get weather 0, two ninths get 1 and
      // one ninth gets 2.
      if (rand() > 10922) {
        Weather = 0;
      } else {
        Weather = rand() > 10922 ? 1 : 2;
      }
      break;
    case 2: Weather = 1; break;
    case 3: Weather = 2; break;
    default: break;  // not a weather setting: the weather stays
  }
}

void SetStartGrid() {
  const CourseStartEntry& start = CurrentCourseStart();
  for (int i = 0; i < 5; ++i) {
    Racer& r = Players[i];
    PlaceAt(r, StartOrder[i]);
    r.heading = start.heading;
    r.pitch = 0;
    r.roll = 0;
    ClearLapTimes(r);
    r.level = start.level;
  }

  // Only positions change here; heading and level stay as set above. Two players stand either side
  // of point 7, four at 6.5, 7.5, 5.5 and 8.5. Other counts keep StartOrder.
  if (GameMode == MODE_MULTIPLAYER) {
    if (RacerCount == 2) {
      PlaceAt(Players[0], 6);
      PlaceAt(Players[1], 8);
    } else if (RacerCount == 4) {
      PlaceBetween(Players[0], 6, 7);
      PlaceBetween(Players[1], 7, 8);
      PlaceBetween(Players[2], 5, 6);
      PlaceBetween(Players[3], 8, 9);
    }
  }

  if (GameMode == MODE_TIME_ATTACK && SubMode != SUB_TAG) {
    Racer& player = Players[0];
    if (SubMode == SUB_REVERSE) {
      PlaceAt(player, 10);
      // Half a turn, wrapped to 12 bits: 3072 + 2048 = 5120 becomes 1024.
      player.heading = (player.heading + 2048) & 4095;
    } else {
      PlaceAt(player, 7);
    }
    // The ghost starts on the player.
    Racer& ghost = Players[1];
    // Copied after the reverse start is applied, so the ghost gets the turned heading too.
    ghost.x = player.x;
    ghost.y = player.y;
    ghost.z = player.z;
    ghost.pitch = player.pitch;
    ghost.heading = player.heading;
    ghost.roll = player.roll;
    ghost.level = player.level;
  }

  // Places must be 1-5 before the first sort, because ApplyItemBox indexes ItemTable by place - 1.
  for (int i = 0; i < 5; ++i) Players[i].place = static_cast<s16>(i + 1);
}

void InitRacerStates() {
  SetCourseRaceConstants(Course);
  InitRacers();
}

void ResetRaceStart() {
  // CheckRaceEnd restarts the random cursors at countdown 60, so demos and replays begin right at
  // that point and skip the longer live wait.
  RaceCountdown = PlayState != PLAY_LIVE ? 60 : 210;
  const CourseStartEntry& start = CurrentCourseStart();
  for (int i = 0; i < 2; ++i) {
    ClearLapTimes(Players[i]);
    Players[i].level = start.level;
  }
  SetCourseRaceConstants(Course);
  InitRacers();
  ResetCamera(&Players[0], &ViewCameras[0]);
  InitRaceStartState();
}

void InitRivalRace() {
  GameMode = MODE_RIVAL_INTRO;
  FinishedCount = 0;
  const s32 rival = Course >= COURSE_NONE && Course < CourseStartCount ? RivalCharacter[Course] : -1;
  if (rival >= 0) {
    ChosenCharacter[1] = rival;
    // Set before the ResetRacer calls below, which are passed each racer's type.
    Players[1].type = static_cast<s16>(rival);
  }

  StartSceneFade();
  // CheckRaceEnd ends the scene when this clock reaches 8 * FramesPerSecond; at 30 frames per
  // second it runs from 104 to 240.
  EndSequenceFrames = 4 * FramesPerSecond - 16;
  ClearEffectPools();

  const CourseStartEntry& start = CurrentCourseStart();
  static constexpr s32 Point[3] = {6, 8, 7};
  for (int i = 0; i < 3; ++i) {
    Racer& r = Players[i];
    PlaceAt(r, Point[i]);
    r.heading = start.heading;
    r.pitch = 0;
    r.roll = 0;
  }
  for (int i = 0; i < 3; ++i) ResetRacer(&Players[i], Players[i].type);

  // Racer 2 stands on point 7, the same point the camera position is measured from.
  AimCameraAt(&Players[2], RivalCameraPoint(Players[2]), &ViewCameras[0]);

  RacePhase = 1;
  CDMusicState = 1;

  switch (Course) {
    case COURSE_ISLAND: HideObject(896); HideObject(897); break;
    case COURSE_CITY: HideObject(777); HideObject(781); break;
    case COURSE_FACTORY: HideObject(807); HideObject(808); break;
    default: break;
  }
}

void InitPodium() {
  FinishedCount = 0;
  PlayCD(CD_PODIUM);
  DebugLog("PlayCD(CD_PODIUM)\n");
  CDMusicState = 1;

  if (GameMode == MODE_RIVAL_RACE) {
    RacePhase = 1;
    // The places of the race are replaced by podium places: the winner gets 1 and the loser 5,
    // which PlaceAt below turns into points 0 and 4.
    const bool won = Players[0].place < Players[1].place;
    Players[0].place = won ? 1 : 5;
    Players[1].place = won ? 5 : 1;
    const s32 rival = Players[1].type;
    if (rival >= 0 && rival < SaveCharacterCount) SaveBlock.characterState[rival] = won ? 2 : 1;
  }

  StartSceneFade();
  // Any nonzero value also stops UpdateRacePositions and AdvanceLapTimers, so the places used
  // below stay fixed during the scene.
  EndSequenceFrames = 1;
  ClearEffectPools();

  for (int i = 0; i < 5; ++i) {
    Racer& r = Players[i];
    PlaceAt(r, r.place - 1);
    r.pitch = 0;
    r.roll = 0;
    r.heading = PodiumHeading[i];
  }
  for (int i = 0; i < RacerCount && i < 5; ++i) {
    Racer& r = Players[i];
    // Lap is carried across the reset so that a finished racer still reads 3 and UpdateLapCounter
    // counts no further laps.
    const s16 lap = r.lap;
    ResetRacer(&r, r.type);
    r.lap = lap;
  }

  if (NetGame != 0) {
    // A network game aims only the local player's camera.
    if (PlayerSlot < 4) AimCameraAt(&Players[PlayerSlot], PodiumCameraPoint(Players[PlayerSlot]), &ViewCameras[PlayerSlot]);
  } else {
    for (s32 v = 0; v < ViewCount && v < 4; ++v) AimCameraAt(&Players[v], PodiumCameraPoint(Players[v]), &ViewCameras[v]);
  }
}

}  // namespace tarvex
