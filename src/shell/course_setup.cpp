/*
 * Loads what a course needs for a race, from one table row and one set of file names, for either
 * renderer. SetUpCourse first writes the page numbers into TPageRole; the icon pictures and the
 * gradient strip then find their pages through that table. The sky loaders are reached through
 * pointers in the row and call SetParallaxLightSource, so the course light is read for tinting
 * only after them. The gradient builders look up the effects page themselves, draw random corner
 * colours and blend them into the page, each in its own pixel format. An unknown course number
 * changes nothing.
 */
#include "shell/course_setup.h"

#include <string>

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/lighting_tints.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "assets/course_light.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "base/tables.h"
#include "softrender/sprite_pages.h"

namespace tarvex {

namespace {

// The file is fixed, so Weather and TimeOfDay have no say here, unlike in LoadSoftwareSky.
// ParallaxWidth and ParallaxHeight must be set before the call.
void PXL_LoadEmeraldParallax() {
  PXL_LoadAndScaleParallax(EmeraldSkyFile, ParallaxWidth, ParallaxHeight);
  SetParallaxLightSource();
}

void D3D_LoadEmeraldParallax() {
  D3D_LoadAndScaleParallax(EmeraldSkyFile);
  SetParallaxLightSource();
}

// Each value is the float nearest to the decimal written.
const CourseSetupRecord CourseSetups[CourseCount] = {
    {"InitIsland", {7, 8, 4, 9, 10, 11, 11, 5, 13, 13}, 13, 15, true, true,
     {-476.8025f, 543.5865f, 631.40845f, -564.62445f}, 25.0f, 12623, 85, true,
     PXL_LoadIslandParallax, D3D_LoadIslandParallax},
    {"InitCity", {11, 12, 5, 10, 13, 14, 14, 4, 15, 15}, 15, 17, true, true,
     {-476.8025f, 543.4885f, 631.40845f, -564.7224f}, 25.0f, -1, 0, true,
     PXL_LoadCityParallax, D3D_LoadCityParallax},
    {"InitFactory", {9, 10, 4, 11, 12, 13, 13, 7, 15, 15}, 15, 17, true, true,
     {-450.8096f, 424.0889f, 445.7539f, -472.4747f}, 25.0f, -1, 0, true,
     PXL_LoadFactoryParallax, D3D_LoadFactoryParallax},
    {"InitRuin", {10, 11, 5, 12, 13, 14, 14, 9, 15, 15}, 15, 17, true, true,
     {-366.7468f, 279.8381f, 192.39217f, -279.3009f}, 30.0f, -1, 0, true,
     PXL_LoadRuinParallax, D3D_LoadRuinParallax},
    {"InitEmerald", {7, 8, 9, 10, 11, 12, 12, 6, 13, 13}, 13, 13, false, false,
     {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, -1, 0, false,
     PXL_LoadEmeraldParallax, D3D_LoadEmeraldParallax},
};

// The pictures placed into the icon page: (file, width, height, x, y).
struct PlacedPicture {
  const char* name;
  s32 w, h, x, y;
};

constexpr s32 PaletteTablesAll = PALTABLES_INVERSE | PALTABLES_MIX | PALTABLES_ADD | PALTABLES_SUBTRACT |
                                 PALTABLES_SHADE;

// The two bases leave room for the sky's pages: with a sky count of 2, Island's bases 13 and 15
// give page 15 for the playfield and 17 for TPSLOT_FREE.
void SetPageRoles(const CourseSetupRecord& setup) {
  for (int i = 0; i < 10; ++i) TPageRole[TPSLOT_EFFECTS + i] = setup.roles[i];
  const s32 skyPages = TPageRole[PARALLAXTPAGENUM];
  TPageRole[TPSLOT_PLAYFIELD] = setup.playfieldBase + skyPages;
  TPageRole[TPSLOT_FREE] = setup.freeBase + skyPages;
}

void SetUpCourse(s32 course) {
  const CourseSetupRecord* setup = CourseSetup(course);
  const CourseFileNames* files = CourseFiles(course);
  if (setup == nullptr || files == nullptr) return;
  DebugLog("\n%s\n\n", setup->name);
  SetPageRoles(*setup);

  const bool snow = setup->hasWeather && Weather == 2;
  // Falls back to the plain file where a page has no snow name, so a course lists snow names only
  // for pages that change.
  auto pageName = [&](int p) {
    const char* snowName = files->pages[p][1];
    return snow && snowName != nullptr ? snowName : files->pages[p][0];
  };
  const s32 iconPage = TPageRole[TPSLOT_ICONS];
  const int direct3D = UsesSoftwareRenderer() ? 0 : 1;
  PlacedPicture icons[3] = {
      {setup->hasWeather ? WeatherStripFiles[snow ? 1 : 0][direct3D] : nullptr, WeatherStripWidth,
       WeatherStripHeight, 224, 0},
      {files->miniMap, MiniMapWidth, MiniMapHeight, 128, 0},
      {files->emblem, EmblemWidth, EmblemHeight, 0, 0},
  };
  const char* tiles = setup->hasPlayfield ? files->playfield[snow ? 1 : 0] : nullptr;

  if (UsesSoftwareRenderer()) {
    // A replay shows in the palette of the race it replays.
    if (SBPP == 8 && PlayState != PLAY_REPLAY) MakePaletteTables(CoursePalette(course, snow), PaletteTablesAll);
    for (int p = 0; p < files->pageCount; ++p) LoadTPageRAW(p, pageName(p));
    void* icon = iconPage >= 0 && iconPage < TPageSlotCount ? TPageSlot[iconPage] : nullptr;
    for (const PlacedPicture& picture : icons) {
      if (picture.name != nullptr) PXL_LoadTextureIntoTPageRAW(picture.name, icon, picture.w, picture.h, picture.x, picture.y);
    }
    // Runs after the page loads, since a file loaded later into the effects page would cover the
    // strip.
    PXL_BuildGradientTPage();
    setup->softwareSky();
    if (tiles != nullptr) LoadPlayfieldTilesRGB(tiles);
  } else {
    D3D_DestroyAllTextures();
    for (int p = 0; p < files->pageCount; ++p) D3D_LoadTPageRGB(p, pageName(p));
    u8* icon = iconPage >= 0 && iconPage < TPageMax ? TPage[iconPage] : nullptr;
    for (const PlacedPicture& picture : icons) {
      if (picture.name != nullptr) D3D_LoadTextureIntoTPageRGB(picture.name, icon, picture.w, picture.h, picture.x, picture.y);
    }
    D3D_BuildGradientTPage();
    if (tiles != nullptr) D3D_LoadPlayfieldTilesRGB(tiles);
    setup->direct3DSky();
    D3D_ProcessTPageStates();
    D3DGenerateMaterials();
  }

  AssignSpritePagesA();
  if (setup->hasPlayfield) {
    LoadMap(files->tileMap);
    // Must follow LoadMap, which would otherwise overwrite the byte. Only Island has one: entry
    // 12623 becomes tile 85. The -1 of the other courses fails the range test.
    if (snow && setup->snowMapIndex >= 0 && setup->snowMapIndex < CourseMapSize) {
      CourseMap[setup->snowMapIndex] = setup->snowMapTile;
    }
    for (int i = 0; i < 4; ++i) PlayfieldBounds[i] = setup->playfieldBounds[i];
    PlayfieldScale = setup->playfieldScale;
  }
  LoadTrack3(files->geometry);
  UpdateObjectVertices();
  LoadTerrain(files->terrain);
  LoadAI(files->ai);

  // Loaded afresh on each set-up, so the tint below starts from untinted colours and not from the
  // last course's.
  LoadCharacterGouraudTables();
  const s32 r = setup->tintedByCourseLight ? CourseLight[0] : 0;
  const s32 g = setup->tintedByCourseLight ? CourseLight[1] : 0;
  const s32 b = setup->tintedByCourseLight ? CourseLight[2] : 0;
  TintCharacterGouraudTables(r, g, b);
  TintTrackGourauds(r, g, b);
}

void LoadSoftwareSky(s32 course) {
  PXL_LoadAndScaleParallax(SkyFileName(course, Weather, TimeOfDay).c_str(), ParallaxWidth, ParallaxHeight);
  SetParallaxLightSource();
}

void LoadDirect3DSky(s32 course) {
  D3D_LoadAndScaleParallax(SkyFileName(course, Weather, TimeOfDay).c_str());
  SetParallaxLightSource();
}

// The gradient strip: eight blocks of 16 x 16 texels across rows 240-255,
// each block shading between random corner colours. Channels are 16.16.
constexpr int GradientBlocks = 8;
// PaintGradient writes its divisors 16 and 15 as literals, so a change here needs both changed
// with it.
constexpr int GradientBlockSize = 16;
constexpr int GradientFirstRow = 240;

// Per block edge: top red, green, blue, bottom red, green, blue; entry 8
// repeats entry 0 so the strip wraps without a seam.
struct GradientEdges {
  s32 channel[6][GradientBlocks + 1];
};

// Draws each channel of entries 0-7 in turn: rand() <= 16384 gives `high`,
// anything larger `low`. With avoidKey a top or bottom colour that came out
// as the pages' key (0, high, 0) takes blue `keyBlue`.
GradientEdges DrawGradientEdges(s32 high, s32 low, bool avoidKey, s32 keyBlue) {
  GradientEdges edges{};
  for (int k = 0; k < GradientBlocks; ++k) {
    // Six calls of rand() a block, 48 for the strip, with or without avoidKey, so both renderers
    // move the random sequence on by the same amount.
    for (auto& channel : edges.channel) channel[k] = rand() <= 16384 ? high : low;
    if (!avoidKey) continue;
    for (int side = 0; side < 2; ++side) {
      s32* c[3] = {&edges.channel[3 * side][k], &edges.channel[3 * side + 1][k], &edges.channel[3 * side + 2][k]};
      if (*c[0] == 0 && *c[1] == high && *c[2] == 0) *c[2] = keyBlue;
    }
  }
  // Copied after the key colour is replaced, so the closing edge has the corrected blue too.
  for (auto& channel : edges.channel) channel[GradientBlocks] = channel[0];
  return edges;
}

// Calls put(column, row, red, green, blue) with whole channel values for
// every texel of the strip.
template <class Put>
void PaintGradient(const GradientEdges& edges, Put put) {
  // Blends across first, then down: each column gets its top and bottom colour from the block's
  // two edges, and the 16 rows run between them.
  for (int k = 0; k < GradientBlocks; ++k) {
    for (int j = 0; j < GradientBlockSize; ++j) {
      s32 top[3], step[3];
      for (int c = 0; c < 3; ++c) {
        const s32* t = edges.channel[c];
        const s32* b = edges.channel[3 + c];
        // Divides by 16 since column 16 is column 0 of the next block: from 0 to 0xFFFD70 column
        // 15 holds 239 and the next block opens at 255.
        top[c] = t[k] + j * ((t[k + 1] - t[k]) / 16);
        const s32 bottom = b[k] + j * ((b[k + 1] - b[k]) / 16);
        // Divides by 15 so that row 15 lands on the bottom colour. Truncation leaves it at most 14
        // units of 1/65536 short and never past it: 0 to 0xFFFD70 steps by 1118437, and row 15
        // reaches 16776555, still 255 after the shift.
        step[c] = (bottom - top[c]) / 15;
      }
      for (int row = 0; row < GradientBlockSize; ++row) {
        put(GradientBlockSize * k + j, GradientFirstRow + row, (top[0] + row * step[0]) >> 16,
            (top[1] + row * step[1]) >> 16, (top[2] + row * step[2]) >> 16);
      }
    }
  }
}

}  // namespace

// Rows must stay in course-number order, since course 5 reads row 4.
const CourseSetupRecord* CourseSetup(s32 course) {
  return course >= COURSE_ISLAND && course <= CourseCount ? &CourseSetups[course - 1] : nullptr;
}

void InitIsland() { SetUpCourse(COURSE_ISLAND); }
void InitCity() { SetUpCourse(COURSE_CITY); }
void InitFactory() { SetUpCourse(COURSE_FACTORY); }
void InitRuin() { SetUpCourse(COURSE_RUIN); }
void InitEmerald() { SetUpCourse(COURSE_EMERALD); }

void InitCourse(s32 course) {
  switch (course) {
    case COURSE_ISLAND: return InitIsland();
    case COURSE_CITY: return InitCity();
    case COURSE_FACTORY: return InitFactory();
    case COURSE_RUIN: return InitRuin();
    case COURSE_EMERALD: return InitEmerald();
    default: return;
  }
}

// Each binds one course to the shared loader, giving the argument-free functions that CourseSetups
// points to.
void PXL_LoadIslandParallax() { LoadSoftwareSky(COURSE_ISLAND); }
void PXL_LoadCityParallax() { LoadSoftwareSky(COURSE_CITY); }
void PXL_LoadFactoryParallax() { LoadSoftwareSky(COURSE_FACTORY); }
void PXL_LoadRuinParallax() { LoadSoftwareSky(COURSE_RUIN); }
void D3D_LoadIslandParallax() { LoadDirect3DSky(COURSE_ISLAND); }
void D3D_LoadCityParallax() { LoadDirect3DSky(COURSE_CITY); }
void D3D_LoadFactoryParallax() { LoadDirect3DSky(COURSE_FACTORY); }
void D3D_LoadRuinParallax() { LoadDirect3DSky(COURSE_RUIN); }

void PXL_BuildGradientTPage() {
  const s32 page = TPageRole[TPSLOT_EFFECTS];
  // A page number outside the slot table counts as no page: no strip is painted and no random
  // numbers are drawn.
  void* pixels = page >= 0 && page < TPageSlotCount ? TPageSlot[page] : nullptr;
  if (pixels == nullptr) return;
  // 31.5 and 0.5: the whole numbers 31 and 0, rounded halfway.
  const GradientEdges edges = DrawGradientEdges(0x1F8000, 0x8000, false, 0);
  PaintGradient(edges, [&](int column, int row, s32 r, s32 g, s32 b) {
    const int at = row * TPageWidth + column;
    if (SBPP == 15) {
      static_cast<u16*>(pixels)[at] = static_cast<u16>(r << 10 | g << 5 | b);
    } else if (SBPP == 16) {
      // Green is still five bits, set in the upper bits of the six-bit field: (31, 31, 31) packs
      // to 0xFFDF.
      static_cast<u16*>(pixels)[at] = static_cast<u16>(r << 11 | g << 6 | b);
    } else if (SBPP == 8 && InverseColourMap != nullptr) {
      // The map is indexed by a 5-5-5 colour, so it must hold 32768 entries. At 8 bits without a
      // map the page is left as it was.
      static_cast<u8*>(pixels)[at] = InverseColourMap[r << 10 | g << 5 | b];
    }
  });
}

void D3D_BuildGradientTPage() {
  const s32 page = TPageRole[TPSLOT_EFFECTS];
  u8* rgb = page >= 0 && page < TPageMax ? TPage[page] : nullptr;
  if (rgb == nullptr) return;
  // 255.99 and 31.99 in 16.16.
  constexpr s32 Full = 0xFFFD70;
  // A pure green corner becomes (0, 255, 31) and no longer equals the key.
  constexpr s32 KeyBlue = 0x1FFD70;
  const GradientEdges edges = DrawGradientEdges(Full, 0, true, KeyBlue);
  PaintGradient(edges, [&](int column, int row, s32 r, s32 g, s32 b) {
    u8* texel = rgb + (row * TPageWidth + column) * 3;
    texel[0] = static_cast<u8>(r);
    texel[1] = static_cast<u8>(g);
    texel[2] = static_cast<u8>(b);
  });
}

}  // namespace tarvex
