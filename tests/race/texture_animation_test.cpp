// Texture animations and switched surfaces on small made-up courses: the
// rows' frame sequences and timing, the polygons each registration takes
// (and leaves), the frames written into exactly the registered polygons,
// a fired switch's water and tile pictures frame by frame (an armed one
// changing nothing), and objects, polygon ranges and a full table that
// would reach past the arrays, skipped with a log line.
#include "race/courses/texture_animation.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"
#include "support/log_lines.h"
#include "support/terrain_block.h"

namespace tarvex {
namespace {

constexpr s32 TextureAnimationFx(double texels) { return static_cast<s32>(texels * 65536); }
// The far edge of a texel, as the .99 of the course data.
constexpr s32 Edge(s32 texel) { return texel * 65536 + 0xFFFF; }

constexpr s32 Scenery = 5;  // the scenery page of the made-up courses

// A polygon on `page` whose corners span (u0, v0) to the far edges of
// texels (u1, v1), corners 0-3 round the rectangle.
TrackPolygon TextureAnimationRect(s32 page, s32 u0, s32 v0, s32 u1, s32 v1) {
  TrackPolygon p{};
  p.page = static_cast<u8>(page);
  p.texAnim = -1;
  p.flags = 1;
  p.uv[0] = {TextureAnimationFx(u0), TextureAnimationFx(v0)};
  p.uv[1] = {Edge(u1), TextureAnimationFx(v0)};
  p.uv[2] = {Edge(u1), Edge(v1)};
  p.uv[3] = {TextureAnimationFx(u0), Edge(v1)};
  return p;
}

std::size_t LogLineCount() { return testing::ReadLines("tarvex.log").size(); }
std::vector<std::string> LogLinesSince(std::size_t before) {
  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  if (lines.size() < before) return lines;
  return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
}

class TextureAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(VisObj, VisObjCount, TrackPolygons, TrackPolygonCount, TexAnimRows, TexAnimEntries, TexAnimCount,
                   SurfaceEntryCount, SwitchSurfaceSets, SwitchStage, TPageRole, FrameCounters, Course);
    TPageRole[TPSLOT_SCENERY] = Scenery;
    // The log is open, so the lines a test adds follow what is there.
    DebugLog("TextureAnimationTest\n");
    // Every row as at start-up.
    for (int n = 0; n < TexAnimRowCount; ++n) {
      TexAnimRow& r = TexAnimRows[n];
      const TexAnimRowData& d = TexAnimRowTable[static_cast<std::size_t>(n)];
      r.frame = 0;
      r.countdown = d.countdown;
      r.sequence = d.sequence;
      r.curU = r.curV = r.changed = 0;
    }
    TexAnimCount = SurfaceEntryCount = 0;
    for (SwitchSurfaceSet& s : SwitchSurfaceSets) s = {};
    for (s32& stage : SwitchStage) stage = 0;
  }
  void TearDown() override {
    saved_.Restore();
    InstallEmptyTerrain();
  }

  // The course's objects, each a list of polygons; the arrays are exactly
  // as long as they hold, so a read past them is caught.
  void Lay(const std::vector<std::vector<TrackPolygon>>& objects) {
    std::size_t total = 0;
    for (const auto& o : objects) total += o.size();
    polygons_ = std::make_unique<TrackPolygon[]>(total == 0 ? 1 : total);
    objects_ = std::make_unique<TrackObject[]>(objects.empty() ? 1 : objects.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      objects_[i] = TrackObject{};
      objects_[i].type = 1;
      objects_[i].firstPolygon = static_cast<u16>(at);
      objects_[i].polygonCount = static_cast<u16>(objects[i].size());
      for (const TrackPolygon& p : objects[i]) polygons_[at++] = p;
    }
    TrackPolygons = polygons_.get();
    TrackPolygonCount = static_cast<s32>(total);
    VisObj = objects_.get();
    VisObjCount = static_cast<s32>(objects.size());
  }

  // Switches 0 and 1, both armed.
  static void LoadTwoSwitches() {
    testing::TerrainBlock block;
    block.Square(-2000, -2000, 2000, 2000, 0, 0);
    const s32 wall = block.Wall({{0, -100, 0}, {100, -100, 0}}, 0, 0, true);
    TerrainFile file = block.Finish();
    file.switches = {{static_cast<s16>(wall), -1, 0, 0, 1, 0}, {static_cast<s16>(wall), -1, 0, 0, 1, 0}};
    testing::LoadTerrainBlock(file);
    ASSERT_EQ(CollSwitchCount, 2);
  }

  testing::SavedGlobals saved_;
  std::unique_ptr<TrackPolygon[]> polygons_;
  std::unique_ptr<TrackObject[]> objects_;
};

// --- the rows -------------------------------------------------------------------------

struct RowCase {
  int row;
  s32 page;                        // row 0's is the course's scenery page
  s32 countdown, period;           // steps before the first change; a change every period + 1
  std::vector<s32> sequence;       // frame numbers in the order shown, one cycle
  std::vector<TexelPoint> origins; // of frame numbers 0, 1, ...
};

// Frame k of the factory's row 8 at (64 (k / 4), 64 (k mod 4)), of its
// row 11 at (32 k, 192).
std::vector<TexelPoint> FactoryGrid() {
  std::vector<TexelPoint> out;
  for (s32 k = 0; k < 16; ++k) out.push_back({64 * (k / 4), 64 * (k % 4)});
  return out;
}
std::vector<TexelPoint> FactoryStrip() {
  std::vector<TexelPoint> out;
  for (s32 k = 0; k < 8; ++k) out.push_back({32 * k, 192});
  return out;
}

// Every row as the course data gives it.
const std::vector<RowCase>& RowCases() {
  static const std::vector<RowCase> cases = {
      {0, -1, 0, 1, {0, 1, 2, 3, 3, 2, 1, 0}, {{128, 64}, {128, 96}, {128, 128}, {128, 160}}},
      {1, 0, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7},
       {{128, 128}, {128, 160}, {128, 192}, {128, 224}, {192, 128}, {192, 160}, {192, 192}, {192, 224}}},
      {2, 12, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7},
       {{0, 0}, {0, 64}, {0, 128}, {0, 192}, {64, 0}, {64, 64}, {64, 128}, {64, 192}}},
      {3, 8, 0, 1, {0, 1, 2, 3, 4, 5, 4, 3, 2, 1}, {{0, 64}, {0, 96}, {0, 128}, {0, 160}, {0, 192}, {0, 224}}},
      {4, 8, 0, 1, {0, 1, 2, 3, 2, 1}, {{128, 64}, {128, 96}, {128, 128}, {128, 160}}},
      {5, 8, 0, 1, {0, 1, 2, 3, 2, 1}, {{208, 64}, {208, 112}, {208, 160}, {208, 208}}},
      {6, 8, 1, 1, {0, 1, 2, 3, 4, 5, 4, 3, 2, 1},
       {{32, 64}, {32, 96}, {32, 128}, {32, 160}, {32, 192}, {32, 224}}},
      {7, 4, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7},
       {{64, 0}, {64, 40}, {64, 80}, {64, 120}, {96, 0}, {96, 40}, {96, 80}, {96, 120}}},
      {8, 14, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, FactoryGrid()},
      {9, 2, 0, 4, {0, 1}, {{128, 64}, {128, 128}}},
      {10, 2, 0, 1, {0, 1, 2, 3, 3, 2, 1, 0}, {{192, 64}, {192, 128}, {224, 64}, {224, 128}}},
      {11, 3, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1}, FactoryStrip()},
  };
  return cases;
}

// Every row has its length, period and page; it waits its countdown, then
// changes every period + 1 steps, starting with the second element of its
// sequence and wrapping to the first, with `changed` 1 on exactly the steps
// that change it.
TEST_F(TextureAnimationTest, RowsStepThroughTheirSequencesOnTheirSteps) {
  ASSERT_EQ(RowCases().size(), std::size_t{TexAnimRowCount});
  for (const RowCase& c : RowCases()) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    const TexAnimRow& r = TexAnimRows[c.row];
    const int cycle = static_cast<int>(c.sequence.size());
    EXPECT_EQ(r.length, cycle);
    EXPECT_EQ(r.period, c.period);
    if (c.page >= 0) {
      EXPECT_EQ(r.page, c.page);
    }
    EXPECT_EQ(r.frame, 0);
    EXPECT_EQ(*r.sequence, c.sequence[0]);
    const s32 every = c.period + 1;
    int changes = 0;
    for (int step = 1; step <= c.countdown + 2 * cycle * every; ++step) {
      StepTextureAnimation(c.row);
      const bool changes_here = step > c.countdown && (step - c.countdown - 1) % every == 0;
      ASSERT_EQ(r.changed, changes_here ? 1 : 0) << "step " << step;
      if (!changes_here) continue;
      ++changes;
      const s32 shown = c.sequence[static_cast<std::size_t>(changes % cycle)];
      EXPECT_EQ(r.frame, changes % cycle) << "step " << step;
      EXPECT_EQ(*r.sequence, shown) << "step " << step;
      EXPECT_EQ(r.curU, TextureAnimationFx(c.origins[static_cast<std::size_t>(shown)].u)) << "step " << step;
      EXPECT_EQ(r.curV, TextureAnimationFx(c.origins[static_cast<std::size_t>(shown)].v)) << "step " << step;
    }
    EXPECT_EQ(changes, 2 * cycle);
  }
}

// Row 0 stepped 16 times: a change on every second step from the first,
// each to the next of 0 1 2 3 3 2 1 0 (frame k at (128, 64 + 32 k)).
TEST_F(TextureAnimationTest, RowZeroChangesOnEverySecondStep) {
  std::vector<s32> v;
  for (int step = 1; step <= 16; ++step) {
    StepTextureAnimation(0);
    EXPECT_EQ(TexAnimRows[0].changed, step % 2);
    if (TexAnimRows[0].changed) {
      EXPECT_EQ(TexAnimRows[0].curU, TextureAnimationFx(128));
      v.push_back(TexAnimRows[0].curV / 65536);
    }
  }
  EXPECT_EQ(v, (std::vector<s32>{96, 128, 160, 160, 128, 96, 64, 64}));
}

// --- registration and the frames applied ------------------------------------------------

// The polygons of the page wholly inside the rectangle (corners on its
// edges included) are registered in index order with their corners'
// offsets from its origin; they take the row's page and their entry number
// and keep their coordinates; polygons of another page, reaching outside
// it by a texel fraction, or only partly inside are left alone.
TEST_F(TextureAnimationTest, RegisteringTakesThePolygonsWhollyInsideTheRectangle) {
  TrackPolygon bent = TextureAnimationRect(Scenery, 244, 40, 250, 50);
  bent.uv[2] = {TextureAnimationFx(251.5), TextureAnimationFx(55.25)};
  Lay({{TextureAnimationRect(Scenery, 240, 32, 255, 63),   // the whole rectangle
        TextureAnimationRect(3, 240, 32, 255, 63),         // another page
        TextureAnimationRect(Scenery, 239, 32, 255, 63),   // a texel to the left
        TextureAnimationRect(Scenery, 240, 32, 255, 64),   // a texel below
        bent,                              // inside, not a rectangle
        TextureAnimationRect(Scenery, 200, 40, 250, 50)}});  // partly inside
  TrackPolygons[2].uv[0].u = Edge(239);      // 239.99: still left of 240
  const std::vector<TrackPolygon> before(TrackPolygons, TrackPolygons + TrackPolygonCount);
  TexAnimRows[0].page = 9;
  RegisterTextureAnimation(Scenery, 240, 32, 16, 32, 0);
  ASSERT_EQ(TexAnimCount, 2);
  const s32 taken[2] = {0, 4};
  for (s32 e = 0; e < 2; ++e) {
    const TexAnimEntry& entry = TexAnimEntries[e];
    TrackPolygon& p = TrackPolygons[taken[e]];
    EXPECT_EQ(entry.polygon, &p);
    EXPECT_EQ(entry.row, &TexAnimRows[0]);
    EXPECT_EQ(p.texAnim, e);
    EXPECT_EQ(p.page, 9);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(p.uv[k].u, before[static_cast<std::size_t>(taken[e])].uv[k].u);
      EXPECT_EQ(entry.corner[k].du, p.uv[k].u - TextureAnimationFx(240));
      EXPECT_EQ(entry.corner[k].dv, p.uv[k].v - TextureAnimationFx(32));
    }
  }
  for (s32 i : {1, 2, 3, 5}) {
    EXPECT_EQ(TrackPolygons[i].texAnim, -1) << i;
    EXPECT_EQ(TrackPolygons[i].page, before[static_cast<std::size_t>(i)].page) << i;
  }
}

// A row's change writes its frame's origin plus each corner's offset into
// exactly its registered polygons; a row that did not change writes
// nothing.
TEST_F(TextureAnimationTest, AppliedFramesMoveOnlyTheRegisteredPolygonsOfChangedRows) {
  Lay({{TextureAnimationRect(Scenery, 240, 32, 247, 47), TextureAnimationRect(Scenery, 100, 100, 110, 110), TextureAnimationRect(2, 96, 8, 111, 23)}});
  const std::vector<TrackPolygon> before(TrackPolygons, TrackPolygons + TrackPolygonCount);
  TexAnimRows[0].page = Scenery;
  RegisterTextureAnimation(Scenery, 240, 32, 16, 32, 0);  // polygon 0
  RegisterTextureAnimation(2, 96, 0, 32, 64, 10);         // polygon 2
  ASSERT_EQ(TexAnimCount, 2);
  // Row 10 waits (countdown 0, then a change every second step); row 0
  // changes on its first step to frame 1 at (128, 96).
  StepTextureAnimation(0);
  ApplyTextureAnimations();
  const TrackPolygon& moved = TrackPolygons[0];
  EXPECT_EQ(moved.uv[0].u, TextureAnimationFx(128));
  EXPECT_EQ(moved.uv[0].v, TextureAnimationFx(96));
  EXPECT_EQ(moved.uv[2].u, Edge(135));
  EXPECT_EQ(moved.uv[2].v, Edge(111));
  for (s32 i : {1, 2}) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(TrackPolygons[i].uv[k].u, before[static_cast<std::size_t>(i)].uv[k].u) << i;
      EXPECT_EQ(TrackPolygons[i].uv[k].v, before[static_cast<std::size_t>(i)].uv[k].v) << i;
    }
  }
  // The next step of row 0 does not change it: nothing moves.
  StepTextureAnimation(0);
  const TrackPolygon kept = TrackPolygons[0];
  TrackPolygons[0].uv[1].u = TextureAnimationFx(3);
  ApplyTextureAnimations();
  EXPECT_EQ(TrackPolygons[0].uv[1].u, TextureAnimationFx(3));
  TrackPolygons[0] = kept;
}

// A course whose polygons lie in no rectangle registers nothing, and
// applying the animations then changes nothing.
TEST_F(TextureAnimationTest, ACourseWithNothingInTheRectanglesRegistersNothing) {
  Lay({{TextureAnimationRect(Scenery, 0, 0, 15, 15), TextureAnimationRect(1, 240, 32, 255, 63)}, {TextureAnimationRect(8, 200, 200, 255, 255)}});
  const std::vector<TrackPolygon> before(TrackPolygons, TrackPolygons + TrackPolygonCount);
  for (const CourseTexAnimData& course : CourseTexAnimTable) {
    for (s32 k = 0; k < course.rectCount; ++k) {
      const TexAnimRect& r = course.rects[k];
      RegisterTextureAnimation(r.page == TexAnimSceneryPage ? Scenery : r.page, r.left, r.top, r.width, r.height,
                               r.row);
    }
  }
  EXPECT_EQ(TexAnimCount, 0);
  for (int n = 0; n < TexAnimRowCount; ++n) StepTextureAnimation(n);
  ApplyTextureAnimations();
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(TrackPolygons[i].uv[0].u, before[i].uv[0].u);
    EXPECT_EQ(TrackPolygons[i].page, before[i].page);
  }
}

// Water: the scenery page's polygons with u in 16..63.99 and all four v in
// one of the two bands of the kind, with offsets from the band's start;
// tiles: those in one of the four 64 x 64 rectangles, object by object and
// rectangle by rectangle. Neither takes a row, a page or an entry number.
TEST_F(TextureAnimationTest, WaterBandsAndTileRectanglesOfTheSwitchObjects) {
  Lay({
      {TextureAnimationRect(Scenery, 16, 144, 63, 167),   // 0: water, band 2 of kind 50
       TextureAnimationRect(Scenery, 20, 80, 40, 90),     // 1: water, band 1 of kind 50
       TextureAnimationRect(Scenery, 16, 104, 63, 127),   // 2: a kind-20 band
       TextureAnimationRect(Scenery, 15, 80, 40, 90),     // 3: left of the water
       TextureAnimationRect(4, 16, 80, 63, 103),          // 4: another page
       TextureAnimationRect(Scenery, 64, 128, 127, 191),  // 5: tile rectangle 3
       TextureAnimationRect(Scenery, 0, 0, 63, 63)},      // 6: tile rectangle 1
      {TextureAnimationRect(Scenery, 0, 192, 63, 255),    // 7: tile rectangle 4
       TextureAnimationRect(Scenery, 60, 60, 70, 70),     // 8: across two rectangles
       TextureAnimationRect(Scenery, 64, 64, 127, 127)},  // 9: tile rectangle 2
  });
  RegisterWaterPolygons(50, 1, 0, 1);
  EXPECT_EQ(SwitchSurfaceSets[1].firstWater, 0);
  ASSERT_EQ(SwitchSurfaceSets[1].waterCount, 2);
  EXPECT_EQ(TexAnimEntries[0].polygon, &TrackPolygons[0]);
  EXPECT_EQ(TexAnimEntries[1].polygon, &TrackPolygons[1]);
  EXPECT_EQ(TexAnimEntries[0].corner[2].du, Edge(47));
  EXPECT_EQ(TexAnimEntries[0].corner[2].dv, Edge(23));
  EXPECT_EQ(TexAnimEntries[1].corner[0].du, TextureAnimationFx(4));
  EXPECT_EQ(TexAnimEntries[1].corner[0].dv, TextureAnimationFx(0));
  RegisterObjectQuadrants(1, 0, 1);
  EXPECT_EQ(SwitchSurfaceSets[1].firstTile, 2);
  ASSERT_EQ(SwitchSurfaceSets[1].tileCount, 4);
  const s32 tiles[4] = {6, 5, 9, 7};  // object 0's by rectangle, then object 1's
  for (int t = 0; t < 4; ++t) {
    const TexAnimEntry& e = TexAnimEntries[2 + t];
    EXPECT_EQ(e.polygon, &TrackPolygons[tiles[t]]) << t;
    EXPECT_EQ(e.row, nullptr);
    EXPECT_EQ(e.corner[0].du, 0) << t;
    EXPECT_EQ(e.corner[2].dv, Edge(63)) << t;
  }
  EXPECT_EQ(TexAnimCount, 6);
  EXPECT_EQ(SurfaceEntryCount, 6);
  for (s32 i = 0; i < TrackPolygonCount; ++i) {
    EXPECT_EQ(TrackPolygons[i].texAnim, -1);
    EXPECT_EQ(TrackPolygons[i].page, i == 4 ? 4 : Scenery);
  }
  // Kind 20 takes the other bands.
  RegisterWaterPolygons(20, 2, 0);
  ASSERT_EQ(SwitchSurfaceSets[2].waterCount, 1);
  EXPECT_EQ(TexAnimEntries[SwitchSurfaceSets[2].firstWater].polygon, &TrackPolygons[2]);
}

// --- each course's set-up and update ---------------------------------------------------

// A rectangle a course registers with a row (page -1: the scenery page),
// and the objects of one of its switches with their water kind.
struct CourseRect {
  s32 page, left, top, width, height, row;
};
struct CourseSwitch {
  s32 kind;
  std::vector<s32> objects;
};
struct CourseCase {
  s32 course;
  std::vector<CourseRect> rects;  // in registration order
  std::vector<s32> rows;          // the rows its update steps
  std::vector<CourseSwitch> switches;
};

const std::vector<CourseCase>& CourseCases() {
  static const std::vector<CourseCase> cases = {
      {1,
       {{-1, 240, 32, 16, 32, 0}, {5, 64, 32, 64, 32, 1}, {5, 128, 0, 64, 64, 2}},
       {0, 1, 2},
       {{20, {453, 603}}, {50, {501, 602}}}},
      {2,
       {{-1, 240, 32, 16, 32, 0},
        {8, 0, 0, 32, 32, 3},
        {8, 128, 32, 64, 32, 4},
        {8, 208, 16, 48, 48, 5},
        {3, 32, 32, 32, 32, 6}},
       {0, 3, 4, 5, 6},
       {{50, {894, 1008}}, {20, {893, 1007}}, {20, {895, 1009, 1010, 1011}}}},
      {3,
       {{-1, 240, 32, 16, 32, 0},
        {2, 192, 0, 64, 64, 8},
        {2, 128, 0, 64, 64, 9},
        {2, 96, 0, 32, 64, 10},
        {2, 32, 0, 32, 64, 11}},
       {0, 8, 9, 10, 11},
       {{50, {774, 978}}, {50, {775, 977}}, {20, {773}}}},
      {4, {{-1, 240, 32, 16, 32, 0}, {4, 32, 24, 32, 40, 7}}, {0, 7}, {{50, {781, 983, 984, 985}}, {20, {782, 986}}}},
      {5, {{-1, 240, 32, 16, 32, 0}}, {0}, {{50, {828, 829, 890, 891}}, {50, {827, 889}}}},
  };
  return cases;
}

// Each course's level start registers its rectangles (row 0's first) and
// its switches' objects with their water kind, and its update steps its own
// rows. Object 0 holds, for every rectangle, a polygon filling it and one
// texel just past each of its sides; every other object holds a polygon in
// the first water band of each kind and one in the first tile rectangle.
TEST_F(TextureAnimationTest, EachCourseRegistersItsRectanglesAndSwitchObjectsAndStepsItsRows) {
  constexpr s32 Water50 = 0, Water20 = 1, Tile = 2;  // an object's polygons
  InstallEmptyTerrain();  // every switch armed: the update changes no surface
  for (const CourseCase& c : CourseCases()) {
    SCOPED_TRACE("course " + std::to_string(c.course));
    auto pageOf = [](const CourseRect& r) { return r.page < 0 ? Scenery : r.page; };
    std::vector<TrackPolygon> probes;
    for (const CourseRect& r : c.rects) {
      const s32 page = pageOf(r), right = r.left + r.width - 1, bottom = r.top + r.height - 1;
      probes.push_back(TextureAnimationRect(page, r.left, r.top, right, bottom));
      if (r.left > 0) probes.push_back(TextureAnimationRect(page, r.left - 1, r.top, r.left - 1, r.top));
      if (right < 255) probes.push_back(TextureAnimationRect(page, right + 1, bottom, right + 1, bottom));
      if (r.top > 0) probes.push_back(TextureAnimationRect(page, right, r.top - 1, right, r.top - 1));
      if (bottom < 255) probes.push_back(TextureAnimationRect(page, r.left, bottom + 1, r.left, bottom + 1));
    }
    std::vector<std::vector<TrackPolygon>> objects(VisObjMax);
    objects[0] = probes;
    for (s32 o = 1; o < VisObjMax; ++o) {
      objects[static_cast<std::size_t>(o)] = {TextureAnimationRect(Scenery, 16, 80, 63, 103), TextureAnimationRect(Scenery, 16, 104, 63, 127),
                                              TextureAnimationRect(Scenery, 0, 0, 63, 63)};
    }
    Lay(objects);
    const std::vector<TrackPolygon> before(TrackPolygons, TrackPolygons + TrackPolygonCount);
    Course = c.course;
    TexAnimRows[0].page = 77;
    InitCourseTextureAnimations();
    EXPECT_EQ(TexAnimRows[0].page, Scenery);

    // The animation entries: rectangle by rectangle, the polygons of its
    // page wholly inside it.
    s32 entry = 0;
    for (const CourseRect& r : c.rects) {
      SCOPED_TRACE("row " + std::to_string(r.row));
      for (s32 i = 0; i < TrackPolygonCount; ++i) {
        const TrackPolygon& p = before[static_cast<std::size_t>(i)];
        bool inside = p.page == pageOf(r);
        for (const PolygonUV& corner : p.uv) {
          inside = inside && corner.u >= TextureAnimationFx(r.left) && corner.u <= Edge(r.left + r.width - 1) &&
                   corner.v >= TextureAnimationFx(r.top) && corner.v <= Edge(r.top + r.height - 1);
        }
        if (!inside) continue;
        ASSERT_LT(entry, TexAnimCount);
        EXPECT_EQ(TexAnimEntries[entry].polygon, &TrackPolygons[i]) << "entry " << entry;
        EXPECT_EQ(TexAnimEntries[entry].row, &TexAnimRows[r.row]) << "entry " << entry;
        ++entry;
      }
    }
    EXPECT_EQ(TexAnimCount, entry);

    // The switches' surfaces follow, switch by switch: one water entry and
    // one tile entry for each of its objects, in the given order.
    s32 next = TexAnimCount;
    for (std::size_t i = 0; i < SwitchSurfaceSetCount; ++i) {
      SCOPED_TRACE("switch " + std::to_string(i));
      const SwitchSurfaceSet& set = SwitchSurfaceSets[i];
      if (i >= c.switches.size()) {
        EXPECT_EQ(set.waterCount + set.tileCount, 0);
        continue;
      }
      const CourseSwitch& sw = c.switches[i];
      const s32 n = static_cast<s32>(sw.objects.size());
      EXPECT_EQ(set.firstWater, next);
      ASSERT_EQ(set.waterCount, n);
      EXPECT_EQ(set.firstTile, next + n);
      ASSERT_EQ(set.tileCount, n);
      for (s32 k = 0; k < n; ++k) {
        const s32 first = VisObj[sw.objects[static_cast<std::size_t>(k)]].firstPolygon;
        EXPECT_EQ(TexAnimEntries[set.firstWater + k].polygon,
                  &TrackPolygons[first + (sw.kind == 50 ? Water50 : Water20)])
            << "object " << sw.objects[static_cast<std::size_t>(k)];
        EXPECT_EQ(TexAnimEntries[set.firstTile + k].polygon, &TrackPolygons[first + Tile])
            << "object " << sw.objects[static_cast<std::size_t>(k)];
      }
      next += 2 * n;
    }
    EXPECT_EQ(SurfaceEntryCount, next - TexAnimCount);

    // The update steps the course's rows and no others.
    for (TexAnimRow& row : TexAnimRows) row.changed = -1;
    UpdateCourseTextureAnimations();
    std::vector<s32> stepped;
    for (s32 n = 0; n < TexAnimRowCount; ++n) {
      if (TexAnimRows[n].changed != -1) stepped.push_back(n);
    }
    EXPECT_EQ(stepped, c.rows);
  }
}

// --- switched surfaces ----------------------------------------------------------------

// Before its switch fires nothing changes; once it has, the water shows
// (144, 192) and (144, 216) in turn on the frames where the frame counter
// mod 8 is 0 or 4, and the tiles the pictures at (192, 64k) for k = 1, 2, 3
// on three successive even frames, then stay.
TEST_F(TextureAnimationTest, AFiredSwitchChangesItsWaterAndTiles) {
  LoadTwoSwitches();
  Lay({{TextureAnimationRect(Scenery, 20, 80, 30, 90), TextureAnimationRect(Scenery, 70, 130, 90, 150)}, {TextureAnimationRect(Scenery, 16, 144, 63, 167)}});
  Course = 0;
  RegisterWaterPolygons(50, 0, 0);
  RegisterObjectQuadrants(0, 0);
  RegisterWaterPolygons(50, 1, 1);
  RegisterObjectQuadrants(1, 1);
  TexAnimCount -= SurfaceEntryCount;
  ASSERT_EQ(SwitchSurfaceSets[0].waterCount, 1);
  ASSERT_EQ(SwitchSurfaceSets[0].tileCount, 1);
  const std::vector<TrackPolygon> before(TrackPolygons, TrackPolygons + TrackPolygonCount);
  auto frame = [](s32 f) {
    FrameCounters[1] = f % 2;
    FrameCounters[6] = f % 8;
  };
  auto same = [&](s32 i) {
    for (int k = 0; k < 4; ++k) {
      if (TrackPolygons[i].uv[k].u != before[static_cast<std::size_t>(i)].uv[k].u ||
          TrackPolygons[i].uv[k].v != before[static_cast<std::size_t>(i)].uv[k].v) {
        return false;
      }
    }
    return true;
  };
  // Armed: 16 frames change nothing.
  for (s32 f = 0; f < 16; ++f) {
    frame(f);
    UpdateSwitchedSurfaces(0, &SwitchStage[0]);
    UpdateSwitchedSurfaces(1, &SwitchStage[1]);
  }
  for (s32 i = 0; i < 3; ++i) EXPECT_TRUE(same(i)) << i;
  EXPECT_EQ(SwitchStage[0], 0);

  SetCollSwitchState(0, 0);
  struct Want {
    s32 stage;
    s32 waterV;  // 0: as before
    s32 tileV;   // 0: as before
  };
  // From frame 3 (odd) on.
  const Want wants[] = {{0, 0, 0},     {1, 216, 64},  {1, 216, 64},  {2, 216, 128}, {2, 216, 128},
                        {3, 192, 192}, {3, 192, 192}, {3, 192, 192}, {3, 192, 192}, {3, 216, 192}};
  for (s32 n = 0; n < static_cast<s32>(std::size(wants)); ++n) {
    frame(3 + n);
    UpdateSwitchedSurfaces(0, &SwitchStage[0]);
    UpdateSwitchedSurfaces(1, &SwitchStage[1]);
    SCOPED_TRACE("frame " + std::to_string(3 + n));
    const Want& w = wants[n];
    EXPECT_EQ(SwitchStage[0], w.stage);
    const TrackPolygon& water = TrackPolygons[0];
    const TrackPolygon& tile = TrackPolygons[1];
    if (w.waterV == 0) {
      EXPECT_TRUE(same(0));
    } else {
      EXPECT_EQ(water.uv[0].u, TextureAnimationFx(144 + 4));
      EXPECT_EQ(water.uv[0].v, TextureAnimationFx(w.waterV));
      EXPECT_EQ(water.uv[2].v, Edge(w.waterV + 10));
    }
    if (w.tileV == 0) {
      EXPECT_TRUE(same(1));
    } else {
      EXPECT_EQ(tile.uv[0].u, TextureAnimationFx(192 + 6));
      EXPECT_EQ(tile.uv[0].v, TextureAnimationFx(w.tileV + 2));
      EXPECT_EQ(tile.uv[2].u, Edge(192 + 26));
    }
    // Switch 1 is still armed.
    EXPECT_TRUE(same(2));
    EXPECT_EQ(SwitchStage[1], 0);
  }
}

// A switch the course lacks reads as armed: its surfaces never change.
TEST_F(TextureAnimationTest, ASwitchTheCourseLacksChangesNothing) {
  InstallEmptyTerrain();
  ASSERT_EQ(CollSwitchCount, 0);
  Lay({{TextureAnimationRect(Scenery, 16, 80, 63, 103), TextureAnimationRect(Scenery, 0, 0, 63, 63)}});
  RegisterWaterPolygons(50, 2, 0);
  RegisterObjectQuadrants(2, 0);
  const std::vector<TrackPolygon> before(TrackPolygons, TrackPolygons + TrackPolygonCount);
  for (s32 f = 0; f < 16; ++f) {
    FrameCounters[1] = f % 2;
    FrameCounters[6] = f % 8;
    UpdateSwitchedSurfaces(2, &SwitchStage[2]);
  }
  EXPECT_EQ(SwitchStage[2], 0);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(TrackPolygons[i].uv[0].v, before[i].uv[0].v);
}

// --- out of range -----------------------------------------------------------------------

// An object number past the course's objects and an object whose polygons
// reach past the loaded ones are skipped with a log line naming them (the
// objects after them in the call still count); an entry past the 1024 of
// the table is never written, with one log line.
TEST_F(TextureAnimationTest, ObjectsAndPolygonsPastTheArraysAreSkippedWithALogLine) {
  Lay({{TextureAnimationRect(Scenery, 16, 80, 63, 103)}, {TextureAnimationRect(Scenery, 16, 80, 63, 103), TextureAnimationRect(Scenery, 0, 0, 63, 63)}});
  // Object 1 claims two polygons more than the array holds.
  VisObj[1].polygonCount = 4;
  const std::size_t before = LogLineCount();
  RegisterWaterPolygons(50, 0, 7, 1, 0);
  RegisterObjectQuadrants(0, 1, 0, 40);
  EXPECT_EQ(SwitchSurfaceSets[0].waterCount, 1);
  EXPECT_EQ(TexAnimEntries[0].polygon, &TrackPolygons[0]);
  EXPECT_EQ(SwitchSurfaceSets[0].tileCount, 0);
  const std::vector<std::string> lines = LogLinesSince(before);
  const std::vector<std::string> wanted = {
      "RegisterWaterPolygons: object 7 is not on this course, skipped",
      "RegisterWaterPolygons: object 1 has polygons 1 to 4, past the 3 loaded, skipped",
      "RegisterObjectQuadrants: object 1 has polygons 1 to 4, past the 3 loaded, skipped",
      "RegisterObjectQuadrants: object 40 is not on this course, skipped",
  };
  EXPECT_EQ(lines, wanted);
  // A rectangle's polygon range past the loaded polygons.
  const std::size_t before2 = LogLineCount();
  EXPECT_EQ(RegisterPolygonsInRect(0, TexAnimCount, 2, 5, 0, 0, Edge(63), Edge(63)), TexAnimCount);
  EXPECT_EQ(LogLinesSince(before2),
            std::vector<std::string>{"RegisterPolygonsInRect: polygons 2 to 6 lie past the 3 loaded, skipped"});
}

TEST_F(TextureAnimationTest, AFullTableStopsRegisteringWithOneLogLine) {
  std::vector<TrackPolygon> many(TexAnimEntryMax + 40, TextureAnimationRect(Scenery, 240, 32, 247, 47));
  Lay({many, {TextureAnimationRect(Scenery, 16, 80, 63, 103)}});
  const std::size_t before = LogLineCount();
  RegisterTextureAnimation(Scenery, 240, 32, 16, 32, 0);
  EXPECT_EQ(TexAnimCount, TexAnimEntryMax);
  EXPECT_EQ(TrackPolygons[TexAnimEntryMax - 1].texAnim, TexAnimEntryMax - 1);
  EXPECT_EQ(TrackPolygons[TexAnimEntryMax].texAnim, -1);
  RegisterWaterPolygons(50, 0, 1);
  RegisterObjectQuadrants(0, 1);
  EXPECT_EQ(SwitchSurfaceSets[0].waterCount, 0);
  EXPECT_EQ(SurfaceEntryCount, 0);
  EXPECT_EQ(LogLinesSince(before),
            std::vector<std::string>{"texture animations: all 1024 entries in use, further polygons not registered"});
  // Applying every entry stays inside the table.
  StepTextureAnimation(0);
  ApplyTextureAnimations();
  EXPECT_EQ(TrackPolygons[0].uv[0].v, TextureAnimationFx(96));
  EXPECT_EQ(TrackPolygons[TexAnimEntryMax].uv[0].v, TextureAnimationFx(32));
}

}  // namespace
}  // namespace tarvex
