#include "frontend/menu_vars.h"

namespace tarvex {

s32 MenuVars[MenuVarCount];
s32 WorkArea[WorkAreaWords];
s32 TitleAngle = 0;
s32 HudNoticeTimer = 0;
s32 HudNoticeKind = 0;
s32 GemResult[7];

}  // namespace tarvex
