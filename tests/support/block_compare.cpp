/*
 * Compares two pictures of equal size block by block, for tests that accept small differences. One
 * shared walk cuts the region into blocks, averages both pictures in each and hands the pair to a
 * judge, which sets the block's score and says whether it differs. The colour comparison judges
 * the averages alone, allowing one dimming factor for the whole picture; the structural one also
 * compares the light and dark pattern inside each block. Both return the same result type, whose
 * text methods turn the counts, the sorted worst blocks and the map into a failure message.
 */
#include "support/block_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvex::testing {

namespace {

// The average R G B of [x0, x1) x [y0, y1), rounded to the nearest.
void BlockAverage(const RgbPicture& p, int x0, int y0, int x1, int y1, int (&out)[3]) {
  long sum[3] = {};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const u8* c = p.At(x, y);
      for (int k = 0; k < 3; ++k) sum[k] += c[k];
    }
  }
  // The rectangle must hold at least one pixel, or this divides by zero. Adding half of n rounds
  // to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
  const long n = static_cast<long>(x1 - x0) * (y1 - y0);
  for (int k = 0; k < 3; ++k) out[k] = static_cast<int>((sum[k] + n / 2) / n);
}

// Whether the pictures can be compared; the reason in result.error if not.
bool Comparable(const RgbPicture& first, const RgbPicture& second, BlockComparison& result) {
  if (first.Empty() || second.Empty()) {
    result.error = first.Empty() ? "the first picture is empty" : "the second picture is empty";
    return false;
  }
  if (first.width != second.width || first.height != second.height) {
    result.error = "the sizes differ: " + std::to_string(first.width) + " x " + std::to_string(first.height) +
                   " against " + std::to_string(second.width) + " x " + std::to_string(second.height);
    return false;
  }
  return true;
}

// The region inside the picture; a zero width or height takes all of it.
PixelRegion ClampedRegion(PixelRegion region, const RgbPicture& p) {
  // A negative size also selects the whole picture, and the offset is then dropped.
  if (region.width <= 0 || region.height <= 0) region = {0, 0, p.width, p.height};
  const int left = std::clamp(region.x, 0, p.width), top = std::clamp(region.y, 0, p.height);
  // Clamping from left rather than 0 keeps the size from going negative: a region wholly outside
  // becomes empty and yields no blocks. With x 90 and width 20 in a picture 100 wide, the result
  // is 90 to 100.
  const int right = std::clamp(region.x + region.width, left, p.width);
  const int bottom = std::clamp(region.y + region.height, top, p.height);
  return {left, top, right - left, bottom - top};
}

// Cuts the region into blocks, takes each block's averages in both
// pictures and lets `differs` judge it (setting its `channel`); the
// differing blocks sorted, the largest difference first, and the map.
template <typename Judge>
BlockComparison WalkBlocks(const RgbPicture& first, const RgbPicture& second, int block, double share,
                           PixelRegion region, Judge differs) {
  BlockComparison result;
  result.allowed = share;
  // The judge is never called for pictures that can't be compared, so it may rely on equal sizes.
  if (!Comparable(first, second, result)) return result;
  const PixelRegion r = ClampedRegion(region, first);
  const int right = r.x + r.width, bottom = r.y + r.height;
  // A block size of zero or less becomes 1, since the loops below would otherwise not advance.
  const int side = std::max(1, block);
  for (int y = r.y; y < bottom; y += side) {
    std::string row;
    for (int x = r.x; x < right; x += side) {
      BlockDifference d;
      d.x = x;
      d.y = y;
      // Blocks at the right and bottom edges shrink to what is left: a region 100 wide in blocks
      // of 16 ends with one 4 wide.
      d.width = std::min(side, right - x);
      d.height = std::min(side, bottom - y);
      BlockAverage(first, x, y, x + d.width, y + d.height, d.first);
      BlockAverage(second, x, y, x + d.width, y + d.height, d.second);
      ++result.blocks;
      // The judge must run before the push below, which copies the block together with the score
      // it has just set.
      const bool bad = differs(d);
      row += bad ? '#' : '.';
      if (bad) {
        ++result.differing;
        result.worst.push_back(d);
      }
    }
    result.map.push_back(row);
  }
  // Being stable, the sort leaves equal scores in walking order, top row first and left to right.
  std::stable_sort(result.worst.begin(), result.worst.end(),
                   [](const BlockDifference& a, const BlockDifference& b) { return a.channel > b.channel; });
  return result;
}

// The largest channel difference of `first` against `second` scaled by
// gain / 256.
int ScaledDifference(const int (&first)[3], const int (&second)[3], int gain) {
  int worst = 0;
  // Adding 128 rounds the scaled value: 200 at gain 128 becomes (25600 + 128) / 256 = 100. At gain
  // 256 the value comes back unchanged.
  for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(first[k] - (second[k] * gain + 128) / 256));
  return worst;
}

}  // namespace

// Walks the blocks twice: first only to collect their averages for the gain search, then to judge
// them with the gain found.
BlockComparison CompareBlocks(const RgbPicture& first, const RgbPicture& second, const BlockTolerance& tolerance,
                              PixelRegion region) {
  // A block's difference: the averages as they are, or with the second's
  // scaled by the picture's one dimming factor where that fits better. The
  // factor (in 1/256, from the dimmest allowed to 1) is the one under which
  // the most blocks match.
  const auto difference = [](const BlockDifference& d, int gain) {
    // Taking the smaller difference means that dimming can't make a block fail that matches
    // undimmed.
    return std::min(ScaledDifference(d.first, d.second, 256), ScaledDifference(d.first, d.second, gain));
  };
  // Rounded up so that no gain below the allowed one is tried: 0.5 gives 128. At 1 or more the
  // search is skipped.
  const int lowest = std::clamp(static_cast<int>(std::ceil(tolerance.dimmest * 256)), 0, 256);
  int gain = 256;
  if (lowest < 256) {
    std::vector<BlockDifference> blocks;
    WalkBlocks(first, second, tolerance.block, tolerance.share, region, [&](BlockDifference& d) {
      blocks.push_back(d);
      return false;
    });
    // Starting at -1 lets gain 256 win the first round even if no block matches. The strict
    // comparison below then keeps the brightest gain among ties.
    int mostMatching = -1;
    for (int g = 256; g >= lowest; --g) {
      int matching = 0;
      for (const BlockDifference& d : blocks) matching += difference(d, g) <= tolerance.channel ? 1 : 0;
      if (matching > mostMatching) {
        mostMatching = matching;
        gain = g;
      }
    }
  }
  BlockComparison result = WalkBlocks(first, second, tolerance.block, tolerance.share, region, [&](BlockDifference& d) {
    d.channel = difference(d, gain);
    return d.channel > tolerance.channel;
  });
  result.dimming = gain / 256.0;
  return result;
}

namespace {

// The luminance plane of a picture, 0 to 255 a pixel.
struct LumaPlane {
  int width = 0;
  std::vector<float> values;
  float At(int x, int y) const {
    return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

LumaPlane LumaOf(const RgbPicture& p) {
  LumaPlane plane;
  plane.width = p.width;
  plane.values.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const u8* c = p.At(x, y);
      plane.values[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
          0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    }
  }
  return plane;
}

// The sub-cells' mean luminance of [x0, x1) x [y0, y1), less their average.
std::vector<double> CellPattern(const LumaPlane& p, int x0, int y0, int x1, int y1, int cell) {
  // A cell cut short by the block's edge counts as much as a full one in the mean. Subtracting the
  // mean removes overall brightness: cells of 10, 20, 30 and 40 become -15, -5, 5 and 15.
  std::vector<double> pattern;
  for (int cy = y0; cy < y1; cy += cell) {
    for (int cx = x0; cx < x1; cx += cell) {
      double sum = 0;
      int n = 0;
      for (int y = cy; y < std::min(cy + cell, y1); ++y) {
        for (int x = cx; x < std::min(cx + cell, x1); ++x, ++n) sum += p.At(x, y);
      }
      pattern.push_back(sum / n);
    }
  }
  double mean = 0;
  for (double v : pattern) mean += v;
  mean /= static_cast<double>(pattern.size());
  for (double& v : pattern) v -= mean;
  return pattern;
}

// For a pattern whose mean is already removed this is its contrast: -15, -5, 5, 15 gives the root
// of 125, about 11.2.
double Rms(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return std::sqrt(sum / static_cast<double>(v.size()));
}

}  // namespace

// A block differs if its average colour leaves the allowed band or if its pattern matches at none
// of the tried placements.
BlockComparison CompareBlockStructure(const RgbPicture& first, const RgbPicture& second,
                                      const StructureTolerance& tolerance, PixelRegion region) {
  const int cell = std::clamp(tolerance.cell, 1, std::max(1, tolerance.block));
  LumaPlane firstLuma, secondLuma;
  // With unequal sizes the planes stay empty, which is harmless because the walk returns before
  // the judge reads them.
  if (first.width == second.width && first.height == second.height) {
    firstLuma = LumaOf(first);
    secondLuma = LumaOf(second);
  }
  return WalkBlocks(first, second, tolerance.block, tolerance.share, region, [&](BlockDifference& d) {
    double excess = 0;
    for (int k = 0; k < 3; ++k) {
      // With a low gain of 0.5, a high gain of 1.5 and a slack of 10, an average of 100 allows 40
      // to 160, so 170 exceeds it by 10.
      const double low = tolerance.lowGain * d.first[k] - tolerance.slack;
      const double high = tolerance.highGain * d.first[k] + tolerance.slack;
      excess = std::max({excess, low - d.second[k], d.second[k] - high});
    }
    const std::vector<double> a = CellPattern(firstLuma, d.x, d.y, d.x + d.width, d.y + d.height, cell);
    const double contrastA = Rms(a);
    // The second picture's block may lie up to `shift` pixels off in
    // either direction: the best placement counts.
    double shortfall = 1e9;
    for (int dy = -tolerance.shift; dy <= tolerance.shift; ++dy) {
      for (int dx = -tolerance.shift; dx <= tolerance.shift; ++dx) {
        // The moved block stays inside the picture, though it may leave the region. It keeps its
        // size, so both patterns have the same number of cells.
        const int bx = std::clamp(d.x + dx, 0, first.width - d.width);
        const int by = std::clamp(d.y + dy, 0, first.height - d.height);
        const std::vector<double> b = CellPattern(secondLuma, bx, by, bx + d.width, by + d.height, cell);
        const double contrastB = Rms(b);
        double miss = 0;
        // When both blocks are nearly flat, correlation would only measure noise, so the placement
        // counts as a full match.
        if (std::max(contrastA, contrastB) >= tolerance.flat) {
          double dot = 0;
          for (std::size_t i = 0; i < a.size(); ++i) dot += a[i] * b[i];
          // Dividing by both contrasts and the cell count gives a correlation from -1 to 1,
          // independent of contrast; the ratio below checks contrast separately.
          const double r =
              contrastA > 0 && contrastB > 0 ? dot / (contrastA * contrastB * static_cast<double>(a.size())) : 0.0;
          const double ratio = contrastA > 0 ? contrastB / contrastA : 1e9;
          miss = std::max(0.0, tolerance.correlation - r);
          // A contrast outside its range costs at least 0.01, which becomes a score of 1 below.
          if (ratio < tolerance.lowContrast || ratio > tolerance.highContrast) miss = std::max(miss, 0.01);
        }
        shortfall = std::min(shortfall, miss);
      }
    }
    // The score is the larger of the colour excess and the shortfall in hundredths: 3.2 and 0.125
    // give 13. Rounding up keeps a fractional miss from vanishing.
    d.channel = static_cast<int>(std::ceil(std::max(excess, 100 * shortfall)));
    return d.channel > 0;
  });
}

std::string BlockComparison::Summary() const {
  if (!error.empty()) return error;
  // The allowed count is cut to a whole number: a share of 0.05 of 50 blocks shows 2.
  return std::to_string(differing) + " of " + std::to_string(blocks) + " blocks differ (" +
         std::to_string(static_cast<int>(allowed * blocks)) + " allowed)";
}

std::string BlockComparison::Describe(std::size_t worstShown) const {
  std::string out = Summary();
  if (!error.empty() || worst.empty()) return out;
  out += "; the worst:";
  // The list is already sorted, so the first entries are the worst.
  for (std::size_t i = 0; i < worst.size() && i < worstShown; ++i) {
    const BlockDifference& d = worst[i];
    char text[160];
    std::snprintf(text, sizeof text, "\n  block at (%d, %d) %d x %d: %d apart, average %d %d %d against %d %d %d",
                  d.x, d.y, d.width, d.height, d.channel, d.first[0], d.first[1], d.first[2], d.second[0],
                  d.second[1], d.second[2]);
    out += text;
  }
  out += "\nthe blocks ('#' differs), rows top first:";
  for (const std::string& row : map) out += "\n  " + row;
  return out;
}

::testing::AssertionResult BlocksMatch(const RgbPicture& first, const RgbPicture& second,
                                       const BlockTolerance& tolerance, const std::string& what,
                                       PixelRegion region) {
  const BlockComparison c = CompareBlocks(first, second, tolerance, region);
  if (c.Match()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": " << c.Describe();
}

}  // namespace tarvex::testing
