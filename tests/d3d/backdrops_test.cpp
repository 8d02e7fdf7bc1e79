// The Direct3D backdrops: where the sky strips, the sea's grid and the
// playfield's tiles land in the page buckets (positions, depths, colours,
// texture coordinates), what each one leaves out (pages not ready, the view
// above the horizon, hidden tiles, cells crossing the near or far plane),
// and how the sea's ripple moves from call to call.
#include "d3d/backdrops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <vector>

#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "d3d/flat_draw_fixture.h"
#include "race/effects/weather.h"
#include "shell/loops.h"
#include "base/tables.h"
#include "softrender/sky_playfield.h"

namespace tarvex {
namespace {

using flat_draw_test::Quad;

constexpr s32 kBackdropSky = 41;  // the first of the four sky pages
constexpr s32 kBackdropField = 45;

const float kBackdropSkyZ = std::bit_cast<float>(0x3F7FFF58u);
const float kBackdropSkyRhw = std::bit_cast<float>(0x38D1B7A1u);
const float kBackdropSeaZ = std::bit_cast<float>(0x3F7FFEB0u);
const float kBackdropSeaRhw = std::bit_cast<float>(0x38D1B82Au);

struct BackdropCorner {
  float x, y, u, v;
};

void ExpectCorners(const Quad& q, const BackdropCorner (&want)[4], const char* what) {
  ASSERT_EQ(q.size(), 4u) << what;
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(q[k].sx, want[k].x) << what << " corner " << k;
    EXPECT_FLOAT_EQ(q[k].sy, want[k].y) << what << " corner " << k;
    EXPECT_FLOAT_EQ(q[k].tu, want[k].u) << what << " corner " << k;
    EXPECT_FLOAT_EQ(q[k].tv, want[k].v) << what << " corner " << k;
  }
}

class D3DBackdropsTest : public flat_draw_test::FlatDrawTest {
 protected:
  void SetUp() override {
    FlatDrawTest::SetUp();
    kept_.KeepAll(RipplePhases, PCVRAM, Paused, Weather, ViewWidth, Course, CourseMap, TileUVs, CameraPosF,
                  LightningFrames, LightningRGB, SinTable, SinTableF);
    InitSinTables();
    BuildTileUVTable();
    TPageRole[TPSLOT_PARALLAX] = kBackdropSky;
    TPageRole[TPSLOT_PLAYFIELD] = kBackdropField;
    // The ripple's phases as a fresh game starts from them, whatever races
    // ran before in the process.
    const s32 start[RipplePhaseCount] = {75, 938, 2023, 1110, 3579};
    std::copy(std::begin(start), std::end(start), RipplePhases);
    PCVRAM = 8;
    Paused = 0;
    Weather = 0;
    // The ripple's size follows ViewWidth: 0 lays the sea's grid out flat.
    ViewWidth = 0;
    ViewCount = 1;
    SplitSideBySide = 1;
    LightningFrames = 0;
  }

  // Every vertex of every bucket, in page order.
  static std::vector<D3DTLVERTEX> AllVertices() {
    std::vector<D3DTLVERTEX> all;
    for (int p = 0; p < D3DBucketCount; ++p) all.insert(all.end(), Vertice[p], Vertice[p] + VerticeCount[p]);
    return all;
  }
};

// --- the sky -------------------------------------------------------------------

TEST_F(D3DBackdropsTest, TheSkyStandsOnTheHorizonInStripsOfItsPagesFromTheScrollColumn) {
  // 640 x 480: a strip is 512 x 256 pixels.
  ViewHorizon h = {200, 0};
  D3D_DrawParallax(&h);
  const std::vector<Quad> quads = BucketQuads(kBackdropSky);
  ASSERT_EQ(quads.size(), 2u);  // strips 0 and 1, both on the first page; no filler
  EXPECT_EQ(VerticesQueued(), 8);
  const float in = 1.0f / 256.0f;
  ExpectCorners(quads[0], {{0, 200, 0, 0.5f - in}, {0, -56, 0, in}, {512, -56, 1, in}, {512, 200, 1, 0.5f - in}},
                "strip 0");
  ExpectCorners(quads[1], {{512, 200, 0, 1 - in}, {512, -56, 0, 0.5f + in}, {1024, -56, 1, 0.5f + in},
                           {1024, 200, 1, 1 - in}},
                "strip 1");
  for (const D3DTLVERTEX& v : AllVertices()) {
    EXPECT_EQ(v.sz, kBackdropSkyZ);
    EXPECT_EQ(v.rhw, kBackdropSkyRhw);
    EXPECT_EQ(v.color, 0xFFE0E0E0u);
  }

  // Column 1600 lies in the last, half-wide strip (on the fourth page);
  // strip 0 follows it.
  EmptyBuckets();
  h = {200, 1600};
  D3D_DrawParallax(&h);
  const std::vector<Quad> last = BucketQuads(kBackdropSky + 3);
  ASSERT_EQ(last.size(), 1u);
  ExpectCorners(last[0], {{-128, 200, 0, 0.5f - in}, {-128, -56, 0, in}, {128, -56, 0.5f, in},
                          {128, 200, 0.5f, 0.5f - in}},
                "strip 6");
  const std::vector<Quad> first = BucketQuads(kBackdropSky);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_FLOAT_EQ(first[0][0].sx, 128.0f);
  EXPECT_FLOAT_EQ(first[0][2].sx, 640.0f);
  EXPECT_EQ(VerticesQueued(), 8);
}

TEST_F(D3DBackdropsTest, TheFillerCoversTheViewAboveAPictureThatDoesNotReachTheTop) {
  struct Case {
    s32 viewTop, horizon;
    int quads;     // on the first sky page
    bool filler;   // the first of them
  };
  const Case cases[] = {
      {0, 300, 2, true},     // top 44: below the view's first row
      {0, 256, 2, true},     // top 0, the first row itself
      {0, 255, 2, false},    // the picture reaches above the view
      {100, 99, 0, false},   // the horizon above the view: nothing at all
      {100, 100, 2, false},  // horizon on the first row: top -156
  };
  for (const Case& c : cases) {
    EmptyBuckets();
    SetView(0, c.viewTop, 640, 480 - c.viewTop);
    ViewScaleY = 512;
    ViewHorizon h = {c.horizon, 0};
    D3D_DrawParallax(&h);
    const std::vector<Quad> quads = BucketQuads(kBackdropSky);
    ASSERT_EQ(quads.size(), static_cast<std::size_t>(c.quads + (c.filler ? 1 : 0))) << "horizon " << c.horizon;
    if (c.filler) {
      const float top = static_cast<float>(c.viewTop - 1), bottom = static_cast<float>(c.horizon);
      ExpectCorners(quads[0], {{-1, top, 0, 0}, {640, top, 0.001f, 0}, {640, bottom, 0.001f, 0.001f},
                               {-1, bottom, 0, 0.001f}},
                    "filler");
      EXPECT_EQ(quads[0][0].color, 0xFFE0E0E0u);
      EXPECT_EQ(quads[0][0].sz, kBackdropSkyZ);
    }
  }
}

TEST_F(D3DBackdropsTest, ASkyPageNotReadyLeavesAGapAndTheStripsAfterItKeepTheirPlaces) {
  ViewScaleX = 256;  // three strips across the view
  d3dappi.TextureStatus[kBackdropSky] = D3DTEXTURE_STATUS_LOADED;
  ViewHorizon h = {300, 0};
  D3D_DrawParallax(&h);
  // No strip 0 or 1 and no filler (it lies on the first page too).
  EXPECT_EQ(VerticeCount[kBackdropSky], 0);
  const std::vector<Quad> quads = BucketQuads(kBackdropSky + 1);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0][0].sx, 512.0f);
  EXPECT_FLOAT_EQ(quads[0][2].sx, 768.0f);
  EXPECT_EQ(VerticesQueued(), 4);
}

TEST_F(D3DBackdropsTest, WithSmallVideoMemoryEveryStripComesFromHalfSizeBandsOfOnePage) {
  PCVRAM = 4;
  ViewHorizon h = {200, 1600};
  D3D_DrawParallax(&h);
  const std::vector<Quad> quads = BucketQuads(kBackdropSky);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(VerticesQueued(), 8);
  const float in = 1.0f / 256.0f;
  ExpectCorners(quads[0], {{-128, 200, 0, 1 - in}, {-128, -56, 0, 0.75f + in}, {128, -56, 0.25f, 0.75f + in},
                           {128, 200, 0.25f, 1 - in}},
                "strip 6");
  ExpectCorners(quads[1], {{128, 200, 0, 0.25f - in}, {128, -56, 0, in}, {640, -56, 0.5f, in},
                           {640, 200, 0.5f, 0.25f - in}},
                "strip 0");

  // Without its page nothing is drawn, not even the filler.
  EmptyBuckets();
  d3dappi.TextureStatus[kBackdropSky] = D3DTEXTURE_STATUS_LOADED;
  h = {300, 0};
  D3D_DrawParallax(&h);
  EXPECT_EQ(VerticesQueued(), 0);
}

// --- the sea ---------------------------------------------------------------------

TEST_F(D3DBackdropsTest, TheSeaIsTheSkyUpsideDownOnAnEightByEightGridPerStripAndAFillerBelow) {
  // Flat grid (ViewWidth 0): 64 x 32 pixel cells from the horizon at 200.
  ViewHorizon h = {200, 1600};
  D3D_DrawParallaxReflection(&h);
  // The last strip has four columns from -128; the first lies wholly left
  // of the view. Strip 0 follows at 128 with all 64 cells, then the filler;
  // strip 1 at 640 is tried but lies right of the view.
  const std::vector<Quad> last = BucketQuads(kBackdropSky + 3);
  const std::vector<Quad> first = BucketQuads(kBackdropSky);
  ASSERT_EQ(last.size(), 3u * 8u);
  ASSERT_EQ(first.size(), 64u + 1u);
  EXPECT_EQ(VerticesQueued(), (24 + 65) * 4);

  const float in = 1.0f / 256.0f, row = 1.0f / 16.0f;
  // Row 0, column 0 of strip 0: the picture's bottom at the horizon.
  ExpectCorners(first[0], {{128, 200, 0, 0.5f - in}, {192, 200, 0.125f, 0.5f - in}, {192, 232, 0.125f, 0.5f - row},
                           {128, 232, 0, 0.5f - row}},
                "row 0");
  // Row 7, the last column: the picture's top row, kept inside its texel.
  ExpectCorners(first[63], {{576, 424, 0.875f, row}, {640, 424, 1, row}, {640, 456, 1, in}, {576, 456, 0.875f, in}},
                "row 7");
  // The last strip's columns 1-3 end at u 0.5.
  EXPECT_FLOAT_EQ(last[2][1].tu, 0.5f);
  EXPECT_FLOAT_EQ(last[0][0].sx, -64.0f);
  // Each row is lit from its top colour to the next row's.
  for (int r = 0; r < 8; ++r) {
    const Quad& q = first[static_cast<std::size_t>(r) * 8];
    const u32 top = 0xFF3F5F7Fu + static_cast<u32>(r) * 0x00101010u;
    EXPECT_EQ(q[0].color, top) << "row " << r;
    EXPECT_EQ(q[1].color, top) << "row " << r;
    EXPECT_EQ(q[2].color, top + 0x00101010u) << "row " << r;
    EXPECT_EQ(q[3].color, top + 0x00101010u) << "row " << r;
    EXPECT_EQ(q[0].sz, kBackdropSeaZ);
    EXPECT_EQ(q[0].rhw, kBackdropSeaRhw);
  }
  ExpectCorners(first[64], {{-1, 456, 0, 0}, {640, 456, 0.001f, 0}, {640, 480, 0.001f, 0.001f},
                            {-1, 480, 0, 0.001f}},
                "filler");
  EXPECT_EQ(first[64][0].color, 0xFFBFDFFFu);
  EXPECT_EQ(first[64][0].sz, kBackdropSkyZ);
  EXPECT_EQ(first[64][0].rhw, kBackdropSkyRhw);
}

TEST_F(D3DBackdropsTest, TheRippledGridStaysClosedAndRepeatsEveryFourColumns) {
  ViewWidth = 640;
  ViewHorizon h = {200, 0};
  D3D_DrawParallaxReflection(&h);
  const std::vector<Quad> q = BucketQuads(kBackdropSky);
  ASSERT_GE(q.size(), 64u);
  auto cell = [&](int r, int c) -> const Quad& { return q[static_cast<std::size_t>(r) * 8 + c]; };
  float largest = 0;
  bool moved = false;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const Quad& a = cell(r, c);
      const float x0 = static_cast<float>(c * 64), y0 = static_cast<float>(200 + r * 32);
      // Neighbours share their corners: no cracks in the sea.
      if (c < 7) {
        EXPECT_EQ(a[1].sx, cell(r, c + 1)[0].sx) << r << "," << c;
        EXPECT_EQ(a[2].sy, cell(r, c + 1)[3].sy) << r << "," << c;
      }
      if (r < 7) {
        EXPECT_EQ(a[3].sx, cell(r + 1, c)[0].sx) << r << "," << c;
        EXPECT_EQ(a[2].sy, cell(r + 1, c)[1].sy) << r << "," << c;
      }
      if (c < 4) {
        EXPECT_NEAR(a[3].sx - x0, cell(r, c + 4)[3].sx - x0 - 256.0f, 1e-3) << r << "," << c;
        EXPECT_FLOAT_EQ(a[3].sy, cell(r, c + 4)[3].sy) << r << "," << c;
      }
      if (r == 0) {
        EXPECT_EQ(a[0].sx, x0);
        EXPECT_EQ(a[0].sy, y0);
      }
      const float offsets[2] = {a[3].sx - x0, a[3].sy - (y0 + 32)};
      for (float o : offsets) {
        largest = std::max(largest, std::fabs(o));
        moved = moved || o != 0.0f;
      }
    }
  }
  EXPECT_TRUE(moved);
  // At most 8 x 0.9 pixels in the last row of a 640-pixel view.
  EXPECT_LE(largest, 7.2f + 1e-4f);

  // The first offsets of the moved phases (94, 904, 2048, 1068, 3606):
  // sin index 101 gives 1, index 993 gives 7, times 0.2.
  EXPECT_FLOAT_EQ(cell(0, 0)[3].sx, 0.2f);
  EXPECT_FLOAT_EQ(cell(0, 0)[3].sy, 232.0f + 1.4f);
}

TEST_F(D3DBackdropsTest, TheRippleScalesWithTheViewsWidthOrWithTheGameViewsHeightSideBySide) {
  struct Case {
    s32 viewWidth, views, sideBySide, gameHeight;
    float scale;  // relative to one 640-pixel view
  };
  const Case cases[] = {
      {640, 1, 1, 480, 1.0f},
      {1280, 1, 1, 480, 2.0f},
      {320, 4, 1, 480, 0.5f},
      {0, 2, 1, 240, 0.5f},  // two views side by side: the game view's height
      {320, 2, 0, 480, 0.5f},  // two views stacked: the view's width
  };
  auto lastRowBottomLeft = [](const std::vector<D3DTLVERTEX>& v, int c) {
    const D3DTLVERTEX& corner = v[static_cast<std::size_t>((7 * 8 + c) * 4 + 3)];
    return std::pair{corner.sx - static_cast<float>(c * 64), corner.sy - 456.0f};
  };
  std::vector<std::pair<float, float>> unit;
  for (const Case& c : cases) {
    const s32 phases[5] = {75, 938, 2023, 1110, 3579};
    std::copy(std::begin(phases), std::end(phases), RipplePhases);
    EmptyBuckets();
    ViewWidth = c.viewWidth;
    ViewCount = c.views;
    SplitSideBySide = c.sideBySide;
    GameViewHeight = c.gameHeight;
    ViewHorizon h = {200, 0};
    D3D_DrawParallaxReflection(&h);
    ASSERT_GE(VerticeCount[kBackdropSky], 64 * 4);
    const std::vector<D3DTLVERTEX> v(Vertice[kBackdropSky], Vertice[kBackdropSky] + VerticeCount[kBackdropSky]);
    for (int col = 0; col < 4; ++col) {
      const auto [dx, dy] = lastRowBottomLeft(v, col);
      if (unit.size() < 4) {
        unit.emplace_back(dx, dy);
        continue;
      }
      EXPECT_NEAR(dx, unit[col].first * c.scale, 1e-4) << "width " << c.viewWidth << " views " << c.views;
      EXPECT_NEAR(dy, unit[col].second * c.scale, 1e-4) << "width " << c.viewWidth << " views " << c.views;
    }
  }
}

TEST_F(D3DBackdropsTest, TheRippleMovesOncePerCallUnlessPausedOrInSnow) {
  const s32 start[5] = {75, 938, 2023, 1110, 3579};
  const s32 moved[5] = {94, 904, 2048, 1068, 3606};
  ViewWidth = 640;
  struct Case {
    s32 paused, weather, pcvram, horizon;
    bool skyReady;
    bool moves;
  };
  const Case cases[] = {
      {0, 0, 8, 200, true, true},  {0, 1, 8, 200, true, true},   {1, 0, 8, 200, true, false},
      {0, 2, 8, 200, true, false},
      {0, 0, 8, 480, true, true},   // horizon below the view: nothing drawn, the ripple still moves
      {0, 0, 8, 200, false, true},  // four pages: the ripple moves without its page
      {0, 0, 4, 200, false, false},  // one page: nothing at all without it
      {0, 0, 4, 200, true, true},
  };
  for (const Case& c : cases) {
    std::copy(std::begin(start), std::end(start), RipplePhases);
    Paused = c.paused;
    Weather = c.weather;
    PCVRAM = c.pcvram;
    d3dappi.TextureStatus[kBackdropSky] = c.skyReady ? D3DTEXTURE_STATUS_READY : D3DTEXTURE_STATUS_LOADED;
    EmptyBuckets();
    ViewHorizon h = {c.horizon, 0};
    D3D_DrawParallaxReflection(&h);
    const s32* want = c.moves ? moved : start;
    EXPECT_TRUE(std::equal(want, want + 5, RipplePhases))
        << "paused " << c.paused << " weather " << c.weather << " vram " << c.pcvram;
    if (c.horizon == 480) {
      EXPECT_EQ(VerticesQueued(), 0);
    }
  }

  // While paused two frames draw the same sea; running, they differ.
  for (s32 paused : {1, 0}) {
    Paused = paused;
    PCVRAM = 8;
    Weather = 0;
    d3dappi.TextureStatus[kBackdropSky] = D3DTEXTURE_STATUS_READY;
    ViewHorizon h = {200, 0};
    EmptyBuckets();
    D3D_DrawParallaxReflection(&h);
    const std::vector<D3DTLVERTEX> a = AllVertices();
    EmptyBuckets();
    D3D_DrawParallaxReflection(&h);
    const std::vector<D3DTLVERTEX> b = AllVertices();
    ASSERT_EQ(a.size(), b.size());
    bool same = true;
    for (std::size_t i = 0; i < a.size(); ++i) same = same && a[i].sx == b[i].sx && a[i].sy == b[i].sy;
    EXPECT_EQ(same, paused != 0) << "paused " << paused;
  }
}

TEST_F(D3DBackdropsTest, TheOnePageSeaTakesItsCellsFromTheHalfSizeBands) {
  PCVRAM = 4;
  ViewHorizon h = {200, 1600};
  D3D_DrawParallaxReflection(&h);
  const std::vector<Quad> q = BucketQuads(kBackdropSky);
  ASSERT_EQ(q.size(), 24u + 64u + 1u);
  EXPECT_EQ(VerticesQueued(), (24 + 64 + 1) * 4);
  const float in = 1.0f / 256.0f;
  // Strip 6 (band 0.75), row 0, column 1 (column 0 lies left of the view).
  ExpectCorners(q[0], {{-64, 200, 1.0f / 16, 1 - in}, {0, 200, 2.0f / 16, 1 - in}, {0, 232, 2.0f / 16, 1 - 1.0f / 32},
                       {-64, 232, 1.0f / 16, 1 - 1.0f / 32}},
                "strip 6");
  // Strip 0, row 7, column 7.
  const Quad& last = q[24 + 63];
  ExpectCorners(last, {{576, 424, 7.0f / 16, 1.0f / 32}, {640, 424, 0.5f, 1.0f / 32}, {640, 456, 0.5f, in},
                       {576, 456, 7.0f / 16, in}},
                "strip 0");
}

// --- the playfield ---------------------------------------------------------------

class D3DPlayfieldTest : public D3DBackdropsTest {
 protected:
  void SetUp() override {
    D3DBackdropsTest::SetUp();
    Course = 1;
    // Every cell hidden (no course draws tile 119) but the ones a test
    // places.
    std::fill(std::begin(CourseMap), std::end(CourseMap), u8{119});
    // Cells of 10 x 10 units from x -640 and z 100; the camera 10 units
    // above the origin looking down +z.
    corner0_.x = -640;
    corner0_.z = 100;
    corner2_.x = 640;
    corner2_.z = 1380;
    camera_ = {};
    for (int i = 0; i < 3; ++i) camera_.matrixF[i][i] = 1.0f;
    CameraPosF[0] = 0;
    CameraPosF[1] = 10;
    CameraPosF[2] = 0;
  }
  void Draw() { D3D_DrawPlayfield(&corner0_, &corner2_, &camera_); }

  PlayfieldVertex corner0_ = {}, corner2_ = {};
  CameraRecord camera_ = {};
};

TEST_F(D3DPlayfieldTest, ATileIsAPerspectiveQuadPushedBackBy64OnItsPlayfieldPage) {
  CourseMap[64] = 1;              // row 0, column 64: x 0..10, z 100..110
  CourseMap[3 * 256 + 65] = 70;   // row 3, column 65: the second page
  Draw();
  const std::vector<Quad> q = BucketQuads(kBackdropField);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(VerticesQueued(), 8);
  const float u = 1.0f / 8, e = 0.001f;
  ExpectCorners(q[0], {{320, 240 + 5120.0f / 100, u + e, e}, {320 + 5120.0f / 100, 240 + 5120.0f / 100, u + u - e, e},
                       {320 + 5120.0f / 110, 240 + 5120.0f / 110, u + u - e, u - e},
                       {320, 240 + 5120.0f / 110, u + e, u - e}},
                "tile 1");
  const float depth[4] = {100, 100, 110, 110};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(q[0][k].sz, (depth[k] + 64) / 8064.0f);
    EXPECT_FLOAT_EQ(q[0][k].rhw, 1.0f / (depth[k] + 64));
    EXPECT_EQ(q[0][k].color, 0xFFD0D0D0u);
  }
  // Tile 70: column 6, row 0 of the second page.
  const std::vector<Quad> second = BucketQuads(kBackdropField + 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_FLOAT_EQ(second[0][0].tu, 6.0f / 8 + e);
  EXPECT_FLOAT_EQ(second[0][0].tv, e);
  EXPECT_FLOAT_EQ(second[0][0].sx, 320 + 5120.0f / 130);
}

TEST_F(D3DPlayfieldTest, CellsAreLeftOutByTileDepthScreenAndPage) {
  struct Case {
    const char* what;
    s32 course;
    s32 row, column;
    u8 tile;
    float cameraY, cameraZ, farZ;
    bool secondPageReady;
    bool drawn;
  };
  const Case cases[] = {
      {"a visible tile", 1, 0, 64, 1, 10, 0, 8000, true, true},
      {"course 1 never draws tile 39", 1, 0, 64, 39, 10, 0, 8000, true, false},
      {"course 2 never draws tile 0", 2, 0, 64, 0, 10, 0, 8000, true, false},
      {"course 1 draws tile 0", 1, 0, 64, 0, 10, 0, 8000, true, true},
      {"course 4 never draws tile 119", 4, 0, 64, 119, 10, 0, 8000, true, false},
      // The visibility rows of courses 1-4 lie end to end, 120 bytes each: a
      // tile past its course's row reads the next course's entries.
      {"course 1's tile 120 is course 2's tile 0", 1, 0, 64, 120, 10, 0, 8000, true, false},
      {"course 1's tile 121 is course 2's tile 1", 1, 0, 64, 121, 10, 0, 8000, true, true},
      {"course 3's tile 127 is course 4's tile 7", 3, 0, 64, 127, 10, 0, 8000, true, true},
      {"course 3's tile 122 is course 4's tile 2", 3, 0, 64, 122, 10, 0, 8000, true, false},
      {"course 4's tile 121 lies past the rows", 4, 0, 64, 121, 10, 0, 8000, true, false},
      {"a tile past the tile table", 1, 0, 64, 200, 10, 0, 8000, true, false},
      {"the emerald course has no playfield", 5, 0, 64, 1, 10, 0, 8000, true, false},
      {"near corners at depth 0.5", 1, 0, 64, 1, 5, 99.5f, 8000, true, false},
      {"near corners at depth 1", 1, 0, 64, 1, 5, 99, 8000, true, true},
      {"far corners past the far clip", 1, 0, 64, 1, 10, 0, 109, true, false},
      {"far corners on the far clip", 1, 0, 64, 1, 10, 0, 110, true, true},
      {"left of the view", 1, 0, 0, 1, 10, 0, 8000, true, false},
      {"below the view", 1, 0, 64, 1, 100, 0, 8000, true, false},
      {"on the second page, not ready", 1, 0, 64, 64, 10, 0, 8000, false, false},
      {"on the second page", 1, 0, 64, 64, 10, 0, 8000, true, true},
  };
  for (const Case& c : cases) {
    EmptyBuckets();
    std::fill(std::begin(CourseMap), std::end(CourseMap), u8{119});
    Course = c.course;
    CourseMap[c.row * 256 + c.column] = c.tile;
    CameraPosF[1] = c.cameraY;
    CameraPosF[2] = c.cameraZ;
    FarClipZf = c.farZ;
    d3dappi.TextureStatus[kBackdropField + 1] =
        c.secondPageReady ? D3DTEXTURE_STATUS_READY : D3DTEXTURE_STATUS_LOADED;
    Draw();
    EXPECT_EQ(VerticesQueued(), c.drawn ? 4 : 0) << c.what;
  }

  // Only the first 128 columns of the first 128 map rows are read.
  EmptyBuckets();
  std::fill(std::begin(CourseMap), std::end(CourseMap), u8{1});
  for (int r = 0; r < 128; ++r) std::fill_n(&CourseMap[r * 256], 128, u8{119});
  CameraPosF[1] = 10;
  CameraPosF[2] = 0;
  FarClipZf = 8000;
  Course = 1;
  Draw();
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DPlayfieldTest, TheFloorTakesTheFlashsTintAndFadesWithItsPushedDepth) {
  CourseMap[64] = 1;
  LightningFrames = 3;
  LightningRGB[0] = 60;
  LightningRGB[1] = 10;
  LightningRGB[2] = 0;
  Draw();
  ASSERT_EQ(VerticeCount[kBackdropField], 4);
  EXPECT_EQ(Vertice[kBackdropField][0].color, 0xFFFFDAD0u);

  // Far clip 110: the pushed depths 164 and 174 of 174 are past 0.9.
  EmptyBuckets();
  LightningFrames = 0;
  FarClipZf = 110;
  Draw();
  ASSERT_EQ(VerticeCount[kBackdropField], 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Vertice[kBackdropField][k].color, 0x00D0D0D0u) << k;
}

}  // namespace
}  // namespace tarvex
