// The screen transitions shared by every screen and the race: the fade
// state machine, the 8-bit faded palette and the iris wipe that shows the
// fade at 15 and 16 bits per pixel.
#pragma once

#include "display/screen_fade.h"
#include "platform/types.h"
#include "scene/screen_overlays.h"

namespace tarvex {

// One fade step; every screen loop and the race loop call it once a frame
// while FadeState is not 0. A step that passes 0 (fading in) or -256
// (fading out) stops there and ends the fade; one that lands exactly on the
// bound leaves FadeState set for one more step. At 8 bits per pixel the
// palette follows.
void StepScreenFade();
// 8 bits per pixel: palette entries 1-255 of pal become BasePalette plus
// FadeLevel per channel (0 below 0) and are handed to TarvexPalette.
void SetFadedPalette();

// 15 and 16 bits per pixel, into the locked back buffer: everything of the
// current view outside a turning ring that shrinks as FadeLevel falls is
// painted black; closed from FadeLevel -219 on. Nothing at 8 bits.
void PXL_DrawIrisWipe();

}  // namespace tarvex
