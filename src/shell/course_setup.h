// Course set-up: for each of the five courses, the texture-page roles, the
// pages in the weather's variant, the icon page's pictures, the gradient
// strip, the sky by weather and time of day, the playfield tiles, tile map
// and rectangle, the geometry, terrain and computer-racer files, and the
// character and track colours tinted by the course light. One sequence
// serves every course and both renderers, driven by the tables below.
#pragma once

#include "platform/types.h"

namespace tarvex {

// What one course's set-up reads besides the file names of
// assets/file_formats.h (CourseFiles).
struct CourseSetupRecord {
  const char* name;  // "InitIsland", logged framed by blank lines
  // Page numbers of the roles TPSLOT_EFFECTS (32) to TPSLOT_PARALLAX (41).
  s32 roles[10];
  // TPSLOT_PLAYFIELD and TPSLOT_FREE less the sky's page count
  // (TPageRole[PARALLAXTPAGENUM]), which is added at set-up.
  s32 playfieldBase;
  s32 freeBase;
  // Snow pages and palette when it snows, and the weather sprite strip.
  bool hasWeather;
  // Playfield tiles, tile map and rectangle; without them the last course's
  // tile map and rectangle stay.
  bool hasPlayfield;
  float playfieldBounds[4];
  float playfieldScale;
  // The tile-map byte set to snowMapTile in snow, -1 for none.
  s32 snowMapIndex;
  u8 snowMapTile;
  // Whether the track and characters take the course light; otherwise they
  // are tinted with (0, 0, 0), which leaves them as loaded.
  bool tintedByCourseLight;
  // The sky loaders of the two renderers.
  void (*softwareSky)();
  void (*direct3DSky)();
};

// Course 1-5; null for any other.
const CourseSetupRecord* CourseSetup(s32 course);

// The five set-ups, called by the level start with Course, Weather,
// TimeOfDay, RenderMode, SBPP and PlayState set.
void InitIsland();
void InitCity();
void InitFactory();
void InitRuin();
void InitEmerald();
// The set-up of course 1-5 (nothing for another).
void InitCourse(s32 course);

// The sky loaders: the course's picture for the current Weather and
// TimeOfDay, then the course light.
void PXL_LoadIslandParallax();
void PXL_LoadCityParallax();
void PXL_LoadFactoryParallax();
void PXL_LoadRuinParallax();
void D3D_LoadIslandParallax();
void D3D_LoadCityParallax();
void D3D_LoadFactoryParallax();
void D3D_LoadRuinParallax();

// The gradient strip in rows 240-255 of the effects page (TPageRole[32]):
// the software pixels, or the Direct3D page's RGB buffer.
void PXL_BuildGradientTPage();
void D3D_BuildGradientTPage();

}  // namespace tarvex
