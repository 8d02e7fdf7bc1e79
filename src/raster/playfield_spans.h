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

}  // namespace tarvex
