// The near-plane clipping emitters seen through the device trace: which
// triangles each case of corners behind the plane becomes (fanned from which
// corner, through which cut points), the cut point's projected position,
// depth, texel coordinates and colour, the depth fade of the kept corners,
// the lightning tint, and the back-face decision with the mirror and
// two-sided faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "d3d/frame_device.h"
#include "d3d/near_clip.h"
#include "platform/d3d.h"
#include "platform/d3d_trace.h"
#include "race/cameras/cameras.h"
#include "race/effects/weather.h"
#include "race/race_state.h"
#include "race/saved_globals.h"

namespace tarvex {
namespace {

using framedev::FrameDeviceTest;

// Marks the screen position of a corner behind the plane, which nothing may
// read.
constexpr s32 kNearClipUnprojected = -77777;
constexpr u16 kNearClipTwoSided = 0x0004;

class NearClipTest : public FrameDeviceTest {
 protected:
  void SetUp() override {
    FrameDeviceTest::SetUp();
    saved_.KeepAll(ViewCentreX, ViewCentreY, ViewScaleX, ViewScaleY, FarClipZf, MirrorMode, LightningFrames,
                   LightningLight);
    ViewCentreX = 320;
    ViewCentreY = 240;
    ViewScaleX = 256;
    ViewScaleY = 200;
    FarClipZf = 10.0f;
    MirrorMode = 0;
    LightningFrames = 0;
  }
  void TearDown() override {
    saved_.Restore();
    FrameDeviceTest::TearDown();
  }

  // A corner at camera (x, y, z), projected as the world pass does when it
  // lies in front of the plane.
  static TrackVertex At(s32 x, s32 y, s32 z, s32 r = 0, s32 g = 0, s32 b = 0) {
    TrackVertex v{};
    v.camX = x;
    v.camY = y;
    v.camZ = z;
    v.sx = z >= 1 ? 320 + x * 256 / z : kNearClipUnprojected;
    v.sy = z >= 1 ? 240 - y * 200 / z : kNearClipUnprojected;
    v.r = r;
    v.g = g;
    v.b = b;
    return v;
  }

  std::vector<D3DTraceEvent> Quad(TrackPolygon& polygon, std::vector<TrackVertex>& v) {
    return SceneDraws([&] { D3D_AddQuadClipped(&polygon, &v[0], &v[1], &v[2], &v[3]); });
  }
  std::vector<D3DTraceEvent> Triangle(TrackPolygon& polygon, std::vector<TrackVertex>& v) {
    return SceneDraws([&] { D3D_AddTriangleClipped(&polygon, &v[0], &v[1], &v[2]); });
  }

  testing::SavedGlobals saved_;
};

// Corner k's texel column; the sums of any two differ, so a cut point
// halfway along an edge names its edge.
constexpr s32 kNearClipColumn[4] = {0, 16, 64, 128};

// "k" for a converted face corner (camera z 2, rhw 0.5), "ij" for the point
// cut from edge i-j halfway (camera z 1, rhw 1).
std::string NearClipName(const D3DTLVERTEX& v) {
  if (v.rhw == 1.0f) {
    const s32 sum = static_cast<s32>(std::lround(v.tu * 512.0f));
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        if (kNearClipColumn[i] + kNearClipColumn[j] == sum) return std::to_string(i) + std::to_string(j);
      }
    }
    return "cut?";
  }
  const s32 column = static_cast<s32>(std::lround(v.tu * 255.0f));
  for (int k = 0; k < 4; ++k) {
    if (kNearClipColumn[k] == column) return std::to_string(k);
  }
  return "corner?";
}

// The triangles of a draw as "a b c|a b c...".
std::string NearClipTriangles(const D3DTraceEvent& draw) {
  std::string out;
  for (std::size_t i = 0; i < draw.indices.size(); ++i) {
    if (i > 0) out += i % 3 == 0 ? "|" : " ";
    out += NearClipName(draw.vertices[draw.indices[i]]);
  }
  return out;
}

TEST_F(NearClipTest, EachCaseOfCornersBehindBecomesItsFanOfTriangles) {
  struct Case {
    int corners;
    const char* behind;  // corners at camera z 0; the others at z 2
    const char* triangles;
  };
  const Case cases[] = {
      {4, "0", "2 01 1|2 03 01|2 3 03"},
      {4, "1", "3 12 2|3 01 12|3 0 01"},
      {4, "2", "0 23 3|0 12 23|0 1 12"},
      {4, "3", "1 03 0|1 23 03|1 2 23"},
      {4, "01", "12 2 3|12 3 03"},
      {4, "12", "23 3 0|23 0 01"},
      {4, "23", "03 0 1|03 1 12"},
      {4, "30", "01 1 2|01 2 23"},
      {4, "012", "23 3 03"},
      {4, "123", "03 0 01"},
      {4, "230", "01 1 12"},
      {4, "301", "12 2 23"},
      {4, "02", ""},
      {4, "13", ""},
      {4, "0123", ""},
      {3, "0", "01 1 2|01 2 02"},
      {3, "1", "12 2 0|12 0 01"},
      {3, "2", "02 0 1|02 1 12"},
      {3, "12", "02 0 01"},
      {3, "20", "01 1 12"},
      {3, "01", "12 2 02"},
      {3, "012", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.corners << " corners, behind " << c.behind);
    TrackPolygon polygon{};
    polygon.page = 14;
    polygon.flags = kNearClipTwoSided;
    std::vector<TrackVertex> v;
    for (int k = 0; k < c.corners; ++k) {
      const bool behind = std::string(c.behind).find(static_cast<char>('0' + k)) != std::string::npos;
      v.push_back(At(k, -k, behind ? 0 : 2));
      polygon.uv[k] = {kNearClipColumn[k] << 16, 0};
    }
    const std::vector<D3DTraceEvent> draws = c.corners == 4 ? Quad(polygon, v) : Triangle(polygon, v);
    if (std::string(c.triangles).empty()) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    std::vector<u16> sequence(draws[0].vertices.size());
    std::iota(sequence.begin(), sequence.end(), 0);
    EXPECT_EQ(draws[0].indices, sequence);
    EXPECT_EQ(NearClipTriangles(draws[0]), c.triangles);
    for (const D3DTLVERTEX& vertex : draws[0].vertices) EXPECT_NE(vertex.sx, kNearClipUnprojected);
  }
}

TEST_F(NearClipTest, CutPointsLieAtDepthOneWithInterpolatedTexelsAndColour) {
  // Corner 0 is behind; the cut on edge 0-1 lies halfway (z -1 to 3), the
  // one on edge 0-2 two ninths along (z -1 to 8). Corner 2 is at 0.8 of the
  // far clip, inside the fade.
  TrackPolygon polygon{};
  polygon.page = 30;
  polygon.flags = kNearClipTwoSided;
  polygon.uv[0] = {(64 << 16) + 0x8000, 0};
  polygon.uv[1] = {192 << 16, 255 << 16};
  polygon.uv[2] = {32 << 16, 16 << 16};
  std::vector<TrackVertex> v = {At(-2, 3, -1, 100 << 13, 0, 255 << 13),
                                At(4, -1, 3, 201 << 13, 255 << 13, 255 << 13),
                                At(0, 0, 8, 10 << 13, 20 << 13, 30 << 13)};
  const std::vector<D3DTraceEvent> draws = Triangle(polygon, v);
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 6u);
  const D3DTLVERTEX* out = draws[0].vertices.data();

  // The cut on edge 0-1: camera (1, 1, 1) projected through the view.
  const D3DTLVERTEX& a = out[0];
  EXPECT_FLOAT_EQ(a.sx, 576.0f);
  EXPECT_FLOAT_EQ(a.sy, 40.0f);
  EXPECT_FLOAT_EQ(a.sz, 0.1f);
  EXPECT_EQ(a.rhw, 1.0f);
  EXPECT_FLOAT_EQ(a.tu, 0.5009765625f);  // texel fractions are kept
  EXPECT_FLOAT_EQ(a.tv, 0.498046875f);
  EXPECT_EQ(a.color, 0xFF967FFFu);  // red 150.5, green 127.5 truncated
  EXPECT_EQ(a.specular, 0u);
  EXPECT_EQ(std::memcmp(&out[3], &a, sizeof a), 0);

  // Corner 1 as it stands, texels over 255.
  const D3DTLVERTEX& c1 = out[1];
  EXPECT_EQ(c1.sx, 661.0f);
  EXPECT_EQ(c1.sy, 306.0f);
  EXPECT_FLOAT_EQ(c1.sz, 0.3f);
  EXPECT_FLOAT_EQ(c1.rhw, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(c1.tu, 192.0f / 255.0f);
  EXPECT_FLOAT_EQ(c1.tv, 1.0f);
  EXPECT_EQ(c1.color, 0xFFC9FFFFu);

  // Corner 2 fades; the cut next to it keeps alpha 255.
  EXPECT_EQ(out[2].color, 127u << 24 | 10u << 16 | 20u << 8 | 30u);
  EXPECT_EQ(std::memcmp(&out[4], &out[2], sizeof out[2]), 0);
  const D3DTLVERTEX& b = out[5];
  EXPECT_EQ(b.color >> 24, 255u);
  EXPECT_EQ(b.rhw, 1.0f);
  EXPECT_FLOAT_EQ(b.sz, 0.1f);
  EXPECT_FLOAT_EQ(b.sx, 320.0f + 256.0f * (-2.0f + 2.0f / 9.0f * 2.0f));
}

TEST_F(NearClipTest, TheLightningTintReachesCornersAndCutPointsLimitedTo255) {
  TrackPolygon polygon{};
  polygon.page = 2;
  polygon.flags = kNearClipTwoSided;
  LightningLight[0] = (40 << 13) + 4096;
  LightningLight[1] = LightningLight[2] = 4096;
  struct Case {
    s32 flash;
    D3DCOLOR cut, corner;
  };
  // Red: 100 and 250 become 140.5 and (limited) just under 256; the cut
  // between them 198.25. Green: 0 and 10 become 0.5 and 10.5.
  const Case cases[] = {
      {0, 0xFFAF0500u, 0xFFFA0A00u},
      {2, 0xFFC60500u, 0xFFFF0A00u},
  };
  for (const Case& c : cases) {
    LightningFrames = c.flash;
    std::vector<TrackVertex> v = {At(0, 0, -1, 100 << 13, 0, 0), At(2, 0, 3, 250 << 13, 10 << 13, 0),
                                  At(2, 2, 3, 250 << 13, 10 << 13, 0)};
    const std::vector<D3DTraceEvent> draws = Triangle(polygon, v);
    ASSERT_EQ(draws.size(), 1u) << c.flash;
    EXPECT_EQ(draws[0].vertices[0].color, c.cut) << c.flash;
    EXPECT_EQ(draws[0].vertices[1].color, c.corner) << c.flash;
  }
}

// A clipped face at the crest of the emerald colour cycle: its own corners
// and the cut points between them show full red, not 0.
TEST_F(NearClipTest, ChannelsPastFullLightStayFullInCornersAndCutPoints) {
  TrackPolygon polygon{};
  polygon.page = 2;
  polygon.flags = kNearClipTwoSided;
  LightningFrames = 0;
  const s32 crest = (256 << 13) + 32;
  std::vector<TrackVertex> v = {At(0, 0, -1, crest, 0, 0), At(2, 0, 3, crest, 0, 0), At(2, 2, 3, crest, 0, 0)};
  const std::vector<D3DTraceEvent> draws = Triangle(polygon, v);
  ASSERT_EQ(draws.size(), 1u);
  for (const D3DTLVERTEX& vertex : draws[0].vertices) EXPECT_EQ(vertex.color & 0x00FFFFFFu, 0x00FF0000u);
}

TEST_F(NearClipTest, FacesLookingAwayAreDroppedAndTheMirrorSwapsThem) {
  // A floor below the camera reaching behind it, wound towards the camera
  // (or away, reversed); an edge-on face has a zero cross product.
  const std::vector<TrackVertex> floorQuad = {At(2, -1, 0), At(-2, -1, 2), At(-2, -1, 6), At(2, -1, 6)};
  const std::vector<TrackVertex> edgeOn = {At(0, 1, 0), At(0, 1, 4), At(0, -1, 4), At(0, -1, 2)};
  auto reversed = [](std::vector<TrackVertex> v) {
    std::reverse(v.begin() + 1, v.end());
    return v;
  };
  struct Case {
    const char* name;
    std::vector<TrackVertex> corners;
    bool twoSided;
    s32 mirror;
    bool drawn;
  };
  const Case cases[] = {
      {"quad facing", floorQuad, false, 0, true},
      {"quad away", reversed(floorQuad), false, 0, false},
      {"quad facing, mirrored", floorQuad, false, 1, false},
      {"quad away, mirrored", reversed(floorQuad), false, 1, true},
      {"two-sided quad away", reversed(floorQuad), true, 0, true},
      {"two-sided quad facing, mirrored", floorQuad, true, 1, true},
      {"edge-on quad", edgeOn, false, 0, true},
      {"edge-on quad, mirrored", edgeOn, false, 1, true},
      {"triangle facing", {floorQuad[0], floorQuad[1], floorQuad[2]}, false, 0, true},
      {"triangle away", {floorQuad[0], floorQuad[2], floorQuad[1]}, false, 0, false},
      {"triangle facing, mirrored", {floorQuad[0], floorQuad[1], floorQuad[2]}, false, 1, false},
      {"triangle away, mirrored", {floorQuad[0], floorQuad[2], floorQuad[1]}, false, 1, true},
      {"two-sided triangle away", {floorQuad[0], floorQuad[2], floorQuad[1]}, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackPolygon polygon{};
    polygon.page = 51;
    polygon.flags = c.twoSided ? kNearClipTwoSided : 0;
    MirrorMode = c.mirror;
    std::vector<TrackVertex> v = c.corners;
    const std::vector<D3DTraceEvent> draws = v.size() == 4 ? Quad(polygon, v) : Triangle(polygon, v);
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      EXPECT_EQ(draws[0].indices.size(), v.size() == 4 ? 9u : 6u);
    }
  }
}

TEST_F(NearClipTest, APagePastTheBucketsDrawsNothing) {
  TrackPolygon polygon{};
  polygon.page = D3DBucketCount;
  polygon.flags = kNearClipTwoSided;
  std::vector<TrackVertex> v = {At(2, -1, 0), At(-2, -1, 2), At(-2, -1, 6), At(2, -1, 6)};
  EXPECT_TRUE(Quad(polygon, v).empty());
  EXPECT_TRUE(Triangle(polygon, v).empty());
  for (s32 p = 0; p < D3DBucketCount; ++p) EXPECT_EQ(VerticeCount[p], 0) << p;
}

}  // namespace
}  // namespace tarvex
