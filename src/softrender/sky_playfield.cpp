#include "softrender/sky_playfield.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/level_state.h"
#include "raster/sky_reflection.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "display/screen_mode.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "raster/members8.h"
#include "raster/spans.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/frame.h"

namespace tarvex {

s32 PlayfieldRowFirst = 0;
s32 PlayfieldRowLast = 0;

namespace {

bool SkipRow(s64 row) { return GameSettings.Interlace != 0 && (row & 1) != 0; }

// The sky picture the members may read: null when there is none of the size
// ParallaxWidth x ParallaxHeight in pixels of the member's depth.
template <class Pixel>
const Pixel* SkyPicture(const void* buffer) {
  if (buffer == nullptr || ParallaxWidth <= 0 || ParallaxHeight <= 0) return nullptr;
  const s64 bytes = s64(ParallaxWidth) * ParallaxHeight * s64(sizeof(Pixel));
  if (bytes > ParallaxBufferSize) return nullptr;
  return static_cast<const Pixel*>(buffer);
}

// Brings a picture column into 0 .. ParallaxWidth - 1.
s32 WrapColumn(s64 column) {
  const s64 w = ParallaxWidth;
  if (column < 0) column += w;
  else if (column >= w) column -= w;
  if (column < 0 || column >= w) column = ((column % w) + w) % w;
  return static_cast<s32>(column);
}

// One view row from picture row `row`, starting at picture column `column`
// and wrapping to column 0 at the picture's right edge.
template <class Pixel>
void CopySkyRow(Pixel* out, const Pixel* picture, s32 row, s32 column) {
  const Pixel* line = picture + s64(row) * ParallaxWidth;
  s32 left = ViewWidth;
  while (left > 0) {
    const s32 piece = std::min(left, ParallaxWidth - column);
    std::memcpy(out, line + column, static_cast<std::size_t>(piece) * sizeof(Pixel));
    out += piece;
    left -= piece;
    column = 0;
  }
}

// The first pixel of the current view on screen row y.
template <class Pixel>
Pixel* ViewRow(s64 y) {
  return static_cast<Pixel*>(SurfacePtr) + y * TWIDTH + ViewClipLeft;
}

// A filled row: the whole view row at 15 and 16 bits; at 8 bits its first
// 4 x (ViewWidth / 4) pixels (the fill is done four at a time).
void FillRow(s64 y, u16 colour) { std::fill_n(ViewRow<u16>(y), ViewWidth, colour); }
void FillRow(s64 y, u8 colour) { std::memset(ViewRow<u8>(y), colour, static_cast<std::size_t>(ViewWidth / 4 * 4)); }

bool CanDrawSky() { return SurfacePtr != nullptr && ViewWidth > 0 && ViewHeight > 0; }

}  // namespace

void PXL_ClipEdgeNearZ(const PlayfieldVertex* behind, const PlayfieldVertex* front,
                       PlayfieldVertex* out) {
  const PlayfieldVertex& a = *behind;
  const PlayfieldVertex& b = *front;
  const float t = (1.0f - a.camZ) / (b.camZ - a.camZ);
  const float x = a.camX + t * (b.camX - a.camX);
  const float y = a.camY + t * (b.camY - a.camY);
  out->camX = x;
  out->camY = y;
  out->camZ = 1.0f;
  out->invZ = 1.0f;
  out->u = a.u + t * (b.u - a.u);
  out->v = a.v + t * (b.v - a.v);
  out->uOverZ = out->u;
  out->vOverZ = out->v;
  out->screenX = static_cast<float>(ViewScaleX) * x + static_cast<float>(ViewCentreX);
  out->screenY = TruncateToScreen(static_cast<float>(ViewCentreY) - static_cast<float>(ViewScaleY) * y);
}

s32 PXL_PlayfieldSpanRange(const PlayfieldVertex* p0, const PlayfieldVertex* p1,
                           const PlayfieldVertex* p2, const PlayfieldVertex* p3,
                           const PlayfieldVertex* clipA, const PlayfieldVertex* clipB) {
  s32 top = 9999, bottom = -9999;
  for (const PlayfieldVertex* p : {p0, p1, p2, p3, clipA, clipB}) {
    if (p == nullptr || !(p->camZ >= 1.0f)) continue;
    top = std::min(top, p->screenY);
    bottom = std::max(bottom, p->screenY);
  }
  if (top > ViewClipBottom || bottom < ViewClipTop) {
    PlayfieldRowFirst = top;
    PlayfieldRowLast = bottom;
    return 0;
  }
  // The span table has a row for every screen row of every display mode;
  // the view never reaches past it.
  top = std::max(top, ViewClipTop);
  bottom = std::min({bottom, ViewClipBottom, SpanTableRows - 1});
  for (s32 y = std::max(top, 0); y <= bottom; ++y) SpanTable[y].touched = 0;
  PlayfieldRowFirst = top;
  PlayfieldRowLast = bottom;
  return 1;
}

void PXL_PlayfieldEdgeToSpans(const PlayfieldVertex* a, const PlayfieldVertex* b) {
  if (a->screenY == b->screenY) return;
  const PlayfieldVertex& upper = a->screenY < b->screenY ? *a : *b;
  const PlayfieldVertex& lower = a->screenY < b->screenY ? *b : *a;
  const s64 y0 = upper.screenY, y1 = lower.screenY;
  if (y1 < ViewClipTop || y0 > ViewClipBottom) return;

  const float rows = static_cast<float>(y1 - y0);
  const float dx = (lower.screenX - upper.screenX) / rows;
  const float dw = (lower.invZ - upper.invZ) / rows;
  const float du = (lower.uOverZ - upper.uOverZ) / rows;
  const float dv = (lower.vOverZ - upper.vOverZ) / rows;
  float x = upper.screenX, w = upper.invZ, u = upper.uOverZ, v = upper.vOverZ;
  s64 y = y0;
  if (y < ViewClipTop) {
    const float k = static_cast<float>(ViewClipTop - y);
    x += k * dx;
    w += k * dw;
    u += k * du;
    v += k * dv;
    y = ViewClipTop;
  }
  const s64 last = std::min<s64>({y1 - 1, ViewClipBottom, SpanTableRows - 1});
  for (; y <= last; ++y, x += dx, w += dw, u += du, v += dv) {
    if (y < 0 || SkipRow(y)) continue;
    SpanRow& row = SpanTable[y];
    const s32 xi = TruncateToScreen(x);
    if (row.touched == 0) {
      row.touched = 1;
      row.xl = row.xr = xi;
      row.uzl = row.uzr = u;
      row.vzl = row.vzr = v;
      row.wl = row.wr = w;
    } else if (static_cast<float>(row.xl) > x) {
      row.xl = xi;
      row.uzl = u;
      row.vzl = v;
      row.wl = w;
    } else if (x > static_cast<float>(row.xr)) {
      row.xr = xi;
      row.uzr = u;
      row.vzr = v;
      row.wr = w;
    }
  }
}

s32 PXL_BuildPlayfieldSpans(s32 view) {
  PlayfieldVertex* const p = PlayfieldQuad[view];
  bool hidden[4];
  int hiddenCount = 0;
  for (int i = 0; i < 4; ++i) {
    hidden[i] = !(p[i].camZ >= 1.0f);
    hiddenCount += hidden[i] ? 1 : 0;
  }
  if (hiddenCount == 4) return 0;
  if (hiddenCount == 0) {
    if (PXL_PlayfieldSpanRange(&p[0], &p[1], &p[2], &p[3], nullptr, nullptr) == 0) return 0;
    for (int i = 0; i < 4; ++i) PXL_PlayfieldEdgeToSpans(&p[i], &p[(i + 1) & 3]);
    return 1;
  }

  // The hidden corners form one run around the quad: `leave` is the first
  // visible corner after it and `enter` the last visible corner before it.
  int leave = -1, enter = -1, runs = 0;
  for (int i = 0; i < 4; ++i) {
    if (!hidden[i] && hidden[(i + 3) & 3]) leave = i, ++runs;
    if (!hidden[i] && hidden[(i + 1) & 3]) enter = i;
  }
  // Only a quad whose corners all lie at depth 1 within rounding could split
  // its hidden corners in two; it covers no rows worth drawing.
  if (runs != 1) return 0;
  PlayfieldVertex leaving, entering;
  PXL_ClipEdgeNearZ(&p[(leave + 3) & 3], &p[leave], &leaving);
  PXL_ClipEdgeNearZ(&p[(enter + 1) & 3], &p[enter], &entering);
  if (PXL_PlayfieldSpanRange(&p[0], &p[1], &p[2], &p[3], &leaving, &entering) == 0) return 0;
  // From the new point on the edge leaving the hidden run, through the
  // visible corners, to the new point on the edge entering it; the edge
  // between the two new points lies on the near plane and is not walked.
  PXL_PlayfieldEdgeToSpans(&leaving, &p[leave]);
  for (int i = leave; i != enter; i = (i + 1) & 3) PXL_PlayfieldEdgeToSpans(&p[i], &p[(i + 1) & 3]);
  PXL_PlayfieldEdgeToSpans(&p[enter], &entering);
  return 1;
}

namespace {

// The sky picture above the horizon, filled above it with its top-left
// pixel (and below it on the emerald course).
template <class Pixel>
void DrawParallaxOf(const ViewHorizon* horizon) {
  const Pixel* const picture = SkyPicture<Pixel>(ParallaxBuffer);
  if (picture == nullptr || !CanDrawSky()) return;
  const Pixel fill = picture[0];
  const s32 column = WrapColumn(horizon->scrollColumn);

  const s64 top = ViewClipTop, bottom = ViewClipBottom;
  const s64 r = horizon->horizonRow, h = ParallaxHeight, H = ViewHeight;
  s64 fillRows = 0, imageRows = 0, belowRows = 0, imageFirst = 0;
  if (r <= top) {
    belowRows = H;
  } else if (r - h > bottom) {
    fillRows = H;
  } else {
    fillRows = (r - h) - top;
    imageRows = H - fillRows;
    belowRows = H - (r - top);
    const bool startsAbove = r - h < top;
    if (h < H) {
      if (startsAbove) {
        fillRows = 0;
        imageFirst = top - (r - h);
        imageRows = r - top;
      } else if (r > bottom) {
        belowRows = 0;
      } else {
        imageRows = h;
      }
    } else if (startsAbove) {
      fillRows = 0;
      imageFirst = top - (r - h);
      imageRows = r - top;
      if (r > bottom) {
        belowRows = 0;
        imageRows = H;
      }
    } else {
      belowRows = 0;
    }
  }

  s64 y = top;
  for (s64 i = 0; i < fillRows; ++i, ++y) {
    if (!SkipRow(y)) FillRow(y, fill);
  }
  for (s64 i = 0; i < imageRows; ++i, ++y) {
    if (!SkipRow(y)) CopySkyRow(ViewRow<Pixel>(y), picture, static_cast<s32>(imageFirst + i), column);
  }
  if (Course == COURSE_EMERALD) {
    for (s64 i = 0; i < belowRows; ++i, ++y) {
      if (!SkipRow(y)) FillRow(y, fill);
    }
  }
}

// The rippling mirror image of the sky (or of its darkened copy) below the
// horizon.
template <class Pixel>
void DrawParallaxReflectionOf(const ViewHorizon* horizon) {
  if (horizon->horizonRow > ViewClipBottom) return;
  const Pixel* const picture = SkyPicture<Pixel>(ParallaxReflectionReady == 1 ? ParallaxBuffer2 : ParallaxBuffer);
  if (picture == nullptr || !CanDrawSky()) return;
  const Pixel fill = picture[0];
  const s32 c = ParallaxHeight;
  const s32 phase = Weather == 2 ? 1234 : (127 - (AnimFrame & 127)) * 32;
  const s64 amplitudeStep = 2048 / c, phaseStep = 8192 / c;

  s64 y = horizon->horizonRow, amplitude = 0, counter = 0, o = phase;
  if (y < ViewClipTop) {
    const s64 k = ViewClipTop - y;
    amplitude = k * amplitudeStep;
    counter = k;
    o = phase + k * phaseStep;
    y = ViewClipTop;
  }
  o &= 0xFFF;
  counter += 6;
  for (; y <= ViewClipBottom; ++y) {
    if (!SkipRow(y)) {
      s64 a = counter + (SinTable[(3 * o + 345) & 0xFFF] >> 11);
      if (a < 0) a = 0;
      if (a >= c) {
        FillRow(y, fill);
      } else {
        const s64 shift = ((SinTable[o] >> 10) * (amplitude >> 6)) >> 4;
        CopySkyRow(ViewRow<Pixel>(y), picture, static_cast<s32>(c - 1 - a), WrapColumn(horizon->scrollColumn + shift));
      }
    }
    amplitude += amplitudeStep;
    counter += 1;
    o = (o + phaseStep) & 0xFFF;
  }
}

}  // namespace

void PXL_DrawParallax(ViewHorizon* horizon) { DrawParallaxOf<u16>(horizon); }
void PXL_DrawParallaxReflection(ViewHorizon* horizon) { DrawParallaxReflectionOf<u16>(horizon); }
void PXL_DrawParallax8(ViewHorizon* horizon) { DrawParallaxOf<u8>(horizon); }
void PXL_DrawParallaxReflection8(ViewHorizon* horizon) { DrawParallaxReflectionOf<u8>(horizon); }

}  // namespace tarvex
