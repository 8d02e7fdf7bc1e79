// A screen whose picture file is missing still runs: it can be left with
// back, and it draws from whatever its page holds.
#include <gtest/gtest.h>

#include <string>

#include "assets/sample_tree.h"
#include "devices/input.h"
#include "frontend/screen_fixture.h"
#include "frontend/screens.h"

namespace tarvex {
namespace {

struct MissingPictureCase {
  const char* file;
  s32 (*screen)();
  const char* name;
};

void PrintTo(const MissingPictureCase& c, std::ostream* os) { *os << c.file; }

class MissingPictureTest : public testing::SelectScreenTest,
                           public ::testing::WithParamInterface<MissingPictureCase> {};

TEST_P(MissingPictureTest, TheScreenStillRunsAndCanBeLeft) {
  const MissingPictureCase& c = GetParam();
  testing::FileMovedAside aside(c.file);
  ASSERT_TRUE(aside.moved()) << c.file;
  Pad1([](s32 frame) -> PadWord { return frame > 40 ? PAD_B : 0; });
  EXPECT_EQ(c.screen(), SCREEN_BACK);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingPictureTest,
    ::testing::Values(MissingPictureCase{"general\\tarvex.raw", ModeSelectScreen, "Background"},
                      MissingPictureCase{"bin\\option\\smode00.raw", ModeSelectScreen, "Mode"},
                      MissingPictureCase{"bin\\option\\stamod00.raw", TimeAttackModeSelectScreen, "TimeAttack"},
                      MissingPictureCase{"bin\\option\\smpmod00.raw", MultiPlayerModeSelectScreen, "MultiPlayer"},
                      MissingPictureCase{"bin\\option\\scrse00.raw", CourseSelectScreen, "Course"},
                      MissingPictureCase{"bin\\option\\scrse01.raw", CourseSelectScreen, "CourseTrophy"}),
    [](const ::testing::TestParamInfo<MissingPictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvex
