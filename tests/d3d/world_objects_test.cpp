// The Direct3D pass over the track objects on hand-built courses under a
// camera at the origin looking down +z in a 640 x 480 view: the vertices it
// packs into the page buckets (screen position, depth, reciprocal depth,
// depth fade, colour, texels), the sphere cull, the faces it drops, hands to
// the near-plane cutters or keeps (far clip, facing, mirror, two-sided and
// folded quads, off the view), the bucket flushes, moving objects, the
// emerald course's colours, the rings, and the guards on the course's counts,
// ranges, pages and texels.
#include "d3d/world_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "assets/track.h"
#include "d3d/flat_draw_fixture.h"
#include "d3d/frame_device.h"
#include "display/draw_buckets.h"
#include "race/effects/weather.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "support/test_course.h"

namespace tarvex {
namespace {

constexpr u8 kWorldObjPage = 5;
constexpr u8 kWorldObjOtherPage = 6;
constexpr s32 kWorldObjEffectsPage = 32;  // the fixture's effects page: rings
constexpr s32 kWorldObjLight = 200 << 13;

using WorldObjPoint = testing::CoursePoint;

// The course builder over either kind of device: the flat-draw fixture's
// (none, or one that records the draws) or the stand-in's with its trace.
template <class Device>
class D3DWorldObjectsFixture : public Device {
 protected:
  void SetUp() override {
    Device::SetUp();
    saved_.KeepAll(VisObj, TrackVertices, TrackPolygons, TrackPoints, VisObjCount, ObjectsDrawnCount,
                   DrawDistance, MirrorMode, Course, GameMode, CyclePhase, LightningFrames, LightningRGB,
                   ViewClipLeft, ViewClipRight, ViewClipTop, ViewClipBottom, ViewScaleX, ViewScaleY, ViewCentreX,
                   ViewCentreY, CameraMatrix, CameraPos, FarClipZ, FarClipZf, TexCoordTable, TPageRole);
    InitSinTables();
    // A full 640 x 480 view, the camera at the origin looking down +z,
    // every page ready, texel i at coordinate i, rings on page 32.
    ViewClipLeft = 0, ViewClipTop = 0, ViewClipRight = 639, ViewClipBottom = 479;
    ViewScaleX = ViewScaleY = 512;
    ViewCentreX = 320, ViewCentreY = 240;
    for (auto& row : CameraMatrix) std::fill(std::begin(row), std::end(row), 0);
    for (int i = 0; i < 3; ++i) CameraMatrix[i][i] = 4096;
    std::fill(std::begin(CameraPos), std::end(CameraPos), 0);
    std::fill(std::begin(d3dappi.TextureStatus), std::end(d3dappi.TextureStatus), D3DTEXTURE_STATUS_READY);
    for (int i = 0; i < 256; ++i) TexCoordTable[i] = static_cast<float>(i);
    TPageRole[TPSLOT_EFFECTS] = kWorldObjEffectsPage;
    Reset();
  }
  void TearDown() override {
    saved_.Restore();
    Device::TearDown();
  }

  // An empty course, empty buckets and counts.
  void Reset() {
    course_.Reset();
    ObjectsDrawnCount = 0;
    DrawDistance = 1000;
    FarClipZ = 8000;
    FarClipZf = 8000.0f;
    MirrorMode = 0;
    Course = 1;
    GameMode = 0;
    LightningFrames = 0;
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }

  TrackObject& AddObject(s16 type, WorldObjPoint centre, s16 radius = 5000) {
    return course_.AddObject(type, centre, radius);
  }

  // A face of the last object (a quad with four corners), on new vertices
  // at the given stored positions; corner k samples texel (10 + k, 20 + k).
  TrackPolygon& AddFace(const std::vector<WorldObjPoint>& corners, u16 flags = 0, u8 page = kWorldObjPage) {
    TrackPolygon& p = course_.AddPolygon(corners, flags, page, kWorldObjLight);
    for (int k = 0; k < 4; ++k) p.uv[k] = {(10 + k) << 16 | 0x8000, (20 + k) << 16};
    p.texAnim = -1;
    return p;
  }

  void AddRing(WorldObjPoint at, s32 respawnTimer = 0) { course_.AddRing(at, respawnTimer); }

  // A 200-unit square facing the camera at depth z (clockwise on the screen).
  static std::vector<WorldObjPoint> Square(s32 z, s32 x = 0, s32 y = 0) {
    return {{x - 100, y + 100, z}, {x + 100, y + 100, z}, {x + 100, y - 100, z}, {x - 100, y - 100, z}};
  }
  static std::vector<WorldObjPoint> Reversed(std::vector<WorldObjPoint> c) {
    std::reverse(c.begin(), c.end());
    return c;
  }

  // The screen position the view gives a camera-space point.
  static float ScreenX(s32 x, s32 z) { return static_cast<float>(320 + x * 512 / z); }
  static float ScreenY(s32 y, s32 z) { return static_cast<float>(240 - y * 512 / z); }

  testing::SavedGlobals saved_;
  testing::TestCourse course_;
};

using D3DWorldObjectsTest = D3DWorldObjectsFixture<flat_draw_test::FlatDrawTest>;
using D3DWorldObjectsTraceTest = D3DWorldObjectsFixture<framedev::FrameDeviceTest>;

TEST_F(D3DWorldObjectsTest, FacesArePackedCornerByCornerIntoTheirPagesBuckets) {
  AddObject(0, {0, 0, 1000});
  const std::vector<WorldObjPoint> square = Square(1000);
  TrackPolygon& quad = AddFace(square);
  for (int k = 0; k < 4; ++k) TrackVertices[quad.vertex[k]].r = (10 + k) << 13;
  AddFace({{-100, 100, 2000}, {100, 100, 2000}, {0, -100, 2000}}, 0, kWorldObjOtherPage);
  AddFace(Square(1000, 300));
  D3D_DrawWorldObjects();

  EXPECT_EQ(ObjectsDrawnCount, 1);
  ASSERT_EQ(VerticeCount[kWorldObjPage], 8);
  ASSERT_EQ(IndexCount[kWorldObjPage], 12);
  const u16 quadIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  EXPECT_TRUE(std::equal(quadIndices, quadIndices + 12, Index[kWorldObjPage]));
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const D3DTLVERTEX& v = Vertice[kWorldObjPage][k];
    EXPECT_EQ(v.sx, ScreenX(square[k].x, 1000));
    EXPECT_EQ(v.sy, ScreenY(square[k].y, 1000));
    EXPECT_EQ(v.sz, 1000.0f / 8000.0f);
    EXPECT_EQ(v.rhw, 1.0f / 1000.0f);
    EXPECT_EQ(v.color, 0xFF000000u | static_cast<u32>(10 + k) << 16 | 200u << 8 | 200u);
    // The whole texel of the 16.16 coordinate.
    EXPECT_EQ(v.tu, static_cast<float>(10 + k));
    EXPECT_EQ(v.tv, static_cast<float>(20 + k));
    // The vertex keeps its camera-space and screen positions.
    const TrackVertex& t = TrackVertices[quad.vertex[k]];
    EXPECT_EQ(t.camX, square[k].x);
    EXPECT_EQ(t.camY, square[k].y);
    EXPECT_EQ(t.camZ, 1000);
    EXPECT_EQ(static_cast<float>(t.sx), v.sx);
    EXPECT_EQ(static_cast<float>(t.sy), v.sy);
  }
  EXPECT_EQ(Vertice[kWorldObjPage][4].sx, ScreenX(200, 1000));
  ASSERT_EQ(VerticeCount[kWorldObjOtherPage], 3);
  ASSERT_EQ(IndexCount[kWorldObjOtherPage], 3);
  const u16 triangleIndices[3] = {0, 1, 2};
  EXPECT_TRUE(std::equal(triangleIndices, triangleIndices + 3, Index[kWorldObjOtherPage]));
  EXPECT_EQ(Vertice[kWorldObjOtherPage][2].sy, ScreenY(-100, 2000));
  EXPECT_EQ(Vertice[kWorldObjOtherPage][2].rhw, 1.0f / 2000.0f);
}

TEST_F(D3DWorldObjectsTest, CornersFadeOutBetweenSeventyAndNinetyPercentOfTheFarClipAndTakeTheFlash) {
  DrawDistance = 1250;
  FarClipZ = 10000;
  FarClipZf = 10000.0f;
  AddObject(1, {0, 0, 8000});
  AddFace({{-1000, 1000, 7000}, {1000, 1000, 7001}, {0, -1000, 9000}});
  AddFace({{-1000, 1000, 8000}, {1000, 1000, 8000}, {0, -1000, 8000}});
  D3D_DrawWorldObjects();
  ASSERT_EQ(VerticeCount[kWorldObjPage], 6);
  const u32 alphas[6] = {255, 254, 0, 127, 127, 127};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Vertice[kWorldObjPage][k].color >> 24, alphas[k]) << k;

  // The lightning adds its colour to each channel, limited to 255.
  Reset();
  LightningFrames = 3;
  LightningRGB[0] = 40;
  LightningRGB[1] = 80;
  LightningRGB[2] = 10;
  AddObject(1, {0, 0, 1000});
  AddFace(Square(1000));
  D3D_DrawWorldObjects();
  ASSERT_EQ(VerticeCount[kWorldObjPage], 4);
  EXPECT_EQ(Vertice[kWorldObjPage][0].color, 0xFF000000u | 240u << 16 | 255u << 8 | 210u);
}

TEST_F(D3DWorldObjectsTest, TheBoundingSphereRejectsObjectsBeyondTheFarLimitBehindTheEyeOrOffTheView) {
  struct Case {
    const char* what;
    WorldObjPoint centre;
    s16 radius;
    bool drawn;
  };
  // Radius 300 at depth 1000 is 153 pixels on the screen.
  const Case cases[] = {
      {"in front", {0, 0, 1000}, 300, true},
      {"its near edge at the far limit", {0, 0, 8307}, 300, true},
      {"its near edge past the far limit", {0, 0, 8308}, 300, false},
      {"behind the eye, touching it", {0, 0, -300}, 300, true},
      {"wholly behind the eye", {0, 0, -301}, 300, false},
      {"off to the right", {2000, 0, 1000}, 300, false},
      {"off to the left", {-2000, 0, 1000}, 300, false},
      {"above", {0, 2000, 1000}, 300, false},
      {"below", {0, -2000, 1000}, 300, false},
      // The screen radius comes from the horizontal scale in both axes: with
      // a vertical scale of 256 this centre lies 118 pixels above the view,
      // less than 153.
      {"above by less than the horizontal radius", {0, 1400, 1000}, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    ViewScaleY = 256;
    AddObject(0, c.centre, c.radius);
    AddFace(Square(1000));
    AddRing({0, 0, 1000});
    D3D_DrawWorldObjects();
    EXPECT_EQ(ObjectsDrawnCount, c.drawn ? 1 : 0);
    EXPECT_EQ(VerticeCount[kWorldObjPage], c.drawn ? 4 : 0);
    // A culled section's rings are not drawn either.
    EXPECT_EQ(VerticeCount[kWorldObjEffectsPage], c.drawn ? 4 : 0);
  }
}

TEST_F(D3DWorldObjectsTest, RingsStandOnSectionsHiddenOrDrawnButNotInTimeAttack) {
  struct Case {
    const char* what;
    s16 type, radius;
    s32 gameMode;
    s32 faceVertices, rings;
  };
  const Case cases[] = {
      {"a section", 0, 5000, 0, 4, 2},
      {"a hidden section: its rings only", 0, -1, 0, 0, 2},
      {"a section in time attack", 0, 5000, 2, 4, 0},
      {"scenery never has rings", 1, 5000, 0, 4, 0},
      {"a moving object never has rings", 2, 5000, 0, 4, 0},
      {"hidden scenery: nothing", 1, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    GameMode = c.gameMode;
    AddObject(c.type, {0, 0, 1000}, c.radius);
    AddFace(c.type == 2 ? Square(0) : Square(1000));
    AddRing({-200, 0, 1000});
    AddRing({0, 0, 1000}, 30);  // taken: not there until it respawns
    AddRing({200, 0, 1000});
    D3D_DrawWorldObjects();
    EXPECT_EQ(VerticeCount[kWorldObjPage], c.faceVertices);
    EXPECT_EQ(VerticeCount[kWorldObjEffectsPage], 4 * c.rings);
    EXPECT_EQ(ObjectsDrawnCount, c.radius == -1 ? 0 : 1);
  }
}

TEST_F(D3DWorldObjectsTest, FacesBeyondTheFarClipOrBehindTheEyeAreDroppedAndThoseCrossingItAreCut) {
  struct Case {
    const char* what;
    std::vector<WorldObjPoint> corners;
    s32 vertices;  // appended to the face's bucket
    bool cut;      // cut at the near plane: the cut points lie at depth 1
  };
  const Case cases[] = {
      {"a quad at the far clip", Square(8000), 4, false},
      {"a quad with one corner past it", {{-100, 100, 8000}, {100, 100, 8001}, {100, -100, 8000}, {-100, -100, 8000}}, 0, false},
      {"a quad with only its last corner past it", {{-100, 100, 8000}, {100, 100, 8000}, {100, -100, 8000}, {-100, -100, 8001}}, 0, false},
      {"a triangle with a corner past it", {{-100, 100, 8000}, {100, 100, 8000}, {0, -100, 8001}}, 0, false},
      {"a quad wholly behind the eye", Square(0), 0, false},
      {"a triangle wholly behind the eye", {{-100, 100, 0}, {100, 100, -5}, {0, -100, 0}}, 0, false},
      // One corner behind: a pentagon in three triangles.
      {"a quad crossing the near plane", {{-100, 100, 0}, {100, 100, 100}, {100, -100, 100}, {-100, -100, 100}}, 9, true},
      // One corner behind: a quad in two triangles.
      {"a triangle crossing the near plane", {{-100, 100, 0}, {100, 100, 100}, {0, -100, 100}}, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    AddObject(1, {0, 0, 1000});
    TrackPolygon& p = AddFace(c.corners);
    // Stale screen positions of the corners behind the eye that would make
    // the face look away: the cutters decide its facing, not the pass.
    for (u16 index : p.vertex) {
      TrackVertices[index].sx = 10000 - 100 * index;
      TrackVertices[index].sy = 10000 + 37 * index * index;
    }
    D3D_DrawWorldObjects();
    ASSERT_EQ(VerticeCount[kWorldObjPage], c.vertices);
    bool anyCut = false;
    for (s32 k = 0; k < c.vertices; ++k) anyCut = anyCut || Vertice[kWorldObjPage][k].rhw == 1.0f;
    EXPECT_EQ(anyCut, c.cut);
  }
}

TEST_F(D3DWorldObjectsTest, BackFacesAreDroppedUnlessTwoSidedFoldedOrMirrored) {
  // A quad whose first half looks away and whose second half looks at the
  // camera: corners 1 and 3 on the same side of the diagonal 0-2.
  const std::vector<WorldObjPoint> folded = {{-100, 100, 1000}, {-50, -100, 1000}, {100, -100, 1000}, {-100, -100, 1000}};
  const std::vector<WorldObjPoint> edgeOn = {{-100, 0, 1000}, {0, 0, 1000}, {100, 0, 1000}};
  struct Case {
    const char* what;
    std::vector<WorldObjPoint> corners;
    u16 flags;
    s32 mirror;
    bool drawn;
  };
  const Case cases[] = {
      {"facing", Square(1000), 0, 0, true},
      {"looking away", Reversed(Square(1000)), 0, 0, false},
      {"looking away, two-sided", Reversed(Square(1000)), TRACKPOLY_TWOSIDED, 0, true},
      {"facing, mirrored", Square(1000), 0, 1, false},
      {"looking away, mirrored", Reversed(Square(1000)), 0, 1, true},
      {"facing, two-sided, mirrored", Square(1000), TRACKPOLY_TWOSIDED, 1, true},
      {"a folded quad whose second half faces", folded, TRACKPOLY_EITHERHALF, 0, true},
      {"the same quad not folded", folded, 0, 0, false},
      {"the folded quad mirrored: its first half faces", folded, 0, 1, true},
      {"a triangle seen edge-on", edgeOn, 0, 0, true},
      {"a triangle seen edge-on, mirrored", edgeOn, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    MirrorMode = c.mirror;
    AddObject(1, {0, 0, 1000});
    AddFace(c.corners, c.flags);
    D3D_DrawWorldObjects();
    EXPECT_EQ(VerticeCount[kWorldObjPage], c.drawn ? static_cast<s32>(c.corners.size()) : 0);
  }
}

TEST_F(D3DWorldObjectsTest, AFaceIsOffTheViewOnlyWhenAllItsCornersLieBeyondOneEdge) {
  struct Case {
    const char* what;
    std::vector<WorldObjPoint> corners;
    bool drawn;
  };
  const Case cases[] = {
      {"left of the view over its whole height", {{-900, 2000, 1000}, {-700, 2000, 1000}, {-700, -2000, 1000}, {-900, -2000, 1000}}, false},
      {"right of the view", Square(1000, 900), false},
      {"above the view", Square(1000, 0, 700), false},
      {"below the view", Square(1000, 0, -700), false},
      {"across the left edge", Square(1000, -600), true},
      {"covering the view, corners on all sides", {{-2000, 2000, 1000}, {2000, 2000, 1000}, {2000, -2000, 1000}, {-2000, -2000, 1000}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    AddObject(1, {0, 0, 1000});
    AddFace(c.corners);
    D3D_DrawWorldObjects();
    EXPECT_EQ(VerticeCount[kWorldObjPage], c.drawn ? 4 : 0);
  }
}

TEST_F(D3DWorldObjectsTest, AFullBucketIsDrawnBeforeTheFaceThatWouldOverfillIt) {
  struct Case {
    s32 held;
    bool quad;
    bool flushed;
  };
  const Case cases[] = {{494, true, true}, {494, false, false}, {497, true, true}, {497, false, true}, {493, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.held << (c.quad ? " + quad" : " + triangle"));
    Reset();
    flat_draw_test::RecordingDevice device;
    d3dappi.lpD3DDevice = &device;
    VerticeCount[kWorldObjPage] = c.held;
    IndexCount[kWorldObjPage] = c.held / 4 * 6;
    AddObject(1, {0, 0, 1000});
    AddFace(c.quad ? Square(1000) : std::vector<WorldObjPoint>{{-100, 100, 1000}, {100, 100, 1000}, {0, -100, 1000}});
    D3D_DrawWorldObjects();
    d3dappi.lpD3DDevice = nullptr;
    const s32 corners = c.quad ? 4 : 3;
    ASSERT_EQ(device.draws.size(), c.flushed ? 1u : 0u);
    if (c.flushed) {
      EXPECT_EQ(device.draws[0].vertices.size(), static_cast<std::size_t>(c.held));
    }
    const s32 base = c.flushed ? 0 : c.held;
    ASSERT_EQ(VerticeCount[kWorldObjPage], base + corners);
    EXPECT_EQ(Index[kWorldObjPage][IndexCount[kWorldObjPage] - 1], base + corners - 1);
    EXPECT_EQ(Vertice[kWorldObjPage][base].sx, ScreenX(-100, 1000));
  }
}

TEST_F(D3DWorldObjectsTest, MovingObjectsAreTurnedAboutTheirPivotBeforeTheCamera) {
  // A quarter turn about the upright axis takes +x to -z.
  TrackObject& o = AddObject(2, {500, 0, 3000});
  o.rotY = 1024;
  TrackPolygon& p = AddFace({{100, 100, 0}, {100, 0, 0}, {100, -100, 0}}, TRACKPOLY_TWOSIDED);
  // Any turn: the world position is pivot + Ry . Rz . Rx . v, to within the
  // table's rounding.
  TrackObject& turned = AddObject(2, {-400, 200, 2500});
  turned.rotX = 300;
  turned.rotY = 700;
  turned.rotZ = 1100;
  TrackPolygon& q = AddFace({{600, 300, -400}, {-500, 200, 100}, {50, -700, 300}}, TRACKPOLY_TWOSIDED);
  D3D_DrawWorldObjects();

  const s32 want[3][3] = {{500, 100, 2900}, {500, 0, 2900}, {500, -100, 2900}};
  for (int k = 0; k < 3; ++k) {
    const TrackVertex& v = TrackVertices[p.vertex[k]];
    EXPECT_EQ(v.camX, want[k][0]) << k;
    EXPECT_EQ(v.camY, want[k][1]) << k;
    EXPECT_EQ(v.camZ, want[k][2]) << k;
    EXPECT_EQ(v.x, 100) << "the stored position is kept";
  }
  auto angle = [](s32 a) { return a * 2.0 * 3.14159265358979323846 / 4096.0; };
  const double ax = angle(300), ay = angle(700), az = angle(1100);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const TrackVertex& v = TrackVertices[q.vertex[k]];
    double p0[3] = {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
    // Rx, then Rz, then Ry.
    const double x1[3] = {p0[0], std::cos(ax) * p0[1] - std::sin(ax) * p0[2], std::sin(ax) * p0[1] + std::cos(ax) * p0[2]};
    const double x2[3] = {std::cos(az) * x1[0] - std::sin(az) * x1[1], std::sin(az) * x1[0] + std::cos(az) * x1[1], x1[2]};
    const double x3[3] = {std::cos(ay) * x2[0] + std::sin(ay) * x2[2], x2[1], -std::sin(ay) * x2[0] + std::cos(ay) * x2[2]};
    EXPECT_NEAR(v.camX, -400 + x3[0], 3.0);
    EXPECT_NEAR(v.camY, 200 + x3[1], 3.0);
    EXPECT_NEAR(v.camZ, 2500 + x3[2], 3.0);
  }
  EXPECT_EQ(VerticeCount[kWorldObjPage], 6);
}

TEST_F(D3DWorldObjectsTest, TheEmeraldCourseRecoloursTheVerticesInFrontOfTheEyeAndTheyKeepTheirColours) {
  Course = 5;
  CyclePhase[0] = 100;
  CyclePhase[1] = 1300;
  CyclePhase[2] = 2900;
  AddObject(1, {0, 0, 1000});
  // Corner 0 lies behind the eye.
  TrackPolygon& p = AddFace({{-100, 100, -20}, {100, 100, 100}, {100, -100, 100}, {-100, -100, 100}});
  auto wave = [](s32 coordinate, s32 phase) { return SinTable[(coordinate + phase) & 4095] * 64 + (128 << 13) + 32; };
  D3D_DrawWorldObjects();
  const TrackVertex& behind = TrackVertices[p.vertex[0]];
  EXPECT_EQ(behind.r, kWorldObjLight);
  EXPECT_EQ(behind.g, kWorldObjLight);
  EXPECT_EQ(behind.b, kWorldObjLight);
  for (int k = 1; k < 4; ++k) {
    const TrackVertex& v = TrackVertices[p.vertex[k]];
    EXPECT_EQ(v.r, wave(v.x, 100)) << k;
    EXPECT_EQ(v.g, wave(v.y, 1300)) << k;
    EXPECT_EQ(v.b, wave(v.z, 2900)) << k;
  }
  // The cut face carries the waves' colours: corner 2 lies in front.
  ASSERT_GT(VerticeCount[kWorldObjPage], 0);
  const TrackVertex& c2 = TrackVertices[p.vertex[2]];
  bool found = false;
  for (s32 k = 0; k < VerticeCount[kWorldObjPage]; ++k) {
    const D3DTLVERTEX& v = Vertice[kWorldObjPage][k];
    if (v.sx == static_cast<float>(c2.sx) && v.sy == static_cast<float>(c2.sy)) {
      found = true;
      EXPECT_EQ(v.color & 0xFFFFFF, static_cast<u32>(c2.r >> 13) << 16 | static_cast<u32>(c2.g >> 13) << 8 |
                                        static_cast<u32>(c2.b >> 13));
    }
  }
  EXPECT_TRUE(found);

  // The next frame's phases with the camera moved behind the whole face:
  // nothing is recoloured.
  const s32 before = TrackVertices[p.vertex[1]].r;
  CyclePhase[0] = 700;
  CameraPos[2] = 500;
  D3D_DrawWorldObjects();
  EXPECT_EQ(TrackVertices[p.vertex[1]].r, before);
  EXPECT_EQ(TrackVertices[p.vertex[0]].r, kWorldObjLight);

  // Elsewhere the stored colours are drawn as they are.
  Reset();
  AddObject(1, {0, 0, 1000});
  AddFace(Square(1000));
  D3D_DrawWorldObjects();
  EXPECT_EQ(TrackVertices[TrackPolygons[0].vertex[0]].r, kWorldObjLight);
}

TEST_F(D3DWorldObjectsTest, FacesOnPagesNotReadyOrPastTheBucketsAreNotDrawn) {
  struct Case {
    const char* what;
    u8 page;
    u8 status;
    bool drawn;
  };
  const Case cases[] = {
      {"a ready page", kWorldObjPage, D3DTEXTURE_STATUS_READY, true},
      {"a page still loading", kWorldObjPage, D3DTEXTURE_STATUS_LOADED, false},
      {"a free page", kWorldObjPage, D3DTEXTURE_STATUS_NULL, false},
      {"page 52", 52, D3DTEXTURE_STATUS_READY, false},
      {"page 255", 255, D3DTEXTURE_STATUS_READY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    d3dappi.TextureStatus[kWorldObjPage] = c.status;
    AddObject(1, {0, 0, 1000});
    AddFace(Square(1000), 0, c.page);
    AddFace({{-100, 100, 1000}, {100, 100, 1000}, {0, -100, 1000}}, 0, c.page);
    AddFace(Square(1000, -100), 0, c.page);
    D3D_DrawWorldObjects();
    EXPECT_EQ(VerticesQueued(), c.drawn ? 11 : 0);
    d3dappi.TextureStatus[kWorldObjPage] = D3DTEXTURE_STATUS_READY;
  }
}

TEST_F(D3DWorldObjectsTest, CountsRangesAndTexelsFromTheCourseNeverReachPastTheirArrays) {
  // Texels past the page's edges sample its edge texels.
  AddObject(1, {0, 0, 1000});
  TrackPolygon& p = AddFace(Square(1000));
  p.uv[0] = {300 << 16, -5 << 16};
  p.uv[1] = {-1, 256 << 16};
  D3D_DrawWorldObjects();
  ASSERT_EQ(VerticeCount[kWorldObjPage], 4);
  EXPECT_EQ(Vertice[kWorldObjPage][0].tu, 255.0f);
  EXPECT_EQ(Vertice[kWorldObjPage][0].tv, 0.0f);
  EXPECT_EQ(Vertice[kWorldObjPage][1].tu, 0.0f);
  EXPECT_EQ(Vertice[kWorldObjPage][1].tv, 255.0f);

  // A vertex number past the vertex array drops its face.
  Reset();
  AddObject(1, {0, 0, 1000});
  AddFace(Square(1000)).vertex[3] = TrackVertexMax;
  AddFace(Square(1000, 200)).vertex[1] = 65535;
  D3D_DrawWorldObjects();
  EXPECT_EQ(VerticeCount[kWorldObjPage], 0);

  // An object count past the object array, and ranges of vertices,
  // polygons and rings running off the ends of theirs: the sanitiser sees
  // any read past them.
  Reset();
  for (s32 i = 0; i < VisObjMax; ++i) {
    TrackObject& o = VisObj[i];
    o.type = 1;
    o.radius = -1;
  }
  TrackObject& last = VisObj[VisObjMax - 1];
  last.type = 0;
  last.radius = 5000;
  last.z = 1000;
  last.firstVertex = TrackVertexMax - 2;
  last.vertexCount = 100;
  last.firstPolygon = TrackPolygonMax - 1;
  last.polygonCount = 100;
  last.firstPoint = TrackPointMax - 1;
  last.pointCount = 100;
  TrackPoints[TrackPointMax - 1] = {0, 0, 1000, 0};
  TrackVertices[TrackVertexMax - 1].z = 700;
  VisObjCount = VisObjMax + 50;
  D3D_DrawWorldObjects();
  EXPECT_EQ(ObjectsDrawnCount, 1);
  EXPECT_EQ(VerticeCount[kWorldObjEffectsPage], 4);
  EXPECT_EQ(TrackVertices[TrackVertexMax - 1].camZ, 700);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST_F(D3DWorldObjectsTraceTest, TheSceneDrawsEachPagesFacesInOneCallWithThePagesTextureAndNoStateOfItsOwn) {
  d3dappi.TextureHandle[kWorldObjPage] = 501;
  d3dappi.TextureHandle[kWorldObjOtherPage] = 601;
  AddObject(0, {0, 0, 1000});
  AddFace({{-100, 100, 2000}, {100, 100, 2000}, {0, -100, 2000}}, 0, kWorldObjOtherPage);
  AddFace(Square(1000));
  AddFace(Square(1000, 300));
  AddRing({0, 0, 1000});
  D3DTraceStart();
  D3D_BeginFrame();
  const std::size_t opened = D3DTraceStop().size();
  D3DTraceStart();
  D3D_DrawWorldObjects();
  // The pass only fills the buckets: the scene's states stay as they were.
  EXPECT_TRUE(D3DTraceStop().empty());
  D3DTraceStart();
  D3D_EndFrame();
  const std::vector<D3DTraceEvent> draws = Draws(D3DTraceStop());
  EXPECT_GT(opened, 0u);
  // Buckets in page order: the two quads, the triangle, the ring sprite.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].textureHandle, 501u);
  EXPECT_EQ(draws[0].primitive, static_cast<u32>(D3DPT_TRIANGLELIST));
  ASSERT_EQ(draws[0].vertices.size(), 8u);
  EXPECT_EQ(draws[0].indices, (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(draws[0].vertices[2].sx, ScreenX(100, 1000));
  EXPECT_EQ(draws[0].vertices[2].sy, ScreenY(-100, 1000));
  EXPECT_EQ(draws[0].vertices[2].rhw, 1.0f / 1000.0f);
  EXPECT_EQ(draws[0].vertices[2].tu, 12.0f);
  EXPECT_EQ(draws[0].vertices[2].color, 0xFFC8C8C8u);
  EXPECT_EQ(draws[1].textureHandle, 601u);
  ASSERT_EQ(draws[1].vertices.size(), 3u);
  EXPECT_EQ(draws[1].indices, (std::vector<u16>{0, 1, 2}));
  EXPECT_EQ(draws[1].vertices[0].sz, 2000.0f / 8000.0f);
  EXPECT_EQ(draws[2].textureHandle, d3dappi.TextureHandle[kWorldObjEffectsPage]);
  EXPECT_EQ(draws[2].vertices.size(), 4u);
}

}  // namespace
}  // namespace tarvex
