// The pad readers of the menus and of network play: the device words of
// devices/input.h turned into the menu word and this machine's network word,
// once per frame each. The joining players' devices are the join screen's
// (frontend/join_pads.h), the race players' words the race frame's
// (shell/race_pads.h).
#pragma once

#include "devices/input.h"

namespace tarvex {

// The bits a race word keeps while the start countdown is between 1 and 60:
// no steering, accelerating or shoulder buttons.
inline constexpr PadWord CountdownPadMask = 0x3957;

// MenuPad = every device's word at once; Escape adds PAD_B.
void ReadMenuPads();
// Every device's word of this frame at once.
PadWord AllPads();
// This machine's word for the network exchange.
PadWord ReadNetworkPad();
// The left-right mirror of a word while MirrorMode is set.
PadWord MirrorPadWord(PadWord word);

}  // namespace tarvex
