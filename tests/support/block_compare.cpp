#include "support/block_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tarvex::testing {

RgbPicture ReadPpmPicture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream header(bytes);
  std::string magic;
  int width = 0, height = 0, top = 0;
  if (!(header >> magic >> width >> height >> top) || magic != "P6" || top != 255 || width <= 0 || height <= 0) {
    return {};
  }
  // One whitespace byte ends the header.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (bytes.size() != start + size) return {};
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return picture;
}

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
  const long n = static_cast<long>(x1 - x0) * (y1 - y0);
  for (int k = 0; k < 3; ++k) out[k] = static_cast<int>((sum[k] + n / 2) / n);
}

// The largest channel difference of `first` against `second` scaled by
// gain / 256.
int ScaledDifference(const int (&first)[3], const int (&second)[3], int gain) {
  int worst = 0;
  for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(first[k] - (second[k] * gain + 128) / 256));
  return worst;
}

}  // namespace

BlockComparison CompareBlocks(const RgbPicture& first, const RgbPicture& second, const BlockTolerance& tolerance,
                              PixelRegion region) {
  BlockComparison result;
  result.allowed = tolerance.share;
  if (first.Empty() || second.Empty()) {
    result.error = first.Empty() ? "the first picture is empty" : "the second picture is empty";
    return result;
  }
  if (first.width != second.width || first.height != second.height) {
    result.error = "the sizes differ: " + std::to_string(first.width) + " x " + std::to_string(first.height) +
                   " against " + std::to_string(second.width) + " x " + std::to_string(second.height);
    return result;
  }
  if (region.width <= 0 || region.height <= 0) region = {0, 0, first.width, first.height};
  const int left = std::clamp(region.x, 0, first.width), top = std::clamp(region.y, 0, first.height);
  const int right = std::clamp(region.x + region.width, left, first.width);
  const int bottom = std::clamp(region.y + region.height, top, first.height);
  const int side = std::max(1, tolerance.block);
  std::vector<BlockDifference> blocks;
  std::vector<int> rowStarts;
  for (int y = top; y < bottom; y += side) {
    rowStarts.push_back(static_cast<int>(blocks.size()));
    for (int x = left; x < right; x += side) {
      BlockDifference d;
      d.x = x;
      d.y = y;
      d.width = std::min(side, right - x);
      d.height = std::min(side, bottom - y);
      BlockAverage(first, x, y, x + d.width, y + d.height, d.first);
      BlockAverage(second, x, y, x + d.width, y + d.height, d.second);
      blocks.push_back(d);
    }
  }
  // A block's difference: the averages as they are, or with the second's
  // scaled by the picture's one dimming factor where that fits better. The
  // factor (in 1/256, from the dimmest allowed to 1) is the one under which
  // the most blocks match.
  auto difference = [&](const BlockDifference& d, int gain) {
    return std::min(ScaledDifference(d.first, d.second, 256), ScaledDifference(d.first, d.second, gain));
  };
  const int lowest = std::clamp(static_cast<int>(std::ceil(tolerance.dimmest * 256)), 0, 256);
  int gain = 256, mostMatching = -1;
  for (int g = 256; g >= lowest; --g) {
    int matching = 0;
    for (const BlockDifference& d : blocks) matching += difference(d, g) <= tolerance.channel ? 1 : 0;
    if (matching > mostMatching) {
      mostMatching = matching;
      gain = g;
    }
  }
  result.dimming = gain / 256.0;
  for (std::size_t r = 0; r < rowStarts.size(); ++r) {
    const std::size_t end = r + 1 < rowStarts.size() ? static_cast<std::size_t>(rowStarts[r + 1]) : blocks.size();
    std::string row;
    for (std::size_t i = static_cast<std::size_t>(rowStarts[r]); i < end; ++i) {
      BlockDifference& d = blocks[i];
      d.channel = difference(d, gain);
      ++result.blocks;
      const bool differs = d.channel > tolerance.channel;
      row += differs ? '#' : '.';
      if (differs) {
        ++result.differing;
        result.worst.push_back(d);
      }
    }
    result.map.push_back(row);
  }
  std::stable_sort(result.worst.begin(), result.worst.end(),
                   [](const BlockDifference& a, const BlockDifference& b) { return a.channel > b.channel; });
  return result;
}

std::string BlockComparison::Summary() const {
  if (!error.empty()) return error;
  std::string out = std::to_string(differing) + " of " + std::to_string(blocks) + " blocks differ (" +
                    std::to_string(static_cast<int>(allowed * blocks)) + " allowed)";
  if (dimming < 1) {
    char factor[64];
    std::snprintf(factor, sizeof factor, ", the second's blocks also dimmed by %.3f", dimming);
    out += factor;
  }
  return out;
}

std::string BlockComparison::Describe(std::size_t worstShown) const {
  std::string out = Summary();
  if (!error.empty() || worst.empty()) return out;
  out += "; the worst:";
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
