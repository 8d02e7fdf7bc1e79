/*
 * Cuts two pictures of equal size into a grid, reduces each cell to its mean colour in both, and
 * judges the pairs of means by hue, chroma and lightness. The pixels are read once; the search for
 * a dimming factor and the final judging both work from the stored means. Every measure is divided
 * by its bound, so that one number, the excess, says whether a cell passes and how badly it fails.
 * The text functions at the end only format a finished comparison.
 */
#include "support/region_colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvex::testing {

HueChromaLightness HueChromaLightnessOf(double r, double g, double b) {
  const double top = std::max({r, g, b}), bottom = std::min({r, g, b});
  HueChromaLightness c;
  c.chroma = top - bottom;
  c.lightness = (top + bottom) / 2;
  // A grey leaves here with hue 0, before the divisions by chroma below.
  if (c.chroma <= 0) return c;
  // The hexcone's sextant: which channel is largest, and how far the other
  // two lie apart in it.
  double sextant = 0;
  if (top == r) {
    // Adding 6 before the remainder keeps the result from going negative when blue exceeds green:
    // for (255, 0, 51), -0.2 + 6 = 5.8, which is 348 degrees.
    sextant = std::fmod((g - b) / c.chroma + 6, 6);
  } else if (top == g) {
    // Green is centred on sextant 2 and blue on 4. On a tie the earlier branch wins, and both give
    // the same hue: cyan (0, 255, 255) gets 1 + 2 = 3 here, or 180 degrees.
    sextant = (b - r) / c.chroma + 2;
  } else {
    sextant = (r - g) / c.chroma + 4;
  }
  c.hue = std::fmod(60 * sextant, 360);
  return c;
}

// Takes the shorter way round the circle: 350 and 10 are 340 apart one way, so the answer is 20.
double HueApart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360);
  return std::min(d, 360 - d);
}

namespace {

// The means stay unrounded, since they are scaled by many trial factors later.
struct RegionMeans {
  int x = 0, y = 0, width = 0, height = 0;
  double first[3] = {}, second[3] = {};
};

// The box excludes x1 and y1 and must hold at least one pixel, as the sum is divided by its area.
void MeanOf(const RgbPicture& p, int x0, int y0, int x1, int y1, double (&out)[3]) {
  long sum[3] = {};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const u8* c = p.At(x, y);
      for (int k = 0; k < 3; ++k) sum[k] += c[k];
    }
  }
  const double n = static_cast<double>(x1 - x0) * (y1 - y0);
  for (int k = 0; k < 3; ++k) out[k] = static_cast<double>(sum[k]) / n;
}

// The region's differences against the second picture's mean scaled by
// `gain`, and by how much the largest of them exceeds its bound (at most 1
// is within every bound).
RegionColourDifference Differences(const RegionMeans& m, double gain, const RegionColourTolerance& t,
                                   double* excess) {
  RegionColourDifference d;
  d.x = m.x;
  d.y = m.y;
  d.width = m.width;
  d.height = m.height;
  double second[3];
  for (int k = 0; k < 3; ++k) {
    second[k] = m.second[k] * gain;
    // The rounded colours are for the report only; the measures below use the exact means.
    d.first[k] = static_cast<int>(std::lround(m.first[k]));
    d.second[k] = static_cast<int>(std::lround(second[k]));
  }
  const HueChromaLightness a = HueChromaLightnessOf(m.first[0], m.first[1], m.first[2]);
  const HueChromaLightness b = HueChromaLightnessOf(second[0], second[1], second[2]);
  // Dividing by the bounds puts unlike measures on one scale: with bounds of 48, a chroma
  // difference of 36 gives 0.75 and a lightness difference of 60 gives 1.25, so the excess is
  // 1.25.
  d.chroma = std::fabs(a.chroma - b.chroma);
  d.lightness = std::fabs(a.lightness - b.lightness);
  *excess = std::max(d.chroma / t.chroma, d.lightness / t.lightness);
  // The weaker chroma decides, and the second's is taken after scaling: a chroma of 60 at gain 0.5
  // counts as 30. When hue is skipped, d.hue keeps its -1, which callers test for.
  if (std::min(a.chroma, b.chroma) >= t.hueChroma) {
    d.hue = HueApart(a.hue, b.hue);
    *excess = std::max(*excess, d.hue / t.hue);
  }
  return d;
}

// The region's differences as it is or against the scaled second mean,
// whichever fits better.
RegionColourDifference BestDifferences(const RegionMeans& m, double gain, const RegionColourTolerance& t,
                                       double* excess) {
  double plain = 0;
  const RegionColourDifference asItIs = Differences(m, 1.0, t, &plain);
  // At full gain the scaled comparison would repeat the plain one.
  if (gain >= 1.0) {
    *excess = plain;
    return asItIs;
  }
  double scaled = 0;
  const RegionColourDifference dimmed = Differences(m, gain, t, &scaled);
  *excess = std::min(plain, scaled);
  // A tie keeps the unscaled result, and the returned differences are the ones the smaller excess
  // came from.
  return scaled < plain ? dimmed : asItIs;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

}  // namespace

RegionColourComparison CompareRegionColours(const RgbPicture& first, const RgbPicture& second,
                                            const RegionColourTolerance& tolerance) {
  RegionColourComparison result;
  if (first.Empty() || second.Empty()) {
    result.error = first.Empty() ? "the first picture is empty" : "the second picture is empty";
    return result;
  }
  if (first.width != second.width || first.height != second.height) {
    result.error = "the sizes differ: " + std::to_string(first.width) + " x " + std::to_string(first.height) +
                   " against " + std::to_string(second.width) + " x " + std::to_string(second.height);
    return result;
  }
  // A side below 1 would keep the loops below from advancing.
  const int side = std::max(1, tolerance.region);
  std::vector<RegionMeans> means;
  int columns = 0;
  for (int y = 0; y < first.height; y += side) {
    // Restarted on each row, this ends as the number of cells in a row, which later cuts the map
    // into lines. Width 100 with side 40 gives 3, the last cell 20 wide.
    columns = 0;
    for (int x = 0; x < first.width; x += side, ++columns) {
      RegionMeans m;
      m.x = x;
      m.y = y;
      m.width = std::min(side, first.width - x);
      m.height = std::min(side, first.height - y);
      MeanOf(first, x, y, x + m.width, y + m.height, m.first);
      MeanOf(second, x, y, x + m.width, y + m.height, m.second);
      means.push_back(m);
    }
  }

  // The picture's one dimming factor, in 1/256 from the dimmest allowed to
  // 1: the one under which the most regions match and, of those, the one
  // under which the regions' differences, each against its bounds, add up
  // to the least (with wide bounds many factors match every region; the
  // one that brings the dimmed regions closest is the picture's).
  int gain = 256;
  // Rounding up keeps the factor from falling below the one allowed: 0.4 gives 102.4, so the
  // search stops at 103. With dimmest at 1 the search is skipped and gain stays 256.
  const int lowest = std::clamp(static_cast<int>(std::ceil(tolerance.dimmest * 256)), 0, 256);
  if (lowest < 256) {
    // Any count beats -1, so the first factor tried sets both records.
    int mostMatching = -1;
    double leastExcess = 0;
    for (int g = 256; g >= lowest; --g) {
      int matching = 0;
      double total = 0;
      for (const RegionMeans& m : means) {
        double excess = 0;
        BestDifferences(m, g / 256.0, tolerance, &excess);
        matching += excess <= 1.0 ? 1 : 0;
        total += excess;
      }
      // Factors run from bright to dim and only a strict improvement replaces the best, so a full
      // tie keeps the brighter one.
      if (matching > mostMatching || (matching == mostMatching && total < leastExcess)) {
        mostMatching = matching;
        leastExcess = total;
        gain = g;
      }
    }
  }
  result.dimming = gain / 256.0;

  std::vector<std::pair<double, RegionColourDifference>> over;
  std::string row;
  for (std::size_t i = 0; i < means.size(); ++i) {
    double excess = 0;
    const RegionColourDifference d = BestDifferences(means[i], result.dimming, tolerance, &excess);
    ++result.regions;
    result.meanChroma += d.chroma;
    result.meanLightness += d.lightness;
    result.worstChroma = std::max(result.worstChroma, d.chroma);
    result.worstLightness = std::max(result.worstLightness, d.lightness);
    // Uncompared hues are left out, as their -1 would pull the mean down.
    if (d.hue >= 0) {
      ++result.hueRegions;
      result.meanHue += d.hue;
      result.worstHue = std::max(result.worstHue, d.hue);
    }
    char mark = '.';
    if (excess > 1.0) {
      over.emplace_back(excess, d);
      // One letter a cell, even if several bounds are broken: hue comes before chroma, and
      // lightness is what remains.
      mark = d.hue > tolerance.hue ? 'h' : d.chroma > tolerance.chroma ? 's' : 'l';
    }
    row += mark;
    // The means were stored row by row, so a full row is complete exactly here.
    if (static_cast<int>(row.size()) == columns) {
      result.map.push_back(row);
      row.clear();
    }
  }
  if (result.regions > 0) {
    result.meanChroma /= result.regions;
    result.meanLightness /= result.regions;
  }
  // In a picture with no hue compared, the mean stays 0.
  if (result.hueRegions > 0) result.meanHue /= result.hueRegions;
  // Equal excesses keep their order in the picture, so the report is repeatable.
  std::stable_sort(over.begin(), over.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [excess, d] : over) result.over.push_back(d);

  const auto frameBound = [&](const char* what, double mean, double bound) {
    if (mean > bound) result.frameOver.push_back(std::string("mean ") + what + " difference " + Number(mean) +
                                                 " over " + Number(bound));
  };
  frameBound("hue", result.meanHue, tolerance.meanHue);
  frameBound("chroma", result.meanChroma, tolerance.meanChroma);
  frameBound("lightness", result.meanLightness, tolerance.meanLightness);
  return result;
}

std::string RegionColourComparison::Figures() const {
  if (!error.empty()) return error;
  return "hue worst " + Number(worstHue) + " mean " + Number(meanHue) + " (" + std::to_string(hueRegions) + " of " +
         std::to_string(regions) + " regions coloured); chroma worst " + Number(worstChroma) + " mean " +
         Number(meanChroma) + "; lightness worst " + Number(worstLightness) + " mean " + Number(meanLightness) +
         (dimming < 1 ? "; dimmed by " + Number(dimming * 100) + "%" : "");
}

std::string RegionColourComparison::Describe(std::size_t overShown) const {
  std::string out = Figures();
  if (!error.empty()) return out;
  for (const std::string& f : frameOver) out += "\n" + f;
  if (!over.empty()) out += "\n" + std::to_string(over.size()) + " regions over their bounds; the worst:";
  // The limit shortens this list only; the count above and the map below cover every region.
  for (std::size_t i = 0; i < over.size() && i < overShown; ++i) {
    const RegionColourDifference& d = over[i];
    char text[200];
    // The temporary strings from Number last until the call ends, so their pointers hold while the
    // text is written.
    std::snprintf(text, sizeof text,
                  "\n  region at (%d, %d) %d x %d: hue %s, chroma %.1f, lightness %.1f apart; mean %d %d %d against "
                  "%d %d %d",
                  d.x, d.y, d.width, d.height, d.hue < 0 ? "grey" : Number(d.hue).c_str(), d.chroma, d.lightness,
                  d.first[0], d.first[1], d.first[2], d.second[0], d.second[1], d.second[2]);
    out += text;
  }
  if (!over.empty()) {
    out += "\nthe regions ('h' hue, 's' chroma, 'l' lightness over), rows top first:";
    for (const std::string& r : map) out += "\n  " + r;
  }
  return out;
}

::testing::AssertionResult RegionColoursMatch(const RgbPicture& first, const RgbPicture& second,
                                              const RegionColourTolerance& tolerance, const std::string& what) {
  const RegionColourComparison c = CompareRegionColours(first, second, tolerance);
  // Success carries the figures too, so an expectation that the pictures differ can print how
  // close they were.
  if (c.Match()) return ::testing::AssertionSuccess() << what << ": " << c.Figures();
  return ::testing::AssertionFailure() << what << ": " << c.Describe();
}

}  // namespace tarvex::testing
