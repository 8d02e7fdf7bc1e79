// The results and emerald tally screens, run in-process on the test clock
// with scripted pads (frontend/front_screen_fixture.h): the choices offered
// and returned, the time-out, the replay's times, the panels' digit styles,
// the tally's gems and the guards of the stage's drawers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "devices/input.h"
#include "d3d/flat_draw_fixture.h"
#include "d3d/texture_pages.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/results_fixture.h"
#include "frontend/marked_scene.h"
#include "frontend/menu_vars.h"
#include "frontend/results_screen.h"
#include "base/save_block.h"
#include "frontend/screens.h"
#include "frontend/view_reset.h"
#include "net/network.h"
#include "race/courses/texture_animation.h"
#include "race/items/collectables.h"
#include "race/race_records.h"
#include "race/race_state.h"
#include "shell/loops.h"
#include "base/tables.h"
#include "softrender/item_model.h"
#include "softrender/models_at_place.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

class ResultsScreenTest : public testing::ResultsFixture {
 protected:
  // The software records of the last frame drawn from page `page` at the
  // layout row y, left of column `right` (one unit is one pixel at 640 x 480).
  static std::vector<const DrawPoly*> RecordsAt(s32 page, s32 y, s32 right = 640) {
    std::vector<const DrawPoly*> out;
    for (s32 i = 0; i < DrawPolyCount; ++i) {
      const DrawPoly& p = DrawList[i];
      if (p.tpage == page && p.corner[0].y == y && p.corner[0].x < right) out.push_back(&p);
    }
    std::sort(out.begin(), out.end(), [](const DrawPoly* a, const DrawPoly* b) { return a->corner[0].x < b->corner[0].x; });
    return out;
  }
  static s32 U(const DrawPoly* p) { return p->corner[0].u >> 16; }
  static s32 V(const DrawPoly* p) { return p->corner[0].v >> 16; }

  // The choice panels the last frame drew, as their texel u (64 per choice).
  static std::vector<s32> ChoicePanelsDrawn() {
    std::vector<s32> us;
    for (const DrawPoly* p : RecordsAt(TPageRole[TPSLOT_MENU] + 1, 392)) {
      if (V(p) == 0) us.push_back(U(p));
    }
    return us;
  }
};

// After a network race the set is "leave" alone, the cursor starts on it and
// no move leaves it; confirming returns 2. Otherwise a single race offers
// the three choices and starts on the replay.
TEST_F(ResultsScreenTest, AfterANetworkRaceOnlyLeaveIsOffered) {
  struct Case {
    const char* name;
    s32 network, layout, gameMode, players;
    std::vector<s32> panels;
    s32 returned;
  };
  const Case cases[] = {
      {"network race", 1, 1, 1, 2, {128}, 2},
      {"single race", 0, 0, 0, 1, {0, 64, 128}, 0},
      {"multiplayer race", 0, 1, 1, 2, {64, 128}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LastRaceWasNetwork = c.network;
    GameMode = c.gameMode;
    PlayerCount = RacerCount = c.players;
    s32 frames = 0;
    Pad1([&](s32) -> PadWord {
      if (FadeState != 0 || AnimFrame <= 8) return 0;
      ++frames;
      // Left is tried first: the set's first choice has nothing before it.
      return frames < 20 ? PAD_LEFT : PAD_A;
    });
    EXPECT_EQ(ResultsScreen(c.layout), c.returned);
    EXPECT_EQ(ChoicePanelsDrawn(), c.panels);
    EXPECT_EQ(CountHeard(1), 0) << "a move was made";
  }
}

// Without input the screen leaves with 2 (the sound of a back step) once more
// than 180 seconds have passed since its entry, never with the shell's
// time-out code.
TEST_F(ResultsScreenTest, NoInputLeavesWithTwoAfterThreeMinutes) {
  s32 leftAt = -1;
  s32 fadingAt180 = -1;
  Pad1([&](s32 frame) -> PadWord {
    if (frame == 50) SkipTo(180050);   // second 180 after the entry
    if (frame == 60) fadingAt180 = FadeState;
    if (frame == 70) SkipTo(181500);   // second 181
    if (leftAt < 0 && FadeState == 2) leftAt = frame;
    return 0;
  });
  const s32 r = ResultsScreen(0);
  EXPECT_EQ(r, 2);
  EXPECT_NE(r, SCREEN_TIMEOUT);
  EXPECT_EQ(fadingAt180, 0);
  EXPECT_GT(leftAt, 70);
  EXPECT_EQ(CountHeard(0), 1);
  EXPECT_EQ(CountHeard(2), 0);
}

// A replay's results are the live race's, kept by the shell: racer 0's lap
// times, total, lap and place come back from ReplayResult and no record is
// written; a live race with the same times writes them.
TEST_F(ResultsScreenTest, AReplayShowsTheLiveRaceAndWritesNoRecord) {
  for (const s32 state : {2, 0}) {
    SCOPED_TRACE(state == 2 ? "replay" : "live race");
    InitRecordDefaults();
    PlayState = state;
    const s32 kept[6] = {1000, 1100, 1200, 3300, 3, 2};
    std::copy(std::begin(kept), std::end(kept), ReplayResult);
    Racer& r0 = Players[0];
    r0.lap = 3;
    r0.place = 2;
    for (s32 k = 0; k < 3; ++k) r0.lapTime[k] = static_cast<u32>(kept[k]);
    SaveBlockRecord before = SaveBlock;
    if (state == 2) {
      // What the replay itself left behind.
      r0.lap = 1;
      r0.place = 5;
      for (u32& t : r0.lapTime) t = 7777;
      ResultLapTimes[0][0] = ResultTotals[0] = 1;
    }
    ConfirmOnceFaded();
    EXPECT_EQ(ResultsScreen(0), 0);
    for (s32 k = 0; k < 3; ++k) {
      EXPECT_EQ(ResultLapTimes[0][k], kept[k]) << "lap " << k;
      EXPECT_EQ(static_cast<s32>(r0.lapTime[k] & 0xFFFFFF), kept[k]) << "lap " << k;
    }
    EXPECT_EQ(ResultTotals[0], kept[3]);
    EXPECT_EQ(r0.lap, 3);
    EXPECT_EQ(r0.place, 2);
    const bool same = std::memcmp(&before, &SaveBlock, sizeof SaveBlock) == 0;
    EXPECT_EQ(same, state == 2);
  }
}

// The lap panels of a single race: a lap not completed shows the dash cell,
// a completed lap equal to its record (a tie, or a new record written before
// the panels) the alternate digits, a slower one the normal digits.
TEST_F(ResultsScreenTest, LapPanelsShowDashesRecordsAndNormalDigits) {
  struct Case {
    const char* name;
    s32 lapTime, record;
    s32 u, v;  // the cell of the lap's first glyph
  };
  const Case cases[] = {
      {"a tie with the record", 3723, 3723, 86, 136},
      {"a new record", 3000, 3723, 86, 136},
      {"slower than the record", 3800, 3723, 0, 136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitRecordDefaults();
    SaveBlock.characterRecord[0].rows[1][0] = c.record;
    Racer& r0 = Players[0];
    r0.lap = 1;
    r0.lapTime[0] = static_cast<u32>(c.lapTime);
    ConfirmOnceFaded();
    ResultsScreen(0);
    const s32 icons = TPageRole[TPSLOT_ICONS];
    // Lap 1 at (112, 216): its first glyph (the race panel's time is on
    // the same row at x 488).
    const std::vector<const DrawPoly*> lap1 = RecordsAt(icons, 216, 300);
    ASSERT_FALSE(lap1.empty());
    EXPECT_EQ(lap1.front()->corner[0].x, 112);
    EXPECT_EQ(U(lap1.front()), c.u);
    EXPECT_EQ(V(lap1.front()), c.v);
    // Lap 2 at (112, 256) was not completed: dashes 14 units down.
    const std::vector<const DrawPoly*> lap2 = RecordsAt(icons, 256 + 14, 300);
    ASSERT_FALSE(lap2.empty());
    for (const DrawPoly* p : lap2) {
      EXPECT_EQ(U(p), 177);
      EXPECT_EQ(V(p), 146);
    }
    // No digit on the lap's own row: only its separators.
    for (const DrawPoly* p : RecordsAt(icons, 256, 300)) {
      EXPECT_TRUE(U(p) == 80 || U(p) == 166) << "cell " << U(p) << ", " << V(p);
    }
  }
}

// The tally after a race that took course 2's first gem (gem 2): a win adds
// it to GemResult, and the shell's step after the results stores it in the
// save block; without a win both stay as they were. The screen ends by
// itself once more than six seconds have passed.
TEST_F(ResultsScreenTest, TheTallyKeepsATakenGemOnlyAfterAWin) {
  for (const s32 place : {1, 2}) {
    SCOPED_TRACE(place == 1 ? "won" : "placed second");
    InitRecordDefaults();
    SaveBlock.emeraldState[0] = 2;
    Course = 2;
    EmeraldTaken = 1;
    Players[0].place = static_cast<s16>(place);
    s32 fadingAtSix = -1, leftAt = -1, frame = 0;
    const DWORD start = Elapsed();
    Pad1([&](s32) -> PadWord {
      ++frame;
      if (frame == 40) SkipTo(start + 5500);
      if (frame == 45) fadingAtSix = FadeState;
      if (frame == 50) SkipTo(start + 7600);
      if (leftAt < 0 && FadeState == 2) leftAt = frame;
      return PAD_A;  // the pads do nothing here
    });
    EXPECT_EQ(EmeraldTallyScreen(), 1);
    EXPECT_EQ(fadingAtSix, 0);
    EXPECT_GT(leftAt, 50);
    EXPECT_EQ(PaletteDirty, 1);
    const s32 kept = place == 1 ? 2 : 0;
    EXPECT_EQ(GemResult[0], 2);
    EXPECT_EQ(GemResult[2], kept);
    EXPECT_EQ(GemResult[1], 0) << "the second gem was not taken";
    StoreEmeraldProgress();
    EXPECT_EQ(SaveBlock.emeraldState[2], kept);
    EXPECT_EQ(SaveBlock.emeraldState[0], 2);
  }
}

// The marker ring: a racer with no marker draws none (and divides by
// nothing), one with more than five draws five.
TEST_F(ResultsScreenTest, TheMarkerRingDrawsAtMostFiveAndNoneForNone) {
  for (s32 j = 0; j < PickupMarkerCount; ++j) CollectedMarkers[0][j] = j;
  auto drawn = [&](s32 balloons) {
    Players[0].balloons = balloons;
    StartDrawing();
    DrawResultSpinners(0, 0, 600, 0);
    return DrawPolyCount;
  };
  const s32 one = drawn(1);
  EXPECT_GT(one, 0);
  EXPECT_EQ(drawn(0), 0);
  EXPECT_EQ(drawn(-3), 0);
  const s32 five = drawn(5);
  EXPECT_GT(five, one);
  EXPECT_EQ(drawn(6), five);
  EXPECT_EQ(drawn(17), five);
  EXPECT_EQ(drawn(30000), five);
}

// The landmark of a course is one of its objects (596 on the island): drawn
// when the course holds it, nothing when the course has fewer objects. Each
// sample course holds one there, hidden in races.
TEST_F(ResultsScreenTest, TheLandmarkIsDrawnOnlyWhenTheCourseHoldsIt) {
  for (s32 c = 5; c >= 1; --c) {
    SCOPED_TRACE("course " + std::to_string(c));
    LoadTrack3(CourseFiles(c)->geometry);
    ASSERT_GT(VisObjCount, LandmarkObject[c - 1]);
    EXPECT_EQ(VisObj[LandmarkObject[c - 1]].radius, -1);
    EXPECT_GT(VisObj[LandmarkObject[c - 1]].polygonCount, 0);
    Course = c;
    StartDrawing();
    DrawResultLandmark(0);
    EXPECT_GT(DrawPolyCount, 0);
  }
  const s32 loaded = VisObjCount;
  StartDrawing();
  DrawResultLandmark(0);
  EXPECT_GT(DrawPolyCount, 0);
  VisObjCount = LandmarkObject[0];
  StartDrawing();
  DrawResultLandmark(0);
  EXPECT_EQ(DrawPolyCount, 0);
  VisObjCount = loaded;
}

// The place emblem and its picture exist for places 1-5 only.
TEST_F(ResultsScreenTest, APlaceOutsideOneToFivePicksNoEmblem) {
  EXPECT_STREQ(PlaceEmblemPicture(1), "bin\\emap\\no1.raw");
  EXPECT_STREQ(PlaceEmblemPicture(5), "bin\\emap\\no5.raw");
  for (const s32 place : {0, 6, -1, 255}) {
    SCOPED_TRACE(place);
    EXPECT_EQ(PlaceEmblemPicture(place), nullptr);
    Players[0].place = static_cast<s16>(place);
    StartDrawing();
    DrawResultEmblem();
    EXPECT_EQ(DrawPolyCount, 0);
  }
  Players[0].place = 3;
  StartDrawing();
  DrawResultEmblem();
  EXPECT_GT(DrawPolyCount, 0);
}

// The Direct3D renderer's path: after a single race the icon page is made
// again (its page marked for destruction), and both screens run to their
// ends.
TEST_F(ResultsScreenTest, Direct3DRunsBothScreens) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, d3dappi.TextureType, d3dappi.TextureStatus);
  RenderMode = RENDER_D3D;
  d3dappi.TextureStatus[TPageRole[TPSLOT_ICONS]] = D3DTEXTURE_STATUS_READY;
  const std::size_t before = testing::ReadLines("tarvex.log").size();
  ConfirmOnceFaded();
  EXPECT_EQ(ResultsScreen(0), 0);
  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  const std::string destroyed = std::to_string(TPageRole[TPSLOT_ICONS]) + " -> D3DTEXTURE_STATUS_DESTROY";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(destroyed) != std::string::npos; }));

  Course = 3;
  EmeraldTaken = 3;
  Players[0].place = 2;
  Pad1([&](s32) -> PadWord {
    SkipTo(Elapsed() + 100);  // the seconds pass quickly
    return 0;
  });
  EXPECT_EQ(EmeraldTallyScreen(), 1);
  EXPECT_EQ(GemResult[5], 0);
  EXPECT_EQ(GemResult[6], 0);
}

// In the Direct3D renderer the stage's racers are drawn with their own
// models: faces of the character pages reach the device every frame.
TEST_F(ResultsScreenTest, Direct3DDrawsThePlayersModelsOnTheStage) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, d3dappi);
  flat_draw_test::RecordingDevice device;
  RenderMode = RENDER_D3D;
  d3dappi.lpD3DDevice = &device;
  const s32 pages[2] = {TPageRole[TPSLOT_PLAYER0], TPageRole[TPSLOT_PLAYER1]};
  for (s32 p : pages) {
    d3dappi.TextureStatus[p] = D3DTEXTURE_STATUS_READY;
    d3dappi.TextureHandle[p] = static_cast<D3DTEXTUREHANDLE>(0x7000 + p);
  }
  PlayerCount = 2;
  ConfirmOnceFaded();
  EXPECT_EQ(ResultsScreen(0), 0);
  std::size_t modelVertices = 0;
  for (const flat_draw_test::RecordingDevice::Draw& d : device.draws) {
    if (d.handle == 0x7000u + pages[0] || d.handle == 0x7000u + pages[1]) modelVertices += d.vertices.size();
  }
  EXPECT_GT(modelVertices, 0u);
  EXPECT_GT(device.scenes, 0);
}

// Every course's landmark on the results stage: track object 596, 1006,
// 946, 864, 848 for courses 1 to 5, shrunk by 7, 12, 5, 4, 10, at (128, 50)
// with one player, (128, -65) with three, (0, 0) with two or four, 352
// deep, as the model drawer draws it.
TEST_F(ResultsScreenTest, EveryCourseDrawsItsLandmarkAtItsSizeAndPlace) {
  testing::MarkedScene scene;
  const s32 objects[5] = {596, 1006, 946, 864, 848};
  const s32 divisors[5] = {7, 12, 5, 4, 10};
  const s32 placeX[5] = {0, 128, 0, 128, 0}, placeY[5] = {0, 50, 0, -65, 0};
  const s32 spin = 1000;
  for (s32 c = 1; c <= 5; ++c) {
    for (s32 players = 1; players <= 4; ++players) {
      SCOPED_TRACE(::testing::Message() << "course " << c << ", " << players << " players");
      Course = c;
      PlayerCount = players;
      StartDrawing();
      DrawResultLandmark(spin);
      const std::vector<testing::SceneRecord> drawn = testing::MarkedRecords();
      ASSERT_EQ(drawn.size(), 1u);
      StartDrawing();
      PXL_DrawModelAt(placeX[players], placeY[players], 352, 3840, 4095 - spin, 0, scene.Object(objects[c - 1]), 0, 0,
                      divisors[c - 1]);
      EXPECT_EQ(drawn, testing::MarkedRecords());
    }
  }
}

// Every character's marker ring has its radius: 64, 64, 64, 80, 96, 64, 64,
// 64, 72, 80 for characters 0 to 9. One marker at angle 0 stands the radius
// to the right of the racer, unturned, a third of its size, in its colour.
TEST_F(ResultsScreenTest, EveryCharacterRingsItsMarkersAtItsRadius) {
  const s32 radius[10] = {64, 64, 64, 80, 96, 64, 64, 64, 72, 80};
  CollectedMarkers[0][0] = 3;
  PickupMarkers[3].red = 200;
  PickupMarkers[3].green = 100;
  PickupMarkers[3].blue = 50;
  Players[0].balloons = 1;
  AnimFrame = 0;
  for (s32 c = 0; c < 10; ++c) {
    SCOPED_TRACE("character " + std::to_string(c));
    Players[0].type = static_cast<s16>(c);
    StartDrawing();
    DrawResultSpinners(-144, 96, 384, 0);
    const std::vector<testing::SceneRecord> drawn = testing::SceneRecords();
    ASSERT_FALSE(drawn.empty());
    StartDrawing();
    PXL_DrawItemModel(-144 + radius[c], 96, 384, 0, 0, 0, 0, 3, 200, 100, 50);
    EXPECT_EQ(drawn, testing::SceneRecords());
  }
}

// Every gem of the tally has its place and colour: gem g at (2x + 256,
// 192 - 2y), 128 x 96, for its place (x, y) about the ring, lit by its
// colour.
TEST_F(ResultsScreenTest, EveryGemOfTheTallyHasItsPlaceAndColour) {
  const s32 places[7][2] = {{-111, -25}, {-37, -25}, {37, -25}, {111, -25}, {-75, -75}, {0, -75}, {75, -75}};
  const s32 colours[7][3] = {{0, 1600000, 1600000}, {0, 1600000, 0},       {1600000, 0, 1600000},
                             {1600000, 1600000, 0}, {1600000, 800000, 0}, {1600000, 0, 0},
                             {1600000, 1600000, 1600000}};
  for (s32 gem = 0; gem < 7; ++gem) {
    SCOPED_TRACE("gem " + std::to_string(gem));
    StartDrawing();
    PXL_DrawGemSprite(gem);
    ASSERT_EQ(DrawPolyCount, 1);
    const DrawPoly& p = DrawList[0];
    EXPECT_EQ(p.corner[0].x, 2 * places[gem][0] + 256);
    EXPECT_EQ(p.corner[0].y, 192 - 2 * places[gem][1]);
    EXPECT_EQ(p.corner[2].x - p.corner[0].x + 1, 128);
    EXPECT_EQ(p.corner[2].y - p.corner[0].y + 1, 96);
    EXPECT_EQ(p.corner[0].r, colours[gem][0]);
    EXPECT_EQ(p.corner[0].g, colours[gem][1]);
    EXPECT_EQ(p.corner[0].b, colours[gem][2]);
  }
}

// Every course's gems: the first taken when bit 0 of EmeraldTaken is set,
// the second when bit 1 is (course 1: gem 0 and none; course 2: gems 2 and
// 1; course 3: 5 and 6; course 4: 3 and 4). A win adds the taken gem to
// the tally's gems, and it is shown large at the first gem's start (182,
// 40) whichever of the two it is.
TEST_F(ResultsScreenTest, EveryCourseTakesItsOwnGems) {
  const s32 gems[4][2] = {{0, -1}, {2, 1}, {5, 6}, {3, 4}};
  for (s32 c = 1; c <= 4; ++c) {
    for (s32 bit = 0; bit < 2; ++bit) {
      SCOPED_TRACE(::testing::Message() << "course " << c << " bit " << bit);
      InitRecordDefaults();
      Course = c;
      EmeraldTaken = 1 << bit;
      Players[0].place = 1;
      const DWORD start = Elapsed();
      s32 frame = 0;
      Pad1([&](s32) -> PadWord {
        if (++frame == 20) SkipTo(start + 7600);
        return 0;
      });
      EXPECT_EQ(EmeraldTallyScreen(), 1);
      const s32 taken = gems[c - 1][bit];
      for (s32 g = 0; g < 7; ++g) EXPECT_EQ(GemResult[g], g == taken ? 2 : 0) << "gem " << g;
      // The last frame's large gem.
      std::vector<testing::SceneRecord> large;
      for (const testing::SceneRecord& r : testing::SceneRecords()) {
        if (r.page == TPageRole[TPSLOT_MENU] + 2) large.push_back(r);
      }
      if (taken < 0) {
        EXPECT_TRUE(large.empty());
        continue;
      }
      ASSERT_EQ(large.size(), 1u);
      const std::vector<testing::SceneRecord> drawn = large;
      StartDrawing();
      PXL_DrawLargeGemSprite(182, 40, taken);
      EXPECT_EQ(drawn, testing::SceneRecords());
    }
  }
}

// After a race racer 0 did not win, the course's first gem falls once two
// seconds have passed and its second once three have (each frame speed +=
// 64 and y += speed, y in 8.8 grid units; a large gem at grid y is drawn at
// 2y - 64, so at rest at 16). The second gem keeps its own fall when the
// first was not taken: it is then only drawn at the first's place (grid x
// 182, drawn at 284; the second's own place is 272, drawn at 464).
TEST_F(ResultsScreenTest, TheTakenGemsFallAwayAfterTwoAndThreeSeconds) {
  struct Case {
    const char* name;
    s32 taken;                // EmeraldTaken on course 2 (gems 2 and 1)
    std::vector<s32> xs;      // drawn x of the large gems, by course gem
    std::vector<bool> at2_5;  // fallen by 2.5 seconds
  };
  const Case cases[] = {
      {"both gems", 3, {284, 464}, {true, false}},
      {"the second alone", 2, {284}, {false}},
      {"the first alone", 1, {284}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitRecordDefaults();
    Course = 2;
    EmeraldTaken = c.taken;
    Players[0].place = 2;
    SkipTo((Elapsed() / 1000 + 1) * 1000);  // the screen starts on a whole second
    const DWORD start = Elapsed();
    s32 frame = 0;
    // The drawn y of the large gem drawn at x on the last frame; -1 none.
    auto largeY = [&](s32 x) {
      for (s32 i = 0; i < DrawPolyCount; ++i) {
        const DrawPoly& p = DrawList[i];
        if (p.tpage == TPageRole[TPSLOT_MENU] + 2 && p.corner[0].x == x) return p.corner[0].y;
      }
      return -1;
    };
    std::vector<s32> before, half, after;
    Pad1([&](s32) -> PadWord {
      ++frame;
      if (frame == 10) {
        for (s32 x : c.xs) before.push_back(largeY(x));
        SkipTo(start + 2500);
      }
      if (frame == 14) {
        for (s32 x : c.xs) half.push_back(largeY(x));
        SkipTo(start + 3100);
      }
      if (frame == 18) {
        for (s32 x : c.xs) after.push_back(largeY(x));
        SkipTo(start + 7600);
      }
      return 0;
    });
    EXPECT_EQ(EmeraldTallyScreen(), 1);
    ASSERT_EQ(after.size(), c.xs.size());
    for (std::size_t k = 0; k < c.xs.size(); ++k) {
      SCOPED_TRACE("gem drawn at " + std::to_string(c.xs[k]));
      EXPECT_EQ(before[k], 16);
      if (c.at2_5[k]) {
        EXPECT_GT(half[k], 16);
      } else {
        EXPECT_EQ(half[k], 16);
      }
      EXPECT_GT(after[k], 16);
    }
    if (c.taken == 2) {
      EXPECT_EQ(largeY(464), -1) << "nothing at the second's own place";
    }
  }
}

// Every course's records on the results: each layout's record panels show
// the records of player 0's character from the rows of the layout's kind
// (race total and best lap: rows 0 and 1 after a single race, 2 and 3 after
// time attack sub-mode 0, 4 and 5 after sub-mode 1; race totals only, row 6
// after sub-mode 3 and row 7 after sub-mode 2), in the course's column
// (course id - 1). Each record is a time of its own: (column + 1) minutes
// and (row + 10) seconds.
TEST_F(ResultsScreenTest, EveryLayoutAndCourseShowsTheCharactersRecordsOfItsRows) {
  for (s32 row = 0; row < 8; ++row) {
    for (s32 col = 0; col < 5; ++col) {
      for (s32 ch = 0; ch < 10; ++ch) {
        SaveBlock.characterRecord[ch].rows[row][col] = ch == 6 ? (col + 1) * 3600 + (row + 10) * 60 : 9 * 3600;
      }
    }
  }
  Players[0].type = 6;
  Players[0].lap = 0;
  struct Layout {
    s32 layout;
    s32 raceY, raceRow;  // the race-record panel's layout row and record row
    s32 lapY, lapRow;    // the lap-record panel's, -1 none
  };
  const Layout layouts[] = {{0, 296, 0, 256, 1}, {3, 296, 2, 256, 3}, {4, 296, 4, 256, 5},
                            {5, 280, 6, -1, -1}, {6, 280, 7, -1, -1}};
  // The minutes' units and the seconds of the time whose glyphs start at x.
  auto timeAt = [](s32 x, s32 y) {
    s32 d[3] = {-1, -1, -1};
    for (const DrawPoly* p : RecordsAt(TPageRole[TPSLOT_ICONS], y)) {
      if (V(p) != 136) continue;
      const s32 at = p->corner[0].x - x;
      if (at == 16) d[0] = U(p) / 8;
      if (at == 40) d[1] = U(p) / 8;
      if (at == 56) d[2] = U(p) / 8;
    }
    return std::vector<s32>{d[0], 10 * d[1] + d[2]};
  };
  for (const Layout& l : layouts) {
    for (s32 c = 1; c <= 5; ++c) {
      SCOPED_TRACE(::testing::Message() << "layout " << l.layout << ", course " << c);
      Course = c;
      StartDrawing();
      PXL_DrawResultTimes(l.layout);
      const s32 x = l.lapRow >= 0 ? 488 : 328;
      EXPECT_EQ(timeAt(x, l.raceY), (std::vector<s32>{c, l.raceRow + 10})) << "race record";
      if (l.lapRow >= 0) {
        EXPECT_EQ(timeAt(x, l.lapY), (std::vector<s32>{c, l.lapRow + 10})) << "lap record";
      }
    }
  }
}

// Every course steps its own texture rows on the results: the island rows 1
// and 2, the city 3 to 6, the factory 8 to 11, the ruin 7, the emerald
// course none.
TEST_F(ResultsScreenTest, EveryCourseStepsItsOwnTextureRows) {
  testing::SavedGlobals rows;
  rows.KeepAll(TexAnimRows);
  const std::vector<s32> stepped[6] = {{}, {1, 2}, {3, 4, 5, 6}, {8, 9, 10, 11}, {7}, {}};
  for (s32 c = 1; c <= 5; ++c) {
    SCOPED_TRACE("course " + std::to_string(c));
    for (TexAnimRow& r : TexAnimRows) r.countdown = 1000000;
    Course = c;
    ConfirmOnceFaded();
    ResultsScreen(0);
    for (s32 n = 0; n < TexAnimRowCount; ++n) {
      const bool wanted = std::find(stepped[c].begin(), stepped[c].end(), n) != stepped[c].end();
      EXPECT_EQ(TexAnimRows[n].countdown < 1000000, wanted) << "row " << n;
    }
  }
}

}  // namespace
}  // namespace tarvex
