// The texture-page store and the picture loaders: the RGB page buffers of
// the Direct3D renderer, the software renderer's page slots and the page
// roles, and every loader of .raw, .256, .bit and .ply pictures in both
// renderers' forms (wallpapers, sky strips, playfield tiles, placed pictures).
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace tarvex {

// Direct3D pages: 256 x 256 RGB (3 bytes a texel, rows from the top),
// allocated with std::calloc on first use, null until then.
inline constexpr int TPageMax = 52;
extern u8* TPage[TPageMax];
// Width and height of each Direct3D page (256, 256 once loaded).
extern s16 TPageSize[TPageMax][2];

// Software page buffers: 256 x 256 texels (16-bit words at 15 and 16 bits per
// pixel, bytes at 8). The loaders allocate a page's block on first use and
// remember its size; at 8 bits the slots normally point into the 8-bit
// texture area instead, which owns those pages.
inline constexpr int TPageSlotCount = 32;
inline constexpr std::size_t TPageSlotBytes16 = 131072;
inline constexpr std::size_t TPageSlotBytes8 = 65536;
extern void* TPageSlot[TPageSlotCount];

// The size of the block the loaders allocated for software page `page`; 0
// when the slot is null or holds a page they did not allocate (one of the
// 8-bit texture area's).
std::size_t TPageSlotAllocatedBytes(s32 page);
// Frees every block the loaders allocated for the software pages and nulls
// all 32 slots (pages of the 8-bit texture area are only forgotten: the area
// is freed on its own).
void FreeTPageSlots();

// Page numbers of the special roles, indexed by the TPSLOT_ constants.
inline constexpr int TPSLOT_EFFECTS = 32;
inline constexpr int TPSLOT_MISC = 33;
inline constexpr int TPSLOT_PLAYER0 = 34;
inline constexpr int TPSLOT_PLAYER1 = 35;
inline constexpr int TPSLOT_HUD = 36;
inline constexpr int TPSLOT_ICONS = 37;
inline constexpr int TPSLOT_EMBLEM = 38;
inline constexpr int TPSLOT_SCENERY = 39;
inline constexpr int TPSLOT_MENU = 40;
inline constexpr int TPSLOT_PARALLAX = 41;
inline constexpr int PARALLAXTPAGENUM = 42;
inline constexpr int TPSLOT_PLAYFIELD = 43;
inline constexpr int TPSLOT_FREE = 44;
inline constexpr int TPageRoleCount = 45;
extern s32 TPageRole[TPageRoleCount];

// 4 on a driver with little texture memory, else 8.
extern s32 PCVRAM;

// Size in bytes of ParallaxBuffer (level_state.h).
extern s32 ParallaxBufferSize;

// Texture types and status of a Direct3D page as the loaders leave them
// (the type values are the framework record's, display/framework.h).
u8 PageTextureStatus(s32 page);
u8 PageTextureType(s32 page);

// Requested texture types of a Direct3D page (d3dappi.TextureType).
inline constexpr u8 D3DTEXTURE_TYPE_8BIT_PALL = 1;  // read from a .256 file
inline constexpr u8 D3DTEXTURE_TYPE_16BIT_RGB = 2;

// The Direct3D page loaders (they set d3dappi.TextureStatus and TextureType).
void CreateTPageBuffer(s32 page);
void FreeTPageBuffers();
void D3D_LoadTPageRGB(s32 page, const char* name);
// 1: the .raw file was read (or tried); 0: replaced by its .256 twin.
s32 LoadTPageFile(const char* name, u8* buffer, s32 pixelCount);
void LoadTPage256(const char* name, u8* buffer);
void D3D_LoadTextureIntoTPageRGB(const char* name, u8* buffer, s32 w, s32 h, s32 x, s32 y);
void D3D_HackTPageAreaBrightness(u8* buffer, s32 x, s32 y, s32 w, s32 h);
void D3D_LoadWallpaper(const char* name);
void D3D_LoadAndScaleParallax(const char* name);
void D3D_LoadPlayfieldTilesRGB(const char* name);
void StippleThunderShield8(u8* buffer);
void StippleThunderShield16(u8* buffer);
void StippleWaterShield16(u8* buffer);

// The software page loaders, converting to SBPP.
// 0: no memory for the page; 1: file missing, or the 8-bit mask page; 2: loaded.
s32 LoadTPageRAW(s32 page, const char* name);
void LoadBlueScaleFlag(u8* page);
// 0 when the file is missing (or the page has no pixels).
s32 PXL_LoadTextureIntoTPageRAW(const char* name, void* page, s32 w, s32 h, s32 x, s32 y);
void LoadTextureRAW(const char* name, void* pixels, s32 count);
void PXL_LoadWallpaper(const char* name);
void PXL_LoadAndScaleParallax(const char* name, s32 width, s32 height);
void PXL_LoadAndScaleParallax8(const char* name, s32 width, s32 height);
void LoadPlayfieldTilesRGB(const char* name);

// The conversions of one RGB pixel.
constexpr u16 RGBTo15(u8 r, u8 g, u8 b) { return static_cast<u16>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }
// Pages, placed pictures, playfield tiles: five bits of green, the lowest
// bit of the green field 0 (the key becomes 0x07C0).
constexpr u16 RGBTo16(u8 r, u8 g, u8 b) { return static_cast<u16>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3)); }
// Wallpapers and the software sky: true 565.
constexpr u16 RGBTo565(u8 r, u8 g, u8 b) { return static_cast<u16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

}  // namespace tarvex
