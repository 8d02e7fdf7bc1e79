// Race set-up: the start grid of every mode on the start list, the course
// start headings and levels, the rival introduction and rival race start,
// the podium, the weather choice, and start lists too short for the points
// they are asked for.
#include "race/race_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/track.h"
#include "devices/cd_music.h"
#include "base/save_block.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/race_state.h"
#include "race/racers/racer_control.h"
#include "race/effects/racer_effects.h"
#include "race/ground/terrain.h"
#include "base/settings.h"
#include "base/tables.h"
#include "display/screen_fade.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

// Start point k: distinct per point, with a negative coordinate so the
// negated y and the shifts of negative values are seen.
TrackPathPoint PointOf(s32 k) { return {100 * k + 1, 10 * k + 3, -(50 * k + 7)}; }

// Fixture for tests that write the game's global state directly. SetUp saves those globals before
// it writes them, then puts a live single race on course 1 in place: five racers, 30 frames a
// second, no network. TearDown restores them while list_ still exists, because gtest runs it
// before the fixture is destroyed, so PathList[4] is not left pointing at freed points.
class RaceSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saves come before every assignment below. A global that a new test changes must be added
    // to one of these calls, or its value reaches the tests that run later in the same process.
    kept_.KeepAll(Players, GameMode, SubMode, Course, PlayState, RacerCount);
    kept_.KeepAll(ViewCount, Weather, TimeOfDay, ChosenCharacter, RacePhase);
    kept_.KeepAll(RaceCountdown, RaceEndReason, EndSequenceFrames, EndOrbitAngle);
    kept_.KeepAll(FinishedCount, FadeLevel, FadeState, FadeStep, CDMusicState);
    kept_.KeepAll(SaveBlock, GameSettings, FramesPerSecond, NetGame, PlayerSlot);
    kept_.KeepAll(PathList, PathCount, VisObj, VisObjCount, ViewCameras);
    kept_.KeepAll(FrameCounters, GroundMarkHeads, Particles, HomingCollectables);
    kept_.KeepAll(HomingAttacks, RingBurstPos, MagnetBurstPos, RespawnBurstPos, PickupBurstPos);
    InitSinTables();
    InstallEmptyTerrain();
    // Zeroed racers give each test a known start, and most tests then plant values of their own to
    // show which fields a set-up call writes.
    std::memset(Players, 0, sizeof Players);
    GameMode = SubMode = PlayState = 0;
    Course = 1;
    RacerCount = 5;
    ViewCount = 1;
    NetGame = 0;
    FramesPerSecond = 30;
    SetStartList(StartListPoints);
  }
  void TearDown() override {
    kept_.Restore();
  }

  // A start list of exactly `count` points on the heap, so a read past it
  // is caught by the address sanitizer.
  void SetStartList(s32 count) {
    // An empty list still allocates one element, but the game is handed a null pointer and a count
    // of 0. Assigning list_ frees the previous list, so PathList[4] has to be set again right
    // after.
    list_ = std::make_unique<TrackPathPoint[]>(count > 0 ? count : 1);
    for (s32 k = 0; k < count; ++k) list_[k] = PointOf(k);
    PathList[4] = count > 0 ? list_.get() : nullptr;
    PathCount[4] = count;
  }

  testing::SavedGlobals kept_;
  std::unique_ptr<TrackPathPoint[]> list_;
};

// Where a racer should stand, as indices into the start list. ExpectAt adds the two points, so
// naming the same point twice gives that point itself.
struct Spot {
  s32 a, b;  // a start point (a == b) or the midpoint of two
};

// Positions carry 12 fraction bits and a track point carries none. Adding two points and
// multiplying by 2048 therefore gives their midpoint times 4096, with no division. For {7, 7}, x
// is (701 + 701) * 2048 = 2871296, and y is -(73 + 73) * 2048 = -299008, since y changes sign
// between the path and the racer.
void ExpectAt(const Racer& r, Spot s, const std::string& what) {
  const TrackPathPoint p = PointOf(s.a), q = PointOf(s.b);
  EXPECT_EQ(r.x, (p.x + q.x) * 2048) << what;
  EXPECT_EQ(r.y, -(p.y + q.y) * 2048) << what;
  EXPECT_EQ(r.z, (p.z + q.z) * 2048) << what;
}

// Runs SetStartGrid once per mode and checks all five racers, even where RacerCount is 2, 3 or 4:
// the grid fills every slot whatever the count.
TEST_F(RaceSetupTest, GridOrderOfEveryMode) {
  struct Case {
    const char* name;
    s32 gameMode, subMode, racers;
    Spot spot[5];
    s32 playerHeading;  // racer 0's heading on course 1
  };
  // Four players stand between points, racer 0 halfway from 6 to 7, while racer 4 keeps point 9.
  // With two players, racers 1 and 2 share point 8. In the first two time attacks racer 1 stands
  // on the player's own point, and the reverse one moves both to point 10 and turns them by half a
  // circle, 3072 - 2048 = 1024.
  const Case cases[] = {
      {"single race", 0, 0, 5, {{7, 7}, {6, 6}, {8, 8}, {5, 5}, {9, 9}}, 3072},
      {"two players", 1, 0, 2, {{6, 6}, {8, 8}, {8, 8}, {5, 5}, {9, 9}}, 3072},
      {"three players", 1, 0, 3, {{7, 7}, {6, 6}, {8, 8}, {5, 5}, {9, 9}}, 3072},
      {"four players", 1, 0, 4, {{6, 7}, {7, 8}, {5, 6}, {8, 9}, {9, 9}}, 3072},
      {"time attack", 2, 0, 2, {{7, 7}, {7, 7}, {8, 8}, {5, 5}, {9, 9}}, 3072},
      {"reverse time attack", 2, 1, 2, {{10, 10}, {10, 10}, {8, 8}, {5, 5}, {9, 9}}, 1024},
      {"five-racer time attack", 2, 2, 5, {{7, 7}, {6, 6}, {8, 8}, {5, 5}, {9, 9}}, 3072},
  };
  for (const Case& c : cases) {
    std::memset(Players, 0, sizeof Players);
    for (Racer& r : Players) {
      // Leftovers the grid has to overwrite. A place of 9 lies outside the 1 to 5 checked below,
      // so a place that was not written cannot pass.
      r.pitch = r.roll = 99;
      r.lapTime[0] = r.lapTime[1] = r.lapTime[2] = 1234;
      r.place = 9;
    }
    GameMode = c.gameMode;
    SubMode = c.subMode;
    RacerCount = c.racers;
    SetStartGrid();
    for (int i = 0; i < 5; ++i) {
      const std::string what = std::string(c.name) + ", racer " + std::to_string(i);
      const Racer& r = Players[i];
      ExpectAt(r, c.spot[i], what);
      EXPECT_EQ(r.place, i + 1) << what;
      EXPECT_EQ(r.pitch, 0) << what;
      EXPECT_EQ(r.roll, 0) << what;
      EXPECT_EQ(r.lapTime[0] | r.lapTime[1] | r.lapTime[2], 0u) << what;
    }
    EXPECT_EQ(Players[0].heading, c.playerHeading) << c.name;
    // Sub-mode 2 is left out because racer 1 starts there from its own point 6, as in a single
    // race, and not on top of the player.
    if (c.gameMode == 2 && c.subMode != 2) {
      EXPECT_EQ(Players[1].heading, Players[0].heading) << c.name << ": the ghost faces as the player";
      EXPECT_EQ(Players[1].level, Players[0].level) << c.name;
    }
  }
}

// The reverse heading is the forward one plus 2048, wrapped at 4096: course 2 gives 3648 + 2048 -
// 4096 = 1600, and course 0 gives 31 + 2048 = 2079 with no wrap. The level depends on the course
// alone and is the same in both directions.
TEST_F(RaceSetupTest, HeadingsAndLevelsFollowTheCourse) {
  struct Case {
    s32 course, level, heading, reverseHeading;
  };
  const Case cases[] = {
      {0, 0, 31, 2079}, {1, 0, 3072, 1024}, {2, 2, 3648, 1600},
      {3, 0, 3072, 1024}, {4, 0, 0, 2048}, {5, 2, 2560, 512},
  };
  for (const Case& c : cases) {
    Course = c.course;
    GameMode = SubMode = 0;
    SetStartGrid();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(Players[i].heading, c.heading) << "course " << c.course << " racer " << i;
      EXPECT_EQ(Players[i].level, c.level) << "course " << c.course << " racer " << i;
    }
    GameMode = 2;
    SubMode = 1;
    SetStartGrid();
    EXPECT_EQ(Players[0].heading, c.reverseHeading) << "course " << c.course;
    EXPECT_EQ(Players[0].level, c.level) << "course " << c.course;
  }
}

TEST_F(RaceSetupTest, ShortOrMissingStartListFallsBack) {
  // Only points 0-5: the grid points past 5 and the reverse start take the
  // last point, and nothing reads past the list.
  SetStartList(6);
  // Six points end at index 5, so racer 0's point 7 is past the end, while racer 3's point 5 is
  // the last one that needs no fallback.
  SetStartGrid();
  ExpectAt(Players[0], {5, 5}, "racer 0 (point 7)");
  ExpectAt(Players[3], {5, 5}, "racer 3 (point 5)");
  GameMode = 2;
  SubMode = 1;
  SetStartGrid();
  ExpectAt(Players[0], {5, 5}, "reverse start (point 10)");
  GameMode = 1;
  SubMode = 0;
  RacerCount = 4;
  SetStartGrid();
  // Each end of a midpoint falls back separately: 6 becomes 5, and halfway between 5 and 5 is
  // point 5 again.
  ExpectAt(Players[2], {5, 5}, "between points 5 and 6");

  // No list at all: the racers stand at the origin.
  SetStartList(0);
  GameMode = 0;
  // Course 1 is still set from SetUp, a course whose rival introduction hides objects, so
  // InitRivalRace also has to cope with having no object table.
  VisObj = nullptr;
  // InitRivalRace changes GameMode to 3, so it stands last and the other two run in mode 0. Racer
  // 0 gets place 1 before each call because the podium picks its start point from the place.
  for (auto* init : {SetStartGrid, InitPodium, InitRivalRace}) {
    for (Racer& r : Players) r.x = r.y = r.z = 77;
    Players[0].place = 1;
    init();
    // The OR is zero only if all three coordinates are zero, so one check shows that each 77 was
    // replaced.
    EXPECT_EQ(Players[0].x | Players[0].y | Players[0].z, 0);
  }
}

// Checks InitRivalRace on courses 1 to 5: the rival's character, the three placed and reset
// racers, the emptied effect pools and the hidden scenery. Courses 1 to 4 bring in character
// course + 4, and course 5 leaves racer 1 as it is.
TEST_F(RaceSetupTest, RivalIntroduction) {
  struct Case {
    s32 course, rival;  // -1: racer 1 keeps its character
    std::vector<int> hidden;
  };
  const Case cases[] = {
      {1, 5, {896, 897}}, {2, 6, {777, 781}}, {3, 7, {807, 808}}, {4, 8, {}}, {5, -1, {}},
  };
  // The table holds 1024 objects but announces only 900. A write past the count stays inside this
  // vector and shows up in the radius loop at the end.
  std::vector<TrackObject> objects(1024);
  VisObj = objects.data();
  VisObjCount = 900;  // 807/808 and 896/897 present; ids past the count are left alone
  for (const Case& c : cases) {
    // Hiding sets the radius to -1 and nothing undoes it, so every case starts again from 50.
    for (TrackObject& o : objects) o.radius = 50;
    std::memset(Players, 0, sizeof Players);
    for (int i = 0; i < 5; ++i) {
      Players[i].type = static_cast<s16>(i + 1);
      Players[i].rings = 30;
      Players[i].lap = 3;
      Players[i].pitch = 7;
    }
    // Differs from racer 1's type of 2, so on course 5 the check can tell that both values were
    // kept and neither was copied to the other.
    ChosenCharacter[1] = 3;
    Course = c.course;
    GameMode = 0;
    FinishedCount = 3;
    // One live entry in each effect pool, left as if by a race just finished. The introduction
    // must clear them, or old effects would carry on in the new scene.
    Particles[4].life = 9;
    GroundMarkHeads[2][3].inUse = 100;
    HomingCollectables[1].life = 5;
    HomingAttacks[0].timer = 5;
    FrameCounters[11] = FrameCounters[12] = FrameCounters[13] = 3;
    RingBurstPos[0] = 1000;
    InitRivalRace();

    const std::string what = "course " + std::to_string(c.course);
    EXPECT_EQ(GameMode, 3) << what;
    EXPECT_EQ(FinishedCount, 0) << what;
    EXPECT_EQ(Players[1].type, c.rival < 0 ? 2 : c.rival) << what;
    EXPECT_EQ(ChosenCharacter[1], c.rival < 0 ? 3 : c.rival) << what;
    // Four seconds at 30 frames a second, less 16 frames: 104.
    EXPECT_EQ(EndSequenceFrames, 4 * 30 - 16) << what;
    EXPECT_EQ(FadeLevel, -256) << what;
    EXPECT_EQ(FadeState, 1) << what;
    EXPECT_EQ(FadeStep, 16) << what;
    EXPECT_EQ(RacePhase, 1) << what;
    EXPECT_EQ(CDMusicState, 1) << what;
    ExpectAt(Players[0], {6, 6}, what + " racer 0");
    ExpectAt(Players[1], {8, 8}, what + " racer 1");
    ExpectAt(Players[2], {7, 7}, what + " racer 2");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Players[i].heading, CourseStart[c.course].heading) << what;
      EXPECT_EQ(Players[i].pitch, 0) << what;
      EXPECT_EQ(Players[i].rings, 0) << what << " racer " << i << " is reset";
      // Where the course heading is not 0, this also checks the order of steps. A reset that
      // copied the heading before the grid had set it would leave the 0 from the memset here.
      EXPECT_EQ(Players[i].headingSmooth, Players[i].heading) << what;
    }
    EXPECT_EQ(Players[3].rings, 30) << what << ": racer 3 is not reset";
    EXPECT_EQ(Particles[4].life, 0);
    EXPECT_EQ(GroundMarkHeads[2][3].inUse, 0);
    EXPECT_EQ(HomingCollectables[1].life, 0);
    EXPECT_EQ(HomingAttacks[0].timer, 0);
    EXPECT_EQ(FrameCounters[11] | FrameCounters[12] | FrameCounters[13], 0);
    EXPECT_EQ(RingBurstPos[0], 0);
    for (int id = 0; id < 1024; ++id) {
      const bool hidden = id < VisObjCount && std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
      // ASSERT stops at the first wrong object, which avoids up to 1024 failures for a single
      // mistake.
      ASSERT_EQ(objects[id].radius, hidden ? -1 : 50) << what << " object " << id;
    }
  }
}

// A live rival race counts down from 210, and play states 1 and 2 from 60. Course 2 has level 2,
// so the planted level 1 shows which racers were written: SetUp leaves RacerCount at 5, yet racer
// 2 keeps its 1.
TEST_F(RaceSetupTest, RivalRaceStart) {
  for (s32 playState : {0, 1, 2}) {
    PlayState = playState;
    GameMode = 4;
    Course = 2;
    RacePhase = 1;
    for (Racer& r : Players) {
      r.lapTime[0] = r.lapTime[2] = 500;
      r.level = 1;
    }
    ResetRaceStart();
    EXPECT_EQ(RaceCountdown, playState == 0 ? 210 : 60);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Players[i].lapTime[0] | Players[i].lapTime[2], 0u);
      EXPECT_EQ(Players[i].level, 2);
    }
    EXPECT_EQ(Players[2].level, 1) << "only the two racers of the rival race";
    EXPECT_EQ(RacePhase, 1) << "the rival race keeps its phase";
    EXPECT_EQ(FadeLevel, -256);
  }
}

// Each racer stands on start point place - 1, so racer 0 in third place takes point 2. All five
// are placed and turned, but only the first RacerCount of them are reset.
TEST_F(RaceSetupTest, PodiumPlacesAndResets) {
  RacerCount = 4;
  // Places differ from index + 1 for every racer, so a podium that went by racer index would fail.
  const s16 places[5] = {3, 1, 5, 2, 4};
  for (int i = 0; i < 5; ++i) {
    Racer& r = Players[i];
    r.place = places[i];
    r.lap = static_cast<s16>(i % 4);
    r.rings = 40;
    r.itemKind = 2;
    r.speedFwd = 9000;
    r.velY = 5;
    r.type = static_cast<s16>(i);
    r.pitch = r.roll = 11;
  }
  EndOrbitAngle = 300;
  InitPodium();
  // Listed by racer, not by place: racer 1, in first place, faces 512, while racers 2 and 3, fifth
  // and second, both face 1536.
  static constexpr s32 Heading[5] = {1024, 512, 1536, 1536, 1280};
  for (int i = 0; i < 5; ++i) {
    const Racer& r = Players[i];
    const std::string what = "racer " + std::to_string(i);
    ExpectAt(r, {places[i] - 1, places[i] - 1}, what);
    EXPECT_EQ(r.heading, Heading[i]) << what;
    EXPECT_EQ(r.pitch | r.roll, 0) << what;
    EXPECT_EQ(r.place, places[i]) << what;
    // ResetRacer zeroes the lap, so for racers 1 to 3 this holds only if the lap is carried across
    // the reset.
    EXPECT_EQ(r.lap, i % 4) << what << " keeps its lap";
    // With RacerCount at 4, racer 4 is the one that must still hold the planted values.
    const bool reset = i < RacerCount;
    EXPECT_EQ(r.rings, reset ? 0 : 40) << what;
    EXPECT_EQ(r.itemKind, reset ? 0 : 2) << what;
    EXPECT_EQ(r.speedFwd, reset ? 0 : 9000) << what;
    EXPECT_EQ(r.velY, reset ? 0 : 5) << what;
  }
  EXPECT_EQ(EndSequenceFrames, 1);
  EXPECT_EQ(EndOrbitAngle, 0);
  EXPECT_EQ(FadeStep, 16);
  EXPECT_EQ(CDMusicState, 1);
  // The camera of view 0 stands 400 units out and 192 up from racer 0.
  const s32 h = -Players[0].y / 4096 + 192;
  // Racer 0 is on point 2 with a path y of 23, so h is 23 + 192 = 215 and the camera, which has 4
  // fraction bits, stands at 215 * 16 = 3440.
  EXPECT_EQ(ViewCameras[0].camY, h * 16);
}

// The rival race has only a winner and a loser, and the podium rewrites their places to 1 and 5,
// which are points 0 and 4.
TEST_F(RaceSetupTest, RivalRaceResultOnThePodium) {
  struct Case {
    s16 place0, place1;
    s16 want0, want1;
    s32 characterState;
  };
  // The player wins only with the strictly lower place, so the tie {2, 2} counts as a loss. The
  // rival's character state becomes 2 after a win and 1 otherwise.
  const Case cases[] = {{1, 2, 1, 5, 2}, {4, 3, 5, 1, 1}, {2, 2, 5, 1, 1}};
  for (const Case& c : cases) {
    GameMode = 4;
    RacerCount = 2;
    RacePhase = 0;
    Players[0].place = c.place0;
    Players[1].place = c.place1;
    // The rival's type selects the save entry that is written, here characterState[7].
    Players[1].type = 7;
    SaveBlock.characterState[7] = 0;
    InitPodium();
    EXPECT_EQ(RacePhase, 1);
    EXPECT_EQ(Players[0].place, c.want0);
    EXPECT_EQ(Players[1].place, c.want1);
    EXPECT_EQ(SaveBlock.characterState[7], c.characterState) << "places " << c.place0 << ", " << c.place1;
    ExpectAt(Players[0], {c.want0 - 1, c.want0 - 1}, "racer 0");
  }
}

// The game's generator, step for step, to predict the weather draws.
struct RaceSetupLcg {
  // Takes the srand seed unchanged. Being unsigned, the multiplication wraps at 32 bits by
  // definition.
  u32 state;
  s32 Next() {
    state = state * 1103515245u + 12345u;
    // Drops the low 16 bits and keeps the next 15, so a draw runs from 0 to 32767. Seed 5 first
    // gives state 1222621274 and the draw 18655.
    return static_cast<s32>((state >> 16) & 0x7FFF);
  }
};

// Settings 1, 2 and 3 ask for weather 0, 1 and 2. Course 5 stays at 0 even with setting 3, and so
// do time attacks except sub-mode 2.
TEST_F(RaceSetupTest, WeatherBySettingAndMode) {
  struct Case {
    s32 course, gameMode, subMode, setting, weather;
  };
  const Case cases[] = {
      {1, 0, 0, 1, 0}, {1, 0, 0, 2, 1}, {1, 0, 0, 3, 2}, {5, 0, 0, 3, 0},
      {2, 2, 0, 2, 0}, {2, 2, 1, 3, 0}, {2, 2, 2, 3, 2}, {2, 1, 0, 2, 1},
  };
  for (const Case& c : cases) {
    Course = c.course;
    GameMode = c.gameMode;
    SubMode = c.subMode;
    GameSettings.WeatherSetting = c.setting;
    // No choice yields 7, so a weather that was not written is noticed. TimeOfDay starts at 3 to
    // show it wrap to 0.
    Weather = 7;
    TimeOfDay = 3;
    SaveBlock.RaceCount = 10;
    srand(5);
    ChooseWeather();
    EXPECT_EQ(Weather, c.weather) << "course " << c.course << " mode " << c.gameMode << "/" << c.subMode
                                  << " setting " << c.setting;
    EXPECT_EQ(TimeOfDay, 0);
    EXPECT_EQ(SaveBlock.RaceCount, 11);
    RaceSetupLcg lcg{5};
    // Had ChooseWeather drawn a number, rand() would now return the second value of the sequence
    // and not the first.
    EXPECT_EQ(rand(), lcg.Next()) << "a fixed weather draws nothing";
  }

  // Demos and replays keep everything, the generator included.
  for (s32 playState : {1, 2}) {
    PlayState = playState;
    // Setting 0 is the random one, which would draw in a live race, so the untouched generator
    // shows that the play state is tested first.
    GameSettings.WeatherSetting = 0;
    Weather = 1;
    TimeOfDay = 2;
    SaveBlock.RaceCount = 10;
    srand(5);
    ChooseWeather();
    EXPECT_EQ(Weather, 1);
    EXPECT_EQ(TimeOfDay, 2);
    EXPECT_EQ(SaveBlock.RaceCount, 10);
    RaceSetupLcg lcg{5};
    EXPECT_EQ(rand(), lcg.Next());
  }
}

// Follows ChooseWeather draw by draw with a second generator on the same seed, so one draw too
// many or too few puts the two out of step and fails soon after.
TEST_F(RaceSetupTest, RandomWeatherDrawsAndShares) {
  GameSettings.WeatherSetting = 0;
  Course = 3;
  TimeOfDay = 0;
  srand(1234);
  RaceSetupLcg lcg{1234};
  int counts[3] = {};
  constexpr int Races = 9000;
  for (int n = 0; n < Races; ++n) {
    ChooseWeather();
    // The second draw happens only when the first is 10922 or less. Of 32768 values 21845 are
    // above that, close to 2/3, so rain gets 1/3 * 2/3 and snow 1/3 * 1/3.
    const s32 want = lcg.Next() > 10922 ? 0 : lcg.Next() > 10922 ? 1 : 2;
    ASSERT_EQ(Weather, want) << "race " << n;
    ASSERT_EQ(TimeOfDay, (n + 1) & 3);
    ++counts[Weather];
  }
  // 2/3 clear, 2/9 rain, 1/9 snow.
  EXPECT_NEAR(counts[0] / double(Races), 2.0 / 3, 0.02);
  // The tolerance of 0.02 is 180 races either side of the expected 2000. The seed is fixed, so the
  // result is the same on every run.
  EXPECT_NEAR(counts[1] / double(Races), 2.0 / 9, 0.02);
  EXPECT_NEAR(counts[2] / double(Races), 1.0 / 9, 0.02);
}

}  // namespace
}  // namespace tarvex
