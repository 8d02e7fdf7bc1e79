// The playfield members: the rows that PXL_BuildPlayfieldSpans left in
// SpanTable (whole-pixel ends with u/z, v/z and 1/z at both), drawn from the
// course's tile map with exact perspective at the two (clipped) ends and
// linear steps between them. Key texels leave the sky showing.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Rows firstRow .. firstRow + rowCount - 1 of SpanTable, those inside the
// current view (ViewClipTop .. ViewClipBottom) only.
void PXL_DrawPlayfieldSpans15(s32 firstRow, s32 rowCount);
void PXL_DrawPlayfieldSpans16(s32 firstRow, s32 rowCount);
void PXL_DrawPlayfieldSpans8(s32 firstRow, s32 rowCount);

namespace raster {
// The rows (at every depth) are drawn sixteen pixels a step with AVX2 where
// the processor has it, else by the plain loop; both give the same pixels.
// Whether the processor (and build) has the AVX2 loop:
bool HavePlayfieldSpansAVX2();
// Makes the members use it (on, where the processor has it) or the plain
// loop; returns whether the AVX2 loop is now in use.
bool UsePlayfieldSpansAVX2(bool on);
}  // namespace raster

}  // namespace tarvex
