// The block comparison of two grabs on small made-up pictures: a picture
// matches itself and a copy shifted by a pixel, and fails against a copy
// with one block blacked out, naming that block first, unless the share of
// blocks allowed to differ covers it or the region compared leaves it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/block_compare.h"

namespace tarvex::testing {
namespace {

constexpr int BlockCompareWidth = 64;
constexpr int BlockCompareHeight = 48;

// A picture whose pixel (x, y) is paint(x - shift, y) (clamped at the left
// edge), in R G B.
template <typename Paint>
RgbPicture BlockComparePainted(int shift, Paint paint) {
  RgbPicture p;
  p.width = BlockCompareWidth;
  p.height = BlockCompareHeight;
  p.rgb.resize(3u * BlockCompareWidth * BlockCompareHeight);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      paint(std::max(0, x - shift), y, &p.rgb[3u * (static_cast<unsigned>(y) * BlockCompareWidth + static_cast<unsigned>(x))]);
    }
  }
  return p;
}

// Colour gradients under a checker of 3-pixel squares: every block has
// detail that a shift moves.
RgbPicture BlockComparePattern(int shift = 0) {
  return BlockComparePainted(shift, [](int sx, int y, u8* c) {
    const bool light = ((sx / 3) + (y / 3)) % 2 == 0;
    c[0] = static_cast<u8>(light ? 255 : sx * 3);
    c[1] = static_cast<u8>(light ? 200 : y * 4);
    c[2] = static_cast<u8>(light ? 40 : 160);
  });
}

RgbPicture BlockCompareWithBlackBlock(int bx, int by) {
  RgbPicture p = BlockComparePattern();
  for (int y = by * 16; y < by * 16 + 16; ++y) {
    for (int x = bx * 16; x < bx * 16 + 16; ++x) {
      u8* c = &p.rgb[3u * (static_cast<unsigned>(y) * BlockCompareWidth + static_cast<unsigned>(x))];
      c[0] = c[1] = c[2] = 0;
    }
  }
  return p;
}

TEST(BlockCompare, AlikePicturesMatchAndAMissingBlockIsNamed) {
  const BlockTolerance strict{.block = 16, .channel = 24, .share = 0.0};
  struct Case {
    const char* name;
    RgbPicture second;
    BlockTolerance tolerance;
    PixelRegion region;
    bool match;
    int differing;
  };
  const RgbPicture pattern = BlockComparePattern();
  const Case cases[] = {
      {"the same picture", pattern, strict, {}, true, 0},
      // Shifted by a pixel: every block's detail moves, but its averages
      // stay within the tolerance...
      {"shifted by a pixel", BlockComparePattern(1), strict, {}, true, 0},
      // ...and not within none at all: the comparison does see the shift.
      {"shifted, no tolerance", BlockComparePattern(1), {.block = 16, .channel = 0, .share = 0.0}, {}, false, -1},
      {"a block missing", BlockCompareWithBlackBlock(2, 1), strict, {}, false, 1},
      // One block of the twelve allowed to differ.
      {"a block missing, one allowed", BlockCompareWithBlackBlock(2, 1), {.block = 16, .channel = 24, .share = 1.0 / 12},
       {}, true, 1},
      // A region that leaves the block out (the left half).
      {"a block missing outside the region", BlockCompareWithBlackBlock(2, 1), strict, {0, 0, 32, 48}, true, 0},
      // Blocks of 32: the missing 16 x 16 is a quarter of one, still out
      // of tolerance.
      {"a block missing, larger blocks", BlockCompareWithBlackBlock(2, 1), {.block = 32, .channel = 24, .share = 0.0},
       {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BlockComparison result = CompareBlocks(pattern, c.second, c.tolerance, c.region);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.Match(), c.match) << result.Describe();
    if (c.differing >= 0) {
      EXPECT_EQ(result.differing, c.differing) << result.Describe();
    }
    EXPECT_EQ(static_cast<bool>(BlocksMatch(pattern, c.second, c.tolerance, "pictures", c.region)), c.match);
  }

  // The failure names the block and where it lies on the map.
  const BlockComparison missing = CompareBlocks(pattern, BlockCompareWithBlackBlock(2, 1), strict);
  ASSERT_EQ(missing.worst.size(), 1u);
  EXPECT_EQ(missing.worst[0].x, 32);
  EXPECT_EQ(missing.worst[0].y, 16);
  EXPECT_EQ(missing.worst[0].second[0], 0);
  const std::vector<std::string> map = {"....", "..#.", "...."};
  EXPECT_EQ(missing.map, map);
  const std::string text = BlocksMatch(pattern, BlockCompareWithBlackBlock(2, 1), strict, "sky").message();
  EXPECT_NE(text.find("sky: 1 of 12 blocks differ (0 allowed)"), std::string::npos) << text;
  EXPECT_NE(text.find("block at (32, 16) 16 x 16"), std::string::npos) << text;
}

TEST(BlockCompare, TheWorstBlocksComeFirstAndEdgeBlocksAreTheirOwnSize) {
  // 40 x 20 in blocks of 16: the last column and row are 8 and 4 wide.
  RgbPicture a;
  a.width = 40;
  a.height = 20;
  a.rgb.assign(3u * 40 * 20, 100);
  RgbPicture b = a;
  auto paint = [&](int x, int y, u8 value) {
    u8* c = &b.rgb[3u * (static_cast<unsigned>(y) * 40 + static_cast<unsigned>(x))];
    c[0] = c[1] = c[2] = value;
  };
  // The bottom-right 8 x 4 corner block all white: 155 apart; the top-left
  // block's quarter black: 25 apart.
  for (int y = 16; y < 20; ++y) {
    for (int x = 32; x < 40; ++x) paint(x, y, 255);
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) paint(x, y, 0);
  }
  const BlockComparison c = CompareBlocks(a, b, {.block = 16, .channel = 20, .share = 0.0});
  EXPECT_EQ(c.blocks, 6);
  ASSERT_EQ(c.worst.size(), 2u) << c.Describe();
  EXPECT_EQ(c.worst[0].x, 32);
  EXPECT_EQ(c.worst[0].y, 16);
  EXPECT_EQ(c.worst[0].width, 8);
  EXPECT_EQ(c.worst[0].height, 4);
  EXPECT_EQ(c.worst[0].channel, 155);
  EXPECT_EQ(c.worst[1].channel, 25);
}

// A picture darkened by one factor, in whole or in part, matches when the
// tolerance allows that dimming, but not a picture with its hue changed, nor
// one darkened beyond it, nor a brighter one.
TEST(BlockCompare, ADimmedPictureMatchesWithinTheDimmingAllowed) {
  const RgbPicture pattern = BlockComparePattern();
  auto scaled = [&](double r, double g, double b, int columns = BlockCompareWidth) {
    RgbPicture p = pattern;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
      if (static_cast<int>(i / 3) % BlockCompareWidth >= columns) continue;
      p.rgb[i] = static_cast<u8>(std::min(255.0, p.rgb[i] * r));
      p.rgb[i + 1] = static_cast<u8>(std::min(255.0, p.rgb[i + 1] * g));
      p.rgb[i + 2] = static_cast<u8>(std::min(255.0, p.rgb[i + 2] * b));
    }
    return p;
  };
  const BlockTolerance plain{.block = 16, .channel = 24, .share = 0.0};
  const BlockTolerance dimming{.block = 16, .channel = 24, .share = 0.0, .dimmest = 0.7};
  struct Case {
    const char* name;
    RgbPicture first;
    bool plainMatch, dimmingMatch;
  };
  const Case cases[] = {
      {"the same", pattern, true, true},
      {"at 3/4", scaled(0.75, 0.75, 0.75), false, true},
      {"at 0.7", scaled(0.7, 0.7, 0.7), false, true},
      {"the left half at 3/4, the rest as it is", scaled(0.75, 0.75, 0.75, 32), false, true},
      {"at a half", scaled(0.5, 0.5, 0.5), false, false},
      {"red at a half alone", scaled(0.5, 1.0, 1.0), false, false},
      {"brighter by 1.3", scaled(1.3, 1.3, 1.3), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompareBlocks(c.first, pattern, plain).Match(), c.plainMatch);
    EXPECT_EQ(CompareBlocks(c.first, pattern, dimming).Match(), c.dimmingMatch);
  }
}

TEST(BlockCompare, PicturesThatCannotBeComparedFail) {
  const RgbPicture pattern = BlockComparePattern();
  RgbPicture smaller = pattern;
  smaller.height = 47;
  smaller.rgb.resize(3u * BlockCompareWidth * 47);
  const BlockComparison sizes = CompareBlocks(pattern, smaller, {});
  EXPECT_FALSE(sizes.Match());
  EXPECT_EQ(sizes.error, "the sizes differ: 64 x 48 against 64 x 47");
  EXPECT_FALSE(CompareBlocks(pattern, RgbPicture{}, {}).Match());
  EXPECT_FALSE(CompareBlocks(RgbPicture{}, RgbPicture{}, {}).Match());
}

// Squares of 8 pixels, light on a coloured ground, offset by `shift` pixels
// to the right and every channel scaled by gain / 256: glyph-sized detail
// that a move of a few pixels changes.
RgbPicture BlockCompareSquares(int shift, int gain = 256) {
  return BlockComparePainted(shift, [gain](int sx, int y, u8* c) {
    const bool light = ((sx / 8) + (y / 8)) % 2 == 0;
    const int rgb[3] = {light ? 250 : 40, light ? 200 : 40 + y, light ? 40 : 160};
    for (int k = 0; k < 3; ++k) c[k] = static_cast<u8>(rgb[k] * gain / 256);
  });
}

TEST(BlockCompare, StructureAllowsAGainAndAPixelButNotAMoveOrAMissingPicture) {
  const StructureTolerance strict{.share = 0.0};
  const RgbPicture squares = BlockCompareSquares(0);
  RgbPicture flattened = squares;
  for (int y = 16; y < 32; ++y) {
    for (int x = 32; x < 48; ++x) {
      u8* c = &flattened.rgb[3u * (static_cast<unsigned>(y) * BlockCompareWidth + static_cast<unsigned>(x))];
      c[0] = 145;
      c[1] = 140;
      c[2] = 100;
    }
  }
  RgbPicture swapped = squares;
  for (std::size_t i = 0; i < swapped.rgb.size(); i += 3) std::swap(swapped.rgb[i], swapped.rgb[i + 2]);
  struct Case {
    const char* name;
    RgbPicture second;
    bool match;
    int differing;
  };
  const Case cases[] = {
      {"the same picture", squares, true, 0},
      // Direct3D's light grey: 224 / 256.
      {"darker by a grey modulation", BlockCompareSquares(0, 224), true, 0},
      {"darker by the background's farthest level", BlockCompareSquares(0, 160), true, 0},
      {"a pixel to the right", BlockCompareSquares(1), true, 0},
      {"a pixel to the right and darker", BlockCompareSquares(1, 200), true, 0},
      // Far darker than any modulation: every block's level is out.
      {"a third as bright", BlockCompareSquares(0, 80), false, -1},
      // Moved by half a square: the pattern no longer lines up.
      {"four pixels to the right", BlockCompareSquares(4), false, -1},
      // A picture missing over its average colour: a flat block where the
      // first shows detail, at a level that would fit.
      {"one block flat", flattened, false, 1},
      {"red and blue swapped", swapped, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BlockComparison result = CompareBlockStructure(squares, c.second, strict);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.Match(), c.match) << result.Describe();
    if (c.differing >= 0) {
      EXPECT_EQ(result.differing, c.differing) << result.Describe();
    }
  }
  const BlockComparison flat = CompareBlockStructure(squares, flattened, strict);
  ASSERT_EQ(flat.worst.size(), 1u);
  EXPECT_EQ(flat.worst[0].x, 32);
  EXPECT_EQ(flat.worst[0].y, 16);
  EXPECT_FALSE(CompareBlockStructure(squares, RgbPicture{}, strict).Match());
}

}  // namespace
}  // namespace tarvex::testing
