// The span table: one row record per screen row, filled by an edge walk or by
// the playfield set-up and drawn left to right by the span fills.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One screen row's span. The fields here are those of a playfield row; the
// record grows with the rasteriser's polygon members.
struct SpanRow {
  s32 touched;  // 0 while no edge has reached the row
  s32 xl;       // left end, whole pixels
  float ul;     // u/z at the left end
  float vl;     // v/z at the left end
  s32 xr;       // right end, whole pixels
  float ur;     // u/z at the right end
  float vr;     // v/z at the right end
  float wl;     // 1/z at the left end
  float wr;     // 1/z at the right end
};

inline constexpr int SpanTableRows = 768;
// Row y of the screen at index y; scratch, refilled for every polygon.
extern SpanRow SpanTable[SpanTableRows];

}  // namespace tarvex
