// The course light on the track colours and the character gouraud tables,
// the racers' per-frame light from the gouraud blocks with the lightning
// flash, and the front-end screens' light from the heading alone.
#include "assets/lighting_tints.h"
#include "race/racers/racer_light.h"
#include "raster/sky_reflection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/course_light.h"
#include "race/race_state.h"
#include "race/effects/weather.h"

namespace tarvex {
namespace {

constexpr s32 kUnit = 8192;
constexpr s32 kMax = 256 * kUnit - 1;

class LightingTintsTest : public testing::AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    savedGouraud_ = std::make_unique<std::vector<GouraudColour>>(std::begin(ModelGouraud), std::end(ModelGouraud));
    savedVertices_ = std::make_unique<std::vector<TrackVertex>>(std::begin(ModelVertices), std::end(ModelVertices));
    std::copy(std::begin(CharacterModels), std::end(CharacterModels), savedModels_);
    saved_ = {TrackVertexCount, MODELVERTEXCOUNT, LightSourceX, LightningFrames, LightningLight[0],
              LightningLight[1], LightningLight[2]};
    LightningFrames = 0;
    LightSourceX = 0;
  }
  void TearDown() override {
    std::copy(savedGouraud_->begin(), savedGouraud_->end(), ModelGouraud);
    std::copy(savedVertices_->begin(), savedVertices_->end(), ModelVertices);
    std::copy(std::begin(savedModels_), std::end(savedModels_), CharacterModels);
    TrackVertexCount = saved_[0];
    MODELVERTEXCOUNT = saved_[1];
    LightSourceX = saved_[2];
    LightningFrames = saved_[3];
    for (int c = 0; c < 3; ++c) LightningLight[c] = saved_[4 + c];
    AssetTest::TearDown();
  }

  // Character model 2 of `count` vertices from vertex 10, its gouraud
  // block b holding red = b units, green = vertex number units, blue = 7.
  static void OneModel(s32 count) {
    CharacterModels[2] = CharacterModel{};
    CharacterModels[2].firstVertex = 10;
    CharacterModels[2].vertexCount = count;
    for (s32 b = 0; b < GouraudDirections; ++b) {
      for (s32 i = 0; i < count; ++i) {
        ModelGouraud[10 * GouraudDirections + b * count + i] = {b * kUnit, i * kUnit, 7 * kUnit};
      }
    }
  }
  // The block whose colours the model's vertices now hold (-1 when they hold
  // no single block).
  static s32 BlockShown(s32 count) {
    const s32 block = ModelVertices[10].r / kUnit;
    for (s32 i = 0; i < count; ++i) {
      const TrackVertex& v = ModelVertices[10 + i];
      if (v.r != block * kUnit || v.g != i * kUnit || v.b != 7 * kUnit) return -1;
    }
    return block;
  }

 private:
  std::unique_ptr<std::vector<GouraudColour>> savedGouraud_;
  std::unique_ptr<std::vector<TrackVertex>> savedVertices_;
  CharacterModel savedModels_[CharacterModelMax]{};
  std::array<s32, 7> saved_{};
};

// --- the tints --------------------------------------------------------------

struct TintCase {
  const char* what;
  s32 renderMode, sbpp;
  s32 light[3];
  s32 before;  // every channel
  s32 after[3];
};

const TintCase TrackCases[] = {
    {"black: half a unit only", RENDER_SOFT, 16, {0, 0, 0}, 100 * kUnit, {100 * kUnit + 4096, 100 * kUnit + 4096, 100 * kUnit + 4096}},
    {"black in Direct3D: lifted 96", RENDER_D3D, 16, {0, 0, 0}, 0, {96 * kUnit + 4096, 96 * kUnit + 4096, 96 * kUnit + 4096}},
    {"deltas 0, -16, 15", RENDER_SOFT, 15, {128, 0, 255}, 100 * kUnit,
     {100 * kUnit + 4096, 84 * kUnit + 4096, 115 * kUnit + 4096}},
    {"c = 100 gives -3", RENDER_SOFT, 16, {100, 100, 100}, 50 * kUnit,
     {47 * kUnit + 4096, 47 * kUnit + 4096, 47 * kUnit + 4096}},
    {"the top clamps at 255.99", RENDER_SOFT, 16, {255, 255, 255}, 255 * kUnit + 4096, {kMax, kMax, kMax}},
    {"the bottom clamps at 0", RENDER_SOFT, 16, {1, 1, 1}, 10 * kUnit + 4096, {0, 0, 0}},
    {"no tint at 8 bits", RENDER_SOFT, 8, {255, 0, 0}, 100 * kUnit, {100 * kUnit, 100 * kUnit, 100 * kUnit}},
};

TEST_F(LightingTintsTest, TrackColoursMoveByTheLightOfEachChannel) {
  for (const TintCase& c : TrackCases) {
    SCOPED_TRACE(c.what);
    RenderMode = c.renderMode;
    SBPP = c.sbpp;
    TrackVertexCount = 3;
    for (int i = 0; i < 4; ++i) TrackVertices[i] = TrackVertex{1, 2, c.before, c.before, c.before, 3, 4, 5, 6, 7, 8};
    TintTrackGourauds(c.light[0], c.light[1], c.light[2]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(TrackVertices[i].r, c.after[0]) << i;
      EXPECT_EQ(TrackVertices[i].g, c.after[1]) << i;
      EXPECT_EQ(TrackVertices[i].b, c.after[2]) << i;
      EXPECT_EQ(TrackVertices[i].sx, 1);
      EXPECT_EQ(TrackVertices[i].z, 5);
    }
    // Only the course's vertices.
    EXPECT_EQ(TrackVertices[3].r, c.before);
  }
  EXPECT_NE(Log().find("TintTrackGourauds\n"), std::string::npos) << Log();
}

const TintCase CharacterCases[] = {
    {"black: half a unit only", RENDER_SOFT, 16, {0, 0, 0}, 100 * kUnit, {100 * kUnit + 4096, 100 * kUnit + 4096, 100 * kUnit + 4096}},
    {"black in Direct3D: lifted 96", RENDER_D3D, 16, {0, 0, 0}, 0, {96 * kUnit + 4096, 96 * kUnit + 4096, 96 * kUnit + 4096}},
    // c / 8 - 16: one lower than the track's delta for 100 and 1.
    {"c = 100 gives -4", RENDER_SOFT, 16, {100, 100, 100}, 50 * kUnit,
     {46 * kUnit + 4096, 46 * kUnit + 4096, 46 * kUnit + 4096}},
    {"deltas -16, 0, 15", RENDER_SOFT, 15, {1, 128, 255}, 100 * kUnit,
     {84 * kUnit + 4096, 100 * kUnit + 4096, 115 * kUnit + 4096}},
    {"the top clamps at 255.99", RENDER_SOFT, 16, {255, 255, 255}, 255 * kUnit + 4096, {kMax, kMax, kMax}},
    {"no tint at 8 bits", RENDER_SOFT, 8, {255, 0, 0}, 100 * kUnit, {100 * kUnit, 100 * kUnit, 100 * kUnit}},
};

TEST_F(LightingTintsTest, CharacterGouraudTablesMoveByTheirOwnDelta) {
  for (const TintCase& c : CharacterCases) {
    SCOPED_TRACE(c.what);
    RenderMode = c.renderMode;
    SBPP = c.sbpp;
    MODELVERTEXCOUNT = 2;
    const s32 entries = 2 * GouraudDirections;
    for (s32 i = 0; i <= entries; ++i) ModelGouraud[i] = {c.before, c.before, c.before};
    TintCharacterGouraudTables(c.light[0], c.light[1], c.light[2]);
    for (s32 i = 0; i < entries; ++i) {
      EXPECT_EQ(ModelGouraud[i].r, c.after[0]) << i;
      EXPECT_EQ(ModelGouraud[i].g, c.after[1]) << i;
      EXPECT_EQ(ModelGouraud[i].b, c.after[2]) << i;
    }
    // Every block of every loaded model's vertex, and nothing past them.
    EXPECT_EQ(ModelGouraud[entries].r, c.before);
  }
  EXPECT_NE(Log().find("TintCharacterGouraudTables\n"), std::string::npos) << Log();
}

// --- the racers' light --------------------------------------------------------

TEST_F(LightingTintsTest, RacerTakesTheBlockFacingTheLight) {
  struct Case {
    s32 heading, lightX, block;
  };
  // The light's direction is LightSourceX x 4095 / 3328; the block counts
  // down from 15 as the heading turns from it.
  const Case cases[] = {
      {0, 0, 15},     {2048, 0, 31}, {127, 0, 15},   {128, 0, 14},  {-128, 0, 16},
      {4095, 0, 16},  {2047, 1664, 15}, {2047, 832, 7}, {0, 3328, 15},
  };
  OneModel(5);
  Racer racer{};
  racer.type = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " light " << c.lightX);
    LightSourceX = c.lightX;
    racer.heading = c.heading;
    LightCharacter(&racer);
    EXPECT_EQ(BlockShown(5), c.block);
  }
}

TEST_F(LightingTintsTest, LightningBrightensRacersExceptOnTheEmeraldCourse) {
  OneModel(2);
  ModelGouraud[10 * GouraudDirections + 15 * 2 + 0] = {250 * kUnit, 3 * kUnit, -4 * kUnit};
  ModelGouraud[10 * GouraudDirections + 15 * 2 + 1] = {1 * kUnit, 2 * kUnit, 3 * kUnit};
  Racer racer{};
  racer.type = 2;
  LightningFrames = 3;
  LightningLight[0] = 10 * kUnit;
  LightningLight[1] = 20 * kUnit;
  LightningLight[2] = 1 * kUnit;
  struct Case {
    s32 course, frames;
    GouraudColour first, second;
  };
  const Case cases[] = {
      // Clamped at the top only: blue stays below zero.
      {1, 3, {kMax, 23 * kUnit, -3 * kUnit}, {11 * kUnit, 22 * kUnit, 4 * kUnit}},
      {5, 3, {250 * kUnit, 3 * kUnit, -4 * kUnit}, {1 * kUnit, 2 * kUnit, 3 * kUnit}},
      {1, 0, {250 * kUnit, 3 * kUnit, -4 * kUnit}, {1 * kUnit, 2 * kUnit, 3 * kUnit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "course " << c.course << " flash " << c.frames);
    Course = c.course;
    LightningFrames = c.frames;
    LightCharacter(&racer);
    const TrackVertex& a = ModelVertices[10];
    const TrackVertex& b = ModelVertices[11];
    EXPECT_EQ(a.r, c.first.r);
    EXPECT_EQ(a.g, c.first.g);
    EXPECT_EQ(a.b, c.first.b);
    EXPECT_EQ(b.r, c.second.r);
    EXPECT_EQ(b.g, c.second.g);
    EXPECT_EQ(b.b, c.second.b);
  }
}

TEST_F(LightingTintsTest, FrontEndModelsTakeTheBlockOfTheirHeadingAlone) {
  struct Case {
    s32 heading, block;
  };
  // Headings outside 0-4095 are taken modulo 4096.
  const Case cases[] = {{0, 31}, {127, 31}, {128, 30}, {2048, 15}, {4095, 0}, {4096, 31}, {-1, 0}, {-4096, 31}};
  OneModel(3);
  Racer racer{};
  racer.type = 2;
  LightSourceX = 1000;  // not read
  LightningFrames = 5;  // nor is the flash
  LightningLight[0] = kUnit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    racer.heading = c.heading;
    ApplyCharacterGouraud(&racer);
    EXPECT_EQ(BlockShown(3), c.block);
  }
}

TEST_F(LightingTintsTest, RacerOfNoCharacterLeavesTheModelsAlone) {
  OneModel(3);
  for (TrackVertex& v : ModelVertices) v.r = -77;
  Racer racer{};
  for (s16 type : {s16(-1), s16(CharacterModelMax)}) {
    racer.type = type;
    LightCharacter(&racer);
    ApplyCharacterGouraud(&racer);
  }
  for (const TrackVertex& v : ModelVertices) ASSERT_EQ(v.r, -77);
}

// --- the sky reflection ------------------------------------------------------

class ReflectionTest : public testing::AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    saved_ = {ParallaxWidth, ParallaxHeight, ParallaxReflectionReady};
    savedBuffer2_ = ParallaxBuffer2;
    ParallaxBuffer2 = nullptr;
  }
  void TearDown() override {
    std::free(ParallaxBuffer2);
    ParallaxBuffer2 = savedBuffer2_;
    ParallaxWidth = saved_[0];
    ParallaxHeight = saved_[1];
    ParallaxReflectionReady = saved_[2];
    AssetTest::TearDown();  // frees ParallaxBuffer
  }
  // A black sky picture of w x h 16-bit pixels.
  static void BlackSky(s32 w, s32 h) {
    ParallaxWidth = w;
    ParallaxHeight = h;
    ParallaxBufferSize = w * h * 2;
    ParallaxBuffer = std::calloc(static_cast<std::size_t>(w * h), 2);
  }

 private:
  std::array<s32, 3> saved_{};
  void* savedBuffer2_ = nullptr;
};

TEST_F(ReflectionTest, TintFallsRowByRowToItsDarkestOnTheLastRow) {
  // 256 rows: the accumulators end at (0.95, 3.92, 3.98) in the 16-bit
  // scale (green counted in halves), so a black pixel of the last row takes
  // (0, 3, 3); at 15 bits green is (1).
  struct Case {
    s32 bpp;
    u16 first, last;
  };
  const Case cases[] = {{16, 0x19EF, (3 << 5) | 3}, {15, 0x0CEF, (1 << 5) | 3}};
  BlackSky(2, 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    SBPP = c.bpp;
    PXL_BuildParallaxReflection();
    ASSERT_EQ(ParallaxReflectionReady, 1);
    const u16* out = static_cast<const u16*>(ParallaxBuffer2);
    EXPECT_EQ(out[0], c.first);
    EXPECT_EQ(out[1], c.first);
    EXPECT_EQ(out[255 * 2 + 1], c.last);
  }
  // The row scales from 150 / 64 down to 150 / (64 + 255 x 0.75).
  EXPECT_FLOAT_EQ(ParallaxReflectionRows[0], 150.0f / 64.0f);
  EXPECT_FLOAT_EQ(ParallaxReflectionRows[255], 150.0f / 255.25f);
}

TEST_F(ReflectionTest, NoSkyPictureMeansNoReflection) {
  // A sky of no size, as the loaders leave it when its block could not be
  // had: nothing to allocate, and the sea takes the sky picture itself.
  ParallaxWidth = 64;
  ParallaxHeight = 16;
  ParallaxBufferSize = 0;
  ParallaxReflectionReady = 1;
  for (s32 bpp : {16, 15, 8}) {
    SCOPED_TRACE(bpp);
    SBPP = bpp;
    PXL_BuildParallaxReflection();
    EXPECT_EQ(ParallaxReflectionReady, 0);
    EXPECT_EQ(ParallaxBuffer2, nullptr);
  }
}

}  // namespace
}  // namespace tarvex
