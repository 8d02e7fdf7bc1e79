// The sky, the sea and the playfield of a Direct3D race view. The sky and
// its reflection are screen-space quads at a fixed far depth: the sky
// picture (1664 x 128 texels in seven strips of 256 columns, the last of
// 128) stands on the horizon row, and the sea below it shows the picture
// upside down on a grid whose corners ripple. The playfield is a true
// perspective floor of the course map's tiles at world height 0.
#include "d3d/backdrops.h"

#include <algorithm>
#include <array>
#include <bit>

#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/quad_append.h"
#include "d3d/screen_sprite.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "scene/sky_playfield.h"
#include "base/loop_state.h"
#include "base/tables.h"

namespace tarvex {

s32 RipplePhases[RipplePhaseCount] = {75, 938, 2023, 1110, 3579};

namespace {

using d3d_quads::AppendQuad;
using d3d_quads::BucketPage;

// The depth of the sky strips and of both fillers, and that of the sea's
// grid, just in front of it: both behind everything the scene draws.
const float kSkyZ = std::bit_cast<float>(0x3F7FFF58u);
const float kSkyRhw = std::bit_cast<float>(0x38D1B7A1u);
const float kSeaZ = std::bit_cast<float>(0x3F7FFEB0u);
const float kSeaRhw = std::bit_cast<float>(0x38D1B82Au);

constexpr D3DCOLOR kSkyColour = 0xFFE0E0E0u;

// The sea's colour by grid row, from the horizon (0) to the last row (8).
constexpr D3DCOLOR SeaRowColour(int row) { return 0xFF3F5F7Fu + static_cast<u32>(row) * 0x00101010u; }

constexpr s32 kSkyColumns = 1664;
constexpr int kSkyStrips = 7;
constexpr int kLastStrip = kSkyStrips - 1;

// Where one strip of the sky picture lies: on the four sky pages (half a
// page each, the last strip a quarter), and on the one half-size page (a
// band of a quarter page's height holding two strips, the last strip alone
// in the bottom band).
struct SkyStrip {
  s32 pageOffset;
  float u0, u1, vStart;
  float lowU0, lowU1, lowBand;
};
constexpr SkyStrip kStrips[kSkyStrips] = {
    {0, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f},   {0, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.0f},
    {1, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.25f},  {1, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.25f},
    {2, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f},   {2, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f},
    {3, 0.0f, 0.5f, 0.0f, 0.0f, 0.25f, 0.75f},
};

// The tile numbers of each course's map that are never drawn (water, or
// cells the picture has no tile for), as inclusive ranges.
struct TileRange {
  s32 course, first, last;
};
constexpr TileRange kHiddenTiles[] = {
    {1, 39, 39}, {1, 52, 54},   {1, 90, 119},  {2, 0, 0},     {2, 4, 7},   {2, 77, 78},
    {2, 86, 86}, {2, 88, 88},   {2, 118, 119}, {3, 22, 25},   {3, 110, 119}, {4, 2, 5},
    {4, 91, 119},
};
constexpr int kTileNumbers = 120;
constexpr int kTileCourses = 4;

// 1 when tiles of that number are drawn: one row of 120 bytes for each of
// courses 1-4, end to end. A map tile numbered past its course's row reads
// on into the next course's row, as a flat table does; only an entry past
// the whole table counts as not drawn.
constexpr auto kTileVisible = [] {
  std::array<u8, kTileCourses * kTileNumbers> table{};
  table.fill(1);
  for (const TileRange& r : kHiddenTiles) {
    for (s32 t = r.first; t <= r.last; ++t) table[(r.course - 1) * kTileNumbers + t] = 0;
  }
  return table;
}();
bool TileVisible(s32 course, s32 tile) {
  const s32 entry = (course - 1) * kTileNumbers + tile;
  return entry >= 0 && entry < static_cast<s32>(kTileVisible.size()) && kTileVisible[entry] != 0;
}

using d3d_quads::PageReady;

s32 SkyPage() { return TPageRole[TPSLOT_PARALLAX]; }

D3DTLVERTEX Corner(float x, float y, float tu, float tv, float sz, float rhw, D3DCOLOR colour) {
  return d3d_quads::ScreenCorner(x, y, sz, rhw, colour, tu, tv);
}

// A quad from `top` to `bottom` over the whole view and a pixel past each
// side, sampling only the first texel of the sky page.
void AppendFiller(float top, float bottom, D3DCOLOR colour) {
  const float left = static_cast<float>(ViewClipLeft - 1), right = static_cast<float>(ViewClipRight + 1);
  constexpr float e = 0.001f;
  const D3DTLVERTEX q[4] = {Corner(left, top, 0.0f, 0.0f, kSkyZ, kSkyRhw, colour),
                            Corner(right, top, e, 0.0f, kSkyZ, kSkyRhw, colour),
                            Corner(right, bottom, e, e, kSkyZ, kSkyRhw, colour),
                            Corner(left, bottom, 0.0f, e, kSkyZ, kSkyRhw, colour)};
  AppendQuad(SkyPage(), q);
}

// The horizon and the sky strip under the view's left edge, and where that
// strip starts on the screen. The scroll column is brought into the
// picture's width so that it always names one of the seven strips.
struct SkyPlacement {
  float horizon;
  float firstX;
  int firstStrip;
};
SkyPlacement PlaceSky(const ViewHorizon& horizon) {
  s32 s = horizon.scrollColumn % kSkyColumns;
  if (s < 0) s += kSkyColumns;
  const float x = static_cast<float>(ViewClipLeft) -
                  static_cast<float>(ViewScaleX) * static_cast<float>(s & 255) / 256.0f;
  return {static_cast<float>(horizon.horizonRow), x, s / 256};
}

float StripWidth(int k) {
  const float w = static_cast<float>(ViewScaleX);
  return k == kLastStrip ? w / 2.0f : w;
}

// Both sky variants: the filler above the picture, then the strips from the
// four pages or from the half-size bands of the one page. A page that is not
// ready leaves a gap of its strip's width.
void DrawSky(const ViewHorizon& horizon, bool onePage) {
  // A view without width would never reach its right edge.
  if (ViewScaleX <= 0) return;
  const SkyPlacement sky = PlaceSky(horizon);
  const float stripH = static_cast<float>(ViewScaleY) * 128.0f / 256.0f;
  const float top = sky.horizon - stripH;
  if (static_cast<float>(ViewClipTop) <= top && PageReady(SkyPage())) {
    AppendFiller(static_cast<float>(ViewClipTop - 1), sky.horizon, kSkyColour);
  }
  if (static_cast<float>(ViewClipBottom) < top) return;
  if (onePage && !PageReady(SkyPage())) return;
  // The texels of a strip: half a page high on the four pages, a quarter on
  // the one page, each edge kept inside its texel row.
  const float height = onePage ? 0.25f : 0.5f;
  float x = sky.firstX;
  int k = sky.firstStrip;
  do {
    const SkyStrip& strip = kStrips[k];
    const float w = StripWidth(k);
    const s32 page = onePage ? SkyPage() : SkyPage() + strip.pageOffset;
    if (PageReady(page)) {
      const float u0 = onePage ? strip.lowU0 : strip.u0, u1 = onePage ? strip.lowU1 : strip.u1;
      const float vTop = (onePage ? strip.lowBand : strip.vStart) + 1.0f / 256.0f;
      const float vBottom = (onePage ? strip.lowBand : strip.vStart) + height - 1.0f / 256.0f;
      const D3DTLVERTEX q[4] = {Corner(x, sky.horizon, u0, vBottom, kSkyZ, kSkyRhw, kSkyColour),
                                Corner(x, top, u0, vTop, kSkyZ, kSkyRhw, kSkyColour),
                                Corner(x + w, top, u1, vTop, kSkyZ, kSkyRhw, kSkyColour),
                                Corner(x + w, sky.horizon, u1, vBottom, kSkyZ, kSkyRhw, kSkyColour)};
      AppendQuad(page, q);
    }
    x += w;
    k = (k + 1) % kSkyStrips;
  } while (x <= static_cast<float>(ViewClipRight));
}

// The ripple of the sea: offsets of the grid's corners by grid row 0-8
// (row 0, at the horizon, stays put) and by column, repeating every four
// columns. They grow toward the viewer.
struct RippleGrid {
  float dx[9][4];
  float dy[9][4];
};

// Moves the ripple one step, unless paused or frozen by the snow.
void AdvanceRipple() {
  if (Paused != 0 || Weather == 2) return;
  constexpr s32 kStep[RipplePhaseCount] = {19, -34, 25, -42, 27};
  for (int i = 0; i < RipplePhaseCount; ++i) RipplePhases[i] = (RipplePhases[i] + kStep[i]) & 4095;
}

RippleGrid ComputeRipple() {
  // The ripple's size follows the view's: its height with two views side by
  // side, else its width.
  const float s = ViewCount == 2 && SplitSideBySide == 1 ? static_cast<float>(GameViewHeight) * (1.0f / 480.0f)
                                                         : static_cast<float>(ViewWidth) * (1.0f / 640.0f);
  RippleGrid g = {};
  s32 q0 = RipplePhases[0], q1 = RipplePhases[1], q2 = RipplePhases[2], q3 = RipplePhases[3],
      q4 = RipplePhases[4];
  float f = 0.2f;
  for (int r = 1; r <= 8; ++r) {
    for (int j = 0; j < 4; ++j) {
      q2 = (q2 + 1421) & 4095;
      q0 = (q0 + 400) & 4095;
      q1 = (q1 - 901) & 4095;
      const s32 a = SinTable[(4 * q0 + 2 * q1 + 3 * q2) & 4095] / 2048;
      q3 = (q3 - 75) & 4095;
      q4 = (q4 + 490) & 4095;
      const s32 b = SinTable[(q3 + 4 * q4) & 4095] / 2048;
      g.dx[r][j] = static_cast<float>(a) * s * f;
      g.dy[r][j] = static_cast<float>(b) * s * f;
    }
    f = f + 0.1f;
  }
  return g;
}

// The texture of one grid cell: its page and texel rectangle (top at the
// cell's upper edge, nearer the horizon). False skips the cell.
using CellTexture = bool (*)(int strip, int row, int column, s32& page, float& u0, float& u1, float& vTop,
                             float& vBottom);

bool FourPageCell(int k, int r, int c, s32& page, float& u0, float& u1, float& vTop, float& vBottom) {
  page = SkyPage() + kStrips[k].pageOffset;
  if (!PageReady(page)) return false;
  u0 = static_cast<float>(c) / 8.0f;
  u1 = u0 + 1.0f / 8.0f;
  const float v = static_cast<float>(8 - r) / 16.0f + kStrips[k].vStart;
  vTop = r == 0 ? v - 1.0f / 256.0f : v;
  vBottom = v - 1.0f / 16.0f;
  if (r == 7) vBottom += 1.0f / 256.0f;
  return true;
}

bool OnePageCell(int k, int r, int c, s32& page, float& u0, float& u1, float& vTop, float& vBottom) {
  page = SkyPage();
  u0 = kStrips[k].lowU0 + static_cast<float>(c) / 16.0f;
  u1 = u0 + 1.0f / 16.0f;
  const float v = kStrips[k].lowBand + static_cast<float>(8 - r) / 32.0f;
  vTop = r == 0 ? v - 1.0f / 256.0f : v;
  vBottom = v - 1.0f / 32.0f;
  if (r == 7) vBottom += 1.0f / 256.0f;
  return true;
}

void DrawSea(const ViewHorizon& horizon, CellTexture texture) {
  AdvanceRipple();
  const RippleGrid g = ComputeRipple();
  if (ViewScaleX <= 0) return;
  const SkyPlacement sky = PlaceSky(horizon);
  if (static_cast<float>(ViewClipBottom) < sky.horizon) return;
  const float rowH = static_cast<float>(ViewScaleY) / 16.0f;
  const float colW = static_cast<float>(ViewScaleX) / 8.0f;
  const float clipLeft = static_cast<float>(ViewClipLeft), clipRight = static_cast<float>(ViewClipRight);
  float stripX = sky.firstX;
  int k = sky.firstStrip;
  do {
    const int columns = k == kLastStrip ? 4 : 8;
    for (int r = 0; r < 8; ++r) {
      const float y0 = sky.horizon + static_cast<float>(r) * rowH;
      const float y1 = y0 + rowH;
      for (int c = 0; c < columns; ++c) {
        const float xl = stripX + static_cast<float>(c) * colW;
        const float xr = xl + colW;
        const int j = c & 3, j1 = (c + 1) & 3;
        const float tlX = xl + g.dx[r][j], tlY = y0 + g.dy[r][j];
        const float trX = xr + g.dx[r][j1], trY = y0 + g.dy[r][j1];
        const float brX = xr + g.dx[r + 1][j1], brY = y1 + g.dy[r + 1][j1];
        const float blX = xl + g.dx[r + 1][j], blY = y1 + g.dy[r + 1][j];
        if (tlX > clipRight && blX > clipRight) continue;
        if (trX < clipLeft && brX < clipLeft) continue;
        s32 page = 0;
        float u0 = 0, u1 = 0, vTop = 0, vBottom = 0;
        if (!texture(k, r, c, page, u0, u1, vTop, vBottom)) continue;
        const D3DCOLOR upper = SeaRowColour(r), lower = SeaRowColour(r + 1);
        const D3DTLVERTEX q[4] = {Corner(tlX, tlY, u0, vTop, kSeaZ, kSeaRhw, upper),
                                  Corner(trX, trY, u1, vTop, kSeaZ, kSeaRhw, upper),
                                  Corner(brX, brY, u1, vBottom, kSeaZ, kSeaRhw, lower),
                                  Corner(blX, blY, u0, vBottom, kSeaZ, kSeaRhw, lower)};
        AppendQuad(page, q);
      }
    }
    stripX += StripWidth(k);
    k = (k + 1) % kSkyStrips;
  } while (stripX - colW / 2.0f <= clipRight);

  // Below the ripples the sea keeps the last row's colour down to the view's
  // bottom.
  const float yb = sky.horizon + 8.0f * rowH + std::min({g.dy[8][0], g.dy[8][1], g.dy[8][2], g.dy[8][3]});
  if (static_cast<float>(ViewClipBottom) >= yb && PageReady(SkyPage())) {
    AppendFiller(yb, static_cast<float>(ViewClipBottom + 1), SeaRowColour(8));
  }
}

}  // namespace

void D3D_DrawParallax(ViewHorizon* horizon) {
  if (ViewClipTop > horizon->horizonRow) return;
  if (PCVRAM == 4) {
    D3D_DrawParallaxLowVram(horizon);
    return;
  }
  DrawSky(*horizon, false);
}

void D3D_DrawParallaxLowVram(ViewHorizon* horizon) {
  if (ViewClipTop > horizon->horizonRow) return;
  DrawSky(*horizon, true);
}

void D3D_DrawParallaxReflection(ViewHorizon* horizon) {
  if (PCVRAM == 4) {
    D3D_DrawParallaxReflectionLowVram(horizon);
    return;
  }
  DrawSea(*horizon, FourPageCell);
}

void D3D_DrawParallaxReflectionLowVram(ViewHorizon* horizon) {
  if (!PageReady(SkyPage())) return;
  DrawSea(*horizon, OnePageCell);
}

void D3D_DrawPlayfield(PlayfieldVertex* corner0, PlayfieldVertex* corner2, CameraRecord* camera) {
  if (Course < COURSE_ISLAND || Course > COURSE_RUIN) return;
  // The floor's light, brightened by a lightning flash.
  constexpr s32 kFloor = 208 << 13;

  const float x0 = corner0->x, z0 = corner0->z;
  const float stepX = (corner2->x - x0) * (1.0f / 128.0f);
  const float stepZ = (corner2->z - z0) * (1.0f / 128.0f);
  const float(&m)[4][4] = camera->matrixF;
  const float cx = CameraPosF[0], cy = CameraPosF[1], cz = CameraPosF[2];
  const float dy = -cy;
  // What the plane's height adds to each camera axis.
  const float yx = dy * m[1][0], yy = dy * m[1][1], yz = dy * m[1][2];
  const float far = FarClipZf;
  const float scaleX = static_cast<float>(ViewScaleX), scaleY = static_cast<float>(ViewScaleY);
  const float centreX = static_cast<float>(ViewCentreX), centreY = static_cast<float>(ViewCentreY);
  const float clipL = static_cast<float>(ViewClipLeft), clipR = static_cast<float>(ViewClipRight);
  const float clipT = static_cast<float>(ViewClipTop), clipB = static_cast<float>(ViewClipBottom);
  const s32 firstPage = TPageRole[TPSLOT_PLAYFIELD];

  float zr = z0;
  for (int r = 0; r < 128; ++r, zr += stepZ) {
    const float dzTop = zr - cz, dzBottom = zr + stepZ - cz;
    float dx = x0 - cx;
    for (int c = 0; c < 128; ++c, dx += stepX) {
      const u8 t = CourseMap[r * 256 + c];
      // A tile number past the tile table has no texels to draw.
      if (t >= TileUVCount || !TileVisible(Course, t)) continue;
      const float cdx[4] = {dx, dx + stepX, dx + stepX, dx};
      const float cdz[4] = {dzTop, dzTop, dzBottom, dzBottom};
      float z[4];
      bool inDepth = true;
      for (int k = 0; k < 4 && inDepth; ++k) {
        z[k] = cdx[k] * m[0][2] + yz + cdz[k] * m[2][2];
        inDepth = z[k] >= 1.0f && z[k] <= far;
      }
      // Cells crossing the near or the far plane are dropped whole.
      if (!inDepth) continue;
      float sx[4], sy[4];
      for (int k = 0; k < 4; ++k) {
        sx[k] = centreX + (cdx[k] * m[0][0] + yx + cdz[k] * m[2][0]) * scaleX / z[k];
        sy[k] = centreY - (cdx[k] * m[0][1] + yy + cdz[k] * m[2][1]) * scaleY / z[k];
      }
      auto all = [](const float (&v)[4], auto test) { return test(v[0]) && test(v[1]) && test(v[2]) && test(v[3]); };
      if (all(sx, [&](float v) { return v < clipL; }) || all(sx, [&](float v) { return v > clipR; }) ||
          all(sy, [&](float v) { return v < clipT; }) || all(sy, [&](float v) { return v > clipB; })) {
        continue;
      }
      const s32 page = firstPage + (t >> 6);
      if (!PageReady(page)) continue;
      const float* uv = TileUVs[t];
      D3DTLVERTEX q[4];
      for (int k = 0; k < 4; ++k) {
        // The floor is drawn 64 units deeper than it lies, behind whatever
        // stands on it.
        const float pushed = z[k] + 64.0f;
        const float sz = pushed / (far + 64.0f);
        const D3DCOLOR colour = D3D_PackColour(kFloor, kFloor, kFloor, D3D_DepthFadeAlpha(sz, 255));
        q[k] = Corner(sx[k], sy[k], uv[2 * k], uv[2 * k + 1], sz, 1.0f / pushed, colour);
      }
      AppendQuad(page, q);
    }
  }
}

}  // namespace tarvex
