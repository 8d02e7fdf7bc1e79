// The examination of the machine at start-up: DirectDraw drivers, their
// display modes and Direct3D devices, and the choice of driver, device, mode
// and renderer.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct ModeRecord {
  s32 w;
  s32 h;
  s32 bpp;
};

struct D3DDeviceRecord {
  s32 bValid;
  s32 bTextureFlag;
  s32 bSquareOnly;
  s32 bHardwareAccel;
  s32 bZBuffer;
  s32 bAlphaBlend;
  char Name[64];
};

struct DDDriverRecord {
  s32 bValid;
  s32 bHardware;
  s32 b3D;
  s32 bSysVidDMA;
  u32 TexVidMemTotal;
  u32 TexVidMemFree;
  s32 bLowVidMem;
  char Name[64];
  char Description[64];
  s32 NumModes;
  ModeRecord ModeList[128];
  s32 NumD3DDrivers;
  D3DDeviceRecord D3DDriver[6];
};

struct MachineRecord {
  s32 bFullscreen;
  s32 bNativeSoftware;
  s32 NumDDDrivers;
  DDDriverRecord DDDriver[4];
  DDDriverRecord* DD;
  D3DDeviceRecord* D3D;
  ModeRecord* Mode;
};
extern MachineRecord PC;

void ExamineMachine();
// Makes the listed mode of that size and depth the chosen one; 1 when found.
s32 XQOverrideDisplayMode(s32 width, s32 height, s32 bpp);

}  // namespace tarvex
