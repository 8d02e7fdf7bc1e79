// The ending and the credits on the test clock (software renderer, 640 x 480
// x 16, the sample tree): the fonts' cells, the layout of a page's lines and
// logo, the page texts fitting their fonts and the screen, how long each
// picture and page shows and what START and START with accept do, the views
// pictures and the turning characters, the order of the whole sequence and
// its end on a failed flip; and the same sequence in Direct3D and at 8 bits
// per pixel, each picture in its own palette.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "assets/sample_tree.h"
#include "assets/texture_pages.h"
#include "d3d/texture_pages.h"
#include "devices/input.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "frontend/credits.h"
#include "frontend/credits_cells.h"
#include "frontend/front_screen_fixture.h"
#include "base/save_block.h"
#include "frontend/screens.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "race/race_records.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "shell/startup.h"
#include "base/unbuilt.h"
#include "softrender/draw_list.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

using testing::FrontScreenTest;

// --- fonts and layout (no screen) ------------------------------------------------

TEST(CreditsFontTest, CellsAreWhereThePageHoldsThemAndMissingCharactersHaveNone) {
  InitCredits();
  struct Cell {
    s32 font;
    char c;
    s32 u, v, width;  // u -1: the font lacks it
  };
  const Cell cells[] = {
      {0, 'A', 0, 0, 6},     {0, 'E', 24, 0, 5},    {0, 'F', 28, 0, 5},   {0, 'M', 67, 0, 8},
      {0, 'Z', 150, 0, 6},   {0, '\'', 155, 0, 4},  {0, '.', 159, 0, 3},  {0, '3', 162, 0, 6},
      {0, '(', 168, 0, 4},   {0, ')', 172, 0, 4},   {0, ' ', 253, 0, 3},  {0, 'a', 0, 12, 6},
      {0, 'i', 47, 12, 3},   {0, 'z', 146, 12, 6},  {1, 'I', 62, 86, 6},  {1, 'J', 69, 86, 6},
      {1, 'W', 174, 86, 12}, {1, '\'', 210, 86, 5}, {1, '.', 215, 86, 4}, {1, ' ', 252, 0, 4},
      {1, 'i', 63, 72, 4},   {1, 'j', 68, 72, 5},   {1, 'z', 196, 72, 8}, {2, ' ', 252, 0, 4},
      {0, '2', -1, 0, 0},    {0, '-', -1, 0, 0},    {1, '3', -1, 0, 0},   {1, '(', -1, 0, 0},
      {2, 'A', -1, 0, 0},    {2, 'a', -1, 0, 0},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::string("font ") + std::to_string(c.font) + " '" + c.c + "'");
    const s16* entry = CreditsFont[c.font][static_cast<u8>(c.c)];
    EXPECT_EQ(entry[0], c.u);
    if (c.u != -1) {
      EXPECT_EQ(entry[1], c.v);
      EXPECT_EQ(entry[2], c.width);
    }
  }
}

struct CreditsPlaced {
  s32 x, y, width, height;
};

std::vector<CreditsPlaced> PlacedGlyphs() {
  std::vector<CreditsPlaced> out;
  for (s32 i = 0; i < CreditsGlyphCount; ++i) {
    const CreditsGlyph& g = CreditsGlyphList[i];
    out.push_back({g.x, g.y, g.width, g.height});
  }
  return out;
}

TEST(CreditsLayoutTest, LinesAreCentredEachInItsFontAndTheBlockAboutThePagePoint) {
  InitCredits();
  const CreditsBlock block = LayoutCreditsText("@0AB@1D@x", 320, 240, 0);
  EXPECT_EQ(block.height, 58);
  EXPECT_EQ(block.top, 211);
  ASSERT_EQ(block.glyphs, 3);
  const std::vector<CreditsPlaced> placed = PlacedGlyphs();
  EXPECT_EQ(placed[0].x, 308);
  EXPECT_EQ(placed[0].y, 211);
  EXPECT_EQ(placed[1].x, 320);
  EXPECT_EQ(placed[1].y, 211);
  EXPECT_EQ(placed[2].x, 312);
  EXPECT_EQ(placed[2].y, 241);
  // Drawn at twice the cell: A and B 12 x 24, D 16 x 28.
  EXPECT_EQ(2 * placed[0].width, 12);
  EXPECT_EQ(2 * placed[0].height, 24);
  EXPECT_EQ(2 * placed[2].width, 16);
  EXPECT_EQ(2 * placed[2].height, 28);
  EXPECT_EQ(CreditsGlyphList[2].u, 24);
  EXPECT_EQ(CreditsGlyphList[2].v, 86);

  // A logo of kind 1 above the same lines.
  const CreditsBlock logo = LayoutCreditsText("@0AB@1D@x", 320, 240, 1);
  EXPECT_EQ(logo.height, 250);
  EXPECT_EQ(logo.top, 115);
  EXPECT_EQ(CreditsGlyphList[0].y, 307);
}

TEST(CreditsLayoutTest, BlockHeightsOfEmptyLinesTextBeforeTheFirstPairAndMissingGlyphs) {
  InitCredits();
  struct Case {
    const char* text;
    s32 glyphs, height, firstX;
  };
  const Case cases[] = {
      {"@0AB@x", 2, 24, 308},
      {"@0@0AB@x", 2, 54, 308},       // an empty line takes its font's 30
      {"@0AB@0@x", 2, 54, 308},       // an empty last line adds 24
      {"ignored@0AB@x", 2, 24, 308},  // what precedes the first pair
      {"@1A3B@x", 2, 28, 304},        // font 1 has no 3: A and B side by side
      {"@2AB@x", 0, 20, 0},           // font 2 only has the space
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CreditsBlock block = LayoutCreditsText(c.text, 320, 240, 0);
    EXPECT_EQ(block.glyphs, c.glyphs);
    EXPECT_EQ(block.height, c.height);
    EXPECT_EQ(block.top, 240 - c.height / 2);
    if (c.glyphs > 0) {
      EXPECT_EQ(CreditsGlyphList[0].x, c.firstX);
      EXPECT_EQ(CreditsGlyphList[c.glyphs - 1].x, 2 * 320 - c.firstX - 2 * CreditsGlyphList[c.glyphs - 1].width);
    }
  }
}

TEST(CreditsLayoutTest, AFullGlyphListStopsTheTextAndLeavesTheFillingLineOut) {
  InitCredits();
  const std::string text = "@0" + std::string(1000, 'i') + "@0" + std::string(100, 'i') + "@0iii@x";
  const CreditsBlock block = LayoutCreditsText(text.c_str(), 320, 240, 0);
  EXPECT_EQ(block.glyphs, CreditsGlyphMax);
  EXPECT_EQ(CreditsGlyphCount, CreditsGlyphMax);
  EXPECT_EQ(block.height, 30);  // the first line and its gap only
  EXPECT_EQ(CreditsGlyphList[CreditsGlyphMax - 1].y, 240 - 15 + 30);
}

// Every page text sets only characters its lines' fonts hold, and its
// glyphs and logos stay on the screen, clear of the page's views picture
// and, on the last page, between its two logos.
TEST(CreditsLayoutTest, EveryPageFitsItsFontsAndTheScreen) {
  InitCredits();
  for (s32 page = 0; page < CreditsPageCount; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const char* text = CreditsTexts[page];
    s32 characters = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p == '@') {
        ++p;
        continue;
      }
      ++characters;
    }
    const s32 cx = CreditsPagePos[page][0];
    const s32 kind = CreditsLogoKind[page];
    const CreditsBlock block = LayoutCreditsText(text, cx, CreditsPagePos[page][1], kind);
    EXPECT_EQ(block.glyphs, characters) << text;
    EXPECT_GE(block.top, 0);
    EXPECT_LE(block.top + block.height, 480);
    for (s32 i = 0; i < block.glyphs; ++i) {
      const CreditsGlyph& g = CreditsGlyphList[i];
      EXPECT_GE(g.x, 0);
      EXPECT_LE(g.x + 2 * g.width, 640);
      if (cx == 160) {
        EXPECT_LE(g.x + 2 * g.width, 352) << "into the views picture";
      }
      if (cx == 480) {
        EXPECT_GE(g.x, 288) << "into the views picture";
      }
      if (page == CreditsLastPage) {
        EXPECT_GE(g.y, 48 + 2 * CreditsLogoCells[3].height);
        EXPECT_LE(g.y + 2 * g.height, 280);
      }
    }
  }
}

// --- the screens -------------------------------------------------------------------

class CreditsScreenTest : public FrontScreenTest {
 protected:
  void SetUp() override {
    FrontScreenTest::SetUp();
    if (HasFatalFailure()) return;
    credits_.KeepAll(CreditsTexts, CreditsPictureCounter, CreditsMusicOn, CreditsTextPage,
                     CreditsViewsPage, AllComplete, hWndGame, FrameStartTime);
    InitCredits();
    CreditsTextPage = 2;
    CreditsViewsPage = 3;
    TPageRole[TPSLOT_MENU] = 6;
    // The pages the credits hold while they run, as CreditsScreen loads them.
    const char* const pages[6] = {"general\\player00.raw",     "general\\player01.raw",
                                  "bin\\credits\\credit00.raw", "bin\\credits\\views00.raw",
                                  "bin\\credits\\views01.raw",  "bin\\credits\\views02.raw"};
    for (s32 page = 0; page < 6; ++page) LoadTPageRAW(page, pages[page]);
    for (s32 c = 0; c < 10; ++c) SaveBlock.characterState[c] = c < 4 ? 2 : 0;
    Players[0].type = 2;
  }
  void TearDown() override {
    ClearInjectedFailures();
    credits_.Restore();
    FrontScreenTest::TearDown();
  }

  // Runs `screen` from the next whole second on, with `pads` giving the word
  // of each read (counted from 0 in this run, and seeing the state the read
  // finds); notes the milliseconds from the run's start to the first read
  // that saw the fade-out.
  s32 Run(const std::function<s32()>& screen, std::function<PadWord(s32)> pads) {
    SkipTo((Elapsed() + 999) / 1000 * 1000);
    runStart_ = Elapsed();
    fadeOutAt_ = 0;
    const s32 first = Frames();
    Pad1([this, pads, first](s32 read) {
      if (fadeOutAt_ == 0 && FadeState == 2) fadeOutAt_ = Elapsed() - runStart_;
      return pads(read - first);
    });
    return screen();
  }
  // Moves the clock on to `ms` after the run's start.
  void SkipInRun(DWORD ms) { SkipTo(runStart_ + ms); }

  DWORD runStart_ = 0;
  DWORD fadeOutAt_ = 0;
  testing::SavedGlobals credits_;
};

struct CreditsTimingCase {
  const char* name;
  bool page;  // a credits page, else an ending picture
  s32 index;
  DWORD seconds;  // shown until the seconds count exceeds this
};

void PrintTo(const CreditsTimingCase& c, std::ostream* os) { *os << c.name; }

class CreditsTimingTest : public CreditsScreenTest,
                          public ::testing::WithParamInterface<CreditsTimingCase> {};

TEST_P(CreditsTimingTest, EachPictureAndPageEndsAfterItsSecondsCountingTheFadeIn) {
  const CreditsTimingCase& c = GetParam();
  const s32 result = Run(
      [&c] { return c.page ? RunCreditsPage(c.index) : ShowEndingPicture(c.index); },
      [this, &c](s32 read) -> PadWord {
        if (read == 40 && c.seconds > 10) SkipInRun(1000 * c.seconds - 500);
        return 0;
      });
  EXPECT_EQ(result, 1);
  EXPECT_GE(fadeOutAt_, 1000 * (c.seconds + 1));
  EXPECT_LT(fadeOutAt_, 1000 * (c.seconds + 1) + 100);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CreditsTimingTest,
    ::testing::Values(CreditsTimingCase{"CharacterPicture", false, 3, 4},
                      CreditsTimingCase{"ClosingPicture", false, EndingClosingPicture, 4},
                      CreditsTimingCase{"FirstPage", true, 0, 4},
                      CreditsTimingCase{"ActorPage", true, 24, 4},
                      CreditsTimingCase{"LastPage", true, CreditsLastPage, 20}),
    [](const auto& test) { return std::string(test.param.name); });

struct CreditsPadCase {
  const char* name;
  PadWord held;  // from the first read on
  s32 result;
  bool early;
};

void PrintTo(const CreditsPadCase& c, std::ostream* os) { *os << c.name; }

class CreditsPadTest : public CreditsScreenTest, public ::testing::WithParamInterface<CreditsPadCase> {};

TEST_P(CreditsPadTest, StartMovesOnStartWithAcceptOrCancelStopsOnceTheFadeInEnds) {
  const CreditsPadCase& c = GetParam();
  for (bool page : {false, true}) {
    SCOPED_TRACE(page ? "page" : "picture");
    s32 fadeInEnd = -1;
    const s32 result = Run([page] { return page ? RunCreditsPage(5) : ShowEndingPicture(1); },
                           [&](s32 read) -> PadWord {
                             if (fadeInEnd < 0 && FadeState == 0) fadeInEnd = read;
                             return c.held;
                           });
    EXPECT_EQ(result, c.result);
    if (c.early) {
      // Input during the fade-in is ignored: the fade-out starts at the
      // first frame that shows the whole picture.
      EXPECT_GT(fadeInEnd, 15);
      EXPECT_LT(fadeOutAt_, 1500u);
    } else {
      EXPECT_GE(fadeOutAt_, 5000u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pads, CreditsPadTest,
    ::testing::Values(CreditsPadCase{"NoInput", 0, 1, false}, CreditsPadCase{"AcceptAlone", PAD_A, 1, false},
                      CreditsPadCase{"Start", PAD_START, 1, true},
                      CreditsPadCase{"StartWithAccept", PAD_START | PAD_A, 0, true},
                      CreditsPadCase{"StartWithCancel", PAD_START | PAD_C, 0, true},
                      CreditsPadCase{"StartWithBack", PAD_START | PAD_B, 1, true}),
    [](const auto& test) { return std::string(test.param.name); });

// The records of a bucket of the current view, in drawing order.
std::vector<const DrawPoly*> CreditsBucket(s32 bucket) {
  std::vector<const DrawPoly*> out;
  for (const DrawPoly* p = DrawBuckets[bucket]; p != nullptr; p = p->next) out.insert(out.begin(), p);
  return out;
}

TEST_F(CreditsScreenTest, APageQueuesItsLogoAboveItsLinesBehindTheText) {
  // The buckets of the page's third frame.
  std::vector<const DrawPoly*> logo, text;
  const auto capture = [&](s32 read) -> PadWord {
    if (read == 3) {
      logo = CreditsBucket(DepthBand[12] - 1);
      text = CreditsBucket(DepthBand[13]);
    }
    return read >= 3 ? PAD_START | PAD_A : PadWord{0};
  };
  CreditsTexts[12] = "@0AB@1D@x";  // centred at (320, 240) under a logo of kind 1
  Run([] { return RunCreditsPage(12); }, capture);
  ASSERT_EQ(logo.size(), 1u);
  EXPECT_EQ(logo[0]->corner[0].x, 215);
  EXPECT_EQ(logo[0]->corner[0].y, 115);
  EXPECT_EQ(logo[0]->corner[2].x, 215 + 210 - 1);
  EXPECT_EQ(logo[0]->corner[2].y, 115 + 160 - 1);
  EXPECT_EQ(logo[0]->corner[0].u, 0);
  EXPECT_EQ(logo[0]->corner[0].v, 128 << 16);
  EXPECT_EQ(logo[0]->tpage, 2);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0]->corner[0].x, 308);
  EXPECT_EQ(text[0]->corner[0].y, 307);
  EXPECT_EQ(text[0]->corner[2].x, 319);
  EXPECT_EQ(text[0]->corner[2].y, 330);
  EXPECT_EQ(text[2]->corner[0].x, 312);
  EXPECT_EQ(text[2]->corner[0].y, 337);

  // The last page adds its two pictures about its caption, and no logo of
  // its own.
  Run([] { return RunCreditsPage(CreditsLastPage); }, capture);
  ASSERT_EQ(logo.size(), 2u);
  EXPECT_EQ(logo[0]->corner[0].x, 480 - 112);
  EXPECT_EQ(logo[0]->corner[0].y, 48);
  EXPECT_EQ(logo[0]->corner[2].y, 48 + 144 - 1);
  EXPECT_EQ(logo[1]->corner[0].x, 480 - 105);
  EXPECT_EQ(logo[1]->corner[0].y, 280);
}

TEST_F(CreditsScreenTest, ViewsPictureStandsOppositeTheTextAndTheCounterMovesOnEveryPage) {
  struct Case {
    s32 page, counter;
    bool shown;
    s32 left, top, tpage, u, v;
  };
  const Case cases[] = {
      {1, 1, true, 32, 112, 3, 128, 0},    {10, 0, true, 352, 112, 3, 0, 0},
      {9, 9, true, 32, 112, 5, 128, 0},    {23, 3, true, 352, 192, 3, 128, 128},
      {24, 4, true, 32, 32, 4, 0, 0},      {CreditsLastPage, 7, true, 32, 32, 5, 0, 128},
      {12, 5, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    CreditsPictureCounter = c.counter;
    std::vector<const DrawPoly*> views;
    Run([&c] { return RunCreditsPage(c.page); }, [&](s32 read) -> PadWord {
      if (read == 3) views = CreditsBucket(DepthBand[12]);
      return read >= 3 ? PAD_START | PAD_A : PadWord{0};
    });
    EXPECT_EQ(CreditsPictureCounter, (c.counter + 1) % 10);
    ASSERT_EQ(views.size(), c.shown ? 1u : 0u);
    if (!c.shown) continue;
    EXPECT_EQ(views[0]->corner[0].x, c.left);
    EXPECT_EQ(views[0]->corner[0].y, c.top);
    EXPECT_EQ(views[0]->corner[2].x, c.left + 255);
    EXPECT_EQ(views[0]->tpage, c.tpage);
    EXPECT_EQ(views[0]->corner[0].u, c.u << 16);
    EXPECT_EQ(views[0]->corner[0].v, c.v << 16);
  }
}

TEST_F(CreditsScreenTest, ASingleActorTurnsOnTheSpotTheOtherWayOnOddPages) {
  struct Case {
    s32 page, character, x, y;
    s32 sense;  // +1 the heading rises by 32 a frame, -1 it falls
  };
  for (const Case& c : {Case{23, 1, 160, 130, -1}, Case{24, 3, -160, -150, 1}, Case{25, 2, 160, 130, -1},
                        Case{26, 0, -160, -150, 1}}) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    std::vector<s32> headings;
    Run([&c] { return RunCreditsPage(c.page); }, [&](s32 read) -> PadWord {
      if (read >= 2 && read < 12) headings.push_back(Players[0].heading);
      return PadWord{0};
    });
    EXPECT_EQ(RacerCount, 1);
    EXPECT_EQ(Players[0].type, c.character);
    EXPECT_EQ(Players[0].modelIndex, c.character);
    EXPECT_EQ(Players[0].animId, 6);
    EXPECT_EQ(Players[0].x, c.x);
    EXPECT_EQ(Players[0].y, c.y);
    EXPECT_EQ(Players[0].z, 512);
    for (std::size_t i = 1; i < headings.size(); ++i) {
      EXPECT_EQ((c.sense * (headings[i] - headings[i - 1])) & 4095, 32) << i;
    }
  }
}

TEST_F(CreditsScreenTest, TheLastPageRingsEveryCharacterHadAndTurnsByWhatTheirSpacingLeaves) {
  struct Case {
    s32 had, step, turn;
  };
  for (const Case& c : {Case{4, 1024, 32}, Case{5, 819, 31}, Case{6, 682, 28}, Case{10, 409, 26}}) {
    SCOPED_TRACE(std::to_string(c.had) + " characters");
    for (s32 k = 0; k < 10; ++k) SaveBlock.characterState[k] = k < c.had ? 2 : 1;
    std::vector<s32> first;
    bool spaced = true, onRing = true;
    Run([] { return RunCreditsPage(CreditsLastPage); }, [&](s32 read) -> PadWord {
      if (read < 2 || read >= 12) return 0;
      first.push_back(Players[0].heading);
      const s32 shown = std::min(c.had, 6);
      for (s32 i = 0; i < shown; ++i) {
        const Racer& r = Players[i];
        spaced = spaced && ((r.heading - Players[0].heading) & 4095) == ((i * c.step) & 4095);
        const s32 dx = r.x + 384, dz = r.z - 1280;
        onRing = onRing && r.y == -350 && std::abs(dx * dx + dz * dz - 256 * 256) < 2 * 256 * 2;
        spaced = spaced && r.type == i;
      }
      return 0;
    });
    EXPECT_EQ(RacerCount, c.had);
    EXPECT_TRUE(spaced);
    EXPECT_TRUE(onRing);
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_EQ((first[i] - first[i - 1]) & 4095, c.turn) << i;
  }
}

// The sequence as the pictures and pages come: a new one starts where the
// frame count starts again. Each is told by the wallpaper page's first words
// and whether the credits' music is on.
struct CreditsShown {
  u32 wallpaper;
  s32 musicOn;
};

class CreditsSequenceTest : public CreditsScreenTest {
 protected:
  static u32 WallpaperSignature() {
    if (TPageSlot[6] == nullptr) return 0;
    u32 h = 2166136261u;
    for (int i = 0; i < 65536; i += 61) {
      const u32 texel = SBPP == 8 ? static_cast<const u8*>(TPageSlot[6])[i] : static_cast<const u16*>(TPageSlot[6])[i];
      h = (h ^ texel) * 16777619u;
    }
    return h;
  }
  // The signature of each ending picture as the game loads it (at 8 bits,
  // through its own palette).
  std::vector<u32> PictureSignatures() {
    std::vector<u32> out;
    for (s32 k = 0; k < EndingPictureCount; ++k) {
      if (SBPP == 8) MakePaletteTables(EndingPalettes[k].data(), PALTABLES_INVERSE);
      PXL_LoadWallpaper(EndingPictures[k]);
      out.push_back(WallpaperSignature());
    }
    return out;
  }
  // Runs the whole sequence with `pads`; each screen shown, in order.
  std::vector<CreditsShown> RunSequence(std::function<PadWord(s32 screen)> pads, s32* result) {
    std::vector<CreditsShown> shown;
    *result = Run(CreditsScreen, [&](s32) -> PadWord {
      if (AnimFrame == 0) shown.push_back({WallpaperSignature(), CreditsMusicOn});
      return pads(static_cast<s32>(shown.size()) - 1);
    });
    return shown;
  }
};

TEST_F(CreditsSequenceTest, TheGemPictureComesFirstOnlyWithTheWholeCollectionAndBeforeTheMusic) {
  const std::vector<u32> signature = PictureSignatures();
  for (s32 all : {0, 1}) {
    SCOPED_TRACE(all ? "all had" : "not all had");
    AllComplete = all;
    // The last pages' actors overwrite the racer records.
    const s32 type = Players[0].type;
    s32 result = 0;
    const std::vector<CreditsShown> shown = RunSequence([](s32) { return PAD_START; }, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(all + 1 + CreditsPageCount + 1));
    if (all != 0) {
      EXPECT_EQ(shown[0].wallpaper, signature[EndingGemPicture]);
      EXPECT_EQ(shown[0].musicOn, 0);
    }
    const CreditsShown& character = shown[all];
    EXPECT_EQ(character.wallpaper, signature[type + 1]);
    EXPECT_EQ(character.musicOn, 1);
    EXPECT_EQ(shown.back().wallpaper, signature[EndingClosingPicture]);
  }
  // The twelve pictures are twelve different pictures.
  for (std::size_t i = 0; i < signature.size(); ++i) {
    for (std::size_t j = i + 1; j < signature.size(); ++j) EXPECT_NE(signature[i], signature[j]) << i << " " << j;
  }
}

TEST_F(CreditsSequenceTest, StartWithAcceptEndsTheCreditsWithoutTheClosingPicture) {
  AllComplete = 0;
  s32 result = 0;
  const std::vector<CreditsShown> shown =
      RunSequence([](s32 screen) { return screen >= 3 ? PAD_START | PAD_A : PAD_START; }, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown.size(), 4u);  // the character's picture and pages 0-2
}

TEST_F(CreditsSequenceTest, AFailedFlipEndsTheCreditsAtOnce) {
  // The flip of the third frame fails; the window the game has stays for
  // the suites after this one.
  hWndGame = nullptr;
  InjectFailure(DDrawCall::Flip, DDERR_GENERIC, 1, 2);
  AllComplete = 0;
  s32 result = 0;
  const std::vector<CreditsShown> shown = RunSequence([](s32) { return PadWord{0}; }, &result);
  EXPECT_EQ(result, SCREEN_FAILED);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(Frames(), 3);
}

// The Direct3D twin loads the same pages as textures and each picture as
// the wallpaper textures, and draws through the device's 2D calls.
TEST_F(CreditsSequenceTest, Direct3DLoadsTheSamePagesAndDrawsThroughTheDevice) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, d3dappi.TextureType, d3dappi.TextureStatus);
  RenderMode = RENDER_D3D;
  AllComplete = 1;
  std::vector<std::string> trace;
  unbuilt::SetTrace(&trace);
  const std::size_t before = testing::ReadLines("tarvex.log").size();
  s32 result = 0;
  const std::vector<CreditsShown> shown =
      RunSequence([](s32 screen) { return screen >= 4 ? PAD_START | PAD_A : PAD_START; }, &result);
  unbuilt::SetTrace(nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown.size(), 5u);  // the gems, the character, pages 0-2
  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  const auto logged = [&lines](const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&text](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_EQ(logged("D3D_LoadTPageRGB(2,bin\\credits\\credit00.raw)"), 1);
  EXPECT_EQ(logged("D3D_LoadTPageRGB(5,bin\\credits\\views02.raw)"), 1);
  EXPECT_EQ(logged("D3D_LoadWallpaper"), 2);  // the gems and the character
  // The wallpaper, the iris and the 2D rectangles it draws with are the
  // renderer's own, none of them left unbuilt.
  for (const char* name : {"D3D_DrawWallpaper", "D3D_DrawIrisWipe", "D3D_AddRect2D"}) {
    EXPECT_EQ(std::count(trace.begin(), trace.end(), name), 0) << name;
  }
}

// At 8 bits per pixel each ending picture shows in its own palette and the
// credits pages in the credits palette.
class CreditsEightBitTest : public CreditsSequenceTest {
 public:
  static void SetUpTestSuite() {
    started_ = false;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return;
    saved_ = cwd;
    const auto& root = testing::SampleTree::Root();
    if (root.empty() || chdir(root.c_str()) != 0) return;
    started_ = game_.Start(8);
  }

 protected:
  // The built-in palette installed: 0-11 the ending pictures', 12 the
  // credits', -1 another.
  static s32 InstalledPalette() {
    const auto same = [](const BuiltInPalette& p) {
      for (int i = 1; i < 256; ++i) {
        const PALETTEENTRY& e = BasePalette[i];
        if (e.peRed != p[3 * i] || e.peGreen != p[3 * i + 1] || e.peBlue != p[3 * i + 2]) return false;
      }
      return true;
    };
    if (same(CreditsPalette)) return 12;
    for (s32 k = 0; k < EndingPictureCount; ++k) {
      if (same(EndingPalettes[k])) return k;
    }
    return -1;
  }
};

TEST_F(CreditsEightBitTest, EachPictureShowsInItsOwnPaletteAndThePagesInTheCredits) {
  ASSERT_EQ(SBPP, 8);
  const std::vector<u32> signature = PictureSignatures();
  AllComplete = 1;
  const s32 type = Players[0].type;
  std::vector<s32> palettes;
  std::vector<u32> wallpapers;
  const s32 result = Run(CreditsScreen, [&](s32) -> PadWord {
    if (AnimFrame == 0) {
      palettes.push_back(InstalledPalette());
      wallpapers.push_back(WallpaperSignature());
    }
    return palettes.size() >= 4 ? PAD_START | PAD_A : PAD_START;
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(palettes, (std::vector<s32>{EndingGemPicture, type + 1, 12, 12}));
  ASSERT_EQ(wallpapers.size(), 4u);
  EXPECT_EQ(wallpapers[0], signature[EndingGemPicture]);
  EXPECT_EQ(wallpapers[1], signature[type + 1]);
}

// Every character's ending picture: character t shows picture t + 1, after
// the gem picture (0) and before the closing one (11).
TEST_F(CreditsSequenceTest, EveryCharacterHasItsOwnEndingPicture) {
  const char* files[12] = {"bin\\end\\emeralds.raw", "bin\\end\\brisko.raw",   "bin\\end\\fenwy.raw",
                           "bin\\end\\grubbin.raw",  "bin\\end\\lorra.raw",    "bin\\end\\drumvald.raw",
                           "bin\\end\\mbrisko.raw",  "bin\\end\\dfenwy.raw",   "bin\\end\\mgrubb.raw",
                           "bin\\end\\mdrumv.raw",   "bin\\end\\sbrisko.raw",  "bin\\end\\the_end.raw"};
  ASSERT_EQ(EndingPictureCount, 12);
  for (s32 k = 0; k < 12; ++k) EXPECT_STREQ(EndingPictures[k], files[k]) << "picture " << k;
}

}  // namespace
}  // namespace tarvex
