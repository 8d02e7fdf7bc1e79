// The load and save screen and the best-times ranking: the pieces of their
// frames that tests and benchmarks reach on their own.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The load and save screen's entry: the pictures, the cursors on the last
// slot used with the action on load, and the ten slot files read.
void ReadSaveSlots();
// One slot's panel with its top at layout y: queued into the buckets
// (PXL_) or drawn into the open Direct3D scene (D3D_). The list shows
// through the window between y 96 and 384.
void PXL_DrawSlotPanel(s32 slot, s32 y);
void D3D_DrawSlotPanel(s32 slot, s32 y);
// One frame's drawing of the load and save screen, before the background.
void DrawLoadSaveFrame();

// The ranking's four page arrows, lit where a step can go, in the active
// renderer.
void DrawRankingArrows();
// The column of five turning models beside the rows.
void PXL_DrawRankingModels();
void D3D_DrawRankingModels();
// One frame's items of the ranking (models, rows, arrows, the course and the
// character), in the active renderer.
void DrawTimeRankingItems();

}  // namespace tarvex
