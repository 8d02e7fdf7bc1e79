// The table sines at each scale keep their own rounding: the racer pass,
// the ground marks and the emblem shift (toward minus infinity), the world
// pass and the place rotation divide (toward zero). Merging the two would
// move every negative value that is no multiple of the scale by one.
#include <gtest/gtest.h>

#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {
namespace {

s32 FloorDiv(s32 value, s32 divisor) { return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor); }

TEST(TableSines, EachScaleRoundsAsItsNameSays) {
  InitSinTables();
  s32 differ = 0;
  for (s32 a = 0; a < 4096; ++a) {
    const s32 s = SinTable[a], c = CosTable[a];
    ASSERT_EQ(TableSin(a), s) << a;
    ASSERT_EQ(TableCos(a), c) << a;
    for (s32 shift : {2, 4}) {
      ASSERT_EQ(TableSinShifted(a, shift), FloorDiv(s, 1 << shift)) << a << " >> " << shift;
      ASSERT_EQ(TableCosShifted(a, shift), FloorDiv(c, 1 << shift)) << a << " >> " << shift;
    }
    for (s32 divisor : {4, 16}) {
      ASSERT_EQ(TableSinDivided(a, divisor), s / divisor) << a << " / " << divisor;
      ASSERT_EQ(TableCosDivided(a, divisor), c / divisor) << a << " / " << divisor;
    }
    if (TableSinShifted(a, 2) != TableSinDivided(a, 4)) ++differ;
  }
  // Half the turn is negative and most of it no multiple of 4.
  EXPECT_GT(differ, 1000);
}

TEST(TableSines, OnlyTheLowTwelveBitsOfTheAngleCount) {
  InitSinTables();
  const struct {
    s64 angle;
    s32 index;
  } cases[] = {{-1, 4095}, {4096, 0}, {4096 + 1000, 1000}, {-4096 * 3 - 7, 4089}, {(s64{1} << 40) + 5, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(TableSin(c.angle), SinTable[c.index]) << c.angle;
    EXPECT_EQ(TableCos(c.angle), SinTable[c.index + 1024]) << c.angle;
  }
}

TEST(RaceMaths, TowardZeroAndWrapNode) {
  const struct {
    s64 value, step, result;
  } toward[] = {{10, 3, 7}, {2, 3, 0}, {-10, 3, -7}, {-2, 3, 0}, {0, 3, 0}, {3, 3, 0}, {-3, 3, 0}};
  for (const auto& c : toward) EXPECT_EQ(TowardZero(c.value, c.step), c.result) << c.value << " by " << c.step;

  const struct {
    s32 n, count, node;
  } wrap[] = {{0, 5, 0}, {7, 5, 2}, {-1, 5, 4}, {-10, 5, 0}, {-11, 5, 4}, {3, 0, 0}, {3, -2, 0}};
  for (const auto& c : wrap) EXPECT_EQ(WrapNode(c.n, c.count), c.node) << c.n << " of " << c.count;
}

// A step toward a target stops on it, from either side, and a step of 0
// stays put.
TEST(RaceMaths, StepTowardStopsOnTheTarget) {
  const struct {
    s32 at, target, step, result;
  } cases[] = {{0, 10, 4, 4}, {8, 10, 4, 10}, {10, 10, 4, 10}, {10, 0, 4, 6},  {2, 0, 4, 0},
               {-5, -20, 7, -12}, {-20, -5, 20, -5}, {3, 9, 0, 3}, {30, 16, 32, 16}};
  for (const auto& c : cases) {
    EXPECT_EQ(StepToward(c.at, c.target, c.step), c.result) << c.at << " to " << c.target << " by " << c.step;
  }
}

}  // namespace
}  // namespace tarvex
