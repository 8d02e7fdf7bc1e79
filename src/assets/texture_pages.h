// The software renderer's texture-page slots and the page roles, and the
// video-memory class of the machine.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Software page buffers: 256 x 256 texels (16-bit words at 15 and 16 bits per
// pixel, bytes at 8), allocated with std::malloc; at 8 bits they point into
// the 8-bit texture area instead.
inline constexpr int TPageSlotCount = 32;
extern void* TPageSlot[TPageSlotCount];

// Page numbers of the special roles, indexed by the TPSLOT_ constants.
inline constexpr int TPSLOT_MISC = 33;
inline constexpr int TPSLOT_PARALLAX = 41;
inline constexpr int PARALLAXTPAGENUM = 42;
inline constexpr int TPSLOT_PLAYFIELD = 43;
inline constexpr int TPSLOT_FREE = 44;
inline constexpr int TPageRoleCount = 45;
extern s32 TPageRole[TPageRoleCount];

// 4 on a driver with little texture memory, else 8.
extern s32 PCVRAM;

}  // namespace tarvex
