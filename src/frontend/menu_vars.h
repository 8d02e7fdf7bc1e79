// Words kept between the screens and the race HUD's notice.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Front-end choices kept between screens and between visits of a screen.
inline constexpr int MenuVarCount = 48;
extern s32 MenuVars[MenuVarCount];
// Per-screen scratch words; words 20-23 hold the device each joined player
// joined with (0 keyboard 1, 1 keyboard 2, 0x10000 + j game pad j).
inline constexpr int WorkAreaWords = 100;
extern s32 WorkArea[WorkAreaWords];
// The title emblem's turn, 0-4095; below 2048 selects mirrored courses.
extern s32 TitleAngle;
// Frames left of the race HUD's notice; shown while above 0.
extern s32 HudNoticeTimer;
// The notice: 0 mini-map on, 1 mini-map off, 2 gouraud switched.
extern s32 HudNoticeKind;
// The seven gem states left by the emerald tally (2 = collected).
extern s32 GemResult[7];

}  // namespace tarvex
