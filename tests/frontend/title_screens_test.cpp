// The logos, the title and the renderer choice on the test clock: when each
// leaves and with what, the skip combination, the title's mirror toggle and
// emblem colours, the title card's records, and the renderer choice's
// bounded lock retries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/input.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/screens.h"
#include "frontend/title_screens.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "race/race_state.h"
#include "softrender/draw_list.h"

namespace tarvex {
namespace {

using testing::FrontScreenTest;

// Base of every fixture below. A screen runs its whole frame loop inside Run and reads pad 1
// itself, so the pad function is the tests' one way into the running frames: it supplies the
// buttons, moves the clock on and samples globals. Once the screen returns, its result and
// fadeOutAt_ tell why and when it left.
class TitleScreensTest : public FrontScreenTest {
 protected:
  // Runs `screen` with `pads` giving the word of each read; notes the clock
  // at the first read that saw the fade-out.
  s32 Run(s32 (*screen)(), std::function<PadWord(s32)> pads) {
    fadeOutAt_ = 0;
    Pad1([this, pads](s32 read) {
      // Zero stands for "not seen yet", so only the first read during the fade-out is kept. That
      // read can come a little after the fade starts, hence the 100 ms windows in the time-out
      // tests.
      if (fadeOutAt_ == 0 && FadeState == 2) fadeOutAt_ = Elapsed();
      return pads(read);
    });
    return screen();
  }
  DWORD fadeOutAt_ = 0;
};

// --- logos ------------------------------------------------------------------

struct TitleLogoCase {
  const char* name;
  s32 (*screen)();
  PadWord held;  // from the end of the fade-in on
  bool early;    // the skip combination
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its raw bytes.
void PrintTo(const TitleLogoCase& c, std::ostream* os) { *os << c.name; }

class TitleLogoTest : public TitleScreensTest, public ::testing::WithParamInterface<TitleLogoCase> {};

TEST_P(TitleLogoTest, LeavesAfterThreeSecondsOrOnTheSkipCombination) {
  const TitleLogoCase& c = GetParam();
  // The buttons are down only while no fade runs, so the screen sees them go down after the
  // fade-in and not as held from before.
  const s32 result = Run(c.screen, [&c](s32) -> PadWord { return FadeState == 0 ? c.held : 0; });
  EXPECT_EQ(result, 1);
  if (c.early) {
    EXPECT_LT(fadeOutAt_, 1500u);
  } else {
    // More than 3 whole seconds: from the 4th second on.
    EXPECT_GE(fadeOutAt_, 4000u);
    EXPECT_LT(fadeOutAt_, 4100u);
  }
  EXPECT_TRUE(Heard().empty());  // no sounds, and no music is asked for
}

// Each button of the combination also appears alone and must then wait out the full time; only
// back together with A or C leaves early.
INSTANTIATE_TEST_SUITE_P(
    Pads, TitleLogoTest,
    ::testing::Values(TitleLogoCase{"NoInput", OrviLogoScreen, 0, false},
                      TitleLogoCase{"AcceptAlone", OrviLogoScreen, PAD_A, false},
                      TitleLogoCase{"BackAlone", QuillhavenLogoScreen, PAD_B, false},
                      TitleLogoCase{"StartAlone", QuillhavenLogoScreen, PAD_START, false},
                      TitleLogoCase{"AcceptWithBack", OrviLogoScreen, PAD_A | PAD_B, true},
                      TitleLogoCase{"CancelWithBack", QuillhavenLogoScreen, PAD_C | PAD_B, true}),
    [](const auto& test) { return std::string(test.param.name); });

// --- title ------------------------------------------------------------------

class TitleScreenTest : public TitleScreensTest {
 protected:
  // The globals are set after InitTitleStuff so that they hold whatever it leaves. Angle 2048 is
  // half of the 4096-step turn and goes with mirror mode off; angle 0 goes with it on.
  void SetUp() override {
    TitleScreensTest::SetUp();
    InitTitleStuff();
    SaveBlock.mirrorAvailable = 0;
    MirrorMode = 0;
    TitleAngle = 2048;
  }
  s32 RunTitle(std::function<PadWord(s32)> pads) { return Run(TitleScreen, std::move(pads)); }
};

// Pressed for three reads from `at` on.
bool TitlePress(s32 read, s32 at) { return read >= at && read < at + 3; }

class TitleTimeOutTest : public TitleScreenTest, public ::testing::WithParamInterface<PadWord> {};

TEST_P(TitleTimeOutTest, LeavesForTheDemoAfterFortyFiveSecondsEvenWhileNudged) {
  const PadWord held = GetParam();
  const s32 result = RunTitle([this, held](s32 read) -> PadWord {
    // The jump stops half a second short of the limit, so the time-out itself is still reached by
    // running frames.
    if (read == 40) SkipTo(44500);
    return held;
  });
  EXPECT_EQ(result, 2);
  EXPECT_GE(fadeOutAt_, 45000u);
  EXPECT_LT(fadeOutAt_, 45100u);
}

// Up and left are held from the first read to the last; if input restarted the wait, these cases
// would not leave at 45 seconds.
INSTANTIATE_TEST_SUITE_P(Pads, TitleTimeOutTest, ::testing::Values(PadWord{0}, PAD_UP, PAD_LEFT));

TEST_F(TitleScreenTest, StartGoesToTheMenusWithTheAcceptSound) {
  const s32 result = RunTitle([](s32 read) -> PadWord { return TitlePress(read, 40) ? PAD_START : 0; });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(Heard().size(), 1u);
  EXPECT_EQ(Heard()[0].first, 2);
  EXPECT_LT(fadeOutAt_, 2500u);
}

// The result is the same 2 as for the time-out, so the early fade-out is what tells the two apart.
TEST_F(TitleScreenTest, AcceptWithBackGoesToTheDemoAtOnce) {
  const s32 result =
      RunTitle([](s32 read) -> PadWord { return TitlePress(read, 40) ? PAD_A | PAD_B : 0; });
  EXPECT_EQ(result, 2);
  EXPECT_LT(fadeOutAt_, 2500u);
}

struct TitleMirrorCase {
  const char* name;
  s32 available;
  int presses;
  s32 mirrorAfter;
  s32 angleAfter;
};

void PrintTo(const TitleMirrorCase& c, std::ostream* os) { *os << c.name; }

class TitleMirrorTest : public TitleScreenTest, public ::testing::WithParamInterface<TitleMirrorCase> {};

TEST_P(TitleMirrorTest, AcceptTurnsTheCardOnlyWhenMirrorsAreOpen) {
  const TitleMirrorCase& c = GetParam();
  SaveBlock.mirrorAvailable = c.available;
  const s32 result = RunTitle([&c](s32 read) -> PadWord {
    for (int k = 0; k < c.presses; ++k) {
      // Presses start 50 reads apart because half a turn takes 32 frames: the second, at read 90,
      // finds the card at rest, and start at read 200 comes well after the last turn.
      if (TitlePress(read, 40 + 50 * k)) return PAD_C;
    }
    return TitlePress(read, 200) ? PAD_START : 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(MirrorMode, c.mirrorAfter);
  EXPECT_EQ(TitleAngle, c.angleAfter);
  // Angle and target being equal shows that the card has finished turning.
  EXPECT_EQ(TitleAngleTarget, c.angleAfter);
}

INSTANTIATE_TEST_SUITE_P(Presses, TitleMirrorTest,
                         ::testing::Values(TitleMirrorCase{"Closed", 0, 1, 0, 2048},
                                           TitleMirrorCase{"OpenOnce", 1, 1, 1, 0},
                                           TitleMirrorCase{"OpenTwice", 1, 2, 0, 2048}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TitleScreenTest, CardTurnsHalfAWayInThirtyTwoFrames) {
  SaveBlock.mirrorAvailable = 1;
  std::vector<s32> angles;
  RunTitle([&angles](s32 read) -> PadWord {
    // Sampled before this read's press is handed over, so angles[k] belongs to read 41 + k and
    // holds k + 1 steps.
    if (read >= 41 && read <= 75) angles.push_back(TitleAngle);
    if (TitlePress(read, 40)) return PAD_A;
    return TitlePress(read, 100) ? PAD_START : 0;
  });
  ASSERT_GE(angles.size(), 34u);
  // The press at read 40 turns the target; the card follows 64 a frame.
  EXPECT_EQ(angles[0], (2048 + 64) & 4095);
  // 2048 + 31 x 64 = 4032, one step short of the full turn.
  EXPECT_EQ(angles[30], (2048 + 31 * 64) & 4095);
  // The 32nd step gives 4096, which wraps to 0; the later sample checks that the card stays there.
  EXPECT_EQ(angles[31], 0);
  EXPECT_EQ(angles[33], 0);
}

TEST_F(TitleScreenTest, EmblemColourStepsOnceWhileHeld) {
  const s32 start = EmblemColourIndex;
  RunTitle([](s32 read) -> PadWord {
    if (read >= 40 && read < 70) return PAD_X;
    return TitlePress(read, 100) ? PAD_START : 0;
  });
  EXPECT_EQ(EmblemColourIndex, (start + 1) % 7);
}

TEST_F(TitleScreenTest, SevenEmblemPressesComeBackToTheFirstColours) {
  const s32 start = EmblemColourIndex;
  std::vector<s32> seen;
  RunTitle([&seen](s32 read) -> PadWord {
    for (int k = 0; k < 7; ++k) {
      if (TitlePress(read, 40 + 6 * k)) return PAD_X;
      // Press k covers reads 40 + 6k to 42 + 6k, so this read falls after its release and before
      // the next press: 44 for the first, with the second starting at 46.
      if (read == 44 + 6 * k) seen.push_back(EmblemColourIndex);
    }
    return TitlePress(read, 120) ? PAD_START : 0;
  });
  EXPECT_EQ(EmblemColourIndex, start);
  ASSERT_EQ(seen.size(), 7u);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(seen[k], (start + k + 1) % 7);
}

// The button is already down at the first read and is let go without a new press, so no step may
// be counted.
TEST_F(TitleScreenTest, EmblemHeldAtEntryDoesNotChangeColour) {
  const s32 start = EmblemColourIndex;
  RunTitle([](s32 read) -> PadWord {
    if (read < 60) return PAD_X;  // held from before the title
    return TitlePress(read, 100) ? PAD_START : 0;
  });
  EXPECT_EQ(EmblemColourIndex, start);
}

TEST_F(TitleScreenTest, CardIsTwoGouraudQuadsAtTheFrontBucket) {
  SetViewport(&GameViewRecord);
  ClearScreenBuckets();
  TitleCardColour[0][0] = 200;
  TitleCardColour[0][1] = 100;
  PXL_DrawTitleQuad();
  ASSERT_EQ(DrawPolyCount, 2);
  s32 linked = 0;
  // Walking the bucket checks that both records are linked for drawing, not merely counted.
  for (DrawPoly* p = DrawBuckets[0]; p != nullptr; p = p->next) {
    ++linked;
    EXPECT_EQ(p->flags, POLY_QUAD | POLY_COLOURKEY | POLY_GOURAUD);
    EXPECT_EQ(p->tpage, 0);
  }
  EXPECT_EQ(linked, 2);
  const DrawPoly& left = DrawList[0];
  const DrawPoly& right = DrawList[1];
  EXPECT_EQ(left.corner[0].r, 200 << 13);
  // Channels are stored shifted left by 13, so the sum shifted by 12 is the average: (200 + 100)
  // << 12 equals 150 << 13.
  EXPECT_EQ(left.corner[1].r, (200 + 100) << 12);  // the middle of the top edge
  EXPECT_EQ(right.corner[1].r, 100 << 13);
  // The halves share this edge, so no gap shows between them.
  EXPECT_EQ(left.corner[1].x, right.corner[0].x);
  EXPECT_EQ(left.corner[0].v, 200 << 16);
  // Texture coordinates are 16.16 fixed point: this is one unit below 224 << 16, which keeps the
  // right edge within texel 223.
  EXPECT_EQ(right.corner[2].u, 0xDFFFFF);
  ClearScreenBuckets();
}

// --- renderer choice --------------------------------------------------------

class TitleSwitchTest : public TitleScreensTest {
 protected:
  void SetUp() override {
    TitleScreensTest::SetUp();
    // Kept before the screen runs, so that its changes to these globals don't carry over into
    // other tests.
    kept_.KeepAll(SwitchDD, GameSettings, GameViewLeft, GameViewTop, GameViewRight,
                     GameViewBottom, GameViewWidth, GameViewHeight, GameViewScaleX, GameViewScaleY,
                     ScreenCentreX, ScreenCentreY, ScreenScale, TPageRole);
    // Starting from Direct3D makes the change to software visible: it happens once the screen
    // draws and must not happen when it gives up.
    RenderMode = RENDER_D3D;
    ClearInjectedFailures();
  }
  void TearDown() override {
    // Cleared before the release, so that a failure injected for good cannot reach the clean-up or
    // the next test.
    ClearInjectedFailures();
    ReleaseSwitchDD();
    EXPECT_EQ(SwitchDD.lpDD, nullptr);
    TitleScreensTest::TearDown();
  }
  s32 RunSwitch(std::function<PadWord(s32)> pads) { return Run(SwitchDriverScreen, std::move(pads)); }
};

TEST_F(TitleSwitchTest, NoInputChoosesDirectThreeDAfterSixtySeconds) {
  const s32 result = RunSwitch([this](s32 read) -> PadWord {
    if (read == 30) SkipTo(60500);
    return 0;
  });
  EXPECT_EQ(result, RENDER_D3D);
  // The limit counts whole seconds and must be exceeded, so the fade starts in second 61, not at
  // 60000.
  EXPECT_GE(fadeOutAt_, 61000u);
  EXPECT_LT(fadeOutAt_, 61100u);
  EXPECT_EQ(InSwitchDriverScreen, 1);
  EXPECT_EQ(RenderMode, RENDER_SOFT);  // it drew with the software rasteriser
  ASSERT_FALSE(Heard().empty());
  EXPECT_EQ(Heard().back().first, 2);
}

TEST_F(TitleSwitchTest, UpThenAcceptChoosesSoftware) {
  std::vector<s32> highlight;
  const s32 result = RunSwitch([&highlight](s32 read) -> PadWord {
    // Pushed at every read, so the index is the read number.
    highlight.push_back(WorkArea[1]);
    if (TitlePress(read, 40)) return PAD_UP;
    return TitlePress(read, 60) ? PAD_A : 0;
  });
  EXPECT_EQ(result, RENDER_SOFT);
  // The highlight glides 6 a frame from 368 to 318.
  ASSERT_GT(highlight.size(), 52u);
  EXPECT_EQ(highlight[40], 368);
  EXPECT_EQ(highlight[42], 356);
  // The way is 50 units, no multiple of 6: eight steps reach 320 and the ninth is cut short to end
  // on 318.
  EXPECT_EQ(highlight[50], 318);
  const auto heard = Heard();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, 1);
  EXPECT_EQ(heard[1].first, 2);
}

// Here even the first lock, which reads the pixel format, fails. Without a bound on the retries
// this test would hang rather than fail.
TEST_F(TitleSwitchTest, LockThatStaysLostGivesUpInsteadOfSpinning) {
  InjectFailure(DDrawCall::Lock, DDERR_SURFACELOST, InjectAlways);
  const s32 result = RunSwitch([](s32) -> PadWord { return 0; });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(RenderMode, RENDER_D3D);  // nothing drawn: the renderer stays
  EXPECT_EQ(Frames(), 0);
}

class TitleSwitchLockTest : public TitleSwitchTest, public ::testing::WithParamInterface<HRESULT> {};

TEST_P(TitleSwitchLockTest, FramesWhoseLockFailsAreSkippedAndTheScreenRunsOn) {
  // The first lock (the pixel format) works; every later one fails.
  InjectFailure(DDrawCall::Lock, GetParam(), InjectAlways, 1);
  // The pads are still read while frames are skipped, so the screen reaches its 60-second time-out
  // and its default choice.
  const s32 result = RunSwitch([this](s32 read) -> PadWord {
    if (read == 30) SkipTo(60500);
    return 0;
  });
  EXPECT_EQ(result, RENDER_D3D);
  EXPECT_GE(fadeOutAt_, 61000u);
}

INSTANTIATE_TEST_SUITE_P(Failures, TitleSwitchLockTest,
                         ::testing::Values(DDERR_SURFACELOST, DDERR_WASSTILLDRAWING, DDERR_SURFACEBUSY));

TEST_F(TitleSwitchTest, LostSurfacesAreRestoredAndDrawnAgain) {
  const s32 result = RunSwitch([](s32 read) -> PadWord {
    // Ten reads pass between the loss and the press, so the screen has to keep running on restored
    // surfaces before it can take the accept.
    if (read == 30) LoseAllSurfaces();
    return TitlePress(read, 40) ? PAD_A : 0;
  });
  EXPECT_EQ(result, RENDER_D3D);
  // The game's own buffers were lost with the screen's: put them back.
  if (d3dappi.lpFrontBuffer != nullptr) d3dappi.lpFrontBuffer->Restore();
  if (d3dappi.lpBackBuffer != nullptr) d3dappi.lpBackBuffer->Restore();
}

}  // namespace
}  // namespace tarvex
