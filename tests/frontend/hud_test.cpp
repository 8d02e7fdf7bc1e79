// The race HUD, the wrong-way watch, the mini-map and the pause overlay,
// seen as the rectangles they hand to the renderer: their HUD units, page
// and texel cell. The software and Direct3D twins give the same layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "assets/texture_pages.h"
#include "devices/audio_fixtures.h"
#include "devices/sound.h"
#include "devices/sound_slots.h"
#include "frontend/hud.h"
#include "base/save_block.h"
#include "net/network.h"
#include "platform/dsound.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "frontend/function_keys.h"
#include "shell/loops.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "base/settings.h"

namespace tarvex {
namespace {

// A rectangle without its depth: units, page and cell.
struct HudTestRect {
  s32 x, y, w, h, slot, u, v, tw, th;
  bool operator==(const HudTestRect&) const = default;
  bool operator<(const HudTestRect& o) const {
    return std::tie(x, y, w, h, slot, u, v, tw, th) < std::tie(o.x, o.y, o.w, o.h, o.slot, o.u, o.v, o.tw, o.th);
  }
};

std::ostream& operator<<(std::ostream& os, const HudTestRect& r) {
  return os << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << " slot " << r.slot << " cell " << r.u << ","
            << r.v << " " << r.tw << "x" << r.th << ")";
}

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(GameMode, SubMode, Course, RacerCount, PlayState, Paused, PauseCursor, EndSequenceFrames,
                   RaceCountdown, GoTimer, EffectCycle16, FrameCounters, TokenCount, ShowMiniMap, AnimFrame,
                   FramesPerSecond, GameSettings, SaveBlock, NetGame, NetRace, NetSyncMode, AllPlayersGo, ViewCount,
                   ViewWidth, SplitSideBySide, Players);
    GameMode = 0;
    SubMode = 0;
    Course = 1;
    RacerCount = 5;
    PlayState = 0;
    Paused = 0;
    PauseCursor = 0;
    EndSequenceFrames = 0;
    RaceCountdown = 0;
    GoTimer = 0;
    EffectCycle16 = 0;
    std::fill(std::begin(FrameCounters), std::end(FrameCounters), 0);
    TokenCount = 0;
    ShowMiniMap = 0;
    AnimFrame = 0;
    FramesPerSecond = 30;
    GameSettings.Ghost = 0;
    std::fill(std::begin(SaveBlock.characterState), std::end(SaveBlock.characterState), 0);
    NetGame = 0;
    NetRace = 0;
    NetSyncMode = 1;
    AllPlayersGo = 0;
    for (s32 i = 0; i < 6; ++i) {
      Players[i] = Racer{};
      Players[i].place = static_cast<s16>(i < 5 ? i + 1 : 0);
      Players[i].type = static_cast<s16>(i);
    }
    OneView();
    SetHudRectSink([this](const HudRect& r) {
      rects_.push_back({r.x, r.y, r.w, r.h, r.pageSlot, r.u, r.v, r.tw, r.th});
      depths_.push_back(r.depth);
    });
  }
  void TearDown() override { SetHudRectSink(nullptr); }

  static void OneView() { Layout(1, 1, 640); }
  static void Layout(s32 views, s32 beside, s32 width) {
    ViewCount = views;
    SplitSideBySide = beside;
    ViewWidth = width;
  }

  // The software HUD of racer 0's view (the wrong-way watch first, as the
  // presenter calls them).
  std::vector<HudTestRect> SoftwareHud(s32 racer = 0) {
    Clear();
    PXL_UpdateWrongWay(&Players[racer]);
    PXL_DrawRaceHud(&Players[racer]);
    return rects_;
  }
  std::vector<HudTestRect> Direct3DHud(s32 view = 0) {
    Clear();
    D3D_DrawRaceHud(view);
    return rects_;
  }
  void Clear() {
    rects_.clear();
    depths_.clear();
  }
  std::vector<HudTestRect> Of(s32 slot) const {
    std::vector<HudTestRect> out;
    for (const HudTestRect& r : rects_) {
      if (r.slot == slot) out.push_back(r);
    }
    return out;
  }
  bool Has(const HudTestRect& want) const { return std::find(rects_.begin(), rects_.end(), want) != rects_.end(); }
  // Any rectangle showing the cell (u, v) of a page.
  bool ShowsCell(s32 slot, s32 u, s32 v) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const HudTestRect& r) { return r.slot == slot && r.u == u && r.v == v; });
  }

  std::vector<HudTestRect> rects_;
  std::vector<float> depths_;

 private:
  testing::SavedGlobals saved_;
};

// The large digit d at (x, y), and the other cells the tests look for.
HudTestRect HudTestDigit(s32 x, s32 y, s32 d) { return {x, y, 16, 32, TPSLOT_ICONS, 8 * d, 136, 8, 16}; }

TEST_F(HudTest, TheRaceTimeAndLapsOfTheWorkedExampleLandAtTheirGlyphCells) {
  // 3723 ticks: 1 minute, 2 seconds, 5 hundredths. The second lap holds a
  // record flag and no ticks: the race time sums the low 24 bits only.
  Players[0].lapTime[0] = 3723;
  Players[0].lapTime[1] = 0x01000000u;
  SoftwareHud();
  const s32 large[8][2] = {{0, 0}, {16, 8}, {34, 80}, {40, 0}, {56, 16}, {74, 80}, {80, 0}, {96, 40}};
  for (const auto& [dx, u] : large) {
    const bool separator = u == 80;
    EXPECT_TRUE(Has({512 + dx, 16, separator ? 6 : 16, 32, TPSLOT_ICONS, u, 136, separator ? 3 : 8, 16})) << dx;
  }
  // Lap 1 in the normal set, lap 2 (a record) in the record set.
  const s32 small[8][2] = {{0, 0}, {12, 6}, {24, 60}, {28, 0}, {40, 12}, {52, 60}, {56, 0}, {68, 30}};
  for (const auto& [dx, u] : small) {
    const bool separator = u == 60;
    EXPECT_TRUE(Has({544 + dx, 52, separator ? 4 : 12, 16, TPSLOT_ICONS, u, 128, separator ? 2 : 6, 8})) << dx;
    EXPECT_TRUE(Has({544 + dx, 70, separator ? 4 : 12, 16, TPSLOT_ICONS, separator ? 124 : 64, 128,
                     separator ? 2 : 6, 8}))
        << dx;
  }
  EXPECT_TRUE(Has({544, 88, 12, 16, TPSLOT_ICONS, 0, 128, 6, 8}));
}

TEST_F(HudTest, TimersFollowTheModeTheViewsAndTheEndOfTheRace) {
  struct Case {
    const char* name;
    s32 mode, subMode, views, beside, width, endFrames;
    s32 timeX;  // -1: no race time
    bool laps;
  };
  const Case cases[] = {
      {"single race", 0, 0, 1, 1, 640, 0, 512, true},
      {"time attack, sub-mode 2: no laps", 2, 2, 1, 1, 640, 0, 512, false},
      {"a small single view: no laps", 0, 0, 1, 1, 300, 0, 512, false},
      {"two stacked views", 1, 0, 2, 0, 640, 0, 512, true},
      {"two views side by side", 1, 0, 2, 1, 320, 0, 192, true},
      {"four wide views", 1, 0, 4, 1, 320, 0, 512, true},
      {"four narrow views: none", 1, 0, 4, 1, 150, 0, -1, false},
      {"rival introduction: none", 3, 0, 1, 1, 640, 0, -1, false},
      {"the end sequence: none", 0, 0, 1, 1, 640, 5, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.mode;
    SubMode = c.subMode;
    EndSequenceFrames = c.endFrames;
    Layout(c.views, c.beside, c.width);
    SoftwareHud();
    const bool time = ShowsCell(TPSLOT_ICONS, 80, 136);  // the large separator
    EXPECT_EQ(time, c.timeX >= 0);
    if (c.timeX >= 0) {
      EXPECT_TRUE(Has({c.timeX + 34, 16, 6, 32, TPSLOT_ICONS, 80, 136, 3, 16}));
    }
    EXPECT_EQ(ShowsCell(TPSLOT_ICONS, 60, 128), c.laps);
    if (c.laps) {
      EXPECT_TRUE(Has({c.timeX + 32 + 24, 88, 4, 16, TPSLOT_ICONS, 60, 128, 2, 8}));
    }
  }
}

TEST_F(HudTest, TheRingCounterAbilityIconAndNarrowViews) {
  struct Case {
    const char* name;
    s32 type, rings, attackTimer, blink, views, width;
    s32 iconU;  // -1: no ability icon
    s32 iconX;
    s32 digits[3];  // -1: no ring counter
  };
  const Case cases[] = {
      {"attack ready", 3, 5, 0, 0, 1, 640, 144, 472, {0, 0, 5}},
      {"attack running", 3, 5, 200, 0, 1, 640, -1, 0, {0, 0, 5}},
      {"a long attack blinks on", 3, 5, 301, 7, 1, 640, 144, 472, {0, 0, 5}},
      {"a long attack blinks off", 3, 5, 301, 8, 1, 640, -1, 0, {0, 0, 5}},
      {"homing with ten rings", 4, 10, 0, 0, 1, 640, 160, 472, {0, 1, 0}},
      {"homing type 8 with nine rings", 8, 9, 0, 0, 1, 640, -1, 0, {0, 0, 9}},
      {"beside another view", 8, 123, 0, 0, 2, 320, 160, 152, {1, 2, 3}},
      {"a narrow quarter: the icon moves right, no rings", 4, 10, 0, 0, 4, 150, 160, 592, {-1, -1, -1}},
      {"rings held to three digits of 0-9", 0, 1234, 0, 0, 1, 640, -1, 0, {9, 3, 4}},
      {"negative rings draw zeros", 0, -57, 0, 0, 1, 640, -1, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Players[0].type = static_cast<s16>(c.type);
    Players[0].rings = static_cast<s16>(c.rings);
    Players[0].attackTimer = static_cast<s16>(c.attackTimer);
    FrameCounters[7] = c.blink;
    Layout(c.views, 1, c.width);
    GameMode = c.views == 1 ? 0 : 1;
    EffectCycle16 = 3;
    SoftwareHud();
    const bool icon = ShowsCell(TPSLOT_ICONS, 144, 112) || ShowsCell(TPSLOT_ICONS, 160, 112);
    EXPECT_EQ(icon, c.iconU >= 0);
    if (c.iconU >= 0) {
      EXPECT_TRUE(Has({c.iconX, 16, 32, 32, TPSLOT_ICONS, c.iconU, 112, 16, 16}));
    }
    const bool ring = Has({16, 16, 32, 32, TPSLOT_EFFECTS, 16 * 12, 0, 16, 16});
    EXPECT_EQ(ring, c.digits[0] >= 0);
    if (c.digits[0] >= 0) {
      for (s32 i = 0; i < 3; ++i) EXPECT_TRUE(Has(HudTestDigit(56 + 16 * i, 16, c.digits[i]))) << i;
    }
  }
}

TEST_F(HudTest, TheOrderColumnWalksTheFiveRacersByPlace) {
  const s16 places[5] = {3, 1, 5, 2, 4};
  for (s32 j = 0; j < 5; ++j) Players[j].place = places[j];
  SoftwareHud();
  // Racer 0 (type 0) third: its large icon and number.
  EXPECT_TRUE(Has({24, 136 + 88 - 8, 48, 48, TPSLOT_ICONS, 0, 232, 24, 24}));
  EXPECT_TRUE(Has({74, 136 + 88 + 24, 32, 16, TPSLOT_ICONS, 144 + 48, 224, 16, 8}));
  for (s32 j = 1; j < 5; ++j) {
    const s32 y = 136 + 44 * (places[j] - 1);
    EXPECT_TRUE(Has({32, y, 32, 32, TPSLOT_ICONS, 16 * j, 216, 16, 16})) << j;
    EXPECT_TRUE(Has({66, y + 16, 32, 16, TPSLOT_ICONS, 144 + 16 * places[j], 224, 16, 8})) << j;
  }
  // The token counter: icon, TokenCount, slash, 5.
  TokenCount = 3;
  SoftwareHud();
  EXPECT_TRUE(Has({16, 432, 32, 32, TPSLOT_ICONS, 176, 112, 16, 16}));
  EXPECT_TRUE(Has(HudTestDigit(56, 432, 3)));
  EXPECT_TRUE(Has({74, 436, 10, 26, TPSLOT_ICONS, 172, 138, 5, 13}));
  EXPECT_TRUE(Has(HudTestDigit(84, 432, 5)));
  // Not once the course's character is won, nor on the emerald course.
  SaveBlock.characterState[Course + 4] = 2;
  SoftwareHud();
  EXPECT_FALSE(ShowsCell(TPSLOT_ICONS, 176, 112));
  SaveBlock.characterState[Course + 4] = 0;
  Course = 5;
  SoftwareHud();
  EXPECT_FALSE(ShowsCell(TPSLOT_ICONS, 176, 112));
}

TEST_F(HudTest, RecordsOutOfRangePickNoCellAndNoDigitPastItsRow) {
  // Places, types and counts a peer's racer state could carry.
  const s16 places[5] = {0, 6, -1, 9, 5};
  const s16 types[5] = {10, -1, 3, 99, 4};
  for (s32 j = 0; j < 5; ++j) {
    Players[j].place = places[j];
    Players[j].type = types[j];
    Players[j].balloons = j == 0 ? 70 : -3;
    Players[j].rings = static_cast<s16>(j == 0 ? 32000 : -32000);
    Players[j].lapTime[0] = 0xFFFFFFFFu;
  }
  TokenCount = 12;
  ShowMiniMap = 1;
  struct Mode {
    s32 mode, subMode, endFrames, views;
  };
  const Mode modes[] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {1, 3, 0, 1}, {1, 2, 0, 1}, {4, 0, 0, 1},
                        {0, 0, 9, 1}, {1, 0, 9, 2}, {1, 0, 9, 4}, {4, 0, 9, 1}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(::testing::Message() << "mode " << m.mode << " sub " << m.subMode << " end " << m.endFrames);
    GameMode = m.mode;
    SubMode = m.subMode;
    EndSequenceFrames = m.endFrames;
    Layout(m.views, 1, 640 / m.views);
    for (s32 r = 0; r < 2; ++r) {
      SoftwareHud(r);
      for (const HudTestRect& x : rects_) {
        SCOPED_TRACE(::testing::Message() << x);
        EXPECT_GE(x.u, 0);
        EXPECT_GE(x.v, 0);
        EXPECT_LE(x.u + x.tw, 256);
        EXPECT_LE(x.v + x.th, 256);
        // The race time's tens of minutes have no modulo: a huge time
        // stops at the last digit cell on the page; every other large
        // digit is 0-9.
        if (x.slot == TPSLOT_ICONS && x.v == 136 && x.tw == 8) {
          const bool tensOfMinutes = x.y == 16 && (x.x == 512 || x.x == 192);
          EXPECT_TRUE(x.u % 8 == 0 && x.u <= (tensOfMinutes ? 248 : 72)) << "a large digit off its set";
        }
        if (x.slot == TPSLOT_ICONS && x.v == 224) {
          EXPECT_EQ(x.u, 144 + 16 * 5) << "only place 5 is a place";
        }
        if (x.slot == TPSLOT_ICONS && (x.v == 216 || x.v == 232)) {
          EXPECT_TRUE(x.u == 16 * 3 || x.u == 16 * 4 || x.u == 24 * 3 || x.u == 24 * 4) << "only types 3, 4";
        }
        if (x.slot == TPSLOT_HUD && x.v >= 169 && x.v <= 212 && x.th >= 43) {
          EXPECT_EQ(x.u, 192) << "only the fifth place's panel";
        }
      }
    }
  }
  // The balloon digit and the token digit are held to 9.
  GameMode = 1;
  SubMode = 3;
  EndSequenceFrames = 0;
  OneView();
  SoftwareHud();
  EXPECT_TRUE(Has(HudTestDigit(56, 432, 9)));
  GameMode = 0;
  SubMode = 0;
  SoftwareHud();
  EXPECT_TRUE(Has(HudTestDigit(56, 432, 9)));
}

TEST_F(HudTest, ModeCountersAndTheTagColumn) {
  // The small place panel of a multiplayer race, and where two stacked
  // views put it.
  GameMode = 1;
  Players[0].place = 2;
  SoftwareHud();
  EXPECT_TRUE(Has({16, 404, 80, 60, TPSLOT_HUD, 0, 212, 64, 44}));
  Layout(2, 0, 640);
  SoftwareHud();
  EXPECT_TRUE(Has({544, 164, 80, 60, TPSLOT_HUD, 0, 212, 64, 44}));
  // The balloon game: no place panel; the balloons at y 192 in the stacked
  // view, 432 in one view.
  SubMode = 3;
  Players[0].balloons = 4;
  SoftwareHud();
  EXPECT_FALSE(ShowsCell(TPSLOT_HUD, 0, 212));
  EXPECT_TRUE(Has({16, 192, 32, 32, TPSLOT_ICONS, 128, 112, 16, 16}));
  EXPECT_TRUE(Has(HudTestDigit(56, 192, 4)));
  EXPECT_TRUE(Has({74, 196, 10, 26, TPSLOT_ICONS, 172, 138, 5, 13}));
  OneView();
  SoftwareHud();
  EXPECT_TRUE(Has(HudTestDigit(56, 432, 4)));
  // The tag game: racers 1-4 in a column, the tagged one large; no ring
  // counter, and the start sign still shows.
  SubMode = 2;
  Players[2].hitFlag = 2;
  RaceCountdown = 59;
  SoftwareHud();
  EXPECT_TRUE(Has({24, 96 + 8, 32, 32, TPSLOT_ICONS, 16, 216, 16, 16}));
  EXPECT_TRUE(Has({16, 168, 48, 48, TPSLOT_ICONS, 48, 232, 24, 24}));
  EXPECT_TRUE(Has({24, 240 + 8, 32, 32, TPSLOT_ICONS, 48, 216, 16, 16}));
  EXPECT_TRUE(Has({24, 312 + 8, 32, 32, TPSLOT_ICONS, 64, 216, 16, 16}));
  EXPECT_FALSE(ShowsCell(TPSLOT_EFFECTS, 16 * 15, 0));
  EXPECT_TRUE(Has({256, 86, 128, 68, TPSLOT_HUD, 0, 108, 64, 34}));
}

TEST_F(HudTest, EndPanelsOfEachLayout) {
  struct Case {
    const char* name;
    s32 mode, views, beside, place, rivalPlace;
    u32 netGame;
    s32 netRace;
    std::vector<HudTestRect> want;
    bool finishingRow;
  };
  const HudTestRect place2{256, 96, 128, 96, TPSLOT_HUD, 0, 212, 64, 44};
  const HudTestRect place4{256, 96, 128, 96, TPSLOT_HUD, 128, 212, 64, 44};
  const HudTestRect banner{64, 32, 512, 48, TPSLOT_HUD, 0, 0, 256, 24};
  const Case cases[] = {
      {"single race, second", 0, 1, 1, 2, 1, 0, 0, {place2, banner}, true},
      {"single race, fourth: no banner", 0, 1, 1, 4, 1, 0, 0, {place4}, true},
      {"network game: no banner, no row", 1, 1, 1, 2, 1, 1, 1, {place2}, false},
      {"network race flag alone: banner, no row", 1, 1, 1, 2, 1, 0, 1, {place2, banner}, false},
      {"rival race won", 4, 1, 1, 1, 2, 0, 0, {{224, 82, 192, 74, TPSLOT_HUD, 64, 108, 96, 37}}, false},
      {"rival race lost", 4, 1, 1, 2, 1, 0, 0, {{224, 82, 192, 76, TPSLOT_HUD, 64, 145, 96, 38}}, false},
      {"rival introduction",
       3,
       1,
       1,
       1,
       2,
       0,
       0,
       {{94, 64, 324, 52, TPSLOT_HUD, 0, 24, 162, 26},
        {448, 64, 100, 54, TPSLOT_HUD, 0, 50, 50, 27},
        {111, 128, 418, 52, TPSLOT_HUD, 0, 77, 209, 26}},
       false},
      {"two stacked, first", 1, 2, 0, 1, 2, 0, 0, {{96, 82, 192, 74, TPSLOT_HUD, 64, 108, 96, 37}}, false},
      {"two stacked, second", 1, 2, 0, 2, 1, 0, 0, {{352, 82, 192, 76, TPSLOT_HUD, 64, 145, 96, 38}}, false},
      {"two side by side, first", 1, 2, 1, 1, 2, 0, 0, {{64, 82, 192, 74, TPSLOT_HUD, 64, 108, 96, 37}}, false},
      {"four views", 1, 4, 1, 2, 1, 0, 0, {place2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.mode;
    Layout(c.views, c.beside, 640 / (c.views == 1 ? 1 : 2));
    NetGame = c.netGame;
    NetRace = c.netRace;
    EndSequenceFrames = 1;
    Players[0].place = static_cast<s16>(c.place);
    Players[1].place = static_cast<s16>(c.rivalPlace);
    ShowMiniMap = 1;
    SoftwareHud();
    std::vector<HudTestRect> panels = Of(TPSLOT_HUD);
    EXPECT_EQ(panels, c.want);
    // The finishing row: every racer's number and icon by its place.
    EXPECT_EQ(Of(TPSLOT_ICONS).size(), c.finishingRow ? 10u : 0u);
    if (c.finishingRow) {
      for (s32 j = 0; j < 5; ++j) {
        const s32 x = 112 + 64 * Players[j].place;
        EXPECT_TRUE(Has({x, 382, 32, 16, TPSLOT_ICONS, 144 + 16 * Players[j].place, 224, 16, 8})) << j;
        EXPECT_TRUE(Has({x, 400, 32, 32, TPSLOT_ICONS, 16 * j, 216, 16, 16})) << j;
      }
    }
  }
}

TEST_F(HudTest, StartSignsGrowAroundTheirCentre) {
  struct Case {
    const char* name;
    s32 countdown, go, views, beside;
    HudTestRect want;
  };
  const Case cases[] = {
      {"countdown 45: the first sign", 45, 0, 1, 1, {219, 67, 202, 106, TPSLOT_HUD, 0, 108, 64, 34}},
      {"countdown 59: the first sign at its smallest", 59, 0, 1, 1, {256, 86, 128, 68, TPSLOT_HUD, 0, 108, 64, 34}},
      {"countdown 29: the second sign", 29, 0, 1, 1, {256, 86, 128, 68, TPSLOT_HUD, 0, 142, 64, 34}},
      {"countdown 1", 1, 0, 1, 1, {182, 47, 276, 146, TPSLOT_HUD, 0, 142, 64, 34}},
      {"go", 0, 60, 1, 1, {256, 86, 128, 68, TPSLOT_HUD, 0, 176, 64, 34}},
      {"go, twelve frames on", 0, 48, 1, 1, {224, 69, 192, 102, TPSLOT_HUD, 0, 176, 64, 34}},
      {"beside another view", 45, 0, 2, 1, {59, 67, 202, 106, TPSLOT_HUD, 0, 108, 64, 34}},
      {"above another view", 45, 0, 2, 0, {219, 7, 202, 106, TPSLOT_HUD, 0, 108, 64, 34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceCountdown = c.countdown;
    GoTimer = c.go;
    Layout(c.views, c.beside, 640 / c.views);
    SoftwareHud();
    EXPECT_EQ(Of(TPSLOT_HUD), std::vector<HudTestRect>{c.want});
  }
  // No sign before countdown 59 nor after the go sign.
  for (s32 countdown : {60, 0}) {
    RaceCountdown = countdown;
    GoTimer = 0;
    OneView();
    SoftwareHud();
    EXPECT_TRUE(Of(TPSLOT_HUD).empty()) << countdown;
  }
}

TEST_F(HudTest, TheSecondSignBlinksWhileTheHostHoldsTheStart) {
  struct Case {
    u32 netGame;
    u32 syncMode;
    s32 countdown;
    u32 allGo;
    s32 frame;
    bool shown;
  };
  const Case cases[] = {
      {1, 3, 3, 0, 6, false}, {1, 3, 3, 0, 7, true},  {1, 3, 3, 0, 16 + 15, true}, {1, 3, 3, 0, 16, false},
      {1, 3, 3, 1, 6, true},  {1, 1, 3, 0, 6, true},  {1, 3, 4, 0, 6, true},       {0, 3, 3, 0, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "net " << c.netGame << " sync " << c.syncMode << " countdown "
                                      << c.countdown << " go " << c.allGo << " frame " << c.frame);
    NetGame = c.netGame;
    NetSyncMode = c.syncMode;
    RaceCountdown = c.countdown;
    AllPlayersGo = c.allGo;
    AnimFrame = c.frame;
    GameMode = 1;
    SoftwareHud();
    EXPECT_EQ(ShowsCell(TPSLOT_HUD, 0, 142), c.shown);
  }
}

TEST_F(HudTest, MiniMapDotsSitAtTheirCourseProjection) {
  ShowMiniMap = 1;
  RacerCount = 3;
  struct Case {
    const char* name;
    s32 course, x, z, mapX, mapY;
    s32 centreX, centreY;
    s32 views, beside, subMode;
  };
  const Case cases[] = {
      {"course 1 at the world's origin", 1, 0, 0, 432, 304, 531, 394, 1, 1, 0},
      {"course 4", 4, 1000, 2000, 432, 304, 432 + 106, 304 + 75, 1, 1, 0},
      {"course 5", 5, -500, 100, 432, 304, 432 + 96, 304 + 89, 1, 1, 0},
      // (-20000 + 11575) / 116 truncates toward zero to -72, not -73.
      {"a negative quotient truncates toward zero", 1, -20000, 0, 432, 304, 432 - 72, 394, 1, 1, 0},
      {"two stacked views", 1, 0, 0, 16, 64, 16 + 99, 64 + 90, 2, 0, 0},
      {"two stacked views, sub-mode 1", 1, 0, 0, 432, 64, 531, 64 + 90, 2, 0, 1},
      {"side by side on course 1", 1, 0, 0, 134, 334, 134 + 99, 334 + 90, 2, 1, 0},
      {"side by side on course 4", 4, 0, 0, 160, 334, 160 + 99, 334 + 90, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Course = c.course;
    SubMode = c.subMode;
    GameMode = c.views == 1 ? 0 : 1;
    Layout(c.views, c.beside, c.beside ? 320 : 640);
    for (s32 i = 0; i < 3; ++i) {
      Players[i].x = c.x * 4096;
      Players[i].z = c.z * 4096;
    }
    Clear();
    PXL_DrawMiniMap(&Players[0]);
    ASSERT_EQ(rects_.size(), 4u);
    EXPECT_EQ(rects_[0], (HudTestRect{c.mapX, c.mapY, 192, 160, TPSLOT_ICONS, 128, 0, 96, 80}));
    // Racers 2 and 1 first, the view's own racer last and larger.
    EXPECT_EQ(rects_[1], (HudTestRect{c.centreX - 8, c.centreY - 8, 16, 16, TPSLOT_ICONS, 160, 80, 16, 16}));
    EXPECT_EQ(rects_[2], (HudTestRect{c.centreX - 8, c.centreY - 8, 16, 16, TPSLOT_ICONS, 144, 80, 16, 16}));
    EXPECT_EQ(rects_[3], (HudTestRect{c.centreX - 10, c.centreY - 10, 20, 20, TPSLOT_ICONS, 128, 80, 16, 16}));
  }
}

TEST_F(HudTest, MiniMapDepthsGhostBlinkAndWhenItShows) {
  ShowMiniMap = 1;
  RacerCount = 3;
  Players[1].type = 7;  // the dot of type 7: (128 + 32, 96)
  // Direct3D: the racers from the last down, the own dot at depth 4.
  Clear();
  D3D_DrawMiniMap(&Players[1]);
  ASSERT_EQ(rects_.size(), 4u);
  EXPECT_EQ(depths_, (std::vector<float>{10.0f, 7.0f, 4.0f, 5.0f}));
  EXPECT_EQ(rects_[2].w, 20);
  EXPECT_EQ(rects_[2].u, 160);
  EXPECT_EQ(rects_[2].v, 96);
  // The ghost's dot (racer 1) blinks in a time attack against it.
  GameMode = 2;
  GameSettings.Ghost = 1;
  for (s32 blink : {0, 1}) {
    FrameCounters[1] = blink;
    Clear();
    PXL_DrawMiniMap(&Players[0]);
    EXPECT_EQ(rects_.size(), blink != 0 ? 3u : 4u) << blink;
  }
  // The HUD draws it only with the option on, in a running race, in a
  // full-HUD view.
  FrameCounters[1] = 0;
  GameMode = 0;
  struct Case {
    s32 show, endFrames, views, width;
    bool drawn;
  };
  const Case cases[] = {{1, 0, 1, 640, true}, {0, 0, 1, 640, false}, {1, 3, 1, 640, false},
                        {1, 0, 4, 160, true}, {1, 0, 4, 159, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.show << " " << c.endFrames << " " << c.views << " " << c.width);
    ShowMiniMap = c.show;
    EndSequenceFrames = c.endFrames;
    Layout(c.views, 1, c.width);
    SoftwareHud();
    EXPECT_EQ(ShowsCell(TPSLOT_ICONS, 128, 0), c.drawn);
  }
}

TEST_F(HudTest, TwoViewsKeepTheirRectanglesInTheirHalf) {
  // Every state a two-view race passes through, on the courses whose map
  // fits the half (the map of courses 1, 4 and 5 and the go sign's later
  // frames reach past it; the view's clip cuts them).
  struct State {
    s32 subMode, countdown, endFrames, wrongWay, place;
  };
  const State states[] = {{0, 45, 0, 0, 1}, {0, 10, 0, 20, 2}, {3, 0, 0, 0, 3},
                          {0, 0, 30, 0, 1}, {0, 0, 30, 0, 4}, {1, 59, 0, 0, 5}};
  for (s32 beside : {1, 0}) {
    for (s32 course : {2, 3}) {
      for (const State& s : states) {
        SCOPED_TRACE(::testing::Message() << "beside " << beside << " course " << course << " sub " << s.subMode
                                          << " countdown " << s.countdown << " end " << s.endFrames);
        GameMode = 1;
        Course = course;
        SubMode = s.subMode;
        RaceCountdown = s.countdown;
        EndSequenceFrames = s.endFrames;
        ShowMiniMap = 1;
        Layout(2, beside, beside ? 320 : 640);
        for (s32 v = 0; v < 2; ++v) {
          Players[v].wrongWayTimer = static_cast<s16>(s.wrongWay);
          Players[v].place = static_cast<s16>(v == 0 ? s.place : 1);
          Players[v].balloons = 3;
          Players[v].lapTime[0] = 5000;
          Players[v].type = 4;
          Players[v].rings = 20;
          Players[v].x = 3000 * 4096;  // towards the map's right edge
          SoftwareHud(v);
          ASSERT_FALSE(rects_.empty());
          for (const HudTestRect& r : rects_) {
            if (beside != 0) {
              EXPECT_GE(r.x, 0) << r;
              EXPECT_LE(r.x + r.w, 320) << r;
            } else {
              EXPECT_GE(r.y, 0) << r;
              EXPECT_LE(r.y + r.h, 240) << r;
            }
          }
        }
      }
    }
  }
}

TEST_F(HudTest, TheDirect3DTwinDrawsTheSameLayoutAtItsDepths) {
  ShowMiniMap = 1;
  RaceCountdown = 40;
  Players[0].lapTime[0] = 3723;
  Players[0].wrongWayTimer = 20;
  Players[0].type = 3;
  struct Case {
    s32 mode, subMode, views, endFrames;
  };
  const Case cases[] = {{0, 0, 1, 0}, {1, 3, 2, 0}, {1, 0, 4, 0}, {0, 0, 1, 4}, {4, 0, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << " " << c.subMode << " " << c.views << " " << c.endFrames);
    GameMode = c.mode;
    SubMode = c.subMode;
    EndSequenceFrames = c.endFrames;
    Layout(c.views, 1, 640 / (c.views == 1 ? 1 : 2));
    Players[0].wrongWayTimer = 20;
    std::vector<HudTestRect> soft = SoftwareHud();
    const s16 softTimer = Players[0].wrongWayTimer;
    Players[0].wrongWayTimer = 20;
    std::vector<HudTestRect> d3d = Direct3DHud();
    // The Direct3D watch rests at the end; the software one runs on.
    const bool watched = c.mode == 0 || (c.mode == 1 && c.subMode == 0);
    EXPECT_EQ(softTimer, watched ? 19 : 20);
    EXPECT_EQ(Players[0].wrongWayTimer, watched && c.endFrames == 0 ? 19 : 20);
    if (c.endFrames != 0) {
      soft.erase(std::remove_if(soft.begin(), soft.end(),
                                [](const HudTestRect& r) { return r.slot == TPSLOT_HUD && r.v == 184; }),
                 soft.end());
    }
    std::sort(soft.begin(), soft.end());
    std::sort(d3d.begin(), d3d.end());
    EXPECT_EQ(d3d, soft);
    for (float depth : depths_) {
      EXPECT_TRUE(depth == 10.0f || depth == 4.0f || (depth >= 5.0f && depth <= 9.0f)) << depth;
    }
  }
}

TEST_F(HudTest, PauseOverlayShowsTheCursorsItem) {
  Paused = 1;
  for (s32 cursor : {0, 1, 2, -1}) {
    SCOPED_TRACE(cursor);
    PauseCursor = cursor;
    Clear();
    PXL_DrawPauseMenu();
    std::vector<HudTestRect> want = {{224, 192, 192, 128, TPSLOT_HUD, 160, 104, 96, 64},
                                     {266, 180, 108, 26, TPSLOT_HUD, 120, 194, 54, 13}};
    for (s32 i = 0; i < 3; ++i) {
      want.push_back({254, 220 + 24 * i, 132, 22, TPSLOT_HUD, 50 + 66 * i, cursor == i ? 61 : 50, 66, 11});
    }
    EXPECT_EQ(rects_, want);
    Clear();
    D3D_DrawPauseMenu();
    EXPECT_EQ(rects_, want);
    EXPECT_EQ(depths_, (std::vector<float>{5.0f, 4.0f, 4.0f, 4.0f, 4.0f}));
  }
  Paused = 0;
  Clear();
  PXL_DrawPauseMenu();
  EXPECT_TRUE(rects_.empty());
}

TEST_F(HudTest, TheReplayLabelBlinksHalfASecondInADemoOrReplay) {
  Paused = 1;  // a demo never shows the pause menu
  for (s32 state : {1, 2}) {
    PlayState = state;
    for (s32 frame = 0; frame < 90; ++frame) {
      AnimFrame = frame;
      Clear();
      PXL_DrawPauseMenu();
      const bool on = frame % 30 < 15;
      ASSERT_EQ(rects_.size(), on ? 1u : 0u) << "state " << state << " frame " << frame;
      if (on) {
        EXPECT_EQ(rects_[0], (HudTestRect{226, 214, 188, 52, TPSLOT_HUD, 162, 24, 94, 26}));
      }
    }
  }
}

// The rectangles of a time as large digits at (x, y): minutes / 10 at 0,
// minutes mod 10 at 16, the separator at 34, the seconds at 40 and 56, the
// separator at 74, the hundredths at 80 and 96.
std::vector<HudTestRect> HudTestRaceTime(s32 x, s32 y, s32 ticks) {
  const s32 m = ticks / 3600, sec = ticks / 60 % 60, h = ticks % 60 * 100 / 60;
  const HudTestRect separator{0, y, 6, 32, TPSLOT_ICONS, 80, 136, 3, 16};
  std::vector<HudTestRect> out = {HudTestDigit(x, y, m / 10),      HudTestDigit(x + 16, y, m % 10),
                                  HudTestDigit(x + 40, y, sec / 10), HudTestDigit(x + 56, y, sec % 10),
                                  HudTestDigit(x + 80, y, h / 10),   HudTestDigit(x + 96, y, h % 10)};
  for (s32 dx : {34, 74}) {
    HudTestRect r = separator;
    r.x = x + dx;
    out.push_back(r);
  }
  return out;
}

// A lap time as small digits at offsets 0, 12, 28, 40, 56, 68 with the
// separators at 24 and 52, in the record set when its top byte is set.
std::vector<HudTestRect> HudTestLapTime(s32 x, s32 y, u32 lap) {
  const s32 ticks = static_cast<s32>(lap & 0xFFFFFF);
  const bool record = (lap >> 24) != 0;
  const s32 m = ticks / 3600, sec = ticks / 60 % 60, h = ticks % 60 * 100 / 60;
  const s32 digits[6][2] = {{0, m / 10}, {12, m % 10}, {28, sec / 10}, {40, sec % 10}, {56, h / 10}, {68, h % 10}};
  std::vector<HudTestRect> out;
  for (const auto& [dx, d] : digits) out.push_back({x + dx, y, 12, 16, TPSLOT_ICONS, (record ? 64 : 0) + 6 * d, 128, 6, 8});
  for (s32 dx : {24, 52}) out.push_back({x + dx, y, 4, 16, TPSLOT_ICONS, record ? 124 : 60, 128, 2, 8});
  return out;
}

// Every element of a running race's HUD at the place its layout gives it:
// a multiplayer race and a balloon game in each layout of one to four views
// (a quarter keeps the whole 640 x 480 units, two views split them), and a
// single race, a time attack and the rival races in one view. The whole set
// of rectangles is compared, in both twins, so a moved element or an extra
// one fails.
TEST_F(HudTest, EveryElementOfARunningRaceStandsWhereItsLayoutPutsIt) {
  Course = 2;  // the map's dots at the world's origin: (99, 90) from its corner
  ShowMiniMap = 1;
  RaceCountdown = 45;  // the first start sign, 14 steps grown
  EffectCycle16 = 3;
  const u32 laps[3] = {3723, 0x01000000u | 1500, 600};  // 01:37.05 in all
  const s32 total = 3723 + 1500 + 600;
  auto setRacer = [&] {
    Racer& r = Players[0];
    r.type = 3;
    r.attackTimer = 0;
    r.rings = 123;
    r.balloons = 4;
    r.place = 2;
    // Driving the wrong way while the race runs (the Direct3D watch rests
    // once it is over, the software one not).
    r.wrongWayTimer = static_cast<s16>(EndSequenceFrames == 0 ? 20 : 0);
    for (s32 i = 0; i < 3; ++i) r.lapTime[i] = laps[i];
    Players[1].place = 1;
  };
  setRacer();
  const HudTestRect attackIcon{0, 16, 32, 32, TPSLOT_ICONS, 144, 112, 16, 16};
  const HudTestRect placeTwo{0, 0, 80, 60, TPSLOT_HUD, 0, 212, 64, 44};
  const HudTestRect banner{0, 0, 112, 52, TPSLOT_HUD, 64, 184, 56, 26};
  auto at = [](HudTestRect r, s32 x, s32 y) {
    r.x = x;
    r.y = y;
    return r;
  };
  auto ring = [] {
    return std::vector<HudTestRect>{{16, 16, 32, 32, TPSLOT_EFFECTS, 16 * 12, 0, 16, 16},
                                    HudTestDigit(56, 16, 1), HudTestDigit(72, 16, 2), HudTestDigit(88, 16, 3)};
  };
  auto firstSign = [](s32 cx, s32 cy) {
    return HudTestRect{cx - 101, cy - 53, 202, 106, TPSLOT_HUD, 0, 108, 64, 34};
  };
  // The map and a dot per racer, all at the world's origin; the view's own
  // racer (0) larger.
  auto map = [](s32 x, s32 y, s32 racers) {
    std::vector<HudTestRect> out = {{x, y, 192, 160, TPSLOT_ICONS, 128, 0, 96, 80}};
    for (s32 i = 0; i < racers; ++i) {
      const s32 t = Players[i].type, size = i == 0 ? 20 : 16;
      out.push_back({x + 99 - size / 2, y + 90 - size / 2, size, size, TPSLOT_ICONS, 128 + 16 * (t % 5),
                     80 + 16 * (t / 5), 16, 16});
    }
    return out;
  };
  auto add = [](std::vector<HudTestRect>& to, const std::vector<HudTestRect>& more) {
    to.insert(to.end(), more.begin(), more.end());
  };
  auto check = [&](const std::vector<HudTestRect>& wanted) {
    std::vector<HudTestRect> want = wanted;
    std::sort(want.begin(), want.end());
    setRacer();
    std::vector<HudTestRect> soft = SoftwareHud();
    std::sort(soft.begin(), soft.end());
    EXPECT_EQ(soft, want) << "software";
    setRacer();
    std::vector<HudTestRect> d3d = Direct3DHud();
    std::sort(d3d.begin(), d3d.end());
    EXPECT_EQ(d3d, want) << "Direct3D";
  };

  struct HudLayout {
    const char* name;
    s32 views, beside, width;
    s32 timeX;  // the multiplayer race time, -1: none
    bool laps;  // a detail view
    s32 abilityX;
    bool full;  // ring counter, balloons, mini-map
    s32 placeX, placeY, signX, signY, bannerX, bannerY;
    s32 mapX, mapY;   // the race's mini-map
    s32 balloonMapX;  // the balloon game's mini-map
    s32 balloonY;
  };
  const HudLayout layouts[] = {
      {"one view", 1, 1, 640, 512, true, 472, true, 16, 404, 320, 120, 264, 16, 432, 304, 432, 432},
      {"two stacked views", 2, 0, 640, 512, true, 472, true, 544, 164, 320, 60, 264, 16, 16, 64, 432, 192},
      {"two views side by side", 2, 1, 320, 192, true, 152, true, 16, 404, 160, 120, 104, 164, 124, 316, 124, 432},
      {"three views of 320", 3, 0, 320, 512, true, 472, true, 16, 404, 320, 120, 264, 16, 432, 304, 432, 432},
      {"three views of 160", 3, 1, 160, 512, false, 472, true, 16, 404, 320, 120, 264, 16, 432, 304, 432, 432},
      {"four views of 320", 4, 1, 320, 512, true, 472, true, 16, 404, 320, 120, 264, 16, 432, 304, 432, 432},
      {"four views of 150", 4, 0, 150, -1, false, 592, false, 16, 404, 320, 120, 264, 16, -1, -1, -1, -1},
  };
  for (const HudLayout& l : layouts) {
    SCOPED_TRACE(l.name);
    Layout(l.views, l.beside, l.width);
    RacerCount = std::max<s32>(2, l.views);
    GameMode = 1;

    SubMode = 0;
    std::vector<HudTestRect> race;
    if (l.timeX >= 0) add(race, HudTestRaceTime(l.timeX, 16, total));
    if (l.laps) {
      for (s32 i = 0; i < 3; ++i) add(race, HudTestLapTime(l.timeX + 32, 52 + 18 * i, laps[i]));
    }
    race.push_back(at(attackIcon, l.abilityX, 16));
    if (l.full) add(race, ring());
    race.push_back(at(placeTwo, l.placeX, l.placeY));
    race.push_back(firstSign(l.signX, l.signY));
    race.push_back(at(banner, l.bannerX, l.bannerY));
    if (l.full) add(race, map(l.mapX, l.mapY, RacerCount));
    {
      SCOPED_TRACE("a multiplayer race");
      check(race);
    }

    SubMode = 3;
    std::vector<HudTestRect> balloons;
    if (l.timeX >= 0) add(balloons, HudTestRaceTime(l.timeX, 16, total));
    balloons.push_back(at(attackIcon, l.abilityX, 16));
    if (l.full) {
      add(balloons, ring());
      add(balloons, {{16, l.balloonY, 32, 32, TPSLOT_ICONS, 128, 112, 16, 16},
                     HudTestDigit(56, l.balloonY, 4),
                     {74, l.balloonY + 4, 10, 26, TPSLOT_ICONS, 172, 138, 5, 13},
                     HudTestDigit(84, l.balloonY, 5)});
    }
    balloons.push_back(firstSign(l.signX, l.signY));
    if (l.full) add(balloons, map(l.balloonMapX, l.mapY, RacerCount));
    {
      SCOPED_TRACE("a balloon game");
      check(balloons);
    }

    // The race over, placed second: one view shows the place panel, the
    // top-three banner and the finishing row (the place numbers in a
    // detail view); two views the lose panel in their half; three or four
    // the place panel.
    SubMode = 0;
    EndSequenceFrames = 10;
    std::vector<HudTestRect> end;
    if (l.views == 1) {
      add(end, {{256, 96, 128, 96, TPSLOT_HUD, 0, 212, 64, 44}, {64, 32, 512, 48, TPSLOT_HUD, 0, 0, 256, 24}});
      for (s32 j = 0; j < 5; ++j) {
        const s32 place = Players[j].place, x = 112 + 64 * place;
        end.push_back({x, 382, 32, 16, TPSLOT_ICONS, 144 + 16 * place, 224, 16, 8});
        end.push_back({x, 400, 32, 32, TPSLOT_ICONS, 16 * Players[j].type, 216, 16, 16});
      }
    } else if (l.views == 2) {
      end.push_back({l.beside != 0 ? 64 : 352, 82, 192, 76, TPSLOT_HUD, 64, 145, 96, 38});
    } else {
      end.push_back({256, 96, 128, 96, TPSLOT_HUD, 0, 212, 64, 44});
    }
    {
      SCOPED_TRACE("the race over");
      check(end);
    }
    EndSequenceFrames = 0;
  }

  // One view: the single race (the order column and the tokens), a time
  // attack (no rings, no banner), the rival introduction (no timers) and
  // the rival race (the small place panel).
  OneView();
  RacerCount = 5;
  SubMode = 0;
  std::vector<HudTestRect> laps3 = HudTestRaceTime(512, 16, total);
  for (s32 i = 0; i < 3; ++i) add(laps3, HudTestLapTime(544, 52 + 18 * i, laps[i]));
  {
    SCOPED_TRACE("a single race");
    GameMode = 0;
    TokenCount = 3;
    std::vector<HudTestRect> want = laps3;
    want.push_back(at(attackIcon, 472, 16));
    add(want, ring());
    // Racer 0 second (large, its number at 74), the others small at 32.
    add(want, {{24, 180 - 8, 48, 48, TPSLOT_ICONS, 72, 232, 24, 24}, {74, 180 + 24, 32, 16, TPSLOT_ICONS, 176, 224, 16, 8}});
    for (s32 j = 1; j < 5; ++j) {
      const s32 place = j == 1 ? 1 : j + 1, y = 136 + 44 * (place - 1);
      add(want, {{32, y, 32, 32, TPSLOT_ICONS, 16 * j, 216, 16, 16},
                 {66, y + 16, 32, 16, TPSLOT_ICONS, 144 + 16 * place, 224, 16, 8}});
    }
    add(want, {{16, 432, 32, 32, TPSLOT_ICONS, 176, 112, 16, 16}, HudTestDigit(56, 432, 3),
               {74, 436, 10, 26, TPSLOT_ICONS, 172, 138, 5, 13}, HudTestDigit(84, 432, 5)});
    want.push_back(firstSign(320, 120));
    want.push_back(at(banner, 264, 16));
    add(want, map(432, 304, 5));
    check(want);
  }
  {
    SCOPED_TRACE("a time attack");
    GameMode = 2;
    RacerCount = 1;
    std::vector<HudTestRect> want = laps3;
    want.push_back(at(attackIcon, 472, 16));
    want.push_back(firstSign(320, 120));
    add(want, map(432, 304, 1));
    check(want);
  }
  {
    SCOPED_TRACE("the rival introduction");
    GameMode = 3;
    RacerCount = 2;
    std::vector<HudTestRect> want = {at(attackIcon, 472, 16)};
    add(want, ring());
    want.push_back(firstSign(320, 120));
    add(want, map(432, 304, 2));
    check(want);
  }
  {
    SCOPED_TRACE("the rival race");
    GameMode = 4;
    std::vector<HudTestRect> want = laps3;
    want.push_back(at(attackIcon, 472, 16));
    add(want, ring());
    want.push_back(at(placeTwo, 16, 404));
    want.push_back(firstSign(320, 120));
    add(want, map(432, 304, 2));
    check(want);
  }
}

// The mini-map of every course: the projection of a racer's place, and
// where the map stands beside another view (two units left and up for
// each unit of the course's offset).
TEST_F(HudTest, EveryCourseProjectsItsMiniMapAndPlacesItBesideAnotherView) {
  ShowMiniMap = 1;
  RacerCount = 1;
  struct Case {
    s32 course;
    s32 dotX, dotY;      // the dot's centre from the map's corner for (x, z) = (1000, -3000)
    s32 besideX, besideY;  // the map beside another view
  };
  // (1000 + 11575) / 116 = 108, (10475 + 3000) / 116 = 116; (1000 + 13870) /
  // 139 = 106, (12552 + 3000) / 139 = 111; (1000 + 17362) / 174 = 105,
  // (15712 + 3000) / 174 = 107.
  const Case cases[] = {{1, 108, 116, 134, 334}, {2, 108, 116, 124, 316}, {3, 108, 116, 120, 324},
                        {4, 106, 111, 160, 334}, {5, 105, 107, 136, 318}};
  Players[0].x = 1000 * 4096;
  Players[0].z = -3000 * 4096;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    Course = c.course;
    OneView();
    Clear();
    PXL_DrawMiniMap(&Players[0]);
    EXPECT_EQ(rects_, (std::vector<HudTestRect>{{432, 304, 192, 160, TPSLOT_ICONS, 128, 0, 96, 80},
                                                {432 + c.dotX - 10, 304 + c.dotY - 10, 20, 20, TPSLOT_ICONS, 128, 80,
                                                 16, 16}}));
    Layout(2, 1, 320);
    Clear();
    PXL_DrawMiniMap(&Players[0]);
    ASSERT_FALSE(rects_.empty());
    EXPECT_EQ(rects_[0], (HudTestRect{c.besideX, c.besideY, 192, 160, TPSLOT_ICONS, 128, 0, 96, 80}));
  }
}

// Every course's token counter: shown in a single race until the course's
// own character (character Course + 4: 5, 6, 7, 8 for courses 1 to 4) is
// selectable, whatever the others; never on the emerald course.
TEST_F(HudTest, EveryCoursesTokenCounterFollowsItsOwnCharacter) {
  for (s32 course = 1; course <= 5; ++course) {
    for (bool own : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "course " << course << (own ? ", its character won" : ", the others won"));
      Course = course;
      for (s32 c = 0; c < 10; ++c) SaveBlock.characterState[c] = (c == course + 4) == own ? 2 : 0;
      SoftwareHud();
      EXPECT_EQ(ShowsCell(TPSLOT_ICONS, 176, 112), course != 5 && !own);
    }
  }
}

// The wrong-way watch with the sound of a wrong way loaded.
class WrongWayTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    InitOptionDefaults();
    for (const SoundEffectFile& e : SoundEffectList) {
      if (e.id != 1) continue;
      std::string path = e.file;
      for (char& c : path) c = c == '\\' ? '/' : c;
      testing::WriteFileBytes(path, testing::ToneWave(400, 2000));
    }
    InitDirectSound();
    ASSERT_NE(lpDS, nullptr);
    ASSERT_NE(SoundBuffer[1], nullptr);
  }
  void TearDown() override {
    CloseDirectSound();
    HudTest::TearDown();
  }
  testing::ScratchFolder folder_;
};

TEST_F(WrongWayTest, ADropBackRaisesTheTimerPlaysTheSoundAndShowsTheBanner) {
  constexpr u32 Unit = 65536;
  constexpr u32 Progress = 0x01230000u;
  struct Case {
    const char* name;
    u32 drop;
    s16 timer;
    s32 paused;
    s32 mode, subMode;
    u32 best;     // progressBest afterwards, relative to progress
    s16 after;    // wrongWayTimer afterwards
    bool sound;
    bool banner;
  };
  const Case cases[] = {
      {"dropped back 300", 300 * Unit, 0, 0, 0, 0, 224 * Unit + 1, 31, true, true},
      {"dropped back 300 while paused", 300 * Unit, 0, 1, 0, 0, 224 * Unit + 1, 32, false, true},
      {"within 224: nothing", 224 * Unit, 0, 0, 0, 0, 224 * Unit, 0, false, false},
      {"a jump back of 641: progressBest follows", 641 * Unit, 0, 0, 0, 0, 0, 0, false, false},
      {"a warning running: no new rise", 300 * Unit, 12, 0, 0, 0, 224 * Unit + 1, 11, false, false},
      {"a timer of 16 shows the banner", 0, 16, 0, 0, 0, 0, 15, false, true},
      {"a timer of 15 shows none", 0, 15, 0, 0, 0, 0, 14, false, false},
      {"a paused timer stays", 0, 16, 1, 0, 0, 0, 16, false, true},
      {"a multiplayer race", 300 * Unit, 0, 0, 1, 0, 224 * Unit + 1, 31, true, true},
      {"not in the balloon game", 300 * Unit, 0, 0, 1, 3, 300 * Unit, 0, false, false},
      {"not in a time attack", 300 * Unit, 0, 0, 2, 0, 300 * Unit, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundBuffer[1]->Stop();
    SoundBuffer[1]->SetCurrentPosition(0);
    GameMode = c.mode;
    SubMode = c.subMode;
    Paused = c.paused;
    Racer& r = Players[0];
    r.progress = Progress;
    r.progressBest = Progress + c.drop;
    r.wrongWayTimer = c.timer;
    Clear();
    PXL_UpdateWrongWay(&r);
    EXPECT_EQ(r.progressBest - Progress, c.best);
    EXPECT_EQ(r.wrongWayTimer, c.after);
    EXPECT_EQ((testing::Status(1) & DSBSTATUS_PLAYING) != 0, c.sound);
    const std::vector<HudTestRect> banner = {{264, 16, 112, 52, TPSLOT_HUD, 64, 184, 56, 26}};
    EXPECT_EQ(rects_, c.banner ? banner : std::vector<HudTestRect>{});
  }
  // Beside another view the banner moves into the half.
  GameMode = 0;
  Paused = 0;
  Layout(2, 1, 320);
  Players[0].wrongWayTimer = 20;
  Players[0].progressBest = Players[0].progress;
  Clear();
  PXL_UpdateWrongWay(&Players[0]);
  EXPECT_EQ(rects_, (std::vector<HudTestRect>{{104, 164, 112, 52, TPSLOT_HUD, 64, 184, 56, 26}}));
}

}  // namespace
}  // namespace tarvex
