// Data outside the ranges the emitters keep to: a page number that is no
// software page or a page not loaded, texel coordinates far off the page,
// screen positions far off the screen. Nothing is read outside a page or
// table (the pages here are allocations of exactly 65536 texels, watched by
// the address sanitizer) and nothing is written outside the view.
#include <gtest/gtest.h>

#include <climits>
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

using OutOfRangeMember = void (*)(DrawPoly*);

const OutOfRangeMember kMembers[] = {
    PXL_TexPoly16,
    PXL_TexPoly15,
    PXL_GouraudTexPoly16,
    PXL_GouraudTexPoly15,
    PXL_GouraudTexPolyQuarter16,
    PXL_GouraudTexPolyHalf15,
    PXL_GouraudTexPolyThreeQuarter16,
    PXL_GouraudTexPolyStipple16,
    PXL_GouraudTexPolyStipple15,
    PXL_TexPolyAdd16,
    PXL_TexPolyAdd15,
    PXL_TexPolySubtract16,
    PXL_TexPolySubtract15,
    PXL_TexPolyQuarter15,
    PXL_TexPolyHalf16,
    PXL_TexPolyThreeQuarter15,
    PXL_TexPolyStipple16,
    PXL_TexPolyStipple15,
    PXL_Sprite3D16,
    PXL_Sprite3D15,
    PXL_SpriteFade16,
    PXL_SpriteFade15,
};

class RasterOutOfRange : public testing::RasterTest {};

TEST_F(RasterOutOfRange, NoPageNoPixels) {
  Page page(0xFFFF);
  for (int i = 0; i < TPageSlotCount; ++i) TPageSlot[i] = i == 5 ? nullptr : page.texels.data();
  Surface16 s(kBackground, kSentinel);
  Lock(s);
  for (OutOfRangeMember m : kMembers) {
    for (u8 tpage : {u8{5}, u8{32}, u8{44}, u8{51}, u8{255}}) {
      DrawPoly p = Poly({V(1, 1), V(9, 1), V(9, 6), V(1, 6)}, 0, tpage);
      p.corner[2] = V(9, 6);
      m(&p);
    }
  }
  EXPECT_TRUE(s.Mask().empty());
  EXPECT_TRUE(s.SentinelsIntact());
}

TEST_F(RasterOutOfRange, CoordinatesOffThePageWrapInsideIt) {
  Page page = Page::Coordinates();
  TPageSlot[0] = page.texels.data();
  Surface16 s(kBackground, kSentinel);
  Lock(s);
  const s32 extremes[] = {INT_MIN,         -(1 << 16), -1,         255 << 16,
                          (256 << 16) - 1, 256 << 16,  0x40000000, INT_MAX};
  for (OutOfRangeMember m : kMembers) {
    for (s32 u0 : extremes) {
      for (s32 v0 : extremes) {
        // Corners far apart in the texture too, so the steps are large.
        DrawPoly p =
            Poly({V(0, 0, u0, v0), V(12, 0, ~u0, v0), V(12, 9, ~u0, ~v0), V(0, 9, u0, ~v0)});
        p.corner[2] = V(12, 9, ~u0, ~v0);
        m(&p);
      }
    }
  }
  EXPECT_TRUE(s.SentinelsIntact());
  // The last texel row runs into the first: column 256 of row 255 is texel 0.
  s.Fill(kBackground);
  DrawPoly column = Poly({V(5, 2, 256 << 16, 255 << 16), V(5, 6, 256 << 16, 255 << 16),
                          V(5, 9, 256 << 16, 255 << 16)});
  PXL_GouraudTexPoly16(&column);
  EXPECT_EQ(s.At(5, 4), 0x0000);
}

TEST_F(RasterOutOfRange, ScreenPositionsFarOffStayInTheView) {
  Page page(0x5555);
  TPageSlot[0] = page.texels.data();
  std::mt19937 rng(99);
  const s32 far[] = {INT_MIN, -3000000, -70000, -1, 0, 5, 31, 70000, 3000000, INT_MAX};
  std::uniform_int_distribution<int> pick(0, 9);
  SetView(4, 3, 20, 11);
  for (int round = 0; round < 200; ++round) {
    Surface16 s(kBackground, kSentinel);
    Lock(s);
    for (OutOfRangeMember m : kMembers) {
      DrawPoly p{};
      for (DrawVertex& c : p.corner) c = V(far[pick(rng)], far[pick(rng)], 0, 0);
      p.flags = POLY_QUAD;
      m(&p);
    }
    DrawPoly q{};
    for (DrawVertex& c : q.corner) c = V(far[pick(rng)], far[pick(rng)]);
    PXL_FlatQuad(&q.corner[0], &q.corner[1], &q.corner[2], &q.corner[3], 0);
    ASSERT_TRUE(s.SentinelsIntact());
    for (int y = 0; y < testing::kHeight; ++y)
      for (int x = 0; x < testing::kWidth; ++x)
        if (x < 4 || x > 20 || y < 3 || y > 11) {
          ASSERT_EQ(s.At(x, y), kBackground) << x << "," << y;
        }
  }
}

TEST_F(RasterOutOfRange, ViewRowsBeyondTheSpanTableAreNotWalked) {
  Page page(0x5555);
  TPageSlot[0] = page.texels.data();
  Surface16 s(kBackground, kSentinel);
  Lock(s);
  // A view whose rows reach past both ends of the span table: only rows
  // inside it can be drawn (and here the polygon lies below it).
  SetView(0, -100, 31, 5000);
  DrawPoly p = Poly({V(0, 800), V(9, 800), V(9, 900), V(0, 900)});
  PXL_TexPoly16(&p);
  PXL_GouraudTexPolyHalf16(&p);
  PXL_FlatQuad(&p.corner[0], &p.corner[1], &p.corner[2], &p.corner[3], 0);
  EXPECT_TRUE(s.SentinelsIntact());
}

}  // namespace
}  // namespace tarvex
