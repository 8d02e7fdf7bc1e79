// The Direct3D ground marks, shadow squares, ground effects and item mesh:
// what each appends to which page's bucket (screen position, depth,
// reciprocal depth, colour and texels of every corner), the quads each one
// leaves out, and the indices that never reach past their tables.
#include "d3d/quads_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "d3d/flat_draw_fixture.h"
#include "d3d/floor_square.h"
#include "d3d/tex_coords.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "race/courses/course_scenery.h"
#include "race/effects/racer_effects.h"
#include "race/effects/weather.h"
#include "race/items/collectables.h"
#include "race/ground/terrain.h"
#include "race/race_state.h"
#include "base/tables.h"
#include "softrender/item_model.h"

namespace tarvex {
namespace {

using flat_draw_test::Quad;

constexpr s32 kQuadsEffectsPage = 32;
constexpr s32 kQuadsIconsPage = 37;
constexpr s32 kQuadsItemPage = 20;

// A floor square of half size 50 at height -100 below the camera, from
// depth `near` to `near` + 200, corners far left, far right, near right,
// near left: the winding that faces a camera looking down on it.
GroundQuad QuadsFloorSquare(s32 near) {
  GroundQuad q = {};
  q.corner[0] = {-50, -100, near + 200};
  q.corner[1] = {50, -100, near + 200};
  q.corner[2] = {50, -100, near};
  q.corner[3] = {-50, -100, near};
  return q;
}

// The same square with its winding reversed (seen from below).
GroundQuad QuadsReversed(GroundQuad q) {
  std::swap(q.corner[1], q.corner[3]);
  return q;
}

class D3DQuadsItemsTest : public flat_draw_test::FlatDrawTest {
 protected:
  void SetUp() override {
    FlatDrawTest::SetUp();
    kept_.KeepAll(DrawDistance, MirrorMode, CurrentView, Course, VisObj, VisObjCount, ObjectShadowQuads,
                  GroundMarkHeads, GroundMarkQuads, GroundEffects, GroundEffectLife, GroundEffectFrame,
                  GroundEffectOwner, PickupMarkers, MarkerQuads, ItemModelVertices, ItemModelPolygons, AnimFrame,
                  LightningFrames, LightningRGB, GridOriginX, GridOriginZ, GridCellX, GridCellZ,
                  SinTable, SinTableF);
    InitSinTables();
    // The collision grid lies far off: no point of these tests has a floor.
    GridOriginX = GridOriginZ = 100000;
    GridCellX = GridCellZ = 64;
    DrawDistance = FarClipZ / 8;
    MirrorMode = 0;
    CurrentView = 0;
    LightningFrames = 0;
    TPageRole[TPSLOT_ICONS] = kQuadsIconsPage;
    for (TrackPolygon& p : ItemModelPolygons) p.page = kQuadsItemPage;
    for (auto& racer : GroundMarkHeads) {
      for (GroundMarkHead& h : racer) h = {};
    }
    std::fill(std::begin(GroundEffectLife), std::end(GroundEffectLife), 0);
    for (PickupMarker& m : PickupMarkers) m = {0, 0, 0, MarkerInactive, 0, 0, 0, nullptr};
  }

  static void ClearBuckets() {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }

  // The ground mark `entry` (of 80) in use with the corners of `q`.
  static void SetMark(int entry, const GroundQuad& q) {
    GroundMarkHead& head = (&GroundMarkHeads[0][0])[entry];
    head = {0, -100, q.corner[2].z, 100};
    TrackVertex* corner = &GroundMarkQuads[0][0][0] + 4 * entry;
    for (int k = 0; k < 4; ++k) {
      corner[k].x = q.corner[k].x;
      corner[k].y = q.corner[k].y;
      corner[k].z = q.corner[k].z;
    }
  }

  // Ground effect i alive with the corners of q (their heights ignored).
  static void SetEffect(int i, const GroundQuad& q, s32 owner, s32 frame) {
    for (int k = 0; k < 4; ++k) GroundEffects[i].corner[k] = {q.corner[k].x, 12345, q.corner[k].z};
    GroundEffectLife[i] = 20;
    GroundEffectOwner[i] = owner;
    GroundEffectFrame[i] = frame;
  }
};

// The screen position of a world point seen by the fixture's camera.
float QuadsColumn(s32 x, s32 z) { return static_cast<float>(320 + x * 512 / z); }
float QuadsRow(s32 y, s32 z) { return static_cast<float>(240 - y * 512 / z); }

TEST_F(D3DQuadsItemsTest, AGroundMarkIsTheShadowCellAt28UnitsNearerWithItsCameraFieldsStored) {
  const GroundQuad q = QuadsFloorSquare(400);
  SetMark(37, q);
  D3D_DrawDecalQuads(&GroundMarkHeads[0][0]);
  const std::vector<Quad> quads = BucketQuads(kQuadsEffectsPage);
  ASSERT_EQ(quads.size(), 1u);
  ASSERT_EQ(VerticesQueued(), 4);
  // The texel table is the identity here: the coordinates name the texels.
  const float tu[4] = {0, 31, 31, 0}, tv[4] = {48, 48, 79, 79};
  const TrackVertex* stored = &GroundMarkQuads[0][0][0] + 4 * 37;
  for (int k = 0; k < 4; ++k) {
    const D3DTLVERTEX& v = quads[0][k];
    const GroundQuad::Corner& p = q.corner[k];
    EXPECT_EQ(v.sx, QuadsColumn(p.x, p.z)) << k;
    EXPECT_EQ(v.sy, QuadsRow(p.y, p.z)) << k;
    EXPECT_FLOAT_EQ(v.sz, static_cast<float>(p.z - 28) / (8000.0f - 28.0f));
    EXPECT_FLOAT_EQ(v.rhw, 1.0f / static_cast<float>(p.z - 28));
    EXPECT_EQ(v.color, 0xC0E0E0E0u);
    EXPECT_EQ(v.tu, tu[k]);
    EXPECT_EQ(v.tv, tv[k]);
    EXPECT_EQ(stored[k].camZ, p.z);
    EXPECT_EQ(stored[k].camY, -100);
    EXPECT_EQ(stored[k].sx, static_cast<s32>(v.sx));
    EXPECT_EQ(stored[k].sy, static_cast<s32>(v.sy));
  }

  // Far away the mark fades like the faces of the course.
  ClearBuckets();
  SetMark(37, QuadsFloorSquare(6000));
  D3D_DrawDecalQuads(&GroundMarkHeads[0][0]);
  const std::vector<Quad> faded = BucketQuads(kQuadsEffectsPage);
  ASSERT_EQ(faded.size(), 1u);
  const D3DTLVERTEX& far = faded[0][0];
  EXPECT_EQ(far.color >> 24, static_cast<u32>(std::abs(std::trunc((far.sz - 0.9) * 1275.0))));
}

TEST_F(D3DQuadsItemsTest, GroundMarksAreLeftOutWholeNearTheCameraBeyondTheFarClipOrFacingAway) {
  struct Case {
    const char* what;
    GroundQuad quad;
    s32 mirror;
    bool drawn;
  };
  GroundQuad nearCorner = QuadsFloorSquare(400);
  nearCorner.corner[3].z = 28;  // 28 - 28 is not above 0
  GroundQuad justFar = nearCorner;
  justFar.corner[3].z = 29;
  GroundQuad pastFar = QuadsFloorSquare(400);
  pastFar.corner[1].z = 8001;
  GroundQuad atFar = pastFar;
  atFar.corner[1].z = 8000;
  GroundQuad behind = QuadsFloorSquare(400);
  behind.corner[0].z = 0;
  GroundQuad leftOfView = QuadsFloorSquare(400);
  for (auto& c : leftOfView.corner) c.x -= 2000;
  const Case cases[] = {
      {"facing", QuadsFloorSquare(400), 0, true},
      {"corner 28 units deep", nearCorner, 0, false},
      {"corner 29 units deep", justFar, 0, true},
      {"corner past the far clip", pastFar, 0, false},
      {"corner at the far clip", atFar, 0, true},
      {"corner on the camera plane", behind, 0, false},
      {"left of the view", leftOfView, 0, false},
      {"facing away", QuadsReversed(QuadsFloorSquare(400)), 0, false},
      {"mirrored, facing", QuadsFloorSquare(400), 1, false},
      {"mirrored, facing away", QuadsReversed(QuadsFloorSquare(400)), 1, true},
  };
  for (const Case& c : cases) {
    ClearBuckets();
    MirrorMode = c.mirror;
    SetMark(5, c.quad);
    D3D_DrawDecalQuads(&GroundMarkHeads[0][0]);
    EXPECT_EQ(VerticesQueued(), c.drawn ? 4 : 0) << c.what;
  }

  // A mark whose head is not in use is not drawn; on a page that is not
  // ready no mark is.
  ClearBuckets();
  MirrorMode = 0;
  SetMark(5, QuadsFloorSquare(400));
  GroundMarkHeads[0][5].inUse = 0;
  D3D_DrawDecalQuads(&GroundMarkHeads[0][0]);
  EXPECT_EQ(VerticesQueued(), 0);
  GroundMarkHeads[0][5].inUse = 100;
  d3dappi.TextureStatus[kQuadsEffectsPage] = D3DTEXTURE_STATUS_LOADED;
  D3D_DrawDecalQuads(&GroundMarkHeads[0][0]);
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DQuadsItemsTest, AWorldQuadIsTheShadowCellAt20UnitsNearerWithinTheDrawDistance) {
  GroundQuad q = QuadsFloorSquare(400);
  D3D_DrawWorldQuad(&q);
  const std::vector<Quad> quads = BucketQuads(kQuadsEffectsPage);
  ASSERT_EQ(quads.size(), 1u);
  const float tu[4] = {0, 0.125f, 0.125f, 0}, tv[4] = {0.1875f, 0.1875f, 0.3125f, 0.3125f};
  for (int k = 0; k < 4; ++k) {
    const D3DTLVERTEX& v = quads[0][k];
    const GroundQuad::Corner& p = q.corner[k];
    EXPECT_EQ(v.sx, QuadsColumn(p.x, p.z)) << k;
    EXPECT_EQ(v.sy, QuadsRow(p.y, p.z)) << k;
    EXPECT_FLOAT_EQ(v.sz, static_cast<float>(p.z - 20) / 7980.0f);
    EXPECT_FLOAT_EQ(v.rhw, 1.0f / static_cast<float>(p.z - 20));
    EXPECT_EQ(v.color, 0x80E0E0E0u);
    EXPECT_EQ(v.tu, tu[k]);
    EXPECT_EQ(v.tv, tv[k]);
  }

  struct Case {
    const char* what;
    s32 near;  // depth of corners 2 and 3; corners 0 and 1 lie 200 further
    s32 nearestCorner;
    bool reversed;
    bool drawn;
  };
  // Depths 7800 + 8000 >> 4 is 987: + 12 is 999, inside a draw distance of
  // 999 but not of 998.
  const Case cases[] = {
      {"corner 20 units deep", 400, 20, false, false}, {"corner 21 units deep", 400, 21, false, true},
      {"facing away", 400, 400, true, false},          {"bucket at the draw distance", 7800, 7800, false, true},
  };
  for (const Case& c : cases) {
    ClearBuckets();
    q = QuadsFloorSquare(c.near);
    q.corner[3].z = c.nearestCorner;
    if (c.reversed) q = QuadsReversed(q);
    DrawDistance = 999;
    D3D_DrawWorldQuad(&q);
    EXPECT_EQ(VerticesQueued(), c.drawn ? 4 : 0) << c.what;
  }
  ClearBuckets();
  DrawDistance = 998;
  q = QuadsFloorSquare(7800);
  D3D_DrawWorldQuad(&q);
  EXPECT_EQ(VerticesQueued(), 0) << "bucket past the draw distance";
}

TEST_F(D3DQuadsItemsTest, CourseQuadsFollowTheirObjectsAndNeverReadPastTheLoadedOnes) {
  std::vector<TrackObject> objects(1016);
  for (TrackObject& o : objects) o.radius = 100;
  VisObj = objects.data();
  VisObjCount = static_cast<s32>(objects.size());
  for (int i = 0; i < ObjectShadowQuadCount; ++i) ObjectShadowQuads[i] = QuadsFloorSquare(400 + 100 * i);

  // Island: eight pairs; the quad of object 606 (quad 0) is hidden with it.
  Course = 1;
  objects[606].radius = -1;
  D3D_DrawCourseQuads();
  EXPECT_EQ(VerticesQueued(), 7 * 4);
  for (const Quad& quad : BucketQuads(kQuadsEffectsPage)) {
    EXPECT_NE(quad[2].sy, QuadsRow(-100, 400)) << "quad 0 drawn";
  }

  // City: ten pairs, the highest object index 1015; with one object fewer
  // loaded, that pair counts as hidden.
  ClearBuckets();
  Course = 2;
  D3D_DrawCourseQuads();
  EXPECT_EQ(VerticesQueued(), 10 * 4);
  ClearBuckets();
  VisObjCount = 1015;
  D3D_DrawCourseQuads();
  EXPECT_EQ(VerticesQueued(), 9 * 4);
  // With a small course loaded, none.
  ClearBuckets();
  VisObjCount = 400;
  for (s32 c = 1; c <= 4; ++c) {
    Course = c;
    D3D_DrawCourseQuads();
  }
  EXPECT_EQ(VerticesQueued(), 0);

  // The emerald course has no course quads.
  VisObjCount = static_cast<s32>(objects.size());
  Course = 5;
  D3D_DrawCourseQuads();
  EXPECT_EQ(VerticesQueued(), 0);

  // Factory: the two moving objects' shadows first (32 units to each side
  // of their pivots, at height 0 over no floor), then eight pairs.
  CameraPosFx[1] = 10 << 12;
  CameraPos[1] = 10;
  for (const s32 n : {777, 781}) {
    objects[n].pivotX = n == 777 ? -100 : 100;
    objects[n].pivotY = 500;
    objects[n].pivotZ = 300;
  }
  Course = 3;
  D3D_DrawCourseQuads();
  const std::vector<Quad> factory = BucketQuads(kQuadsEffectsPage);
  ASSERT_EQ(factory.size(), 10u);
  EXPECT_EQ(factory[0][0].sx, QuadsColumn(-132, 332));
  EXPECT_EQ(factory[1][0].sx, QuadsColumn(68, 332));
  EXPECT_EQ(factory[1][2].sy, QuadsRow(-10, 268));
}

TEST_F(D3DQuadsItemsTest, AnObjectShadowOverNoFloorLiesFlatAt16UnitsNearerAndNeverNearerThan1) {
  CameraPosFx[1] = 10 << 12;
  CameraPos[1] = 10;
  // Centre 0, 40 units ahead: its near corners lie 8 units deep.
  D3D_DrawObjectShadow(0, 777 << 12, 40 << 12, 32);
  const std::vector<Quad> quads = BucketQuads(kQuadsEffectsPage);
  ASSERT_EQ(quads.size(), 1u);
  const s32 x[4] = {-32, 32, 32, -32}, z[4] = {72, 72, 8, 8};
  const float tu[4] = {0, 0.125f, 0.125f, 0}, tv[4] = {0.1875f, 0.1875f, 0.3125f, 0.3125f};
  for (int k = 0; k < 4; ++k) {
    const D3DTLVERTEX& v = quads[0][k];
    const float depth = z[k] >= 17 ? static_cast<float>(z[k] - 16) : 1.0f;
    EXPECT_EQ(v.sx, QuadsColumn(x[k], z[k])) << k;
    EXPECT_EQ(v.sy, QuadsRow(-10, z[k])) << k;
    EXPECT_FLOAT_EQ(v.sz, depth / 8000.0f) << k;
    EXPECT_FLOAT_EQ(v.rhw, 1.0f / depth) << k;
    EXPECT_EQ(v.color, 0x80E0E0E0u);
    EXPECT_EQ(v.tu, tu[k]);
    EXPECT_EQ(v.tv, tv[k]);
  }

  // A corner on the camera plane, or a shadow seen from below, is dropped.
  ClearBuckets();
  D3D_DrawObjectShadow(0, 0, 32 << 12, 32);
  CameraPosFx[1] = -(10 << 12);
  D3D_DrawObjectShadow(0, 0, 100 << 12, 32);
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DQuadsItemsTest, AFloorSquareLiesInTheFloorPlaneTurnedWithItsHeading) {
  struct Case {
    s64 nx, ny, nz;
    s32 heading;
  };
  const Case cases[] = {{0, 4096, 0, 0},      {0, 2896, 2896, 0}, {2896, 2896, 0, 0},
                        {1000, 3800, -1200, 700}, {-2000, 3000, 1800, 3000}};
  for (const Case& c : cases) {
    const s64 up[3] = {c.nx, c.ny, c.nz}, centre[3] = {0, 0, 0};
    s64 corner[4][3];
    d3d_floor::FloorSquare(up, c.heading, 300, 400, centre, corner);
    const double length = std::sqrt(double(c.nx * c.nx + c.ny * c.ny + c.nz * c.nz));
    const double half[4][2] = {{-300, 400}, {300, 400}, {300, -400}, {-300, -400}};
    for (int k = 0; k < 4; ++k) {
      const double p[3] = {double(corner[k][0]), double(corner[k][1]), double(corner[k][2])};
      // Across the plane: the corner's height over it is a rounding away.
      EXPECT_NEAR((p[0] * c.nx + p[1] * c.ny + p[2] * c.nz) / length, 0.0, 2.0) << c.heading << " corner " << k;
      EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), std::hypot(half[k][0], half[k][1]), 2.0);
    }
  }
  // On a flat floor the heading turns the square about the vertical: a
  // quarter turn takes corner 0 (-x, +z) to (+z, -(-x)).
  const s64 straightUp[3] = {0, 4096, 0}, origin[3] = {0, 0, 0};
  s64 turned[4][3];
  d3d_floor::FloorSquare(straightUp, 1024, 300, 400, origin, turned);
  EXPECT_EQ(turned[0][0], 400);
  EXPECT_EQ(turned[0][1], 0);
  EXPECT_EQ(turned[0][2], 300);
}

TEST_F(D3DQuadsItemsTest, GroundEffectsLeaveTheirOwnViewForGoodAndAnotherViewOnlyForNow) {
  SetEffect(3, QuadsFloorSquare(400), 0, 5);
  D3D_DrawGroundQuads();
  const std::vector<Quad> quads = BucketQuads(kQuadsIconsPage);
  ASSERT_EQ(quads.size(), 1u);
  // Frame 5: the third cell of the column at u 224.
  const float tu[4] = {0.875f, 1.0f, 1.0f, 0.875f}, tv[4] = {0.25f, 0.25f, 0.375f, 0.375f};
  for (int k = 0; k < 4; ++k) {
    const D3DTLVERTEX& v = quads[0][k];
    const GroundQuad::Corner& p = QuadsFloorSquare(400).corner[k];
    EXPECT_EQ(v.sx, QuadsColumn(p.x, p.z)) << k;
    EXPECT_EQ(v.sy, QuadsRow(0, p.z)) << k;  // at height 0 whatever their y
    EXPECT_FLOAT_EQ(v.sz, static_cast<float>(p.z + 16) / 8016.0f);
    EXPECT_FLOAT_EQ(v.rhw, 1.0f / static_cast<float>(p.z + 16));
    EXPECT_EQ(v.color, 0x80E0E0E0u);
    EXPECT_EQ(v.tu, tu[k]);
    EXPECT_EQ(v.tv, tv[k]);
  }

  // No fading and no facing test: far off and seen from the other side it
  // is drawn all the same.
  ClearBuckets();
  SetEffect(3, QuadsReversed(QuadsFloorSquare(7500)), 0, 0);
  D3D_DrawGroundQuads();
  ASSERT_EQ(BucketQuads(kQuadsIconsPage).size(), 1u);
  EXPECT_EQ(BucketQuads(kQuadsIconsPage)[0][0].color, 0x80E0E0E0u);

  // Behind the camera of view 1: the effect of view 1 goes, that of view 0
  // stays for view 0.
  ClearBuckets();
  GroundQuad behind = QuadsFloorSquare(400);
  behind.corner[2].z = 0;
  SetEffect(3, behind, 1, 0);
  SetEffect(4, behind, 0, 0);
  SetEffect(5, QuadsFloorSquare(7900), 1, 0);  // a corner past the far clip
  CurrentView = 1;
  D3D_DrawGroundQuads();
  EXPECT_EQ(VerticesQueued(), 0);
  EXPECT_EQ(GroundEffectLife[3], 0);
  EXPECT_EQ(GroundEffectLife[4], 20);
  EXPECT_EQ(GroundEffectLife[5], 0);
}

TEST_F(D3DQuadsItemsTest, APickUpMarkerIsTheLitItemMeshOnItsPageAndItsShadow) {
  PickupMarker& marker = PickupMarkers[6];
  MarkerQuads[6] = QuadsFloorSquare(500);
  // Below the camera, so that its top faces it.
  marker = {0, -200, 600, MarkerActive, 255, 0, 128, &MarkerQuads[6]};
  PickupMarkers[7] = {0, -200, 600, MarkerInactive, 255, 255, 255, &MarkerQuads[6]};
  AnimFrame = 0;
  D3D_DrawItems();
  const std::vector<Quad> mesh = BucketQuads(kQuadsItemPage);
  EXPECT_GT(mesh.size(), 8u);
  EXPECT_LE(mesh.size(), static_cast<size_t>(ItemModelPolygonCount));
  EXPECT_EQ(BucketQuads(kQuadsEffectsPage).size(), 1u) << "one shadow: the inactive marker draws none";
  EXPECT_EQ(VerticesQueued(), static_cast<s32>(mesh.size() * 4 + 4));

  // Vertex 0 (the top, shade 2068820): red 255 * shade / 256 passes the
  // limit and is full; blue 128 is 128 * shade / 256 plus a quarter; green
  // 0 keeps only the quarter.
  const TrackVertex& top = ItemModelVertices[0];
  EXPECT_EQ(top.r, 0x1FFFFF);
  EXPECT_EQ(top.g, 64 * 8192);
  EXPECT_EQ(top.b, 128 * 2068820 / 256 + 64 * 8192);
  const u32 colour = 0xFF000000u | 255u << 16 | 64u << 8 | static_cast<u32>((128 * 2068820 / 256 + 64 * 8192) >> 13);
  bool sawTop = false;
  for (const Quad& q : mesh) {
    for (const D3DTLVERTEX& v : q) {
      // The item cell's texels 128-135 and 192-199; the depth 32 units
      // nearer than the vertex and over the far clip less 32.
      EXPECT_TRUE(v.tu == 128.0f || v.tu == 135.0f) << v.tu;
      EXPECT_TRUE(v.tv == 192.0f || v.tv == 199.0f) << v.tv;
      EXPECT_FLOAT_EQ(v.sz * (8000.0f - 32.0f), 1.0f / v.rhw);
      EXPECT_GT(1.0f / v.rhw, 600.0f - 32.0f - 60.0f);
      EXPECT_LT(1.0f / v.rhw, 600.0f - 32.0f + 60.0f);
      sawTop = sawTop || v.color == colour;
    }
  }
  EXPECT_TRUE(sawTop);

  // The lightning tint is added to the mesh's colours.
  ClearBuckets();
  LightningFrames = 3;
  LightningRGB[0] = LightningRGB[1] = LightningRGB[2] = 10;
  D3D_DrawItems();
  const std::vector<Quad> tinted = BucketQuads(kQuadsItemPage);
  ASSERT_FALSE(tinted.empty());
  for (const D3DTLVERTEX& v : tinted[0]) EXPECT_EQ((v.color >> 8) & 0xFF, 74u);

  // Every marker inactive: nothing.
  ClearBuckets();
  marker.state = MarkerInactive;
  D3D_DrawItems();
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DQuadsItemsTest, TheItemMeshBobsAndRocksWithTheFrame) {
  MarkerQuads[0] = QuadsFloorSquare(500);
  PickupMarkers[0] = {0, 0, 600, MarkerActive, 200, 200, 200, nullptr};
  auto top = [](s32 frame) {
    AnimFrame = frame;
    ClearBuckets();
    D3D_DrawItems();
    return ItemModelVertices[0];
  };
  // Frame 16: a quarter of the bob's 64 frames, 16 units up (the rocking
  // lowers the top of the mesh a little).
  EXPECT_EQ(top(0).camY, 45);
  EXPECT_GT(top(16).camY, 45 + 10);
  // Frames 32 and 96 bob alike but rock about x by +256 and -256: the top
  // leans away from the camera in one and toward it in the other.
  EXPECT_GT(top(32).camZ - top(96).camZ, 20);
}

TEST_F(D3DQuadsItemsTest, TheItemMeshSkipsQuadsNearTheCameraAndOnPagesItCannotDraw) {
  // 40 units ahead: part of the mesh lies within 32 units of the camera
  // plane, and only quads clear of it are drawn.
  D3D_DrawItemInWorld(0, 0, 60, 0, 0, 0, 255, 255, 255);
  for (const Quad& q : BucketQuads(kQuadsItemPage)) {
    for (const D3DTLVERTEX& v : q) EXPECT_GE(1.0f / v.rhw, 1.0f - 1e-4f);
  }
  ClearBuckets();
  D3D_DrawItemInWorld(0, 0, 600, 0, 0, 0, 255, 255, 255);
  const size_t whole = BucketQuads(kQuadsItemPage).size();
  ASSERT_GT(whole, 0u);

  // A page past the buckets, or one not ready, draws nothing and writes
  // nowhere else; a behind-the-camera item is culled whole.
  ClearBuckets();
  for (int i = 0; i < ItemModelPolygonCount; ++i) ItemModelPolygons[i].page = i % 2 == 0 ? 200 : 52;
  D3D_DrawItemInWorld(0, 0, 600, 0, 0, 0, 255, 255, 255);
  D3D_DrawItemModel(0, 0, 600, 0, 0, 0, 0, 255, 255, 255);
  for (TrackPolygon& p : ItemModelPolygons) p.page = kQuadsItemPage;
  d3dappi.TextureStatus[kQuadsItemPage] = D3DTEXTURE_STATUS_GETHANDLE;
  D3D_DrawItemInWorld(0, 0, 600, 0, 0, 0, 255, 255, 255);
  D3D_DrawItemModel(0, 0, 600, 0, 0, 0, 0, 255, 255, 255);
  D3D_DrawItemInWorld(0, 0, -200, 0, 0, 0, 255, 255, 255);
  EXPECT_EQ(VerticesQueued(), 0);
  for (s32 c : VerticeCount) EXPECT_EQ(c, 0);
}

TEST_F(D3DQuadsItemsTest, TheResultsItemStandsAtACameraPointAndShrinksByItsDivisor) {
  auto width = [](s32 divisor) {
    ClearBuckets();
    D3D_DrawItemModel(0, 0, 600, 0, 0, 0, divisor, 255, 0, 0);
    float left = 1e9f, right = -1e9f;
    for (const Quad& q : BucketQuads(kQuadsItemPage)) {
      for (const D3DTLVERTEX& v : q) {
        left = std::min(left, v.sx);
        right = std::max(right, v.sx);
        // Packed as the generic model faces: depth over the far clip, the
        // cell's texels over 255, no bias.
        EXPECT_FLOAT_EQ(v.sz, 1.0f / v.rhw / 8000.0f);
        EXPECT_TRUE(v.tu == 128.0f / 255.0f || v.tu == 135.0f / 255.0f) << v.tu;
      }
    }
    return right - left;
  };
  const float full = width(0);
  const float half = width(2);
  EXPECT_GT(full, 50.0f);
  EXPECT_NEAR(half, full / 2, 2.0f);
}

}  // namespace
}  // namespace tarvex
