// The racer model's vertex colours for a frame: the gouraud block of the
// light's direction seen from the racer's heading, raised by the lightning
// flash and clamped, on a small model whose blocks are told apart by their
// colours.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/character_models.h"
#include "race/racers/racer_light.h"
#include "assets/course_light.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

constexpr int kVertices = 3;
constexpr s32 kFirstVertex = 5;

// Block b of vertex i: red b, green i, blue 100 + b (whole values, 13
// fraction bits).
s32 Colour(s32 whole) { return whole * 8192 + 4096; }

class LightCharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(CharacterModels, ModelVertices, ModelGouraud, LightSourceX);
    kept_.KeepAll(LightningFrames, LightningLight, Course);
    CharacterModel& m = CharacterModels[3];
    m = CharacterModel{};
    m.firstVertex = kFirstVertex;
    m.vertexCount = kVertices;
    for (int b = 0; b < 32; ++b) {
      for (int i = 0; i < kVertices; ++i) {
        ModelGouraud[kFirstVertex * 32 + b * kVertices + i] = {Colour(b), Colour(i), Colour(100 + b)};
      }
    }
    std::memset(ModelVertices, 0, sizeof ModelVertices);
    LightningFrames = 0;
    Course = 1;
  }
  void TearDown() override {
    kept_.Restore();
  }
 private:
  testing::SavedGlobals kept_;
};

TEST_F(LightCharacterTest, BlockFollowsTheHeadingAgainstTheLight) {
  struct Case {
    s32 lightSourceX, heading, block;
  };
  const Case cases[] = {
      {0, 0, 15},       {0, 2048, 31},   {0, 127, 15},  {0, 128, 14},  {0, 4095, 16},
      {1664, 0, 31},    {3328, 0, 15},   {832, 1024, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("light " + std::to_string(c.lightSourceX) + " heading " + std::to_string(c.heading));
    LightSourceX = c.lightSourceX;
    Racer r{};
    r.type = 3;
    r.heading = c.heading;
    LightCharacter(&r);
    for (int i = 0; i < kVertices; ++i) {
      const TrackVertex& v = ModelVertices[kFirstVertex + i];
      EXPECT_EQ(v.r, Colour(c.block));
      EXPECT_EQ(v.g, Colour(i));
      EXPECT_EQ(v.b, Colour(100 + c.block));
    }
    // The neighbours of the model's vertices are left alone.
    EXPECT_EQ(ModelVertices[kFirstVertex - 1].r, 0);
    EXPECT_EQ(ModelVertices[kFirstVertex + kVertices].r, 0);
  }
}

TEST_F(LightCharacterTest, LightningFlashRaisesTheColoursAwayFromCourse5) {
  LightSourceX = 0;
  LightningFrames = 3;
  LightningLight[0] = 250 * 8192;  // past the brightest red
  LightningLight[1] = 8192;
  LightningLight[2] = 0;
  Racer r{};
  r.type = 3;
  LightCharacter(&r);
  EXPECT_EQ(ModelVertices[kFirstVertex].r, 256 * 8192 - 1);
  EXPECT_EQ(ModelVertices[kFirstVertex + 1].g, Colour(2));
  EXPECT_EQ(ModelVertices[kFirstVertex].b, Colour(115));
  Course = 5;
  LightCharacter(&r);
  EXPECT_EQ(ModelVertices[kFirstVertex].r, Colour(15));
  EXPECT_EQ(ModelVertices[kFirstVertex + 1].g, Colour(1));
}

TEST_F(LightCharacterTest, ModelOutsideTheArraysIsLeftUnlit) {
  CharacterModels[3].firstVertex = ModelVertexMax - 1;
  CharacterModels[3].vertexCount = 2;
  Racer r{};
  r.type = 3;
  LightCharacter(&r);
  EXPECT_EQ(ModelVertices[ModelVertexMax - 1].r, 0);
  r.type = 10;
  LightCharacter(&r);
  r.type = -1;
  LightCharacter(&r);
}

}  // namespace
}  // namespace tarvex
