#include "frontend/menu_vars.h"

namespace tarvex {

s32 MenuVars[MenuVarCount];
s32 WorkArea[WorkAreaWords];
// The title card faces the viewer at start-up: races are not mirrored until
// the title screen turns it.
s32 TitleAngle = 2048;
s32 HudNoticeTimer = 0;
s32 HudNoticeKind = 0;
s32 GemResult[7];

}  // namespace tarvex
