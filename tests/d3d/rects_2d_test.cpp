// The Direct3D flat emitters: textured rectangles in a view's 640 x 480
// units, the wallpaper picture's six tiles, the split-screen dividers and the
// closing iris (a scene of its own), with the rectangles and pages each one
// refuses.
#include "d3d/rects_2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "d3d/flat_draw_fixture.h"
#include "base/tables.h"

namespace tarvex {
namespace {

using flat_draw_test::Box;
using flat_draw_test::BoxOf;
using flat_draw_test::Quad;
using flat_draw_test::RecordingDevice;
using flat_draw_test::TexelsOf;

void Rects2DExpectNear(const Box& got, const Box& want, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, 1e-3) << what;
  EXPECT_NEAR(got.top, want.top, 1e-3) << what;
  EXPECT_NEAR(got.right, want.right, 1e-3) << what;
  EXPECT_NEAR(got.bottom, want.bottom, 1e-3) << what;
}

class D3DRects2DTest : public flat_draw_test::FlatDrawTest {
 protected:
  static void Empty() {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }
  // Every corner of an overlay quad: opaque black, the same few texels of
  // the overlay page, at `depth`.
  static void ExpectOverlayCorners(const Quad& q, float depth) {
    const float tu[4] = {0.5f, 0.51f, 0.51f, 0.5f};
    const float tv[4] = {0.5f, 0.5f, 0.51f, 0.51f};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(q[k].color, 0xFF000000u);
      EXPECT_EQ(q[k].tu, tu[k]);
      EXPECT_EQ(q[k].tv, tv[k]);
      EXPECT_FLOAT_EQ(q[k].sz, depth / FarClipZf);
      EXPECT_FLOAT_EQ(q[k].rhw, 1.0f / depth);
    }
  }
};

TEST_F(D3DRects2DTest, ARectangleScalesWithItsViewAndSamplesItsTexels) {
  struct Case {
    s32 left, top, width, height;  // the view
    Box want;
  };
  const Case cases[] = {
      {0, 0, 640, 480, {224, 192, 416, 320}},
      {0, 0, 320, 240, {112, 96, 208, 160}},    // half the size at half the position
      {320, 240, 320, 240, {432, 336, 528, 400}},  // the fourth of four views
  };
  for (const Case& c : cases) {
    Empty();
    SetView(c.left, c.top, c.width, c.height);
    EXPECT_EQ(D3D_AddRect2D(224, 192, 5.0f, 192, 128, 7, 16, 32, 64, 48, 0x80FF8040u), 1);
    const std::vector<Quad> quads = BucketQuads(7);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(VerticesQueued(), 4);
    const Quad& q = quads[0];
    EXPECT_EQ(BoxOf(q), c.want) << c.width << " x " << c.height;
    EXPECT_EQ(TexelsOf(q), (Box{16 / 256.0f, 32 / 256.0f, 80 / 256.0f, 80 / 256.0f}));
    for (const D3DTLVERTEX& v : q) {
      EXPECT_EQ(v.color, 0x80FF8040u);
      EXPECT_FLOAT_EQ(v.sz, 5.0f / 8000.0f);
      EXPECT_FLOAT_EQ(v.rhw, 0.2f);
    }
  }
}

TEST_F(D3DRects2DTest, RectanglesWhollyOffTheViewOrOnPagesNotReadyAreRefused) {
  struct Case {
    s32 x, y, w, h, page;
    s32 result;
  };
  const Case cases[] = {
      {639, 0, 10, 10, 7, 1},   {640, 0, 10, 10, 7, 0},   // left edge at the last column, then past it
      {-10, 0, 10, 10, 7, 1},   {-11, 0, 10, 10, 7, 0},   // right edge on column 0, then left of it
      {0, 479, 10, 10, 7, 1},   {0, 480, 10, 10, 7, 0},
      {0, -10, 10, 10, 7, 1},   {0, -11, 10, 10, 7, 0},
      {600, 400, 100, 100, 7, 1},  // partly inside: drawn whole
      {0, 0, 10, 10, 8, 0},      // not ready
      {0, 0, 10, 10, -1, 0},     {0, 0, 10, 10, 52, 0},  // no such page
  };
  d3dappi.TextureStatus[8] = D3DTEXTURE_STATUS_GETHANDLE;
  for (const Case& c : cases) {
    Empty();
    EXPECT_EQ(D3D_AddRect2D(c.x, c.y, 5.0f, c.w, c.h, c.page, 0, 0, 8, 8, 0xFFFFFFFFu), c.result)
        << c.x << ", " << c.y << " on page " << c.page;
    EXPECT_EQ(VerticesQueued(), 4 * c.result);
  }
  Empty();
  ASSERT_EQ(D3D_AddRect2D(600, 400, 5.0f, 100, 100, 7, 0, 0, 8, 8, 0xFFFFFFFFu), 1);
  EXPECT_EQ(BoxOf(BucketQuads(7)[0]), (Box{600, 400, 700, 500}));
}

TEST_F(D3DRects2DTest, ARectangleJoinsABucketOfUpTo493VerticesWithoutAFlush) {
  VerticeCount[7] = 493;
  IndexCount[7] = 738;
  ASSERT_EQ(D3D_AddRect2D(10, 20, 5.0f, 30, 40, 7, 0, 0, 8, 8, 0xFFFFFFFFu), 1);
  EXPECT_EQ(VerticeCount[7], 497);
  EXPECT_EQ(IndexCount[7], 744);
  EXPECT_EQ(Vertice[7][493].sx, 10.0f);
  EXPECT_EQ(Vertice[7][495].sy, 60.0f);
  EXPECT_EQ(Index[7][738], 493);
  EXPECT_EQ(Index[7][743], 496);
  // A fuller bucket is flushed first, and never grows past its arrays.
  for (int i = 0; i < 3; ++i) D3D_AddRect2D(10, 20, 5.0f, 30, 40, 7, 0, 0, 8, 8, 0xFFFFFFFFu);
  EXPECT_LE(VerticeCount[7], D3DBucketVertexMax);
  EXPECT_LE(IndexCount[7], D3DBucketIndexMax);
}

TEST_F(D3DRects2DTest, TheWallpaperCoversTheGameViewWithSixTilesOfItsPages) {
  const Box full[6] = {{0, 0, 256, 256},   {256, 0, 512, 256},   {512, 0, 640, 256},
                       {0, 256, 256, 480}, {256, 256, 512, 480}, {512, 256, 640, 480}};
  // The right column is 128 texels wide, the lower row 224 high.
  const Box texels[6] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0.5f, 1}, {0, 0, 1, 0.875f}, {0, 0, 1, 0.875f},
                         {0, 0, 0.5f, 0.875f}};
  struct Case {
    s32 left, top, width, height;
  };
  for (const Case& c : {Case{0, 0, 640, 480}, Case{64, 48, 512, 384}}) {
    Empty();
    GameViewLeft = c.left;
    GameViewTop = c.top;
    GameViewWidth = c.width;
    GameViewHeight = c.height;
    D3D_DrawWallpaper();
    EXPECT_EQ(VerticesQueued(), 24);
    const float s = c.width / 640.0f;
    for (int t = 0; t < 6; ++t) {
      const std::vector<Quad> quads = BucketQuads(40 + t);
      ASSERT_EQ(quads.size(), 1u) << "tile " << t;
      const Box& f = full[t];
      Rects2DExpectNear(BoxOf(quads[0]),
                        {c.left + f.left * s, c.top + f.top * s, c.left + f.right * s, c.top + f.bottom * s},
                        "tile " + std::to_string(t) + " of a " + std::to_string(c.width) + " wide view");
      EXPECT_EQ(TexelsOf(quads[0]), texels[t]) << "tile " << t;
      EXPECT_EQ(quads[0][0].color, 0xFFE0E0E0u);
      EXPECT_FLOAT_EQ(quads[0][0].sz, 3000.0f / 8000.0f);
      EXPECT_FLOAT_EQ(quads[0][0].rhw, 1.0f / 3000.0f);
    }
  }
  // A tile whose page is not ready leaves its place empty.
  Empty();
  d3dappi.TextureStatus[42] = D3DTEXTURE_STATUS_LOADED;
  D3D_DrawWallpaper();
  EXPECT_EQ(VerticesQueued(), 20);
  EXPECT_EQ(VerticeCount[42], 0);
}

TEST_F(D3DRects2DTest, DividersSeparateTwoThreeAndFourViews) {
  struct Case {
    s32 views, sideBySide, width, height;
    std::vector<Box> want;
  };
  const std::vector<Case> cases = {
      {1, 1, 640, 480, {}},
      {2, 0, 640, 480, {{0, 238, 640, 241}}},
      {2, 1, 640, 480, {{318, 0, 321, 480}}},
      {3, 1, 640, 480, {{0, 238, 640, 241}, {318, 0, 321, 480}}},
      {4, 1, 640, 480, {{0, 238, 640, 241}, {318, 0, 321, 480}}},
      {4, 1, 320, 240, {{0, 119, 320, 120}, {159, 0, 160, 240}}},  // one pixel thinner at 320 x 240
  };
  for (const Case& c : cases) {
    Empty();
    ViewCount = c.views;
    SplitSideBySide = c.sideBySide;
    SWIDTH = c.width;
    SHEIGHT = c.height;
    ScreenCentreX = c.width / 2;
    ScreenCentreY = c.height / 2;
    D3D_DrawSplitScreenBorders();
    const std::vector<Quad> quads = BucketQuads(34);
    EXPECT_EQ(VerticesQueued(), static_cast<s32>(4 * c.want.size()));
    ASSERT_EQ(quads.size(), c.want.size()) << c.views << " views";
    for (std::size_t i = 0; i < quads.size(); ++i) {
      EXPECT_EQ(BoxOf(quads[i]), c.want[i]) << c.views << " views, side by side " << c.sideBySide;
      ExpectOverlayCorners(quads[i], 5.1f);
    }
  }
  Empty();
  d3dappi.TextureStatus[34] = D3DTEXTURE_STATUS_NULL;
  D3D_DrawSplitScreenBorders();
  EXPECT_EQ(VerticesQueued(), 0);
}

// The iris's scene through a device that records it. The quads it made are
// what the device was sent on the overlay page's texture and what its
// bucket still holds.
class D3DIrisWipeTest : public D3DRects2DTest {
 protected:
  void SetUp() override {
    D3DRects2DTest::SetUp();
    InitSinTables();  // the iris turns by the sine table
    d3dappi.TextureHandle[34] = 77;
    d3dappi.lpD3DDevice = &device_;
  }
  void TearDown() override {
    d3dappi.lpD3DDevice = nullptr;
    D3DRects2DTest::TearDown();
  }
  std::vector<Quad> Iris(s32 fadeLevel, s32 frame) {
    Empty();
    device_.draws.clear();
    FadeLevel = fadeLevel;
    FrameCount = frame;
    D3D_DrawIrisWipe();
    std::vector<Quad> quads;
    for (const RecordingDevice::Draw& d : device_.draws) {
      EXPECT_EQ(d.handle, 77u);
      for (std::size_t b = 0; b + 4 <= d.vertices.size(); b += 4) {
        quads.emplace_back(d.vertices.begin() + static_cast<std::ptrdiff_t>(b),
                           d.vertices.begin() + static_cast<std::ptrdiff_t>(b + 4));
      }
    }
    for (const Quad& q : BucketQuads(34)) quads.push_back(q);
    return quads;
  }
  bool SceneOpened() const {
    return device_.scenes > 0;
  }

  RecordingDevice device_;
};

TEST_F(D3DIrisWipeTest, WithoutTheOverlayPageThereIsNoSceneAtAll) {
  d3dappi.TextureStatus[34] = D3DTEXTURE_STATUS_LOADED;
  EXPECT_TRUE(Iris(-128, 0).empty());
  EXPECT_FALSE(SceneOpened());
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DIrisWipeTest, TheBandClosesOverTheViewAsTheFadeFalls) {
  // No fade: the hole (532 x 400 pixels across its half axes) holds the
  // whole view, so no segment of the band reaches into it.
  EXPECT_TRUE(Iris(0, 0).empty());
  EXPECT_TRUE(SceneOpened());

  // -128: the inner ring is scaled by 106 / 256; every segment shows. Its
  // corners 0 and 3 lie on the hole's edge, 1 and 2 beyond the view.
  std::vector<Quad> quads = Iris(-128, 0);
  ASSERT_EQ(quads.size(), 32u);
  const double halfW = 400.0 * 106 / 256 * 320 / 240, halfH = 400.0 * 106 / 256;
  for (const Quad& q : quads) {
    ExpectOverlayCorners(q, 1.1f);
    for (int k : {0, 3}) {
      const double ex = (q[k].sx - 320) / halfW, ey = (q[k].sy - 240) / halfH;
      EXPECT_NEAR(std::sqrt(ex * ex + ey * ey), 1.0, 0.02) << q[k].sx << ", " << q[k].sy;
    }
    for (int k : {1, 2}) {
      EXPECT_TRUE(q[k].sx < 0 || q[k].sx > 639 || q[k].sy < 0 || q[k].sy > 479) << q[k].sx << ", " << q[k].sy;
    }
  }
  // The first segment starts straight above the centre and turns a quarter
  // turn clockwise in 32 frames.
  EXPECT_NEAR(quads[0][0].sx, 320, 2);
  EXPECT_NEAR(quads[0][0].sy, 240 - halfH, 2);
  quads = Iris(-128, 32);
  ASSERT_EQ(quads.size(), 32u);
  EXPECT_NEAR(quads[0][0].sx, 320 + halfH, 2);
  EXPECT_NEAR(quads[0][0].sy, 240, 2);

  // From -219 down the hole has closed to the view's centre.
  for (s32 level : {-219, -256}) {
    quads = Iris(level, 5);
    ASSERT_EQ(quads.size(), 32u) << level;
    for (const Quad& q : quads) {
      EXPECT_EQ(q[0].sx, 320.0f);
      EXPECT_EQ(q[0].sy, 240.0f);
      EXPECT_EQ(q[3].sx, 320.0f);
      EXPECT_EQ(q[3].sy, 240.0f);
    }
  }
  // One step before, it is still open.
  quads = Iris(-218, 5);
  ASSERT_EQ(quads.size(), 32u);
  EXPECT_TRUE(std::any_of(quads.begin(), quads.end(), [](const Quad& q) { return q[0].sx != 320.0f; }));
}

}  // namespace
}  // namespace tarvex
