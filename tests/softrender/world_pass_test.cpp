// The software world pass on hand-built courses under a fixed camera in a
// 640 x 480 view: projected corners and buckets, the drops (behind the eye,
// past the draw distance, past the view's buckets), the facing test, the
// splitting of near quads, moving objects, rings, colour waves, distance
// translucency, the shadows and the weather marks, and a crowd of objects
// that fills the pool.
#include "softrender/world_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/courses/course_effects.h"
#include "race/courses/course_scenery.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "race/ground/terrain.h"
#include "race/effects/weather.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "support/test_course.h"

namespace tarvex {
namespace {

constexpr u8 kWorldPassEffectsPage = 7;
constexpr u8 kWorldPassIconsPage = 9;
constexpr u8 kTrackPage = 5;

using Point = testing::CoursePoint;
struct WorldPassScreen {
  s32 x, y;
};

class WorldPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keep(VisObj), Keep(TrackVertices), Keep(TrackPolygons), Keep(TrackPoints), Keep(VisObjCount);
    Keep(DrawList), Keep(DrawPolyCount), Keep(DrawBucketBase), Keep(DrawBuckets), Keep(GouraudFlag);
    Keep(DrawDistance), Keep(FarClipZ), Keep(FarClipZf), Keep(DepthBand), Keep(DepthBandScale);
    Keep(ViewClipLeft), Keep(ViewClipRight), Keep(ViewClipTop), Keep(ViewClipBottom);
    Keep(ViewCentreX), Keep(ViewCentreY), Keep(ViewScaleX), Keep(ViewScaleY), Keep(ViewWidth);
    Keep(CameraMatrix), Keep(CameraPos), Keep(CameraPosFx), Keep(CurrentView), Keep(MirrorMode);
    Keep(GameSettings), Keep(Course), Keep(GameMode), Keep(ViewCount), Keep(SWIDTH), Keep(ScreenScale);
    Keep(LightningFrames), Keep(LightningLight), Keep(CyclePhase), Keep(EffectCycle16), Keep(TPageRole);
    Keep(GroundEffects), Keep(GroundEffectLife), Keep(GroundEffectFrame), Keep(GroundEffectOwner);
    Keep(ObjectShadowQuads), Keep(GroundMarkHeads), Keep(Particles), Keep(HomingCollectables);
    InitSinTables();
    Reset();
  }
  void TearDown() override {
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
  }

  // A fresh empty course, pool and view under the fixture's camera (the
  // table-driven tests start each case here).
  void Reset() {
    course_.Reset();
    pool_.assign(DrawPolyMax, DrawPoly{});
    DrawList = pool_.data();
    DrawPolyCount = 0;
    std::memset(DrawBucketBase, 0, sizeof DrawBucketBase);
    DrawBuckets = DrawBucketBase;

    SetDrawDistance(1023);
    ViewClipLeft = 0, ViewClipRight = 639, ViewClipTop = 0, ViewClipBottom = 479;
    ViewCentreX = 320, ViewCentreY = 240;
    ViewScaleX = 640 * 256 / 320, ViewScaleY = 480 * 256 / 240;  // 512, 512
    ViewWidth = SWIDTH = 640;
    ScreenScale = 2;
    ViewCount = 1;
    CurrentView = 0;
    std::memset(CameraMatrix, 0, sizeof CameraMatrix);
    for (int i = 0; i < 3; ++i) CameraMatrix[i][i] = 4096;
    for (int i = 0; i < 3; ++i) CameraPos[i] = CameraPosFx[i] = 0;
    MirrorMode = 0;
    GouraudFlag = 0;
    GameSettings.Subdivide = 0;
    Course = 1;
    GameMode = 0;
    LightningFrames = 0;
    EffectCycle16 = 3;
    TPageRole[TPSLOT_EFFECTS] = kWorldPassEffectsPage;
    TPageRole[TPSLOT_ICONS] = kWorldPassIconsPage;
    std::memset(GroundEffectLife, 0, sizeof GroundEffectLife);
    std::memset(GroundMarkHeads, 0, sizeof GroundMarkHeads);
    for (auto& p : Particles) p = Particle{};
    for (auto& h : HomingCollectables) h = HomingCollectable{};
  }

  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }

  // An object of the given type around centre whose polygons follow.
  TrackObject& AddObject(s16 type, Point centre, s16 radius = 3000) { return course_.AddObject(type, centre, radius); }

  // A polygon of the last object (quad when four corners), its vertices new.
  TrackPolygon& AddPolygon(const std::vector<Point>& corners, u16 extraFlags = 0, s32 light = 128 * 8192 + 4096) {
    TrackPolygon& p = course_.AddPolygon(corners, extraFlags, kTrackPage, light);
    for (int k = 0; k < 4; ++k) p.uv[k] = {k << 20, (k + 1) << 20};
    return p;
  }

  void AddRing(Point at) { course_.AddRing(at); }

  // The records of bucket b of the current view, in drawing order.
  static std::vector<const DrawPoly*> Bucket(int b) {
    std::vector<const DrawPoly*> out;
    for (const DrawPoly* p = DrawBuckets[b]; p != nullptr; p = p->next) out.push_back(p);
    return out;
  }
  // Every (bucket, record) of the four views' heads.
  static std::vector<std::pair<int, const DrawPoly*>> AllLinked() {
    std::vector<std::pair<int, const DrawPoly*>> out;
    for (int b = 0; b < DrawBucketCount; ++b) {
      for (const DrawPoly* p = DrawBucketBase[b]; p != nullptr; p = p->next) out.push_back({b, p});
    }
    return out;
  }
  static void ExpectCorners(const DrawPoly& p, std::vector<WorldPassScreen> corners) {
    for (std::size_t k = 0; k < corners.size(); ++k) {
      EXPECT_EQ(p.corner[k].x, corners[k].x) << "corner " << k;
      EXPECT_EQ(p.corner[k].y, corners[k].y) << "corner " << k;
    }
  }

  // A square of half size 100 facing the camera at depth z (camera space
  // equals world space under the fixture's camera).
  static std::vector<Point> Square(s32 z) {
    return {{-100, 100, z}, {100, 100, z}, {100, -100, z}, {-100, -100, z}};
  }

  testing::TestCourse course_;
  std::vector<DrawPoly> pool_;
  std::vector<std::function<void()>> restore_;
};

// A section quad ahead of a camera placed off the origin and turned a
// quarter turn: world x is the depth (negated), world z the camera's x.
TEST_F(WorldPassTest, SectionQuadProjectsToItsCornersAndBucket) {
  std::memset(CameraMatrix, 0, sizeof CameraMatrix);
  CameraMatrix[0][2] = -4096;  // depth = -dx
  CameraMatrix[1][1] = 4096;   // up = dy
  CameraMatrix[2][0] = 4096;   // right = dz
  CameraPos[0] = 200, CameraPos[1] = 30, CameraPos[2] = 50;
  // Camera-space corners (-100, 100, 1000), (100, 100, 1000),
  // (100, -100, 1000), (-100, -100, 1000) as world points (x = 200 - depth,
  // y = 30 + up, z = 50 + right).
  AddObject(0, {-800, 30, 50}, 300);
  AddPolygon({{-800, 130, -50}, {-800, 130, 150}, {-800, -70, 150}, {-800, -70, -50}});
  PXL_DrawWorldObjects();

  ASSERT_EQ(DrawPolyCount, 1);
  // Bucket ((1000 + 1000) >> 4) + 32; columns 320 +- 51200 / 1000 truncated
  // toward zero, rows 240 -+ 51.
  const auto linked = Bucket(157);
  ASSERT_EQ(linked.size(), 1u);
  const DrawPoly& p = *linked[0];
  ExpectCorners(p, {{269, 189}, {371, 189}, {371, 291}, {269, 291}});
  EXPECT_EQ(p.flags, POLY_QUAD);
  EXPECT_EQ(p.tpage, kTrackPage);
  EXPECT_EQ(p.corner[2].u, 2 << 20);
  EXPECT_EQ(p.corner[2].v, 3 << 20);
  EXPECT_EQ(TrackVertices[0].camZ, 1000);
  EXPECT_EQ(TrackVertices[0].sx, 269);
}

// A polygon whose corners lie behind the eye, or whose bucket lies past the
// draw distance, is not linked; the sphere test rejects objects wholly
// behind or beyond.
TEST_F(WorldPassTest, PolygonsBehindTheEyeOrPastTheDrawDistanceAreDropped) {
  struct Case {
    const char* name;
    s32 drawDistance;
    std::vector<Point> corners;
    Point centre;
    s16 radius;
    int linked;
  } cases[] = {
      {"in front, bucket 157 = draw distance", 157, Square(1000), {0, 0, 1000}, 3000, 1},
      {"bucket 157 one past the draw distance", 156, Square(1000), {0, 0, 1000}, 3000, 0},
      {"wholly behind the eye", 1023, Square(-500), {0, 0, 1000}, 3000, 0},
      {"one corner behind, no splitting",
       1023,
       {{-100, 100, 50}, {100, 100, 50}, {100, -100, 200}, {-100, -100, -30}},
       {0, 0, 100},
       3000,
       0},
      {"sphere behind the eye", 1023, Square(1000), {0, 0, -400}, 300, 0},
      {"sphere beyond the draw distance", 100, Square(500), {0, 0, 1200}, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    SetDrawDistance(c.drawDistance);
    AddObject(0, c.centre, c.radius);
    AddPolygon(c.corners);
    PXL_DrawWorldObjects();
    EXPECT_EQ(DrawPolyCount, c.linked);
    EXPECT_EQ(static_cast<int>(AllLinked().size()), c.linked);
  }
}

// Buckets past 1023 never reach the bucket array, whatever the draw
// distance, in the last view's buckets (which end the array): far polygons,
// and the quarters of a split quad whose far corners lie very deep.
TEST_F(WorldPassTest, RecordsPastTheViewsBucketsAreDropped) {
  DrawBuckets = DrawBucketBase + 3 * DrawBucketsPerView;
  SetDrawDistance(4000);
  AddObject(0, {0, 0, 20000}, 30000);
  AddPolygon(Square(20000));  // bucket 2532
  AddObject(0, {0, 0, 100}, 30000);
  AddPolygon({{-100, 100, 100}, {100, 100, 40000}, {100, -100, 100}, {-100, -100, 40000}});
  GameSettings.Subdivide = 1;
  PXL_DrawWorldObjects();
  SetDrawDistance(1023);
  PXL_DrawWorldObjects();
  EXPECT_EQ(DrawPolyCount, 0);
  EXPECT_TRUE(AllLinked().empty());
}

TEST_F(WorldPassTest, FacingTestHonoursTwoSidedBothTrianglesAndMirror) {
  const std::vector<Point> facing = Square(1000);
  const std::vector<Point> reversed = {facing[3], facing[2], facing[1], facing[0]};
  // Triangle 0-1-2 turned away, triangle 0-2-3 facing: corner 1 lies on the
  // same side of the diagonal 0-2 as corner 3.
  const std::vector<Point> secondOnly = {{-100, 100, 1000}, {-50, -90, 1000}, {100, -100, 1000},
                                         {-100, -100, 1000}};
  const std::vector<Point> triangle = {facing[0], facing[1], facing[2]};
  const std::vector<Point> triangleBack = {facing[2], facing[1], facing[0]};
  struct Case {
    const char* name;
    std::vector<Point> corners;
    u16 flags;
    s32 mirror;
    int linked;
  } cases[] = {
      {"facing quad", facing, 0, 0, 1},
      {"reversed quad", reversed, 0, 0, 0},
      {"reversed quad, two-sided", reversed, 0x0004, 0, 1},
      {"facing quad in a mirrored view", facing, 0, 1, 0},
      {"reversed quad in a mirrored view", reversed, 0, 1, 1},
      {"second triangle faces, one tested", secondOnly, 0, 0, 0},
      {"second triangle faces, both tested", secondOnly, 0x0002, 0, 1},
      {"facing triangle", triangle, 0, 0, 1},
      {"reversed triangle", triangleBack, 0, 0, 0},
      {"reversed triangle, two-sided", triangleBack, 0x0004, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    MirrorMode = c.mirror;
    AddObject(0, {0, 0, 1000});
    AddPolygon(c.corners, c.flags);
    PXL_DrawWorldObjects();
    EXPECT_EQ(DrawPolyCount, c.linked);
  }
}

// With splitting on, a quad with one corner behind the eye is drawn as the
// quarters whose outer points lie in front, each in the bucket of its two
// edge midpoints; a quad in bucket 127 is split in four and one in bucket
// 128 is not.
TEST_F(WorldPassTest, NearQuadsAreSplitIntoTheQuartersInFront) {
  GameSettings.Subdivide = 1;
  AddObject(0, {0, 0, 100});
  AddPolygon({{-100, 100, 50}, {100, 100, 50}, {100, -100, 200}, {-100, -100, -30}});
  PXL_DrawWorldObjects();
  // Midpoint depths: 0-1 50, 1-2 125, 2-3 85, 3-0 10; the quarter around
  // corner 3 is not drawn.
  ASSERT_EQ(DrawPolyCount, 3);
  ASSERT_EQ(Bucket(42).size(), 1u);  // (50 + 125) >> 4, + 32
  ASSERT_EQ(Bucket(45).size(), 1u);  // (125 + 85) >> 4
  ASSERT_EQ(Bucket(35).size(), 1u);  // (10 + 50) >> 4
  const DrawPoly& q1 = *Bucket(42)[0];
  // M01 (0, 100, 50), corner 1 (100, 100, 50), M12 (100, 0, 125), centre
  // (0, 0, 125).
  ExpectCorners(q1, {{320, -784}, {1344, -784}, {729, 240}, {320, 240}});
  EXPECT_EQ(q1.flags, POLY_QUAD);
  EXPECT_EQ(q1.corner[0].u, (0 + (1 << 20)) / 2);
  EXPECT_EQ(q1.corner[3].v, ((1 << 20) + (3 << 20)) / 2);

  struct Case {
    s32 depth;
    int records;
  } cases[] = {{760, 4}, {768, 1}};  // buckets 127 and 128
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Reset();
    GameSettings.Subdivide = 1;
    AddObject(0, {0, 0, c.depth});
    AddPolygon(Square(c.depth));
    PXL_DrawWorldObjects();
    EXPECT_EQ(DrawPolyCount, c.records);
  }
}

// The quad's own bucket decides whether it is drawn; its quarters are not
// held to the draw distance again. A plane quad 10 deep at corner 0 and 400
// at corner 2 (205 at 1 and 3) lies in bucket ((10 + 400) >> 4) + 32 = 57;
// with the draw distance at 60 the quarter around corner 2, between the
// midpoints 1-2 and 2-3 (both 302 deep), lands in ((302 + 302) >> 4) + 32 =
// 69 and is still linked, beside the other three (buckets 57, 57 and 45).
TEST_F(WorldPassTest, QuartersOfASplitQuadAreNotHeldToTheDrawDistance) {
  GameSettings.Subdivide = 1;
  SetDrawDistance(60);
  AddObject(0, {0, 0, 200});
  AddPolygon({{-100, 100, 10}, {100, 100, 205}, {100, -100, 400}, {-100, -100, 205}});
  PXL_DrawWorldObjects();
  EXPECT_EQ(DrawPolyCount, 4);
  EXPECT_EQ(Bucket(69).size(), 1u);
  EXPECT_EQ(Bucket(57).size(), 2u);
  EXPECT_EQ(Bucket(45).size(), 1u);
}

// A moving object turned a quarter turn about y around its pivot: lit,
// bias 28, never split.
TEST_F(WorldPassTest, MovingObjectTurnsAboutItsPivot) {
  GameSettings.Subdivide = 1;
  TrackObject& o = AddObject(2, {0, 0, 600});
  o.rotY = 1024;  // model (x, y, z) -> (z, y, -x)
  AddPolygon({{0, 100, -100}, {0, 100, 100}, {0, -100, 100}, {0, -100, -100}}, 0, 20 << 16);
  PXL_DrawWorldObjects();
  ASSERT_EQ(DrawPolyCount, 1);
  const auto linked = Bucket(103);  // ((600 + 600) >> 4) + 28
  ASSERT_EQ(linked.size(), 1u);
  ExpectCorners(*linked[0], {{235, 155}, {405, 155}, {405, 325}, {235, 325}});
  EXPECT_EQ(linked[0]->flags, POLY_QUAD | POLY_GOURAUD);
  EXPECT_EQ(linked[0]->corner[1].g, 20 << 16);
  // Only the depth is kept of a moving object's camera coordinates.
  EXPECT_EQ(TrackVertices[0].camZ, 600);
  EXPECT_EQ(TrackVertices[0].camX, 0);
}

TEST_F(WorldPassTest, RingsOfSectionsAndHiddenObjects) {
  struct Case {
    const char* name;
    s16 type;
    s16 radius;
    s32 gameMode;
    int records;
  } cases[] = {
      {"shown section", 0, 3000, 0, 2},
      {"hidden section keeps its rings", 0, -1, 0, 1},
      {"hidden scenery shows nothing", 1, -1, 0, 0},
      {"time attack draws no track rings", 0, 3000, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameMode = c.gameMode;
    AddObject(c.type, {0, 0, 1000}, c.radius);
    AddPolygon(Square(1000));
    AddRing({0, 0, 800});
    PXL_DrawWorldObjects();
    EXPECT_EQ(DrawPolyCount, c.records);
  }

  Reset();
  AddObject(0, {0, 0, 1000}, -1);
  AddRing({0, 0, 800});
  PXL_DrawWorldObjects();
  const auto ring = Bucket(100);  // 800 >> 3
  ASSERT_EQ(ring.size(), 1u);
  const DrawPoly& s = *ring[0];
  EXPECT_EQ(s.flags, POLY_SPRITE);
  EXPECT_EQ(s.tpage, kWorldPassEffectsPage);
  // 320 -+ 12 * 512 / 800 (7.68) truncated.
  EXPECT_EQ(s.corner[0].x, 313);
  EXPECT_EQ(s.corner[0].y, 233);
  EXPECT_EQ(s.corner[2].x, 327);
  EXPECT_EQ(s.corner[2].y, 247);
  EXPECT_EQ(s.corner[0].u, (3 << 20) + 0x4000);
  EXPECT_EQ(s.corner[2].v, 0xFC000);
}

// On the emerald course the colour waves light moving objects always and
// the track only while gouraud lighting is on; unlit track vertices keep
// their colours.
TEST_F(WorldPassTest, EmeraldColourWaves) {
  struct Case {
    const char* name;
    s16 type;
    s32 gouraud;
    bool waves;
  } cases[] = {
      {"section, gouraud off", 0, 0, false},
      {"section, gouraud on", 0, POLY_GOURAUD, true},
      {"moving object, gouraud off", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Course = 5;
    GouraudFlag = c.gouraud;
    CyclePhase[0] = 123, CyclePhase[1] = 700, CyclePhase[2] = 2011;
    AddObject(c.type, c.type == 2 ? Point{0, 0, 1000} : Point{0, 0, 0});
    AddPolygon(c.type == 2 ? Square(0) : Square(1000), 0, 5 << 13);
    PXL_DrawWorldObjects();
    ASSERT_EQ(DrawPolyCount, 1);
    const TrackVertex& v = TrackVertices[1];  // x 100, y 100, z 1000 or 0
    const s32 r = SinTable[(100 + 123) & 4095] * 64 + 0x100020;
    const s32 g = SinTable[(100 + 700) & 4095] * 64 + 0x100020;
    const s32 b = SinTable[(v.z + 2011) & 4095] * 64 + 0x100020;
    if (c.waves) {
      EXPECT_EQ(v.r, r);
      EXPECT_EQ(v.g, g);
      EXPECT_EQ(v.b, b);
      EXPECT_EQ(DrawList[0].corner[1].r, r);
      EXPECT_TRUE(DrawList[0].flags & POLY_GOURAUD);
    } else {
      EXPECT_EQ(v.r, 5 << 13);
      EXPECT_FALSE(DrawList[0].flags & POLY_GOURAUD);
    }
  }
}

// The lightning flash raises lit corners, clamped at 0x1FFFFF.
TEST_F(WorldPassTest, FlashRaisesLitCorners) {
  GouraudFlag = POLY_GOURAUD;
  LightningFrames = 3;
  LightningLight[0] = 191 * 8192 + 4096, LightningLight[1] = 0, LightningLight[2] = 8192;
  AddObject(0, {0, 0, 1000});
  AddPolygon(Square(1000), 0, 128 * 8192);
  PXL_DrawWorldObjects();
  ASSERT_EQ(DrawPolyCount, 1);
  EXPECT_EQ(DrawList[0].corner[0].r, 0x1FFFFF);
  EXPECT_EQ(DrawList[0].corner[0].g, 128 * 8192);
  EXPECT_EQ(DrawList[0].corner[0].b, 129 * 8192);
  EXPECT_EQ(TrackVertices[0].r, 128 * 8192);
}

TEST_F(WorldPassTest, DistanceTranslucencyByBucket) {
  struct Case {
    s32 depth;
    s32 bucket;
    u16 level;
  } cases[] = {
      {7448, 963, 1 << 9},  // DepthBand[2] + 1
      {7440, 962, 2 << 9},  // DepthBand[2]
      {6448, 838, 0},       // DepthBand[6] exactly
      {6456, 839, 3 << 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bucket);
    Reset();
    AddObject(0, {0, 0, c.depth}, 10000);
    AddPolygon(Square(c.depth));
    PXL_DrawWorldObjects();
    const auto linked = Bucket(c.bucket);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0]->flags & POLY_LEVEL, c.level);
  }
}

// A course whose objects all crowd one bucket: the pool fills to its last
// record and the pass stops there (the objects after it and their rings are
// missing); the other emitters add nothing to a full pool.
TEST_F(WorldPassTest, CrowdOfObjectsInOneBucketFillsThePoolAndNoMore) {
  AddObject(0, {0, 0, 1000});
  for (int k = 0; k < 11; ++k) AddPolygon(Square(1000));
  AddRing({0, 0, 1000});
  const TrackObject shared = VisObj[0];
  VisObjCount = 1000;
  for (int i = 1; i < VisObjCount; ++i) VisObj[i] = shared;
  PXL_DrawWorldObjects();
  EXPECT_EQ(DrawPolyCount, DrawPolyMax);
  // 853 objects of 11 polygons and a ring, then 4 polygons of the next.
  EXPECT_EQ(Bucket(157).size(), 853u * 11 + 4);
  EXPECT_EQ(Bucket(125).size(), 853u);

  Particles[0].life = 5, Particles[0].z = 1000 << 8, Particles[0].halfSize = 8;
  HomingCollectables[0].life = 5, HomingCollectables[0].z = 1000 << 8;
  GroundEffectLife[0] = 5;
  GroundEffectOwner[0] = 0;
  GroundEffects[0] = {{{-40, 0, 1040}, {40, 0, 1040}, {40, 0, 960}, {-40, 0, 960}}};
  GroundQuad quad{{{-40, -50, 1040}, {40, -50, 1040}, {40, -50, 960}, {-40, -50, 960}}};
  PXL_DrawWorldSprite(0, 0, 1000);
  PXL_DrawPointSprites(HomingCollectables);
  PXL_DrawAnimSprites(Particles);
  PXL_DrawWorldQuad(&quad);
  PXL_DrawGroundQuads();
  PXL_DrawDecalQuads(&GroundMarkHeads[0][0]);
  EXPECT_EQ(DrawPolyCount, DrawPolyMax);
  EXPECT_EQ(AllLinked().size(), static_cast<std::size_t>(DrawPolyMax));
  EXPECT_EQ(GroundEffectLife[0], 5);
}

// A floor-aligned shadow on empty ground under a camera 100 units up.
TEST_F(WorldPassTest, ObjectShadowOnLevelGround) {
  InstallEmptyTerrain();
  CameraPos[1] = 100;
  CameraPosFx[1] = 100 << 12;
  PXL_DrawObjectShadow(0, 0, 800 << 12, 32);
  // Axes U = (4095, -6, 0), W = (0, 0, 4096): corners (-31, 0, 832),
  // (31, 0, 832), (31, 0, 768), (-31, 0, 768); bucket (1600 >> 4) + 12.
  const auto linked = Bucket(112);
  ASSERT_EQ(linked.size(), 1u);
  const DrawPoly& p = *linked[0];
  ExpectCorners(p, {{301, 301}, {339, 301}, {340, 306}, {300, 306}});
  EXPECT_EQ(p.flags, 0x1001);
  EXPECT_EQ(p.tpage, kWorldPassEffectsPage);
  EXPECT_EQ(p.corner[1].u, 127 << 16);
  EXPECT_EQ(p.corner[2].v, 239 << 16);
}

// A weather mark that leaves the draw distance is freed by the view that
// spawned it and only left out by another; one in range is drawn additive
// from its animation cell of the icons page.
TEST_F(WorldPassTest, GroundEffectsAreFreedOnlyByTheirOwnView) {
  SetDrawDistance(200);
  auto place = [](int k, s32 z, s32 owner) {
    GroundEffectLife[k] = 5;
    GroundEffectOwner[k] = owner;
    GroundEffectFrame[k] = 5;
    // The stored heights are ignored: the marks lie at height 0.
    GroundEffects[k] = {{{-40, 77, z + 40}, {40, 77, z + 40}, {40, 77, z - 40}, {-40, 77, z - 40}}};
  };
  CameraPos[1] = 100;
  place(0, 3000, 0);  // bucket (6000 >> 4) + 48 = 423
  place(1, 3000, 1);
  place(2, 1000, 1);  // bucket 173
  PXL_DrawGroundQuads();
  EXPECT_EQ(GroundEffectLife[0], 0);
  EXPECT_EQ(GroundEffectLife[1], 5);
  EXPECT_EQ(GroundEffectLife[2], 5);
  ASSERT_EQ(DrawPolyCount, 1);
  const auto linked = Bucket(173);
  ASSERT_EQ(linked.size(), 1u);
  const DrawPoly& p = *linked[0];
  EXPECT_EQ(p.flags, 0x29);
  EXPECT_EQ(p.tpage, kWorldPassIconsPage);
  EXPECT_EQ(p.corner[0].u, 0xE00000);
  EXPECT_EQ(p.corner[1].u, 0xFFFFFF);
  EXPECT_EQ(p.corner[0].v, 64 << 16);
  EXPECT_EQ(p.corner[3].v, (64 << 16) + 0x1FFFFF);
  // Corner 0 (-40, -100, 1040): 320 - 20480 / 1040, 240 + 51200 / 1040.
  EXPECT_EQ(p.corner[0].x, 301);
  EXPECT_EQ(p.corner[0].y, 289);
}

// The course's shadow squares follow their objects; an object past the
// loaded course counts as hidden.
TEST_F(WorldPassTest, CourseShadowSquaresFollowTheirObjects) {
  Course = 1;
  VisObjCount = 606;  // objects 606 and 607 are not loaded
  for (int i = 0; i < VisObjCount; ++i) VisObj[i].radius = 10;
  VisObj[498].radius = -1;
  for (auto& q : ObjectShadowQuads) {
    q = {{{-40, -50, 1040}, {40, -50, 1040}, {40, -50, 960}, {-40, -50, 960}}};
  }
  PXL_DrawCourseQuads();
  // Pairs (5, 498) hidden, (0, 606) and (1, 607) not loaded; (2, 502),
  // (3, 604), (4, 605), (7, 601) and (8, 500) drawn, bucket (2000 >> 4) + 16.
  EXPECT_EQ(DrawPolyCount, 5);
  const auto linked = Bucket(141);
  ASSERT_EQ(linked.size(), 5u);
  EXPECT_EQ(linked[0]->flags, 0x1001);
  EXPECT_EQ(linked[0]->corner[1].u, (128 << 16) - 1);
}

// A hit item box's sparkle is drawn as an additive sprite of the effects
// page's first sparkle cell.
TEST_F(WorldPassTest, AnItemBoxSparkleIsAnAdditiveSpriteOfTheEffectsPage) {
  Keep(ObjectPhases), Keep(FrameCounters), Keep(RandomWordPtr);
  AddObject(1, {0, 0, 2000});
  ResetObjectPhases(0);
  ObjectPhases.boxRate[0] = 256;
  FrameCounters[11] = 0;
  RandomWordPtr = 0;
  SpawnItemBoxSparkles(0, -1, -1);
  PXL_DrawAnimSprites(Particles);
  const auto linked = AllLinked();
  ASSERT_EQ(linked.size(), 1u);
  const DrawPoly& p = *linked[0].second;
  EXPECT_EQ(p.flags, POLY_ADDITIVE | POLY_SPRITE);
  EXPECT_EQ(p.tpage, kWorldPassEffectsPage);
  EXPECT_EQ(p.corner[0].u, 0);
  EXPECT_EQ(p.corner[0].v, 96 << 16);
  EXPECT_EQ(p.corner[2].u, (16 << 16) - 1);
  EXPECT_EQ(p.corner[2].v, (112 << 16) - 1);
}

}  // namespace
}  // namespace tarvex
