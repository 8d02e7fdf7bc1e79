// The mode, time-attack and multiplayer menus and the join screen, run on
// the test clock with scripted pads: the choice returned and remembered, the
// sounds, the idle clock that only some moves restart, and the join
// screen's countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/input.h"
#include "frontend/marked_scene.h"
#include "frontend/menu_vars.h"
#include "frontend/screen_fixture.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "race/race_state.h"
#include "race/cameras/cameras.h"
#include "base/settings.h"
#include "softrender/draw_list.h"
#include "softrender/models_at_place.h"

namespace tarvex {
namespace {

using ItemMenuTest = testing::SelectScreenTest;
using JoinScreenTest = testing::SelectScreenTest;

// Each move held until the cursor's glide ends, then let go for a frame;
// then accept.
TEST_F(ItemMenuTest, ModeMenuRightRightAcceptChoosesMultiplayer) {
  MenuVars[13] = 0;
  MenuVars[22] = 6;
  s32 wanted = 1;
  Pad1([&](s32) -> PadWord {
    if (FadeState != 0) return 0;
    if (wanted <= 2) {
      if (WorkArea[10] == wanted && WorkArea[11] == WorkArea[12]) {
        ++wanted;
        return 0;
      }
      return PAD_RIGHT;
    }
    return PAD_A;
  });
  EXPECT_EQ(ModeSelectScreen(), 3);
  EXPECT_EQ(MenuVars[13], 2);
  EXPECT_EQ(MenuVars[22], 3);
  EXPECT_EQ(MenuVars[33], 5);
  EXPECT_EQ(CountHeard(1), 2);
  EXPECT_EQ(CountHeard(2), 1);
  EXPECT_EQ(CountHeard(0), 0);
}

// Each menu opens on its remembered item; left from there and accept.
struct MenuScreensChoiceCase {
  const char* name;
  s32 (*screen)();
  s32 memory;   // the MenuVars word of the last item
  s32 start;    // the item remembered
  s32 result;   // after one step left and accept
  s32 backTo;   // MenuVars[22] after the choice
};

void PrintTo(const MenuScreensChoiceCase& c, std::ostream* os) { *os << c.name; }

class ItemMenuChoiceTest : public testing::SelectScreenTest,
                           public ::testing::WithParamInterface<MenuScreensChoiceCase> {};

TEST_P(ItemMenuChoiceTest, OpensOnTheRememberedItemAndKeepsTheChoice) {
  const MenuScreensChoiceCase& c = GetParam();
  MenuVars[c.memory] = c.start;
  bool moved = false;
  Pad1([&](s32) -> PadWord {
    if (FadeState != 0) return 0;
    if (!moved) {
      if (WorkArea[10] != c.start && WorkArea[11] == WorkArea[12]) {
        moved = true;
        return 0;
      }
      return PAD_LEFT;
    }
    return PAD_C;
  });
  Course = 3;
  EXPECT_EQ(c.screen(), c.result);
  EXPECT_EQ(MenuVars[c.memory], c.result - 1);
  EXPECT_EQ(MenuVars[22], c.backTo);
  if (c.screen == TimeAttackModeSelectScreen) {
    EXPECT_EQ(Course, 0);
  } else {
    EXPECT_EQ(Course, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, ItemMenuChoiceTest,
    ::testing::Values(MenuScreensChoiceCase{"Mode", ModeSelectScreen, 13, 4, 4, 3},
                      MenuScreensChoiceCase{"TimeAttack", TimeAttackModeSelectScreen, 14, 3, 3, 6},
                      MenuScreensChoiceCase{"Multiplayer", MultiPlayerModeSelectScreen, 15, 1, 1, 7}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ItemMenuTest, BackReturnsZeroAndKeepsTheRememberedItem) {
  MenuVars[14] = 2;
  Pad1([](s32 frame) -> PadWord { return frame > 40 ? PAD_B : 0; });
  EXPECT_EQ(TimeAttackModeSelectScreen(), SCREEN_BACK);
  EXPECT_EQ(MenuVars[14], 2);
  EXPECT_EQ(CountHeard(0), 1);
}

// A move every forty frames for the first four seconds: the multiplayer
// menu times out 31 seconds after its entry all the same, the others 31
// seconds after the last move. The clock skips to two seconds before the
// time-out due.
struct MenuScreensIdleCase {
  const char* name;
  s32 (*screen)();
  DWORD earliest, latest;  // ms from the entry to the return
};

void PrintTo(const MenuScreensIdleCase& c, std::ostream* os) { *os << c.name; }

class ItemMenuIdleTest : public testing::SelectScreenTest,
                         public ::testing::WithParamInterface<MenuScreensIdleCase> {};

TEST_P(ItemMenuIdleTest, TimesOutThirtyOneSecondsAfterTheClockLastRestarted) {
  const MenuScreensIdleCase& c = GetParam();
  const bool fromEntry = c.screen == MultiPlayerModeSelectScreen;
  DWORD lastMove = 0;
  s32 moves = 0;
  Pad1([&](s32 frame) -> PadWord {
    if (FadeState != 0) return 0;
    if (Elapsed() > 4000) {
      SkipTo((fromEntry ? 0 : lastMove) + 29000);
      return 0;
    }
    if (frame % 40 != 20) return 0;
    lastMove = Elapsed();
    return moves++ % 2 == 0 ? PAD_RIGHT : PAD_LEFT;
  });
  EXPECT_EQ(c.screen(), SCREEN_TIMEOUT);
  EXPECT_EQ(CountHeard(1), moves);
  EXPECT_GE(moves, 2);
  EXPECT_EQ(CountHeard(0), 1);
  EXPECT_GE(Elapsed(), c.earliest + (fromEntry ? 0 : lastMove));
  EXPECT_LT(Elapsed(), c.latest + (fromEntry ? 0 : lastMove));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, ItemMenuIdleTest,
    ::testing::Values(MenuScreensIdleCase{"Multiplayer", MultiPlayerModeSelectScreen, 31000, 33000},
                      MenuScreensIdleCase{"TimeAttack", TimeAttackModeSelectScreen, 30000, 33000},
                      MenuScreensIdleCase{"Mode", ModeSelectScreen, 30000, 33000}),
    [](const auto& test) { return std::string(test.param.name); });

// The join screen: devices pressing A at given frames.
struct MenuScreensJoinPress {
  int device;  // index into Pads
  s32 frame;
};

struct MenuScreensJoinCase {
  const char* name;
  std::vector<MenuScreensJoinPress> presses;
  s32 backFrame;  // B pressed from this frame on (-1 never)
  s32 result;
  s32 lastSound;
  std::vector<s32> codes;  // WorkArea[20 + i]
};

void PrintTo(const MenuScreensJoinCase& c, std::ostream* os) { *os << c.name; }

class JoinScreenCaseTest : public testing::SelectScreenTest,
                           public ::testing::WithParamInterface<MenuScreensJoinCase> {};

TEST_P(JoinScreenCaseTest, ReturnsTheJoinedCountWhenTheCountdownEnds) {
  const MenuScreensJoinCase& c = GetParam();
  Devices([&](s32 frame, PadWord (&pads)[PadCount]) {
    for (const MenuScreensJoinPress& p : c.presses) {
      if (frame >= p.frame && frame < p.frame + 3) pads[p.device] |= PAD_A;
    }
    if (c.backFrame >= 0 && frame >= c.backFrame) pads[1] |= PAD_B;
    // Nothing happens between the presses and the count's last second.
    if (frame == 100) SkipTo(11000);
  });
  EXPECT_EQ(MultiPlayerScreen(), c.result);
  ASSERT_FALSE(Heard().empty());
  EXPECT_EQ(Heard().back().first, c.lastSound);
  for (std::size_t i = 0; i < c.codes.size(); ++i) {
    EXPECT_EQ(WorkArea[20 + i], c.codes[i]) << "player " << i;
  }
  EXPECT_EQ(WorkArea[0], static_cast<s32>(c.codes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Joins, JoinScreenCaseTest,
    ::testing::Values(
        // A game pad joins before the keyboard that pressed first.
        MenuScreensJoinCase{"TwoPlayers", {{0, 60}, {2, 60}}, -1, 2, 2, {0x10000, 0}},
        MenuScreensJoinCase{"FourPlayersOfSix", {{5, 40}, {1, 50}, {3, 60}, {0, 70}, {2, 80}}, -1, 4, 2,
                 {0x10003, 1, 0x10001, 0}},
        // Joining goes on during the fade-in.
        MenuScreensJoinCase{"OneJoinedDuringTheFade", {{4, 2}}, -1, 1, 0, {0x10002}},
        MenuScreensJoinCase{"NoneJoined", {}, -1, 0, 0, {}},
        MenuScreensJoinCase{"Back", {{0, 40}}, 100, SCREEN_BACK, 0, {0}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(JoinScreenTest, TicksOnceASecondAndEndsAfterTwelveSeconds) {
  Devices([](s32 frame, PadWord (&pads)[PadCount]) {
    if (frame == 40) pads[2] = PAD_A;
    if (frame == 200) pads[1] = PAD_C;
  });
  EXPECT_EQ(MultiPlayerScreen(), 2);
  std::vector<DWORD> ticks;
  DWORD accepted = 0;
  for (const auto& [id, at] : Heard()) {
    if (id == 1) ticks.push_back(at);
    if (id == 2) accepted = at;
  }
  // A tick in the first frame of each of seconds 1 to 11.
  ASSERT_EQ(ticks.size(), 11u);
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    EXPECT_GE(ticks[k], 1000 * (k + 1));
    EXPECT_LT(ticks[k], 1000 * (k + 1) + 40);
  }
  EXPECT_GE(accepted, 12000u);
  EXPECT_LT(accepted, 12040u);
  EXPECT_EQ(WorkArea[10], 12);
}

// Every item of the three item menus: opened on it and left with back, the
// last frame shows the item's caption, every item's picture at its place,
// the cursor over it and the item's own model turning at (0, 0, 1024), as
// the model drawer draws it.
TEST_F(ItemMenuTest, EveryItemShowsItsCaptionPicturesCursorAndModel) {
  testing::MarkedScene scene;
  struct Menu {
    const char* name;
    s32 (*screen)();
    s32 memory;
    std::vector<s32> x, u, v, models;
    s32 captionU, cursorU, cursorV;
  };
  const Menu menus[] = {
      {"mode menu", ModeSelectScreen, 13, {12, 72, 132, 192, 252}, {0, 56, 112, 56, 0}, {160, 160, 160, 208, 208},
       {10, 5, 21, 21, 23}, 0, 192, 192},
      {"time-attack menu", TimeAttackModeSelectScreen, 14, {20, 92, 164, 236}, {0, 0, 0, 0}, {64, 112, 160, 208},
       {6, 7, 8, 9}, 64, 160, 0},
      {"multiplayer menu", MultiPlayerModeSelectScreen, 15, {88, 168}, {0, 0}, {64, 112}, {22, 8}, 64, 160, 0},
  };
  struct Rect {
    s32 x, y, u, v;
    auto operator<=>(const Rect&) const = default;
  };
  for (const Menu& m : menus) {
    for (s32 item = 0; item < static_cast<s32>(m.x.size()); ++item) {
      SCOPED_TRACE(::testing::Message() << m.name << " item " << item);
      MenuVars[m.memory] = item;
      Pad1([](s32 frame) -> PadWord { return FadeState == 0 && frame > 30 ? PAD_B : 0; });
      EXPECT_EQ(m.screen(), SCREEN_BACK);
      std::vector<Rect> drawn;
      for (s32 i = 0; i < DrawPolyCount; ++i) {
        const DrawPoly& p = DrawList[i];
        if ((p.flags & POLY_SPRITE) == 0 || p.tpage != BackTPage() + 1) continue;
        drawn.push_back({(p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX, (p.corner[0].y - ViewClipTop) * 512 / ViewScaleY,
                         p.corner[0].u >> 16, p.corner[0].v >> 16});
      }
      std::sort(drawn.begin(), drawn.end());
      std::vector<Rect> want = {{0, 32, 0, 0}, {320, 32, 0, 32}, {128, 288, m.captionU, 64 + 16 * item},
                                {2 * m.x[item] - 8, 332, m.cursorU, m.cursorV}};
      for (std::size_t i = 0; i < m.x.size(); ++i) want.push_back({2 * m.x[i], 356, m.u[i], m.v[i]});
      std::sort(want.begin(), want.end());
      EXPECT_EQ(drawn, want);

      const std::vector<testing::SceneRecord> model = testing::MarkedRecords();
      ASSERT_FALSE(model.empty());
      ClearScreenBuckets();
      PXL_DrawModelAt(0, 0, 1024, 0, WorkArea[0], 0, scene.Object(m.models[item]), 0, 0, 0);
      EXPECT_EQ(model, testing::MarkedRecords());
    }
  }
}

}  // namespace
}  // namespace tarvex
