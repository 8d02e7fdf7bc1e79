// The surface every software fill writes: the first pixel of the locked
// back buffer (16-bit pixels at 15 and 16 bits per pixel, bytes at 8);
// pixel (x, y) lies y * TWIDTH + x pixels on. Null outside a presenter's
// Lock and Unlock: nothing is drawn then.
#pragma once

namespace tarvex {

extern void* SurfacePtr;

}  // namespace tarvex
