// The pad readers: the device words of devices/input.h turned into the menu
// word, the joining players' devices, the network word and the race players'
// words (live, ghost, demo and replay), once per frame each.
#pragma once

#include "devices/input.h"

namespace tarvex {

// The bits a race word keeps while the start countdown is between 1 and 60:
// no steering, accelerating or shoulder buttons.
inline constexpr PadWord CountdownPadMask = 0x3957;

// MenuPad = every device's word at once; Escape adds PAD_B.
void ReadMenuPads();
// 1 when the address is the pad word of racer 0, 1, 2 or 3.
s32 IsPadAssigned(const PadWord* word);
// n players have joined so far (0 to 4): the first unassigned device
// pressing A or C joins as player n. The new count.
s32 JoinPlayerPad(s32 n);
// This machine's word for the network exchange.
PadWord ReadNetworkPad();
// The left-right mirror of a word while MirrorMode is set.
PadWord MirrorPadWord(PadWord word);

}  // namespace tarvex
