// The mode, time-attack and multiplayer menus and the join screen, run on
// the test clock with scripted pads: the choice returned and remembered, the
// sounds, the idle clock that only some moves restart, and the join
// screen's countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/input.h"
#include "frontend/menu_vars.h"
#include "frontend/screen_fixture.h"
#include "frontend/screens.h"
#include "race/race_state.h"
#include "shell/settings.h"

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

}  // namespace
}  // namespace tarvex
