// The emblem: its two built-in meshes, the colours of row 0 in both
// renderers' forms, the records the software drawer makes (overlay
// projection, environment-map texels, flags, page, buckets, a full pool),
// and the drawn badge turning from frame to frame at 15 and 16 bits.
#include "softrender/emblem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/texture_pages.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "raster/draw_list_walk.h"
#include "raster/polygon_functions.h"
#include "softrender/softrender_fixture.h"
#include "support/saved_modes.h"

namespace tarvex {
namespace {

constexpr u8 kEmblemPage = 9;
constexpr s32 kMapCentre = 64 << 16;

// A 160 x 120 screen of its own, the overlay projection of a 160-pixel-wide
// game view centred on it, and the environment map in the emblem's page:
// texel (s, t) = t << 8 | s, so a lit-unchanged pixel names the texel drawn.
class EmblemTest : public testing::SoftRenderTest {
 protected:
  static constexpr int kScreenW = 160, kScreenH = 120;

  void SetUp() override {
    SoftRenderTest::SetUp();
    kept_.KeepAll(ScreenCentreX, ScreenCentreY, GameViewScaleX, GameViewScaleY, ViewRadiusScale, TPageRole, EmblemColours,
                  EmblemColoursD3D);
    RenderMode = RENDER_SOFT;
    TWIDTH = kScreenW;
    testing::SetView(0, 0, kScreenW - 1, kScreenH - 1);
    ScreenCentreX = kScreenW / 2;
    ScreenCentreY = kScreenH / 2;
    GameViewScaleX = kScreenW * 256 / 320;
    GameViewScaleY = kScreenH * 256 / 240;
    TPageRole[TPSLOT_EMBLEM] = kEmblemPage;
    map_ = testing::Page::Coordinates();
    TPageSlot[kEmblemPage] = map_.texels.data();
    // Channel 96 lights a texel unchanged.
    SetEmblemColours(96, 96, 96, 96, 96, 96);
  }
  void TearDown() override {
    kept_.Restore();
    SoftRenderTest::TearDown();
  }

  // The records linked, farthest bucket first, each with its bucket.
  static std::vector<std::pair<int, const DrawPoly*>> Records() {
    std::vector<std::pair<int, const DrawPoly*>> out;
    for (int b = DrawBucketsPerView - 1; b >= 0; --b) {
      for (const DrawPoly* p = DrawBuckets[b]; p != nullptr; p = p->next) out.emplace_back(b, p);
    }
    return out;
  }

  // Draws row 0 at (0, 0, z) turned by the three angles into a fresh screen
  // at `bpp` bits and returns the screen.
  std::vector<u16> DrawScreen(s32 bpp, s32 z, s32 a, s32 b, s32 c) {
    SetDepth(bpp);
    pRender = bpp == 16 ? &PolygonFunctions16 : &PolygonFunctions15;
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    UsePool(DrawPolyMax);
    std::vector<u16> screen(kScreenW * kScreenH, 0xFFFF);
    SurfacePtr = screen.data();
    PXL_DrawEmblem(0, 0, z, a, b, c, 0, 0);
    PXL_RenderDrawList(DrawDistance, 0);
    SurfacePtr = nullptr;
    return screen;
  }

 private:
  testing::Page map_;
  testing::SavedModes kept_;
};

// --- the meshes -------------------------------------------------------------

TEST_F(EmblemTest, MeshesHaveTheirSizesSoundIndicesAndUnitNormals) {
  const s32 sizes[EmblemRowCount][2] = {{EmblemRow0Vertices, EmblemRow0Triangles},
                                        {EmblemRow1Vertices, EmblemRow1Triangles}};
  for (int r = 0; r < EmblemRowCount; ++r) {
    SCOPED_TRACE(r);
    const EmblemRow& row = EmblemRows[r];
    ASSERT_EQ(row.vertexCount, sizes[r][0]);
    ASSERT_EQ(row.triangleCount, sizes[r][1]);
    std::vector<int> used(row.vertexCount, 0);
    for (s32 t = 0; t < row.triangleCount; ++t) {
      for (s32 v : row.triangles[t].v) {
        ASSERT_GE(v, 0);
        ASSERT_LT(v, row.vertexCount);
        ++used[v];
      }
    }
    for (s32 i = 0; i < row.vertexCount; ++i) {
      EXPECT_GT(used[i], 0) << "vertex " << i << " is in no triangle";
      const EmblemVertex& v = row.vertices[i];
      const double length = std::sqrt(double(v.nx) * v.nx + double(v.ny) * v.ny + double(v.nz) * v.nz);
      EXPECT_NEAR(length, 4096.0, 3.0) << i;
      // Small enough for the corner of the screen at the race's depth.
      EXPECT_LE(std::abs(v.x) + std::abs(v.y) + std::abs(v.z), 4000) << i;
    }
  }
}

TEST_F(EmblemTest, ThePlaceBadgeStaysAboveTheResultsPanelsWhicheverWayItTurns) {
  // The results screen draws row 1 centred at (0, 80) at depth 300 in the
  // 640 x 480 game view (scale 512), its choice panels from y 392 down. A
  // vertex L units from the centre reaches at most 80 - L below it and L
  // nearer the viewer.
  double longest = 0;
  const EmblemRow& row = EmblemRows[1];
  for (s32 i = 0; i < row.vertexCount; ++i) {
    const EmblemVertex& v = row.vertices[i];
    longest = std::max(longest, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z) / 8);
  }
  ASSERT_LT(longest, 300.0);
  const double lowest = 240 - (80 - longest) * 512 / (300 - longest);
  EXPECT_LT(lowest, 392.0) << "badge radius " << longest;
}

// --- colours ----------------------------------------------------------------

TEST_F(EmblemTest, ColoursSplitFacesFromRimForTheActiveRendererOnly) {
  struct Case {
    s32 renderMode;
    s32 face[3], rim[3];  // what the active table holds
  };
  const Case cases[] = {
      {RENDER_SOFT, {255 * 8192 + 4096, 4096, 4096}, {4096, 4096, 255 * 8192 + 4096}},
      {RENDER_D3D, {255, 128, 128}, {128, 128, 255}},
  };
  const EmblemRow& row = EmblemRows[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderMode);
    for (auto& v : EmblemColours) std::fill(std::begin(v), std::end(v), -1);
    for (auto& v : EmblemColoursD3D) std::fill(std::begin(v), std::end(v), -1);
    RenderMode = c.renderMode;
    SetEmblemColours(255, 0, 0, 0, 0, 255);
    const bool software = c.renderMode == RENDER_SOFT;
    auto& active = software ? EmblemColours : EmblemColoursD3D;
    auto& other = software ? EmblemColoursD3D : EmblemColours;
    int rims = 0, faces = 0;
    for (s32 i = 0; i < row.vertexCount; ++i) {
      const bool rim = std::abs(row.vertices[i].nz) <= 4000;
      (rim ? rims : faces)++;
      const s32* want = rim ? c.rim : c.face;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(active[i][k], want[k]) << i;
        EXPECT_EQ(other[i][k], -1) << i;
      }
    }
    EXPECT_GT(rims, 0);
    EXPECT_GT(faces, 0);
  }
}

// --- the software records ---------------------------------------------------

TEST_F(EmblemTest, CentresOnTheScreenWhateverViewIsCurrent) {
  // A split-screen view in the lower right, its own centre and scales.
  testing::SetView(80, 60, 159, 119);
  ViewCentreX = 120;
  ViewCentreY = 90;
  ViewScaleX = 64;
  ViewScaleY = 64;
  ViewRadiusScale = 77;
  PXL_DrawEmblem(0, 0, 1024, 0, 0, 0, 0, 0);
  EXPECT_EQ(ViewCentreX, 120);
  EXPECT_EQ(ViewCentreY, 90);
  EXPECT_EQ(ViewScaleX, 64);
  EXPECT_EQ(ViewScaleY, 64);
  EXPECT_EQ(ViewRadiusScale, 77);
  // The star's centre lies straight ahead: at the screen's centre, its
  // normal facing the viewer maps to the middle of the map.
  bool found = false;
  for (const auto& [bucket, p] : Records()) {
    for (int k = 0; k < 3; ++k) {
      const DrawVertex& c = p->corner[k];
      if (c.x == ScreenCentreX && c.y == ScreenCentreY) {
        found = true;
        EXPECT_EQ(c.u, kMapCentre);
        EXPECT_EQ(c.v, kMapCentre);
      }
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(EmblemTest, RowZeroIsLitByItsColoursAndRowOnePlain) {
  for (int i = 0; i < EmblemRow0Vertices; ++i) {
    for (int k = 0; k < 3; ++k) EmblemColours[i][k] = i * 3 + k;
  }
  for (s32 row : {0, 1}) {
    SCOPED_TRACE(row);
    UsePool(DrawPolyMax);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    PXL_DrawEmblem(0, 0, 1024, 300, 700, 1100, row, 0);
    const auto records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_LT(static_cast<s32>(records.size()), EmblemRows[row].triangleCount);  // the back is not drawn
    for (const auto& [bucket, p] : records) {
      EXPECT_EQ(p->tpage, kEmblemPage);
      EXPECT_EQ(p->flags, row == 0 ? POLY_GOURAUD : 0);
      for (int k = 0; k < 3; ++k) {
        const DrawVertex& c = p->corner[k];
        EXPECT_GE(c.u, 0);
        EXPECT_LE(c.u, 0x7FFFFF);
        EXPECT_GE(c.v, 0);
        EXPECT_LE(c.v, 0x7FFFFF);
        if (row == 0) {
          // The colours of one of row 0's vertices, by number.
          ASSERT_EQ(c.r % 3, 0);
          EXPECT_EQ(c.g, c.r + 1);
          EXPECT_EQ(c.b, c.r + 2);
          EXPECT_LT(c.r / 3, EmblemRow0Vertices);
        }
      }
    }
  }
}

TEST_F(EmblemTest, BucketsTakeTheBiasAndTheDrawDistance) {
  struct Case {
    const char* what;
    s32 z, bias, drawDistance;
    int lowest, highest;  // buckets the records lie in; -1: none drawn
  };
  // At depth 3072 the corners lie within 300 units of the centre: (z0 + z2)
  // >> 4 from 346 to 422.
  const Case cases[] = {
      {"the race's bias brings it in front", 3072, -352, 1023, 0, 70},
      {"a bias far below 0 piles it in bucket 0", 3072, -5000, 1023, 0, 0},
      {"beyond the draw distance it is dropped", 3072, 0, 300, -1, -1},
      {"without a bias it lies at its depth", 3072, 0, 1023, 346, 422},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UsePool(DrawPolyMax);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    SetDrawDistance(c.drawDistance);
    PXL_DrawEmblem(0, 0, c.z, 0, 200, 0, 0, c.bias);
    const auto records = Records();
    if (c.lowest < 0) {
      EXPECT_TRUE(records.empty());
      continue;
    }
    ASSERT_FALSE(records.empty());
    for (const auto& [bucket, p] : records) {
      EXPECT_GE(bucket, c.lowest);
      EXPECT_LE(bucket, c.highest);
    }
  }
  // Partly past the draw distance: only the nearer triangles.
  UsePool(DrawPolyMax);
  std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
  SetDrawDistance(380);
  PXL_DrawEmblem(0, 0, 3072, 0, 700, 0, 0, 0);
  const auto nearer = Records();
  EXPECT_FALSE(nearer.empty());
  for (const auto& [bucket, p] : nearer) EXPECT_LE(bucket, 380);
}

TEST_F(EmblemTest, NothingBehindTheEyeOffTheViewOrOfNoRow) {
  struct Case {
    const char* what;
    s32 x, z, row;
  };
  const Case cases[] = {
      {"behind the eye", 0, -2000, 0},
      {"the centre at the eye", 0, 0, 0},
      {"far off to the right", 100000, 1024, 0},
      {"row 2", 0, 1024, 2},
      {"row -1", 0, 1024, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UsePool(DrawPolyMax);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    PXL_DrawEmblem(c.x, 0, c.z, 0, 0, 0, c.row, 0);
    EXPECT_EQ(DrawPolyCount, 0);
  }
}

TEST_F(EmblemTest, AFullPoolEndsTheRow) {
  UsePool(5);
  PXL_DrawEmblem(0, 0, 1024, 0, 0, 0, 0, 0);
  EXPECT_EQ(DrawPolyCount, 5);
  EXPECT_EQ(Records().size(), 5u);
}

// --- the drawn emblem turning -----------------------------------------------

TEST_F(EmblemTest, TurnsFrameByFrameAtBothDepths) {
  // The coin's flat face: every corner shares its normal, so the whole face
  // shows one texel of the map. Facing the viewer it is the centre (64, 64);
  // turned by 256 about the upright axis the normal becomes (-1567, 0,
  // -3784): k = 4096 - 0x800000 / 2880 = 1184, u = 1184 x (-4093) / 4 +
  // 0x400000, texel 45.
  struct Case {
    s32 angleB;
    int pixelX, pixelY;  // a pixel of the face between two points of the star
    int s, t;
  };
  const Case cases[] = {{0, 94, 46, 64, 64}, {256, 92, 46, 45, 64}};
  for (s32 bpp : {16, 15}) {
    std::vector<std::vector<u16>> screens;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << bpp << " bits, angle " << c.angleB);
      const std::vector<u16> screen = DrawScreen(bpp, 1024, 0, c.angleB, 0);
      const u16 pixel = screen[c.pixelY * kScreenW + c.pixelX];
      EXPECT_EQ(pixel & 0xFF, c.s);
      EXPECT_EQ(pixel >> 8, c.t);
      // The emblem covers the centre of the screen and not its corners.
      EXPECT_EQ(screen[0], 0xFFFF);
      EXPECT_EQ(screen[kScreenW * kScreenH - 1], 0xFFFF);
      screens.push_back(screen);
    }
    EXPECT_NE(screens[0], screens[1]);
    // The same frame draws the same picture.
    EXPECT_EQ(DrawScreen(bpp, 1024, 0, 256, 0), screens[1]);
  }
}

}  // namespace
}  // namespace tarvex
