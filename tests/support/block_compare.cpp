#include "support/block_compare.h"

#include <algorithm>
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
  for (int y = top; y < bottom; y += side) {
    std::string row;
    for (int x = left; x < right; x += side) {
      BlockDifference d;
      d.x = x;
      d.y = y;
      d.width = std::min(side, right - x);
      d.height = std::min(side, bottom - y);
      BlockAverage(first, x, y, x + d.width, y + d.height, d.first);
      BlockAverage(second, x, y, x + d.width, y + d.height, d.second);
      for (int k = 0; k < 3; ++k) d.channel = std::max(d.channel, std::abs(d.first[k] - d.second[k]));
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
  return std::to_string(differing) + " of " + std::to_string(blocks) + " blocks differ (" +
         std::to_string(static_cast<int>(allowed * blocks)) + " allowed)";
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
