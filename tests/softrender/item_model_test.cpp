// Items and models drawn at a place: the built-in item model's data (a
// closed, consistently wound surface on its one cell), the item drawn into a
// small surface at 15 and 16 bits (its cell lit by its shade), the bucket
// rules (a model drawn at a place keeps a negative bucket in bucket 0, the
// item drops it), the placement of track objects by type and divisor and
// their turn, the emerald colour waves and the unlit twin, the world item's
// sphere test, flash and distance fade, and the pick-up markers.
#include "softrender/item_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "raster/draw_list_walk.h"
#include "raster/polygon_functions.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/models_at_place.h"
#include "softrender/world_pass.h"
#include "softrender/softrender_fixture.h"

namespace tarvex {
namespace {

using testing::kBackground;
using testing::kSentinel;
using testing::Page;
using testing::Surface16;

constexpr u8 kItemPage = 3;
constexpr u8 kItemModelEffectsPage = 7;

// The shade of the item's flat top: its brightest.
constexpr s32 kTopShade = 2068820;

class ItemModelTest : public testing::SoftRenderTest {
 protected:
  void SetUp() override {
    SoftRenderTest::SetUp();
    Keep(TrackVertices), Keep(TrackPolygons), Keep(Course), Keep(CyclePhase), Keep(AnimFrame);
    Keep(CameraMatrix), Keep(CameraPos), Keep(LightningFrames), Keep(LightningLight);
    Keep(PickupMarkers), Keep(ItemModelVertices), Keep(ItemModelPolygons), Keep(TPageRole);
    vertices_.assign(64, TrackVertex{});
    polygons_.assign(16, TrackPolygon{});
    TrackVertices = vertices_.data();
    TrackPolygons = polygons_.data();
    Course = 1;
    LightningFrames = 0;
    std::memset(CameraMatrix, 0, sizeof CameraMatrix);
    for (int i = 0; i < 3; ++i) CameraMatrix[i][i] = 4096;
    for (s32& c : CameraPos) c = 0;
    for (TrackPolygon& p : ItemModelPolygons) p.page = kItemPage;
    TPageRole[TPSLOT_EFFECTS] = kItemModelEffectsPage;
    for (PickupMarker& m : PickupMarkers) m = PickupMarker{0, 0, 0, -1, 0, 0, 0, nullptr};
  }
  void TearDown() override {
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
    SoftRenderTest::TearDown();
  }

  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }

  void ClearFrame() {
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawPolyCount = 0;
  }

  // Every linked record of the current view with its bucket, far to near.
  static std::vector<std::pair<int, const DrawPoly*>> Linked() {
    std::vector<std::pair<int, const DrawPoly*>> out;
    for (int b = DrawBucketsPerView - 1; b >= 0; --b) {
      for (const DrawPoly* p = DrawBuckets[b]; p != nullptr; p = p->next) out.push_back({b, p});
    }
    return out;
  }
  static std::multiset<int> Buckets() {
    std::multiset<int> out;
    for (const auto& [b, p] : Linked()) out.insert(b);
    return out;
  }

  // A track object whose polygons follow, its vertices new.
  TrackObject& NewObject(s16 type) {
    objects_.push_back(std::make_unique<TrackObject>());
    TrackObject& o = *objects_.back();
    o.type = type;
    o.radius = 500;
    o.firstVertex = static_cast<u16>(vertexCount_);
    o.firstPolygon = static_cast<u16>(polygonCount_);
    return o;
  }
  // A quad (or, with three corners, a triangle) of the object in model
  // coordinates, wound to face a viewer looking along +z.
  TrackPolygon& AddPolygon(TrackObject& o, std::vector<ViewSpacePoint> corners, s32 light = 100 << 13) {
    TrackPolygon& p = TrackPolygons[polygonCount_++];
    p = TrackPolygon{};
    for (std::size_t k = 0; k < 4; ++k) {
      if (k < corners.size()) {
        TrackVertex& v = TrackVertices[vertexCount_];
        v = TrackVertex{};
        v.x = corners[k].x, v.y = corners[k].y, v.z = corners[k].z;
        v.r = v.g = v.b = light;
        p.vertex[k] = static_cast<u16>(vertexCount_++);
        ++o.vertexCount;
      } else {
        p.vertex[k] = p.vertex[k - 1];
      }
      p.uv[k] = {static_cast<s32>(k) << 18, 5 << 16};
    }
    p.page = 9;
    p.flags = corners.size() == 4 ? POLY_QUAD : 0;
    ++o.polygonCount;
    return p;
  }
  // A square of half size h around (cx, cy) at depth z, facing the viewer.
  static std::vector<ViewSpacePoint> Square(s32 cx, s32 cy, s32 z, s32 h = 20) {
    return {{cx - h, cy + h, z}, {cx + h, cy + h, z}, {cx + h, cy - h, z}, {cx - h, cy - h, z}};
  }

  std::vector<TrackVertex> vertices_;
  std::vector<TrackPolygon> polygons_;
  std::vector<std::unique_ptr<TrackObject>> objects_;
  int vertexCount_ = 0, polygonCount_ = 0;
  std::vector<std::function<void()>> restore_;
};

// --- the model's data ---------------------------------------------------------

TEST_F(ItemModelTest, TheItemIsAClosedConsistentlyWoundSurfaceOnItsCell) {
  // Every directed edge between two corner positions is met once the other
  // way round by a neighbouring quad: no hole, no quad turned inside out.
  using Position = std::tuple<s32, s32, s32>;
  std::map<std::pair<Position, Position>, int> edges;
  auto position = [](int i) {
    const TrackVertex& v = ItemModelVertices[i];
    return Position{v.x, v.y, v.z};
  };
  std::set<int> used;
  for (const TrackPolygon& p : ItemModelPolygons) {
    EXPECT_TRUE(p.flags == POLY_QUAD || p.flags == (POLY_QUAD | TRACKPOLY_EITHERHALF)) << p.flags;
    for (int k = 0; k < 4; ++k) {
      ASSERT_LT(p.vertex[k], ItemModelVertexCount);
      used.insert(p.vertex[k]);
      ++edges[{position(p.vertex[k]), position(p.vertex[(k + 1) % 4])}];
      // The whole 8 x 8 cell at (128, 192), corner 0 at its top left.
      EXPECT_EQ(p.uv[k].u, k == 1 || k == 2 ? (136 << 16) - 1 : 128 << 16);
      EXPECT_EQ(p.uv[k].v, k >= 2 ? (200 << 16) - 1 : 192 << 16);
    }
  }
  EXPECT_EQ(used.size(), std::size_t(ItemModelVertexCount));
  for (const auto& [edge, n] : edges) {
    EXPECT_EQ(n, 1);
    const auto back = edges.find({edge.second, edge.first});
    EXPECT_TRUE(back != edges.end() && back->second == 1)
        << "edge (" << std::get<0>(edge.first) << "," << std::get<1>(edge.first) << ","
        << std::get<2>(edge.first) << ") has no neighbour";
  }
  for (const TrackVertex& v : ItemModelVertices) {
    EXPECT_LE(std::abs(v.x), 38);
    EXPECT_LE(std::abs(v.y), 45);
    EXPECT_LE(std::abs(v.z), 33);
  }
  EXPECT_EQ(*std::min_element(std::begin(ItemModelShade), std::end(ItemModelShade)), 146432);
  EXPECT_EQ(*std::max_element(std::begin(ItemModelShade), std::end(ItemModelShade)), kTopShade);
}

// --- the item at a camera-space place, in pixels ----------------------------------

// The 5-, 6- or 5-bit channels of a 16- or 15-bit pixel.
struct ItemModelChannels {
  int r, g, b;
};
ItemModelChannels Split(u16 p, s32 bpp) {
  if (bpp == 16) return {p >> 11, (p >> 5) & 63, p & 31};
  return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
}

TEST_F(ItemModelTest, ItemSeenFromAboveShowsItsCellLitByItsShadeAtBothDepths) {
  // The cell holds red 16, green 0, blue 31; the rest of the page strong
  // green. Lit in (128, 0, 0): green light 0 and blue light 0 take 12 whole
  // units off (24 off the 6-bit green), so every pixel from the cell shows
  // green 0 and blue 19, and red 16 + (128 x shade >> 8 >> 16) - 12: 19 on the
  // flat top, down to 12 at the widest ring.
  for (const s32 bpp : {16, 15}) {
    SCOPED_TRACE(bpp);
    SetDepth(bpp);
    pRender = bpp == 16 ? &PolygonFunctions16 : &PolygonFunctions15;
    const u16 cell = static_cast<u16>(bpp == 16 ? (16 << 11 | 31) : (16 << 10 | 31));
    Page page(static_cast<u16>(bpp == 16 ? 60 << 5 : 30 << 5));
    for (int t = 192; t < 200; ++t)
      for (int s = 128; s < 136; ++s) page.At(s, t) = cell;
    TPageSlot[kItemPage] = page.texels.data();
    Surface16 screen(kBackground, kSentinel);
    Lock(screen);
    ClearFrame();
    ViewScaleX = ViewScaleY = 64;
    // Turned a quarter turn about x: the flat top faces the eye.
    PXL_DrawItemModel(0, 0, 300, 3072, 0, 0, 0, 0, 128, 0, 0);
    ASSERT_GT(DrawPolyCount, 0);
    PXL_RenderDrawList(DrawDistance, 0);
    EXPECT_TRUE(screen.SentinelsIntact());

    const ItemModelChannels centre = Split(screen.At(ViewCentreX, ViewCentreY), bpp);
    EXPECT_EQ(centre.r, 16 + ((128 * kTopShade >> 8) >> 16) - 12);
    int drawn = 0, darkest = 31;
    for (int y = 0; y < testing::kHeight; ++y) {
      for (int x = 0; x < testing::kWidth; ++x) {
        if (screen.At(x, y) == kBackground) continue;
        ++drawn;
        const ItemModelChannels c = Split(screen.At(x, y), bpp);
        EXPECT_EQ(c.g, 0) << x << "," << y;  // a texel from outside the cell shows green
        EXPECT_EQ(c.b, 19) << x << "," << y;
        EXPECT_GE(c.r, 12) << x << "," << y;
        EXPECT_LE(c.r, 19) << x << "," << y;
        darkest = std::min(darkest, c.r);
      }
    }
    // The balloon is wider than the top and darker toward its widest ring.
    EXPECT_GT(drawn, 100);
    EXPECT_LE(darkest, 16);
  }
}

TEST_F(ItemModelTest, ModelsKeepANegativeBucketInBucketZeroTheItemDropsIt) {
  // A model drawn at a place: every record of bias 0 in bucket b lands in
  // max(b - 100, 0) with bias -100.
  TrackObject& o = NewObject(2);
  for (s32 z : {200, 600, 1200, 2000, 3000}) AddPolygon(o, Square(0, 0, z));
  PXL_DrawModelAt(0, 0, 0, 0, 0, 0, &o, 0, 0, 0);
  const std::multiset<int> plain = Buckets();
  EXPECT_EQ(plain, (std::multiset<int>{25, 75, 150, 250, 375}));
  ClearFrame();
  PXL_DrawModelAt(0, 0, 0, 0, 0, 0, &o, -100, 0, 0);
  EXPECT_EQ(Buckets(), (std::multiset<int>{0, 0, 50, 150, 275}));
  // Past the draw distance the bucket itself counts, not the one it is
  // linked into.
  ClearFrame();
  SetDrawDistance(200);
  PXL_DrawModelAt(0, 0, 0, 0, 0, 0, &o, -100, 0, 0);
  EXPECT_EQ(Buckets(), (std::multiset<int>{0, 0, 50, 150}));
  SetDrawDistance(1023);

  // The item: the quads whose bucket would be negative are not linked, the
  // others keep their bucket plus the bias.
  ClearFrame();
  PXL_DrawItemModel(0, 0, 300, 0, 0, 0, 0, 0, 200, 200, 200);
  const std::multiset<int> item = Buckets();
  ASSERT_FALSE(item.empty());
  const int bias = -(*item.begin() + *item.rbegin()) / 2;  // half of them nearer than 0
  std::multiset<int> kept;
  for (int b : item) {
    if (b + bias >= 0) kept.insert(b + bias);
  }
  ASSERT_LT(kept.size(), item.size());
  ASSERT_FALSE(kept.empty());
  ClearFrame();
  PXL_DrawItemModel(0, 0, 300, 0, 0, 0, bias, 0, 200, 200, 200);
  EXPECT_EQ(Buckets(), kept);
}

// --- models at a place ----------------------------------------------------------------

TEST_F(ItemModelTest, ModelPointsArePlacedByTypeAndShrunkByTheDivisor) {
  // With no turn a model point lands at (x, y, z) plus its model
  // coordinates: as stored (type 2), from the pivot (type 1) or from the
  // object's position (type 0), divided by the divisor when not 0.
  struct Case {
    const char* name;
    s16 type;
    s32 divisor;
    ViewSpacePoint want;  // camera point of the vertex (130, -70, 50)
  };
  const Case cases[] = {
      {"moving object", 2, 0, {1130, 930, 2050}},
      {"moving object halved", 2, 2, {1065, 965, 2025}},
      {"object about its pivot", 1, 0, {1100, 1010, 2020}},
      {"object about its pivot halved", 1, 2, {1050, 1005, 2010}},
      {"section from its position", 0, 0, {1120, 920, 2010}},
      {"section thirded", 0, 3, {1040, 974, 2003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vertexCount_ = polygonCount_ = 0;
    TrackObject& o = NewObject(c.type);
    o.pivotX = 30, o.pivotY = -80, o.pivotZ = 30;
    o.x = 10, o.y = 10, o.z = 40;
    AddPolygon(o, {{130, -70, 50}, {150, -70, 50}, {150, -90, 50}});
    ViewScaleX = ViewScaleY = 64;
    PXL_DrawModelAt(1000, 1000, 2000, 0, 0, 0, &o, 0, 0, c.divisor);
    const TrackVertex& v = TrackVertices[o.firstVertex];
    EXPECT_EQ(v.camZ, c.want.z);
    EXPECT_EQ(v.sx, ViewCentreX + c.want.x * 64 / c.want.z);
    EXPECT_EQ(v.sy, ViewCentreY - c.want.y * 64 / c.want.z);
  }
}

TEST_F(ItemModelTest, ModelTurnsAboutYThenZThenX) {
  // A point on the x axis, turned a quarter about y (to -z) and then a
  // quarter about x (to +y); turned about x first it would stay on -z.
  struct Case {
    const char* name;
    s32 angleX, angleY, angleZ;
    ViewSpacePoint want;  // offset of the point (100, 0, 0) from the origin
  };
  const Case cases[] = {
      {"no turn", 0, 0, 0, {100, 0, 0}},
      {"quarter about y", 0, 1024, 0, {0, 0, -100}},
      {"quarter about z", 0, 0, 1024, {0, 100, 0}},
      {"about y, then x", 1024, 1024, 0, {0, 100, 0}},
      {"about z, then x", 1024, 0, 1024, {0, 0, 100}},
      {"half about y", 0, 2048, 0, {-100, 0, 0}},
  };
  TrackObject& o = NewObject(2);
  AddPolygon(o, {{100, 0, 0}, {100, 10, 0}, {110, 0, 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFrame();
    PXL_DrawModelAt(0, 0, 1000, c.angleX, c.angleY, c.angleZ, &o, 0, 0, 0);
    const TrackVertex& v = TrackVertices[o.firstVertex];
    const s32 z = 1000 + c.want.z;
    EXPECT_EQ(v.camZ, z);
    EXPECT_EQ(v.sx, ViewCentreX + c.want.x * ViewScaleX / z);
    EXPECT_EQ(v.sy, ViewCentreY - c.want.y * ViewScaleY / z);
  }
}

TEST_F(ItemModelTest, ModelRecordsAreLitOrUnlitAndNeverMirrored) {
  TrackObject& o = NewObject(2);
  AddPolygon(o, Square(0, 0, 0));
  const s32 light = 100 << 13;
  ViewScaleX = ViewScaleY = 512;  // the square some 50 pixels wide
  struct Case {
    const char* name;
    s32 course, mirror;
    bool lit;
    u16 flags;
    bool waves;
  };
  const Case cases[] = {
      {"lit by the vertex colours", 1, 0, true, POLY_QUAD | POLY_GOURAUD | 0x0200, false},
      {"the same with the camera mirrored", 1, 1, true, POLY_QUAD | POLY_GOURAUD | 0x0200, false},
      {"emerald course: colour waves", 5, 0, true, POLY_QUAD | POLY_GOURAUD | 0x0200, true},
      {"unlit twin", 1, 0, false, POLY_QUAD | 0x0200, false},
      {"unlit twin on the emerald course", 5, 0, false, POLY_QUAD | 0x0200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFrame();
    for (u32 i = 0; i < o.vertexCount; ++i) {
      TrackVertex& v = TrackVertices[o.firstVertex + i];
      v.r = v.g = v.b = light;
    }
    Course = c.course;
    MirrorMode = c.mirror;
    CyclePhase[0] = 100, CyclePhase[1] = 1200, CyclePhase[2] = 3000;
    if (c.lit) {
      PXL_DrawModelAt(0, 0, 400, 0, 0, 0, &o, 0, 0x0200, 0);
    } else {
      PXL_DrawModelAtAlt(0, 0, 400, 0, 0, 0, &o, 0, 0x0200, 0);
    }
    const auto linked = Linked();
    ASSERT_EQ(linked.size(), 1u);
    const DrawPoly& p = *linked[0].second;
    EXPECT_EQ(linked[0].first, 50);
    EXPECT_EQ(p.flags, c.flags);
    EXPECT_EQ(p.tpage, 9);
    const TrackVertex& v0 = TrackVertices[o.firstVertex];
    if (c.waves) {
      EXPECT_EQ(v0.r, SinTable[(-20 + 100) & 4095] * 64 + 0x100020);
      EXPECT_EQ(v0.g, SinTable[(20 + 1200) & 4095] * 64 + 0x100020);
      EXPECT_EQ(v0.b, SinTable[(0 + 3000) & 4095] * 64 + 0x100020);
    } else {
      EXPECT_EQ(v0.r, light);
    }
    if (c.lit) {
      EXPECT_EQ(p.corner[0].r, v0.r);
    }
    EXPECT_EQ(p.corner[1].u, 1 << 18);
  }
}

TEST_F(ItemModelTest, AFullPoolEndsTheModelsPolygons) {
  TrackObject& o = NewObject(2);
  for (s32 z : {200, 300, 400, 500, 600}) AddPolygon(o, Square(0, 0, z));
  UsePool(3);
  PXL_DrawModelAt(0, 0, 0, 0, 0, 0, &o, 0, 0, 0);
  EXPECT_EQ(DrawPolyCount, 3);
  EXPECT_EQ(Linked().size(), 3u);
  PXL_DrawItemModel(0, 0, 300, 0, 0, 0, 0, 0, 9, 9, 9);
  EXPECT_EQ(DrawPolyCount, 3);
}

// --- the item in the world ------------------------------------------------------------

TEST_F(ItemModelTest, WorldItemIsTestedByItsSphereBeforeItsVerticesTurn) {
  // A centre 95 units behind the eye is still tested (and its vertices
  // turned, though none lies in front); one unit further is not, nor is one
  // whose sphere lies past the draw distance or off the view.
  struct Case {
    const char* name;
    s32 x, z;
    bool turned;
  };
  const Case cases[] = {
      {"ahead", 0, 500, true},
      {"95 behind the eye", 0, -95, true},
      {"96 behind the eye", 0, -96, false},
      {"sphere at the draw distance", 0, 8286, true},
      {"sphere past the draw distance", 0, 8287, false},
      {"far off to the right", 4000, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFrame();
    for (TrackVertex& v : ItemModelVertices) v.camZ = 0x7777;
    PXL_DrawItemInWorld(c.x, 0, c.z, 0, 0, 0, 255, 255, 255);
    EXPECT_EQ(ItemModelVertices[0].camZ != 0x7777, c.turned);
    if (c.z < 0) {
      EXPECT_EQ(DrawPolyCount, 0);
    }
  }
}

TEST_F(ItemModelTest, WorldItemFadesOutNearTheDrawDistance) {
  // Bucket ((z0 + z2) >> 4) + 16 of items at a few depths, each wholly in
  // one band: DepthBand 2, 4, 6 = 962, 900, 838.
  struct Case {
    s32 z;
    u16 level;
  };
  const Case cases[] = {{400, 0}, {4000, 0}, {6800, 3 << 9}, {7300, 2 << 9}, {7800, 1 << 9}, {8200, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    ClearFrame();
    PXL_DrawItemInWorld(0, 0, c.z, 0, 0, 0, 255, 255, 255);
    const auto linked = Linked();
    if (c.z == 8200) {  // every quad past the draw distance
      EXPECT_TRUE(linked.empty());
      continue;
    }
    ASSERT_FALSE(linked.empty());
    for (const auto& [b, p] : linked) {
      EXPECT_EQ(p->flags & POLY_LEVEL, c.level) << b;
      EXPECT_TRUE(p->flags & POLY_GOURAUD);
      EXPECT_EQ(p->tpage, kItemPage);
      EXPECT_GE(b, c.z / 8 + 16 - 6);
      EXPECT_LE(b, c.z / 8 + 16 + 6);
    }
  }
}

TEST_F(ItemModelTest, WorldItemIsPlacedThroughTheCameraLikeTheItemAtAPlace) {
  // A camera half a turn about y at (100, 50, 900): the item at world
  // (100, 50, 400) is 500 ahead, its x mirrored by the turn.
  std::memset(CameraMatrix, 0, sizeof CameraMatrix);
  CameraMatrix[0][0] = -4096, CameraMatrix[1][1] = 4096, CameraMatrix[2][2] = -4096;
  CameraPos[0] = 100, CameraPos[1] = 50, CameraPos[2] = 900;
  PXL_DrawItemInWorld(100, 50, 400, 0, 0, 0, 200, 100, 50);
  std::vector<TrackVertex> world(std::begin(ItemModelVertices), std::end(ItemModelVertices));
  const auto worldRecords = Linked();
  ClearFrame();
  // Turned half about y at the place: the same vertices.
  PXL_DrawItemModel(0, 0, 500, 0, 2048, 0, 16, 0, 200, 100, 50);
  for (int i = 0; i < ItemModelVertexCount; ++i) {
    EXPECT_EQ(world[i].camZ, ItemModelVertices[i].camZ) << i;
    EXPECT_EQ(world[i].sx, ItemModelVertices[i].sx) << i;
    EXPECT_EQ(world[i].sy, ItemModelVertices[i].sy) << i;
    EXPECT_EQ(world[i].r, ItemModelVertices[i].r) << i;
  }
  EXPECT_EQ(worldRecords.size(), Linked().size());
}

TEST_F(ItemModelTest, FlashRaisesTheWorldItemsLightsUpToTheLimit) {
  LightningFrames = 3;
  LightningLight[0] = 255 * 8192 + 4096;
  LightningLight[1] = 10 * 8192 + 4096;
  LightningLight[2] = 0;
  PXL_DrawItemInWorld(0, 0, 500, 0, 0, 0, 255, 0, 100);
  const auto linked = Linked();
  ASSERT_FALSE(linked.empty());
  for (const auto& [b, p] : linked) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(p->corner[k].r, 0x1FFFFF);
      EXPECT_EQ(p->corner[k].g, 10 * 8192 + 4096);
      EXPECT_LT(p->corner[k].b, 100 * 8192);
    }
  }
  // The item at a place takes no flash.
  ClearFrame();
  PXL_DrawItemModel(0, 0, 500, 0, 0, 0, 0, 0, 255, 0, 100);
  for (const auto& [b, p] : Linked()) EXPECT_EQ(p->corner[0].g, 0);
}

// --- the pick-up markers --------------------------------------------------------------

TEST_F(ItemModelTest, MarkersInPlayBobAndRockWithTheirGroundQuad) {
  GroundQuad quad{{{-40, 0, 640}, {40, 0, 640}, {40, 0, 560}, {-40, 0, 560}}};
  CameraPos[1] = 200;  // above the ground, looking ahead
  const s32 frame = 16;
  AnimFrame = frame;
  // A marker out of play draws nothing; the others an item each and their
  // ground quad when they have one.
  PickupMarkers[3] = {0, 40, 600, 95, 255, 0, 0, &quad};
  PickupMarkers[9] = {0, 40, 900, -1, 0, 255, 0, &quad};
  PickupMarkers[12] = {300, 40, 1200, 0, 0, 0, 255, nullptr};
  PXL_DrawItems();
  std::vector<std::pair<int, DrawPoly>> drawn;
  for (const auto& [b, p] : Linked()) drawn.push_back({b, *p});

  ClearFrame();
  const s32 bob = SinTable[frame * 64] >> 10;  // 16 units up at a quarter period
  const s32 rockX = (SinTable[frame * 32] >> 6) & 4095, rockY = (SinTable[frame * 16] >> 6) & 4095;
  EXPECT_EQ(bob, 16);
  PXL_DrawItemInWorld(0, 40 + bob, 600, rockX, rockY, 0, 255, 0, 0);
  PXL_DrawWorldQuad(&quad);
  PXL_DrawItemInWorld(300, 40 + bob, 1200, rockX, rockY, 0, 0, 0, 255);
  std::vector<std::pair<int, DrawPoly>> want;
  for (const auto& [b, p] : Linked()) want.push_back({b, *p});

  ASSERT_EQ(drawn.size(), want.size());
  int shadows = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(drawn[i].first, want[i].first) << i;
    EXPECT_EQ(drawn[i].second.flags, want[i].second.flags) << i;
    EXPECT_EQ(drawn[i].second.tpage, want[i].second.tpage) << i;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(drawn[i].second.corner[k].x, want[i].second.corner[k].x) << i;
      EXPECT_EQ(drawn[i].second.corner[k].y, want[i].second.corner[k].y) << i;
      EXPECT_EQ(drawn[i].second.corner[k].r, want[i].second.corner[k].r) << i;
    }
    shadows += drawn[i].second.tpage == kItemModelEffectsPage;
  }
  EXPECT_EQ(shadows, 1);
}

}  // namespace
}  // namespace tarvex
