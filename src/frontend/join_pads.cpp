/*
 * Gives each joining player one device, using the racers' pad pointers as the record of which are
 * taken.
 */
#include "frontend/join_pads.h"

#include "devices/pad_readers.h"
#include "frontend/menu_vars.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"

namespace tarvex {

s32 IsPadAssigned(const PadWord* word) {
  for (int i = 0; i < 4; ++i) {
    if (Players[i].pad == word) return 1;
  }
  return 0;
}

s32 JoinPlayerPad(s32 n) {
  // Comes before the full check so the pads are still read once four have joined.
  ReadMenuPads();
  if (n >= 4) return n;
  // Game pads 0-3 first, then keyboard 1 and keyboard 2.
  static constexpr int Order[6] = {2, 3, 4, 5, 0, 1};
  static constexpr s32 JoinSounds[4] = {28, 27, 35, 34};
  for (int device : Order) {
    if ((Pads[device] & (PAD_A | PAD_C)) == 0 || IsPadAssigned(&Pads[device])) continue;
    Players[n].pad = &Pads[device];
    PlaySoundEffect(JoinSounds[n], 0, 0, 0);
    // The code DrawPadLabel takes: device 3 gives 0x10001, keyboards stay 0 or 1.
    WorkArea[20 + n] = device >= 2 ? 0x10000 + (device - 2) : device;
    return n + 1;
  }
  return n;
}

}  // namespace tarvex
