#include "assets/texture_pages.h"

namespace tarvex {

void* TPageSlot[TPageSlotCount];
s32 TPageRole[TPageRoleCount];
s32 PCVRAM = 8;

}  // namespace tarvex
