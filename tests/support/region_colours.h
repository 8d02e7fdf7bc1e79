// Two pictures of the same frame compared by the colour a viewer sees in
// each region: the picture is cut into square regions, each region's mean
// colour is taken in both, and the two means are compared by hue,
// saturation (chroma, the spread of the channels) and lightness, region by
// region and as averages over the whole frame. Where a comparison of
// channel means lets a colour drift into its neighbour (red into brown,
// pink into lavender, a grey into navy) as long as the channels move less
// than a level, the hue and the saturation name the drift itself.
//
// Hue is meaningless for a grey: a region whose mean lies near the grey
// axis in either picture is compared by saturation and lightness only, so
// a grey that gains a colour still shows, as a rise of saturation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/block_compare.h"

namespace tarvex::testing {

// A colour of channels 0 to 255 as hue, chroma and lightness.
struct HueChromaLightness {
  double hue = 0;        // degrees from red through green and blue, 0 to below 360; 0 for a grey
  double chroma = 0;     // largest channel less smallest, 0 to 255: how far from grey
  double lightness = 0;  // mean of the largest and the smallest channel, 0 to 255
};

HueChromaLightness HueChromaLightnessOf(double r, double g, double b);

// The angle between two hues, 0 to 180 degrees.
double HueApart(double a, double b);

// What a comparison allows.
struct RegionColourTolerance {
  int region = 40;          // side of a region in pixels
  double hueChroma = 40;    // hue is compared where both regions' chroma is at least this
  double hue = 30;          // largest hue difference of a region, degrees
  double chroma = 48;       // largest chroma difference of a region
  double lightness = 48;    // largest lightness difference of a region
  double meanHue = 15;      // mean hue difference over the regions whose hue is compared
  double meanChroma = 24;   // mean chroma difference over all regions
  double meanLightness = 16;  // mean lightness difference over all regions
  // The first picture may show its scene darker than the second by one
  // factor for the whole picture, down to this one (the hue kept, chroma and
  // lightness scaled): each region then compares either as it is or against
  // the second's mean scaled by that factor, the one from this one to 1
  // under which the most regions match. 1 compares the means as they are.
  double dimmest = 1.0;
};

struct RegionColourDifference {
  int x = 0, y = 0;           // the region's top-left pixel
  int width = 0, height = 0;  // its size (smaller at the right and bottom edges)
  int first[3] = {};          // the region's mean R G B in each picture, rounded
  int second[3] = {};
  double hue = -1;            // hue difference in degrees; -1 where a region is near grey
  double chroma = 0;          // chroma difference
  double lightness = 0;       // lightness difference
};

struct RegionColourComparison {
  std::string error;   // the pictures cannot be compared (empty, sizes differ); empty otherwise
  int regions = 0;     // regions compared
  int hueRegions = 0;  // of those, regions whose hue is compared
  double dimming = 1;  // the factor the second picture's regions were scaled by where that fit better
  // The largest differences of a region and the frame's means.
  double worstHue = 0, worstChroma = 0, worstLightness = 0;
  double meanHue = 0, meanChroma = 0, meanLightness = 0;
  std::vector<RegionColourDifference> over;  // regions over a bound, the largest excess first
  std::vector<std::string> frameOver;        // the frame's means over their bounds, said in words
  std::vector<std::string> map;              // one row of regions a line: '.' alike, 'h' hue, 's' chroma, 'l' lightness

  bool Match() const { return error.empty() && over.empty() && frameOver.empty(); }
  // The measurements in one line: worst and mean of hue, chroma, lightness.
  std::string Figures() const;
  // What differs: the figures, the frame's means over their bounds, the
  // regions over theirs and the map.
  std::string Describe(std::size_t overShown = 8) const;
};

RegionColourComparison CompareRegionColours(const RgbPicture& first, const RgbPicture& second,
                                            const RegionColourTolerance& tolerance);

// For EXPECT_TRUE: success when the pictures' colours match within the
// tolerance; the failure describes the comparison, `what` naming the
// pictures.
::testing::AssertionResult RegionColoursMatch(const RgbPicture& first, const RgbPicture& second,
                                              const RegionColourTolerance& tolerance, const std::string& what);

}  // namespace tarvex::testing
