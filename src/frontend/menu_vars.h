// Words kept between the screens and the race HUD's notice.
#pragma once

#include "platform/types.h"

namespace tarvex {

inline constexpr int MenuVarCount = 48;
extern s32 MenuVars[MenuVarCount];
// The title emblem's turn, 0-4095; below 2048 selects mirrored courses.
extern s32 TitleAngle;
extern s32 HudNoticeTimer;
extern s32 HudNoticeKind;
// The seven gem states left by the emerald tally (2 = collected).
extern s32 GemResult[7];

}  // namespace tarvex
