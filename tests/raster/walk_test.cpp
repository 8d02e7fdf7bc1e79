// The polygon-function tables and the draw-list walk: which member each flag
// word reaches, the far-to-near order, and the table switches by colour
// depth and translucency setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "raster/draw_list_walk.h"
#include "raster/members8.h"
#include "raster/playfield_spans.h"
#include "raster/polygon_members.h"
#include "raster/raster_fixture.h"
#include "raster/sprites.h"
#include "base/debug_log.h"
#include "shell/scratch_folder.h"
#include "support/log_lines.h"
#include "shell/race_drawing.h"
#include "softrender/sky_playfield.h"

namespace tarvex {
namespace {

// Recording members: each notes its slot and the record it was given.
std::vector<std::pair<int, const DrawPoly*>> WalkCalls;
template <int Slot>
void Record(DrawPoly* p) {
  WalkCalls.emplace_back(Slot, p);
}
void RecordFlat(DrawVertex*, DrawVertex*, DrawVertex*, DrawVertex*, u32) {
  WalkCalls.emplace_back(1, nullptr);
}
void RecordSky(ViewHorizon*) {}
void RecordSpans(s32, s32) {}

PolygonFunctions Recorder = {Record<0>,  RecordFlat, Record<2>, Record<3>, Record<4>,
                             Record<5>,  Record<6>,  Record<7>, Record<8>, Record<9>,
                             Record<10>, Record<11>, RecordSky, RecordSky, RecordSpans};

class RasterWalk : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    WalkCalls.clear();
    pRender = &Recorder;
    for (DrawPoly*& head : DrawBucketBase) head = nullptr;
    DrawBuckets = DrawBucketBase;
  }
  void TearDown() override {
    for (DrawPoly*& head : DrawBucketBase) head = nullptr;
    RasterTest::TearDown();
  }
  // Links p in at the head of bucket b, as the emitters do.
  static void Link(int b, DrawPoly& p) {
    p.next = DrawBuckets[b];
    DrawBuckets[b] = &p;
  }
};

TEST_F(RasterWalk, FlagWordsReachTheirSlots) {
  const struct {
    u16 flags;
    int slot;
  } cases[] = {
      {0x0000, 8},  // plain, level 0
      {0x0200, 9},  {0x0400, 10}, {0x0600, 11},
      {0x0500, 10},               // bit 0x0100 is not part of the level
      {0x0100, 8},  {0x0040, 4},  // gouraud, levels 0-3
      {0x0240, 5},  {0x0440, 6},  {0x0640, 7},
      {0x0020, 2},                              // additive, whatever the gouraud and level bits
      {0x0660, 2},  {0x0060, 2},  {0x1000, 3},  // subtractive before additive
      {0x1020, 3},  {0x1640, 3},  {0x8000, 0},  // a sprite ignores every other bit
      {0x8040, 0},  {0x9660, 0},  {0x0019, 8},  // quad, key, half-blend: not part of the choice
      {0x6880, 8},                              // bits no member reads
  };
  std::vector<DrawPoly> polys(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    polys[i].flags = cases[i].flags;
    WalkCalls.clear();
    Link(0, polys[i]);
    PXL_RenderDrawList(0, 0);
    DrawBuckets[0] = nullptr;
    ASSERT_EQ(WalkCalls.size(), 1u);
    EXPECT_EQ(WalkCalls[0].first, cases[i].slot) << std::hex << cases[i].flags;
    EXPECT_EQ(WalkCalls[0].second, &polys[i]);
  }
}

TEST_F(RasterWalk, FarBucketsFirstAndEachBucketFromItsHead) {
  DrawPoly a{}, b{}, c{}, d{}, e{};
  Link(7, b);
  Link(7, a);  // linked last: drawn first
  Link(5, c);
  Link(3, d);
  Link(0, e);
  PXL_RenderDrawList(9, 0);
  std::vector<const DrawPoly*> order;
  for (auto& call : WalkCalls) order.push_back(call.second);
  EXPECT_EQ(order, (std::vector<const DrawPoly*>{&a, &b, &c, &d, &e}));

  const struct {
    s32 first, last;
    std::vector<const DrawPoly*> drawn;
  } ranges[] = {
      {5, 5, {&c}},          // exactly one bucket
      {3, 7, {&d}},          // first below last: the first bucket only
      {7, 4, {&a, &b, &c}},  // empty buckets 6 and 4 cause no call
      {6, 6, {}},
  };
  for (const auto& r : ranges) {
    WalkCalls.clear();
    PXL_RenderDrawList(r.first, r.last);
    std::vector<const DrawPoly*> got;
    for (auto& call : WalkCalls) got.push_back(call.second);
    EXPECT_EQ(got, r.drawn) << r.first << ".." << r.last;
  }
}

TEST_F(RasterWalk, BucketsOutsideTheViewAreNotRead) {
  // The last view's heads end the bucket array: a first bucket past 1023
  // starts at 1023, a negative one draws nothing.
  DrawBuckets = DrawBucketBase + 3 * DrawBucketsPerView;
  DrawPoly far{}, near{};
  Link(1023, far);
  Link(0, near);
  PXL_RenderDrawList(5000, -20);
  ASSERT_EQ(WalkCalls.size(), 2u);
  EXPECT_EQ(WalkCalls[0].second, &far);
  EXPECT_EQ(WalkCalls[1].second, &near);
  WalkCalls.clear();
  PXL_RenderDrawList(-1, -1);
  EXPECT_TRUE(WalkCalls.empty());
}

// Each slot that draws polygon records reaches its own member; a slot that
// draws none (the quad, sky and span slots, or no slot at all) draws nothing,
// where it used to fall to the last level member, and is logged once.
TEST_F(RasterWalk, ASlotWithoutAPolygonMemberDrawsNothingAndIsLogged) {
  testing::ScratchFolder folder;
  FirstLogMessage = 1;
  DrawPoly p{};
  for (int slot : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    WalkCalls.clear();
    DrawThroughSlot(slot, &p);
    ASSERT_EQ(WalkCalls.size(), 1u) << slot;
    EXPECT_EQ(WalkCalls[0].first, slot);
  }
  // A value no earlier run of this test in the process has logged.
  static int fresh = 1000;
  const int unseen = fresh++;
  const std::vector<int> others = {1, 12, 13, 14, 15, -1, unseen};
  WalkCalls.clear();
  for (int slot : others) {
    DrawThroughSlot(slot, &p);
    DrawThroughSlot(slot, &p);
  }
  EXPECT_TRUE(WalkCalls.empty());
  const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  for (int slot : others) {
    const std::string line = "PXL_RenderDrawList: slot " + std::to_string(slot) + " draws no polygon; skipped";
    const auto count = std::count(lines.begin(), lines.end(), line);
    EXPECT_LE(count, 1) << slot;
    if (slot == unseen) {
      EXPECT_EQ(count, 1);
    }
  }
}

// A member that makes another table current: the walk reads pRender again
// for the next record.
void SwitchTable(DrawPoly* p) {
  WalkCalls.emplace_back(100, p);
  pRender = &Recorder;
}

TEST_F(RasterWalk, TheCurrentTableIsReadForEveryRecord) {
  PolygonFunctions switching = Recorder;
  switching.TexPoly = SwitchTable;
  pRender = &switching;
  DrawPoly first{}, second{};
  Link(0, second);
  Link(0, first);
  PXL_RenderDrawList(0, 0);
  ASSERT_EQ(WalkCalls.size(), 2u);
  EXPECT_EQ(WalkCalls[0].first, 100);
  EXPECT_EQ(WalkCalls[1].first, 8);
}

class RasterTables : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    saved_ = {PolygonFunctions8, PolygonFunctions15, PolygonFunctions16};
  }
  void TearDown() override {
    PolygonFunctions8 = saved_[0];
    PolygonFunctions15 = saved_[1];
    PolygonFunctions16 = saved_[2];
    RasterTest::TearDown();
  }
  std::array<PolygonFunctions, 3> saved_{};
  testing::ScratchFolder folder_;
};

using PolyFn = void (*)(DrawPoly*);
std::array<PolyFn, 6> LevelSlots(const PolygonFunctions& t) {
  return {t.GouraudTexPolyQuarter, t.GouraudTexPolyHalf, t.GouraudTexPolyThreeQuarter,
          t.TexPolyQuarter,        t.TexPolyHalf,        t.TexPolyThreeQuarter};
}

TEST_F(RasterTables, InitialContentsFollowTheSlotOrder) {
  const PolygonFunctions& t16 = PolygonFunctions16;
  EXPECT_EQ(t16.Sprite3D, PXL_Sprite3D16);
  EXPECT_EQ(t16.FlatQuad, PXL_FlatQuad);
  EXPECT_EQ(t16.TexPolyAdd, PXL_TexPolyAdd16);
  EXPECT_EQ(t16.TexPolySubtract, PXL_TexPolySubtract16);
  EXPECT_EQ(t16.GouraudTexPoly, PXL_GouraudTexPoly16);
  EXPECT_EQ(LevelSlots(t16),
            (std::array<PolyFn, 6>{PXL_GouraudTexPolyQuarter16, PXL_GouraudTexPolyHalf16,
                                   PXL_GouraudTexPolyThreeQuarter16, PXL_TexPolyQuarter16,
                                   PXL_TexPolyHalf16, PXL_TexPolyThreeQuarter16}));
  EXPECT_EQ(t16.TexPoly, PXL_TexPoly16);
  EXPECT_EQ(t16.DrawParallax, PXL_DrawParallax);
  EXPECT_EQ(t16.DrawParallaxReflection, PXL_DrawParallaxReflection);
  EXPECT_EQ(t16.DrawPlayfieldSpans, PXL_DrawPlayfieldSpans16);
  const PolygonFunctions& t15 = PolygonFunctions15;
  EXPECT_EQ(t15.Sprite3D, PXL_Sprite3D15);
  EXPECT_EQ(t15.FlatQuad, PXL_FlatQuad);
  EXPECT_EQ(t15.TexPoly, PXL_TexPoly15);
  EXPECT_EQ(t15.GouraudTexPoly, PXL_GouraudTexPoly15);
  EXPECT_EQ(t15.TexPolyAdd, PXL_TexPolyAdd15);
  EXPECT_EQ(t15.TexPolySubtract, PXL_TexPolySubtract15);
  EXPECT_EQ(LevelSlots(t15),
            (std::array<PolyFn, 6>{PXL_GouraudTexPolyQuarter15, PXL_GouraudTexPolyHalf15,
                                   PXL_GouraudTexPolyThreeQuarter15, PXL_TexPolyQuarter15,
                                   PXL_TexPolyHalf15, PXL_TexPolyThreeQuarter15}));
  EXPECT_EQ(t15.DrawPlayfieldSpans, PXL_DrawPlayfieldSpans15);
  EXPECT_EQ(PolygonFunctions8.Sprite3D, PXL_Sprite3D8);
  EXPECT_EQ(PolygonFunctions8.DrawPlayfieldSpans, PXL_DrawPlayfieldSpans8);
}

TEST_F(RasterTables, DepthPicksTheTableAndTheSettingItsLevelMembers) {
  FirstLogMessage = 1;
  const struct {
    s32 sbpp;
    PolygonFunctions* table;
  } depths[] = {{16, &PolygonFunctions16},
                {15, &PolygonFunctions15},
                {8, &PolygonFunctions8},
                {24, &PolygonFunctions8}};
  for (const auto& d : depths) {
    SBPP = d.sbpp;
    InitPolygonPointers();
    EXPECT_EQ(pRender, d.table) << d.sbpp;
  }
  SBPP = 16;
  InitPolygonPointers();
  GameSettings.Translucency = 0;
  ResetPolygonFunctionPointers();
  EXPECT_EQ(LevelSlots(PolygonFunctions16),
            (std::array<PolyFn, 6>{PXL_GouraudTexPolyStipple16, PXL_GouraudTexPolyStipple16,
                                   PXL_GouraudTexPolyStipple16, PXL_TexPolyStipple16,
                                   PXL_TexPolyStipple16, PXL_TexPolyStipple16}));
  EXPECT_EQ(PolygonFunctions16.GouraudTexPoly, PXL_GouraudTexPoly16);  // level 0 keeps its member
  EXPECT_EQ(PolygonFunctions16.TexPoly, PXL_TexPoly16);
  EXPECT_EQ(LevelSlots(PolygonFunctions15),
            LevelSlots(saved_[1]));  // only the current table changes
  GameSettings.Translucency = 1;
  ResetPolygonFunctionPointers();
  EXPECT_EQ(LevelSlots(PolygonFunctions16), LevelSlots(saved_[2]));

  // 8 bits: one function in all three slots of a kind, either way.
  SBPP = 8;
  InitPolygonPointers();
  for (s32 setting : {0, 1}) {
    GameSettings.Translucency = setting;
    ResetPolygonFunctionPointers();
    const auto slots = LevelSlots(PolygonFunctions8);
    EXPECT_EQ(slots[0], slots[1]);
    EXPECT_EQ(slots[1], slots[2]);
    EXPECT_EQ(slots[3], slots[4]);
    EXPECT_EQ(slots[4], slots[5]);
    EXPECT_EQ(slots[0], setting ? PXL_GouraudTexPolyTranslucent8 : PXL_GouraudTexPolyStipple8);
    EXPECT_EQ(slots[3], setting ? PXL_TexPolyTranslucent8 : PXL_TexPolyStipple8);
  }
  // Leaving 8 bits with translucency off: the new table gets its stipples.
  GameSettings.Translucency = 0;
  SBPP = 15;
  InitPolygonPointers();
  ResetPolygonFunctionPointers();
  EXPECT_EQ(PolygonFunctions15.GouraudTexPolyHalf, PXL_GouraudTexPolyStipple15);
  EXPECT_EQ(PolygonFunctions15.TexPolyThreeQuarter, PXL_TexPolyStipple15);

  // A table that is none of the three is left alone.
  PolygonFunctions other = Recorder;
  pRender = &other;
  ResetPolygonFunctionPointers();
  EXPECT_EQ(other.TexPolyHalf, Recorder.TexPolyHalf);

  std::string log = testing::ReadFileText("tarvex.log");
  EXPECT_EQ(log.substr(0, 20), "InitPolygonPointers\n");
  EXPECT_NE(log.find("InitPolygonPointers\nResetPolygonFunctionPointers\n"), std::string::npos);
}

TEST_F(RasterTables, WithTranslucencyOffEveryLevelDrawsTheSameCheckerboard) {
  testing::Page white(0xFFFF);
  TPageSlot[0] = white.texels.data();
  SBPP = 16;
  InitPolygonPointers();
  GameSettings.Translucency = 0;
  ResetPolygonFunctionPointers();
  for (DrawPoly*& head : DrawBucketBase) head = nullptr;
  DrawBuckets = DrawBucketBase;
  std::vector<std::vector<std::string>> masks;
  for (u16 gouraud : {u16{0}, POLY_GOURAUD}) {
    for (int level = 1; level <= 3; ++level) {
      testing::Surface16 s(testing::kBackground, testing::kSentinel);
      Lock(s);
      DrawPoly p =
          testing::Poly({testing::V(2, 3), testing::V(7, 3), testing::V(7, 6), testing::V(2, 6)},
                        static_cast<u16>(gouraud | level << 9));
      DrawBuckets[4] = &p;
      PXL_RenderDrawList(4, 0);
      DrawBuckets[4] = nullptr;
      masks.push_back(s.Mask());
      EXPECT_EQ(s.At(3, 4), testing::kBackground);  // 3 + 4 odd: never written
      EXPECT_EQ(s.At(3, 5), 0xFFFF);                // 3 + 5 even: written
    }
  }
  for (const auto& m : masks) {
    EXPECT_EQ(m,
              (std::vector<std::string>{"", "", "", "...#.#.#", "..#.#.#", "...#.#.#", "..#.#.#"}));
  }
}

}  // namespace
}  // namespace tarvex
