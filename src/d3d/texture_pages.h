// The texture-page status machine: pages marked loaded become device
// textures, pages marked for destruction lose their textures and pixels.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Page status values.
inline constexpr u8 D3DTEXTURE_STATUS_NULL = 0;       // free
inline constexpr u8 D3DTEXTURE_STATUS_LOADED = 1;     // pixels present, texture to build
inline constexpr u8 D3DTEXTURE_STATUS_GETHANDLE = 3;  // texture built, handle to fetch
inline constexpr u8 D3DTEXTURE_STATUS_READY = 4;      // drawable
inline constexpr u8 D3DTEXTURE_STATUS_KEEP = 5;       // drop the device objects, keep the pixels
inline constexpr u8 D3DTEXTURE_STATUS_DESTROY = 6;    // drop everything

// Runs the status machine over the 52 pages until a pass changes nothing;
// always 1.
s32 D3D_ProcessTPageStates();
// Direct3D mode: every page not free or kept is destroyed.
void D3D_ReleaseTPages();
// Destroys every page with a status, then clears status, type and size.
void D3D_DestroyAllTPages();
// Destroys every page with a status before a scene loads its pages.
void D3D_DestroyAllTextures();
// Destroys the pages from `first` on (a screen's entry drops the previous
// screen's pictures before it loads its own).
void D3D_DestroyLevelTextures(s32 first);
// Creates the sky material, one material per ready page and the ground
// material.
void D3DGenerateMaterials();
// Rebuilds the Direct3D framework in the display mode PC.Mode names and
// brings back every page that was ready; always 1.
s32 RestartD3D();

}  // namespace tarvex
