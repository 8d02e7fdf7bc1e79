// The course set-ups: page roles, playfield rectangles, the island's snow
// tile, the emerald course's differences, sky names, the course light, the
// built-in palettes, the gradient strips, the item model's page and the
// rainbow.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "assets/course_start_fixture.h"
#include "assets/sky_rainbow.h"
#include "raster/palette.h"
#include "shell/course_setup.h"
#include "base/tables.h"
#include "support/files.h"
#include "support/log_lines.h"
#include "support/palette_globals.h"

namespace tarvex {
namespace {

using testing::CourseStartTest;
using testing::InOrder;
using testing::WriteGameFile;

class CourseSetupTest : public CourseStartTest {
 protected:
  void SetUpCourse(s32 course, s32 weather = 0, s32 time = 1, s32 renderMode = RENDER_SOFT) {
    Course = course;
    Weather = weather;
    TimeOfDay = time;
    RenderMode = renderMode;
    ClearTrace();
    InitCourse(course);
  }
  bool Opened(const std::string& name) const {
    const std::vector<std::string> reads = Reads();
    return std::find(reads.begin(), reads.end(), name) != reads.end();
  }
};

const s32 Renderers[2] = {RENDER_SOFT, RENDER_D3D};

// --- roles, rectangles and tile map --------------------------------------------

TEST_F(CourseSetupTest, PageRolesOfEachCourse) {
  // Slots 32 to 44; slot 42, the sky's page count, is the start-up's.
  struct Case {
    s32 course, skyPages;
    s32 roles[13];
  };
  const Case cases[] = {
      {1, 4, {7, 8, 4, 9, 10, 11, 11, 5, 13, 13, 4, 17, 19}},
      {2, 4, {11, 12, 5, 10, 13, 14, 14, 4, 15, 15, 4, 19, 21}},
      {3, 4, {9, 10, 4, 11, 12, 13, 13, 7, 15, 15, 4, 19, 21}},
      {4, 4, {10, 11, 5, 12, 13, 14, 14, 9, 15, 15, 4, 19, 21}},
      {5, 4, {7, 8, 9, 10, 11, 12, 12, 6, 13, 13, 4, 17, 17}},
      {1, 1, {7, 8, 4, 9, 10, 11, 11, 5, 13, 13, 1, 14, 16}},
      {5, 1, {7, 8, 9, 10, 11, 12, 12, 6, 13, 13, 1, 14, 14}},
  };
  for (s32 renderMode : Renderers) {
    for (const Case& c : cases) {
      SCOPED_TRACE("course " + std::to_string(c.course) + " sky pages " + std::to_string(c.skyPages) + " mode " +
                   std::to_string(renderMode));
      for (int slot = TPSLOT_EFFECTS; slot <= TPSLOT_FREE; ++slot) TPageRole[slot] = -9;
      TPageRole[PARALLAXTPAGENUM] = c.skyPages;
      SetUpCourse(c.course, 0, 1, renderMode);
      for (int k = 0; k < 13; ++k) EXPECT_EQ(TPageRole[TPSLOT_EFFECTS + k], c.roles[k]) << "slot " << 32 + k;
    }
  }
}

TEST_F(CourseSetupTest, PlayfieldRectangleOfEachCourseAndTheEmeraldKeepsThePrevious) {
  struct Case {
    s32 course;
    float bounds[4];
    float scale;
  };
  const Case cases[] = {
      {1, {-476.8025f, 543.5865f, 631.40845f, -564.62445f}, 25.0f},
      {2, {-476.8025f, 543.4885f, 631.40845f, -564.7224f}, 25.0f},
      {3, {-450.8096f, 424.0889f, 445.7539f, -472.4747f}, 25.0f},
      {4, {-366.7468f, 279.8381f, 192.39217f, -279.3009f}, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    SetUpCourse(c.course);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PlayfieldBounds[i], c.bounds[i]) << i;
    EXPECT_EQ(PlayfieldScale, c.scale);
  }
  // The emerald course after the ruin: the ruin's rectangle and map stay.
  for (std::size_t i = 0; i < CourseMapSize; ++i) CourseMap[i] = static_cast<u8>(i % 120);
  for (s32 renderMode : Renderers) {
    SetUpCourse(5, 2, 1, renderMode);
    EXPECT_EQ(PlayfieldBounds[0], -366.7468f);
    EXPECT_EQ(PlayfieldBounds[3], -279.3009f);
    EXPECT_EQ(PlayfieldScale, 30.0f);
    for (std::size_t i = 0; i < CourseMapSize; ++i) ASSERT_EQ(CourseMap[i], i % 120) << i;
  }
}

TEST_F(CourseSetupTest, EmeraldLoadsNoWeatherStripTilesOrMapAndNoSnow) {
  // One model vertex whose gouraud file is missing, so its colours stay as
  // set here for the tint to move.
  kept_.KeepAll(CharacterModels, ModelGouraud, MODELVERTEXCOUNT);
  for (CharacterModel& m : CharacterModels) m = CharacterModel{};
  CharacterModels[0].vertexCount = 1;
  MODELVERTEXCOUNT = 1;
  CourseLight[0] = CourseLight[1] = CourseLight[2] = 200;
  for (s32 renderMode : Renderers) {
    SCOPED_TRACE(renderMode);
    for (s32 i = 0; i < GouraudDirections; ++i) ModelGouraud[i] = {100 * 8192, 100 * 8192, 100 * 8192};
    SetUpCourse(5, 2, 3, renderMode);
    for (const std::string& read : Reads()) {
      EXPECT_EQ(read.find("plop"), std::string::npos) << read;
      EXPECT_EQ(read.find("flake"), std::string::npos) << read;
      EXPECT_EQ(read.find(".ply"), std::string::npos) << read;
      EXPECT_EQ(read.find(".map"), std::string::npos) << read;
      EXPECT_EQ(read.find("snow"), std::string::npos) << read;
    }
    EXPECT_TRUE(Opened("emerald\\cas00.raw"));
    EXPECT_TRUE(Opened("emerald\\parallax\\_e.raw"));
    EXPECT_TRUE(Opened("emerald\\map_e.raw"));
    // Tinted with (0, 0, 0) whatever the course light: half a unit more (and
    // Direct3D's lift of 96).
    EXPECT_TRUE(InOrder(testing::ReadLines("tarvex.log"), {"InitEmerald", "TintCharacterGouraudTables", "TintTrackGourauds"}));
    const s32 tinted = (renderMode == RENDER_D3D ? 196 : 100) * 8192 + 4096;
    for (s32 i = 0; i < GouraudDirections; ++i) {
      EXPECT_EQ(ModelGouraud[i].r, tinted) << i;
      EXPECT_EQ(ModelGouraud[i].b, tinted) << i;
    }
  }
}

TEST_F(CourseSetupTest, IslandInSnowSetsOneTileOfItsMap) {
  WriteGameFile("island\\island.map", std::vector<u8>(CourseMapSize, 3));
  WriteGameFile("city\\city.map", std::vector<u8>(CourseMapSize, 3));
  struct Case {
    s32 course, weather;
    u8 tile;
  };
  for (const Case& c : {Case{1, 2, 85}, Case{1, 0, 3}, Case{1, 1, 3}, Case{2, 2, 3}}) {
    SCOPED_TRACE(c.course * 10 + c.weather);
    SetUpCourse(c.course, c.weather);
    EXPECT_EQ(CourseMap[49 * 256 + 79], c.tile);
    EXPECT_EQ(CourseMap[12622], 3);
    EXPECT_EQ(CourseMap[12624], 3);
  }
}

TEST_F(CourseSetupTest, SnowPagesOnlyWhereTheCourseHasThem) {
  SetUpCourse(2, 2);
  const std::vector<std::string> reads = Reads();
  ASSERT_GE(reads.size(), 15u);
  EXPECT_EQ(reads[9], "island\\island02.raw");
  EXPECT_EQ(reads[8], "city\\snow\\cit_s_06.raw");
  EXPECT_EQ(reads[5], "general\\player00.raw");
  EXPECT_TRUE(Opened("general\\flake.raw"));
  EXPECT_TRUE(Opened("city\\snow\\city_s.ply"));
  EXPECT_TRUE(Opened("city\\city.map"));
}

TEST_F(CourseSetupTest, ItemModelTakesTheFirstCharacterPage) {
  for (s32 course = 1; course <= 5; ++course) {
    for (TrackPolygon& p : ItemModelPolygons) p.page = 0xEE;
    SetUpCourse(course);
    const s32 expected[5] = {4, 5, 4, 5, 9};
    for (const TrackPolygon& p : ItemModelPolygons) EXPECT_EQ(p.page, expected[course - 1]) << course;
  }
}

// --- palette ----------------------------------------------------------------------

TEST_F(CourseSetupTest, EightBitSetUpInstallsTheCoursePaletteExceptInAReplay) {
  struct Case {
    s32 sbpp, renderMode, playState;
    bool installed;
  };
  const Case cases[] = {{8, RENDER_SOFT, 0, true},  {8, RENDER_SOFT, 1, true}, {8, RENDER_SOFT, 2, false},
                        {16, RENDER_SOFT, 0, false}, {8, RENDER_D3D, 0, false}};
  const auto savedBase = std::to_array(BasePalette);
  const auto savedTables = std::to_array(ColourTables8);
  for (u8*& table : ColourTables8) table = nullptr;
  const u8* city = CoursePalette(3, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sbpp * 100 + c.renderMode * 10 + c.playState);
    SBPP = c.sbpp;
    PlayState = c.playState;
    BasePalette[1] = PALETTEENTRY{1, 2, 3, 0};
    SetUpCourse(3, 0, 1, c.renderMode);
    const PALETTEENTRY e = BasePalette[1];
    EXPECT_EQ(e.peRed == city[3] && e.peGreen == city[4] && e.peBlue == city[5], c.installed);
    // Every table built: the shade table of entry 1 at the neutral steps is
    // the map entry of its own colour.
    if (c.installed) {
      EXPECT_EQ(ColourTables8[0][1 * 512 + 3 * 64 + 3 * 8 + 3], NearestIndex8(e.peRed, e.peGreen, e.peBlue));
    }
  }
  std::free(InverseColourMap);
  InverseColourMap = nullptr;
  for (int k = 0; k < ColourTableCount; ++k) {
    std::free(ColourTables8[k]);
    ColourTables8[k] = savedTables[k];
  }
  std::copy(savedBase.begin(), savedBase.end(), BasePalette);
}

// The palette a set-up installs belongs with the pages it loads: each
// course palette is fitted to its scene's pictures, so the one installed in
// snow matches the snow pages more closely than the one installed in clear
// weather, and the other way round for the clear pages. The closeness is
// measured here by a plain nearest-colour search over entries 1 to 255.
TEST_F(CourseSetupTest, EightBitSetUpInSnowInstallsThePaletteOfTheSnowPages) {
  UseSampleTree();
  testing::PaletteGlobalsKeeper kept;
  SBPP = 8;
  PlayState = 0;
  struct Pages {
    s32 course;
    const char* clear[4];
    const char* snow[4];
  };
  const Pages courses[] = {
      {1,
       {"island\\island04.raw", "island\\island01.raw", "island\\island02.raw", "island\\island00.raw"},
       {"island\\snow\\isl_s_04.raw", "island\\snow\\isl_s_01.raw", "island\\snow\\isl_s_02.raw",
        "island\\snow\\isl_s_00.raw"}},
      {2,
       {"city\\city06.raw", "city\\city00.raw", "city\\city01.raw", "city\\city02.raw"},
       {"city\\snow\\cit_s_06.raw", "city\\snow\\cit_s_00.raw", "city\\snow\\cit_s_01.raw",
        "city\\snow\\cit_s_02.raw"}},
      {3,
       {"factory\\fact00.raw", "factory\\fact01.raw", "factory\\fact02.raw", "factory\\fact03.raw"},
       {"factory\\snow\\fac_s_00.raw", "factory\\snow\\fac_s_01.raw", "factory\\snow\\fac_s_02.raw",
        "factory\\snow\\fac_s_03.raw"}},
      {4,
       {"ruin\\ruin00.raw", "ruin\\ruin01.raw", "ruin\\ruin02.raw", "ruin\\ruin03.raw"},
       {"ruin\\snow\\rui_s_00.raw", "ruin\\snow\\rui_s_01.raw", "ruin\\snow\\rui_s_02.raw",
        "ruin\\snow\\rui_s_03.raw"}},
  };
  // Sum over a sample of the pictures' texels (the key green left out) of
  // the squared distance to the nearest palette colour.
  auto misfit = [](const std::array<PALETTEENTRY, 256>& palette, const char* const (&files)[4]) {
    double sum = 0;
    for (const char* file : files) {
      const std::vector<u8> rgb = testing::ReadFileBytes(testing::SampleTree::PathOf(file));
      EXPECT_EQ(rgb.size(), 3u * 65536) << file;
      for (std::size_t i = 0; i + 2 < rgb.size(); i += 3 * 23) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (r == 0 && g == 255 && b == 0) continue;
        int best = 1 << 30;
        for (int k = 1; k < 256; ++k) {
          const int dr = palette[k].peRed - r, dg = palette[k].peGreen - g, db = palette[k].peBlue - b;
          best = std::min(best, dr * dr + dg * dg + db * db);
        }
        sum += best;
      }
    }
    return sum;
  };
  for (const Pages& c : courses) {
    SCOPED_TRACE(c.course);
    SetUpCourse(c.course, 0);
    const auto clear = std::to_array(BasePalette);
    SetUpCourse(c.course, 2);
    const auto snow = std::to_array(BasePalette);
    EXPECT_LT(misfit(snow, c.snow), misfit(clear, c.snow));
    EXPECT_LT(misfit(clear, c.clear), misfit(snow, c.clear));
    // Rain is no snow.
    SetUpCourse(c.course, 1);
    EXPECT_EQ(std::memcmp(BasePalette, clear.data(), sizeof BasePalette), 0);
  }
  // The emerald course has one palette for every weather.
  SetUpCourse(5, 0);
  const auto emerald = std::to_array(BasePalette);
  SetUpCourse(5, 2);
  EXPECT_EQ(std::memcmp(BasePalette, emerald.data(), sizeof BasePalette), 0);
}

TEST(CoursePalettes, NineDistinctPalettesWithBlackFirst) {
  std::vector<const u8*> distinct;
  for (s32 course = 1; course <= 5; ++course) {
    for (bool snow : {false, true}) {
      const u8* palette = CoursePalette(course, snow);
      ASSERT_NE(palette, nullptr);
      EXPECT_EQ(palette[0] | palette[1] | palette[2], 0);
      const bool seen = std::any_of(distinct.begin(), distinct.end(), [palette](const u8* other) {
        return std::memcmp(other, palette, CoursePaletteBytes) == 0;
      });
      if (!seen) distinct.push_back(palette);
    }
  }
  EXPECT_EQ(distinct.size(), 9u);
  EXPECT_EQ(CoursePalette(5, true), CoursePalette(5, false));
  EXPECT_EQ(CoursePalette(0, false), nullptr);
  EXPECT_EQ(CoursePalette(6, false), nullptr);
}

// --- skies and the course light -------------------------------------------------

TEST_F(CourseSetupTest, SkyLoadersReadTheirCoursesPictureForTheWeatherAndTime) {
  struct Case {
    void (*load)();
    s32 weather, time;
    const char* sky;
  };
  const Case cases[] = {
      {PXL_LoadCityParallax, 1, 3, "city\\parallax\\_c_r_n.raw"},
      {D3D_LoadCityParallax, 1, 3, "city\\parallax\\_c_r_n.raw"},
      {PXL_LoadFactoryParallax, 0, 1, "factory\\parallax\\_f.raw"},
      {D3D_LoadFactoryParallax, 0, 1, "factory\\parallax\\_f.raw"},
      {PXL_LoadIslandParallax, 2, 0, "island\\parallax\\_i_s_dd.raw"},
      {PXL_LoadIslandParallax, 2, 2, "island\\parallax\\_i_s_dd.raw"},
      {D3D_LoadRuinParallax, 0, 0, "ruin\\parallax\\_r_dd.raw"},
      {PXL_LoadRuinParallax, 2, 3, "ruin\\parallax\\_r_s_n.raw"},
      {D3D_LoadIslandParallax, 1, 2, "island\\parallax\\_i_r_dd.raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sky);
    Course = 1;
    Weather = c.weather;
    TimeOfDay = c.time;
    ParallaxWidth = 1664;
    ParallaxHeight = 128;
    ClearTrace();
    FirstLogMessage = 1;
    c.load();
    EXPECT_EQ(Reads(), std::vector<std::string>{c.sky});
    EXPECT_NE(Log().find("SetParallaxLightSource\n"), std::string::npos);
  }
}

TEST(CourseLight, ChosenByCourseWeatherAndTimeAndStretched) {
  struct Case {
    s32 course, weather, time;
    s32 sunX;
    s32 light[3];
  };
  const Case cases[] = {
      {1, 0, 1, 1576, {0, 67, 255}},    // (68, 117, 254)
      {1, 0, 0, 2644, {255, 138, 0}},   // dusk (238, 191, 135)
      {1, 0, 2, 2644, {255, 138, 0}},
      {2, 2, 3, 617, {0, 6, 255}},      // (6, 8, 83)
      {3, 0, 1, 1664, {0, 131, 255}},   // factory: row 3 (99, 179, 254)
      {4, 0, 1, 1607, {0, 144, 255}},   // ruin: row 2 (199, 224, 243)
      {2, 2, 1, 1804, {255, 0, 255}},    // (255, 251, 255)
      {5, 0, 1, 832, {255, 255, 255}},  // grey (128, 128, 128) becomes white
      {5, 2, 3, 832, {255, 255, 255}},
  };
  const s32 saved[3] = {Course, Weather, TimeOfDay};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course * 100 + c.weather * 10 + c.time);
    Course = c.course;
    Weather = c.weather;
    TimeOfDay = c.time;
    SetParallaxLightSource();
    EXPECT_EQ(LightSourceX, c.sunX);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(CourseLight[k], c.light[k]) << k;
  }
  Course = saved[0];
  Weather = saved[1];
  TimeOfDay = saved[2];
}

// --- the gradient strip --------------------------------------------------------------

// The 48 draws of the strip's corner colours from a seed, as 0/1 (1: the
// bright value); entry 8 wraps to entry 0.
struct Draws {
  int v[9][6];  // entry, then top r, g, b, bottom r, g, b
};

Draws DrawsOfSeed(u32 seed) {
  srand(seed);
  Draws d{};
  for (int k = 0; k < 8; ++k) {
    for (int a = 0; a < 6; ++a) d.v[k][a] = rand() <= 16384 ? 1 : 0;
  }
  for (int a = 0; a < 6; ++a) d.v[8][a] = d.v[0][a];
  return d;
}

// The 49th value of the seed's sequence: what follows the strip's draws.
s32 FortyNinthOf(u32 seed) {
  srand(seed);
  for (int i = 0; i < 48; ++i) rand();
  return rand();
}

class GradientTest : public CourseStartTest {};

TEST_F(GradientTest, SoftwareStripHasTheDrawnColoursAtTheBlockEdgesAndWraps) {
  for (s32 depth : {15, 16}) {
    SCOPED_TRACE(depth);
    SBPP = depth;
    std::vector<u16> page(65536, 0xABCD);
    TPageSlot[9] = page.data();
    TPageRole[TPSLOT_EFFECTS] = 9;
    const u32 seed = 4242;
    const Draws d = DrawsOfSeed(seed);
    srand(seed);
    PXL_BuildGradientTPage();
    const s32 next = rand();
    EXPECT_EQ(next, FortyNinthOf(seed));
    // 31.5 and 0.5 are whole 31 and 0.
    auto pack = [&](int r, int g, int b) {
      return static_cast<u16>(depth == 16 ? (r << 11 | g << 6 | b) : (r << 10 | g << 5 | b));
    };
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(page[240 * 256 + 16 * k], pack(31 * d.v[k][0], 31 * d.v[k][1], 31 * d.v[k][2])) << k;
      EXPECT_EQ(page[255 * 256 + 16 * k], pack(31 * d.v[k][3], 31 * d.v[k][4], 31 * d.v[k][5])) << k;
    }
    // The last column of block 7 heads toward entry 0's colour: 15 sixteenths
    // of the way from 0.5 to 31.5 is 29.5, whole 29.
    int top[3];
    for (int c = 0; c < 3; ++c) {
      const s32 from = d.v[7][c] ? 0x1F8000 : 0x8000, to = d.v[0][c] ? 0x1F8000 : 0x8000;
      top[c] = (from + 15 * ((to - from) / 16)) >> 16;
    }
    EXPECT_EQ(page[240 * 256 + 127], pack(top[0], top[1], top[2]));
    // Rows 240-255 of columns 0-127 only.
    for (int i = 0; i < 65536; ++i) {
      const bool strip = i >= 240 * 256 && i % 256 < 128;
      if (!strip) {
        ASSERT_EQ(page[i], 0xABCD) << i;
      }
    }
    TPageSlot[9] = nullptr;
  }
}

TEST_F(GradientTest, Direct3DStripAvoidsTheColourKey) {
  // A seed whose strip draws the key (0, bright, 0) on a top edge.
  u32 seed = 1;
  auto keyed = [](const Draws& d, int k, int side) {
    return d.v[k][3 * side] == 0 && d.v[k][3 * side + 1] == 1 && d.v[k][3 * side + 2] == 0;
  };
  for (;; ++seed) {
    const Draws d = DrawsOfSeed(seed);
    bool found = false;
    for (int k = 0; k < 8; ++k) found = found || keyed(d, k, 0);
    if (found) break;
  }
  const Draws d = DrawsOfSeed(seed);
  std::vector<u8> page(TPageRGBBytes, 0x5A);
  TPage[12] = page.data();
  TPageRole[TPSLOT_EFFECTS] = 12;
  srand(seed);
  D3D_BuildGradientTPage();
  const s32 next = rand();
  EXPECT_EQ(next, FortyNinthOf(seed));
  int keys = 0;
  for (int k = 0; k < 8; ++k) {
    for (int side = 0; side < 2; ++side) {
      const u8* texel = &page[((side == 0 ? 240 : 255) * 256 + 16 * k) * 3];
      if (keyed(d, k, side)) {
        ++keys;
        EXPECT_EQ(texel[0], 0);
        EXPECT_EQ(texel[1], 255);
        EXPECT_EQ(texel[2], 31) << k;
      } else {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(texel[c], d.v[k][3 * side + c] ? 255 : 0) << k << " " << side;
      }
    }
  }
  EXPECT_GT(keys, 0);
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::size_t texel = i / 3;
    const bool strip = texel >= 240 * 256 && texel % 256 < 128;
    if (!strip) {
      ASSERT_EQ(page[i], 0x5A) << i;
    }
  }
  TPage[12] = nullptr;
}

TEST_F(GradientTest, WithoutItsPageNothingIsDrawn) {
  TPageRole[TPSLOT_EFFECTS] = 9;
  TPageSlot[9] = nullptr;
  TPage[9] = nullptr;
  srand(77);
  const s32 first = rand();
  srand(77);
  PXL_BuildGradientTPage();
  D3D_BuildGradientTPage();
  EXPECT_EQ(rand(), first);
}

// --- the rainbow ---------------------------------------------------------------------

class RainbowTest : public CourseStartTest {
 protected:
  // A rainbow picture bright only in its first column.
  void WriteRainbow() {
    std::vector<u8> picture(256 * 256 * 3, 0);
    for (int y = 0; y < 256; ++y) {
      for (int c = 0; c < 3; ++c) picture[(y * 256) * 3 + c] = 255;
    }
    WriteGameFile("general\\rainbow.raw", picture);
  }
};

TEST_F(RainbowTest, SoftwareSkyGetsHalfTheRainbowOppositeTheSun) {
  WriteRainbow();
  SBPP = 16;
  Course = 1;  // sun at 2644: the rainbow centred on column 980
  const s32 w = 3328, h = 256;
  std::vector<u16> sky(static_cast<std::size_t>(w) * h, 0);
  PXL_AddRainbow(sky.data(), w, h);
  // The right half starts at 980 + 448 - 128 = 1300 with the picture's first
  // column; the left half is mirrored, so its last column (404 + 255) is
  // the picture's first. Half of white (31, 62, 31 in the 16-bit page form).
  const u16 half = 15 << 11 | 31 << 5 | 15;
  for (int y : {0, 100, 255}) {
    EXPECT_EQ(sky[y * w + 1300], half) << y;
    EXPECT_EQ(sky[y * w + 659], half) << y;
    EXPECT_EQ(sky[y * w + 1301], 0) << y;
    EXPECT_EQ(sky[y * w + 404], 0) << y;
  }
  std::size_t painted = 0;
  for (u16 p : sky) painted += p != 0;
  EXPECT_EQ(painted, 2u * h);
}

TEST_F(RainbowTest, Direct3DStripWrapsAndSaturates) {
  WriteRainbow();
  Course = 4;  // ruin, row 2: sun 1662; centre (1662 + 1664) % 3328 = 3326
  const s32 w = 1664, h = 128;
  std::vector<u8> strip(static_cast<std::size_t>(w) * h * 3, 200);
  D3D_AddRainbow(strip.data(), w, h);
  // Centre 3326 * 1664 / 3328 = 1663; right half from 1663 + 224 - 64 = 1823,
  // wrapping to column 159; the left half's last column 1663 - 288 + 127.
  auto at = [&](int x, int y) { return strip[(static_cast<std::size_t>(y) * w + x) * 3]; };
  EXPECT_EQ(at(159, 0), 255);
  EXPECT_EQ(at(1375 + 127, 127), 255);
  EXPECT_EQ(at(160, 0), 200);
  EXPECT_EQ(at(1375, 0), 200);
}

// The rainbow laid pixel by pixel: the centre opposite the sun scaled to the
// width, each half an H x H square whose column x is (start + x) mod W, the
// source stepping 0xFFFFFF / (H - 1) both ways (the left half's columns
// running down). paint(sky pixel, rainbow pixel) for each, in order.
template <class Paint>
void LayRainbowByHand(s64 sunX, s64 w, s64 h, Paint paint) {
  const s64 centre = (sunX + 1664) % 3328 * w / 3328;
  const s64 half = w * 448 / 3328;
  const s64 step = 0xFFFFFF / (h - 1);
  for (const bool mirrored : {false, true}) {
    const s64 start = mirrored ? centre - half - h / 2 : centre + half - h / 2;
    for (s64 y = 0; y < h; ++y) {
      for (s64 x = 0; x < h; ++x) {
        const s64 column = ((start + x) % w + w) % w;
        const s64 source = ((mirrored ? 0xFFFFFF - x * step : x * step) >> 16) + ((y * step) >> 16) * 256;
        paint(static_cast<std::size_t>(y * w + column), static_cast<std::size_t>(source));
      }
    }
  }
}

// Entry 0 of each course's row of the course light table: its sun.
struct RainbowSun {
  s32 course;
  s64 x;
};
constexpr RainbowSun kRainbowSuns[] = {{1, 2644}, {2, 400}, {3, 2104}, {4, 1662}, {5, 832}};

// Sizes whose squares wrap round the picture once or many times (widths
// below, at and above the height), from starts left and right of column 0,
// and the sizes the game draws.
std::vector<std::pair<s32, s32>> RainbowSizes(s32 widths, std::initializer_list<s32> heights) {
  std::vector<std::pair<s32, s32>> sizes = {{1664, 128}, {3328, 256}, {1664, 2}, {3, 256}, {700, 227}};
  for (s32 w = 1; w <= widths; ++w) {
    for (s32 h : heights) sizes.emplace_back(w, h);
  }
  return sizes;
}

// A rainbow picture whose every pixel differs from its neighbours.
std::vector<u8> PatternedRainbow() {
  std::vector<u8> picture(256 * 256 * 3);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      for (int c = 0; c < 3; ++c) picture[(y * 256 + x) * 3 + c] = static_cast<u8>(x * 7 + y * 13 + c * 101);
    }
  }
  return picture;
}

// Half of each rainbow channel added, saturating at 255, on every course's
// sun and at every size.
TEST_F(RainbowTest, Direct3DStripMatchesTheRainbowLaidByHandAtEverySize) {
  const std::vector<u8> picture = PatternedRainbow();
  WriteGameFile("general\\rainbow.raw", picture);
  const auto sizes = RainbowSizes(72, {2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 32, 33, 40, 64, 65});
  for (const RainbowSun& sun : kRainbowSuns) {
    Course = sun.course;
    for (auto [w, h] : sizes) {
      std::vector<u8> strip(static_cast<std::size_t>(w) * h * 3);
      for (std::size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<u8>(i * 5 + 60);
      std::vector<u8> expected = strip;
      LayRainbowByHand(sun.x, w, h, [&](std::size_t at, std::size_t from) {
        for (int c = 0; c < 3; ++c) {
          u8& p = expected[at * 3 + c];
          p = static_cast<u8>(std::min(255, p + (picture[from * 3 + c] >> 1)));
        }
      });
      D3D_AddRainbow(strip.data(), w, h);
      ASSERT_TRUE(strip == expected) << "course " << sun.course << ", " << w << " x " << h;
    }
  }
}

// The same into the software sky at 16 bits (565: red and blue to 31, green
// to 63) and 15 bits (555: each to 31), the rainbow in the page form the
// picture loader gives it: five bits of each channel, green in the top five
// bits of the 16-bit green field.
TEST_F(RainbowTest, SoftwareSkyMatchesTheRainbowLaidByHandAtBothDepths) {
  const std::vector<u8> picture = PatternedRainbow();
  WriteGameFile("general\\rainbow.raw", picture);
  const auto sizes = RainbowSizes(40, {2, 3, 5, 8, 16, 17, 33, 64});
  struct Channel {
    int shift, bits;
  };
  for (const s32 depth : {16, 15}) {
    SBPP = depth;
    const Channel channels[3] = {{depth == 16 ? 11 : 10, 5}, {5, depth == 16 ? 6 : 5}, {0, 5}};
    for (const RainbowSun& sun : kRainbowSuns) {
      Course = sun.course;
      for (auto [w, h] : sizes) {
        std::vector<u16> sky(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < sky.size(); ++i) sky[i] = static_cast<u16>((i * 2654435761u >> 7) & (depth == 16 ? 0xFFFF : 0x7FFF));
        std::vector<u16> expected = sky;
        LayRainbowByHand(sun.x, w, h, [&](std::size_t at, std::size_t from) {
          const u8* rgb = &picture[from * 3];
          // The rainbow pixel's channels as the picture loader stores them.
          const int rainbow[3] = {rgb[0] >> 3, depth == 16 ? (rgb[1] >> 3) << 1 : rgb[1] >> 3, rgb[2] >> 3};
          int out = 0;
          for (int c = 0; c < 3; ++c) {
            const int top = (1 << channels[c].bits) - 1;
            const int sum = (expected[at] >> channels[c].shift & top) + (rainbow[c] >> 1);
            out |= std::min(top, sum) << channels[c].shift;
          }
          expected[at] = static_cast<u16>(out);
        });
        PXL_AddRainbow(sky.data(), w, h);
        ASSERT_TRUE(sky == expected) << depth << " bits, course " << sun.course << ", " << w << " x " << h;
      }
    }
  }
}

TEST_F(RainbowTest, WithoutThePictureNothingIsPainted) {
  SBPP = 15;
  Course = 2;
  std::vector<u16> sky(3328 * 256, 0x1234);
  PXL_AddRainbow(sky.data(), 3328, 256);
  for (u16 p : sky) ASSERT_EQ(p, 0x1234);
  std::vector<u8> strip(1664 * 128 * 3, 7);
  D3D_AddRainbow(strip.data(), 1664, 128);
  for (u8 b : strip) ASSERT_EQ(b, 7);
}

}  // namespace
}  // namespace tarvex
