// The Direct3D emblem: the triangles it appends to the emblem page's bucket
// beside the records the software drawer makes for the same call (the same
// corners, texels and colours, plus the triangles seen edge-on), their depth
// and reciprocal depth with the bias, the overlay projection in any view, the
// bucket's flush, and nothing at all on a page that is not ready.
#include "d3d/emblem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "d3d/flat_draw_fixture.h"
#include "display/draw_buckets.h"
#include "softrender/emblem.h"

namespace tarvex {
namespace {

constexpr s32 kD3DEmblemPage = 20;

// One triangle as both drawers give it: per corner the screen position, the
// map texel and the number of the row-0 vertex whose colour it carries (-1
// for row 1).
struct EmblemTri {
  std::array<std::array<s32, 5>, 3> corner;
  bool operator==(const EmblemTri&) const = default;
  auto operator<=>(const EmblemTri&) const = default;
};

class D3DEmblemTest : public flat_draw_test::FlatDrawTest {
 protected:
  void SetUp() override {
    FlatDrawTest::SetUp();
    saved_.KeepAll(GameViewScaleX, GameViewScaleY, ViewRadiusScale, EmblemColours, EmblemColoursD3D, RenderMode,
                   DrawList, DrawPolyMax, DrawPolyCount, DrawBucketBase, DrawBuckets, DrawDistance);
    ScreenCentreX = 320;
    ScreenCentreY = 240;
    GameViewScaleX = 512;
    GameViewScaleY = 512;
    TPageRole[TPSLOT_EMBLEM] = kD3DEmblemPage;
    DrawDistance = 1023;
    // Colours that name their vertex in both forms.
    for (int i = 0; i < EmblemRow0Vertices; ++i) {
      EmblemColours[i][0] = i * 3;
      EmblemColours[i][1] = i * 3 + 1;
      EmblemColours[i][2] = i * 3 + 2;
      EmblemColoursD3D[i][0] = 128 + (i & 127);
      EmblemColoursD3D[i][1] = 128 + (i >> 7);
      EmblemColoursD3D[i][2] = 255;
    }
  }
  void TearDown() override {
    saved_.Restore();
    FlatDrawTest::TearDown();
  }

  // The triangles in the emblem page's bucket.
  static std::vector<EmblemTri> BucketTriangles() {
    std::vector<EmblemTri> out;
    EXPECT_EQ(IndexCount[kD3DEmblemPage], VerticeCount[kD3DEmblemPage]);
    for (s32 b = 0; b + 3 <= VerticeCount[kD3DEmblemPage]; b += 3) {
      EmblemTri t{};
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Index[kD3DEmblemPage][b + k], b + k);
        const D3DTLVERTEX& v = Vertice[kD3DEmblemPage][b + k];
        s32 vertex = -1;
        if (v.color != 0xFFE0E0E0u) {
          EXPECT_EQ(v.color >> 24, 0xFFu);
          EXPECT_EQ(v.color & 0xFF, 255u);
          vertex = static_cast<s32>((v.color >> 16 & 0xFF) - 128 + ((v.color >> 8 & 0xFF) - 128) * 128);
        }
        t.corner[k] = {static_cast<s32>(v.sx), static_cast<s32>(v.sy), static_cast<s32>(v.tu), static_cast<s32>(v.tv),
                       vertex};
      }
      out.push_back(t);
    }
    return out;
  }

  // The records the software drawer makes for the same call.
  std::vector<EmblemTri> SoftwareTriangles(s32 x, s32 y, s32 z, s32 a, s32 b, s32 c, s32 row, s32 bias) {
    pool_.assign(4096, DrawPoly{});
    DrawList = pool_.data();
    DrawPolyMax = static_cast<s32>(pool_.size());
    DrawPolyCount = 0;
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawBuckets = DrawBucketBase;
    PXL_DrawEmblem(x, y, z, a, b, c, row, bias);
    std::vector<EmblemTri> out;
    for (int bucket = 0; bucket < DrawBucketsPerView; ++bucket) {
      for (const DrawPoly* p = DrawBuckets[bucket]; p != nullptr; p = p->next) {
        EmblemTri t{};
        for (int k = 0; k < 3; ++k) {
          const DrawVertex& d = p->corner[k];
          t.corner[k] = {d.x, d.y, d.u >> 16, d.v >> 16, row == 0 ? d.r / 3 : -1};
        }
        out.push_back(t);
      }
    }
    return out;
  }

  static bool EdgeOn(const EmblemTri& t) {
    const auto& c = t.corner;
    return (s64{c[0][1]} - c[1][1]) * (c[2][0] - c[1][0]) - (s64{c[2][1]} - c[1][1]) * (c[0][0] - c[1][0]) == 0;
  }

  testing::SavedGlobals saved_;
  std::vector<DrawPoly> pool_;
};

TEST_F(D3DEmblemTest, DrawsTheSoftwareDrawersTrianglesAndThoseSeenEdgeOn) {
  struct Case {
    s32 z, a, b, c, row;
  };
  const Case cases[] = {{1024, 300, 700, 1100, 0}, {1024, 300, 700, 1100, 1}, {960, 0, 0, 0, 0}, {300, 0, 1024, 0, 1}};
  bool sawEdgeOn = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " at " << c.z << " turned " << c.a << ", " << c.b
                                      << ", " << c.c);
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    D3D_DrawEmblem(0, 0, c.z, c.a, c.b, c.c, c.row, 0);
    std::vector<EmblemTri> d3d = BucketTriangles();
    EXPECT_EQ(VerticesQueued(), VerticeCount[kD3DEmblemPage]) << "only the emblem page";
    std::vector<EmblemTri> soft = SoftwareTriangles(0, 0, c.z, c.a, c.b, c.c, c.row, 0);
    ASSERT_FALSE(soft.empty());
    std::vector<EmblemTri> extra;
    std::sort(d3d.begin(), d3d.end());
    std::sort(soft.begin(), soft.end());
    std::set_difference(d3d.begin(), d3d.end(), soft.begin(), soft.end(), std::back_inserter(extra));
    EXPECT_EQ(d3d.size(), soft.size() + extra.size()) << "every software triangle is drawn";
    for (const EmblemTri& t : extra) EXPECT_TRUE(EdgeOn(t));
    sawEdgeOn = sawEdgeOn || !extra.empty();
    // Depth and reciprocal depth of the same corner agree.
    for (s32 k = 0; k < VerticeCount[kD3DEmblemPage]; ++k) {
      const D3DTLVERTEX& v = Vertice[kD3DEmblemPage][k];
      EXPECT_NEAR(v.sz * 8000.0f, 1.0f / v.rhw, 0.01f);
    }
  }
  EXPECT_TRUE(sawEdgeOn) << "no case showed an edge-on triangle";
}

TEST_F(D3DEmblemTest, TheBiasMovesTheDepthAndDropsTrianglesItTakesBehindTheEye) {
  D3D_DrawEmblem(0, 0, 3072, 0, 200, 0, 0, -2816);
  const s32 all = VerticeCount[kD3DEmblemPage];
  ASSERT_GT(all, 0);
  for (s32 k = 0; k < all; ++k) {
    const D3DTLVERTEX& v = Vertice[kD3DEmblemPage][k];
    const float depth = 1.0f / v.rhw;  // Z - 2816, Z within 300 of 3072
    EXPECT_GT(depth, 0.0f);
    EXPECT_LT(depth, 600.0f);
    EXPECT_NEAR(v.sz, depth / (8000.0f - 2816.0f), 1e-4f);
  }
  // The bias that takes the centre to the eye keeps only the far half.
  std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
  std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  D3D_DrawEmblem(0, 0, 3072, 0, 200, 0, 0, -3072);
  EXPECT_GT(VerticeCount[kD3DEmblemPage], 0);
  EXPECT_LT(VerticeCount[kD3DEmblemPage], all);
  std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
  std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  D3D_DrawEmblem(0, 0, 3072, 0, 200, 0, 0, -4000);
  EXPECT_EQ(VerticeCount[kD3DEmblemPage], 0);
}

TEST_F(D3DEmblemTest, CentresOnTheScreenInASplitViewAndPutsTheViewBack) {
  SetView(320, 240, 320, 240);
  ViewRadiusScale = 77;
  D3D_DrawEmblem(0, 0, 1024, 0, 0, 0, 0, 0);
  EXPECT_EQ(ViewCentreX, 480);
  EXPECT_EQ(ViewCentreY, 360);
  EXPECT_EQ(ViewScaleX, 256);
  EXPECT_EQ(ViewScaleY, 256);
  EXPECT_EQ(ViewRadiusScale, 77);
  // The star's centre, straight ahead, lies at the screen's centre and
  // samples the middle of the map.
  bool found = false;
  for (s32 k = 0; k < VerticeCount[kD3DEmblemPage]; ++k) {
    const D3DTLVERTEX& v = Vertice[kD3DEmblemPage][k];
    if (v.sx == 320.0f && v.sy == 240.0f) {
      found = true;
      EXPECT_EQ(v.tu, 64.0f);
      EXPECT_EQ(v.tv, 64.0f);
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(D3DEmblemTest, APageNotReadyOrOutsideTheBucketsDrawsNothing) {
  d3dappi.TextureStatus[kD3DEmblemPage] = D3DTEXTURE_STATUS_LOADED;
  D3D_DrawEmblem(0, 0, 1024, 0, 0, 0, 0, 0);
  EXPECT_EQ(VerticesQueued(), 0);
  d3dappi.TextureStatus[kD3DEmblemPage] = D3DTEXTURE_STATUS_READY;
  for (s32 page : {-1, 52, 200}) {
    TPageRole[TPSLOT_EMBLEM] = page;
    D3D_DrawEmblem(0, 0, 1024, 0, 0, 0, 0, 0);
    EXPECT_EQ(VerticesQueued(), 0) << page;
  }
  TPageRole[TPSLOT_EMBLEM] = kD3DEmblemPage;
  for (s32 row : {-1, 2}) {
    D3D_DrawEmblem(0, 0, 1024, 0, 0, 0, row, 0);
    EXPECT_EQ(VerticesQueued(), 0) << row;
  }
}

TEST_F(D3DEmblemTest, ABucketHoldingMoreThan496VerticesIsDrawnFirst) {
  for (s32 held : {496, 497}) {
    SCOPED_TRACE(held);
    flat_draw_test::RecordingDevice device;
    d3dappi.lpD3DDevice = &device;
    VerticeCount[kD3DEmblemPage] = held;
    IndexCount[kD3DEmblemPage] = held;
    D3D_DrawEmblem(0, 0, 1024, 0, 0, 0, 0, 0);
    d3dappi.lpD3DDevice = nullptr;
    ASSERT_FALSE(device.draws.empty());
    // 496 takes one more triangle before it is full.
    EXPECT_EQ(device.draws[0].vertices.size(), held == 496 ? 499u : 497u);
    for (const auto& draw : device.draws) EXPECT_LE(draw.vertices.size(), 499u);
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }
}

}  // namespace
}  // namespace tarvex
