// The renderer in use and the screen globals both renderers read: its size,
// colour depth and row pitch. Free of the framework's device records, so
// that the simulation can read the screen without meeting Direct3D.
#pragma once

#include "platform/types.h"

namespace tarvex {

inline constexpr s32 RENDER_D3D = 1;
inline constexpr s32 RENDER_SOFT = 2;

// The active renderer: RENDER_SOFT or RENDER_D3D, nothing else (the
// machine examination and the renderer choice screen set it).
extern s32 RenderMode;

// Whether a renderer value names the software renderer; any other is
// Direct3D. Every branch on the renderer asks this one question.
constexpr bool IsSoftwareRenderer(s32 mode) { return mode == RENDER_SOFT; }
// Whether the software renderer draws; false when Direct3D does.
inline bool UsesSoftwareRenderer() { return IsSoftwareRenderer(RenderMode); }

// Screen size, colour depth and row pitch in pixels; TPITCH = 2 x TWIDTH.
extern s32 SWIDTH;
extern s32 SHEIGHT;
extern s32 SBPP;
extern s32 TWIDTH;
extern s32 TPITCH;

}  // namespace tarvex
