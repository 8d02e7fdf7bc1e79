// The credits fonts and the layout of a credits page: each line measured and
// centred, the block of lines and logo centred on the page's point, and the
// glyphs and logos queued for the frame in the active renderer.
#include "assets/level_state.h"
#include "d3d/rects_2d.h"
#include "display/framework.h"
#include "frontend/credits.h"
#include "frontend/credits_cells.h"
#include "softrender/rects_2d.h"

namespace tarvex {

s16 CreditsFont[CreditsFontCount][256][3];
const s32 CreditsLineHeight[CreditsFontCount] = {CreditsCellHeight[0], CreditsCellHeight[1], CreditsCellHeight[2]};
CreditsGlyph CreditsGlyphList[CreditsGlyphMax];
s32 CreditsGlyphCount = 0;

namespace {

void SetCell(s32 font, u8 c, s32 u, s32 v, s32 width) {
  s16* entry = CreditsFont[font][c];
  entry[0] = static_cast<s16>(u);
  entry[1] = static_cast<s16>(v);
  entry[2] = static_cast<s16>(width);
}

// A character's cell in font f, or null where the font lacks it.
const s16* GlyphCell(s32 f, char c) {
  const s16* entry = CreditsFont[f][static_cast<u8>(c)];
  return entry[0] == -1 ? nullptr : entry;
}

// The font a control pair's character begins a line in; -1 for the end of
// the text ("x", the text's end, or a character that names no font).
s32 PairFont(char c) {
  if (c >= '0' && c < '0' + CreditsFontCount) return c - '0';
  return -1;
}

// The queue of one rectangle of CreditsTextPage at twice its texel size.
void QueueCreditsRect(s32 x, s32 y, s32 bucket, s32 u, s32 v, s32 tw, s32 th) {
  if (UsesSoftwareRenderer()) {
    PXL_AddRect2D(x, y, bucket, 2 * tw, 2 * th, CreditsTextPage, u, v, tw, th, 0);
  } else {
    D3D_AddRect2D(x, y, 2000.0f, 2 * tw, 2 * th, CreditsTextPage, u, v, tw, th, 0xFFE0E0E0u);
  }
}

void QueueLogo(s32 kind, s32 x, s32 y) {
  const CreditsLogoCell& cell = CreditsLogoCells[kind];
  QueueCreditsRect(x, y, DepthBand[12] - 1, cell.u, cell.v, cell.width, cell.height);
}

}  // namespace

s32 CreditsLogoBlockHeight(s32 kind) {
  return kind >= 1 && kind <= 3 ? 2 * CreditsLogoCells[kind].height + 32 : 0;
}

void InitCredits() {
  for (auto& font : CreditsFont) {
    for (auto& entry : font) {
      entry[0] = -1;
      entry[1] = 0;
      entry[2] = 0;
    }
  }
  for (int row = 0; row < CreditsRowCount; ++row) {
    const CreditsCellRow& r = CreditsRows[row];
    for (int i = 0; r.chars[i] != '\0'; ++i) {
      SetCell(CreditsRowFont[row], static_cast<u8>(r.chars[i]), r.cells[i][0], r.v, r.cells[i][1]);
    }
  }
  for (s32 f = 0; f < CreditsFontCount; ++f) SetCell(f, ' ', CreditsSpace[f].u, 0, CreditsSpace[f].width);
}

CreditsBlock LayoutCreditsText(const char* text, s32 cx, s32 cy, s32 kind) {
  s32 n = 0, y = 0, height = 0;
  const char* p = text;
  while (*p != '\0' && *p != '@') ++p;
  s32 f = *p == '@' ? PairFont(p[1]) : -1;
  if (f >= 0) p += 2;
  while (f >= 0) {
    // The line runs to the next control pair (or the text's end).
    const char* end = p;
    s32 width = 0;
    for (; *end != '\0' && *end != '@'; ++end) {
      if (const s16* cell = GlyphCell(f, *end)) width += 2 * cell[2];
    }
    s32 x = cx - width / 2;
    bool full = false;
    for (const char* c = p; c != end; ++c) {
      if (n >= CreditsGlyphMax) {
        full = true;
        break;
      }
      const s16* cell = GlyphCell(f, *c);
      if (cell == nullptr) continue;
      CreditsGlyph& g = CreditsGlyphList[n++];
      g.x = static_cast<s16>(x);
      g.y = static_cast<s16>(y);
      g.u = static_cast<u8>(cell[0]);
      g.v = static_cast<u8>(cell[1]);
      g.width = static_cast<u8>(cell[2]);
      g.height = static_cast<u8>(CreditsLineHeight[f]);
      x += 2 * cell[2];
    }
    if (full) break;
    const s32 h = CreditsLineHeight[f];
    const s32 next = *end == '@' ? PairFont(end[1]) : -1;
    if (next < 0) {
      height += 2 * h;
      break;
    }
    height += 2 * h + 6;
    y += 2 * h + 6;
    f = next;
    p = end + 2;
  }
  CreditsGlyphCount = n;

  if (kind >= 1 && kind <= 3) height += CreditsLogoBlockHeight(kind);
  const s32 top = cy - height / 2;
  const s32 textTop = kind >= 1 && kind <= 3 ? top + 2 * CreditsLogoCells[kind].height + 32 : top;
  for (s32 i = 0; i < n; ++i) CreditsGlyphList[i].y = static_cast<s16>(CreditsGlyphList[i].y + textTop);
  return {n, height, top, textTop};
}

void LayoutCreditsPage(s32 page) {
  if (page < 0 || page >= CreditsPageCount) return;
  const s32 cx = CreditsPagePos[page][0];
  const s32 cy = CreditsPagePos[page][1];
  const s32 kind = CreditsLogoKind[page];
  const CreditsBlock block = LayoutCreditsText(CreditsTexts[page], cx, cy, kind);
  for (s32 i = 0; i < block.glyphs; ++i) {
    const CreditsGlyph& g = CreditsGlyphList[i];
    QueueCreditsRect(g.x, g.y, DepthBand[13], g.u, g.v, g.width, g.height);
  }
  if (page == CreditsLastPage) {
    QueueLogo(3, cx - CreditsLogoCells[3].width, 48);
    QueueLogo(1, cx - CreditsLogoCells[1].width, 280);
  }
  if (kind >= 1 && kind <= 3) QueueLogo(kind, cx - CreditsLogoCells[kind].width, block.top);
}

}  // namespace tarvex
