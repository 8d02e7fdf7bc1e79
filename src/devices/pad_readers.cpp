// The pad readers of the menus and of network play: the device words of
// devices/input.h turned into the menu word and this machine's network word.
#include "devices/pad_readers.h"

#include "base/play_state.h"

namespace tarvex {

PadWord MenuPad = 0;
PadWord PlayerPad[4];

namespace {

PadWord CountdownMasked(PadWord word) {
  if (RaceCountdown > 60) return 0;
  if (RaceCountdown > 0) return word & CountdownPadMask;
  return word;
}

}  // namespace

PadWord AllPads() {
  PadWord all = 0;
  for (PadWord pad : Pads) all |= pad;
  return all;
}

PadWord MirrorPadWord(PadWord word) {
  if (MirrorMode == 0) return word;
  if (((word & PAD_LEFT) != 0) != ((word & PAD_RIGHT) != 0)) word ^= PAD_LEFT | PAD_RIGHT;
  if (((word & PAD_L) != 0) != ((word & PAD_R) != 0)) word ^= PAD_L | PAD_R;
  return word;
}

void ReadMenuPads() {
  GetPads();
  MenuPad = Pads[0];
  if (KeyState[1] != 0) MenuPad |= PAD_B;
  for (int i = 1; i < PadCount; ++i) MenuPad |= Pads[i];
}

PadWord ReadNetworkPad() {
  GetPads();
  const PadWord word = CountdownMasked(MirrorPadWord(AllPads()));
  return static_cast<PadWord>(word | PAD_SHIFT | PAD_PRESENT);
}

}  // namespace tarvex
