// The members' two span loops, the plain one and the AVX2 one, give the
// same bytes: seeded random triangles and quads (inside the view, clipped at
// its edges, keyed or not, light smooth or steep, texels spread over the
// page or close about one texel, interlace on and off, ramps as built and
// altered) drawn one over another through both at 15 and 16 bits, every
// member that lights texels, the unlit copy, the unlit blends and the
// sprites in each of their modes, every byte of the buffer compared, the
// rows' tails past the view and the rows above and below it included.
// Where the processor lacks AVX2 the members keep the plain loop.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/lit_spans.h"
#include "raster/polygon_members.h"
#include "raster/raster_fixture.h"
#include "raster/sprites.h"

namespace tarvex {
namespace {

using raster::HaveLitSpansAVX2;
using raster::LitSpansAVX2Active;
using raster::UseLitSpansAVX2;

using Member = void (*)(DrawPoly*);

// Wide enough for steps of sixteen and of thirty-two pixels, with room
// outside the view on every side.
constexpr int kWide = 120;
constexpr int kTall = 72;
constexpr int kPitch = 136;

struct LitMember {
  const char* name;
  Member at16, at15;
  u16 flags = 0;  // added to every polygon's: a sprite's mode
};
const LitMember kLitMembers[] = {
    {"GouraudTexPoly", PXL_GouraudTexPoly16, PXL_GouraudTexPoly15},
    {"GouraudTexPolyQuarter", PXL_GouraudTexPolyQuarter16, PXL_GouraudTexPolyQuarter15},
    {"GouraudTexPolyHalf", PXL_GouraudTexPolyHalf16, PXL_GouraudTexPolyHalf15},
    {"GouraudTexPolyThreeQuarter", PXL_GouraudTexPolyThreeQuarter16, PXL_GouraudTexPolyThreeQuarter15},
    {"GouraudTexPolyStipple", PXL_GouraudTexPolyStipple16, PXL_GouraudTexPolyStipple15},
    // The unlit copy has AVX2 steps of its own (its texels wrap by column).
    {"TexPoly", PXL_TexPoly16, PXL_TexPoly15},
    // The unlit blends and the sprites share AVX2 steps of their own (texels
    // wrapping by row, a sprite's row a span whose v stays).
    {"TexPolyAdd", PXL_TexPolyAdd16, PXL_TexPolyAdd15},
    {"TexPolySubtract", PXL_TexPolySubtract16, PXL_TexPolySubtract15},
    {"TexPolyQuarter", PXL_TexPolyQuarter16, PXL_TexPolyQuarter15},
    {"TexPolyHalf", PXL_TexPolyHalf16, PXL_TexPolyHalf15},
    {"TexPolyThreeQuarter", PXL_TexPolyThreeQuarter16, PXL_TexPolyThreeQuarter15},
    {"Sprite3D", PXL_Sprite3D16, PXL_Sprite3D15},
    {"Sprite3D additive", PXL_Sprite3D16, PXL_Sprite3D15, POLY_ADDITIVE},
    {"Sprite3D subtractive", PXL_Sprite3D16, PXL_Sprite3D15, POLY_SUBTRACTIVE},
    {"Sprite3D half", PXL_Sprite3D16, PXL_Sprite3D15, POLY_HALFBLEND},
};

enum class Ramps { Built, GreenOff, RedLowBits };

using testing::ViewCase;
const ViewCase kViews[] = {
    {"whole buffer", 0, 0, kWide - 1, kTall - 1},
    {"inner view", 9, 5, 100, 60},
    {"narrow view", 40, 2, 63, 70},      // 24 wide: no stipple step fits
    {"thinner view", 50, 10, 61, 40},    // 12 wide: no step fits
};

class RasterLitSpans : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    was_avx2_ = LitSpansAVX2Active();
    TWIDTH = kPitch;
  }
  void TearDown() override {
    UseLitSpansAVX2(was_avx2_);
    RasterTest::TearDown();
  }

  // Where a polygon's texels lie: anywhere (texel column within the page,
  // as the lit members' textures are laid out; any texel row), or close
  // about one texel (a magnified texture, so that a step's texels fit a
  // window of a few neighbouring texels, or two neighbouring rows): about a
  // random texel, about the page's last texels (a window would run past the
  // page's end), about column 0 (columns below it run into the row
  // before), or about a row edge.
  enum class Spread { Anywhere, Random, PageEnd, ColumnZero, RowEdge };
  struct Centre {
    Spread spread;
    s32 u, v;
  };
  static Centre PickCentre(std::mt19937& rng) {
    const Spread spread = static_cast<Spread>(rng() % 5);
    const s32 u = static_cast<s32>(rng() % (256u << 16)), v = static_cast<s32>(rng());
    switch (spread) {
      case Spread::PageEnd: return {spread, (240 << 16) + u % (16 << 16), (255 << 16) + (v & 0xFFFF)};
      case Spread::ColumnZero: return {spread, u % (4 << 16), v};
      case Spread::RowEdge: return {spread, u, (v & ~0xFFFF) - 1};
      default: return {spread, u, v};
    }
  }

  // Random corner: mostly inside the view, some far outside it; texels as
  // the centre says; light inside 0.0-32.0 or a little beyond (held at the
  // limits).
  static DrawVertex Corner(std::mt19937& rng, const ViewCase& view, bool steep, const Centre& centre) {
    const auto in = [&](s32 lo, s32 hi) { return lo + static_cast<s32>(rng() % u32(hi - lo + 1)); };
    DrawVertex c{};
    const bool far = rng() % 8 == 0;
    c.x = far ? in(-300, kWide + 300) : in(view.left - 20, view.right + 20);
    c.y = far ? in(-200, kTall + 200) : in(view.top - 10, view.bottom + 10);
    if (centre.spread == Spread::Anywhere) {
      c.u = in(0, (256 << 16) - 1);
      c.v = static_cast<s32>(rng());
    } else {
      // Up to 24 texels across and 2 down over a polygon.
      c.u = centre.u + in(-(12 << 16), 12 << 16);
      c.v = static_cast<s32>(u32(centre.v) + u32(in(-(1 << 16), 1 << 16)));
    }
    const auto light = [&] {
      if (rng() % 16 == 0) return in(-(4 << 16), 36 << 16);
      return steep ? in(0, 32 << 16) : in(10 << 16, 14 << 16);
    };
    c.r = light();
    c.g = light();
    c.b = light();
    return c;
  }

  // A buffer of random pixels (kPitch x kTall plus two rows each side).
  static std::vector<u16> Noise(std::mt19937& rng) {
    std::vector<u16> pixels((kTall + 4) * kPitch);
    for (u16& p : pixels) p = static_cast<u16>(rng());
    return pixels;
  }

  // Draws the polygons one after another onto a copy of start through the
  // chosen loop and returns the buffer.
  static std::vector<u16> Draw(Member member, const std::vector<DrawPoly>& polys, const std::vector<u16>& start,
                               bool avx2) {
    UseLitSpansAVX2(avx2);
    std::vector<u16> buffer = start;
    SurfacePtr = buffer.data() + 2 * kPitch;
    for (DrawPoly p : polys) member(&p);
    SurfacePtr = nullptr;
    return buffer;
  }

  bool was_avx2_ = false;
};

TEST_F(RasterLitSpans, PlainAndAVX2LoopsDrawTheSameBytes) {
  if (!HaveLitSpansAVX2()) {
    // No AVX2: asking for it leaves the plain loop in use.
    EXPECT_FALSE(UseLitSpansAVX2(true));
    EXPECT_FALSE(LitSpansAVX2Active());
  }
  std::mt19937 rng(20240612);
  std::vector<u16> page(65536);
  // The ramps as the game builds them (the AVX2 loop lights by their
  // arithmetic), one green entry off by one (looked up, standard layout),
  // and red entries with low bits (looked up, any layout).
  for (const Ramps ramps : {Ramps::Built, Ramps::GreenOff, Ramps::RedLowBits}) {
    for (s32 bpp : {16, 15}) {
      SetDepth(bpp);
      for (GouraudRampSet& set : GouraudRamps) {
        if (ramps == Ramps::GreenOff) set.green[40] = static_cast<u16>(set.green[40] + (1 << 5));
        if (ramps == Ramps::RedLowBits) {
          for (int i = 20; i < 30; ++i) set.red[i] = static_cast<u16>(set.red[i] | 1);
        }
      }
      const u16 key = bpp == 16 ? 0x07C0 : 0x03E0;
      for (u16& t : page) t = rng() % 8 == 0 ? key : static_cast<u16>(rng());
      TPageSlot[3] = page.data();
      for (const ViewCase& view : kViews) {
        testing::SetView(view);
        for (const LitMember& m : kLitMembers) {
          SCOPED_TRACE(::testing::Message() << "ramps " << static_cast<int>(ramps) << ", " << bpp << " bits, "
                                            << view.name << ", " << m.name);
          std::vector<DrawPoly> polys;
          for (int i = 0; i < 300; ++i) {
            const bool steep = rng() % 4 == 0;
            DrawPoly p{};
            const Centre centre = PickCentre(rng);
            for (DrawVertex& c : p.corner) c = Corner(rng, view, steep, centre);
            p.flags = static_cast<u16>(POLY_GOURAUD | (rng() % 2 ? POLY_QUAD : 0) |
                                       (rng() % 3 == 0 ? POLY_COLOURKEY : 0) | m.flags);
            p.tpage = 3;
            polys.push_back(p);
          }
          const std::vector<u16> start = Noise(rng);
          for (s32 interlace : {0, 1}) {
            GameSettings.Interlace = interlace;
            const Member member = bpp == 16 ? m.at16 : m.at15;
            const std::vector<u16> plain = Draw(member, polys, start, false);
            const std::vector<u16> fast = Draw(member, polys, start, true);
            EXPECT_NE(plain, start) << "interlace " << interlace << ": nothing drawn";
            int differ = 0, first = -1;
            for (int i = 0; i < static_cast<int>(plain.size()); ++i) {
              if (plain[i] != fast[i] && differ++ == 0) first = i;
            }
            EXPECT_EQ(differ, 0) << "interlace " << interlace << ": first at row " << first / kPitch - 2
                                 << " column " << first % kPitch;
            // Nothing outside the view changed, in either loop.
            int outside = 0;
            for (int i = 0; i < static_cast<int>(fast.size()); ++i) {
              const int row = i / kPitch - 2, col = i % kPitch;
              const bool inView = row >= view.top && row <= view.bottom && col >= view.left && col <= view.right;
              if (!inView && (fast[i] != start[i] || plain[i] != start[i])) ++outside;
            }
            EXPECT_EQ(outside, 0) << "interlace " << interlace;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
