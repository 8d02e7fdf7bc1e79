// The Direct3D model emitters on small hand-built models: where a posed
// race model's faces land in their page's bucket and how their corners are
// packed (depth pulled 32 units nearer, own light, texel table), the faces
// the near and far limits, the detail level, the facing test and a pivot
// below the ground take away, character 1's joint tubes, the models at a
// place of the screens, and models, poses, pages, texels and vertex numbers
// that reach past their arrays.
#include "d3d/racer_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/flat_draw_fixture.h"
#include "display/draw_buckets.h"
#include "race/cameras/cameras.h"
#include "assets/course_light.h"
#include "race/effects/weather.h"
#include "race/race_state.h"
#include "base/tables.h"
#include "softrender/draw_list.h"

namespace tarvex {
namespace {

using flat_draw_test::Quad;

// A character without face patches or flames.
constexpr s16 kRacerModelsModel = 4;
constexpr u8 kRacerModelsPage = 34;
// A pose turning nothing (angle 2 plus the quarter turn is a whole turn), and
// the heading whose body turn is none.
constexpr ModelFrame kRacerModelsRest{0, 0, 0, 0, 3072, 0};
constexpr s32 kRacerModelsStraight = 3072;
// The light every vertex of the test model gets: red 200, green 100, blue 50.
constexpr GouraudColour kRacerModelsLight{200 << 13, 100 << 13, 50 << 13};

class D3DRacerModelsTest : public flat_draw_test::FlatDrawTest {
 protected:
  void SetUp() override {
    FlatDrawTest::SetUp();
    InitSinTables();  // the turns are built from the sine table
    models_.KeepAll(CharacterModels, ModelLimbs, ModelVertices, ModelPolygons, ModelFrames, ModelGouraud,
                    MODELFRAMECOUNT, Players, DrawDistance, ScreenScale, MirrorMode, Course, LightningFrames,
                    LightningLight, LightningRGB, LightSourceX, TrackVertices, TrackPolygons);
    std::memset(CharacterModels, 0, sizeof CharacterModels);
    std::memset(ModelLimbs, 0, sizeof ModelLimbs);
    std::memset(ModelVertices, 0, sizeof ModelVertices);
    std::memset(ModelPolygons, 0, sizeof ModelPolygons);
    std::memset(ModelFrames, 0, sizeof ModelFrames);
    std::fill(std::begin(ModelGouraud), std::end(ModelGouraud), kRacerModelsLight);
    MODELFRAMECOUNT = 0;
    DrawDistance = 1000;
    ScreenScale = 2;
    MirrorMode = 0;
    Course = 1;
    LightningFrames = 0;
    std::memset(&racer_, 0, sizeof racer_);
    racer_.type = racer_.modelIndex = kRacerModelsModel;
    racer_.heading = kRacerModelsStraight;
    racer_.z = 500 << 12;
  }

  // Model `m` of `limbs` limbs of one pose, each limb the next `perLimb`
  // polygons and their vertices from the shared arrays' ends.
  static void AddModel(s32 m, s32 limbs, s32 vertexCount = 0) {
    CharacterModel& model = CharacterModels[m];
    model.firstVertex = nextVertex_;
    model.vertexCount = vertexCount;
    model.firstLimb = nextLimb_;
    model.limbCount = limbs;
    model.firstFrame = MODELFRAMECOUNT;
    model.frameCount = limbs;
    model.radius = 60;
    for (s32 l = 0; l < limbs; ++l) ModelFrames[MODELFRAMECOUNT + l] = kRacerModelsRest;
    MODELFRAMECOUNT += limbs;
    nextLimb_ += limbs;
  }
  // A limb of the last model added with the given quads, each of four new
  // vertices (model units, 16 to the world unit) on `page` with texels
  // (0..16, 0..16).
  static void AddLimb(s32 m, s32 l, std::vector<std::vector<s32>> quads, u8 page = kRacerModelsPage) {
    ModelLimb& limb = ModelLimbs[CharacterModels[m].firstLimb + l];
    limb.firstVertex = nextVertex_;
    limb.firstPolygon = nextPolygon_;
    for (const std::vector<s32>& q : quads) {
      TrackPolygon& p = ModelPolygons[nextPolygon_++];
      p.page = page;
      p.flags = POLY_QUAD;
      const s32 us[4] = {0, 16, 16, 0}, vs[4] = {0, 0, 16, 16};
      for (int k = 0; k < 4; ++k) {
        TrackVertex& v = ModelVertices[nextVertex_];
        v.x = q[3 * k], v.y = q[3 * k + 1], v.z = q[3 * k + 2];
        p.vertex[k] = static_cast<u16>(nextVertex_++);
        p.uv[k] = {us[k] << 16, vs[k] << 16};
      }
    }
    limb.vertexCount = nextVertex_ - limb.firstVertex;
    limb.polygonCount = nextPolygon_ - limb.firstPolygon;
    CharacterModels[m].vertexCount = std::max(CharacterModels[m].vertexCount, nextVertex_ - CharacterModels[m].firstVertex);
  }
  void TearDown() override {
    nextVertex_ = nextLimb_ = nextPolygon_ = 0;
    models_.Restore();
    FlatDrawTest::TearDown();
  }

  // A quad of 20 x 10 world units facing the camera, its top edge 10 units
  // above the model's origin.
  static std::vector<s32> FacingQuad() { return {-160, 160, 0, 160, 160, 0, 160, 0, 0, -160, 0, 0}; }
  static void ClearBuckets() {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }

  static inline s32 nextVertex_ = 0, nextLimb_ = 0, nextPolygon_ = 0;
  Racer racer_;
  testing::SavedGlobals models_;
};

TEST_F(D3DRacerModelsTest, ARaceModelsFaceIsPackedPulled32UnitsNearerInItsOwnLight) {
  AddModel(kRacerModelsModel, 1);
  AddLimb(kRacerModelsModel, 0, {FacingQuad()});
  D3D_DrawRacerModel(&racer_);
  const std::vector<Quad> quads = BucketQuads(kRacerModelsPage);
  ASSERT_EQ(quads.size(), 1u);
  ASSERT_EQ(VerticesQueued(), 4);
  // Camera (-+10, 10 or 0, 500): 320 + trunc(-+10 x 512 / 500), 240 - trunc(10 x 512 / 500).
  const float xs[4] = {310, 330, 330, 310}, ys[4] = {230, 230, 240, 240};
  const float tus[4] = {0, 16, 16, 0}, tvs[4] = {0, 0, 16, 16};
  for (int k = 0; k < 4; ++k) {
    const D3DTLVERTEX& v = quads[0][k];
    EXPECT_EQ(v.sx, xs[k]) << k;
    EXPECT_EQ(v.sy, ys[k]) << k;
    EXPECT_FLOAT_EQ(v.sz, 468.0f / 7968.0f) << k;
    EXPECT_FLOAT_EQ(v.rhw, 1.0f / 468.0f) << k;
    EXPECT_EQ(v.color, 0xFFC86432u) << k;
    EXPECT_EQ(v.tu, tus[k]) << k;  // the fixture's texel table gives the texel itself
    EXPECT_EQ(v.tv, tvs[k]) << k;
    EXPECT_EQ(v.specular, 0u);
  }
  // The pulled depth stays in the vertex records.
  EXPECT_EQ(ModelVertices[0].camZ, 468);
  EXPECT_EQ(racer_.matrixValid, 1);
  EXPECT_EQ(racer_.limbCacheValid[0], 1);

  // The lightning flash lights the model through its vertex colours alone:
  // the packing adds no tint of its own.
  ClearBuckets();
  LightningFrames = 5;
  LightningLight[0] = LightningLight[1] = LightningLight[2] = 10 << 13;
  LightningRGB[0] = LightningRGB[1] = LightningRGB[2] = 10;
  D3D_DrawRacerModel(&racer_);
  ASSERT_EQ(VerticeCount[kRacerModelsPage], 4);
  EXPECT_EQ(Vertice[kRacerModelsPage][0].color, 0xFFD26E3Cu);
}

TEST_F(D3DRacerModelsTest, FacesNearerThan32UnitsOrPastTheFarLimitAreDropped) {
  // A limb of four faces, which the far detail level keeps.
  AddModel(kRacerModelsModel, 1);
  AddLimb(kRacerModelsModel, 0, {FacingQuad(), FacingQuad(), FacingQuad(), FacingQuad()});
  struct Case {
    s32 depth;
    bool drawn;
  };
  // Stored depth = depth - 32, drawn from 1 up to FarClipZf - 32.
  const Case cases[] = {{32, false}, {33, true}, {8000, true}, {8001, false}};
  for (const Case& c : cases) {
    ClearBuckets();
    racer_.z = c.depth << 12;
    D3D_DrawRacerModel(&racer_);
    EXPECT_EQ(VerticeCount[kRacerModelsPage], c.drawn ? 16 : 0) << "depth " << c.depth;
  }
}

TEST_F(D3DRacerModelsTest, FarModelsLoseTheirLimbsOfThreePolygonsOrFewer) {
  AddModel(kRacerModelsModel, 2);
  AddLimb(kRacerModelsModel, 0, {FacingQuad()});
  AddLimb(kRacerModelsModel, 1, {FacingQuad(), FacingQuad(), FacingQuad(), FacingQuad()});
  struct Case {
    s32 scale, depth, vertices;
  };
  // The detail level is ScreenScale x (depth >> 3); above 512 the small limb goes.
  const Case cases[] = {{2, 2055, 20}, {2, 2056, 16}, {1, 4103, 20}, {1, 4104, 16}};
  for (const Case& c : cases) {
    ClearBuckets();
    ScreenScale = c.scale;
    racer_.z = c.depth << 12;
    D3D_DrawRacerModel(&racer_);
    EXPECT_EQ(VerticeCount[kRacerModelsPage], c.vertices) << c.scale << " at " << c.depth;
  }
}

TEST_F(D3DRacerModelsTest, ACulledRacerIsNeitherLitNorDrawn) {
  AddModel(kRacerModelsModel, 1);
  AddLimb(kRacerModelsModel, 0, {FacingQuad()});
  for (s32 z : {-100, 9000}) {
    ModelVertices[0].r = 7;
    racer_.z = z << 12;
    D3D_DrawRacerModel(&racer_);
    EXPECT_EQ(VerticesQueued(), 0) << z;
    EXPECT_EQ(ModelVertices[0].r, 7) << z;
    EXPECT_EQ(racer_.matrixValid, 0) << z;
  }
  // Off the side of the view by more than its radius.
  racer_.z = 500 << 12;
  racer_.x = 900 << 12;
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DRacerModelsTest, MirrorModeTurnsTheRaceModelsFacingButNotTheScreensModel) {
  AddModel(kRacerModelsModel, 1);
  AddLimb(kRacerModelsModel, 0, {FacingQuad()});
  MirrorMode = 1;
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticesQueued(), 0);
  D3D_DrawRacerAt(0, 0, 500, 0, 0, 0, &racer_);
  EXPECT_EQ(VerticeCount[kRacerModelsPage], 4);
  // A two-sided face shows either way.
  ClearBuckets();
  ModelPolygons[0].flags |= TRACKPOLY_TWOSIDED;
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticeCount[kRacerModelsPage], 4);
}

TEST_F(D3DRacerModelsTest, APivotBelowTheGroundHidesItsLimbAndCharacter1sTubes) {
  // Model 1 with the 340 vertices its tubes join, all at its origin, and a
  // second limb with one face.
  AddModel(1, 2);
  AddLimb(1, 0, {});
  ModelLimbs[CharacterModels[1].firstLimb].firstVertex = 0;
  ModelLimbs[CharacterModels[1].firstLimb].vertexCount = 340;
  CharacterModels[1].vertexCount = 340;
  nextVertex_ = 340;
  AddLimb(1, 1, {FacingQuad()}, 35);
  // The tubes go with model 1 (a character without face patches drives it).
  racer_.modelIndex = 1;
  D3D_DrawRacerModel(&racer_);
  // 24 tube quads on the first character page: the 8 x 8 cells at (192, 128)
  // for groups 0 and 2, at (0, 128) for 1 and 3, seen from either side.
  const std::vector<Quad> tubes = BucketQuads(kRacerModelsPage);
  ASSERT_EQ(tubes.size(), 24u);
  const float u0s[4] = {192, 0, 192, 0};
  for (int g = 0; g < 4; ++g) {
    const Quad& q = tubes[g * 6];
    EXPECT_EQ(q[0].tu, u0s[g]);
    EXPECT_EQ(q[1].tu, u0s[g] + 7);
    EXPECT_EQ(q[0].tv, 128.0f);
    EXPECT_EQ(q[2].tv, 135.0f);
    EXPECT_FLOAT_EQ(q[0].sz, 468.0f / 7968.0f);
  }
  EXPECT_EQ(VerticeCount[35], 4);

  // The second limb's pivot 1 unit below the ground: it and the tubes go.
  ClearBuckets();
  racer_.matrixValid = 0;
  std::fill(std::begin(racer_.limbCacheValid), std::end(racer_.limbCacheValid), 0);
  ModelFrames[CharacterModels[1].firstFrame + 1].y = -16;
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticesQueued(), 0);

  // Model 1 without its tube vertices draws its limbs only.
  ClearBuckets();
  ModelFrames[CharacterModels[1].firstFrame + 1].y = 0;
  std::fill(std::begin(racer_.limbCacheValid), std::end(racer_.limbCacheValid), 0);
  CharacterModels[1].vertexCount = 339;
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticesQueued(), 4);
}

TEST_F(D3DRacerModelsTest, IndicesFromTheModelFilesNeverReachPastTheirArrays) {
  // 25 limbs of one face each: only the 18 the racer keeps matrices for.
  AddModel(kRacerModelsModel, 25);
  for (s32 l = 0; l < 25; ++l) AddLimb(kRacerModelsModel, l, {FacingQuad()});
  const Racer before = racer_;
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticeCount[kRacerModelsPage], 18 * 4);
  EXPECT_EQ(racer_.netSlotUsed, before.netSlotUsed);
  EXPECT_EQ(std::memcmp(racer_.netName, before.netName, sizeof racer_.netName), 0);

  // A frame number past the model's poses draws its last pose; a model
  // number past the table draws nothing.
  ClearBuckets();
  racer_.animFrameIndex = 100000;
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticeCount[kRacerModelsPage], 18 * 4);
  ClearBuckets();
  for (s16 model : {s16{-1}, s16{10}, s16{300}}) {
    racer_.modelIndex = model;
    D3D_DrawRacerModel(&racer_);
    D3D_DrawRacerAt(0, 0, 500, 0, 0, 0, &racer_);
  }
  EXPECT_EQ(VerticesQueued(), 0);

  // Faces on a page past the buckets, with a texel past the page or a
  // vertex past the vertex array are left out; the others are drawn.
  racer_.modelIndex = kRacerModelsModel;
  racer_.animFrameIndex = 0;
  ModelPolygons[0].page = 200;
  ModelPolygons[1].uv[2].u = 256 << 16;
  ModelPolygons[2].uv[1].v = -(1 << 16);
  ModelPolygons[3].vertex[3] = 60000;
  std::fill(std::begin(racer_.limbCacheValid), std::end(racer_.limbCacheValid), 0);
  D3D_DrawRacerModel(&racer_);
  EXPECT_EQ(VerticeCount[kRacerModelsPage], 14 * 4);
  EXPECT_EQ(VerticesQueued(), 14 * 4);
}

TEST_F(D3DRacerModelsTest, AModelOnAPageNotReadyIsSkipped) {
  AddModel(kRacerModelsModel, 1);
  AddLimb(kRacerModelsModel, 0, {FacingQuad()});
  d3dappi.TextureStatus[kRacerModelsPage] = D3DTEXTURE_STATUS_LOADED;
  D3D_DrawRacerModel(&racer_);
  D3D_DrawRacerAt(0, 0, 500, 0, 0, 0, &racer_);
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DRacerModelsTest, TheScreensRacerStandsAtItsPlaceWithoutPullOrLift) {
  AddModel(kRacerModelsModel, 1);
  AddLimb(kRacerModelsModel, 0, {FacingQuad()});
  CharacterModels[kRacerModelsModel].limbLift = 35;
  D3D_DrawRacerAt(0, 0, 500, 0, 0, 0, &racer_);
  const std::vector<Quad> quads = BucketQuads(kRacerModelsPage);
  ASSERT_EQ(quads.size(), 1u);
  const float xs[4] = {310, 330, 330, 310}, ys[4] = {230, 230, 240, 240};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(quads[0][k].sx, xs[k]) << k;
    EXPECT_EQ(quads[0][k].sy, ys[k]) << k;
    EXPECT_FLOAT_EQ(quads[0][k].sz, 500.0f / 8000.0f);
    EXPECT_FLOAT_EQ(quads[0][k].rhw, 1.0f / 500.0f);
  }
  // The far limit is FarClipZ itself.
  for (s32 z : {8000, 8001}) {
    ClearBuckets();
    D3D_DrawRacerAt(0, 0, z, 0, 0, 0, &racer_);
    EXPECT_EQ(VerticesQueued(), z <= 8000 ? 4 : 0) << z;
  }
  // Turned half round about y, the quad shows its back.
  ClearBuckets();
  D3D_DrawRacerAt(0, 0, 500, 0, 2048, 0, &racer_);
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DRacerModelsTest, AModelAtAPlaceIsShrunkByItsDivisorAroundItsOrigin) {
  std::vector<TrackVertex> vertices(4);
  std::vector<TrackPolygon> polygons(2);
  const s32 corners[4][2] = {{-20, 10}, {20, 10}, {20, -10}, {-20, -10}};
  for (int k = 0; k < 4; ++k) {
    vertices[k].x = corners[k][0];
    vertices[k].y = corners[k][1];
    vertices[k].r = 100 << 13, vertices[k].g = 50 << 13, vertices[k].b = 25 << 13;
  }
  TrackPolygon& p = polygons[0];
  p.flags = POLY_QUAD;
  p.page = 36;
  for (int k = 0; k < 4; ++k) {
    p.vertex[k] = static_cast<u16>(k);
    p.uv[k] = {(k == 1 || k == 2 ? 255 : 0) << 16, (k >= 2 ? 51 : 0) << 16};
  }
  polygons[1] = p;
  polygons[1].vertex[2] = 60000;  // past the vertex array: left out
  TrackVertices = vertices.data();
  TrackPolygons = polygons.data();
  TrackObject object = {};
  object.type = 2;
  object.polygonCount = 2;
  object.vertexCount = 4;

  struct Case {
    s32 divisor;
    float left, right, top, bottom;
  };
  // Depth 512: one unit a pixel.
  const Case cases[] = {{0, 300, 340, 230, 250}, {2, 310, 330, 235, 245}};
  for (const Case& c : cases) {
    ClearBuckets();
    D3D_DrawModelAt(0, 0, 512, 0, 0, 0, &object, c.divisor);
    const std::vector<Quad> quads = BucketQuads(36);
    ASSERT_EQ(quads.size(), 1u) << c.divisor;
    EXPECT_EQ(flat_draw_test::BoxOf(quads[0]), (flat_draw_test::Box{c.left, c.top, c.right, c.bottom}));
    // The generic emitter's texel scale (texel / 255) and the lightning tint.
    EXPECT_EQ(quads[0][2].tu, 1.0f);
    EXPECT_FLOAT_EQ(quads[0][2].tv, 0.2f);
    EXPECT_EQ(quads[0][0].color, 0xFF643219u);
    EXPECT_FLOAT_EQ(quads[0][0].sz, 512.0f / 8000.0f);
  }
  // Nearer than depth 1 or turned away: nothing.
  ClearBuckets();
  D3D_DrawModelAt(0, 0, 0, 0, 0, 0, &object, 0);
  D3D_DrawModelAt(0, 0, 512, 0, 2048, 0, &object, 0);
  EXPECT_EQ(VerticesQueued(), 0);
  // A range past the arrays reads no further than them.
  object.firstPolygon = 65000;
  object.firstVertex = 65000;
  D3D_DrawModelAt(0, 0, 512, 0, 0, 0, &object, 0);
  EXPECT_EQ(VerticesQueued(), 0);
}

}  // namespace
}  // namespace tarvex
