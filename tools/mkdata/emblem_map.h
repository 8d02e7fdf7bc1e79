// The emblem's environment map: the 128 x 128 picture each course places at
// the top left of its icon page, which the turning emblem reflects (its
// centre is what a face turned to the viewer shows).
#pragma once

#include "canvas.h"

namespace tarvex::mkdata {

// The map of course `number` (1-5), or of the product's emblem on the title
// (0): sky above, the course's ground below, a bright horizon between and a
// highlight up to the left.
Canvas EmblemEnvironmentMap(int number);

}  // namespace tarvex::mkdata
