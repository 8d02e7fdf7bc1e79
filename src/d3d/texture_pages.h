// The texture-page status machine: pages marked loaded become device
// textures, pages marked for destruction lose their textures and pixels.
#pragma once

#include "display/examine.h"
#include "display/framework.h"
#include "platform/ddraw.h"
#include "platform/types.h"

namespace tarvex {

// Each page's texture handle (also kept in d3dappi.TextureHandle); 0 while
// the page has no texture.
extern D3DTEXTUREHANDLE TPageTextureHandle[D3DTexturePageCount];

// (The page status values are display/framework.h's, with the record that
// holds them.)

// Runs the status machine over the 52 pages until a pass changes nothing;
// always 1.
s32 D3D_ProcessTPageStates();
// The first device texture format that suits the page's type, or null.
TextureFormatRecord* D3D_MatchTextureFormat(s32 page);
// Builds the page's device texture; 1 on success, with *inVideoMemory 1 when
// the texture surface is in video memory.
s32 D3D_LoadTPageTexture(s32 page, s32* inVideoMemory);
// Fetches the page's texture handle; 1 when GetHandle succeeded.
s32 D3D_GetTPageHandle(s32 page);
// A new surface holding the page's pixels in the pixel format of `desc`, with
// its colour key (and palette) set; null on failure.
IDirectDrawSurface3* loadtex(IDirectDraw2* dd, s32 page, const DDSURFACEDESC* desc, DWORD memoryCaps);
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
// brings back every page that was ready; always 1. When that mode cannot be
// made, the mode that was showing is made again (then 640 x 480), and
// PC.Mode is left on the mode made; when none can be, the game ends.
s32 RestartD3D();

}  // namespace tarvex
