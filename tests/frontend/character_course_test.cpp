// The character and course choices, run on the test clock with scripted
// pads: the characters left in the racers and in ChosenCharacter (the
// computer racers filled in beside player 0), the duplicate rule, the
// course items reachable, the course set by a choice and the preview pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "race/racers/racer_light.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "devices/input.h"
#include "frontend/marked_scene.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_fixture.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_frames.h"
#include "frontend/showcase_racer.h"
#include "race/race_state.h"
#include "race/cameras/cameras.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/models_at_place.h"
#include "softrender/racer_pass.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

using CharacterSelectTest = testing::SelectScreenTest;
using CourseSelectTest = testing::SelectScreenTest;

// One player confirms the character the screen opens on.
struct CharacterCourseFillCase {
  const char* name;
  s32 chosen;           // ChosenCharacter[0] left by the last visit (the slot follows)
  s32 subMode;
  std::vector<s32> selectable;  // characters 4 to 9 made selectable
  s32 racers[5];        // the racers' characters afterwards
};

void PrintTo(const CharacterCourseFillCase& c, std::ostream* os) { *os << c.name; }

class CharacterFillTest : public testing::SelectScreenTest,
                          public ::testing::WithParamInterface<CharacterCourseFillCase> {};

TEST_P(CharacterFillTest, ComputerRacersBesidePlayerZero) {
  const CharacterCourseFillCase& c = GetParam();
  for (s32 k : c.selectable) SaveBlock.characterState[k] = 2;
  SubMode = c.subMode;
  ChosenCharacter[0] = c.chosen;
  MenuVars[16] = c.chosen == 9 ? 0 : c.chosen;
  MenuVars[21] = c.chosen == 9 ? 40 : 0;
  Pad1([](s32) -> PadWord { return FadeState == 0 ? PAD_A : 0; });
  EXPECT_EQ(CharacterSelectScreen(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Players[i].type, c.racers[i]) << "racer " << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ChosenCharacter[i], c.racers[i]) << "racer " << i;
  EXPECT_EQ(MenuVars[16], c.chosen == 9 ? 0 : c.chosen);
  EXPECT_EQ(MenuVars[21], c.chosen == 9 ? 40 : 0);
  EXPECT_EQ(MenuVars[12], 1);
  EXPECT_EQ(CountHeard(2), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, CharacterFillTest,
    ::testing::Values(
        CharacterCourseFillCase{"Character0", 0, 0, {}, {0, 1, 2, 3, 4}},
        CharacterCourseFillCase{"Character3", 3, 0, {}, {3, 0, 1, 2, 4}},
        // The order 9, 7, 5, 6, 8, 0, 2, 1, 4, 3 without the player's own.
        CharacterCourseFillCase{"Character5", 5, 0, {5, 6, 7, 8, 9}, {5, 9, 7, 6, 8}},
        // Locked characters above 4 are passed over; 0 never beside a 9.
        CharacterCourseFillCase{"Character9", 9, 0, {9}, {9, 2, 1, 4, 3}},
        CharacterCourseFillCase{"Character5Beside9", 5, 0, {5, 9}, {5, 9, 0, 2, 1}},
        // In sub-mode 2 no 0 once a 9 was given.
        CharacterCourseFillCase{"Character5Beside9SubMode2", 5, 2, {5, 9}, {5, 9, 2, 1, 4}}),
    [](const auto& test) { return std::string(test.param.name); });

// A single player coming back keeps the last character only while it is
// selectable and the player count is the same.
TEST_F(CharacterSelectTest, ASinglePlayerReturningKeepsTheLastCharacter) {
  ChosenCharacter[0] = 2;
  MenuVars[16] = 2;
  MenuVars[12] = 2;  // the last visit had two players
  Pad1([](s32) -> PadWord { return FadeState == 0 ? PAD_A : 0; });
  EXPECT_EQ(CharacterSelectScreen(), 1);
  EXPECT_EQ(Players[0].type, 0);
  EXPECT_EQ(MenuVars[16], 0);
}

// Player 1 moves onto player 0's character: its confirm needs PAD_X held.
TEST_F(CharacterSelectTest, TwoPlayersOnOneCharacterNeedX) {
  GameMode = 1;
  PlayerCount = RacerCount = 2;
  Players[0].pad = &Pads[0];
  Players[1].pad = &Pads[1];
  s32 readyWithoutX = -1;
  Devices([&](s32 frame, PadWord (&pads)[PadCount]) {
    if (FadeState != 0) return;
    if (frame == 30) pads[1] = PAD_LEFT;    // player 1: slot 1 to slot 0
    if (frame == 60) pads[0] = PAD_A;       // player 0 confirms character 0
    if (frame >= 80 && frame < 100) pads[1] = PAD_A;  // refused
    if (frame == 100) readyWithoutX = MenuVars[30];
    if (frame >= 110) pads[1] = PAD_A | PAD_X;
  });
  EXPECT_EQ(CharacterSelectScreen(), 1);
  EXPECT_EQ(readyWithoutX, 0);
  EXPECT_EQ(ChosenCharacter[0], 0);
  EXPECT_EQ(ChosenCharacter[1], 0);
  // No computer racers in a multiplayer race.
  EXPECT_EQ(Players[2].type, 2);
  EXPECT_EQ(MenuVars[16], 0);
  EXPECT_EQ(MenuVars[17], 0);
  EXPECT_EQ(MenuVars[12], 2);
}

// Character 9 is reached only through slot 0's toggle, while it is
// selectable.
TEST_F(CharacterSelectTest, DownOnSlotZeroTogglesToCharacterNine) {
  SaveBlock.characterState[9] = 2;
  bool toggled = false;
  Pad1([&](s32) -> PadWord {
    if (FadeState != 0) return 0;
    if (!toggled) {
      toggled = WorkArea[2] == 40;
      return PAD_DOWN;
    }
    return PAD_A;
  });
  EXPECT_EQ(CharacterSelectScreen(), 1);
  EXPECT_EQ(ChosenCharacter[0], 9);
  EXPECT_EQ(MenuVars[21], 40);
  EXPECT_EQ(Players[1].type, 2);  // never 0 beside 9
}

TEST_F(CharacterSelectTest, DownDoesNothingWhileCharacterNineIsLocked) {
  s32 frames = 0;
  Pad1([&](s32) -> PadWord {
    if (FadeState != 0) return 0;
    return ++frames < 40 ? PAD_DOWN : PAD_A;
  });
  EXPECT_EQ(CharacterSelectScreen(), 1);
  EXPECT_EQ(ChosenCharacter[0], 0);
  EXPECT_EQ(MenuVars[21], 0);
}

// The moves skip characters that cannot be chosen: from slot 3 right goes
// to 5 when 4 is only shown.
TEST_F(CharacterSelectTest, RightSkipsCharactersThatCannotBeChosen) {
  SaveBlock.characterState[5] = 2;
  ChosenCharacter[0] = 3;
  MenuVars[16] = 3;
  bool moved = false;
  Pad1([&](s32) -> PadWord {
    if (FadeState != 0) return 0;
    if (!moved) {
      moved = WorkArea[10] != 3 && WorkArea[11] == WorkArea[12];
      return moved ? 0 : PAD_RIGHT;
    }
    return PAD_A;
  });
  EXPECT_EQ(CharacterSelectScreen(), 1);
  EXPECT_EQ(ChosenCharacter[0], 5);
  EXPECT_EQ(MenuVars[16], 5);
}

// A save file may lock a character of slots 1 to 4, which have no
// silhouette: no rectangle of the frame reads above the picture page.
TEST_F(CharacterSelectTest, LockedLowSlotsDrawInsideThePage) {
  for (s32 k = 1; k < 10; ++k) SaveBlock.characterState[k] = 0;
  Pad1([](s32 frame) -> PadWord { return frame > 40 ? PAD_B : 0; });
  EXPECT_EQ(CharacterSelectScreen(), SCREEN_BACK);
  // The last frame drawn is still in the draw list.
  s32 pictures = 0;
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    if (p.tpage != TPageRole[TPSLOT_MENU] + 1) continue;
    ++pictures;
    EXPECT_GE(p.corner[0].v, 0) << "record " << i;
    EXPECT_LE(p.corner[2].v, 256 << 16) << "record " << i;
  }
  EXPECT_GT(pictures, 9);
}

// Course screen: the course chosen, the items reachable and the remembered
// item.
struct CharacterCourseChoiceCase {
  const char* name;
  s32 emeraldState;  // courseState of course 5
  s32 remembered;    // MenuVars[20]
  s32 rights;        // RIGHT held this many frames first
  s32 lefts;         // then LEFT steps, each held until the glide ends
  s32 reached;       // the item after the RIGHTs
  s32 course;        // Course after the accept
  s32 item;          // MenuVars[20] afterwards
};

void PrintTo(const CharacterCourseChoiceCase& c, std::ostream* os) { *os << c.name; }

class CourseChoiceTest : public testing::SelectScreenTest,
                         public ::testing::WithParamInterface<CharacterCourseChoiceCase> {};

TEST_P(CourseChoiceTest, AcceptSetsTheCourseOfTheItem) {
  const CharacterCourseChoiceCase& c = GetParam();
  SaveBlock.courseState[4] = c.emeraldState;
  MenuVars[20] = c.remembered;
  s32 frame0 = -1, reached = -1, lefts = 0;
  Pad1([&](s32 frame) -> PadWord {
    if (FadeState != 0) return 0;
    if (frame0 < 0) frame0 = frame;
    if (frame - frame0 < c.rights) return PAD_RIGHT;
    if (reached < 0) reached = WorkArea[10];
    if (lefts < c.lefts) {
      if (WorkArea[10] == reached - lefts - 1 && WorkArea[11] == WorkArea[12]) {
        ++lefts;
        return 0;
      }
      return PAD_LEFT;
    }
    return PAD_A;
  });
  EXPECT_EQ(CourseSelectScreen(), 1);
  if (c.rights > 0) {
    EXPECT_EQ(reached, c.reached);
  }
  EXPECT_EQ(Course, c.course);
  EXPECT_EQ(MenuVars[20], c.item);
}

INSTANTIATE_TEST_SUITE_P(
    Courses, CourseChoiceTest,
    ::testing::Values(
        // The emerald course closed: right stops at the factory.
        CharacterCourseChoiceCase{"ClosedEmeraldStopsAtItem3", 0, 0, 200, 1, 3, 4, 2},
        CharacterCourseChoiceCase{"OpenEmeraldReachesItem4", 1, 0, 200, 0, 4, 5, 4},
        CharacterCourseChoiceCase{"RememberedEmeraldClosedOpensAt0", 0, 4, 0, 0, 0, 1, 0},
        CharacterCourseChoiceCase{"RememberedEmeraldOpen", 2, 4, 0, 0, 4, 5, 4},
        CharacterCourseChoiceCase{"RememberedCity", 0, 1, 0, 0, 1, 2, 1},
        CharacterCourseChoiceCase{"Factory", 0, 3, 0, 0, 3, 3, 3}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CourseSelectTest, UpAndDownTiltThePreviewWithinItsRange) {
  s32 highest = 0, lowest = 1000;
  Pad1([&](s32 frame) -> PadWord {
    if (FadeState != 0) return 0;
    if (frame < 150) {
      highest = std::max(highest, WorkArea[20]);
      return PAD_UP;
    }
    if (frame < 300) {
      lowest = std::min(lowest, WorkArea[20]);
      return PAD_DOWN;
    }
    return PAD_B;
  });
  EXPECT_EQ(CourseSelectScreen(), SCREEN_BACK);
  EXPECT_EQ(highest, 672);
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(MenuVars[20], 0);
}

TEST_F(CourseSelectTest, TimesOutAfterThirtyOneIdleSeconds) {
  Pad1([&](s32 frame) -> PadWord {
    if (frame == 30) SkipTo(29000);
    return 0;
  });
  EXPECT_EQ(CourseSelectScreen(), SCREEN_TIMEOUT);
  EXPECT_GE(Elapsed(), 31000u);
  EXPECT_LT(Elapsed(), 33000u);
  EXPECT_EQ(CountHeard(0), 1);
}

// The Direct3D renderer's path: the character screen reports the texture
// type of pages 0 to 20 at its entry, and runs to its choice.
TEST_F(CharacterSelectTest, Direct3DLogsTheTextureTypesAndRuns) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, d3dappi.TextureType, d3dappi.TextureStatus);
  RenderMode = RENDER_D3D;
  d3dappi.TextureType[3] = D3DTEXTURE_TYPE_16BIT_RGB;
  d3dappi.TextureType[4] = D3DTEXTURE_TYPE_8BIT_PALL;
  d3dappi.TextureType[5] = 0;
  const std::size_t before = testing::ReadLines("tarvex.log").size();
  Pad1([](s32) -> PadWord { return FadeState == 0 ? PAD_A : 0; });
  EXPECT_EQ(CharacterSelectScreen(), 1);
  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  EXPECT_TRUE(testing::InOrder(lines, {"CharacterSelectScreen", "3 D3DTEXTURE_TYPE_16BIT_RGB",
                                       "4 D3DTEXTURE_TYPE_8BIT_PALL", "5 D3DTEXTURE_TYPE_NULL"}));
}

// A Direct3D card with 4 MB of video memory: the course screen's entry loads
// the remembered course's preview pages once the previous screen's pages are
// dropped and before its background and pictures.
TEST_F(CourseSelectTest, SmallCardLoadsTheEntryPreviewBeforeTheScreensPages) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, PCVRAM, d3dappi.TextureType, d3dappi.TextureStatus);
  RenderMode = RENDER_D3D;
  PCVRAM = 4;
  MenuVars[20] = 1;  // the city
  const std::size_t before = testing::ReadLines("tarvex.log").size();
  Pad1([](s32) -> PadWord { return FadeState == 0 ? PAD_B : 0; });
  EXPECT_EQ(CourseSelectScreen(), SCREEN_BACK);
  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  const std::string back = std::to_string(BackTPage());
  EXPECT_TRUE(testing::InOrder(lines, {"CourseSelectScreen", "D3D_LoadTPageRGB(10,city\\city02.raw)",
                                       "D3D_LoadTPageRGB(11,city\\city00.raw)",
                                       "D3D_LoadTPageRGB(" + back + ",general\\tarvex.raw)"}));
}

// A screen rectangle of the draw list in layout units: the page (counted
// from the screen's picture page), the place and the texel corner.
struct CourseScreenRect {
  s32 page, x, y, u, v;
  auto operator<=>(const CourseScreenRect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CourseScreenRect& r) {
  return os << "(+" << r.page << " " << r.x << "," << r.y << " from " << r.u << "," << r.v << ")";
}

std::vector<CourseScreenRect> CourseScreenRects() {
  std::vector<CourseScreenRect> out;
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    if ((p.flags & POLY_SPRITE) == 0) continue;
    out.push_back({p.tpage - (BackTPage() + 1), (p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX,
                   (p.corner[0].y - ViewClipTop) * 512 / ViewScaleY, p.corner[0].u >> 16, p.corner[0].v >> 16});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every course item's frame: its caption, the cursor over it, the five
// icons, the trophies only while the item's own course is won, the mark
// over the emerald icon while that course is closed, and the item's
// preview (menu objects 2, 3, 0, 1, 4 for the island, city, ruin, factory
// and emerald course) drawn as the model drawer draws it at the pitch's
// place, with Course the item's course id (1, 2, 4, 3, 5).
TEST_F(CourseSelectTest, EveryItemShowsItsCaptionIconsTrophiesAndPreview) {
  testing::MarkedScene scene;
  SetViewport(&GameViewRecord);
  const s32 ids[5] = {1, 2, 4, 3, 5};
  const s32 xs[5] = {12, 72, 132, 192, 252};
  const s32 iconV[5] = {0, 48, 96, 144, 192};
  const s32 previews[5] = {2, 3, 0, 1, 4};
  const s32 d = 300;
  AnimFrame = 21;  // trophy frame 10, and 21 on the right
  for (s32 item = 0; item < 5; ++item) {
    for (bool won : {true, false}) {
      for (s32 emerald : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "item " << item << (won ? " won" : " not won") << " emerald state "
                                          << emerald);
        for (s32 id = 1; id <= 5; ++id) SaveBlock.courseState[id - 1] = id == ids[item] ? (won ? 2 : 1) : (won ? 1 : 2);
        if (ids[item] != 5) SaveBlock.courseState[4] = emerald;
        const bool emeraldClosed = SaveBlock.courseState[4] == 0;
        WorkArea[10] = item;
        WorkArea[13] = xs[item];
        WorkArea[20] = d;
        WorkArea[0] = 1234;
        Course = 0;
        ClearScreenBuckets();
        DrawCourseSelectFrame();
        EXPECT_EQ(Course, ids[item]);
        std::vector<CourseScreenRect> want = {{0, 0, 32, 0, 0},     {0, 320, 32, 0, 32},
                                              {0, 128, 288, 0, 64 + 16 * item}, {0, 2 * xs[item] - 8, 336, 0, 192}};
        for (s32 i = 0; i < 5; ++i) want.push_back({0, 2 * xs[i], 360, 200, iconV[i]});
        if (emeraldClosed) want.push_back({0, 504, 360, 144, 192});
        if (won) {
          want.push_back({1, 96, 200, (10 & 7) * 32, (10 >> 3) * 40});
          want.push_back({1, 480, 200, (21 & 7) * 32, (21 >> 3) * 40});
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(CourseScreenRects(), want);

        const std::vector<testing::SceneRecord> drawn = testing::MarkedRecords();
        ASSERT_FALSE(drawn.empty());
        ClearScreenBuckets();
        Course = ids[item];
        PXL_DrawModelAt(0, SinTable[(3 * d) & 4095] >> 7, CosTable[d & 4095] >> 4, 4096 - d, 1234, 0,
                        scene.Object(previews[item]), 0, 0, 0);
        EXPECT_EQ(drawn, testing::MarkedRecords());
      }
    }
  }
}

// The menu scene's pages, each course's previews among them: pages 0-2 the
// ruin's, 3-5 the factory's, 6-9 the island's, 10-11 the city's, 12 the
// emerald course's, then the menu picture, the two character pages and the
// icon page, each page loaded from its own file.
TEST_F(CourseSelectTest, TheMenuSceneLoadsEveryCoursesPreviewPagesFromTheirFiles) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, d3dappi.TextureStatus, d3dappi.TextureType);
  RenderMode = RENDER_D3D;
  PCVRAM = 8;
  const std::size_t before = testing::ReadLines("tarvex.log").size();
  InitOptionStuff();
  std::vector<std::string> loads;
  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  for (std::size_t i = std::min(before, lines.size()); i < lines.size(); ++i) {
    if (lines[i].starts_with("D3D_LoadTPageRGB(")) loads.push_back(lines[i]);
  }
  const char* files[17] = {"ruin\\ruin00.raw",      "ruin\\ruin03.raw",        "ruin\\ruin01.raw",
                           "factory\\fact00.raw",   "factory\\fact01.raw",     "factory\\fact02.raw",
                           "island\\island01.raw",  "island\\island04.raw",    "island\\island03.raw",
                           "island\\island02.raw",  "city\\city02.raw",        "city\\city00.raw",
                           "emerald\\cas00.raw",    "bin\\option\\option00.raw", "general\\player00.raw",
                           "general\\player01.raw", "general\\icon01.raw"};
  std::vector<std::string> wanted;
  for (s32 p = 0; p < 17; ++p) wanted.push_back("D3D_LoadTPageRGB(" + std::to_string(p) + "," + files[p] + ")");
  EXPECT_EQ(loads, wanted);
}

// Every slot of the character choice in each of its states: slot 0 shows
// the toggle's portrait (v the toggle's position), slots 1-3 their
// portraits at u 172 and slots 4-8 at u 200 (v 0, 40, 80, 120, 160 down
// the page), slots 5-8 a silhouette at (228, 40k - 200) while locked, and a
// slot not selectable a mark added over it, (200, 200) on slot 4 and
// (228, 160) on the others; each player's cursor over its slot, a ready
// player's on every other pair of frames.
TEST_F(CharacterSelectTest, EverySlotAndCursorDrawsItsCellInItsPlace) {
  struct Rect {
    s32 page, x, y, u, v;
    bool added;
    auto operator<=>(const Rect&) const = default;
  };
  auto rects = [] {
    std::vector<Rect> out;
    for (s32 i = 0; i < DrawPolyCount; ++i) {
      const DrawPoly& p = DrawList[i];
      if ((p.flags & POLY_SPRITE) == 0) continue;
      out.push_back({p.tpage - (BackTPage() + 1), (p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX,
                     (p.corner[0].y - ViewClipTop) * 512 / ViewScaleY, p.corner[0].u >> 16, p.corner[0].v >> 16,
                     (p.flags & POLY_ADDITIVE) != 0});
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  SetViewport(&GameViewRecord);
  const s32 xs[9] = {10, 44, 78, 112, 146, 180, 214, 248, 282};
  const s32 portrait[9][2] = {{172, 0},  {172, 80}, {172, 120}, {172, 160}, {200, 0},
                              {200, 40}, {200, 80}, {200, 120}, {200, 160}};
  PlayerCount = 3;
  for (s32 p = 0; p < 4; ++p) WorkArea[13 + 10 * p] = xs[2 * p + 1];
  WorkArea[2] = 22;  // the toggle on its way
  for (s32 shift = 0; shift < 3; ++shift) {
    for (s32 frame : {2, 0}) {
      SCOPED_TRACE(::testing::Message() << "states shifted by " << shift << ", frame " << frame);
      for (s32 k = 0; k < 10; ++k) SaveBlock.characterState[k] = (k + shift) % 3;
      AnimFrame = frame;
      MenuVars[29] = 0;
      MenuVars[30] = 1;  // player 1 ready
      MenuVars[31] = 0;
      ClearScreenBuckets();
      DrawCharacterSelectFrame();
      std::vector<Rect> want = {{0, 0, 32, 0, 0, false}, {0, 320, 32, 0, 32, false}, {0, 20, 360, 172, 22, false}};
      for (s32 k = 1; k < 9; ++k) {
        const s32 state = SaveBlock.characterState[k];
        if (state == 0 && k >= 5) {
          want.push_back({0, 2 * xs[k], 360, 228, 40 * k - 200, false});
        } else {
          want.push_back({0, 2 * xs[k], 360, portrait[k][0], portrait[k][1], false});
        }
        if (state != 2) want.push_back({0, 2 * xs[k], 360, k == 4 ? 200 : 228, k == 4 ? 200 : 160, true});
      }
      for (s32 p = 0; p < 3; ++p) {
        if (p == 1 && frame == 0) continue;
        want.push_back({0, 2 * (xs[2 * p + 1] - 3), 328, 34 * p, 64, false});
      }
      std::sort(want.begin(), want.end());
      EXPECT_EQ(rects(), want);
    }
  }
}

// Every count of players and every character: player p's character stands
// at x = (0; -220, 220; -370, 0, 370; -450, -150, 150, 450 for one to four
// players) / 3, at its height (0, 0, 0, 0, -55, -15, -8, -15, 0, -10 for
// characters 0-9), 224 + 32 per player deep, as the racer drawer draws it.
TEST_F(CharacterSelectTest, EveryPlayerAndCharacterStandsInItsPlace) {
  SetViewport(&GameViewRecord);
  const s32 xs[5][4] = {{}, {0}, {-220, 220}, {-370, 0, 370}, {-450, -150, 150, 450}};
  const s32 heights[10] = {0, 0, 0, 0, -55, -15, -8, -15, 0, -10};
  const s32 types[5][4] = {{}, {3}, {1, 2}, {8, 9, 0}, {4, 5, 6, 7}};
  WorkArea[0] = 700;
  for (s32 n = 1; n <= 4; ++n) {
    SCOPED_TRACE(std::to_string(n) + " players");
    PlayerCount = n;
    for (s32 p = 0; p < n; ++p) {
      Racer& r = Players[p];
      r.type = r.modelIndex = static_cast<s16>(types[n][p]);
      r.animId = 2;
      RestartShowcaseAnimation(r);
      StepShowcaseAnimation(r);
    }
    ClearScreenBuckets();
    DrawCharacterSelectFrame();
    const std::vector<testing::SceneRecord> drawn = testing::MarkedRecords(false);
    ASSERT_FALSE(drawn.empty());
    ClearScreenBuckets();
    for (s32 p = 0; p < n; ++p) {
      ApplyCharacterGouraud(&Players[p]);
      PXL_DrawRacerAt(xs[n][p] / 3, heights[types[n][p]], 224 + 32 * n, 3840, 700, 0, &Players[p], 64 * p);
    }
    EXPECT_EQ(drawn, testing::MarkedRecords(false));
  }
}

}  // namespace
}  // namespace tarvex
