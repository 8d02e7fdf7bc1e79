// The 8-bit members on small hand-worked polygons: the key texel (index 0),
// the shade step of each channel (light >> 18, held just under 32.0), the
// right end's light in one-pixel rows, the level read from the flag word,
// and which index comes first in each colour table. The tables hold
// pseudo-random bytes, so a pixel equal to the entry worked out by hand
// shows that entry, and no neighbour, was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "raster/lit_spans.h"
#include "raster/members8.h"
#include "raster/palette.h"
#include "raster/raster_fixture.h"
#include "assets/level_state.h"
#include "raster/sky_reflection.h"
#include "race/race_state.h"
#include "base/tables.h"
#include "softrender/sky_playfield.h"

namespace tarvex {
namespace {

using testing::Poly;
using testing::SetView;
using testing::Sprite;
using testing::V;

using Surface8 = testing::Surface<u8>;
constexpr u8 kMembers8Background = 0x5A;
constexpr u8 kMembers8Sentinel = 0xAD;

// A page of bytes: texel (s, t) = (t * 16 + s) & 0xFF, never 0 for s, t in
// 1..15, or all one index.
struct Members8Page {
  std::vector<u8> texels = std::vector<u8>(65536);
  static Members8Page Coordinates() {
    Members8Page p;
    for (int i = 0; i < 65536; ++i) p.texels[i] = static_cast<u8>(((i >> 8) * 16 + (i & 255)) & 0xFF);
    return p;
  }
  static Members8Page Uniform(u8 t) {
    Members8Page p;
    p.texels.assign(65536, t);
    return p;
  }
};

class RasterMembers8 : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    SBPP = 8;
    saved_tables_ = std::to_array(ColourTables8);
    std::mt19937 random(8);
    shade_.resize(ShadeTableBytes);
    for (u8& b : shade_) b = static_cast<u8>(random());
    ColourTables8[0] = shade_.data();
    for (int k = 1; k < ColourTableCount; ++k) {
      pair_[k].resize(PairTableBytes);
      for (u8& b : pair_[k]) b = static_cast<u8>(random());
      ColourTables8[k] = pair_[k].data();
    }
    Lock(s_);
  }
  void TearDown() override {
    for (int k = 0; k < ColourTableCount; ++k) ColourTables8[k] = saved_tables_[k];
    RasterTest::TearDown();
  }
  void UsePage(Members8Page& p) { TPageSlot[0] = p.texels.data(); }
  u8 Shade(u8 t, int sr, int sg, int sb) const { return shade_[t * 512 + sr * 64 + sg * 8 + sb]; }
  u8 Pair(int table, u8 first, u8 second) const { return pair_[table][first * 256 + second]; }

  Surface8 s_{kMembers8Background, kMembers8Sentinel};
  std::vector<u8> shade_;
  std::vector<u8> pair_[ColourTableCount];
  std::array<u8*, ColourTableCount> saved_tables_{};
};

const DrawPoly kMembers8Box = Poly({V(1, 1), V(6, 1), V(6, 4), V(1, 4)});

TEST_F(RasterMembers8, TexPolyCopiesIndicesAndDrawsTheKeyUnlessTheFlagIsSet) {
  Members8Page coords = Members8Page::Coordinates();
  UsePage(coords);
  // Texel (x >> 1, y >> 1) at pixel (x, y), as at 16 bits.
  DrawPoly p = Poly({V(0, 0, 0, 0), V(7, 0, (4 << 16) - 1, 0), V(7, 7, (4 << 16) - 1, (4 << 16) - 1),
                     V(0, 7, 0, (4 << 16) - 1)});
  PXL_TexPoly8(&p);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s_.At(x, y), (y >> 1) * 16 + (x >> 1)) << x << "," << y;
  }
  EXPECT_TRUE(s_.SentinelsIntact());

  // Texel (0, 0) is index 0: drawn as 0 without POLY_COLOURKEY, left with it.
  Members8Page key = Members8Page::Uniform(0);
  UsePage(key);
  for (const bool keyed : {false, true}) {
    s_.Fill(kMembers8Background);
    DrawPoly b = kMembers8Box;
    b.flags |= keyed ? POLY_COLOURKEY : 0;
    PXL_TexPoly8(&b);
    EXPECT_EQ(s_.At(3, 2), keyed ? kMembers8Background : 0) << keyed;
  }
}

// Light (16.16) to shade steps: light >> 18, each corner held within 0 and
// just under 32.0.
TEST_F(RasterMembers8, GouraudTakesTheShadeStepOfEachChannel) {
  Members8Page page = Members8Page::Uniform(77);
  UsePage(page);
  struct Case {
    s32 r, g, b;
    int sr, sg, sb;
  };
  const Case cases[] = {
      {12 << 16, 12 << 16, 12 << 16, 3, 3, 3},         // neutral
      {10 << 16, 12 << 16, (16 << 16) - 1, 2, 3, 3},   // 10.0 is level two; just under 16.0 still level three
      {16 << 16, 0, 20 << 16, 4, 0, 5},                // each 4.0 one step
      {32 << 16, 40 << 16, -(3 << 16), 7, 7, 0},       // 32.0 and above held at the top level, below zero at the bottom
  };
  for (const Case& c : cases) {
    s_.Fill(kMembers8Background);
    DrawPoly p = Poly({V(1, 1, 0, 0, c.r, c.g, c.b), V(6, 1, 0, 0, c.r, c.g, c.b), V(6, 4, 0, 0, c.r, c.g, c.b),
                       V(1, 4, 0, 0, c.r, c.g, c.b)});
    PXL_GouraudTexPoly8(&p);
    EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", ".######", ".######", ".######", ".######"}));
    EXPECT_EQ(s_.At(3, 2), Shade(77, c.sr, c.sg, c.sb)) << c.sr << c.sg << c.sb;
  }
  EXPECT_TRUE(s_.SentinelsIntact());
}

TEST_F(RasterMembers8, OnePixelRowsOfTheLitMembersTakeTheRightEndsLight) {
  Members8Page page = Members8Page::Uniform(9);
  UsePage(page);
  // Edge 0-1 crosses row 1 at 5.75 pixels with red 16.0, edge 2-0 at 5.5
  // with red 12.0: one pixel, column 5, its left end the vertical edge.
  const s32 n = 12 << 16;
  DrawPoly p = Poly({V(5, 0, 0, 0, n, n, n), V(6, 4, 0, 0, 28 << 16, n, n), V(5, 4, 0, 0, n, n, n)});
  PXL_GouraudTexPoly8(&p);
  EXPECT_EQ(s_.At(5, 1), Shade(9, 4, 3, 3));
  EXPECT_EQ(s_.At(5, 0), Shade(9, 3, 3, 3));
  // The stipple member draws it only where x + y is even: (5, 1) yes, (5, 0) no.
  s_.Fill(kMembers8Background);
  PXL_GouraudTexPolyStipple8(&p);
  EXPECT_EQ(s_.At(5, 1), Shade(9, 4, 3, 3));
  EXPECT_EQ(s_.At(5, 0), kMembers8Background);
  EXPECT_TRUE(s_.SentinelsIntact());
}

// The translucent members read the level from the flags and mix with the
// destination first; half-open, so the box is 5 x 3 and a one-pixel-wide
// polygon draws nothing.
TEST_F(RasterMembers8, TranslucentMembersTakeTheLevelFromTheFlagsDestinationFirst) {
  Members8Page page = Members8Page::Uniform(200);
  UsePage(page);
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    s_.Fill(kMembers8Background);
    DrawPoly p = kMembers8Box;
    p.flags |= static_cast<u16>(level << 9);
    PXL_TexPolyTranslucent8(&p);
    EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", ".#####", ".#####", ".#####"}));
    EXPECT_EQ(s_.At(2, 2), Pair(level, kMembers8Background, 200));

    s_.Fill(kMembers8Background);
    DrawPoly lit = Poly({V(1, 1, 0, 0, 8 << 16), V(6, 1, 0, 0, 8 << 16), V(6, 4, 0, 0, 8 << 16), V(1, 4, 0, 0, 8 << 16)});
    lit.flags |= static_cast<u16>(level << 9);
    PXL_GouraudTexPolyTranslucent8(&lit);
    EXPECT_EQ(s_.At(2, 2), Pair(level, kMembers8Background, Shade(200, 2, 3, 3)));
  }
  s_.Fill(kMembers8Background);
  DrawPoly thin = Poly({V(3, 0), V(3, 5), V(3, 9)});
  thin.flags |= 2 << 9;
  PXL_TexPolyTranslucent8(&thin);
  PXL_GouraudTexPolyTranslucent8(&thin);
  EXPECT_TRUE(s_.Mask().empty());
  EXPECT_TRUE(s_.SentinelsIntact());
}

TEST_F(RasterMembers8, StippleCopiesTheTexelOnTheEvenSquaresWhateverTheLevel) {
  Members8Page page = Members8Page::Uniform(31);
  UsePage(page);
  DrawPoly p = kMembers8Box;
  p.flags |= 3 << 9;
  PXL_TexPolyStipple8(&p);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", ".#.#.#", "..#.#.#", ".#.#.#", "..#.#.#"}));
  EXPECT_EQ(s_.At(1, 1), 31);
  EXPECT_TRUE(s_.SentinelsIntact());
}

// Add and subtract: destination first, the key texel never drawn.
TEST_F(RasterMembers8, AddAndSubtractTablesAndTheKeyAlwaysLeft) {
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add);
    Members8Page page = Members8Page::Uniform(140);
    page.texels[2 * 256 + 2] = 0;  // one key texel
    UsePage(page);
    s_.Fill(kMembers8Background);
    DrawPoly p = Poly({V(0, 0, 0, 0), V(5, 0, 5 << 16, 0), V(5, 5, 5 << 16, 5 << 16), V(0, 5, 0, 5 << 16)});
    add ? PXL_TexPolyAdd8(&p) : PXL_TexPolySubtract8(&p);
    EXPECT_EQ(s_.At(1, 1), Pair(add ? 4 : 5, kMembers8Background, 140));
    EXPECT_EQ(s_.At(2, 2), kMembers8Background);
  }
  EXPECT_TRUE(s_.SentinelsIntact());
}

// Sprites: additive and half blend index with the texel first, subtractive
// with the destination first; additive wins over half blend; index 0 is
// never drawn.
TEST_F(RasterMembers8, SpriteModesAndTheirTableOrder) {
  Members8Page page = Members8Page::Uniform(60);
  page.texels[0] = 0;
  UsePage(page);
  struct Case {
    u16 flags;
    int table;
    bool textureFirst;
  };
  const Case cases[] = {{0, 0, false},
                        {POLY_ADDITIVE, 4, true},
                        {POLY_SUBTRACTIVE, 5, false},
                        {POLY_HALFBLEND, 2, true},
                        {POLY_ADDITIVE | POLY_HALFBLEND, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    s_.Fill(kMembers8Background);
    DrawPoly p = Sprite(V(2, 1, 0, 0), V(5, 3, 3 << 16, 2 << 16), c.flags);
    PXL_Sprite3D8(&p);
    const u8 expected = c.table == 0 ? 60
                        : c.textureFirst ? Pair(c.table, 60, kMembers8Background)
                                         : Pair(c.table, kMembers8Background, 60);
    EXPECT_EQ(s_.At(3, 2), expected);
    EXPECT_EQ(s_.At(2, 1), kMembers8Background);  // texel (0, 0), index 0
  }
  EXPECT_TRUE(s_.SentinelsIntact());
}

TEST_F(RasterMembers8, FlatQuadFillsTheClosedBoxWithTheLowByte) {
  DrawPoly p = kMembers8Box;
  PXL_FlatQuad8(&p.corner[0], &p.corner[1], &p.corner[2], &p.corner[3], 0x1234);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", ".######", ".######", ".######", ".######"}));
  EXPECT_EQ(s_.At(6, 4), 0x34);
  EXPECT_TRUE(s_.SentinelsIntact());
}

// Members with their colour table missing draw nothing.
TEST_F(RasterMembers8, NoTableNoPixels) {
  Members8Page page = Members8Page::Uniform(5);
  UsePage(page);
  for (u8*& table : ColourTables8) table = nullptr;
  DrawPoly p = kMembers8Box;
  p.flags |= 1 << 9;
  for (void (*member)(DrawPoly*) : {PXL_GouraudTexPoly8, PXL_TexPolyTranslucent8, PXL_GouraudTexPolyTranslucent8,
                                    PXL_GouraudTexPolyStipple8, PXL_TexPolyAdd8, PXL_TexPolySubtract8}) {
    DrawPoly q = p;
    member(&q);
  }
  DrawPoly sprite = Sprite(V(2, 1, 0, 0), V(5, 3, 3 << 16, 2 << 16), POLY_ADDITIVE);
  PXL_Sprite3D8(&sprite);
  EXPECT_TRUE(s_.Mask().empty());
}

// A wide view on a random screen, a page of random indices with key
// texels, and each drawing made twice, by the plain loops and by the AVX2
// ones, for comparing their bytes.
class RasterMembers8Loops : public RasterMembers8 {
 protected:
  static constexpr int kWide = 160, kTall = 100, kWidePitch = 176;
  void SetUp() override {
    RasterMembers8::SetUp();
    was_ = raster::LitSpansAVX2Active();
    for (u8& t : page_.texels) t = rng_() % 10 == 0 ? 0 : static_cast<u8>(rng_());
    UsePage(page_);
    TWIDTH = kWidePitch;
    SetView(3, 2, kWide - 4, kTall - 3);
    start_.resize((kTall + 4) * kWidePitch);
    for (u8& p : start_) p = static_cast<u8>(rng_());
  }
  void TearDown() override {
    SurfacePtr = nullptr;
    raster::UseLitSpansAVX2(was_);
    RasterMembers8::TearDown();
  }
  s32 In(s32 lo, s32 hi) { return lo + static_cast<s32>(rng_() % u32(hi - lo + 1)); }
  // Corner c of a random polygon or sprite: mostly near the view, some far
  // outside it.
  void Place(DrawVertex& v) {
    const bool far = rng_() % 10 == 0;
    v.x = far ? In(-400, kWide + 400) : In(-20, kWide + 20);
    v.y = far ? In(-200, kTall + 200) : In(-10, kTall + 10);
    v.u = static_cast<s32>(rng_());
    v.v = static_cast<s32>(rng_());
  }
  // The screens that draw() leaves, by the plain loops [0] and the AVX2
  // ones [1]; both differ from the start screen.
  template <class Draw>
  void ExpectSameBytes(const Draw& draw) {
    std::vector<u8> drawn[2];
    for (const bool avx2 : {false, true}) {
      raster::UseLitSpansAVX2(avx2);
      drawn[avx2] = start_;
      SurfacePtr = drawn[avx2].data() + 2 * kWidePitch;
      draw();
    }
    SurfacePtr = nullptr;
    EXPECT_TRUE(drawn[0] == drawn[1]);
    EXPECT_FALSE(drawn[0] == start_);
  }

  std::mt19937 rng_{27};
  Members8Page page_;
  std::vector<u8> start_;
  bool was_ = false;
};

// The AVX2 span loops of the lit members draw the plain loop's bytes:
// random polygons (some far outside the view), keyed and not, opaque and
// translucent; their light at random (some beyond 0.0-32.0), or every
// corner's channel inside one shade step (spans whose steps hold end to
// end, which the opaque loop remaps whole).
TEST_F(RasterMembers8Loops, AVX2AndPlainLitLoopsDrawTheSameBytes) {
  if (!raster::HaveLitSpansAVX2()) {
    EXPECT_FALSE(raster::UseLitSpansAVX2(true));
    GTEST_SKIP() << "no AVX2 on this processor";
  }
  for (void (*member)(DrawPoly*) : {PXL_GouraudTexPoly8, PXL_GouraudTexPolyTranslucent8}) {
    for (const bool oneStep : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (member == PXL_GouraudTexPoly8 ? "opaque" : "translucent")
                                        << (oneStep ? ", one shade step" : ", random light"));
      std::vector<DrawPoly> polys;
      for (int k = 0; k < 300; ++k) {
        DrawPoly p{};
        const int corners = rng_() % 2 ? 4 : 3;
        const s32 steps[3] = {In(0, 7), In(0, 7), In(0, 7)};
        for (int c = 0; c < corners; ++c) {
          DrawVertex& v = p.corner[c];
          Place(v);
          s32* light[3] = {&v.r, &v.g, &v.b};
          for (int ch = 0; ch < 3; ++ch) {
            *light[ch] = oneStep                ? (steps[ch] << 18) + In(0, (1 << 18) - 1)
                         : rng_() % 12 == 0 ? In(-(4 << 16), 40 << 16)
                                            : In(0, (32 << 16) - 1);
          }
        }
        p.flags = static_cast<u16>((corners == 4 ? POLY_QUAD : 0) | (rng_() % 2 ? POLY_COLOURKEY : 0) |
                                   (In(1, 3) << 9));
        polys.push_back(p);
      }
      ExpectSameBytes([&] {
        for (DrawPoly p : polys) member(&p);
      });
    }
  }
}

// The AVX2 steps of the unlit table blends and of the sprites draw the
// plain loop's bytes: random polygons through the translucent, additive and
// subtractive members, random sprites (some mirrored, some stepping less
// than two texels a pixel) in each mode, on the page of scattered key
// texels and on one whose rows run in key texels and others by turns (so
// that whole steps meet only keys, or none).
TEST_F(RasterMembers8Loops, AVX2AndPlainTableLoopsDrawTheSameBytes) {
  if (!raster::HaveLitSpansAVX2()) GTEST_SKIP() << "no AVX2 on this processor";
  for (void (*member)(DrawPoly*) : {PXL_TexPolyTranslucent8, PXL_TexPolyAdd8, PXL_TexPolySubtract8}) {
    std::vector<DrawPoly> polys;
    for (int k = 0; k < 200; ++k) {
      DrawPoly p{};
      const int corners = rng_() % 2 ? 4 : 3;
      for (int c = 0; c < corners; ++c) Place(p.corner[c]);
      p.flags = static_cast<u16>((corners == 4 ? POLY_QUAD : 0) | (rng_() % 2 ? POLY_COLOURKEY : 0) |
                                 (In(1, 3) << 9));
      polys.push_back(p);
    }
    ExpectSameBytes([&] {
      for (DrawPoly p : polys) member(&p);
    });
  }
  Members8Page runs;
  for (std::size_t i = 0; i < runs.texels.size();) {
    const bool key = rng_() % 2 == 0;
    for (std::size_t end = std::min(runs.texels.size(), i + static_cast<std::size_t>(In(1, 40))); i < end; ++i) {
      runs.texels[i] = key ? 0 : static_cast<u8>(In(1, 255));
    }
  }
  for (const bool runPage : {false, true}) {
    for (const u16 mode : {u16{0}, POLY_ADDITIVE, POLY_SUBTRACTIVE, POLY_HALFBLEND}) {
      SCOPED_TRACE(::testing::Message() << "sprite flags " << std::hex << mode << (runPage ? ", runs of keys" : ""));
      UsePage(runPage ? runs : page_);
      std::vector<DrawPoly> sprites;
      for (int k = 0; k < 100; ++k) {
        DrawVertex a{}, b{};
        Place(a);
        Place(b);
        if (b.x < a.x) std::swap(a.x, b.x);
        if (b.y < a.y) std::swap(a.y, b.y);
        if (k % 2 == 0) {
          // At most two texels a pixel either way, from a column near the
          // page's rows (some before the first, some past the last).
          a.u = In(-(8 << 16), 264 << 16);
          b.u = a.u + (b.x - a.x) * In(-(2 << 16), 2 << 16);
        }
        sprites.push_back(Sprite(a, b, mode));
      }
      ExpectSameBytes([&] {
        for (DrawPoly p : sprites) PXL_Sprite3D8(&p);
      });
    }
  }
}

// Every polygon member against the key and edge rules of its row in the
// members' table, for every flag it may meet: the key flag set and clear,
// each translucency level (read by the translucent members, ignored by the
// others), on four shapes whose pixels were worked out by hand, over a
// screen whose every pixel holds its own destination index. Each case is
// drawn by the plain span loops and, where the processor has them, by the
// AVX2 ones (the wide box's spans are long enough for them).
enum class Members8Fill { Closed, HalfOpen, Stipple };
enum class Members8Key { WhenFlagged, Always };
enum class Members8Pixel { Copy, Lit, Mixed, LitMixed, Add, Subtract };

struct Members8Rule {
  const char* name;
  void (*member)(DrawPoly*);
  Members8Fill fill;
  Members8Key key;
  Members8Pixel pixel;
  bool gouraud;
};

const Members8Rule kMembers8Rules[] = {
    {"TexPoly8", PXL_TexPoly8, Members8Fill::Closed, Members8Key::WhenFlagged, Members8Pixel::Copy, false},
    {"GouraudTexPoly8", PXL_GouraudTexPoly8, Members8Fill::Closed, Members8Key::WhenFlagged, Members8Pixel::Lit,
     true},
    {"TexPolyTranslucent8", PXL_TexPolyTranslucent8, Members8Fill::HalfOpen, Members8Key::WhenFlagged,
     Members8Pixel::Mixed, false},
    {"GouraudTexPolyTranslucent8", PXL_GouraudTexPolyTranslucent8, Members8Fill::HalfOpen,
     Members8Key::WhenFlagged, Members8Pixel::LitMixed, true},
    {"TexPolyStipple8", PXL_TexPolyStipple8, Members8Fill::Stipple, Members8Key::WhenFlagged, Members8Pixel::Copy,
     false},
    {"GouraudTexPolyStipple8", PXL_GouraudTexPolyStipple8, Members8Fill::Stipple, Members8Key::WhenFlagged,
     Members8Pixel::Lit, true},
    {"TexPolyAdd8", PXL_TexPolyAdd8, Members8Fill::Closed, Members8Key::Always, Members8Pixel::Add, false},
    {"TexPolySubtract8", PXL_TexPolySubtract8, Members8Fill::Closed, Members8Key::Always, Members8Pixel::Subtract,
     false},
};

// Rows first..last of a mask, each covering columns left..right.
std::vector<std::string> Members8Rows(int first, int last, int left, int right) {
  std::vector<std::string> rows(static_cast<std::size_t>(last + 1));
  for (int y = first; y <= last; ++y) rows[y] = std::string(left, '.') + std::string(right - left + 1, '#');
  return rows;
}

// A shape, the pixels it covers under the closed and the half-open
// conventions (the stipple members draw the closed pixels with x + y even),
// and whether its texels are those of the keyed page (texel (x - 3, y - 2)
// at pixel (x, y)) or all one index.
struct Members8Shape {
  const char* name;
  DrawPoly poly;
  std::vector<std::string> closed, halfOpen;
  bool keyedPage;
};

// The light at every corner: red 8.0, green 12.0, blue 20.0, the shade steps
// 2, 3 and 5 (light >> 18): no two channels alike.
constexpr s32 kMembers8R = 8 << 16, kMembers8G = 12 << 16, kMembers8B = 20 << 16;
constexpr int kMembers8Steps[3] = {2, 3, 5};
DrawVertex Members8Corner(s32 x, s32 y, s32 u = 0, s32 v = 0) {
  return V(x, y, u, v, kMembers8R, kMembers8G, kMembers8B);
}

const Members8Shape kMembers8Shapes[] = {
    // Columns 3-22, rows 2-6, one texel a pixel: the span steps are
    // (19 << 16) / 19 and the edge steps (4 << 16) / 4. Half-open: no right
    // end column, no bottom row.
    {"WideBox",
     Poly({Members8Corner(3, 2, 0, 0), Members8Corner(22, 2, 19 << 16, 0), Members8Corner(22, 6, 19 << 16, 4 << 16),
           Members8Corner(3, 6, 0, 4 << 16)}),
     Members8Rows(2, 6, 3, 22), Members8Rows(2, 5, 3, 21), true},
    // The edge from (10, 5) to (20, 15) ends row y at pixel 10 + (y - 5);
    // half-open, row 5 is one pixel (skipped) and row 15 the bottom row.
    {"RightTriangle",
     Poly({Members8Corner(10, 5), Members8Corner(20, 15), Members8Corner(10, 15)}),
     {"", "", "", "", "", "..........#", "..........##", "..........###", "..........####", "..........#####",
      "..........######", "..........#######", "..........########", "..........#########",
      "..........##########", "..........###########"},
     {"", "", "", "", "", "", "..........#", "..........##", "..........###", "..........####",
      "..........#####", "..........######", "..........#######", "..........########", "..........#########"},
     false},
    // Row 0 from 0 to 10 (the edge from (10, 0) starts at 10.5 pixels), row 1
    // the one pixel 5, which only the closed members draw.
    {"Sliver", Poly({Members8Corner(0, 0), Members8Corner(10, 0), Members8Corner(5, 1)}), {"###########", ".....#"},
     {"##########"}, false},
    // One pixel a row: drawn by the closed members, not by the half-open.
    {"OneColumn", Poly({Members8Corner(5, 2), Members8Corner(5, 6), Members8Corner(5, 9)}),
     Members8Rows(2, 9, 5, 5), {}, false},
};

// The wide box's page: texel (s, t) an index of its own, 0 (the key) where
// (s + 3t) % 4 is 1, which puts key texels on the first column of row 5
// and the last of row 4, on both colours of the checkerboard.
u8 Members8KeyedTexel(int s, int t) {
  if ((s + 3 * t) % 4 == 1) return 0;
  return static_cast<u8>(1 + (s * 11 + t * 37) % 251);
}
constexpr u8 kMembers8Plain = 0x77;

// The destination index of pixel (x, y), never 0 or the background.
u8 Members8Destination(int x, int y) { return static_cast<u8>(0x10 + (x * 5 + y * 9) % 64); }

bool Members8Covers(const std::vector<std::string>& mask, int x, int y) {
  return y < static_cast<int>(mask.size()) && x < static_cast<int>(mask[y].size()) && mask[y][x] == '#';
}

TEST_F(RasterMembers8, EveryMemberKeepsItsKeyAndEdgeRulesUnderEveryFlag) {
  Members8Page keyed;
  for (int t = 0; t < 256; ++t) {
    for (int s = 0; s < 256; ++s) keyed.texels[t * 256 + s] = Members8KeyedTexel(s, t);
  }
  Members8Page plain = Members8Page::Uniform(kMembers8Plain);
  const bool was = raster::LitSpansAVX2Active();
  std::vector<bool> loops = {false};
  if (raster::HaveLitSpansAVX2()) loops.push_back(true);
  int keysLeft = 0, keysDrawn = 0;
  for (const bool avx2 : loops) {
    raster::UseLitSpansAVX2(avx2);
    for (const Members8Rule& rule : kMembers8Rules) {
      for (const Members8Shape& shape : kMembers8Shapes) {
        UsePage(shape.keyedPage ? keyed : plain);
        for (const u16 key : {u16{0}, POLY_COLOURKEY}) {
          const bool translucent = rule.pixel == Members8Pixel::Mixed || rule.pixel == Members8Pixel::LitMixed;
          for (int level = translucent ? 1 : 0; level <= 3; ++level) {
            SCOPED_TRACE(::testing::Message() << rule.name << " on " << shape.name << (key ? " keyed" : "")
                                              << " level " << level << (avx2 ? " AVX2" : " plain"));
            for (int y = 0; y < testing::kHeight; ++y) {
              for (int x = 0; x < testing::kWidth; ++x) s_.At(x, y) = Members8Destination(x, y);
            }
            DrawPoly p = shape.poly;
            p.flags = static_cast<u16>(p.flags | key | level << 9 | (rule.gouraud ? POLY_GOURAUD : 0));
            rule.member(&p);
            const std::vector<std::string>& mask = rule.fill == Members8Fill::HalfOpen ? shape.halfOpen : shape.closed;
            int wrong = 0;
            for (int y = 0; y < testing::kHeight; ++y) {
              for (int x = 0; x < testing::kWidth; ++x) {
                const u8 d = Members8Destination(x, y);
                u8 want = d;
                const bool covered =
                    Members8Covers(mask, x, y) && (rule.fill != Members8Fill::Stipple || (x + y) % 2 == 0);
                const u8 t = shape.keyedPage ? Members8KeyedTexel(x - 3, y - 2) : kMembers8Plain;
                const bool skipped = t == 0 && (rule.key == Members8Key::Always || key != 0);
                if (covered && !skipped) {
                  const u8 lit = Shade(t, kMembers8Steps[0], kMembers8Steps[1], kMembers8Steps[2]);
                  switch (rule.pixel) {
                    case Members8Pixel::Copy: want = t; break;
                    case Members8Pixel::Lit: want = lit; break;
                    case Members8Pixel::Mixed: want = Pair(level, d, t); break;
                    case Members8Pixel::LitMixed: want = Pair(level, d, lit); break;
                    case Members8Pixel::Add: want = Pair(4, d, t); break;
                    case Members8Pixel::Subtract: want = Pair(5, d, t); break;
                  }
                }
                if (covered && t == 0) ++(skipped ? keysLeft : keysDrawn);
                if (s_.At(x, y) != want && ++wrong <= 4) {
                  ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(s_.At(x, y)) << ", not " << int(want)
                                << (covered ? (t == 0 ? " (key texel)" : "") : " (not covered)");
                }
              }
            }
            EXPECT_EQ(wrong, 0);
            ASSERT_TRUE(s_.SentinelsIntact());
          }
        }
      }
    }
  }
  raster::UseLitSpansAVX2(was);
  // The cases reached key texels that are left and key texels that are drawn.
  EXPECT_GT(keysLeft, 0);
  EXPECT_GT(keysDrawn, 0);
}

// The sprite member under every set of its mode flags, with the key flag
// set and clear: the mode taken in the order additive, subtractive, half
// blend, else a copy; index 0 never drawn; corners inclusive.
TEST_F(RasterMembers8, SpriteKeyAndModeUnderEveryFlagSet) {
  Members8Page keyed;
  for (int t = 0; t < 256; ++t) {
    for (int s = 0; s < 256; ++s) keyed.texels[t * 256 + s] = Members8KeyedTexel(s, t);
  }
  UsePage(keyed);
  constexpr u16 modes[] = {POLY_ADDITIVE, POLY_SUBTRACTIVE, POLY_HALFBLEND};
  for (int set = 0; set < 8; ++set) {
    u16 flags = 0;
    for (int k = 0; k < 3; ++k) flags = static_cast<u16>(flags | ((set >> k) & 1 ? modes[k] : 0));
    for (const u16 key : {u16{0}, POLY_COLOURKEY}) {
      SCOPED_TRACE(::testing::Message() << "flags " << std::hex << (flags | key));
      for (int y = 0; y < testing::kHeight; ++y) {
        for (int x = 0; x < testing::kWidth; ++x) s_.At(x, y) = Members8Destination(x, y);
      }
      // Columns 3-22, rows 2-6: texel (x - 3, y - 2) at pixel (x, y).
      DrawPoly p = Sprite(V(3, 2, 0, 0), V(22, 6, 19 << 16, 4 << 16), static_cast<u16>(flags | key));
      PXL_Sprite3D8(&p);
      int wrong = 0;
      for (int y = 0; y < testing::kHeight; ++y) {
        for (int x = 0; x < testing::kWidth; ++x) {
          const u8 d = Members8Destination(x, y);
          const u8 t = Members8KeyedTexel(x - 3, y - 2);
          u8 want = d;
          if (x >= 3 && x <= 22 && y >= 2 && y <= 6 && t != 0) {
            want = (flags & POLY_ADDITIVE)      ? Pair(4, t, d)
                   : (flags & POLY_SUBTRACTIVE) ? Pair(5, d, t)
                   : (flags & POLY_HALFBLEND)   ? Pair(2, t, d)
                                                : t;
          }
          if (s_.At(x, y) != want && ++wrong <= 4) {
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(s_.At(x, y)) << ", not " << int(want);
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  EXPECT_TRUE(s_.SentinelsIntact());
}

// The sky members at 8 bits: the picture rows above the horizon with its
// first byte as the fill, four pixels at a time.
class RasterSky8 : public RasterMembers8 {
 protected:
  void SetUp() override {
    RasterMembers8::SetUp();
    saved_ = {ParallaxBuffer, ParallaxBuffer2, ParallaxBufferSize, ParallaxWidth, ParallaxHeight,
              ParallaxReflectionReady, Course, ViewWidth, ViewHeight};
    picture_.resize(kW * kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) picture_[y * kW + x] = static_cast<u8>(y * 64 + x + 1);
    }
    picture_[0] = 0xF0;
    ParallaxBuffer = picture_.data();
    ParallaxBufferSize = kW * kH;
    ParallaxWidth = kW;
    ParallaxHeight = kH;
    ParallaxReflectionReady = 0;
    // A view of 30 columns (the fill covers 28), rows 0-15.
    SetView(0, 0, 29, 15);
    ViewWidth = 30;
    ViewHeight = 16;
  }
  void TearDown() override {
    ParallaxBuffer = saved_.buffer;
    ParallaxBuffer2 = saved_.buffer2;
    ParallaxBufferSize = saved_.size;
    ParallaxWidth = saved_.width;
    ParallaxHeight = saved_.height;
    ParallaxReflectionReady = saved_.ready;
    Course = saved_.course;
    ViewWidth = saved_.viewWidth;
    ViewHeight = saved_.viewHeight;
    RasterMembers8::TearDown();
  }
  static constexpr int kW = 40, kH = 4;
  std::vector<u8> picture_;
  struct {
    void *buffer, *buffer2;
    s32 size, width, height, ready, course, viewWidth, viewHeight;
  } saved_{};
};

TEST_F(RasterSky8, ParallaxRowsWrapAndFillInFours) {
  Course = 1;
  ViewHorizon h{6, kW - 10};  // picture on rows 2-5, columns 30-39 then 0-19
  PXL_DrawParallax8(&h);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 28; ++x) EXPECT_EQ(s_.At(x, y), 0xF0) << x << "," << y;
    EXPECT_EQ(s_.At(28, y), kMembers8Background);
  }
  for (int y = 2; y < 6; ++y) {
    EXPECT_EQ(s_.At(0, y), (y - 2) * 64 + 30 + 1);
    EXPECT_EQ(s_.At(9, y), (y - 2) * 64 + 39 + 1);
    EXPECT_EQ(s_.At(10, y), y == 2 ? 0xF0 : (y - 2) * 64 + 1);
    EXPECT_EQ(s_.At(29, y), (y - 2) * 64 + 19 + 1);
  }
  EXPECT_EQ(s_.At(0, 6), kMembers8Background);  // below the horizon: not on course 1
  // The emerald course fills below the horizon as well; a picture wholly
  // above the view fills it all there.
  Course = 5;
  s_.Fill(kMembers8Background);
  ViewHorizon above{0, 0};
  PXL_DrawParallax8(&above);
  EXPECT_EQ(s_.At(27, 15), 0xF0);
  EXPECT_EQ(s_.At(28, 15), kMembers8Background);
  EXPECT_TRUE(s_.SentinelsIntact());
}

// The reflection from a horizon 5 rows above the view: its first row is
// that of k = 11 with the phase advanced by five rows (at snow the phase
// starts at 1234), each later row one further; a source row at or past the
// picture's height shows the fill. Rows of a 16-row picture are told apart
// by their value (row x 16 + 1).
TEST_F(RasterSky8, ReflectionStartsAtTheClipTopWithItsRowCounterAdvanced) {
  std::vector<u8> tall(kW * 16);
  for (int y = 0; y < 16; ++y) std::fill_n(tall.begin() + y * kW, kW, static_cast<u8>(y * 16 + 1));
  ParallaxBuffer = tall.data();
  ParallaxBufferSize = kW * 16;
  ParallaxHeight = 16;
  Course = 1;
  const s32 weather = Weather;
  Weather = 2;
  ViewHorizon h{-5, 0};
  PXL_DrawParallaxReflection8(&h);
  const s32 a = 8192 / 16;
  for (s32 y = 0; y < 16; ++y) {
    const s32 phase = (1234 + (5 + y) * a) & 4095;
    const s32 r = std::max<s32>(0, 11 + y + (SinTable[(phase * 3 + 345) & 4095] >> 11));
    EXPECT_EQ(s_.At(0, y), r >= 16 ? 1 : (15 - r) * 16 + 1) << y;
  }
  Weather = weather;
  // A horizon below the view draws nothing.
  s_.Fill(kMembers8Background);
  ViewHorizon below{16, 0};
  PXL_DrawParallaxReflection8(&below);
  EXPECT_TRUE(s_.Mask().empty());
  EXPECT_TRUE(s_.SentinelsIntact());
}

}  // namespace
}  // namespace tarvex
