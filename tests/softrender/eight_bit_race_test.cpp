// A race drawn at 8 bits per pixel by the race runner (racerun --soft 8
// --grab) on every course in every weather, the times of day taken in turn:
// the same state lines as at 16 bits, and the grabbed frame shows the
// colours of the 16-bit picture of the same frame, region by region.
//
// The comparison: the picture is cut into 40 x 40 regions and each region's
// mean colour is compared between the two frames by hue, chroma and
// lightness (support/region_colours.h). At 8 bits every texel is the nearest
// of 256 palette colours, lighting moves a channel in steps of 32 and every
// blend is looked up again in the palette, so a region's colour moves a
// little in every direction; a colour turned into its neighbour (a red line
// browned, a pink gone lavender), a grey gone blue or brown, a layer missing
// or drawn through the wrong table moves it further than the bounds allow.
// Hue is compared only where both regions are clearly coloured: near the
// grey axis it turns round with the smallest channel change.
//
// By day the two depths draw the same scene. At the tinted times (dawn,
// dusk, night) the 16-bit frame tints the course and the 8-bit one leaves
// it as it is, and on a rainy day only the 16-bit sky shows the rainbow:
// those frames get the wider bounds of the second set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/sample_tree.h"
#include "support/files.h"
#include "support/region_colours.h"
#include "support/test_paths.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

constexpr int kEightBitRaceWidth = 640;
constexpr int kEightBitRaceHeight = 480;
constexpr int kEightBitRaceRegion = 40;

// The bounds by day: the largest difference of a region's hue (degrees,
// where both regions have a chroma of at least kEightBitRaceHueChroma),
// chroma and lightness (0 to 255), and the means over the frame. The
// frames of the built-in palettes reach a region's hue 36 degrees apart
// (mean 10), chroma 42 (mean 18) and lightness 21 (mean 10, the emerald
// course's track, whose lit greens the 8-bit shade steps leave darker);
// another course's palette installed reaches chroma 60 (mean 32); lit
// texels taking the wrong channel's shade step reach hue 129 (mean 83),
// chroma 211 and lightness 103 (mean 22).
constexpr double kEightBitRaceHueChroma = 40;
constexpr double kEightBitRaceDayHue = 50;
constexpr double kEightBitRaceDayChroma = 55;
constexpr double kEightBitRaceDayLightness = 30;
constexpr double kEightBitRaceDayMeanHue = 14;
constexpr double kEightBitRaceDayMeanChroma = 22;
constexpr double kEightBitRaceDayMeanLightness = 10;
// The bounds at the tinted times and on a rainy day, where the built-in
// palettes' frames reach hue 57 (mean 20), chroma 55 (mean 18) and
// lightness 29 (mean 10, the emerald course again), and another course's
// palette installed chroma 77 (mean 20.2).
constexpr double kEightBitRaceTintedHue = 65;
constexpr double kEightBitRaceTintedChroma = 62;
constexpr double kEightBitRaceTintedLightness = 33;
constexpr double kEightBitRaceTintedMeanHue = 23;
constexpr double kEightBitRaceTintedMeanChroma = 20;
constexpr double kEightBitRaceTintedMeanLightness = 10;

testing::RegionColourTolerance EightBitRaceTolerance(bool tinted) {
  testing::RegionColourTolerance t;
  t.region = kEightBitRaceRegion;
  t.hueChroma = kEightBitRaceHueChroma;
  t.hue = tinted ? kEightBitRaceTintedHue : kEightBitRaceDayHue;
  t.chroma = tinted ? kEightBitRaceTintedChroma : kEightBitRaceDayChroma;
  t.lightness = tinted ? kEightBitRaceTintedLightness : kEightBitRaceDayLightness;
  t.meanHue = tinted ? kEightBitRaceTintedMeanHue : kEightBitRaceDayMeanHue;
  t.meanChroma = tinted ? kEightBitRaceTintedMeanChroma : kEightBitRaceDayMeanChroma;
  t.meanLightness = tinted ? kEightBitRaceTintedMeanLightness : kEightBitRaceDayMeanLightness;
  return t;
}

constexpr int kEightBitRaceDay = 1;  // TimeOfDay of the untinted course
constexpr int kEightBitRaceRain = 1;  // Weather of the rainbow


struct EightBitRaceRun {
  int status = -1;
  std::string out;
  std::string picture;  // R G B bytes of the grabbed frame
};

// One racer's race of five on `course`, run one frame past the countdown's
// pre-roll and grabbed, at `depth` bits per pixel.
EightBitRaceRun RunAtDepth(int course, int weather, int time, int depth) {
  const fs::path tree = testing::SampleTree::Root();
  const std::string tag = std::to_string(course) + "-" + std::to_string(weather) + "-" + std::to_string(depth);
  const fs::path grabs = tree / ("grabs-" + tag);
  const fs::path out = tree / ("out-" + tag + ".txt");
  fs::remove_all(grabs);
  const std::string command = "cd '" + tree.string() + "' && '" + testing::RacerunPath() + "' --course " +
                              std::to_string(course) + " --chars 0,1,2,3,4 --racers 5 --players 1 --frames 1" +
                              " --weather " + std::to_string(weather) + " --time " + std::to_string(time) +
                              " --soft " + std::to_string(depth) + " --grab '" + grabs.string() + "' > '" +
                              out.string() + "' 2>&1";
  EightBitRaceRun run;
  run.status = std::system(command.c_str());
  run.out = testing::ReadFileText(out);
  run.picture = testing::ReadFileText(grabs / "frame0.raw");
  return run;
}

TEST(EightBitRaceTest, EveryCourseAndWeatherShowsThe16BitSceneInItsPalette) {
  ASSERT_FALSE(testing::SampleTree::Root().empty());
  constexpr std::size_t bytes = std::size_t{kEightBitRaceWidth} * kEightBitRaceHeight * 3;
  for (int course = 1; course <= 5; ++course) {
    for (int weather = 0; weather <= 2; ++weather) {
      const int time = (course + weather) % 4;
      SCOPED_TRACE(::testing::Message() << "course " << course << " weather " << weather << " time " << time);
      const EightBitRaceRun eight = RunAtDepth(course, weather, time, 8);
      const EightBitRaceRun sixteen = RunAtDepth(course, weather, time, 16);
      ASSERT_EQ(eight.status, 0) << eight.out;
      ASSERT_EQ(sixteen.status, 0) << sixteen.out;
      EXPECT_EQ(eight.out, sixteen.out);  // the same state lines
      ASSERT_EQ(eight.picture.size(), bytes);
      ASSERT_EQ(sixteen.picture.size(), bytes);

      const auto picture = [](const std::string& raw) {
        testing::RgbPicture p;
        p.width = kEightBitRaceWidth;
        p.height = kEightBitRaceHeight;
        p.rgb.assign(raw.begin(), raw.end());
        return p;
      };
      const bool tinted = time != kEightBitRaceDay || (course != 5 && weather == kEightBitRaceRain);
      EXPECT_TRUE(testing::RegionColoursMatch(picture(eight.picture), picture(sixteen.picture),
                                              EightBitRaceTolerance(tinted), "the 8-bit frame against the 16-bit"));
      const auto* a = reinterpret_cast<const unsigned char*>(eight.picture.data());
      // The scene, not a flat screen: dozens of the palette's colours.
      std::set<long> colours;
      for (std::size_t i = 0; i < bytes; i += 3) colours.insert(long(a[i]) << 16 | long(a[i + 1]) << 8 | a[i + 2]);
      EXPECT_GE(colours.size(), 40u);
    }
  }
}

}  // namespace
}  // namespace tarvex
