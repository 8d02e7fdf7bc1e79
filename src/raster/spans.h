// The span table: one row record per screen row, filled by an edge walk (or
// by the playfield set-up) and drawn left to right by the span fills.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One screen row's span. Polygon rows hold 22.10 ends (pixel column = xl >> 10,
// the half-pixel bias included) with 16.16 texel coordinates and light at
// both ends. Playfield rows hold whole pixel columns in xl and xr and, at
// both ends, u/z and v/z in the float fields uzl, vzl, uzr, vzr (sharing the
// words of ul, vl, ur, vr) and 1/z in wl and wr.
struct SpanRow {
  s32 touched;  // 0 while no edge has reached the row
  s32 xl;       // left end
  union {
    s32 ul;     // texel column at the left end, 16.16
    float uzl;  // playfield: u/z at the left end
  };
  union {
    s32 vl;     // texel row at the left end, 16.16
    float vzl;  // playfield: v/z at the left end
  };
  s32 rl, gl, bl;  // light at the left end, 16.16
  s32 xr;          // right end
  union {
    s32 ur;
    float uzr;
  };
  union {
    s32 vr;
    float vzr;
  };
  s32 rr, gr, br;
  float wl, wr;  // playfield: 1/z at the left and right ends
  s32 spare;
};
static_assert(sizeof(SpanRow) == 64);

// Row y of the screen at index y (absolute screen rows); scratch, refilled
// for every polygon. No display mode is taller than this.
inline constexpr int SpanTableRows = 768;
extern SpanRow SpanTable[SpanTableRows];

}  // namespace tarvex
