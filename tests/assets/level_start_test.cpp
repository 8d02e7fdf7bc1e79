// The level start: the files each course opens, by weather, time of day and
// renderer, the order of the race-start steps around the course set-up, the
// race-start values, the terrain block of the course, the draw distance and
// its bands, the sky size, the playfield tile coordinates and the view reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "assets/course_start_fixture.h"
#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/lighting_tints.h"
#include "raster/sky_reflection.h"
#include "assets/tint_check.h"
#include "display/framework.h"
#include "frontend/screens.h"
#include "frontend/view_reset.h"
#include "race/effects/ambient_particles.h"
#include "race/effects/effect_cells.h"
#include "base/startup_state.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"
#include "shell/level_start.h"
#include "shell/level_start_steps.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/tables.h"
#include "shell/race_drawing.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

using testing::CourseStartTest;
using testing::FileMovedAside;
using testing::InOrder;
using testing::SampleTree;
using testing::WriteGameFile;

// --- the files of each course, written out from the course tables -----------

struct CourseFileList {
  // Empty strings rather than null mark what a course lacks, because ExpectedReads builds a
  // std::string from the playfield fields and looks at the first character of tileMap; a null in
  // either would be undefined behaviour.
  const char* folder;
  char skyLetter;
  // A page's file, and after a '|' its snow variant.
  std::vector<std::string> pages;
  const char* miniMap;
  const char* emblem;
  const char* playfield;      // "" on the emerald course
  const char* playfieldSnow;
  const char* tileMap;        // "" on the emerald course
  const char* geometry;
  const char* terrain;
  const char* ai;
};

// Indexed by course number minus one. The order inside pages is the order in which the level start
// must read them, so an entry cannot be moved without failing the list tests. The emblem numbers
// do not follow the course numbers: course 3 has no4.raw and course 4 has no3.raw. City lists
// city06.raw twice, as page 0 and page 8, and both reads are expected.
const CourseFileList Courses[5] = {
    {"island", 'i',
     {"island\\island04.raw|island\\snow\\isl_s_04.raw", "island\\island01.raw|island\\snow\\isl_s_01.raw",
      "island\\island02.raw|island\\snow\\isl_s_02.raw", "island\\island00.raw|island\\snow\\isl_s_00.raw",
      "general\\player00.raw", "island\\island03.raw|island\\snow\\isl_s_03.raw",
      "island\\island05.raw|island\\snow\\isl_s_05.raw", "general\\misc00.raw", "general\\misc01.raw",
      "general\\player01.raw", "general\\icon00.raw", "general\\icon01.raw", "island\\island06.raw"},
     "island\\map_i.raw", "bin\\emap\\no1.raw", "island\\island.ply", "island\\snow\\island_s.ply",
     "island\\island.map", "island\\island_e.bin", "bin\\extras\\island.ter", "ai\\aistuffi.bin"},
    {"city", 'c',
     {"city\\city06.raw|city\\snow\\cit_s_06.raw", "city\\city00.raw|city\\snow\\cit_s_00.raw",
      "city\\city01.raw|city\\snow\\cit_s_01.raw", "city\\city02.raw|city\\snow\\cit_s_02.raw",
      "island\\island03.raw|island\\snow\\isl_s_03.raw", "general\\player00.raw",
      "island\\island05.raw|island\\snow\\isl_s_05.raw", "city\\city03.raw|city\\snow\\cit_s_03.raw",
      "city\\city06.raw|city\\snow\\cit_s_06.raw", "island\\island02.raw", "general\\player01.raw",
      "general\\misc00.raw", "general\\misc01.raw", "general\\icon00.raw", "general\\icon01.raw"},
     "city\\map_c.raw", "bin\\emap\\no2.raw", "city\\city.ply", "city\\snow\\city_s.ply", "city\\city.map",
     "city\\city_b.bin", "bin\\extras\\city.ter", "ai\\aistuffc.bin"},
    {"factory", 'f',
     {"factory\\fact00.raw|factory\\snow\\fac_s_00.raw", "factory\\fact01.raw|factory\\snow\\fac_s_01.raw",
      "factory\\fact02.raw|factory\\snow\\fac_s_02.raw", "factory\\fact03.raw|factory\\snow\\fac_s_03.raw",
      "general\\player00.raw", "island\\island02.raw", "city\\city03.raw|city\\snow\\cit_s_03.raw",
      "island\\island03.raw|island\\snow\\isl_s_03.raw", "island\\island05.raw|island\\snow\\isl_s_05.raw",
      "general\\misc00.raw", "general\\misc01.raw", "general\\player01.raw", "general\\icon00.raw",
      "general\\icon01.raw", "factory\\fact04.raw"},
     "factory\\map_f.raw", "bin\\emap\\no4.raw", "factory\\factory.ply", "factory\\snow\\factry_s.ply",
     "factory\\factory.map", "factory\\factry_e.bin", "bin\\extras\\factory.ter", "ai\\aistufff.bin"},
    {"ruin", 'r',
     {"ruin\\ruin00.raw|ruin\\snow\\rui_s_00.raw", "ruin\\ruin01.raw|ruin\\snow\\rui_s_01.raw",
      "ruin\\ruin02.raw|ruin\\snow\\rui_s_02.raw", "ruin\\ruin03.raw|ruin\\snow\\rui_s_03.raw",
      "ruin\\ruin04.raw", "general\\player00.raw", "island\\island05.raw|island\\snow\\isl_s_05.raw",
      "island\\island02.raw", "city\\city03.raw|city\\snow\\cit_s_03.raw",
      "island\\island03.raw|island\\snow\\isl_s_03.raw", "general\\misc00.raw", "general\\misc01.raw",
      "general\\player01.raw", "general\\icon00.raw", "general\\icon01.raw"},
     "ruin\\map_r.raw", "bin\\emap\\no3.raw", "ruin\\ruin.ply", "ruin\\snow\\ruin_s.ply", "ruin\\ruin.map",
     "ruin\\ruin_d.bin", "bin\\extras\\ruin.ter", "ai\\aistuffr.bin"},
    {"emerald", 'e',
     {"emerald\\cas00.raw", "emerald\\cas01.raw", "island\\island05.raw", "emerald\\cas02.raw",
      "island\\island02.raw", "city\\city03.raw", "island\\island03.raw", "general\\misc00.raw",
      "general\\misc01.raw", "general\\player00.raw", "general\\player01.raw", "general\\icon00.raw",
      "general\\icon01.raw"},
     "emerald\\map_e.raw", "bin\\emap\\no5.raw", "", "", "", "emerald\\emrald_b.bin", "bin\\extras\\emerald.ter",
     "ai\\aistuffe.bin"},
};

const char* const GouraudFiles[10] = {
    "bin\\objects\\brisko\\brisko_h.grd", "bin\\objects\\fenwy\\fenwy_h.grd", "bin\\objects\\grubbin\\grubb_h.grd",
    "bin\\objects\\lorra\\lorra_h3.grd",  "bin\\objects\\drumvald\\drumvald.grd", "bin\\objects\\mbrisko\\mbrisko.grd",
    "bin\\objects\\dfenwy\\dfenwy.grd",   "bin\\objects\\mgrubb\\mgrubb.grd",   "bin\\objects\\mdrumv\\mdrumv.grd",
    "bin\\objects\\sbrisko\\sbrisko.grd"};

// On a driver with little video memory Direct3D reads these from their
// 256-colour twins.
const std::vector<std::pair<std::string, std::string>> LowMemoryTwins = {
    {"general\\player00.raw", "general\\player00.256"}, {"general\\player01.raw", "general\\player01.256"},
    {"general\\misc01.raw", "general\\misc01.256"},     {"island\\island02.raw", "island\\island02.256"},
    {"island\\island03.raw", "island\\island03.256"},   {"island\\island04.raw", "island\\island04.256"},
    {"ruin\\ruin03.raw", "ruin\\ruin03.256"},           {"factory\\fact02.raw", "factory\\fact02.256"},
    {"emerald\\cas00.raw", "emerald\\cas00.256"}};

enum class Renderer { Software, Direct3D };

// One level start to try. The course runs from 1 to 5; weather 1 picks the rain names and 2 the
// snow names; time of day 1 is the sky without a suffix, 3 the night sky, and 0 and 2 share one
// sky.
struct Variant {
  int course;
  Renderer renderer;
  int weather;
  int timeOfDay;
  bool lowMemory = false;
};

// Rebuilds the sky name without calling SkyFileName, so the two can disagree. City (letter c) in
// rain at time 3 gives city\parallax\_c + _r + _n + .raw; island in snow at time 0 ends in
// _i_s_dd.raw. The emerald course has a single sky and ignores both settings.
std::string SkyOf(const CourseFileList& c, int course, int weather, int timeOfDay) {
  if (course == 5) return "emerald\\parallax\\_e.raw";
  std::string name = std::string(c.folder) + "\\parallax\\_" + c.skyLetter;
  name += weather == 1 ? "_r" : weather == 2 ? "_s" : "";
  name += timeOfDay == 1 ? "" : timeOfDay == 3 ? "_n" : "_dd";
  return name + ".raw";
}

// Every file the level start of a variant reads, in order.
std::vector<std::string> ExpectedReads(const Variant& v) {
  const CourseFileList& c = Courses[v.course - 1];
  const bool direct3D = v.renderer == Renderer::Direct3D;
  // Emerald is never treated as snowy: its pages have no variant after a bar and its snow
  // playfield is empty.
  const bool snow = v.weather == 2 && v.course != 5;
  std::vector<std::string> out;
  for (const std::string& page : c.pages) {
    const std::size_t bar = page.find('|');
    // Without a bar, find returns npos and substr(0, npos) yields the whole entry, so a page with
    // no snow variant keeps its plain name in snow. For the first island page in snow, the part
    // after the bar, island\snow\isl_s_04.raw, is taken.
    std::string name = snow && bar != std::string::npos ? page.substr(bar + 1) : page.substr(0, bar);
    if (direct3D && v.lowMemory) {
      // Runs after the snow choice and compares whole names, so a snow page, which has no entry
      // among the twins, keeps its .raw file. A replaced name ends in .256 and matches no later
      // entry, so going on through the list changes nothing more.
      for (const auto& [raw, twin] : LowMemoryTwins) {
        if (name == raw) name = twin;
      }
    }
    out.push_back(name);
  }
  // Two choices make up this name: plop or flake by snow, and a trailing 2 for Direct3D, so snow
  // under Direct3D reads flake2.raw. Clear weather still reads plop.
  if (v.course != 5) out.push_back(std::string("general\\") + (snow ? "flake" : "plop") + (direct3D ? "2" : "") + ".raw");
  out.push_back(c.miniMap);
  out.push_back(c.emblem);
  const std::string sky = SkyOf(c, v.course, v.weather, v.timeOfDay);
  const bool rainbow = v.course != 5 && v.weather == 1 && v.timeOfDay == 1;
  const std::string playfield = snow ? c.playfieldSnow : c.playfield;
  // The renderers differ in order here: Direct3D reads the playfield before the sky, software
  // after it. City in clear weather at time 1 gives _c.raw then city.ply in software, and city.ply
  // then _c.raw in Direct3D.
  if (direct3D) {
    if (!playfield.empty()) out.push_back(playfield);
    out.push_back(sky);
    if (rainbow) out.push_back("general\\rainbow.raw");
  } else {
    out.push_back(sky);
    if (rainbow) out.push_back("general\\rainbow.raw");
    if (!playfield.empty()) out.push_back(playfield);
  }
  if (*c.tileMap != '\0') out.push_back(c.tileMap);
  out.push_back(c.geometry);
  out.push_back(c.terrain);
  out.push_back(c.ai);
  for (const char* grd : GouraudFiles) out.push_back(grd);
  return out;
}

std::string Describe(const Variant& v) {
  return "course " + std::to_string(v.course) + (v.renderer == Renderer::Direct3D ? " Direct3D" : " software") +
         " weather " + std::to_string(v.weather) + " time " + std::to_string(v.timeOfDay) +
         (v.lowMemory ? " low video memory" : "");
}

const char* const SetUpNames[5] = {"InitIsland", "InitCity", "InitFactory", "InitRuin", "InitEmerald"};

// The steps of a level start of one racer's view, with the draw distance of
// the fixture's step setting 2.
std::vector<std::string> ExpectedSteps(int course, Renderer renderer,
                                       const std::vector<std::string>& cameras = {"ResetCamera(0,0)"}) {
  // The set-up names are in course order, so course - 1 picks the one this course must call. The
  // cameras argument replaces the default single reset when several views or a network slot are in
  // play.
  std::vector<std::string> out = {"ResetRaceState", "SetParallaxSize", SetUpNames[course - 1], "InitCollisionPointers",
                                  "SetStartGrid"};
  // Each racer is reset with the character of its own number. A ghost's character comes in only
  // after these resets, so it does not show in these entries.
  for (int i = 0; i < 5; ++i) out.push_back("ResetRacer(" + std::to_string(i) + "," + std::to_string(i) + ")");
  out.push_back("InitRacerStates");
  out.insert(out.end(), cameras.begin(), cameras.end());
  for (const char* step : {"InitCourseObjects", "InitAmbientParticles", "InitRaceStartState", "SetDrawDistance(639)",
                           "AssignCharacterPolygonPages"}) {
    out.push_back(step);
  }
  // Expected on all five courses, emerald included, even though reloading the emerald sky leaves
  // no reflection ready: the list records that the step is called, not what it builds.
  if (renderer == Renderer::Software) out.push_back("PXL_BuildParallaxReflection");
  return out;
}

// Runs InitLevel with a table of steps that note their calls. SetUp saves globals and installs the
// table, Start sets the inputs and runs the level, and the inherited Reads, Steps, Events and Log
// then tell what happened. A test may call Start many times, since each call clears the trace
// first; leftovers that a test wants to see overwritten must be planted before Start.
class LevelStartTest : public CourseStartTest {
 protected:
  void SetUp() override {
    CourseStartTest::SetUp();
    kept_.KeepAll(FinishedCount);
    kept_.KeepAll(RaceEndReason);
    kept_.KeepAll(GoTimer);
    kept_.KeepAll(CyclePhase);
    kept_.KeepAll(FadeLevel);
    kept_.KeepAll(FadeState);
    kept_.KeepAll(FadeStep);
    kept_.KeepAll(RacePhase);
    kept_.KeepAll(TrackCamPoint);
    // Recording must be set before the table is, because the recording steps write through this
    // pointer. TearDown goes the other way and puts the game's table back before it clears the
    // pointer.
    Recording = this;
    LevelSteps = RecordingSteps();
  }
  void TearDown() override {
    LevelSteps = GameLevelStartSteps;
    Recording = nullptr;
    // The terrain block outlives a level start, so the empty terrain is put back for whichever
    // test runs next.
    InstallEmptyTerrain();
    CourseStartTest::TearDown();
  }

  // The ten character models of the sample tree, loaded for this test, so
  // the set-ups have gouraud tables to tint.
  void LoadModels() {
    kept_.KeepAll(CharacterModels, ModelLimbs, ModelVertices, ModelPolygons, ModelPolygonPage);
    kept_.KeepAll(ModelFrames, ModelGouraud, MODELCOUNT, MODELLIMBCOUNT, MODELVERTEXCOUNT);
    kept_.KeepAll(MODELPOLYGONCOUNT, MODELFRAMECOUNT);
    LoadCharacterModels();
    ASSERT_GT(MODELVERTEXCOUNT, 0);
  }

  // Sets the inputs of InitLevel, which are globals. Both low-memory values are written on each
  // call, so a variant with more memory does not inherit them from the one before it. Clearing the
  // trace last keeps reads made while preparing, such as loading the models, out of the lists
  // compared afterwards.
  void Start(const Variant& v) {
    Course = v.course;
    Weather = v.weather;
    TimeOfDay = v.timeOfDay;
    RenderMode = v.renderer == Renderer::Direct3D ? RENDER_D3D : RENDER_SOFT;
    PCVRAM = v.lowMemory ? 4 : 8;
    TPageRole[PARALLAXTPAGENUM] = v.lowMemory ? 1 : 4;
    ClearTrace();
    InitLevel();
  }

  // What the camera reset found when the cameras were reset, and what the
  // racers' starting states found of racer 1 (-1 until then).
  s32 cameraStateAtCameras = -1;
  // Start does not put these three back to -1. In a test that loops over cases they hold the
  // latest value noted, and with several views the last camera reset wins.
  s32 countdownAtCameras = -1;
  s32 racer1TypeAtRacerStates = -1;

 private:
  // Turns a step into one trace entry: a bare name when there are no numbers, otherwise the
  // numbers in brackets with commas and no spaces, as in ResetCamera(2,2) or SetDrawDistance(639).
  // The tests compare these strings exactly, so the format is part of their expectations.
  static void Note(const char* name, std::initializer_list<long> args = {}) {
    std::string entry = name;
    if (args.size() > 0) {
      entry += '(';
      for (const long* a = args.begin(); a != args.end(); ++a) {
        if (a != args.begin()) entry += ',';
        entry += std::to_string(*a);
      }
      entry += ')';
    }
    Recording->NoteStep(entry);
  }

  // A table whose every entry records its call in the trace, then runs the
  // game's own step, so the level start's effects are the game's and its
  // order is recorded. An entry left out here is null and fails the test.
  static LevelStartSteps RecordingSteps() {
    LevelStartSteps s{};
    // The note is made before the game's step runs, so the files a step opens come after its name
    // in the event list. The lambdas capture nothing and reach the running test through the static
    // Recording.
    s.ResetRaceState = [] {
      Note("ResetRaceState");
      GameLevelStartSteps.ResetRaceState();
    };
    s.SetParallaxSize = [] {
      Note("SetParallaxSize");
      GameLevelStartSteps.SetParallaxSize();
    };
    s.InitIsland = [] {
      Note("InitIsland");
      GameLevelStartSteps.InitIsland();
    };
    s.InitCity = [] {
      Note("InitCity");
      GameLevelStartSteps.InitCity();
    };
    s.InitFactory = [] {
      Note("InitFactory");
      GameLevelStartSteps.InitFactory();
    };
    s.InitRuin = [] {
      Note("InitRuin");
      GameLevelStartSteps.InitRuin();
    };
    s.InitEmerald = [] {
      Note("InitEmerald");
      GameLevelStartSteps.InitEmerald();
    };
    s.InitCollisionPointers = [] {
      Note("InitCollisionPointers");
      GameLevelStartSteps.InitCollisionPointers();
    };
    s.SetStartGrid = [] {
      Note("SetStartGrid");
      GameLevelStartSteps.SetStartGrid();
    };
    s.ResetRacer = [](Racer* racer, s32 character) {
      // Subtracting the array start turns the pointer into a racer number. This holds only while
      // the level start passes pointers into Players; the camera step below relies on the same for
      // ViewCameras.
      Note("ResetRacer", {racer - Players, character});
      GameLevelStartSteps.ResetRacer(racer, character);
    };
    s.InitRacerStates = [] {
      Note("InitRacerStates");
      // Taken before the game's step runs, so it shows what earlier steps left in racer 1, not
      // what this step makes of it.
      Recording->racer1TypeAtRacerStates = Players[1].type;
      GameLevelStartSteps.InitRacerStates();
    };
    s.ResetCamera = [](Racer* racer, ViewCamera* viewCamera) {
      Note("ResetCamera", {racer - Players, viewCamera - ViewCameras});
      // Read ahead of the reset itself, so nothing the camera reset might write can hide that the
      // level start set these values too late.
      Recording->cameraStateAtCameras = SharedCameraState;
      Recording->countdownAtCameras = RaceCountdown;
      GameLevelStartSteps.ResetCamera(racer, viewCamera);
    };
    s.InitCourseObjects = [] {
      Note("InitCourseObjects");
      GameLevelStartSteps.InitCourseObjects();
    };
    s.InitAmbientParticles = [] {
      Note("InitAmbientParticles");
      GameLevelStartSteps.InitAmbientParticles();
    };
    s.InitRaceStartState = [] {
      Note("InitRaceStartState");
      GameLevelStartSteps.InitRaceStartState();
    };
    s.SetDrawDistance = [](s32 distance) {
      Note("SetDrawDistance", {distance});
      GameLevelStartSteps.SetDrawDistance(distance);
    };
    s.AssignCharacterPolygonPages = [] {
      Note("AssignCharacterPolygonPages");
      GameLevelStartSteps.AssignCharacterPolygonPages();
    };
    s.PXL_BuildParallaxReflection = [] {
      Note("PXL_BuildParallaxReflection");
      GameLevelStartSteps.PXL_BuildParallaxReflection();
    };
    return s;
  }

  // Static, because a step without captures has no other way to find its test; null between tests.
  static LevelStartTest* Recording;
};

LevelStartTest* LevelStartTest::Recording = nullptr;

// --- the files -----------------------------------------------------------------

class LevelStartFilesTest : public LevelStartTest, public ::testing::WithParamInterface<Renderer> {};

// Sixty starts for each renderer: 5 courses by 3 weathers by 4 times of day. The lists are
// compared whole, so an extra read, a repeated one or a swapped pair fails as surely as a missing
// one.
TEST_P(LevelStartFilesTest, EachCourseWeatherAndTimeOfDayOpensItsListInOrder) {
  UseSampleTree();
  for (int course = 1; course <= 5; ++course) {
    for (int weather = 0; weather <= 2; ++weather) {
      for (int time = 0; time <= 3; ++time) {
        const Variant v{course, GetParam(), weather, time};
        SCOPED_TRACE(Describe(v));
        Start(v);
        EXPECT_EQ(Reads(), ExpectedReads(v));
        // The sample tree holds every file of the lists.
        EXPECT_EQ(MissingReads(), std::vector<std::string>{});
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, LevelStartFilesTest, ::testing::Values(Renderer::Software, Renderer::Direct3D),
                         [](const auto& info) { return info.param == Renderer::Software ? "Software" : "Direct3D"; });

// In snow the twins still apply to pages that have no snow variant. On city, island03 becomes
// isl_s_03.raw and stays as it is, while general\player00.raw is read as player00.256. One time of
// day is enough, as in these two weathers it changes only the sky.
TEST_F(LevelStartTest, LowVideoMemoryReadsTheTwinsButNeverForSnowPages) {
  UseSampleTree();
  for (int course = 1; course <= 5; ++course) {
    for (int weather : {0, 2}) {
      const Variant v{course, Renderer::Direct3D, weather, 1, true};
      SCOPED_TRACE(Describe(v));
      Start(v);
      EXPECT_EQ(Reads(), ExpectedReads(v));
    }
  }
}

TEST_F(LevelStartTest, CityAtNightInTheRainInSoftwareAtSixteenBits) {
  UseSampleTree();
  // The models come from the sample tree, so this follows it. It must also come before Start,
  // since the course set-up tints the tables that the models bring.
  LoadModels();
  Start({2, Renderer::Software, 1, 3});
  // The list is literal, so a mistake in ExpectedReads cannot hide here. Rain at night gives
  // _c_r_n.raw and, not being time 1, no rainbow file.
  const std::vector<std::string> expected = {
      "city\\city06.raw",      "city\\city00.raw",        "city\\city01.raw",      "city\\city02.raw",
      "island\\island03.raw",  "general\\player00.raw",   "island\\island05.raw",  "city\\city03.raw",
      "city\\city06.raw",      "island\\island02.raw",    "general\\player01.raw", "general\\misc00.raw",
      "general\\misc01.raw",   "general\\icon00.raw",     "general\\icon01.raw",   "general\\plop.raw",
      "city\\map_c.raw",       "bin\\emap\\no2.raw",      "city\\parallax\\_c_r_n.raw",
      "city\\city.ply",        "city\\city.map",          "city\\city_b.bin",      "bin\\extras\\city.ter",
      "ai\\aistuffc.bin",      "bin\\objects\\brisko\\brisko_h.grd", "bin\\objects\\fenwy\\fenwy_h.grd",
      "bin\\objects\\grubbin\\grubb_h.grd", "bin\\objects\\lorra\\lorra_h3.grd",
      "bin\\objects\\drumvald\\drumvald.grd", "bin\\objects\\mbrisko\\mbrisko.grd",
      "bin\\objects\\dfenwy\\dfenwy.grd", "bin\\objects\\mgrubb\\mgrubb.grd", "bin\\objects\\mdrumv\\mdrumv.grd",
      "bin\\objects\\sbrisko\\sbrisko.grd"};
  EXPECT_EQ(Reads(), expected);

  // The log: the set-up's name framed by blank lines, the fifteen pages,
  // and the course light of rain at night (108, 104, 124 stretched) on the
  // characters, then the track.
  const std::string log = Log();
  EXPECT_NE(log.find("\nInitCity\n\nLoadTPageRAW(0)\n"), std::string::npos) << log;
  std::vector<std::string> pages;
  for (int p = 0; p <= 14; ++p) pages.push_back("LoadTPageRAW(" + std::to_string(p) + ")");
  EXPECT_TRUE(InOrder(testing::ReadLines("tarvex.log"), pages));
  EXPECT_TRUE(InOrder(testing::ReadLines("tarvex.log"), {"InitCity", "TintCharacterGouraudTables", "TintTrackGourauds"}));
  EXPECT_TRUE(InOrder(Events(), {"InitCity", "InitCollisionPointers"}));
  // The stretch takes the smallest channel to 0 and the largest to 255. For 108, 104, 124 the span
  // is 20: the first becomes (108 - 104) * 255 / 20 = 51, the second 0 and the third 255.
  EXPECT_TRUE(testing::TintedBy(2, {51, 0, 255}, true));
}

// --- the order of the race-start steps ---------------------------------------

TEST_F(LevelStartTest, RaceStartStepsRunInOrderAroundTheCourseSetUp) {
  struct Case {
    Renderer renderer;
    std::vector<std::string> setUp;  // what the set-up calls among the reads
  };
  const Case cases[] = {
      {Renderer::Software, {"open factory\\fact00.raw", "open factory\\parallax\\_f.raw", "open factory\\factory.ply",
                            "open factory\\factry_e.bin"}},
      {Renderer::Direct3D, {"open factory\\fact00.raw", "open factory\\factory.ply", "open factory\\parallax\\_f.raw",
                            "open factory\\factry_e.bin"}},
  };
  // The set-up's light (0, 131, 255) on the character tables and the track.
  UseSampleTree();
  LoadModels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer == Renderer::Software ? "software" : "Direct3D");
    Start({3, c.renderer, 0, 1});
    // Every step once, in order, none left out.
    const std::vector<std::string> steps = ExpectedSteps(3, c.renderer);
    EXPECT_EQ(Steps(), steps);
    // The set-up's own work lies between its call and the terrain set-up.
    std::vector<std::string> wanted = {"ResetRaceState", "SetParallaxSize", "InitFactory"};
    wanted.insert(wanted.end(), c.setUp.begin(), c.setUp.end());
    // The first three steps are already in the list, ahead of the opens, so only the steps from
    // InitCollisionPointers on are added. The opens must therefore come after InitFactory and
    // before InitCollisionPointers.
    wanted.insert(wanted.end(), steps.begin() + 3, steps.end());
    // InOrder lets other entries lie between the wanted ones; the exact comparison of Steps above
    // is what rules out extra steps.
    EXPECT_TRUE(InOrder(Events(), wanted));
    EXPECT_TRUE(testing::TintedBy(3, {0, 131, 255}, true));
    // The reflection is the software renderer's alone, and the last step.
    if (c.renderer == Renderer::Software) {
      EXPECT_EQ(Steps().back(), "PXL_BuildParallaxReflection");
    } else {
      const std::vector<std::string> steps = Steps();
      EXPECT_EQ(std::count(steps.begin(), steps.end(), "PXL_BuildParallaxReflection"), 0);
    }
  }
}

// Neither asks for the sample tree nor looks at reads, as only the calls matter here. Over the ten
// starts the course may change nothing but the third entry, the name of its set-up.
TEST_F(LevelStartTest, EachCourseTakesTheSameStepsThroughItsOwnSetUp) {
  for (int course = 1; course <= 5; ++course) {
    for (Renderer renderer : {Renderer::Software, Renderer::Direct3D}) {
      const Variant v{course, renderer, 0, 1};
      SCOPED_TRACE(Describe(v));
      Start(v);
      EXPECT_EQ(Steps(), ExpectedSteps(course, renderer));
    }
  }
}

TEST_F(LevelStartTest, TheEffectsTakeTheCellsOfTheRendererThatDrawsThem) {
  kept_.Keep(EffectCells);
  kept_.Keep(AmbientParticles);
  kept_.Keep(d3d_alpha);
  // The emerald course's sparkles from u 0 on the software pages, 64 on the
  // Direct3D ones; the rain drop (192, 208) 32 x 32, or without alpha
  // blending on the Direct3D pages (224, 208) 32 x 16.
  struct Case {
    Renderer renderer;
    u8 sparkleU, dropU, dropV;
    s16 dropHeight;
  };
  for (const Case& c : {Case{Renderer::Software, 0, 192, 208, 32}, Case{Renderer::Direct3D, 64, 224, 208, 16}}) {
    SCOPED_TRACE(c.renderer == Renderer::Software ? "software" : "Direct3D");
    EffectCells = {{1, 2, 3, 4}, 5, 6, 7, 8, 9};  // nothing any renderer holds
    // With alpha blending off, Direct3D must take the drop that is 16 high; software must still
    // take the one that is 32 high at the same setting.
    d3d_alpha = 0;
    Start({5, c.renderer, 0, 1});
    EXPECT_EQ(AmbientParticles[0].baseU, c.sparkleU);
    EXPECT_EQ(EffectCells.rainDrop.u, c.dropU);
    EXPECT_EQ(EffectCells.rainDrop.v, c.dropV);
    EXPECT_EQ(EffectCells.rainDrop.height, c.dropHeight);
  }
}

// A local race resets one camera for each view, racer and camera sharing the number. In the
// network case there is one view, yet camera 2 is reset and camera 0 is left alone, because the
// player's slot picks it.
TEST_F(LevelStartTest, CamerasResetPerViewOrOnlyTheNetworkPlayersOwn) {
  struct Case {
    s32 views;
    u32 netGame;
    u16 slot;
    std::vector<std::string> cameras;
  };
  const Case cases[] = {
      {1, 0, 0, {"ResetCamera(0,0)"}},
      {3, 0, 0, {"ResetCamera(0,0)", "ResetCamera(1,1)", "ResetCamera(2,2)"}},
      {4, 0, 0, {"ResetCamera(0,0)", "ResetCamera(1,1)", "ResetCamera(2,2)", "ResetCamera(3,3)"}},
      {1, 1, 2, {"ResetCamera(2,2)"}},
  };
  kept_.KeepAll(ViewCameras);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.views);
    ViewCount = c.views;
    NetGame = c.netGame;
    PlayerSlot = c.slot;
    // A reset camera starts with the slowest lag in mode 0.
    for (ViewCamera& camera : ViewCameras) {
      // These two values stand for leftovers. A camera that is not reset keeps them, which the
      // loop at the end uses to tell the two kinds apart.
      camera.lag = 99;
      camera.mode = 2;
    }
    Start({5, Renderer::Software, 0, 1});
    std::vector<std::string> cameras;
    for (const std::string& call : Steps()) {
      if (call.rfind("ResetCamera", 0) == 0) cameras.push_back(call);
    }
    EXPECT_EQ(cameras, c.cameras);
    EXPECT_EQ(Steps(), ExpectedSteps(5, Renderer::Software, c.cameras));
    for (int v = 0; v < 4; ++v) {
      const bool reset = std::find(c.cameras.begin(), c.cameras.end(),
                                   "ResetCamera(" + std::to_string(v) + "," + std::to_string(v) + ")") != c.cameras.end();
      // The two sides must agree in both directions: with three views, cameras 0 to 2 must hold 16
      // and 0, and camera 3 must not.
      EXPECT_EQ(ViewCameras[v].lag == 16 && ViewCameras[v].mode == 0, reset) << v;
    }
  }
}

// --- the race-start values ---------------------------------------------------

TEST_F(LevelStartTest, SetsTheRaceStartValues) {
  struct Case {
    s32 gameMode, playState;
    s32 countdown, multiplayer;
  };
  // In these cases play state 0 gives the long countdown of 210 and states 1 and 2 give 80,
  // whatever the mode; only game mode 1 counts as multiplayer.
  for (const Case& c : {Case{0, 0, 210, 0}, Case{1, 0, 210, 1}, Case{0, 1, 80, 0}, Case{2, 2, 80, 0}}) {
    SCOPED_TRACE(c.gameMode * 10 + c.playState);
    GameMode = c.gameMode;
    PlayState = c.playState;
    // Leftovers are planted first. Globals start out as zero, so without them the zero checks
    // below could pass even if the level start did nothing.
    for (int i = 0; i < TrackPointMax; ++i) TrackPoints[i].respawnTimer = 40 + i;
    for (s32& life : GroundEffectLife) life = 9;
    GroundEffectCursor = 11;
    SharedCameraState = 3;
    for (auto& quad : PlayfieldQuad) {
      for (PlayfieldVertex& corner : quad) corner.u = corner.v = 7.0f;
    }
    Start({5, Renderer::Software, 0, 1});
    EXPECT_EQ(RaceCountdown, c.countdown);
    EXPECT_EQ(MultiplayerRace, c.multiplayer);
    EXPECT_EQ(SharedCameraState, 0);
    // The cameras are reset with the camera word cleared and the countdown
    // already set.
    EXPECT_EQ(cameraStateAtCameras, 0);
    EXPECT_EQ(countdownAtCameras, c.countdown);
    for (int i = 0; i < TrackPointMax; ++i) ASSERT_EQ(TrackPoints[i].respawnTimer, 0) << i;
    for (s32 life : GroundEffectLife) EXPECT_EQ(life, 0);
    EXPECT_EQ(GroundEffectCursor, 0);
    const float corners[4][2] = {{0.0001f, 0.0001f}, {0.4999f, 0.0001f}, {0.4999f, 0.4999f}, {0.0001f, 0.4999f}};
    for (auto& quad : PlayfieldQuad) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(quad[k].u, corners[k][0]);
        EXPECT_EQ(quad[k].v, corners[k][1]);
      }
    }
    // DrawDistanceStep 2 between the start-up limits 255 and 1023.
    EXPECT_EQ(DrawDistance, 639);
  }
}

TEST_F(LevelStartTest, RacersAndTheRaceStateStartAfresh) {
  struct Case {
    s32 gameMode, subMode, racePhase;
  };
  for (const Case& c : {Case{0, 0, 2}, Case{1, 0, 3}, Case{2, 0, 4}, Case{2, 2, 5}, Case{3, 0, 1}}) {
    SCOPED_TRACE(c.gameMode * 10 + c.subMode);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    // What the last race left.
    for (int i = 0; i < 5; ++i) {
      Racer& r = Players[i];
      // The type gets a proper value because it is what the racer must keep; the model index 9
      // must be brought back into line with it. Fields whose start value is 1 are cleared here,
      // and those that start at -1 are given other numbers, so that the level start has to write
      // them.
      r.type = static_cast<s16>(i);
      r.modelIndex = 9;
      r.lap = 3;
      r.checkpointFlag = 0;
      r.velX = r.velY = r.velZ = 500;
      r.rings = 40;
      r.progress = 12345;
      r.onGround = 0;
      r.animPrev = 4;
      r.pendingSound = 6;
    }
    FinishedCount = 3;
    RaceEndReason = 2;
    GoTimer = 9;
    CyclePhase[0] = CyclePhase[1] = CyclePhase[2] = 5;
    FadeLevel = 0;
    FadeState = 2;
    FadeStep = 0;
    RacePhase = 0;
    for (s32& point : TrackCamPoint) point = 17;

    Start({5, Renderer::Software, 0, 1});
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const Racer& r = Players[i];
      EXPECT_EQ(r.type, i);
      EXPECT_EQ(r.modelIndex, i);
      EXPECT_EQ(r.lap, 0);
      EXPECT_EQ(r.checkpointFlag, 1);
      EXPECT_EQ(r.velX, 0);
      EXPECT_EQ(r.velY, 0);
      EXPECT_EQ(r.velZ, 0);
      EXPECT_EQ(r.rings, 0);
      EXPECT_EQ(r.progress, 0u);
      EXPECT_EQ(r.onGround, 1);
      EXPECT_EQ(r.animPrev, -1);
      EXPECT_EQ(r.pendingSound, -1);
    }
    EXPECT_EQ(FinishedCount, 0);
    EXPECT_EQ(RaceEndReason, 0);
    EXPECT_EQ(GoTimer, 0);
    EXPECT_EQ((std::vector<s32>(CyclePhase, CyclePhase + 3)), (std::vector<s32>{123, 700, 2011}));
    // The race start's fade, phase and trackside cameras, set after the race
    // state is cleared.
    EXPECT_EQ(FadeLevel, -256);
    EXPECT_EQ(FadeState, 1);
    EXPECT_EQ(FadeStep, 4);
    EXPECT_EQ(RacePhase, c.racePhase);
    for (s32 point : TrackCamPoint) EXPECT_EQ(point, -1);
  }
}

TEST_F(LevelStartTest, TimeAttackGhostTakesTheGhostsCharacter) {
  struct Case {
    s32 ghostSetting, gameMode, subMode, present;
    bool ghost;
  };
  // The ghost needs four things at once: the setting on, mode 2, sub-mode 0 or 1, and a ghost
  // present. Each false row breaks exactly one of them, so dropping any single condition shows up.
  const Case cases[] = {{1, 2, 0, 1, true},  {1, 2, 1, 1, true},  {1, 2, 2, 1, false},
                        {0, 2, 0, 1, false}, {1, 2, 0, 0, false}, {1, 0, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ghostSetting * 1000 + c.gameMode * 100 + c.subMode * 10 + c.present);
    GameSettings.Ghost = c.ghostSetting;
    GameMode = c.gameMode;
    SubMode = c.subMode;
    GhostPresent = c.present;
    GhostCharacter = 7;
    // Puts racer 1's own character back, as the case before may have left 7 in both fields.
    Players[1].type = 1;
    Players[1].modelIndex = 1;
    Start({5, Renderer::Software, 0, 1});
    // Racer 1 is reset with its own character first, and takes the ghost's
    // before the racers' starting states are set.
    EXPECT_TRUE(InOrder(Steps(), {"ResetRacer(1,1)", "InitRacerStates"}));
    EXPECT_EQ(racer1TypeAtRacerStates, c.ghost ? 7 : 1);
    EXPECT_EQ(Players[1].type, c.ghost ? 7 : 1);
    EXPECT_EQ(Players[1].modelIndex, c.ghost ? 7 : 1);
  }
}

TEST_F(LevelStartTest, BestLapsComeFromTheRecordRowsOfTheRace) {
  for (int r = 0; r < CourseRecordRows; ++r) {
    for (int k = 0; k < CourseCount; ++k) {
      // Each slot gets a number that spells its place: row 4 of course index 3 holds 4003, and row
      // 3 of character 7 there holds 703003. A lap copied from a wrong row, course or character
      // therefore shows where it came from.
      SaveBlock.courseRecord[r][k] = 1000 * r + k;
      for (int ch = 0; ch < SaveCharacterCount; ++ch) SaveBlock.characterRecord[ch].rows[r][k] = 100000 * ch + 1000 * r + k;
    }
  }
  struct Case {
    s32 gameMode, subMode;
    int courseRow, characterRow;  // -1: nothing copied
  };
  // The two tables do not use the same rows: mode 2 with sub-mode 0 reads course row 4 but
  // character row 3, while sub-mode 1 reads row 5 in both. Cases with -1 must leave the planted -5
  // alone, so a level start in those modes keeps whatever laps were there before.
  const Case cases[] = {{0, 0, 1, 1}, {1, 0, 1, 1}, {4, 0, 1, 1}, {2, 0, 4, 3}, {2, 1, 5, 5},
                        {2, 2, -1, -1}, {2, 3, -1, -1}, {1, 3, -1, -1}, {3, 0, -1, -1}, {0, 1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameMode * 10 + c.subMode);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    CourseBestLap = -5;
    for (s32& lap : CourseBestLapByType) lap = -5;
    Start({4, Renderer::Software, 0, 1});
    EXPECT_EQ(CourseBestLap, c.courseRow < 0 ? -5 : 1000 * c.courseRow + 3);
    for (int ch = 0; ch < 10; ++ch) {
      EXPECT_EQ(CourseBestLapByType[ch], c.characterRow < 0 ? -5 : 100000 * ch + 1000 * c.characterRow + 3) << ch;
    }
  }
}

// --- a missing file -------------------------------------------------------------

TEST_F(LevelStartTest, MissingFilesAreSkippedAndTheRestStillLoads) {
  UseSampleTree();
  const FileMovedAside page("city\\city00.raw");
  const FileMovedAside sky("city\\parallax\\_c.raw");
  const FileMovedAside geometry("city\\city_b.bin");
  const FileMovedAside ai("ai\\aistuffc.bin");
  const FileMovedAside terrain("bin\\extras\\city.ter");  // should the tree have one
  // The terrain is left out of this check, because a tree without that file has nothing to move;
  // the next line asks only that it is absent now.
  ASSERT_TRUE(page.moved() && sky.moved() && geometry.moved() && ai.moved());
  ASSERT_FALSE(std::filesystem::exists(SampleTree::PathOf("bin\\extras\\city.ter")));
  for (Renderer renderer : {Renderer::Software, Renderer::Direct3D}) {
    SCOPED_TRACE(renderer == Renderer::Software ? "software" : "Direct3D");
    FirstLogMessage = 1;
    VisObjCount = 5;
    const Variant v{2, renderer, 0, 1};
    Start(v);
    // A file that cannot be opened still counts as a read in the trace, so the full list is
    // expected, and MissingReads picks out the ones that failed.
    EXPECT_EQ(Reads(), ExpectedReads(v));
    const std::vector<std::string> missing = MissingReads();
    EXPECT_TRUE(InOrder(missing, {"city\\city00.raw", "city\\parallax\\_c.raw", "city\\city_b.bin",
                                  "bin\\extras\\city.ter", "ai\\aistuffc.bin"}));
    // The track loader leaves its counts at 0; only the Direct3D page loader
    // logs a missing page.
    EXPECT_EQ(VisObjCount, 0);
    const std::string log = Log();
    EXPECT_NE(log.find("LoadTrack3(city\\city_b.bin)\n"), std::string::npos);
    const bool logged = log.find("ERROR : File city\\city00.raw error No such file or directory\n") != std::string::npos;
    EXPECT_EQ(logged, renderer == Renderer::Direct3D) << log;
    // Without its terrain file the course runs on the empty terrain, and the
    // steps after the set-up still run.
    EXPECT_NE(log.find("InitCollisionPointers: bin\\extras\\city.ter is missing; empty terrain\n"), std::string::npos)
        << log;
    EXPECT_EQ(CollFloorCount, 0);
    EXPECT_EQ(Steps(), ExpectedSteps(2, renderer));
  }
}

// The shell's race set-up logs the end of the level start and the race loop
// starts. The flow runs in a child process, since leaving ends the process.
[[noreturn]] void RunRaceSetUpFlow() {
  // Drives RunGame through the menus with screens that answer at once. The first visit to the mode
  // menu answers 1 and leads through character, course 2 and weather to a race frame that returns
  // to the menus. The second answers 5, the options screen quits, and ShutDown ends the process
  // with 0. What the test is after is the real race set-up between the menus and that first frame.
  OuterLoopSteps steps = GameOuterLoopSteps;
  steps.OrviLogoScreen = [] { return 1; };
  steps.QuillhavenLogoScreen = [] { return 1; };
  steps.TitleScreen = [] { return 1; };
  // The second visit of the mode menu leaves the game through the options
  // screen's quit.
  steps.ModeSelectScreen = [] {
    static int calls = 0;
    return ++calls == 1 ? 1 : 5;
  };
  steps.OptionsScreen = [] { return SCREEN_QUIT; };
  steps.SaveGameState = [] { return 1; };
  steps.CharacterSelectScreen = [] { return 1; };
  steps.CourseSelectScreen = [] {
    Course = 2;
    return 1;
  };
  steps.ChooseWeather = [] {
    Weather = 1;
    TimeOfDay = 3;
  };
  steps.RaceFrame = [] { return FrameOutcome::MenusEntry; };
  steps.ShutDown = [] { std::_Exit(0); };
  LoopSteps = steps;
  RenderMode = RENDER_SOFT;
  SBPP = 16;
  SWIDTH = 320;
  SHEIGHT = 240;
  RunGame();
  // Reached only if RunGame returns instead of shutting down; 3 differs from the expected 0, so
  // the parent sees it as a failure.
  std::_Exit(3);
}

TEST_F(LevelStartTest, TheRaceSetUpLogsInitLevelOKAndTheRaceStarts) {
  UseSampleTree();
  // Must outlive the cases, whose terrainLine points into its characters.
  const std::string noTerrain = "InitCollisionPointers: bin\\extras\\city.ter is missing; empty terrain";
  struct Case {
    const char* label;
    const char* aside;        // the file moved away, or null
    const char* terrainLine;  // the collision set-up's line, or null when not asked for
  };
  const Case cases[] = {
      {"whole tree", nullptr, nullptr},
      {"without its geometry", "city\\city_b.bin", nullptr},
      {"without its terrain", "bin\\extras\\city.ter", noTerrain.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FirstLogMessage = 1;
    {
      std::unique_ptr<FileMovedAside> aside;
      if (c.aside != nullptr) aside = std::make_unique<FileMovedAside>(c.aside);
      ASSERT_TRUE(c.aside == nullptr || !std::filesystem::exists(SampleTree::PathOf(c.aside)));
      // Variables the child sets are lost with it, so the parent judges it by the exit code here
      // and by the log file it reads below.
      EXPECT_EXIT(RunRaceSetUpFlow(), ::testing::ExitedWithCode(0), "");
    }
    const std::vector<std::string> log = testing::ReadLines("tarvex.log");
    std::vector<std::string> wanted = {"InitCity", "LoadTPageRAW(0)", "LoadTPageRAW(14)",
                                       "LoadTrack3(city\\city_b.bin)", "LoadCharacterGouraudTables"};
    if (c.terrainLine != nullptr) wanted.push_back(c.terrainLine);
    wanted.insert(wanted.end(), {"InitLevel OK.", "MAIN GAME LOOP!"});
    EXPECT_TRUE(InOrder(log, wanted));
  }
}

// --- the terrain block ---------------------------------------------------------

// A terrain of one level square floor 100 units up over -2000..2000, on a
// grid of its own origin and cell size.
TerrainFile RaisedSquareTerrain() {
  TerrainFile f;
  // Y is negative upwards, so this floor at -100 lies above the empty terrain's floor at 0.
  f.vertices = {{-2000, -100, 2000}, {2000, -100, 2000}, {2000, -100, -2000}, {-2000, -100, -2000}};
  f.floorQuads = {{{0, 6, 12, 18}, 0, -4096, 0}};
  f.floors = {{0, 1, 0, 0, 8410000, 0, 0}};
  f.cellLists = {static_cast<s16>(CollListEntry::kLast)};
  // These differ from the empty terrain's -16384 and 1024, and X differs from Z, so neither a grid
  // left at its defaults nor swapped axes would pass.
  f.gridOriginX = -12288;
  f.gridOriginZ = -8192;
  f.gridCellX = 768;
  f.gridCellZ = 512;
  return f;
}

TEST_F(LevelStartTest, TheCourseTerrainFileSetsUpTheCollisionBlock) {
  UseSampleTree();
  const std::string name = "bin\\extras\\city.ter";
  // Declared before the object that removes the written file, so it is destroyed after it: the
  // test's own file is deleted before the tree's can come back.
  const FileMovedAside treeTerrain(name);  // should the tree have one
  const TerrainFile file = RaisedSquareTerrain();
  struct RemovedAfter {
    std::filesystem::path path;
    // Runs when the test leaves early too. Given an error code, remove does not throw, and a file
    // the test has already deleted is no error.
    ~RemovedAfter() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } written{SampleTree::PathOf(name)};
  WriteGameFile(name, WriteTerrainFile(file));

  for (Renderer renderer : {Renderer::Software, Renderer::Direct3D}) {
    SCOPED_TRACE(renderer == Renderer::Software ? "software" : "Direct3D");
    FirstLogMessage = 1;
    Start({2, renderer, 0, 1});
    EXPECT_EQ(Log().find("InitCollisionPointers:"), std::string::npos) << Log();
    EXPECT_EQ((std::vector<s32>{CollVertexCount, CollEdgeCount, CollFloorCount, CollWallCount, CollListLength,
                                CollSwitchCount}),
              (std::vector<s32>{4, 1, 1, 0, 1, 0}));
    EXPECT_EQ(GridOriginX, file.gridOriginX);
    EXPECT_EQ(GridOriginZ, file.gridOriginZ);
    EXPECT_EQ(GridCellX, file.gridCellX);
    EXPECT_EQ(GridCellZ, file.gridCellZ);
    // Heights come back with 12 fraction bits, so 100 units up is -100 * 4096 = -409600.
    EXPECT_EQ(GetFloorHeightAt(0, 0, 15), -100 * 4096);
  }

  // The next race's course without its file: the empty terrain, never the
  // last course's block, and the line naming the file.
  std::filesystem::remove(written.path);
  FirstLogMessage = 1;
  // The block from the starts above is still installed at this point; if it were kept, the height
  // below would be -409600 instead of 0.
  Start({2, Renderer::Software, 0, 1});
  EXPECT_NE(Log().find("InitCollisionPointers: bin\\extras\\city.ter is missing; empty terrain\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(CollFloorCount, 0);
  EXPECT_EQ(GridOriginX, -16384);
  EXPECT_EQ(GridCellX, 1024);
  EXPECT_EQ(GetFloorHeightAt(0, 0, 15), 0);
  EXPECT_EQ(Steps(), ExpectedSteps(2, Renderer::Software));
}

// --- draw distance, sky size, tile coordinates ---------------------------------

TEST_F(LevelStartTest, DrawDistanceSetsTheFarLimitAndSixteenBands) {
  struct Case {
    s32 distance, step;
  };
  // The step is the distance divided by 32 and rounded down: 639 / 32 gives 19 and 1023 / 32 gives
  // 31. At distance 31 it is 0, so all the bands stay at 32 and the scale is 1 / 256 in each.
  for (const Case& c : {Case{639, 19}, Case{1023, 31}, Case{255, 7}, Case{31, 0}}) {
    SCOPED_TRACE(c.distance);
    SetDrawDistance(c.distance);
    EXPECT_EQ(DrawDistance, c.distance);
    EXPECT_EQ(FarClipZ, c.distance * 8);
    EXPECT_EQ(FarClipZf, static_cast<float>(c.distance * 8));
    for (int i = 0; i < DepthBandCount; ++i) {
      const s32 band = c.distance + 1 - i * c.step;
      EXPECT_EQ(DepthBand[i], band) << i;
      EXPECT_EQ(DepthBandScale[i], static_cast<float>(1.0 / (8.0 * band))) << i;
    }
  }
  SetDrawDistance(639);
  EXPECT_EQ(DepthBand[0], 640);
  EXPECT_EQ(DepthBand[1], 621);
  EXPECT_EQ(DepthBand[15], 355);
  SetDrawDistance(1023);
  EXPECT_EQ(DepthBand[1], 993);
  EXPECT_EQ(DepthBand[15], 559);
}

TEST_F(LevelStartTest, DrawDistanceByTheStepSetting) {
  // The four steps between the limits are even: (1023 - 255) / 4 = 192, so setting 2 gives 255 +
  // 384 = 639.
  const s32 expected[5] = {255, 447, 639, 831, 1023};
  for (int step = 0; step <= 4; ++step) {
    GameSettings.DrawDistanceStep = step;
    Start({5, Renderer::Software, 0, 1});
    EXPECT_EQ(DrawDistance, expected[step]) << step;
    EXPECT_TRUE(InOrder(Steps(), {"SetDrawDistance(" + std::to_string(expected[step]) + ")"})) << step;
  }
}

TEST_F(LevelStartTest, SkySizeFollowsTheRendererAndTheViews) {
  struct Case {
    s32 renderMode, views, split;
    s32 view0W, view0H, gameW, gameH;
    s32 width, height;
  };
  // In these cases software scales 3328 x 256 by the size over 640 x 480 and rounds down: 512 x
  // 384 gives 2662.4 and 204.8, stored as 2662 and 204. Two views count as the full 640 x 480
  // however they are split, while four views go by their own 320 x 240. Direct3D takes the half
  // size even at 640 x 480.
  const Case cases[] = {
      {RENDER_D3D, 1, 0, 640, 480, 640, 480, 1664, 128},
      {RENDER_SOFT, 1, 0, 640, 480, 640, 480, 3328, 256},
      {RENDER_SOFT, 1, 0, 320, 240, 320, 240, 1664, 128},
      {RENDER_SOFT, 2, 1, 320, 480, 640, 480, 3328, 256},  // side by side
      {RENDER_SOFT, 2, 0, 640, 240, 640, 480, 3328, 256},  // one above the other
      {RENDER_SOFT, 4, 0, 320, 240, 640, 480, 1664, 128},
      {RENDER_SOFT, 1, 0, 800, 600, 800, 600, 3328, 256},  // clamped
      {RENDER_SOFT, 1, 0, 512, 384, 512, 384, 2662, 204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.views) + " views " + std::to_string(c.view0W) + "x" + std::to_string(c.view0H));
    RenderMode = c.renderMode;
    ViewCount = c.views;
    GameSettings.SplitVertical = c.split;
    ViewRecords[0].width = c.view0W;
    ViewRecords[0].height = c.view0H;
    GameViewWidth = c.gameW;
    GameViewHeight = c.gameH;
    SetParallaxSize();
    EXPECT_EQ(ParallaxWidth, c.width);
    EXPECT_EQ(ParallaxHeight, c.height);
    EXPECT_EQ(ParallaxPitch, 2 * c.width);
  }
}

TEST_F(LevelStartTest, ReloadParallaxReloadsTheSkyAndTheReflectionOfTheCourse) {
  struct Case {
    s32 course;
    const char* sky;
    bool reflection;
  };
  kept_.KeepAll(ParallaxBuffer2);
  kept_.KeepAll(ParallaxReflectionReady);
  ParallaxBuffer2 = nullptr;  // the one held before is given back at the end
  Weather = 2;
  TimeOfDay = 0;
  const Case cases[] = {{1, "island\\parallax\\_i_s_dd.raw", true},  {2, "city\\parallax\\_c_s_dd.raw", true},
                        {3, "factory\\parallax\\_f_s_dd.raw", true}, {4, "ruin\\parallax\\_r_s_dd.raw", true},
                        {5, "emerald\\parallax\\_e.raw", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    Course = c.course;
    ViewRecords[0].width = 320;
    ViewRecords[0].height = 240;
    ClearTrace();
    // Frees only what an earlier pass of this loop left; the first time the pointer is null and
    // free does nothing. Pointer and flag both start clear, so the results for emerald cannot be
    // leftovers from ruin.
    std::free(ParallaxBuffer2);
    ParallaxBuffer2 = nullptr;
    ParallaxReflectionReady = 0;
    ReloadParallax();
    EXPECT_EQ(Reads(), std::vector<std::string>{c.sky});
    EXPECT_EQ(ParallaxWidth, 1664);
    EXPECT_EQ(ParallaxReflectionReady, c.reflection ? 1 : 0);
    EXPECT_EQ(ParallaxBuffer2 != nullptr, c.reflection);
  }
  std::free(ParallaxBuffer2);
  ParallaxBuffer2 = nullptr;
  // The Direct3D sky is not reloaded.
  RenderMode = RENDER_D3D;
  ClearTrace();
  ReloadParallax();
  EXPECT_TRUE(Reads().empty());
}

TEST_F(LevelStartTest, TileCoordinatesInsetEachTileOfTheEightByEightGrid) {
  BuildTileUVTable();
  // Tile 9 is column 1, row 1: its cell runs from 0.125 to 0.25, and an inset of 0.001 on each
  // side gives 0.126 and 0.249. The corners go around the tile, with u changing first.
  const float tile9[8] = {0.126f, 0.126f, 0.249f, 0.126f, 0.249f, 0.249f, 0.126f, 0.249f};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(TileUVs[9][k], tile9[k], 1e-6) << k;
  for (int i = 0; i < 64; ++i) {
    const float c = (i & 7) / 8.0f, r = (i >> 3) / 8.0f;
    EXPECT_NEAR(TileUVs[i][0], c + 0.001f, 1e-6) << i;
    EXPECT_NEAR(TileUVs[i][1], r + 0.001f, 1e-6) << i;
    EXPECT_NEAR(TileUVs[i][4], c + 0.124f, 1e-6) << i;
    EXPECT_NEAR(TileUVs[i][5], r + 0.124f, 1e-6) << i;
    // The second 64 entries repeat the first, so tile 73 has the coordinates of tile 9.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(TileUVs[i + 64][k], TileUVs[i][k]) << i << " " << k;
  }
}

// --- the view reset ---------------------------------------------------------------

TEST_F(LevelStartTest, ResetViewClearsTheSceneStateAndTheFirstCamera) {
  InitSinTables();
  for (Renderer renderer : {Renderer::Software, Renderer::Direct3D}) {
    SCOPED_TRACE(renderer == Renderer::Software ? "software" : "Direct3D");
    RenderMode = renderer == Renderer::Direct3D ? RENDER_D3D : RENDER_SOFT;
    MirrorMode = 1;
    RaceCountdown = 44;
    PlayState = 2;
    LightningFrames = 3;
    HotKeyHeld = 0;
    EndSequenceFrames = 0;
    CameraRecord& camera = CameraRecords[0];
    for (int i = 0; i < 3; ++i) camera.posFx[i] = camera.pos[i] = 100 + i;
    camera.pitch = 12;
    camera.yaw = 34;
    camera.dir[0] = 56;
    camera.dir[1] = 78;
    ViewRecord& gameView = ViewRecords[GameViewRecordIndex];
    gameView = {};
    gameView.clipLeft = 40;
    gameView.clipRight = 599;
    gameView.clipLeftFx = 40 * 1024;
    // The right edge includes its whole pixel: 599 runs up to the last fraction before 600, which
    // is 600 * 1024 - 1 = 614399.
    gameView.clipRightFx = 600 * 1024 - 1;
    gameView.centreX = 320;
    CurrentView = 3;
    ClearTrace();
    ResetView();
    EXPECT_EQ(ViewClipLeft, 40);
    EXPECT_EQ(ViewClipRight, 599);
    EXPECT_EQ(ViewClipLeftFx, 40 * 1024);
    EXPECT_EQ(ViewClipRightFx, 600 * 1024 - 1);
    EXPECT_EQ(ViewCentreX, 320);
    EXPECT_EQ(CurrentView, 0);
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(CameraMatrix[r][k], r == k ? 4096 : 0) << r << k;
    }
    EXPECT_EQ(MirrorMode, 0);
    EXPECT_EQ(RaceCountdown, -1);
    EXPECT_EQ(PlayState, 0);
    EXPECT_EQ(LightningFrames, 0);
    EXPECT_EQ(HotKeyHeld, 1);
    EXPECT_EQ(EndSequenceFrames, 1);
    // The fixture's step setting of 2 would give 639, so this tells the far limit from the
    // distance a race would use.
    EXPECT_EQ(DrawDistance, DrawDistanceFar);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(camera.posFx[i], 0);
      EXPECT_EQ(camera.pos[i], 0);
    }
    EXPECT_EQ(camera.pitch, 0);
    EXPECT_EQ(camera.yaw, 0);
    // The ninth word, the view direction's first, is cleared with them; the
    // words after it are left as they were.
    EXPECT_EQ(camera.dir[0], 0);
    EXPECT_EQ(camera.dir[1], 78);
  }
}

}  // namespace
}  // namespace tarvex
