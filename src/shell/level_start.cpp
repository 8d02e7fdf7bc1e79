/*
 * Takes a chosen course and mode to the start of the race: InitLevel runs a fixed order of steps,
 * some through the LevelSteps table and some done in place. The sky size is set before the course
 * set-up because the software sky loaders scale to it, and the racers are placed and reset before
 * the cameras are reset on them. ReloadParallax redoes only the software sky when the view size
 * changes. It calls its functions directly, so an entry swapped in LevelSteps affects InitLevel
 * but not ReloadParallax.
 */
#include "shell/level_start.h"

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "raster/sky_reflection.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "base/save_block.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "assets/course_light.h"
#include "race/ghosts_demos.h"
#include "race/race_setup.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "scene/effect_cells.h"
#include "shell/course_setup.h"
#include "shell/level_start_steps.h"
#include "base/settings.h"
#include "softrender/sky_playfield.h"

namespace tarvex {

namespace {

constexpr int RaceCount = 5;

// The save block's record rows a race's best laps come from: the row over
// all characters and the characters' row; -1 when the race copies none.
struct BestLapRows {
  int course, character;
};

// The two record tables number their rows separately: normal time attack is row 4 over all
// characters but row 3 of a single character.
BestLapRows BestLapRowsOfRace() {
  if (SubMode == SUB_RACE && (GameMode == MODE_SINGLE || GameMode == MODE_MULTIPLAYER || GameMode == MODE_RIVAL_RACE)) {
    return {1, 1};
  }
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_NORMAL) return {4, 3};
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_REVERSE) return {5, 5};
  return {-1, -1};
}

// For a race without record rows, or a course outside 1-5, the best laps keep their earlier
// values. Course 3 reads column 2.
void CopyBestLaps() {
  const BestLapRows rows = BestLapRowsOfRace();
  if (rows.course < 0 || Course < COURSE_ISLAND || Course > CourseCount) return;
  const int column = Course - 1;
  CourseBestLap = SaveBlock.courseRecord[rows.course][column];
  for (int c = 0; c < SaveCharacterCount; ++c) {
    CourseBestLapByType[c] = SaveBlock.characterRecord[c].rows[rows.character][column];
  }
}

// A network game resets only the camera of this machine's own slot. Otherwise camera v follows
// player v, one for each view and four at most.
void ResetCameras() {
  if (NetGame != 0) {
    if (PlayerSlot < 4) LevelSteps.ResetCamera(&Players[PlayerSlot], &ViewCameras[PlayerSlot]);
    return;
  }
  for (s32 v = 0; v < ViewCount && v < 4; ++v) LevelSteps.ResetCamera(&Players[v], &ViewCameras[v]);
}

// Makes the same choice as InitCourse, but through LevelSteps, so that swapped entries are the
// ones called.
void RunCourseSetUp(s32 course) {
  switch (course) {
    case COURSE_ISLAND: return LevelSteps.InitIsland();
    case COURSE_CITY: return LevelSteps.InitCity();
    case COURSE_FACTORY: return LevelSteps.InitFactory();
    case COURSE_RUIN: return LevelSteps.InitRuin();
    case COURSE_EMERALD: return LevelSteps.InitEmerald();
    default: return;
  }
}

}  // namespace

void InitLevel() {
  // The weather, sparkle and spark particles take their cells from the
  // pages of the renderer that draws them.
  EffectCells = RendererEffectCells();
  MultiplayerRace = GameMode == MODE_MULTIPLAYER ? 1 : 0;
  LevelSteps.ResetRaceState();
  LevelSteps.SetParallaxSize();
  RunCourseSetUp(Course);
  if (TrackPoints != nullptr) {
    for (int i = 0; i < TrackPointMax; ++i) TrackPoints[i].respawnTimer = 0;
  }
  LevelSteps.InitCollisionPointers();
  // Each view's playfield quad shows a little less than half the tile page
  // each way, so no neighbouring texel bleeds into the edges.
  static constexpr float CornerUV[4][2] = {{0.0001f, 0.0001f}, {0.4999f, 0.0001f}, {0.4999f, 0.4999f}, {0.0001f, 0.4999f}};
  for (auto& quad : PlayfieldQuad) {
    for (int k = 0; k < 4; ++k) {
      quad[k].u = CornerUV[k][0];
      quad[k].v = CornerUV[k][1];
    }
  }
  LevelSteps.SetStartGrid();
  for (int i = 0; i < RaceCount; ++i) LevelSteps.ResetRacer(&Players[i], Players[i].type);
  if (GameSettings.Ghost == 1 && GameMode == MODE_TIME_ATTACK && (SubMode == SUB_NORMAL || SubMode == SUB_REVERSE) &&
      GhostPresent != 0) {
    // The ghost races as Players[1]. Its character is put in after the resets above, which take
    // the racer's earlier type, and is in place when InitRacerStates runs.
    Players[1].type = static_cast<s16>(GhostCharacter);
    Players[1].modelIndex = static_cast<s16>(GhostCharacter);
  }
  LevelSteps.InitRacerStates();
  SharedCameraState = 0;
  RaceCountdown = PlayState == PLAY_LIVE ? 210 : 80;
  ResetCameras();
  LevelSteps.InitCourseObjects();
  LevelSteps.InitAmbientParticles();
  LevelSteps.InitRaceStartState();
  CopyBestLaps();
  // The step moves the distance in quarters of the span: 0 gives the near distance, 2 the middle
  // and 4 the far one, less whatever the division drops.
  LevelSteps.SetDrawDistance(DrawDistanceNear +
                             (DrawDistanceFar - DrawDistanceNear) / 4 * GameSettings.DrawDistanceStep);
  LevelSteps.AssignCharacterPolygonPages();
  for (s32& life : GroundEffectLife) life = 0;
  GroundEffectCursor = 0;
  if (UsesSoftwareRenderer()) LevelSteps.PXL_BuildParallaxReflection();
}

// The software sky shrinks with the view, measured against 640 x 480: a 320 x 240 view gets 1664 x
// 128, and larger views stop at 3328 x 256. With two views, the size along the split comes from
// GameViewWidth or GameViewHeight, not from the first view's record.
void SetParallaxSize() {
  if (!UsesSoftwareRenderer()) {
    ParallaxWidth = SkyWidth;
    ParallaxHeight = SkyHeight;
  } else {
    const bool twoViews = ViewCount == 2;
    const bool sideBySide = twoViews && GameSettings.SplitVertical == 1;
    const bool stacked = twoViews && !sideBySide;
    const s64 w = sideBySide ? GameViewWidth : ViewRecords[0].width;
    const s64 h = stacked ? GameViewHeight : ViewRecords[0].height;
    const s64 width = w * 3328 / 640, height = h * 256 / 480;
    ParallaxWidth = static_cast<s32>(width < 3328 ? width : 3328);
    ParallaxHeight = static_cast<s32>(height < 256 ? height : 256);
  }
  ParallaxPitch = ParallaxWidth * 2;
}

void ReloadParallax() {
  if (!UsesSoftwareRenderer()) return;
  SetParallaxSize();
  switch (Course) {
    case COURSE_ISLAND: PXL_LoadIslandParallax(); break;
    case COURSE_CITY: PXL_LoadCityParallax(); break;
    case COURSE_FACTORY: PXL_LoadFactoryParallax(); break;
    case COURSE_RUIN: PXL_LoadRuinParallax(); break;
    case COURSE_EMERALD:
      PXL_LoadAndScaleParallax(EmeraldSkyFile, ParallaxWidth, ParallaxHeight);
      SetParallaxLightSource();
      return;
    default: return;
  }
  PXL_BuildParallaxReflection();
}

// The initialisers must keep the member order of LevelStartSteps, and an entry left out would be a
// null pointer that InitLevel then calls.
constexpr LevelStartSteps GameLevelStartSteps = {
    .ResetRaceState = ResetRaceState,
    .SetParallaxSize = SetParallaxSize,
    .InitIsland = InitIsland,
    .InitCity = InitCity,
    .InitFactory = InitFactory,
    .InitRuin = InitRuin,
    .InitEmerald = InitEmerald,
    .InitCollisionPointers = InitCollisionPointers,
    .SetStartGrid = SetStartGrid,
    .ResetRacer = ResetRacer,
    .InitRacerStates = InitRacerStates,
    .ResetCamera = ResetCamera,
    .InitCourseObjects = InitCourseObjects,
    .InitAmbientParticles = InitAmbientParticles,
    .InitRaceStartState = InitRaceStartState,
    .SetDrawDistance = SetDrawDistance,
    .AssignCharacterPolygonPages = AssignCharacterPolygonPages,
    .PXL_BuildParallaxReflection = PXL_BuildParallaxReflection,
};
// A writable copy: assigning GameLevelStartSteps to it again undoes every swap.
LevelStartSteps LevelSteps = GameLevelStartSteps;

}  // namespace tarvex
