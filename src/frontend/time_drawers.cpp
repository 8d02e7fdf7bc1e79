// The race and lap time drawers of the HUD, the results and the best-times
// screens. Glyphs come from the icon page: large digits in rows at v 136,
// small digits at v 128.
#include <algorithm>

#include "assets/texture_pages.h"
#include "frontend/hud.h"
#include "softrender/rects_2d.h"

namespace tarvex {

namespace {

// Digits and separators on Direct3D lie at depth 10.
constexpr float TimeHudDepth = 10.0f;

// x offsets of the six digits of a large time, and of its two separators.
constexpr s32 LargeDigitX[6] = {0, 16, 40, 56, 80, 96};
constexpr s32 LargeSeparatorX[2] = {34, 74};
// The same of a lap time's small digits.
constexpr s32 SmallDigitX[6] = {0, 12, 28, 40, 56, 68};
constexpr s32 SmallSeparatorX[2] = {24, 52};

// The largest digit whose cell of a glyph set still lies on the 256-texel
// page: the tens of minutes have no modulo, so a time of 100 minutes or
// more shows the cells past the nine, up to the page's edge.
constexpr s32 LastDigitOnPage(s32 firstU, s32 width) { return (256 - width - firstU) / width; }

s32 DigitOfSet(s32 digit, s32 firstU, s32 width) {
  return std::clamp(digit, 0, LastDigitOnPage(firstU, width));
}

// One glyph rectangle: layout position and size, then its texel cell.
struct Glyph {
  s32 x, y, w, h, u, v, tw, th;
};

// The eight glyphs of a large time (the dashes of style 0 take the digits'
// places, 14 units lower).
s32 LargeTimeGlyphs(s32 x, s32 y, s32 ticks, s32 style, Glyph out[8], bool dashed[8]) {
  const TimeDigits digits = SplitTime(ticks);
  const bool alternate = style == TIME_ALTERNATE;
  const s32 digitU = alternate ? 86 : 0;
  const s32 separatorU = alternate ? 166 : 80;
  s32 n = 0;
  for (s32 i = 0; i < 6; ++i) {
    if (style == TIME_DASHES) {
      out[n] = {x + LargeDigitX[i], y + 14, 16, 6, 177, 146, 8, 3};
      dashed[n++] = true;
    } else {
      out[n] = {x + LargeDigitX[i], y, 16, 32, digitU + 8 * DigitOfSet(digits.digit[i], digitU, 8), 136, 8, 16};
      dashed[n++] = false;
    }
  }
  for (s32 i = 0; i < 2; ++i) {
    out[n] = {x + LargeSeparatorX[i], y, 6, 32, separatorU, 136, 3, 16};
    dashed[n++] = false;
  }
  return n;
}

s32 LapTimeGlyphs(s32 x, s32 y, u32 lapTime, Glyph out[8]) {
  const TimeDigits digits = SplitTime(static_cast<s32>(lapTime & 0xFFFFFF));
  const bool record = (lapTime >> 24) != 0;
  const s32 digitU = record ? 64 : 0;
  const s32 separatorU = record ? 124 : 60;
  s32 n = 0;
  for (s32 i = 0; i < 6; ++i) {
    out[n++] = {x + SmallDigitX[i], y, 12, 16, digitU + 6 * DigitOfSet(digits.digit[i], digitU, 6), 128, 6, 8};
  }
  for (s32 i = 0; i < 2; ++i) out[n++] = {x + SmallSeparatorX[i], y, 4, 16, separatorU, 128, 2, 8};
  return n;
}

void BlitGlyph(const Glyph& g) { HudBlit(g.x, g.y, g.w, g.h, TPSLOT_ICONS, g.u, g.v, g.tw, g.th); }

void AddD3DGlyph(const Glyph& g, float depth) {
  HudQueue(g.x, g.y, depth, g.w, g.h, TPSLOT_ICONS, g.u, g.v, g.tw, g.th);
}

}  // namespace

TimeDigits SplitTime(s32 ticks) {
  const s32 minutes = ticks / 60 / 60;
  const s32 seconds = ticks / 60 % 60;
  const s32 hundredths = ticks % 60 * 100 / 60;
  TimeDigits d{{minutes / 10, minutes % 10, seconds / 10, seconds % 10, hundredths / 10,
                hundredths % 10}};
  // A negative time (from a save file) draws zeros.
  for (s32& digit : d.digit) digit = std::max(digit, 0);
  return d;
}

void D3D_DrawRaceTime(s32 x, s32 y, float depth, s32 ticks, s32 style) {
  Glyph glyphs[8];
  bool dashed[8];
  const s32 n = LargeTimeGlyphs(x, y, ticks, style, glyphs, dashed);
  for (s32 i = 0; i < n; ++i) AddD3DGlyph(glyphs[i], dashed[i] ? depth : TimeHudDepth);
}

void PXL_DrawRaceTime(s32 x, s32 y, s32 ticks, s32 style) {
  Glyph glyphs[8];
  bool dashed[8];
  const s32 n = LargeTimeGlyphs(x, y, ticks, style, glyphs, dashed);
  for (s32 i = 0; i < n; ++i) BlitGlyph(glyphs[i]);
}

void PXL_DrawMenuTime(s32 x, s32 y, s32 bucket, s32 ticks, s32 style) {
  Glyph glyphs[8];
  bool dashed[8];
  const s32 n = LargeTimeGlyphs(x, y, ticks, style, glyphs, dashed);
  for (s32 i = 0; i < n; ++i) {
    const Glyph& g = glyphs[i];
    PXL_AddRect2D(g.x, g.y, bucket, g.w, g.h, TPageRole[TPSLOT_ICONS], g.u, g.v, g.tw, g.th, 0);
  }
}

void D3D_DrawLapTime(s32 x, s32 y, u32 lapTime) {
  Glyph glyphs[8];
  const s32 n = LapTimeGlyphs(x, y, lapTime, glyphs);
  for (s32 i = 0; i < n; ++i) AddD3DGlyph(glyphs[i], TimeHudDepth);
}

void PXL_DrawLapTime(s32 x, s32 y, u32 lapTime) {
  Glyph glyphs[8];
  const s32 n = LapTimeGlyphs(x, y, lapTime, glyphs);
  for (s32 i = 0; i < n; ++i) BlitGlyph(glyphs[i]);
}

}  // namespace tarvex
