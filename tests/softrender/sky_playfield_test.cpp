// The sky and the playfield of a race view: the horizon row and the sky
// scroll from the camera, the playfield corners and their projection, the
// near-plane clipping and edge walk into the span table (half-open, inside
// the view), the playfield member kept to the view's rows, the sky picture's
// vertical layout and wrap, the sea reflection, and the reflection picture.
#include "softrender/sky_playfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/level_state.h"
#include "raster/sky_reflection.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "race/cameras/camera_motion.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "raster/playfield_spans.h"
#include "raster/spans.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/frame.h"

namespace tarvex {
namespace {

constexpr u16 kSkyBackground = 0x1234;
constexpr u16 kSkySentinel = 0xDEAD;

// A screen of w x h pixels with rows pitch pixels long (the columns past w
// and two rows above and below are sentinels).
struct SkyPlayfieldScreen {
  static constexpr int kGuard = 2;
  int w, h, pitch;
  std::vector<u16> mem;
  SkyPlayfieldScreen(int width, int height)
      : w(width), h(height), pitch(width + 8), mem(std::size_t(height + 2 * kGuard) * (width + 8), kSkySentinel) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = kSkyBackground;
  }
  u16* Origin() { return &mem[std::size_t(kGuard) * pitch]; }
  u16& At(int x, int y) { return mem[std::size_t(kGuard + y) * pitch + x]; }
  std::vector<u16> Row(int y) { return std::vector<u16>(&At(0, y), &At(0, y) + w); }
  bool SentinelsIntact() const {
    for (std::size_t i = 0; i < mem.size(); ++i) {
      const int row = int(i) / pitch - kGuard, col = int(i) % pitch;
      if (!(row >= 0 && row < h && col < w) && mem[i] != kSkySentinel) return false;
    }
    return true;
  }
};

class SkyPlayfieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keep(ViewClipLeft), Keep(ViewClipTop), Keep(ViewClipRight), Keep(ViewClipBottom);
    Keep(ViewWidth), Keep(ViewHeight), Keep(ViewCentreX), Keep(ViewCentreY);
    Keep(ViewScaleX), Keep(ViewScaleY), Keep(SurfacePtr), Keep(TWIDTH), Keep(SBPP);
    Keep(ParallaxBuffer), Keep(ParallaxBuffer2), Keep(ParallaxBufferSize);
    Keep(ParallaxWidth), Keep(ParallaxHeight), Keep(ParallaxReflectionReady);
    Keep(ParallaxReflectionRows), Keep(Course), Keep(MirrorMode), Keep(Weather), Keep(AnimFrame);
    Keep(GameSettings), Keep(ViewHorizons), Keep(PlayfieldQuad), Keep(PlayfieldBounds);
    Keep(PlayfieldScale), Keep(PlayfieldRowFirst), Keep(PlayfieldRowLast), Keep(SpanTable);
    InitSinTables();
    ParallaxBuffer = ParallaxBuffer2 = nullptr;
    ParallaxReflectionReady = 0;
    Course = 1;
    MirrorMode = 0;
    Weather = 0;
    AnimFrame = 0;
    GameSettings.Interlace = 0;
    SBPP = 16;
    for (SpanRow& row : SpanTable) row.touched = 0;
  }
  void TearDown() override {
    std::free(ParallaxBuffer2);  // any reflection a test built
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
  }
  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }

  // The current view: its rectangle (inclusive) and projection.
  static void View(s32 left, s32 top, s32 right, s32 bottom, s32 centreX = 0, s32 centreY = 0,
                   s32 scaleX = 0, s32 scaleY = 0) {
    ViewClipLeft = left, ViewClipTop = top, ViewClipRight = right, ViewClipBottom = bottom;
    ViewWidth = right - left + 1, ViewHeight = bottom - top + 1;
    ViewCentreX = centreX, ViewCentreY = centreY, ViewScaleX = scaleX, ViewScaleY = scaleY;
  }
  void Lock(SkyPlayfieldScreen& s) {
    SurfacePtr = s.Origin();
    TWIDTH = s.pitch;
  }
  // A w x h sky picture whose pixel (row, column) is 0x4000 + row * 64 +
  // column (its first pixel is the fill colour 0x4000).
  static u16 Sky(int row, int column) { return static_cast<u16>(0x4000 + row * 64 + column); }
  void MakeSky(s32 w, s32 h) {
    sky_.assign(std::size_t(w) * h, 0);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) sky_[std::size_t(r) * w + c] = Sky(r, c);
    ParallaxBuffer = sky_.data();
    ParallaxWidth = w, ParallaxHeight = h;
    ParallaxBufferSize = w * h * 2;
  }
  // A camera at height `height` over the world origin looking along +z.
  static CameraRecord LevelCamera(float height) {
    CameraRecord c{};
    c.posFx[1] = static_cast<s32>(height * 4096.0f);
    for (int i = 0; i < 3; ++i) c.matrixF[i][i] = 1.0f;
    return c;
  }

  std::vector<u16> sky_;

 private:
  std::vector<std::function<void()>> restore_;
};

TEST_F(SkyPlayfieldTest, HorizonRowFollowsThePitch) {
  // horizonRow = centreY + scaleY x tan(pitch), truncated toward zero; the
  // emerald course puts it half the sky's height lower.
  const struct {
    s32 centreY, scaleY, pitch, course, skyHeight, row;
  } cases[] = {
      {240, 512, 0, 1, 256, 240},   {240, 512, 256, 1, 256, 452},  {240, 512, 3968, 2, 256, 138},
      {240, 512, 3700, 3, 256, -115}, {360, 256, 300, 4, 128, 486}, {240, 512, 0, 5, 256, 368},
      {120, 256, 4000, 5, 128, 146},
  };
  for (const auto& c : cases) {
    View(0, 0, 639, 479, 320, c.centreY, 512, c.scaleY);
    Course = c.course;
    ParallaxWidth = 3328, ParallaxHeight = c.skyHeight;
    CameraRecord camera = LevelCamera(10.0f);
    camera.pitch = c.pitch;
    camera.pitchF = static_cast<float>(c.pitch) * camera_motion::TwoPiF / 4096.0f;
    PXL_SetViewportHorizon(2, &camera);
    EXPECT_EQ(ViewHorizons[2].horizonRow, c.row) << c.pitch << " course " << c.course;
  }
}

TEST_F(SkyPlayfieldTest, ScrollColumnFollowsTheHeading) {
  const struct {
    s32 width, yaw, course, mirror, column;
  } cases[] = {
      {3328, 0, 1, 0, 1247},    {3328, 0, 1, 1, 416},     {3328, 1024, 2, 0, 77},
      {3328, 2048, 5, 0, 2664}, {1664, 4095, 3, 0, 663},  {1664, 4095, 3, 1, 168},
      {3328, 1000, 0, 0, 2515}, {3328, 3000, 4, 0, 2333}, {3328, 3000, 4, 1, 2658},
  };
  View(0, 0, 639, 479, 320, 240, 512, 512);
  for (const auto& c : cases) {
    ParallaxWidth = c.width, ParallaxHeight = 256;
    Course = c.course;
    MirrorMode = c.mirror;
    CameraRecord camera = LevelCamera(10.0f);
    camera.yaw = c.yaw;
    PXL_SetViewportHorizon(0, &camera);
    EXPECT_EQ(ViewHorizons[0].scrollColumn, c.column) << c.yaw << " course " << c.course << " mirror " << c.mirror;
  }
}

TEST_F(SkyPlayfieldTest, PlayfieldCornersAndTheirProjection) {
  // The scale is kept to 20 .. 30 and the rectangle spans whole units.
  PlayfieldBounds[0] = -10.5f, PlayfieldBounds[1] = 20.25f;
  PlayfieldBounds[2] = 30.75f, PlayfieldBounds[3] = -5.5f;
  for (const auto& [given, kept] : {std::pair{35.0f, 30.0f}, {10.0f, 20.0f}, {25.0f, 25.0f}}) {
    PlayfieldScale = given;
    UpdatePlayfieldQuad();
    EXPECT_EQ(PlayfieldScale, kept);
  }
  PlayfieldScale = 10.0f;
  UpdatePlayfieldQuad();
  const float corners[4][2] = {{-210.0f, 405.0f}, {610.0f, 405.0f}, {610.0f, -95.0f}, {-210.0f, -95.0f}};
  for (int v = 0; v < 4; ++v) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(PlayfieldQuad[v][k].x, corners[k][0]) << v << " " << k;
      EXPECT_EQ(PlayfieldQuad[v][k].z, corners[k][1]) << v << " " << k;
    }
  }

  // Camera 10 units up at the origin: the corner (100, 50) lies at camera
  // (100, -10, 50), so 1/z 0.02, screen x 0.02 x 512 x 100 + 320, screen y
  // 120 + 0.02 x 256 x 10 = 171.2.
  View(0, 0, 639, 239, 320, 120, 512, 256);
  const CameraRecord camera = LevelCamera(10.0f);
  PlayfieldVertex p{};
  p.x = 100.0f, p.z = 50.0f, p.u = 0.25f, p.v = 0.5f;
  PXL_ProjectPlayfieldVertex(&p, &camera);
  EXPECT_FLOAT_EQ(p.camX, 100.0f);
  EXPECT_FLOAT_EQ(p.camY, -10.0f);
  EXPECT_FLOAT_EQ(p.camZ, 50.0f);
  EXPECT_FLOAT_EQ(p.invZ, 0.02f);
  EXPECT_FLOAT_EQ(p.uOverZ, 0.005f);
  EXPECT_FLOAT_EQ(p.vOverZ, 0.01f);
  EXPECT_FLOAT_EQ(p.screenX, 1344.0f);
  EXPECT_EQ(p.screenY, 171);
  // Nearer than depth 1: the old screen fields stay.
  p.z = 0.5f;
  PXL_ProjectPlayfieldVertex(&p, &camera);
  EXPECT_FLOAT_EQ(p.camZ, 0.5f);
  EXPECT_EQ(p.screenY, 171);
  EXPECT_FLOAT_EQ(p.invZ, 0.02f);

  // The emerald course has no playfield: its corners are not projected.
  for (PlayfieldVertex& q : PlayfieldQuad[1]) q.camZ = -7.0f;
  Course = 5;
  ParallaxWidth = 3328, ParallaxHeight = 256;
  PXL_SetViewportHorizon(1, &camera);
  EXPECT_EQ(PlayfieldQuad[1][0].camZ, -7.0f);
  Course = 2;
  PXL_SetViewportHorizon(1, &camera);
  EXPECT_NE(PlayfieldQuad[1][0].camZ, -7.0f);
}

// The span ends of each row against the plane cut exactly: on row y the
// ground lies at depth z = scaleY x height / (y - centreY), and the row's
// ends are the quad's extent along that depth, projected.
struct Extent {
  bool hit;
  float xl, xr, ul;
};
Extent QuadAtDepth(const float (&q)[4][2], float z) {
  Extent e{false, 1e30f, -1e30f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    const float* a = q[i];
    const float* b = q[(i + 1) & 3];
    if ((a[1] - z) * (b[1] - z) > 0 || a[1] == b[1]) continue;
    const float t = (z - a[1]) / (b[1] - a[1]);
    const float x = a[0] + t * (b[0] - a[0]);
    e.hit = true;
    if (x < e.xl) e.xl = x, e.ul = x / 100.0f;
    e.xr = std::max(e.xr, x);
  }
  return e;
}

TEST_F(SkyPlayfieldTest, NearPlaneClippingGivesTheVisiblePartsSpans) {
  // Camera 1 unit up; corners with depth below 1 are behind it. u = x / 100
  // at each corner, so u/z over 1/z at a row end gives back its world x.
  const struct {
    const char* name;
    float quad[4][2];
  } cases[] = {
      {"all in front", {{-20, 1.5f}, {20, 1.5f}, {20, 200}, {-20, 200}}},
      {"one behind: pentagon", {{0, -20}, {30, 40}, {0, 100}, {-30, 40}}},
      {"two behind: quad", {{-20, -5}, {20, -5}, {20, 100}, {-20, 100}}},
      {"three behind: triangle", {{0, -50}, {40, -10}, {0, 60}, {-40, -10}}},
  };
  const s32 cx = 320, cy = 120, sx = 512, sy = 256;
  View(0, 0, 639, 239, cx, cy, sx, sy);
  const CameraRecord camera = LevelCamera(1.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (SpanRow& row : SpanTable) row.touched = 9;
    for (int k = 0; k < 4; ++k) {
      PlayfieldVertex& p = PlayfieldQuad[3][k];
      p = PlayfieldVertex{};
      p.x = c.quad[k][0], p.z = c.quad[k][1], p.u = p.x / 100.0f, p.v = 0.0f;
      PXL_ProjectPlayfieldVertex(&p, &camera);
    }
    ASSERT_EQ(PXL_BuildPlayfieldSpans(3), 1);
    EXPECT_LE(PlayfieldRowFirst, PlayfieldRowLast);
    EXPECT_EQ(PlayfieldRowLast, 239);  // every quad reaches the near plane or below the view
    int checked = 0;
    for (int y = 0; y < SpanTableRows; ++y) {
      if (y < PlayfieldRowFirst || y > PlayfieldRowLast) {
        ASSERT_EQ(SpanTable[y].touched, 9) << y;  // rows outside the range are left alone
        continue;
      }
      // The corners' rows are whole rows, so a row may lie up to one row
      // off the exact cut: its values lie between those of the rows above
      // and below (screen columns widened by a pixel for the truncation).
      const float z = float(sy) / float(y - cy), zUp = float(sy) / float(y - 1 - cy),
                  zDown = float(sy) / float(y + 1 - cy);
      const Extent up = QuadAtDepth(c.quad, zUp), down = QuadAtDepth(c.quad, zDown);
      if (!(QuadAtDepth(c.quad, z).hit && up.hit && down.hit) || z > 50.0f) continue;
      bool nearCorner = false;  // a corner's row is not bracketed by its neighbours
      for (const PlayfieldVertex& p : PlayfieldQuad[3]) nearCorner |= p.camZ >= 1.0f && std::abs(p.screenY - y) <= 1;
      if (nearCorner) continue;
      const SpanRow& row = SpanTable[y];
      ASSERT_EQ(row.touched, 1) << y;
      ++checked;
      auto between = [](float v, float a, float b, float slack) {
        return v >= std::min(a, b) - slack && v <= std::max(a, b) + slack;
      };
      EXPECT_TRUE(between(row.xl, cx + sx * up.xl / zUp, cx + sx * down.xl / zDown, 1.0f)) << y;
      EXPECT_TRUE(between(row.xr, cx + sx * up.xr / zUp, cx + sx * down.xr / zDown, 1.0f)) << y;
      EXPECT_TRUE(between(row.wl, 1.0f / zUp, 1.0f / zDown, 1e-4f)) << y;
      EXPECT_TRUE(between(row.uzl / row.wl, up.ul, down.ul, 1e-3f)) << y;
    }
    EXPECT_GE(checked, 100);  // rows 126-239 less the corners' rows
  }

  // All four corners behind the camera, or all of the plane above the view:
  // nothing to draw.
  const float behind[4][2] = {{-20, -50}, {20, -50}, {20, 0.5f}, {-20, 0.5f}};
  const float far[4][2] = {{-20, 900}, {20, 900}, {20, 1000}, {-20, 1000}};
  for (const auto* q : {&behind, &far}) {
    for (int k = 0; k < 4; ++k) {
      PlayfieldVertex& p = PlayfieldQuad[3][k];
      p.x = (*q)[k][0], p.z = (*q)[k][1];
      PXL_ProjectPlayfieldVertex(&p, &camera);
    }
    View(0, 130, 639, 239, cx, cy, sx, sy);
    EXPECT_EQ(PXL_BuildPlayfieldSpans(3), 0);
  }
  EXPECT_EQ(PlayfieldRowFirst, 120);  // the far plane's rows, not clipped
  EXPECT_EQ(PlayfieldRowLast, 120);
}

PlayfieldVertex At(float x, s32 y, float w = 1.0f, float u = 0.0f) {
  PlayfieldVertex p{};
  p.screenX = x, p.screenY = y, p.invZ = w, p.uOverZ = u, p.camZ = 1.0f;
  return p;
}

TEST_F(SkyPlayfieldTest, EdgesAreHalfOpenAndWidenByTheirExactColumn) {
  View(0, 0, 31, 15);
  // From row 2 to row 7: rows 2-6, x 10, 12, .. 18, u 0, 1, .. 4.
  PlayfieldVertex a = At(10.0f, 2, 1.0f, 0.0f), b = At(20.0f, 7, 0.5f, 5.0f);
  PXL_PlayfieldEdgeToSpans(&b, &a);
  for (int y = 0; y < 16; ++y) {
    const bool in = y >= 2 && y <= 6;
    ASSERT_EQ(SpanTable[y].touched, in ? 1 : 0) << y;
    if (!in) continue;
    EXPECT_EQ(SpanTable[y].xl, 10 + 2 * (y - 2));
    EXPECT_EQ(SpanTable[y].xr, SpanTable[y].xl);
    EXPECT_FLOAT_EQ(SpanTable[y].uzl, float(y - 2));
    EXPECT_NEAR(SpanTable[y].wl, 1.0f - 0.1f * (y - 2), 1e-6f);
  }
  // A horizontal edge writes nothing.
  PlayfieldVertex h0 = At(0.0f, 9), h1 = At(30.0f, 9);
  PXL_PlayfieldEdgeToSpans(&h0, &h1);
  EXPECT_EQ(SpanTable[9].touched, 0);

  // Row 2 holds column 10 at both ends. x 9.5 is left of it (column 9); x
  // 10.5 is right of the right end 10 before truncation, so the right end
  // takes its values though its column stays 10; x 10.0 changes nothing.
  PlayfieldVertex l0 = At(9.5f, 2, 1.0f, 7.0f), l1 = At(9.5f, 3, 1.0f, 7.0f);
  PlayfieldVertex r0 = At(10.5f, 2, 1.0f, 8.0f), r1 = At(10.5f, 3, 1.0f, 8.0f);
  PlayfieldVertex e0 = At(10.0f, 2, 1.0f, 9.0f), e1 = At(10.0f, 3, 1.0f, 9.0f);
  PXL_PlayfieldEdgeToSpans(&l0, &l1);
  PXL_PlayfieldEdgeToSpans(&r0, &r1);
  PXL_PlayfieldEdgeToSpans(&e0, &e1);
  EXPECT_EQ(SpanTable[2].xl, 9);
  EXPECT_FLOAT_EQ(SpanTable[2].uzl, 7.0f);
  EXPECT_EQ(SpanTable[2].xr, 10);
  EXPECT_FLOAT_EQ(SpanTable[2].uzr, 8.0f);

  // Above the view top the values are advanced to the top row; below the
  // view bottom nothing is written; interlace leaves the odd rows.
  for (SpanRow& row : SpanTable) row.touched = 0;
  View(0, 4, 31, 5);
  PXL_PlayfieldEdgeToSpans(&a, &b);
  EXPECT_EQ(SpanTable[3].touched, 0);
  EXPECT_EQ(SpanTable[4].xl, 14);
  EXPECT_FLOAT_EQ(SpanTable[4].uzl, 2.0f);
  EXPECT_EQ(SpanTable[5].touched, 1);
  EXPECT_EQ(SpanTable[6].touched, 0);
  for (SpanRow& row : SpanTable) row.touched = 0;
  View(0, 0, 31, 15);
  GameSettings.Interlace = 1;
  PXL_PlayfieldEdgeToSpans(&a, &b);
  for (int y = 2; y <= 6; ++y) EXPECT_EQ(SpanTable[y].touched, y % 2 == 0 ? 1 : 0) << y;
}

TEST_F(SkyPlayfieldTest, PlayfieldStaysInsideAShortView) {
  // The upper view of two stacked ones on a 640 x 480 screen, drawn on a
  // surface that ends 60 rows below it.
  Keep(CourseMap), Keep(PlayfieldTiles);
  std::fill(std::begin(CourseMap), std::end(CourseMap), u8{0});
  std::fill(std::begin(PlayfieldTiles), std::end(PlayfieldTiles), u16{0x1111});
  SkyPlayfieldScreen s(640, 300);
  Lock(s);
  View(0, 0, 639, 239, 320, 120, 512, 256);
  const CameraRecord camera = LevelCamera(10.0f);
  const float quad[4][2] = {{-1000, 2}, {1000, 2}, {1000, 1000}, {-1000, 1000}};
  for (int k = 0; k < 4; ++k) {
    PlayfieldVertex& p = PlayfieldQuad[0][k];
    p.x = quad[k][0], p.z = quad[k][1], p.u = 0.1f, p.v = 0.1f;
    PXL_ProjectPlayfieldVertex(&p, &camera);
  }
  // The rows of the surface below the view hold spans left by someone else.
  for (int y = 240; y < 300; ++y) {
    SpanRow& row = SpanTable[y];
    row.touched = 1, row.xl = 0, row.xr = 639, row.wl = row.wr = 1.0f;
    row.uzl = row.uzr = row.vzl = row.vzr = 0.1f;
  }
  ASSERT_EQ(PXL_BuildPlayfieldSpans(0), 1);
  EXPECT_EQ(PlayfieldRowFirst, 122);
  EXPECT_EQ(PlayfieldRowLast, 239);
  for (int y = 240; y < 300; ++y) ASSERT_TRUE(SpanTable[y].touched == 1 && SpanTable[y].xr == 639) << y;

  PXL_DrawPlayfieldSpans16(PlayfieldRowFirst, PlayfieldRowLast - PlayfieldRowFirst + 1);
  EXPECT_EQ(s.At(320, 200), 0x1111);
  EXPECT_EQ(s.At(320, 239), 0x1111);
  // Asked for every row of the table, the member still draws only the view.
  PXL_DrawPlayfieldSpans16(0, SpanTableRows);
  PXL_DrawPlayfieldSpans15(0, SpanTableRows);
  for (int y = 240; y < 300; ++y) ASSERT_EQ(s.At(320, y), kSkyBackground) << y;
  EXPECT_TRUE(s.SentinelsIntact());
}

TEST_F(SkyPlayfieldTest, SkyPictureEndsJustAboveTheHorizon) {
  // View rows 4-19 of a 24-row screen, columns 3-18. Each screen row shows:
  // above the picture the fill colour, rows r - h .. r - 1 the picture, rows
  // from the horizon on untouched (the emerald course fills them).
  const struct {
    s32 h, r, scroll, course, interlace;
  } cases[] = {
      {8, 1, 0, 1, 0},  {8, 4, 5, 1, 0},   {8, 9, 0, 1, 0},  {8, 14, 48, 1, 0}, {8, 19, 60, 2, 0},
      {8, 25, 0, 1, 0}, {8, 28, 0, 1, 0},  {20, 9, 0, 1, 0}, {20, 22, 0, 3, 0}, {20, 30, 0, 1, 0},
      {20, 40, 0, 1, 0}, {8, 12, 0, 5, 0}, {20, 9, 0, 5, 0}, {8, 14, 0, 1, 1},  {20, 1, 0, 5, 0},
  };
  const int top = 4, bottom = 19, left = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "h " << c.h << " r " << c.r << " course " << c.course);
    SkyPlayfieldScreen s(24, 24);
    Lock(s);
    View(left, top, left + 15, bottom);
    MakeSky(64, c.h);
    Course = c.course;
    GameSettings.Interlace = c.interlace;
    ViewHorizon horizon{c.r, c.scroll};
    PXL_DrawParallax(&horizon);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        u16 want = kSkyBackground;
        const bool inView = y >= top && y <= bottom && x >= left && x <= left + 15;
        if (inView && !(c.interlace && y % 2 == 1)) {
          if (y < c.r - c.h) want = Sky(0, 0);
          else if (y < c.r) want = Sky(y - (c.r - c.h), (c.scroll + x - left) % 64);
          else if (c.course == 5) want = Sky(0, 0);
        }
        ASSERT_EQ(s.At(x, y), want) << x << "," << y;
      }
    }
    EXPECT_TRUE(s.SentinelsIntact());
  }
}

TEST_F(SkyPlayfieldTest, ReflectionMirrorsAndRipplesTheSky) {
  MakeSky(64, 16);
  Weather = 2;  // snow: phase 1234, the water does not move
  const int left = 3;
  auto draw = [&](SkyPlayfieldScreen& s, s32 top, s32 horizonRow) {
    Lock(s);
    View(left, top, left + 15, 15);
    ViewHorizon horizon{horizonRow, 2};
    PXL_DrawParallaxReflection(&horizon);
  };
  SkyPlayfieldScreen a(20, 16);
  draw(a, 0, 0);
  // Row counter from 6, picture row 15 - counter - wobble, shifted by the
  // ripple: row 0 picture row 10 from column 2; row 3 row 1 shifted by -6
  // (column 60); row 6 past the picture (fill); row 7 row 8 shifted by 12.
  const struct {
    int y, picRow, column;
  } rows[] = {{0, 10, 2}, {3, 1, 60}, {6, -1, 0}, {7, 8, 14}};
  for (const auto& r : rows) {
    for (int x = 0; x < 16; ++x) {
      const u16 want = r.picRow < 0 ? Sky(0, 0) : Sky(r.picRow, (r.column + x) % 64);
      ASSERT_EQ(a.At(left + x, r.y), want) << r.y << " " << x;
    }
  }
  EXPECT_TRUE(a.SentinelsIntact());

  // A horizon above the view top starts the view where that reflection
  // would have been.
  SkyPlayfieldScreen b(20, 16);
  draw(b, 5, 0);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(b.Row(y), y < 5 ? SkyPlayfieldScreen(20, 16).Row(y) : a.Row(y)) << y;

  // Frozen in snow; elsewhere the frame counter moves it.
  AnimFrame = 40;
  SkyPlayfieldScreen c(20, 16);
  draw(c, 0, 0);
  EXPECT_EQ(c.mem, a.mem);
  Weather = 0;
  SkyPlayfieldScreen d(20, 16), e(20, 16);
  draw(d, 0, 0);
  AnimFrame = 41;
  draw(e, 0, 0);
  EXPECT_NE(d.mem, e.mem);

  // The darkened picture when there is one; nothing below the view.
  std::vector<u16> dark(64 * 16, 0x0042);
  ParallaxBuffer2 = dark.data();
  ParallaxReflectionReady = 1;
  SkyPlayfieldScreen f(20, 16);
  draw(f, 0, 3);
  EXPECT_EQ(f.At(left, 2), kSkyBackground);
  EXPECT_EQ(f.At(left, 3), 0x0042);
  SkyPlayfieldScreen g(20, 16);
  draw(g, 0, 16);
  EXPECT_EQ(g.mem, SkyPlayfieldScreen(20, 16).mem);
  ParallaxBuffer2 = nullptr;
}

TEST_F(SkyPlayfieldTest, ReflectionPictureIsHalvedAndTinted) {
  // 16 bits: row 0 adds (3, 15, 15), row 1 of a 2-row picture (2, 9, 9);
  // 15 bits row 0 adds (3, 7, 15).
  std::vector<u16> picture = {0x0000, 0xFFFF, 0x0000, 0x0000};
  ParallaxBuffer = picture.data();
  ParallaxWidth = 2, ParallaxHeight = 2, ParallaxBufferSize = 8;
  SBPP = 16;
  PXL_BuildParallaxReflection();
  ASSERT_EQ(ParallaxReflectionReady, 1);
  const u16* out = static_cast<const u16*>(ParallaxBuffer2);
  EXPECT_EQ(out[0], 0x19EF);
  EXPECT_EQ(out[1], 0x7BEF + 0x19EF);
  EXPECT_EQ(out[2], (2 << 11) | (9 << 5) | 9);
  EXPECT_FLOAT_EQ(ParallaxReflectionRows[0], 150.0f / 64.0f);
  EXPECT_FLOAT_EQ(ParallaxReflectionRows[1], 150.0f / 160.0f);
  SBPP = 15;
  PXL_BuildParallaxReflection();
  EXPECT_EQ(static_cast<const u16*>(ParallaxBuffer2)[0], 0x0CEF);

  // 8 bits: red down 64, green down 32, back through the colour map.
  Keep(BasePalette), Keep(InverseColourMap);
  std::vector<u8> map(32768, 1);
  map[(17 << 10) | (0 << 5) | 12] = 77;
  InverseColourMap = map.data();
  BasePalette[5] = PALETTEENTRY{200, 20, 100, 0};
  std::vector<u8> picture8 = {5, 5, 5, 5};
  ParallaxBuffer = picture8.data();
  ParallaxBufferSize = 4;
  SBPP = 8;
  PXL_BuildParallaxReflection();
  ASSERT_EQ(ParallaxReflectionReady, 1);
  EXPECT_EQ(static_cast<const u8*>(ParallaxBuffer2)[3], 77);
}

}  // namespace
}  // namespace tarvex
