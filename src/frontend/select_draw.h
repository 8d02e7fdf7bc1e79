// Drawing shared by the selection screens (the mode, time-attack and
// multiplayer menus, the join screen, the character and course choices):
// one rectangle or model given once for both renderers, and the title strips
// every one of them shows. Each call draws through the active renderer: the
// software renderer queues into the current view's buckets, Direct3D adds
// to the open scene.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;

// A texel cell (u, v, tw x th) of `page` over the layout rectangle
// (x, y, w x h) of the 640 x 480 layout: in software bucket `bucket` with
// `flags` (POLY_ADDITIVE for the marks), on Direct3D at `depth` in light
// grey.
void AddScreenRect(s32 x, s32 y, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th,
                   s32 bucket, float depth, s32 flags = 0);

// The two title strips of the screen's picture page (BackTPage() + 1).
void DrawScreenTitle();

// Object `index` of the menu scene at the camera-space point (x, y, z),
// turned by the three 12-bit angles, full size; nothing when the scene has
// no such object.
void DrawScreenModel(s32 index, s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ);

// The label picture of a joining device (code 0 keyboard player 1, 1
// keyboard player 2, 0x10000 + j game pad j) at a layout position; nothing
// for another code.
void DrawPadLabel(s32 x, s32 y, s32 code);

// The Direct3D renderer: the texture type of pages 0 to 20 in the log, as
// the character and course screens report them at their entry.
void LogScreenTextureTypes();

}  // namespace tarvex
