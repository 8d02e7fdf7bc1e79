// The machine the DirectDraw and Direct3D stand-ins describe: its display
// drivers, their display modes, Direct3D devices and texture formats, free
// texture memory, and failures to inject. The default profile describes this
// machine: the primary display driver and an OpenGL accelerator with a
// hardware Direct3D device. Installing another profile is a test interface.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace tarvex {

struct ProfileMode {
  s32 width;
  s32 height;
  s32 bpp;  // 8, 15 (5-5-5) or 16 (5-6-5, or 5-5-5 with sixteenBitAs555)
};

struct ProfileDevice {
  GUID guid;
  std::string name;
  std::string description;
  D3DDEVICEDESC hardware;   // dcmColorModel 0: an emulation device
  D3DDEVICEDESC emulation;
  std::vector<DDPIXELFORMAT> textureFormats;  // in the order EnumTextureFormats offers them
};

struct ProfileDriver {
  bool hasGuid = false;  // false: the primary display driver (enumerated with a null GUID)
  GUID guid{};
  std::string name;
  std::string description;
  DWORD caps = 0;     // DDCAPS.dwCaps
  DWORD svbCaps = 0;  // DDCAPS.dwSVBCaps
  DWORD textureMemoryTotal = 0;
  DWORD textureMemoryFree = 0;
  // Video memory already full when textures are made, although the driver
  // still reports textureMemoryFree: a texture surface asked for in video
  // memory fails (DDERR_OUTOFVIDEOMEMORY) and one that names no memory
  // lands in system memory.
  bool textureVideoMemoryExhausted = false;
  bool createFails = false;      // DirectDrawCreate fails (DDERR_NODIRECTDRAWHW)
  bool hasDirect3D = true;       // QueryInterface for IID_IDirect3D2 succeeds
  bool sixteenBitAs555 = false;  // 16-bit modes are 5-5-5 (masks 0x7C00, 0x3E0, 0x1F)
  LONG pitchPadding = 0;         // bytes added to every row of a surface
  std::vector<ProfileMode> modes;  // in the order EnumDisplayModes offers them
  // Listed modes that SetDisplayMode refuses (DDERR_INVALIDMODE), as a card
  // whose list promises more than its monitor takes.
  std::vector<ProfileMode> refusedModes;
  std::vector<ProfileDevice> devices;
};

// Calls whose results can be injected.
enum class DDrawCall {
  DirectDrawCreate,
  SetCooperativeLevel,
  SetDisplayMode,
  CreateSurface,
  CreatePalette,
  GetCaps,
  GetAvailableVidMem,
  EnumDisplayModes,
  Lock,
  Flip,
  IsLost,
  Restore,
  Blt,
  CreateDevice,
  CreateViewport,
  Count,
};

struct MachineProfile {
  std::vector<ProfileDriver> drivers;  // in enumeration order, the primary first
};

// This machine: the primary display driver (no hardware, an emulation
// device) and an accelerated driver with its own GUID, 3D, 16 MB of texture
// memory, and an emulation device followed by a hardware device (TL
// primitives, perspective textures, source-alpha blending, Z 16 and 24
// bits); modes 320 x 200 to 1024 x 768 at 8, 15 and 16 bits per pixel;
// texture formats RGB 5-6-5, ARGB 1-5-5-5, ARGB 4-4-4-4 and 8-bit palettised.
MachineProfile DefaultMachineProfile();
// The default profile's pieces, for tests that build variants.
ProfileDriver PrimaryDisplayDriver();
ProfileDriver AcceleratorDriver();
ProfileDevice EmulationDevice();
ProfileDevice HardwareDevice();
std::vector<ProfileMode> DefaultDisplayModes();
std::vector<DDPIXELFORMAT> DefaultTextureFormats();
// An RGB pixel format of that many bits with these masks (alpha 0: none).
DDPIXELFORMAT ProfileRgbFormat(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a);

// Replaces the machine; objects already created keep what they were made
// with. Clears injected failures.
void InstallMachineProfile(const MachineProfile& profile);
// The profile with the changes a test seam's words ask for, separated by
// commas: "rgb555" makes every driver's 16-bit modes 5-5-5, "refuse=WxHxB"
// makes every driver refuse that mode. False when a word is not understood.
bool ApplyMachineWords(MachineProfile& profile, const char* words);
void InstallDefaultMachineProfile();
const MachineProfile& CurrentMachineProfile();

// The next `count` calls of `call` (after `skip` calls that succeed) return
// `code` without doing anything; a count of InjectAlways never runs out (until
// the failures are cleared). Lock failures happen before the surface is
// locked, so the caller may retry.
inline constexpr s32 InjectAlways = 0x7FFFFFFF;
void InjectFailure(DDrawCall call, HRESULT code, s32 count, s32 skip = 0);
void ClearInjectedFailures();
// Marks every live surface lost: Lock, Flip, Blt and IsLost give
// DDERR_SURFACELOST until the surface is restored (its pixels are then zero).
void LoseAllSurfaces();

// Used by the stand-ins: the injected result of this call, or DD_OK.
HRESULT TakeInjectedFailure(DDrawCall call);

}  // namespace tarvex
