// The built-in 8-bit palettes against the pictures of their scenes: fitted
// again from the sample tree, every palette is the one the game builds in;
// and a scene of a few colours gets each of them, and their darker shades,
// as a 16-bit screen shows them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster/palette.h"
#include "support/palette_globals.h"
#include "palettes/scene_palettes.h"
#include "raster/builtin_palettes.h"
#include "raster/palette.h"
#include "support/test_paths.h"

namespace tarvex {
namespace {

using palettes::Scene;

// The palettes the game builds in, in the order of the tool's scenes.
std::vector<const u8*> PalettesInSceneOrder() {
  std::vector<const u8*> built = {LogoPalette.data(), TitlePalette.data(), OptionsPalette.data()};
  for (const BuiltInPalette& p : CoursePalettes) built.push_back(p.data());
  built.push_back(TallyPalette.data());
  built.push_back(CreditsPalette.data());
  for (const BuiltInPalette& p : EndingPalettes) built.push_back(p.data());
  return built;
}

TEST(BuiltInPaletteFit, EveryPaletteIsTheFitOfItsScenesSamplePictures) {
  const std::vector<Scene> scenes = palettes::Scenes();
  const std::vector<const u8*> built = PalettesInSceneOrder();
  ASSERT_EQ(scenes.size(), built.size());
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    SceneColours colours{};
    std::string error;
    ASSERT_TRUE(palettes::FitScene(testing::SampleTreePath(), scenes[i], &colours, &error)) << error;
    const std::array<u8, 768> fitted = ScenePalette(colours);
    EXPECT_EQ(std::memcmp(fitted.data(), built[i], fitted.size()), 0)
        << "scene " << i << " (" << scenes[i].name << ") no longer matches its pictures: run "
        << "palettes TREE src/raster/builtin_palettes.cpp on a tree mkdata wrote";
  }
  // The course palettes are the ones the course set-ups install.
  EXPECT_EQ(CoursePalette(1, false), CoursePalettes[0].data());
  EXPECT_EQ(CoursePalette(3, true), CoursePalettes[5].data());
  EXPECT_EQ(CoursePalette(5, true), CoursePalettes[8].data());
}

// Keeps the palette globals of the other tests.
class FewColourSceneFit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tree_ + "/pics");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(tree_, ignored);
  }
  void WritePicture(const std::string& name, const std::vector<std::array<u8, 3>>& pixels) {
    std::ofstream out(tree_ + "/pics/" + name, std::ios::binary);
    for (const auto& p : pixels) out.write(reinterpret_cast<const char*>(p.data()), 3);
  }
  PALETTEENTRY Found(int r, int g, int b) { return BasePalette[NearestIndex8(r, g, b)]; }

  const std::string tree_ = "few-colour-tree";
  testing::PaletteGlobalsKeeper kept_;
};

// A picture of a red, a blue and the key green: red and blue are found as a
// 16-bit screen shows them (RGB565 widened: each channel's top bits again
// below), and so is red lit one shade step (32) darker; the key green is no
// colour of the scene.
TEST_F(FewColourSceneFit, EachColourAndItsDarkerShadeAsSixteenBitsShowThem) {
  WritePicture("few.raw", {{200, 30, 30}, {200, 30, 30}, {40, 60, 220}, {0, 255, 0}});
  const Scene scene{"Few", {{"pics\\few.raw", 1}}, {}};
  SceneColours colours{};
  std::string error;
  ASSERT_TRUE(palettes::FitScene(tree_, scene, &colours, &error)) << error;
  const std::array<u8, 768> palette = ScenePalette(colours);
  MakePaletteTables(palette.data(), PALTABLES_INVERSE | PALTABLES_SHADE);

  // (200, 30, 30): red 25 of 31 shows 206, green 7 of 63 shows 28, blue 3
  // of 31 shows 24.
  const PALETTEENTRY red = Found(200, 30, 30);
  EXPECT_EQ(red.peRed, 206);
  EXPECT_EQ(red.peGreen, 28);
  EXPECT_EQ(red.peBlue, 24);
  // (40, 60, 220): red 5, green 15 of 63 and blue 27 show 41, 60 and 222.
  const PALETTEENTRY blue = Found(40, 60, 220);
  EXPECT_EQ(blue.peRed, 41);
  EXPECT_EQ(blue.peGreen, 60);
  EXPECT_EQ(blue.peBlue, 222);
  // Red one step darker, (168, 0, 0): red 21 shows 173.
  const int redIndex = NearestIndex8(200, 30, 30);
  const PALETTEENTRY darker = BasePalette[ColourTables8[0][redIndex * 512 + 2 * 64 + 2 * 8 + 2]];
  EXPECT_EQ(darker.peRed, 173);
  EXPECT_EQ(darker.peGreen, 0);
  EXPECT_EQ(darker.peBlue, 0);
  // No fitted colour is the key green.
  for (const PaletteRgb& c : colours) EXPECT_FALSE(c.r == 0 && c.g == 255 && c.b == 0);
}

// The sea at 8 bits shows its sky with red 64 and green 32 lower: a sea
// picture of (200, 100, 50) gives the palette (136, 68, 50), which a 16-bit
// screen shows as (140, 69, 49), and not the sky's own colour. A picture
// drawn unlit gets its colour alone: red (200, 30, 30) one shade step
// darker, (168, 0, 0), finds no colour of its own.
TEST_F(FewColourSceneFit, TheSeaTakesTheDarkenedSkyAndAnUnlitPictureNoShades) {
  WritePicture("sky.raw", {{200, 100, 50}, {200, 100, 50}});
  WritePicture("strip.raw", {{200, 30, 30}, {0, 255, 0}});
  const Scene scene{"SeaAndStrip",
                    {{"pics\\sky.raw", 1, palettes::PictureLight::Sea},
                     {"pics\\strip.raw", 1, palettes::PictureLight::Unlit}},
                    {}};
  SceneColours colours{};
  std::string error;
  ASSERT_TRUE(palettes::FitScene(tree_, scene, &colours, &error)) << error;
  const std::array<u8, 768> palette = ScenePalette(colours);
  MakePaletteTables(palette.data(), PALTABLES_INVERSE | PALTABLES_SHADE);

  const PALETTEENTRY sea = Found(136, 68, 50);
  EXPECT_EQ(sea.peRed, 140);
  EXPECT_EQ(sea.peGreen, 69);
  EXPECT_EQ(sea.peBlue, 49);
  for (const PaletteRgb& c : colours) EXPECT_FALSE(c.r == 200 && c.g == 100 && c.b == 50);
  const PALETTEENTRY red = Found(200, 30, 30);
  EXPECT_EQ(red.peRed, 206);
  EXPECT_EQ(red.peGreen, 28);
  EXPECT_EQ(red.peBlue, 24);
  const PALETTEENTRY darker = Found(168, 0, 0);
  EXPECT_FALSE(darker.peRed == 173 && darker.peGreen == 0 && darker.peBlue == 0);
}

TEST_F(FewColourSceneFit, AMissingPictureIsReported) {
  const Scene scene{"Missing", {{"pics\\none.raw", 1}}, {}};
  SceneColours colours{};
  std::string error;
  EXPECT_FALSE(palettes::FitScene(tree_, scene, &colours, &error));
  EXPECT_NE(error.find("none.raw"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarvex
