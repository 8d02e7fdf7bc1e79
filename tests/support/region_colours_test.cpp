// The region colour comparison on small made-up pictures: hue, chroma and
// lightness of worked colours; a picture matches itself and fails against
// a copy with one region's hue turned, a grey region gaining a colour, or
// a region darkened, naming that region; greys of opposite tints are not
// compared by hue; a picture dimmed as a whole matches only when the
// tolerance allows the dimming.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/region_colours.h"

namespace tarvex::testing {
namespace {

constexpr int RegionColoursWidth = 48;
constexpr int RegionColoursHeight = 32;
constexpr int RegionColoursSide = 16;

// A picture of 3 x 2 regions of 16 pixels: each region a checker of two
// colours (so that its mean is not any pixel's colour), the region at
// (2, 1) a light grey.
RgbPicture RegionColoursPicture(const std::function<void(int rx, int ry, u8* c)>& edit = nullptr) {
  static const u8 colours[6][2][3] = {
      {{200, 40, 40}, {160, 20, 60}},    // reds
      {{40, 160, 60}, {80, 200, 40}},    // greens
      {{30, 60, 200}, {60, 90, 160}},    // blues
      {{220, 200, 40}, {180, 160, 20}},  // yellows
      {{230, 120, 180}, {200, 100, 160}},  // pinks
      {{150, 150, 150}, {170, 170, 170}},  // grey
  };
  RgbPicture p;
  p.width = RegionColoursWidth;
  p.height = RegionColoursHeight;
  p.rgb.resize(3u * RegionColoursWidth * RegionColoursHeight);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int rx = x / RegionColoursSide, ry = y / RegionColoursSide;
      u8* c = &p.rgb[3u * (static_cast<unsigned>(y) * RegionColoursWidth + static_cast<unsigned>(x))];
      const u8* from = colours[ry * 3 + rx][(x + y) % 2];
      for (int k = 0; k < 3; ++k) c[k] = from[k];
      if (edit) edit(rx, ry, c);
    }
  }
  return p;
}

RegionColourTolerance RegionColoursTolerance() {
  RegionColourTolerance t;
  t.region = RegionColoursSide;
  t.hueChroma = 40;
  t.hue = 20;
  t.chroma = 30;
  t.lightness = 30;
  t.meanHue = 1000;
  t.meanChroma = 1000;
  t.meanLightness = 1000;
  return t;
}

TEST(RegionColours, HueChromaAndLightnessOfWorkedColours) {
  struct Case {
    double r, g, b, hue, chroma, lightness;
  };
  const Case cases[] = {
      {255, 0, 0, 0, 255, 127.5},     // red
      {255, 255, 0, 60, 255, 127.5},  // yellow
      {0, 255, 0, 120, 255, 127.5},   // green
      {0, 255, 255, 180, 255, 127.5},  // cyan
      {0, 0, 51, 240, 51, 25.5},      // navy
      {128, 0, 128, 300, 128, 64},    // purple
      {255, 0, 51, 348, 255, 127.5},  // crimson, just short of red from below
      {200, 100, 100, 0, 100, 150},   // a pale red
      {100, 150, 200, 210, 100, 150},  // sky blue
      {128, 128, 128, 0, 0, 128},     // grey: no hue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r << " " << c.g << " " << c.b);
    const HueChromaLightness hcl = HueChromaLightnessOf(c.r, c.g, c.b);
    EXPECT_NEAR(hcl.hue, c.hue, 1e-9);
    EXPECT_NEAR(hcl.chroma, c.chroma, 1e-9);
    EXPECT_NEAR(hcl.lightness, c.lightness, 1e-9);
  }
  EXPECT_DOUBLE_EQ(HueApart(350, 10), 20);
  EXPECT_DOUBLE_EQ(HueApart(10, 350), 20);
  EXPECT_DOUBLE_EQ(HueApart(0, 180), 180);
  EXPECT_DOUBLE_EQ(HueApart(90, 300), 150);
}

TEST(RegionColours, AFaultIsNamedByItsRegionAndItsKind) {
  struct Case {
    const char* name;
    std::function<void(int, int, u8*)> edit;
    int x, y;     // the region named first, in pixels
    char mark;    // its mark on the map
  };
  const std::vector<Case> cases = {
      // The pinks with red and blue swapped: lavender, the same chroma
      // and lightness.
      {"pink to lavender", [](int rx, int ry, u8* c) { if (rx == 1 && ry == 1) std::swap(c[0], c[2]); }, 16, 16, 'h'},
      // The reds browned: a hue turned by some 30 degrees.
      {"red to brown", [](int rx, int ry, u8* c) { if (rx == 0 && ry == 0) c[1] = static_cast<u8>(c[1] + 70); }, 0, 0,
       'h'},
      // The grey turned navy-blue: no hue to compare, a chroma of 60.
      {"grey to blue", [](int rx, int ry, u8* c) { if (rx == 2 && ry == 1) { c[0] -= 30; c[1] -= 30; c[2] += 30; } },
       32, 16, 's'},
      // The greens darkened by 40 of a channel: hue and chroma kept.
      {"greens darkened", [](int rx, int ry, u8* c) { if (rx == 1 && ry == 0) { c[0] -= 40; c[1] -= 40; c[2] -= 20; } },
       16, 0, 'l'},
  };
  const RgbPicture plain = RegionColoursPicture();
  const RegionColourComparison same = CompareRegionColours(plain, plain, RegionColoursTolerance());
  EXPECT_TRUE(same.Match()) << same.Describe();
  EXPECT_EQ(same.regions, 6);
  EXPECT_EQ(same.hueRegions, 5);  // all but the grey
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RgbPicture edited = RegionColoursPicture(c.edit);
    const RegionColourComparison r = CompareRegionColours(edited, plain, RegionColoursTolerance());
    ASSERT_FALSE(r.Match()) << r.Describe();
    ASSERT_EQ(r.over.size(), 1u) << r.Describe();
    EXPECT_EQ(r.over[0].x, c.x);
    EXPECT_EQ(r.over[0].y, c.y);
    EXPECT_EQ(r.map[static_cast<std::size_t>(c.y / RegionColoursSide)][static_cast<std::size_t>(c.x / RegionColoursSide)],
              c.mark)
        << r.Describe();
  }
}

TEST(RegionColours, GreysOfOppositeTintsAreNotComparedByHue) {
  // The grey region leaning to red in one picture and to cyan in the
  // other: hues 180 degrees apart, chroma 8, so not a colour that has moved.
  const RgbPicture warm = RegionColoursPicture([](int rx, int ry, u8* c) {
    if (rx == 2 && ry == 1) c[0] = static_cast<u8>(c[0] + 8);
  });
  const RgbPicture cool = RegionColoursPicture([](int rx, int ry, u8* c) {
    if (rx == 2 && ry == 1) c[1] = c[2] = static_cast<u8>(c[1] + 8);
  });
  const RegionColourComparison r = CompareRegionColours(warm, cool, RegionColoursTolerance());
  EXPECT_TRUE(r.Match()) << r.Describe();
  EXPECT_EQ(r.hueRegions, 5);
  // With the hue compared from any chroma, the same greys differ by hue.
  RegionColourTolerance anyChroma = RegionColoursTolerance();
  anyChroma.hueChroma = 0;
  const RegionColourComparison strict = CompareRegionColours(warm, cool, anyChroma);
  EXPECT_FALSE(strict.Match()) << strict.Describe();
  EXPECT_NEAR(strict.worstHue, 180, 1e-9);
}

TEST(RegionColours, FrameMeansHaveTheirOwnBounds) {
  // Every region's lightness 20 lower: within each region's bound of 30,
  // over a frame bound of 10.
  const RgbPicture darker = RegionColoursPicture([](int, int, u8* c) { for (int k = 0; k < 3; ++k) c[k] -= 20; });
  const RgbPicture plain = RegionColoursPicture();
  RegionColourTolerance t = RegionColoursTolerance();
  EXPECT_TRUE(CompareRegionColours(darker, plain, t).Match());
  t.meanLightness = 10;
  const RegionColourComparison r = CompareRegionColours(darker, plain, t);
  EXPECT_FALSE(r.Match());
  EXPECT_TRUE(r.over.empty());
  ASSERT_EQ(r.frameOver.size(), 1u);
  EXPECT_NE(r.frameOver[0].find("lightness"), std::string::npos) << r.frameOver[0];
  EXPECT_NEAR(r.meanLightness, 20, 1e-9);
}

TEST(RegionColours, APictureDimmedAsAWholeMatchesOnlyWhereDimmingIsAllowed) {
  // The first picture at half the second's light: hues kept, every
  // region's chroma and lightness halved.
  const RgbPicture plain = RegionColoursPicture();
  const RgbPicture half = RegionColoursPicture([](int, int, u8* c) { for (int k = 0; k < 3; ++k) c[k] /= 2; });
  RegionColourTolerance t = RegionColoursTolerance();
  EXPECT_FALSE(CompareRegionColours(half, plain, t).Match());
  t.dimmest = 0.4;
  const RegionColourComparison r = CompareRegionColours(half, plain, t);
  EXPECT_TRUE(r.Match()) << r.Describe();
  EXPECT_NEAR(r.dimming, 0.5, 0.01);
  // Dimming keeps the hue: the pinks turned lavender still fail.
  const RgbPicture halfLavender = RegionColoursPicture([](int rx, int ry, u8* c) {
    for (int k = 0; k < 3; ++k) c[k] /= 2;
    if (rx == 1 && ry == 1) std::swap(c[0], c[2]);
  });
  const RegionColourComparison lavender = CompareRegionColours(halfLavender, plain, t);
  ASSERT_EQ(lavender.over.size(), 1u) << lavender.Describe();
  EXPECT_EQ(lavender.over[0].x, 16);
  EXPECT_EQ(lavender.over[0].y, 16);
}

TEST(RegionColours, PicturesThatCannotBeComparedSaySo) {
  const RgbPicture plain = RegionColoursPicture();
  EXPECT_FALSE(CompareRegionColours(RgbPicture{}, plain, RegionColoursTolerance()).Match());
  RgbPicture narrow = plain;
  narrow.width = 32;
  narrow.rgb.resize(3u * 32 * RegionColoursHeight);
  const RegionColourComparison r = CompareRegionColours(narrow, plain, RegionColoursTolerance());
  EXPECT_FALSE(r.Match());
  EXPECT_NE(r.error.find("sizes differ"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace tarvex::testing
