// The race HUD of each local view and the pause and replay overlay, in both
// renderers.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;

// Software: the HUD of the view whose racer is given, drawn at once into the
// locked back buffer.
void PXL_DrawRaceHud(Racer* racer);
// Software: the wrong-way watch and banner of one racer.
void PXL_UpdateWrongWay(Racer* racer);
// Software: the pause menu or the replay label over the game view.
void PXL_DrawPauseMenu();
// Direct3D: the HUD of view `view`, showing Players[view].
void D3D_DrawRaceHud(s32 view);
// Direct3D: the pause menu or the replay label over the game view.
void D3D_DrawPauseMenu();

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

// The eight digits of a time: minutes / 10 (held to 9), minutes mod 10,
// seconds / 10, seconds mod 10, hundredths / 10, hundredths mod 10.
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

}  // namespace tarvex
