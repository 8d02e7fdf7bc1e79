// Two pictures of the same frame compared block by block: each is cut into
// square blocks, each block's average colour is taken, and a block differs
// when one of its channel averages differs by more than the tolerance. Two
// renderers drawing the same scene (one filtering its textures, the other
// not; edges rasterised a pixel apart) give the same averages within a small
// tolerance, while a pass one of them leaves out (a sky, a course, racers)
// changes whole blocks. A comparison allows a share of differing blocks for
// filtering and edges, and says which blocks differ most, with a map of the
// blocks that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/ppm_picture.h"

namespace tarvex::testing {

// What a comparison allows.
struct BlockTolerance {
  int block = 16;           // side of a block in pixels
  int channel = 24;         // largest difference of a channel's block averages, 0 to 255
  double share = 0.05;      // share of blocks that may differ by more
  // The first picture may show its scene darker than the second by one
  // factor for the whole picture and its three channels, down to this one
  // (a renderer that modulates its texels by vertex colours below full
  // light draws the same scene darker, hue kept, and its 2D overlays as they
  // are): each block then compares either as it is or against the second's
  // average scaled by that factor, the one of the factors from this one to 1
  // under which the most blocks match. 1 compares the averages as they are.
  double dimmest = 1.0;
};

// A rectangle of the pictures, in pixels; a zero width takes the whole
// picture.
struct PixelRegion {
  int x = 0, y = 0, width = 0, height = 0;
};

struct BlockDifference {
  int x = 0, y = 0;          // the block's top-left pixel
  int width = 0, height = 0;  // the block's size (smaller at the right and bottom edges)
  int channel = 0;           // the largest channel difference of the averages
  int first[3] = {};         // the block's average R G B in each picture
  int second[3] = {};
};

struct BlockComparison {
  std::string error;   // the pictures cannot be compared (empty, sizes differ); empty otherwise
  int blocks = 0;      // blocks compared
  int differing = 0;   // blocks over the channel tolerance
  double allowed = 0;  // the share of blocks that may differ
  double dimming = 1;  // the factor the second picture's blocks were scaled by where that fit better
  std::vector<BlockDifference> worst;  // the differing blocks, the largest difference first
  std::vector<std::string> map;        // one row of blocks a line: '.' alike, '#' differs

  bool Match() const { return error.empty() && differing <= static_cast<int>(allowed * blocks); }
  // How many blocks differ, of how many, and how many may ("" when the
  // pictures cannot be compared: the error).
  std::string Summary() const;
  // What differs: the summary, the worst blocks and the map.
  std::string Describe(std::size_t worstShown = 8) const;
};

BlockComparison CompareBlocks(const RgbPicture& first, const RgbPicture& second, const BlockTolerance& tolerance,
                              PixelRegion region = {});

// What a comparison of two renderers' pictures allows when the renderers
// shade the same pictures differently (one modulating every texel by a grey
// vertex colour, or by a depth-dependent level, the other copying it): a
// block of the second picture may be darker or lighter than the first's by
// a gain within [lowGain, highGain] plus `slack` per channel, and it must
// show the same pattern: the luminance of its sub-cells, less the block's
// average, correlates with the first's by at least `correlation` and its
// contrast lies within [lowContrast, highContrast] times the first's (blocks
// flat in both pass), placed up to `shift` pixels off (edges a pixel apart).
// A picture left out, moved by a few pixels or taken from another place
// changes the pattern where a level would still fit.
struct StructureTolerance {
  int block = 16;
  int cell = 4;              // side of the sub-cells whose pattern is compared
  double lowGain = 0.55, highGain = 1.05;
  int slack = 24;            // per channel, 0 to 255
  int flat = 6;              // below this RMS contrast (0 to 255) a block is flat
  double correlation = 0.6;
  double lowContrast = 0.4, highContrast = 1.5;
  int shift = 1;             // pixels the second picture's pattern may lie off
  double share = 0.05;
};

// `first` is the picture `second` is held against (the software one). A
// differing block's `channel` is the larger of the level's excess over the
// allowed band and 100 x the shortfall of the pattern's correlation.
BlockComparison CompareBlockStructure(const RgbPicture& first, const RgbPicture& second,
                                      const StructureTolerance& tolerance, PixelRegion region = {});

// For EXPECT_TRUE: success when the pictures match within the tolerance;
// the failure describes the comparison, `what` naming the pictures.
::testing::AssertionResult BlocksMatch(const RgbPicture& first, const RgbPicture& second,
                                       const BlockTolerance& tolerance, const std::string& what,
                                       PixelRegion region = {});

}  // namespace tarvex::testing
