/*
 * Holds the shared clip bounds, which start as the single pixel (0, 0).
 */
#include "display/view_clip.h"

namespace tarvex {

s32 ViewClipLeft = 0;
s32 ViewClipRight = 0;
s32 ViewClipTop = 0;
s32 ViewClipBottom = 0;
s32 ViewClipLeft2 = 0;
s32 ViewClipLeftFx = 0;
// Right column 0 ends at 0 * 1024 + 1023.
s32 ViewClipRightFx = 1023;
s32 ViewClipLeft16 = 0;
s32 ViewClipRight16 = 65535;

}  // namespace tarvex
