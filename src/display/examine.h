// The examination of the machine at start-up: DirectDraw drivers, their
// display modes and Direct3D devices, and the choice of driver, device, mode
// and renderer.
#pragma once

#include <functional>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/win32.h"

namespace tarvex {

// Capacities of the machine record.
inline constexpr int MaxDDDrivers = 4;
inline constexpr int MaxDisplayModes = 128;
inline constexpr int MaxD3DDevices = 6;
inline constexpr int MaxTextureFormats = 14;

struct ModeRecord {
  s32 w;
  s32 h;
  s32 bpp;
};

// One texture format of the chosen device. The channel widths are in the
// record's order red, blue, green, alpha.
struct TextureFormatRecord {
  s32 bPalettized;
  s32 bAlphaPixels;
  s16 IndexBits;  // 8, 4, or 0 for RGB formats
  s16 RGBBits;    // bits per texel of RGB formats, else 0
  s16 RedBits;
  s16 BlueBits;
  s16 GreenBits;
  s16 AlphaBits;
  DDSURFACEDESC SurfaceDesc;
};

struct D3DDeviceRecord {
  s32 bValid;
  s32 bTextureFlag;  // perspective-correct textures: texture formats are enumerated
  s32 bSquareOnly;
  s32 bHardwareAccel;
  s32 bZBuffer;
  s32 bAlphaBlend;  // source-alpha blending on both factors
  GUID Guid;
  char Name[64];
  char Description[64];
  s32 NumTextureFormats;
  TextureFormatRecord TextureFormat[MaxTextureFormats];
  D3DDEVICEDESC Desc;  // the hardware description when it has a colour model, else the emulation one
};

struct DDDriverRecord {
  s32 bValid;
  s32 bHardware;  // always 0 for the primary display driver
  s32 b3D;
  s32 bSysVidDMA;
  u32 TexVidMemTotal;
  u32 TexVidMemFree;
  s32 bLowVidMem;  // always 1 for the primary display driver
  GUID Guid;       // all zero for the primary display driver
  DDCAPS Caps;
  char Name[64];
  char Description[64];
  s32 NumModes;
  ModeRecord ModeList[MaxDisplayModes];  // sorted; entries past NumModes stay zero
  IDirectDraw2* DDDevice;                // during the probe only
  IDirect3D2* D3DDevice;                 // during the probe only
  s32 NumD3DDrivers;
  D3DDeviceRecord D3DDriver[MaxD3DDevices];
};

struct MachineRecord {
  s32 bFullscreen;
  s32 bNativeSoftware;
  s32 NumDDDrivers;
  DDDriverRecord DDDriver[MaxDDDrivers];
  DDDriverRecord* DD;     // the chosen driver
  D3DDeviceRecord* D3D;   // the chosen device; null in native software mode
  ModeRecord* Mode;       // the chosen mode, an entry of DD->ModeList
};
extern MachineRecord PC;

// Examines every driver, logs the report and makes the choices; 1 when done,
// 0 when the examination window class cannot be registered.
s32 ExamineMachine();
BOOL ExamineDDEnumCallback(GUID* guid, char* description, char* name, void* context);
HRESULT ExamineDDModesEnumCallback(DDSURFACEDESC* desc, void* context);
// Ascending by depth, then width, then height.
int CompareDisplayModes(const ModeRecord& a, const ModeRecord& b);
HRESULT ExamineD3DEnumCallback(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                               D3DDEVICEDESC* emulation, void* context);
// Records one texture format into the device record given as context.
HRESULT CreateD3DEnumTextureFormatsCallback(DDSURFACEDESC* desc, void* context);
LRESULT ExamineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the listed mode of that size and depth the chosen one; 1 when found.
s32 XQOverrideDisplayMode(s32 width, s32 height, s32 bpp);

// Test interface: replaces the creation of the hidden examination window
// (an empty function restores the real one).
void SetExamineWindowFactory(std::function<HWND()> factory);

}  // namespace tarvex
