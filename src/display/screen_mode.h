// The renderer in use and the screen globals both renderers read: its size,
// colour depth and row pitch. Free of the framework's device records, so
// that the simulation can read the screen without meeting Direct3D.
#pragma once

#include "platform/types.h"

namespace tarvex {

inline constexpr s32 RENDER_D3D = 1;
inline constexpr s32 RENDER_SOFT = 2;

// The active renderer.
extern s32 RenderMode;

// Screen size, colour depth and row pitch in pixels; TPITCH = 2 x TWIDTH.
extern s32 SWIDTH;
extern s32 SHEIGHT;
extern s32 SBPP;
extern s32 TWIDTH;
extern s32 TPITCH;

}  // namespace tarvex
