// The title scene and the menu scene: their geometry, their texture pages in
// the active renderer and the page roles the screens draw from.
#include "frontend/scene_loaders.h"

#include <array>

#include "assets/character_models.h"
#include "assets/lighting_tints.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "frontend/screens.h"
#include "race/effects/weather.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "softrender/screen_fade.h"
#include "softrender/sprite_pages.h"

namespace tarvex {

namespace {

// Pages 0-12 hold the course previews, which a card with little texture
// memory loads one course at a time.
constexpr int CoursePreviewPages = 13;

// The title scene's four pages.
constexpr const char* TitlePages[4] = {
    "bin\\titles\\titles00.raw",
    "general\\icon01.raw",
    "general\\player00.raw",
    "general\\player01.raw",
};

}  // namespace

// The menu scene's pages 0 to 16: course previews, the menu picture, the
// two character pages and the icon page.
const char* const OptionPages[OptionScenePageCount] = {
    "ruin\\ruin00.raw",        "ruin\\ruin03.raw",        "ruin\\ruin01.raw",
    "factory\\fact00.raw",     "factory\\fact01.raw",     "factory\\fact02.raw",
    "island\\island01.raw",    "island\\island04.raw",    "island\\island03.raw",
    "island\\island02.raw",    "city\\city02.raw",        "city\\city00.raw",
    "emerald\\cas00.raw",      "bin\\option\\option00.raw", "general\\player00.raw",
    "general\\player01.raw",   "general\\icon01.raw",
};

// Works on the scene that LoadTrack3 has just loaded, so both loaders call it right after that
// call; with no object list it does nothing.
void MakeSceneObjectsStatic() {
  if (VisObj == nullptr) return;
  // Both limits are needed: a count above VisObjMax would run past the object array.
  for (s32 i = 0; i < VisObjCount && i < VisObjMax; ++i) {
    TrackObject& o = VisObj[i];
    o.type = 2;
    o.pivotX = 0;
    o.pivotY = 0;
    o.pivotZ = 768;
    o.rotX = o.rotY = o.rotZ = 0;
    o.x = o.pivotX;
    o.y = o.pivotY;
    o.z = o.pivotZ;
  }
}

// Builds the title scene in order: palette tables (8-bit display only), geometry, page roles, then
// the pages in the active renderer, and last the sprite pages and the fade.
void InitTitleStuff() {
  MirrorMode = 0;
  DebugLog("InitTitleStuff\n");
  if (SBPP == 8) MakePaletteTables(TitlePalette.data(), 0x10101);
  Course = COURSE_NONE;
  LoadTrack3("bin\\titles\\titles3.bin");
  MakeSceneObjectsStatic();
  WorkArea[10] = 0;
  TintTrackGourauds(128, 128, 128);

  TPageRole[TPSLOT_PLAYER0] = 2;
  TPageRole[TPSLOT_PLAYER1] = 3;
  // The scene fills pages 0 to 3, so the menu role starts at 4. EnterScreen loads its background
  // and pictures from there up, leaving the scene's own pages alone.
  TPageRole[TPSLOT_MENU] = 4;
  // Emblem and icons share page 1: the 128 x 128 emblem picture is loaded into the icon page.
  TPageRole[TPSLOT_EMBLEM] = 1;
  TPageRole[TPSLOT_ICONS] = 1;

  if (UsesSoftwareRenderer()) {
    LoadTPageRAW(0, TitlePages[0]);
    LoadTPageRAW(1, TitlePages[1]);
    // Must follow the load of page 1, which would otherwise overwrite the emblem.
    PXL_LoadTextureIntoTPageRAW("bin\\emap\\tarvex.raw", TPageSlot[1], 128, 128, 0, 0);
    LoadTPageRAW(2, TitlePages[2]);
    LoadTPageRAW(3, TitlePages[3]);
    PXL_LoadWallpaper("bin\\titles\\titles.raw");
  } else {
    D3D_DestroyAllTextures();
    for (s32 page = 0; page < 4; ++page) D3D_LoadTPageRGB(page, TitlePages[page]);
    D3D_LoadTextureIntoTPageRGB("bin\\emap\\tarvex.raw", TPage[1], 128, 128, 0, 0);
    D3D_HackTPageAreaBrightness(TPage[1], 0, 0, 128, 128);
    D3D_LoadWallpaper("bin\\titles\\titles.raw");
    D3D_ProcessTPageStates();
    D3DGenerateMaterials();
  }

  AssignSpritePagesA();
  AssignSpritePagesB();
  LightningFrames = 0;
  // -256 is the level at which BeginPlainScreenFrame reports a screen as ended. With FadeState
  // nonzero the next frame steps the fade before it tests the level.
  FadeLevel = -256;
  FadeStep = 8;
  FadeState = 1;
}

// Sets no FadeState and generates no Direct3D materials: EnterScreen does both once it has added
// its own pages behind these 17.
void InitOptionStuff() {
  DebugLog("InitOptionStuff\n");
  if (SBPP == 8) MakePaletteTables(OptionsPalette.data(), 0x11111);
  Course = COURSE_NONE;
  LoadTrack3("bin\\option\\option3.bin");
  MakeSceneObjectsStatic();

  if (UsesSoftwareRenderer()) {
    for (s32 page = 0; page < 17; ++page) LoadTPageRAW(page, OptionPages[page]);
  } else {
    D3D_DestroyAllTextures();
    for (s32 page = 0; page < 17; ++page) {
      // With PCVRAM at 4 the loop loads just pages 13 to 16, and pages 0 to 12 stay empty after
      // the destroy above. The software branch has no such case.
      if (PCVRAM == 4 && page < CoursePreviewPages) continue;
      D3D_LoadTPageRGB(page, OptionPages[page]);
    }
  }

  TPageRole[TPSLOT_PLAYER0] = 14;
  TPageRole[TPSLOT_PLAYER1] = 15;
  TPageRole[TPSLOT_ICONS] = 16;
  // The first page after the scene's 0 to 16, so a screen's background lands on 17 and its
  // pictures on 18 and 19.
  TPageRole[TPSLOT_MENU] = 17;
  TPageRole[TPSLOT_SCENERY] = 8;

  AssignSpritePagesA();
  AssignSpritePagesB();
  AssignCharacterPolygonPages();

  ScreenTrack = -1;
  LightningFrames = 0;

  LoadCharacterGouraudTables();
  TintCharacterGouraudTables(0, 0, 0);
  TintTrackGourauds(96, 96, 96);
  FadeStep = 12;
}

}  // namespace tarvex
