// Which pixels the polygon members cover: the closed and half-open
// conventions, the half-pixel bias, floor rounding of negative x, clipping at
// the view's edges, the stipple pattern and interlace. Each mask was worked
// out by hand from the edge walk (x = T.x * 1024 + 512, steps truncated).
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "raster/polygon_members.h"
#include "raster/raster_fixture.h"
#include "raster/sprites.h"

namespace tarvex {
namespace {

using testing::kBackground;
using testing::kSentinel;
using testing::Page;
using testing::Poly;
using testing::SetView;
using testing::Sprite;
using testing::Surface16;
using testing::V;

using PolygonCoverageMember = void (*)(DrawPoly*);

// The iris-wipe quad through the polygon interface: colour 0.
void FlatQuadBlack(DrawPoly* p) {
  PXL_FlatQuad(&p->corner[0], &p->corner[1], &p->corner[2], &p->corner[3], 0);
}

struct View {
  s32 left = 0, top = 0, right = 31, bottom = 15;
};

struct CoverageCase {
  const char* name;
  PolygonCoverageMember member;
  DrawPoly poly;
  View view;
  s32 interlace;
  std::vector<std::string> mask;
};
// Shown by its name when a case fails.
void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.name; }

class RasterCoverage : public testing::RasterTest,
                       public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(RasterCoverage, DrawsExactlyTheWorkedOutPixels) {
  const CoverageCase& c = GetParam();
  Page white(0xFFFF);
  TPageSlot[0] = white.texels.data();
  Surface16 s(kBackground, kSentinel);
  Lock(s);
  SetView(c.view.left, c.view.top, c.view.right, c.view.bottom);
  GameSettings.Interlace = c.interlace;
  DrawPoly poly = c.poly;
  c.member(&poly);
  EXPECT_EQ(s.Mask(), c.mask);
  EXPECT_TRUE(s.SentinelsIntact());
}

const DrawPoly kSliver = Poly({V(0, 0), V(10, 0), V(5, 1)});
const DrawPoly kRightTriangle = Poly({V(10, 5), V(20, 15), V(10, 15)});
const DrawPoly kBox = Poly({V(1, 1), V(6, 1), V(6, 4), V(1, 4)});

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterCoverage,
    ::testing::Values(
        // Closed: both end pixels of each row and the bottom vertex row.
        CoverageCase{"ClosedSliver", PXL_TexPoly16, kSliver, {}, 0, {"###########", ".....#"}},
        // Half-open: no right end pixel, no bottom row.
        CoverageCase{"HalfOpenSliver", PXL_TexPolyHalf16, kSliver, {}, 0, {"##########"}},
        CoverageCase{"GouraudHalfOpenSliver", PXL_GouraudTexPolyQuarter16, kSliver, {}, 0,
                     {"##########"}},
        // An edge from (10, 5) to (20, 15) ends its rows at pixels 10 .. 20.
        CoverageCase{"ClosedEdgeEnds",
                     PXL_TexPoly16,
                     kRightTriangle,
                     {},
                     0,
                     {"", "", "", "", "", "..........#", "..........##", "..........###",
                      "..........####", "..........#####", "..........######",
                      "..........#######", "..........########", "..........#########",
                      "..........##########", "..........###########"}},
        // Half-open: row 5 is one pixel (skipped), row 15 is the bottom row.
        CoverageCase{"HalfOpenEdgeEnds",
                     PXL_TexPolyThreeQuarter16,
                     kRightTriangle,
                     {},
                     0,
                     {"", "", "", "", "", "", "..........#", "..........##", "..........###",
                      "..........####", "..........#####", "..........######",
                      "..........#######", "..........########", "..........#########"}},
        CoverageCase{"ClosedBox", PXL_TexPoly16, kBox, {}, 0,
                     {"", ".######", ".######", ".######", ".######"}},
        CoverageCase{"AdditiveBox", PXL_TexPolyAdd16, kBox, {}, 0,
                     {"", ".######", ".######", ".######", ".######"}},
        CoverageCase{"FlatQuadBox", FlatQuadBlack, kBox, {}, 0,
                     {"", ".######", ".######", ".######", ".######"}},
        CoverageCase{"HalfOpenBox", PXL_TexPolyQuarter16, kBox, {}, 0,
                     {"", ".#####", ".#####", ".#####"}},
        // Checkerboard: only x + y even.
        CoverageCase{"StippleBox", PXL_TexPolyStipple16, kBox, {}, 0,
                     {"", ".#.#.#", "..#.#.#", ".#.#.#", "..#.#.#"}},
        CoverageCase{"GouraudStippleBox", PXL_GouraudTexPolyStipple16, kBox, {}, 0,
                     {"", ".#.#.#", "..#.#.#", ".#.#.#", "..#.#.#"}},
        // Interlace: odd rows untouched by every member.
        CoverageCase{"InterlacedBox", PXL_TexPoly16, kBox, {}, 1, {"", "", ".######", "", ".######"}},
        CoverageCase{"InterlacedHalfOpenBox", PXL_GouraudTexPolyHalf16, kBox, {}, 1,
                     {"", "", ".#####"}},
        CoverageCase{"InterlacedStippleBox", PXL_TexPolyStipple16, kBox, {}, 1,
                     {"", "", "..#.#.#", "", "..#.#.#"}},
        CoverageCase{"InterlacedFlatQuad", FlatQuadBlack, kBox, {}, 1, {"", "", ".######", "", ".######"}},
        CoverageCase{"InterlacedRows10To13",
                     PXL_TexPolySubtract16,
                     Poly({V(2, 10), V(5, 10), V(5, 13), V(2, 13)}),
                     {},
                     1,
                     {"", "", "", "", "", "", "", "", "", "", "..####", "", "..####"}},
        // Half-pixel bias: the edge at 0.5 px on row 1 lands in pixel 1.
        CoverageCase{"HalfPixelBias", PXL_TexPoly16, Poly({V(0, 0), V(1, 2), V(0, 2)}), {}, 0,
                     {"#", "##", "##"}},
        // Negative x rounds down (-1.25 px is pixel -2); the view cuts at 0..7.
        CoverageCase{"NegativeXFloorsAndLeftClip",
                     PXL_TexPoly16,
                     Poly({V(-3, 0), V(2, 0), V(-3, 4)}),
                     {0, 0, 7, 15},
                     0,
                     {"###", "##", "#"}},
        // A quad far past every edge of the view fills the view exactly.
        CoverageCase{"ClippedAtEveryEdge",
                     PXL_GouraudTexPoly16,
                     Poly({V(-5, -3), V(40, -3), V(40, 20), V(-5, 20)}),
                     {3, 2, 28, 13},
                     0,
                     {"", "", "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################"}},
        CoverageCase{"FlatQuadClippedAtEveryEdge",
                     FlatQuadBlack,
                     Poly({V(-5, -3), V(40, -3), V(40, 20), V(-5, 20)}),
                     {3, 2, 28, 13},
                     0,
                     {"", "", "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################",
                      "...##########################", "...##########################"}},
        // The first row of a half-open edge is always written, so a quad
        // ending on row 4 draws row 4 when the view starts there.
        CoverageCase{"HalfOpenFirstRowAtClipTop",
                     PXL_TexPolyHalf16,
                     Poly({V(0, 0), V(10, 0), V(10, 4), V(0, 4)}),
                     {0, 4, 31, 15},
                     0,
                     {"", "", "", "", "##########"}},
        // Degenerate shapes.
        CoverageCase{"AllCornersOnOneRow", PXL_TexPoly16, Poly({V(1, 3), V(9, 3), V(5, 3)}), {}, 0,
                     {}},
        CoverageCase{"AllCornersInOneColumn", PXL_TexPoly16, Poly({V(5, 2), V(5, 6), V(5, 9)}), {}, 0,
                     {"", "", ".....#", ".....#", ".....#", ".....#", ".....#", ".....#", ".....#",
                      ".....#"}},
        CoverageCase{"OneColumnHalfOpen", PXL_TexPolyHalf16, Poly({V(5, 2), V(5, 6), V(5, 9)}), {},
                     0, {}},
        CoverageCase{"OneColumnStipple", PXL_TexPolyStipple16, Poly({V(5, 2), V(5, 6), V(5, 9)}),
                     {},
                     0,
                     {"", "", "", ".....#", "", ".....#", "", ".....#", "", ".....#"}},
        CoverageCase{"OneColumnFlatQuad", FlatQuadBlack,
                     Poly({V(5, 2), V(5, 6), V(5, 9), V(5, 4)}), {}, 0, {}},
        // Without POLY_QUAD corner 3 is not used: triangle 0-1-2.
        CoverageCase{"QuadFlagClear",
                     PXL_TexPoly16,
                     [] {
                       DrawPoly p = kBox;
                       p.flags = 0;
                       return p;
                     }(),
                     {},
                     0,
                     {"", ".######", "...####", "....###", "......#"}}),
    [](const ::testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.name); });

// A quad split along its diagonal: the half-open members blend every pixel
// of the union once; the closed members draw the diagonal pixel of each row
// twice (columns 0, 1, 3, 4, 5, 6, 8, 9 for dx = 9216 / 7 = 1316).
class RasterSharedEdges : public testing::RasterTest {
 protected:
  void DrawPair(PolygonCoverageMember member, Surface16& s) {
    Lock(s);
    DrawPoly a = Poly({V(0, 0), V(9, 0), V(9, 7)});
    DrawPoly b = Poly({V(0, 0), V(9, 7), V(0, 7)});
    member(&a);
    member(&b);
  }
};

TEST_F(RasterSharedEdges, HalfOpenBlendsEachPixelOnce) {
  Page white(0xFFFF);
  TPageSlot[0] = white.texels.data();
  Surface16 s(0x0000, kSentinel);
  DrawPair(PXL_TexPolyQuarter16, s);
  for (int y = 0; y < testing::kHeight; ++y) {
    for (int x = 0; x < testing::kWidth; ++x) {
      // A quarter of white over black once: 0x39E7; twice would be 0x5B2B.
      const u16 want = (x <= 8 && y <= 6) ? 0x39E7 : 0x0000;
      EXPECT_EQ(s.At(x, y), want) << x << "," << y;
    }
  }
  EXPECT_TRUE(s.SentinelsIntact());
}

TEST_F(RasterSharedEdges, ClosedDrawsTheDiagonalTwice) {
  Page unit(0x0821);  // one step of each channel
  TPageSlot[0] = unit.texels.data();
  Surface16 s(0x0000, kSentinel);
  DrawPair(PXL_TexPolyAdd16, s);
  const int diagonal[8] = {0, 1, 3, 4, 5, 6, 8, 9};
  for (int y = 0; y < testing::kHeight; ++y) {
    for (int x = 0; x < testing::kWidth; ++x) {
      u16 want = 0;
      if (x <= 9 && y <= 7) want = x == diagonal[y] ? 0x1042 : 0x0821;
      EXPECT_EQ(s.At(x, y), want) << x << "," << y;
    }
  }
}

TEST_F(RasterSharedEdges, SlantedNeighboursDoNotOverlap) {
  Page white(0xFFFF);
  TPageSlot[0] = white.texels.data();
  const DrawPoly left = Poly({V(0, 0), V(7, 0), V(3, 9)});
  const DrawPoly right = Poly({V(7, 0), V(12, 9), V(3, 9)});
  auto count = [](const Surface16& s) {
    int n = 0;
    for (int y = 0; y < testing::kHeight; ++y)
      for (int x = 0; x < testing::kWidth; ++x) n += s.At(x, y) != 0;
    return n;
  };
  Surface16 one(0x0000, kSentinel), other(0x0000, kSentinel), both(0x0000, kSentinel);
  DrawPoly p = left;
  Lock(one);
  PXL_GouraudTexPolyHalf16(&p);
  p = right;
  Lock(other);
  PXL_GouraudTexPolyHalf16(&p);
  Lock(both);
  p = left;
  PXL_GouraudTexPolyHalf16(&p);
  p = right;
  PXL_GouraudTexPolyHalf16(&p);
  EXPECT_GT(count(one), 0);
  EXPECT_GT(count(other), 0);
  EXPECT_EQ(count(both), count(one) + count(other));
  for (int y = 0; y < testing::kHeight; ++y)
    for (int x = 0; x < testing::kWidth; ++x) {
      // Half of white at light 12.0 over black is 16, 32, 16.
      EXPECT_TRUE(both.At(x, y) == 0 || both.At(x, y) == 0x8410) << x << "," << y;
    }
}

// Clipping never changes what a visible pixel shows: a polygon or sprite
// drawn into a smaller view gives the pixels of the whole-screen drawing
// inside the view and leaves every pixel outside it. (Half-open members are
// not used with a clip top on a corner row: there the first edge row is
// written although the unclipped polygon ends above it.)
class RasterClipInvariance : public testing::RasterTest {};

TEST_F(RasterClipInvariance, ClippedEqualsUnclippedInsideTheView) {
  Page coords = Page::Coordinates();
  TPageSlot[0] = coords.texels.data();
  struct Entry {
    PolygonCoverageMember member;
    bool halfOpen;
    bool sprite;
  };
  const Entry members[] = {
      {PXL_TexPoly16, false, false},        {PXL_TexPoly15, false, false},
      {PXL_GouraudTexPoly16, false, false}, {PXL_GouraudTexPoly15, false, false},
      {PXL_TexPolyAdd16, false, false},     {PXL_TexPolySubtract15, false, false},
      {PXL_TexPolyStipple16, false, false}, {PXL_GouraudTexPolyStipple15, false, false},
      {PXL_TexPolyQuarter16, true, false},  {PXL_GouraudTexPolyThreeQuarter15, true, false},
      {FlatQuadBlack, false, false},        {PXL_Sprite3D16, false, true},
      {PXL_Sprite3D15, false, true},        {PXL_SpriteFade16, false, true},
  };
  std::mt19937 rng(1234);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    for (const Entry& e : members) {
      DrawPoly p{};
      for (DrawVertex& c : p.corner) {
        c = V(in(-12, 44), in(-8, 24), in(0, (256 << 16) - 1), in(0, (256 << 16) - 1),
              in(0, 32 << 16), in(0, 32 << 16), in(0, 32 << 16));
      }
      if (e.member == FlatQuadBlack || in(0, 1)) p.flags |= POLY_QUAD;
      if (e.sprite) {
        p.corner[2].x = p.corner[0].x + in(0, 20);
        p.corner[2].y = p.corner[0].y + in(0, 12);
      }
      View v{in(0, 15), in(0, 7), 0, 0};
      v.right = in(v.left, 31);
      v.bottom = in(v.top, 15);
      if (e.halfOpen) {
        bool onCorner = false;
        for (const DrawVertex& c : p.corner) onCorner |= c.y == v.top;
        if (onCorner) continue;
      }
      Surface16 whole(kBackground, kSentinel), clipped(kBackground, kSentinel);
      DrawPoly q = p;
      Lock(whole);
      SetView(0, 0, 31, 15);
      e.member(&q);
      q = p;
      Lock(clipped);
      SetView(v.left, v.top, v.right, v.bottom);
      e.member(&q);
      ASSERT_TRUE(clipped.SentinelsIntact());
      for (int y = 0; y < testing::kHeight; ++y) {
        for (int x = 0; x < testing::kWidth; ++x) {
          const bool inside = x >= v.left && x <= v.right && y >= v.top && y <= v.bottom;
          ASSERT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : kBackground)
              << "round " << round << " pixel " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
