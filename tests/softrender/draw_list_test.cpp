// The pool and the depth buckets: which bucket a polygon lands in, the
// translucency of the far bands, and the records that are dropped (past the
// draw distance, outside the bucket array, a full pool) without a write
// outside the pool or the heads.
#include <gtest/gtest.h>

#include "softrender/rects_2d.h"
#include "softrender/softrender_fixture.h"

namespace tarvex {
namespace {

using testing::SoftRenderTest;

class DrawListTest : public SoftRenderTest {
 protected:
  // What a 3D emitter does with one polygon of corner depths z0 and z2: the
  // bucket, the distance level, the link.
  static bool EmitPolygon(s32 z0, s32 z2, s32 bias) {
    DrawPoly* p = NextDrawPoly();
    if (p == nullptr) return false;
    p->corner[0] = testing::V(1, 1);
    p->corner[1] = testing::V(8, 1);
    p->corner[2] = testing::V(8, 8);
    const s32 bucket = PolygonBucket(z0, z2, bias);
    p->flags = DistanceLevel(bucket);
    p->tpage = 0;
    return LinkDepthPoly(bucket);
  }
};

TEST_F(DrawListTest, PolygonsLandInTheBucketOfTheirDepthAndFadeInTheFarBands) {
  struct Case {
    const char* name;
    s32 drawDistance;
    s32 z0, z2, bias;
    int bucket;  // -1: dropped
    int level;
  };
  // Draw distance 1023: bands 2, 4 and 6 are 962, 900 and 838; 255: 242,
  // 228 and 214.
  const Case cases[] = {
      {"near track polygon", 1023, 800, 800, 32, 132, 0},
      {"depths averaged over corners 0 and 2", 1023, 0, 1600, 0, 100, 0},
      {"band 6 itself is opaque", 1023, 838 * 8, 838 * 8, 0, 838, 0},
      {"past band 6", 1023, 839 * 8, 839 * 8, 0, 839, 3},
      {"past band 4", 1023, 901 * 8, 901 * 8, 0, 901, 2},
      {"past band 2", 1023, 963 * 8, 963 * 8, 0, 963, 1},
      {"the draw distance itself", 1023, 1023 * 8, 1023 * 8, 0, 1023, 1},
      {"one past the bucket array", 1023, 1024 * 8, 1024 * 8, 0, -1, 0},
      {"bias beyond the array", 1023, 1000 * 8, 1000 * 8, 48, -1, 0},
      {"short draw distance", 255, 255 * 8, 255 * 8, 0, 255, 1},
      {"past a short draw distance", 255, 240 * 8, 240 * 8, 16, -1, 0},
      {"short distance band 4", 255, 229 * 8, 229 * 8, 0, 229, 2},
      {"negative bias below bucket 0", 1023, 8, 8, -2, -1, 0},
      {"far depth that would overflow a 32-bit sum", 1023, 0x7FFFFFF0, 0x7FFFFFF0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawPolyCount = 0;
    SetDrawDistance(c.drawDistance);
    const bool linked = EmitPolygon(c.z0, c.z2, c.bias);
    EXPECT_EQ(linked, c.bucket >= 0);
    if (c.bucket < 0) {
      EXPECT_EQ(DrawPolyCount, 0);
      EXPECT_TRUE(FilledBuckets().empty());
    } else {
      EXPECT_EQ(DrawPolyCount, 1);
      ASSERT_EQ(FilledBuckets(), (std::vector<std::pair<int, int>>{{c.bucket, 1}}));
      EXPECT_EQ(PolyLevel(DrawBuckets[c.bucket]->flags), c.level);
    }
  }
}

TEST_F(DrawListTest, ADrawDistancePastTheArrayStillKeepsRecordsInsideIt) {
  DrawDistance = 2000;
  EXPECT_FALSE(EmitPolygon(1500 * 8, 1500 * 8, 0));
  EXPECT_FALSE(LinkDrawPoly(DrawBucketsPerView));
  EXPECT_FALSE(LinkDrawPoly(-1));
  EXPECT_TRUE(EmitPolygon(1023 * 8, 1023 * 8, 0));
  EXPECT_EQ(DrawPolyCount, 1);
}

TEST_F(DrawListTest, ACourseCrowdingOneBucketFillsThePoolAndNoMore) {
  // More objects at one depth than the pool holds: every record stays in the
  // pool, the chain of that bucket holds them all, nothing else is touched.
  UsePool(10240);
  int linked = 0;
  for (int i = 0; i < 10240 + 300; ++i) linked += EmitPolygon(4000, 4000, 32) ? 1 : 0;
  EXPECT_EQ(linked, 10240);
  EXPECT_EQ(DrawPolyCount, DrawPolyMax);
  const int bucket = PolygonBucket(4000, 4000, 32);
  ASSERT_EQ(FilledBuckets(), (std::vector<std::pair<int, int>>{{bucket, 10240}}));
  for (DrawPoly* p = DrawBuckets[bucket]; p != nullptr; p = p->next) ASSERT_TRUE(InPool(p));
  // The last record linked is the head: it is drawn first, the first one
  // linked ends on top.
  EXPECT_EQ(DrawBuckets[bucket], &DrawList[10239]);

  // The full pool takes no 2D rectangle either, and no bucket changes.
  DrawPoly* const head = DrawBuckets[5];
  PXL_AddRect2D(0, 0, 5, 64, 64, 0, 0, 0, 16, 16, 0);
  EXPECT_EQ(DrawPolyCount, DrawPolyMax);
  EXPECT_EQ(DrawBuckets[5], head);
  EXPECT_EQ(NextDrawPoly(), nullptr);
}

TEST_F(DrawListTest, WithoutAPoolNothingIsAdded) {
  DrawList = nullptr;
  EXPECT_EQ(NextDrawPoly(), nullptr);
  EXPECT_FALSE(LinkDrawPoly(3));
  PXL_AddRect2D(0, 0, 3, 64, 64, 0, 0, 0, 16, 16, 0);
  EXPECT_EQ(DrawPolyCount, 0);
  EXPECT_TRUE(FilledBuckets().empty());
}

TEST_F(DrawListTest, FacingTestFollowsTheMirrorAndTheTrackPolygonBits) {
  // On the screen (y down), 0-1-2 clockwise faces the viewer.
  DrawPoly facing{};
  facing.corner[0] = testing::V(0, 0);
  facing.corner[1] = testing::V(10, 0);
  facing.corner[2] = testing::V(10, 10);
  facing.corner[3] = testing::V(0, 10);
  DrawPoly away = facing;
  std::swap(away.corner[1], away.corner[3]);  // 0, 3, 2, 1: both halves turned away
  // A quad folded so that only its second half 0-2-3 faces the viewer.
  DrawPoly folded = away;
  folded.corner[3] = testing::V(-5, 20);

  struct Case {
    const char* name;
    const DrawPoly* poly;
    u16 trackFlags;
    s32 mirror;
    bool faces;
  };
  const Case cases[] = {
      {"facing", &facing, 0, 0, true},
      {"turned away", &away, 0, 0, false},
      {"turned away, mirrored camera", &away, 0, 1, true},
      {"facing, mirrored camera", &facing, 0, 1, false},
      {"two-sided", &away, TRACKPOLY_TWOSIDED, 0, true},
      {"second half faces, either-half quad", &folded, TRACKPOLY_EITHERHALF | POLY_QUAD, 0, true},
      {"second half faces, plain quad", &folded, POLY_QUAD, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MirrorMode = c.mirror;
    EXPECT_EQ(PolygonFacesViewer(*c.poly, c.trackFlags), c.faces);
  }
}

TEST_F(DrawListTest, CameraSpaceAndProjectionTruncateTowardZero) {
  // Half-scale axes: -7 world units left of the camera are -3 (not -4).
  s32 m[4][4] = {};
  m[0][0] = 2048;
  m[1][1] = 4096;
  m[2][2] = 4096;
  const s32 pos[3] = {10, 20, 30};
  const ViewSpacePoint p = ToCameraSpace(m, pos, 3, 15, 130);
  EXPECT_EQ(p.x, -3);
  EXPECT_EQ(p.y, -5);
  EXPECT_EQ(p.z, 100);
  ViewCentreX = 160;
  ViewCentreY = 120;
  ViewScaleX = 100;
  ViewScaleY = 100;
  EXPECT_EQ(ProjectColumn(-3, 7), 160 - 42);
  EXPECT_EQ(ProjectRow(-3, 7), 120 + 42);
}

}  // namespace
}  // namespace tarvex
