// The race HUD of each local view and the pause and replay overlay, in both
// renderers.
//
// Every rectangle is placed in the 640 x 480 HUD units of the current view
// (the 2D rectangle emitters scale them). The software twins blit each
// rectangle at once into the locked back buffer; the Direct3D twins queue it
// into its page's bucket in light grey at depth 10 unless a depth is given.
#pragma once

#include <functional>

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

struct Racer;

// Software: the HUD of the view whose racer is given, drawn at once into the
// locked back buffer.
void PXL_DrawRaceHud(Racer* racer);
// Software: the wrong-way watch and banner of one racer.
void PXL_UpdateWrongWay(Racer* racer);
// Software: the mini-map with a dot per racer, the given racer's on top.
void PXL_DrawMiniMap(Racer* racer);
// Software: the pause menu or the replay label over the game view.
void PXL_DrawPauseMenu();
// Direct3D: the HUD of view `view`, showing Players[view]; runs the
// wrong-way watch of that racer first.
void D3D_DrawRaceHud(s32 view);
// Direct3D: the wrong-way watch and banner of one racer.
void D3D_UpdateWrongWay(Racer* racer);
// Direct3D: the mini-map with a dot per racer.
void D3D_DrawMiniMap(Racer* racer);
// Direct3D: the pause menu or the replay label over the game view.
void D3D_DrawPauseMenu();

// A texel cell of a page: u, v, texel width and height.
struct HudCell {
  s32 u, v, tw, th;
};
// The place panels of places 1-5 on the HUD page (row 0 unused).
extern const HudCell PlacePanelCells[6];
// The side-by-side mini-map's shift of courses 1-5 (row 0 unused).
struct MiniMapShift {
  s32 dx, dy;
};
extern const MiniMapShift MiniMapSplitOffset[CourseCount + 1];

// One rectangle as the HUD and the time drawers hand it to a renderer: the
// HUD units, the page role (TPSLOT_HUD, TPSLOT_ICONS or TPSLOT_EFFECTS), the
// texel cell, and the Direct3D depth (0 from the software twins).
struct HudRect {
  s32 x, y, w, h;
  s32 pageSlot;
  s32 u, v, tw, th;
  float depth;
};
// Tests: while set, every rectangle the HUD, the pause overlay and the
// immediate time drawers draw goes to `sink` instead of the renderer. An
// empty function restores the renderers.
void SetHudRectSink(std::function<void(const HudRect&)> sink);

// Time drawers, shared by the HUD and the results and best-times screens.
// A time is in ticks of 1/60 second. The large drawers place eight glyphs
// over 112 units: two minute digits, a separator, two second digits, a
// separator and two hundredth digits. Style 0 draws dashes in place of the
// digits, style 1 the normal digits, style 2 the alternate set. Every digit
// is held to 0-9, so a time of any size (a save file or a peer can carry
// one) never picks a cell outside the digit row.
inline constexpr s32 TIME_DASHES = 0;
inline constexpr s32 TIME_NORMAL = 1;
inline constexpr s32 TIME_ALTERNATE = 2;

// The six digits of a time: minutes / 10 (no modulo), minutes mod 10,
// seconds / 10, seconds mod 10, hundredths / 10, hundredths mod 10; a
// negative digit (a negative time) is 0. The drawers hold each digit to
// the last cell of its glyph set that lies on the page.
struct TimeDigits {
  s32 digit[6];
};
TimeDigits SplitTime(s32 ticks);

// Direct3D: a time as large digits; the digits and separators at depth 10,
// the dashes at `depth`.
void D3D_DrawRaceTime(s32 x, s32 y, float depth, s32 ticks, s32 style);
// Software: the same, drawn at once into the locked back buffer.
void PXL_DrawRaceTime(s32 x, s32 y, s32 ticks, s32 style);
// Software: the same, queued into draw-list bucket `bucket` of the current
// view (the front-end screens draw this way).
void PXL_DrawMenuTime(s32 x, s32 y, s32 bucket, s32 ticks, s32 style);
// A lap time as small digits over 80 units: its low 24 bits are the ticks,
// and a top byte other than 0 (a new record) picks the record digit set.
void D3D_DrawLapTime(s32 x, s32 y, u32 lapTime);
void PXL_DrawLapTime(s32 x, s32 y, u32 lapTime);

// The rectangle handed to the renderer, or to the tests' sink: software at
// once with flags 0, Direct3D in light grey at `depth`.
void HudBlit(s32 x, s32 y, s32 w, s32 h, s32 pageSlot, s32 u, s32 v, s32 tw, s32 th);
void HudQueue(s32 x, s32 y, float depth, s32 w, s32 h, s32 pageSlot, s32 u, s32 v, s32 tw, s32 th);

}  // namespace tarvex
