#include "softrender/racer_pass.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PXL_DrawRacers(s32 count) { Unbuilt("PXL_DrawRacers", {count}); }

}  // namespace tarvex
