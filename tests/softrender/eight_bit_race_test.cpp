// A race drawn at 8 bits per pixel by the race runner (racerun --soft 8
// --grab) on every course in every weather, the times of day taken in turn:
// the same state lines as at 16 bits, and the grabbed frame the 16-bit
// picture of the same frame within palette quantisation, region by region.
//
// The tolerance: the picture is cut into 40 x 40 regions; in each, the mean
// of every channel at 8 bits lies within 64 of its mean at 16 bits, and over
// the whole frame the pixels' channels differ by 20 or less on average. At 8
// bits every texel is the nearest of 256 palette colours, lighting moves a
// channel in steps of 32 (light in steps of 4.0) and every blend is looked
// up again in the palette, so flat areas can shift by up to about a quarter
// of the range; a layer that is missing or drawn from the wrong page or
// palette is off by far more.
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
#include "support/test_paths.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

constexpr int kEightBitRaceWidth = 640;
constexpr int kEightBitRaceHeight = 480;
constexpr int kEightBitRaceRegion = 40;
constexpr int kEightBitRaceRegionTolerance = 64;
constexpr double kEightBitRaceMeanTolerance = 20.0;

std::string EightBitRaceRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
  run.out = EightBitRaceRead(out);
  run.picture = EightBitRaceRead(grabs / "frame0.raw");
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

      const auto* a = reinterpret_cast<const unsigned char*>(eight.picture.data());
      const auto* b = reinterpret_cast<const unsigned char*>(sixteen.picture.data());
      double total = 0;
      int worst = 0;
      for (int ry = 0; ry < kEightBitRaceHeight / kEightBitRaceRegion; ++ry) {
        for (int rx = 0; rx < kEightBitRaceWidth / kEightBitRaceRegion; ++rx) {
          long sum[3] = {0, 0, 0};
          for (int y = ry * kEightBitRaceRegion; y < (ry + 1) * kEightBitRaceRegion; ++y) {
            for (int x = rx * kEightBitRaceRegion; x < (rx + 1) * kEightBitRaceRegion; ++x) {
              const std::size_t i = (std::size_t(y) * kEightBitRaceWidth + x) * 3;
              for (int k = 0; k < 3; ++k) {
                sum[k] += a[i + k] - b[i + k];
                total += std::abs(a[i + k] - b[i + k]);
              }
            }
          }
          for (const long s : sum) {
            const int mean = static_cast<int>(std::labs(s) / (kEightBitRaceRegion * kEightBitRaceRegion));
            worst = std::max(worst, mean);
            EXPECT_LE(mean, kEightBitRaceRegionTolerance) << "region " << rx << "," << ry;
          }
        }
      }
      EXPECT_LE(total / static_cast<double>(bytes), kEightBitRaceMeanTolerance) << "worst region " << worst;
      // The scene, not a flat screen: dozens of the palette's colours.
      std::set<long> colours;
      for (std::size_t i = 0; i < bytes; i += 3) colours.insert(long(a[i]) << 16 | long(a[i + 1]) << 8 | a[i + 2]);
      EXPECT_GE(colours.size(), 40u);
    }
  }
}

}  // namespace
}  // namespace tarvex
