// The weather's pictures in general\: the rainbow laid over a rainy day's
// sky, and the splash cells of a rain drop on the first effects page.
#pragma once

#include "canvas.h"

namespace tarvex::mkdata {

// general\rainbow.raw: 256 x 256, the right half of the arc on black (black
// adds nothing to the sky it is laid over). The sky painter lays it twice,
// the left copy mirrored, each half a square of the sky's height whose
// middle lies 448 / 3328 of the sky's width from the arc's middle, so the
// arc is drawn about a centre 320 texels left of the picture.
Canvas RainbowPicture();

// The software renderer's splash of a rain drop that reached the ground:
// eight 16 x 12 cells on black at u 128 + 16 (n & 3), v 120 + 12 (n / 4),
// n the frame of the splash (0-7), spreading and fading.
void DrawSplashCells(Canvas& effectsPage);

}  // namespace tarvex::mkdata
