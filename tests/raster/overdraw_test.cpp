// The draw list's overdraw culling leaves the frame as it is, byte for byte:
// seeded random draw lists (every kind of record, opaque ones large enough
// to be marked over smaller ones, keyed or not, pages missing, interlace on
// and off, translucency off, views inside the buffer) drawn through
// PXL_RenderDrawList with the culling off, always on and where it pays, at
// 16, 15 and 8 bits, every byte of the buffer compared. The culling must
// also leave pixels out (or the comparison shows nothing), and walks that
// run the cover's numbers out start it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "assets/playfield_data.h"
#include "display/draw_buckets.h"
#include "raster/draw_list_walk.h"
#include "raster/overdraw.h"
#include "raster/palette.h"
#include "raster/playfield_spans.h"
#include "raster/spans.h"
#include "raster/polygon_functions.h"
#include "raster/raster_fixture.h"

namespace tarvex {
namespace {
// A namespace of its own: the test sources are compiled in unity batches.
namespace overdraw {

using raster::CullMode;
using raster::UseOverdrawCull;

constexpr int kWide = 160;
constexpr int kTall = 96;
constexpr int kPitch = 176;
constexpr int kBuckets = 24;

using testing::ViewCase;
const ViewCase kViews[] = {
    {"whole buffer", 0, 0, kWide - 1, kTall - 1},
    {"inner view", 13, 7, 140, 80},
};

class RasterOverdraw : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    was_ = UseOverdrawCull(CullMode::Always);
    TWIDTH = kPitch;
    saved_tables_ = std::to_array(ColourTables8);
    std::mt19937 random(8);
    for (int k = 0; k < ColourTableCount; ++k) {
      tables_[k].resize(k == 0 ? ShadeTableBytes : PairTableBytes);
      for (u8& b : tables_[k]) b = static_cast<u8>(random());
      ColourTables8[k] = tables_[k].data();
    }
    DrawBuckets = buckets_.data();
  }
  void TearDown() override {
    UseOverdrawCull(was_);
    // The tables' level slots as the other tests find them: translucent.
    GameSettings.Translucency = 1;
    for (PolygonFunctions* table : {&PolygonFunctions16, &PolygonFunctions15, &PolygonFunctions8}) {
      pRender = table;
      ResetPolygonFunctionPointers();
    }
    for (int k = 0; k < ColourTableCount; ++k) ColourTables8[k] = saved_tables_[k];
    RasterTest::TearDown();
  }

  // A record of any kind: a sprite, additive, subtractive, lit or unlit at
  // any level, keyed or not; a third of them opaque copies spanning much of
  // the view (so that they are marked), the rest of any size.
  static DrawPoly Record(std::mt19937& rng, const ViewCase& view) {
    const auto in = [&](s32 lo, s32 hi) { return lo + static_cast<s32>(rng() % u32(hi - lo + 1)); };
    DrawPoly p{};
    const bool large = rng() % 3 == 0;
    const s32 cx = in(view.left - 10, view.right + 10), cy = in(view.top - 10, view.bottom + 10);
    const s32 reach = large ? 60 : 14;
    for (DrawVertex& c : p.corner) {
      c.x = cx + in(-reach, reach);
      c.y = cy + in(-reach, reach);
      c.u = in(0, (256 << 16) - 1);
      c.v = static_cast<s32>(rng());
      c.r = in(6 << 16, 20 << 16);
      c.g = in(6 << 16, 20 << 16);
      c.b = in(6 << 16, 20 << 16);
    }
    if (rng() % 6 == 0) {
      // A sprite: top-left and bottom-right corners.
      p.corner[2].x = p.corner[0].x + in(1, 20);
      p.corner[2].y = p.corner[0].y + in(1, 20);
      p.flags = POLY_SPRITE;
    } else if (large) {
      p.flags = static_cast<u16>((rng() % 2 ? POLY_GOURAUD : 0) | POLY_QUAD);
    } else {
      static constexpr u16 kKinds[] = {0, POLY_GOURAUD, POLY_ADDITIVE, POLY_SUBTRACTIVE};
      p.flags = static_cast<u16>(kKinds[rng() % 4] | (rng() % 4) << 9 | (rng() % 2 ? POLY_QUAD : 0));
    }
    if (rng() % 5 == 0) p.flags = static_cast<u16>(p.flags | POLY_COLOURKEY);
    // Page 1 is not loaded: such a record draws (and marks) nothing.
    p.tpage = rng() % 10 == 0 ? 1 : 0;
    return p;
  }

  // The records in kBuckets buckets, drawn far to near.
  void Link(std::vector<DrawPoly>& records, std::mt19937& rng) {
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
    for (DrawPoly& p : records) {
      const int b = static_cast<int>(rng() % kBuckets);
      p.next = buckets_[b];
      buckets_[b] = &p;
    }
  }

  // The walk drawn onto a copy of start in the given mode.
  template <class Pixel>
  static std::vector<Pixel> Walk(CullMode mode, const std::vector<Pixel>& start) {
    UseOverdrawCull(mode);
    std::vector<Pixel> buffer = start;
    SurfacePtr = buffer.data() + 2 * kPitch;
    PXL_RenderDrawList(kBuckets - 1, 0);
    SurfacePtr = nullptr;
    return buffer;
  }

  template <class Pixel>
  static int Differing(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }

  template <class Pixel>
  void CompareWalks(s32 bpp) {
    SetDepth(bpp);
    InitPolygonPointers();
    std::mt19937 rng(static_cast<u32>(20261217 + bpp));
    std::vector<Pixel> page(65536 * sizeof(u16) / sizeof(Pixel));
    for (Pixel& t : page) t = rng() % 8 == 0 ? Pixel{0} : static_cast<Pixel>(rng());
    TPageSlot[0] = page.data();
    TPageSlot[1] = nullptr;
    u64 culled = 0;
    raster::TakeCulledPixels();
    for (const ViewCase& view : kViews) {
      testing::SetView(view);
      for (s32 interlace : {0, 1}) {
        for (s32 translucency : {1, 0}) {
          GameSettings.Interlace = interlace;
          GameSettings.Translucency = translucency;
          ResetPolygonFunctionPointers();
          SCOPED_TRACE(::testing::Message() << bpp << " bits, " << view.name << ", interlace " << interlace
                                            << ", translucency " << translucency);
          for (int list = 0; list < 6; ++list) {
            std::vector<DrawPoly> records;
            for (int i = 0; i < 120; ++i) records.push_back(Record(rng, view));
            Link(records, rng);
            std::vector<Pixel> start((kTall + 4) * kPitch);
            for (Pixel& p : start) p = static_cast<Pixel>(rng());
            raster::TakeCulledPixels();
            const std::vector<Pixel> whole = Walk(CullMode::Off, start);
            EXPECT_EQ(raster::TakeCulledPixels(), 0u);
            const std::vector<Pixel> culledWalk = Walk(CullMode::Always, start);
            culled += raster::TakeCulledPixels();
            EXPECT_EQ(Differing(whole, culledWalk), 0) << "list " << list << ", always";
            EXPECT_EQ(Differing(whole, Walk(CullMode::WherePaying, start)), 0) << "list " << list << ", where paying";
            EXPECT_NE(Differing(whole, start), 0) << "list " << list << ": nothing drawn";
          }
        }
      }
    }
    EXPECT_GT(culled, 1000u) << "the culling left no pixel out";
  }

  std::array<DrawPoly*, kBuckets> buckets_{};
  std::array<u8*, ColourTableCount> saved_tables_{};
  std::vector<u8> tables_[ColourTableCount];
  CullMode was_ = CullMode::WherePaying;
};

TEST_F(RasterOverdraw, CulledWalksDrawTheSameBytes16) { CompareWalks<u16>(16); }
TEST_F(RasterOverdraw, CulledWalksDrawTheSameBytes15) { CompareWalks<u16>(15); }
TEST_F(RasterOverdraw, CulledWalksDrawTheSameBytes8) { CompareWalks<u8>(8); }

// Walk after walk of one list runs the numbers past their limit (each walk
// numbers its records on from the last): every walk still draws what the
// unculled walk draws.
TEST_F(RasterOverdraw, WalksPastTheLastNumberStillCull) {
  SetDepth(16);
  InitPolygonPointers();
  std::mt19937 rng(7);
  std::vector<u16> page(65536);
  for (u16& t : page) t = static_cast<u16>(rng());
  TPageSlot[0] = page.data();
  const ViewCase& view = kViews[0];
  testing::SetView(view);
  std::vector<DrawPoly> records;
  for (int i = 0; i < 5000; ++i) records.push_back(Record(rng, view));
  Link(records, rng);
  std::vector<u16> start((kTall + 4) * kPitch);
  for (u16& p : start) p = static_cast<u16>(rng());
  const std::vector<u16> whole = Walk(CullMode::Off, start);
  // 14 walks of 5000 records take 70000 numbers: two or three of them find
  // too few left, draw whole and start the cover again; every other culls.
  int culling = 0;
  for (int walk = 0; walk < 14; ++walk) {
    raster::TakeCulledPixels();
    EXPECT_EQ(Differing(whole, Walk(CullMode::Always, start)), 0) << "walk " << walk;
    culling += raster::TakeCulledPixels() > 0;
  }
  EXPECT_GE(culling, 11);
  EXPECT_LE(culling, 12);
}

// The ground under a walk (the playfield, drawn after the cover is marked
// and before the first record, as the race frame draws it) is left out
// wherever a record of the walk marked the cover, and the frame stays the
// same byte for byte: a key texel passes over the pixel after it, which the
// culled rows must carry across the pixels they leave out. Seeded random
// ground rows (magnified, so that runs of key texels lie across pixels, or
// anywhere on the map) over tiles with no key, scattered keys, runs of keys
// and all keys, under random draw lists, at 16 and 15 bits (the AVX2 and
// the plain rows) and 8.
class RasterOverdrawGround : public RasterOverdraw {
 protected:
  void SetUp() override {
    RasterOverdraw::SetUp();
    saved_map_.assign(CourseMap, CourseMap + CourseMapSize);
    saved_tiles_.assign(std::begin(PlayfieldTiles), std::end(PlayfieldTiles));
  }
  void TearDown() override {
    std::copy(saved_map_.begin(), saved_map_.end(), CourseMap);
    std::copy(saved_tiles_.begin(), saved_tiles_.end(), PlayfieldTiles);
    raster::UsePlayfieldSpansAVX2(raster::HavePlayfieldSpansAVX2());
    RasterOverdraw::TearDown();
  }

  // Ground rows for every row of the view, most of them running past both
  // of its sides.
  static std::vector<SpanRow> GroundRows(std::mt19937& rng, const ViewCase& view) {
    const auto in = [&](s32 lo, s32 hi) { return lo + static_cast<s32>(rng() % u32(hi - lo + 1)); };
    const auto real = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() % 65536) / 65536; };
    std::vector<SpanRow> rows(kTall + 4);
    for (s32 y = view.top; y <= view.bottom; ++y) {
      const s32 xl = rng() % 4 == 0 ? in(view.left, view.right) : view.left - in(0, 30);
      const s32 xr = rng() % 4 == 0 ? in(xl, view.right) : view.right + in(0, 30);
      const float wl = real(0.01f, 2.0f), wr = real(0.01f, 2.0f);
      const float tile = 1.0f / 256, texel = tile / 32;
      const float ul = real(0.0f, 1.0f), vl = real(0.0f, 1.0f);
      float ur = real(0.0f, 1.0f), vr = real(0.0f, 1.0f);
      if (y % 2 == 0) {
        // About a texel a pixel along a texel row or close to one.
        ur = ul + real(-1.2f, 1.2f) * texel * static_cast<float>(xr - xl);
        vr = vl + real(-0.2f, 0.2f) * tile;
      }
      SpanRow& row = rows[std::size_t(y)];
      row.touched = 1;
      row.xl = xl;
      row.xr = xr;
      row.wl = wl;
      row.wr = wr;
      row.uzl = ul * wl;
      row.uzr = ur * wr;
      row.vzl = vl * wl;
      row.vzr = vr * wr;
    }
    return rows;
  }

  // The cover marked, the ground drawn, then the walk, onto a copy of start;
  // with or without the ground.
  template <class Pixel>
  static std::vector<Pixel> WalkOverGround(CullMode mode, const std::vector<Pixel>& start,
                                           const std::vector<SpanRow>& rows, bool ground) {
    UseOverdrawCull(mode);
    std::vector<Pixel> buffer = start;
    SurfacePtr = buffer.data() + 2 * kPitch;
    {
      raster::CoverWalk cover(kBuckets - 1, 0);
      // The marks used the span table: the ground's rows are set after them.
      for (std::size_t y = 0; y < rows.size(); ++y) SpanTable[y] = rows[y];
      if (ground) {
        const auto draw = SBPP == 8 ? PXL_DrawPlayfieldSpans8 : SBPP == 15 ? PXL_DrawPlayfieldSpans15
                                                                           : PXL_DrawPlayfieldSpans16;
        draw(0, static_cast<s32>(rows.size()));
      }
      PXL_RenderDrawList(cover);
    }
    SurfacePtr = nullptr;
    return buffer;
  }

  template <class Pixel>
  void CompareGround(s32 bpp, bool avx2) {
    SetDepth(bpp);
    InitPolygonPointers();
    raster::UsePlayfieldSpansAVX2(avx2);
    std::mt19937 rng(static_cast<u32>(20261218 + bpp + avx2));
    std::vector<Pixel> page(65536 * sizeof(u16) / sizeof(Pixel));
    for (Pixel& t : page) t = static_cast<Pixel>(rng());
    TPageSlot[0] = page.data();
    TPageSlot[1] = nullptr;
    for (u8& m : CourseMap) m = static_cast<u8>(rng());
    const u16 key = bpp == 16 ? 0x07C0 : bpp == 15 ? 0x03E0 : 0;
    for (int n = 0; n < PlayfieldTileMax; ++n) {
      const int kind = n % 4;
      for (int t = 0; t < PlayfieldTileTexels; ++t) {
        const bool keyed = kind == 3 || (kind == 1 && rng() % 5 == 0) || (kind == 2 && (t % 32) % 7 < 1 + n % 5);
        const u16 texel = static_cast<u16>(bpp == 8 ? (rng() % 255 + 1) * 0x0101 : rng() | 1);
        PlayfieldTiles[n * PlayfieldTileTexels + t] = keyed ? key : texel;
      }
    }
    u64 withGround = 0, withoutGround = 0;
    for (const ViewCase& view : kViews) {
      testing::SetView(view);
      for (int list = 0; list < 8; ++list) {
        SCOPED_TRACE(::testing::Message() << bpp << " bits, avx2 " << avx2 << ", " << view.name << ", list " << list);
        std::vector<DrawPoly> records;
        for (int i = 0; i < 60; ++i) records.push_back(Record(rng, view));
        Link(records, rng);
        const std::vector<SpanRow> rows = GroundRows(rng, view);
        std::vector<Pixel> start((kTall + 4) * kPitch);
        for (Pixel& p : start) p = static_cast<Pixel>(rng());
        const std::vector<Pixel> whole = WalkOverGround(CullMode::Off, start, rows, true);
        raster::TakeCulledPixels();
        EXPECT_EQ(Differing(whole, WalkOverGround(CullMode::Always, start, rows, true)), 0);
        withGround += raster::TakeCulledPixels();
        EXPECT_EQ(Differing(whole, WalkOverGround(CullMode::WherePaying, start, rows, true)), 0);
        raster::TakeCulledPixels();
        WalkOverGround(CullMode::Always, start, rows, false);
        withoutGround += raster::TakeCulledPixels();
      }
    }
    EXPECT_GT(withGround, withoutGround + 20000) << "the ground was not culled";
  }

  std::vector<u8> saved_map_;
  std::vector<u16> saved_tiles_;
};

TEST_F(RasterOverdrawGround, CulledGroundDrawsTheSameBytes16) {
  CompareGround<u16>(16, false);
  if (raster::HavePlayfieldSpansAVX2()) CompareGround<u16>(16, true);
}
TEST_F(RasterOverdrawGround, CulledGroundDrawsTheSameBytes15) { CompareGround<u16>(15, false); }
TEST_F(RasterOverdrawGround, CulledGroundDrawsTheSameBytes8) { CompareGround<u8>(8, false); }

// The searches for a span's shown and hidden pixels (16 numbers a step
// where the processor has AVX2) against a pixel-by-pixel search: every
// start and length over rows of random numbers about the record's, the
// stipple's stride of two included, the numbers past the span's end never
// taken for its own.
TEST(RasterOverdrawSearch, FindsTheFirstShownAndHiddenPixels) {
  std::mt19937 rng(3);
  std::vector<s16> row(200 + 16);
  const s16 was = raster::Cover.record;
  raster::Cover.record = 100;
  for (int trial = 0; trial < 12; ++trial) {
    for (s16& n : row) n = static_cast<s16>(90 + rng() % (trial % 4 == 0 ? 12 : 21));
    for (int stride : {1, 2}) {
      for (int n = 0; n <= 90; n += 1 + trial % 3) {
        for (int from = 0; from <= n; ++from) {
          int shown = n, hidden = n;
          for (int k = n - 1; k >= from; --k) (row[std::size_t(k) * stride] > 100 ? hidden : shown) = k;
          SCOPED_TRACE(::testing::Message() << n << " pixels from " << from << ", stride " << stride);
          ASSERT_EQ(raster::FirstShown(row.data(), from, n, stride), shown);
          ASSERT_EQ(raster::FirstHidden(row.data(), from, n, stride), hidden);
        }
      }
    }
  }
  raster::Cover.record = was;
}

}  // namespace overdraw
}  // namespace
}  // namespace tarvex
