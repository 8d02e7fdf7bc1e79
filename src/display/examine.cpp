/*
 * Probes the machine's DirectDraw drivers, records in PC what they can do, and picks the driver,
 * Direct3D device, screen mode and renderer that start-up will use. ExamineMachine runs the job:
 * it makes a hidden window and lets DirectDraw call ExamineDDEnumCallback per driver, which in
 * turn runs the mode and device enumerations that append to the same driver record. The choice
 * follows once the probe is over and leaves pointers into PC. The texture format callback runs
 * later, during device creation, and adds to the chosen device's record.
 */
#include "display/examine.h"

#include <algorithm>
#include <cstring>

#include "display/errors.h"
#include "display/framework.h"
#include "base/debug_log.h"

namespace tarvex {

// DD, D3D and Mode point into this same object, so a copy of it would still refer to the entries
// here.
MachineRecord PC;

namespace {

constexpr const char* ExamineClassName = "Examining Machine";

// Free texture memory below which a driver with a GUID is skipped, and below
// which it counts as having little texture memory.
constexpr u32 TextureMemoryMinimum = 0x200000;
// The two limits are 2 and 4 megabytes. A driver with a GUID and 3 megabytes (0x300000) free is
// kept with bLowVidMem 1; with 4 or more it gets 0, and with 1 it is dropped.
constexpr u32 TextureMemoryLow = 0x400000;

// Window styles of the hidden window: WS_EX_APPWINDOW, and WS_CAPTION |
// WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX.
constexpr DWORD ExamineWindowExStyle = 0x00040000u;
constexpr DWORD ExamineWindowStyle = 0x00C00000u | 0x00080000u | 0x00040000u | 0x00020000u;
// The window is never shown, so the default position the window system would
// choose is no different from the corner.
constexpr s32 ExamineWindowPosition = 0;

// The static inside the function is constructed on first use, so a factory can be stored before
// this file's globals are initialised.
std::function<HWND()>& WindowFactory() {
  static std::function<HWND()> factory;
  return factory;
}

const char* TrueFalse(s32 flag) { return flag != 0 ? "TRUE" : "FALSE"; }

// A name or description given by an enumeration, cut to 63 characters.
void CopyName(char (&field)[64], const char* text) {
  // strncpy adds no terminator when the text fills the count, so the zeroed last byte ends the
  // string. A null text leaves an empty one.
  std::memset(field, 0, sizeof field);
  if (text != nullptr) std::strncpy(field, text, sizeof field - 1);
}

// The width of a channel mask: the run of one bits from its lowest set bit.
s16 MaskWidth(DWORD mask) {
  // Without this test the next loop would shift zero for ever. For the mask 0x07E0, five shifts
  // give 0x3F and the second loop counts 6; one bits above a gap are not counted.
  if (mask == 0) return 0;
  while ((mask & 1u) == 0) mask >>= 1;
  s16 width = 0;
  while ((mask & 1u) != 0) {
    ++width;
    mask >>= 1;
  }
  return width;
}

HWND CreateExamineWindow() {
  if (WindowFactory()) return WindowFactory()();
  return CreateWindowExA(ExamineWindowExStyle, ExamineClassName, ExamineClassName,
                         ExamineWindowStyle, ExamineWindowPosition, ExamineWindowPosition, 320,
                         320, nullptr, nullptr, myglobs.hInstance, nullptr);
}

// PC.D3D must still be null on entry, because that is how a missing hardware device is recognised.
// The device choice may undo the driver choice, and the mode choice depends on both, so the three
// steps keep this order.
void ChooseDriverDeviceAndMode() {
  // Driver: the primary, unless a later driver has hardware and 3D.
  PC.DD = &PC.DDDriver[0];
  DebugLog("INFO DirectDraw - Default driver >>>%s,%s<<< selected.\n", PC.DD->Name,
           PC.DD->Description);
  for (s32 i = 1; i < PC.NumDDDrivers; ++i) {
    DDDriverRecord& dd = PC.DDDriver[i];
    // There is no break, so the last driver that qualifies wins: when drivers 1 and 2 both do, 2
    // is used. The device search below stops at its first match instead.
    if (dd.bValid != 0 && dd.bHardware != 0 && dd.b3D != 0) {
      PC.DD = &dd;
      DebugLog("INFO DirectDraw - Override default driver, new driver >>>%s,%s<<< selected.\n",
               dd.Name, dd.Description);
    }
  }
  DebugLog("INFO DirectDraw - Device %s hardware acceleration.\n",
           PC.DD->bHardware != 0 ? "has" : "has no");
  DebugLog("\n");

  // Device: the first hardware device of that driver, else none.
  PC.bNativeSoftware = 0;
  const s32 devices = std::clamp(PC.DD->NumD3DDrivers, 0, MaxD3DDevices);
  for (s32 i = 0; i < devices; ++i) {
    D3DDeviceRecord& device = PC.DD->D3DDriver[i];
    if (device.bHardwareAccel != 0) {
      PC.D3D = &device;
      PC.bFullscreen = 1;
      DebugLog("INFO Direct3D - Hardware driver >>>%s, %s<<< selected\n", device.Name,
               device.Description);
      break;
    }
  }
  // The chosen driver had no accelerated device, so the override above is taken back too and
  // driver 0 serves the software renderer. Full screen is set on both paths.
  if (PC.D3D == nullptr) {
    PC.DD = &PC.DDDriver[0];
    PC.bFullscreen = 1;
    PC.bNativeSoftware = 1;
    DebugLog("INFO Direct3D - No suitable hardware drivers found, scanning software renderers.\n");
    DebugLog("INFO DirectDraw - Resetting to default driver >>>%s,%s<<<.\n", PC.DD->Name,
             PC.DD->Description);
    DebugLog("INFO Direct3D - Not using any drivers, resetting to native software renderer.\n");
  }
  if (PC.D3D != nullptr) {
    DebugLog("INFO Direct3D - Device %s hardware acceleration.\n",
             PC.D3D->bHardwareAccel != 0 ? "has" : "has no");
  } else {
    DebugLog("INFO No available Direct3D devices.\n");
  }
  DebugLog("\n");
  DebugLog("INFO Fullscreen mode is %s.\n", TrueFalse(PC.bFullscreen));
  DebugLog("INFO Native software render mode is %s.\n", TrueFalse(PC.bNativeSoftware));

  // Mode: the wanted mode when listed, else the first (lowest) one.
  const ModeRecord wanted = PC.bNativeSoftware != 0 ? ModeRecord{320, 240, 16}
                                                    : ModeRecord{640, 480, 16};
  // The list is sorted by depth first, so entry 0 is the smallest mode of the lowest depth. With
  // no modes listed it is a zeroed entry: Mode is then 0 x 0 x 0, but not null.
  PC.Mode = &PC.DD->ModeList[0];
  const s32 modes = std::clamp(PC.DD->NumModes, 0, MaxDisplayModes);
  for (s32 i = 0; i < modes; ++i) {
    const ModeRecord& m = PC.DD->ModeList[i];
    if (m.w == wanted.w && m.h == wanted.h && m.bpp == wanted.bpp) PC.Mode = &PC.DD->ModeList[i];
  }

  RenderMode = PC.bNativeSoftware != 0 ? RENDER_SOFT : RENDER_D3D;
  DebugLog("INFO RenderMode set to %s mode.\n",
           PC.bNativeSoftware != 0 ? "native software render" : "Direct3d render");
  DebugLog("INFO Screen mode %dx%dx%d selected.\n", PC.Mode->w, PC.Mode->h, PC.Mode->bpp);
  DebugLog("\n");
}

}  // namespace

// The window must exist before the drivers are probed, and the probe must end before the choice.
// The result is 0 when the class registration fails, and PC is then left cleared with no choices
// made. A failed enumeration is logged and the choice is still made from the records at hand.
s32 ExamineMachine() {
  std::memset(&PC, 0, sizeof PC);
  DebugLog("---------------------\n");
  DebugLog("BEGIN EXAMINE MACHINE\n\n");

  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ExamineProc;
  wc.hInstance = myglobs.hInstance;
  wc.hIcon = LoadIconA(myglobs.hInstance, "AppIcon");
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // the platform has no stock brushes; nothing is drawn here
  wc.lpszMenuName = "";
  wc.lpszClassName = ExamineClassName;
  if (RegisterClassExA(&wc) == 0) return 0;

  const HWND window = CreateExamineWindow();
  // ExamineDDEnumCallback passes this handle to SetCooperativeLevel, so it has to be set before
  // the enumeration starts.
  myglobs.hWndMain = window;
  if (window == nullptr) DebugLog("ExamineMachine : the examination window could not be made.\n");

  PC.NumDDDrivers = 0;
  const HRESULT result = DirectDrawEnumerateA(ExamineDDEnumCallback, nullptr);
  if (result != DD_OK) LogFailedCall("DirectDrawEnumerateA(ExamineDDEnumCallback, 0)", result);

  DebugLog("END EXAMINE MACHINE\n");
  DebugLog("-------------------\n\n");
  DebugLog("--------------------\n");
  DebugLog("BEGIN SELECT DRIVERS\n\n");

  ChooseDriverDeviceAndMode();

  // Without a window there is nothing to destroy and no quit message will
  // ever be posted: the drain loop would wait forever, so it is skipped.
  if (window != nullptr) {
    // DestroyWindow sends WM_DESTROY to ExamineProc before it returns, and that posts the quit
    // message awaited below. Taking WM_QUIT out of the queue here keeps it from ending a message
    // loop that runs later on this thread.
    DestroyWindow(window);
    for (;;) {
      const BOOL got = GetMessageA(&myglobs.msg, nullptr, 0, 0);
      if (got <= 0 || myglobs.msg.message == WM_QUIT) break;
      if (myglobs.hWndMain != nullptr &&
          TranslateAcceleratorA(myglobs.hWndMain, myglobs.hAccel, &myglobs.msg) != 0) {
        continue;
      }
      TranslateMessage(&myglobs.msg);
      DispatchMessageA(&myglobs.msg);
    }
  }
  myglobs.hWndMain = nullptr;

  DebugLog("END SELECT DRIVERS\n");
  DebugLog("------------------\n\n");
  return 1;
}

// WM_DESTROY posts the quit message that ends the drain loop in ExamineMachine. It still goes on
// to DefWindowProcA, like the other messages.
LRESULT ExamineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DebugLog("ExamineProc\n");
  if (message == WM_DESTROY) {
    myglobs.hWndMain = nullptr;
    PostQuitMessage(0);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Probes one driver into the next free slot of PC. The slot counts once NumDDDrivers is raised
// near the end; the failure exits before that clear it, so the following driver reuses it and no
// half-filled record stays. The result is 1 on every path, because 0 would stop the enumeration
// and hide the remaining drivers. A null guid stands for the primary display driver.
BOOL ExamineDDEnumCallback(GUID* guid, char* description, char* name, void* /*context*/) {
  // A machine with more drivers than the record holds: the rest are not probed.
  if (PC.NumDDDrivers >= MaxDDDrivers) {
    DebugLog("DIRECT DRAW DEVICE : Device %s,%s not examined - no room for more than %d drivers.\n\n",
             name != nullptr ? name : "", description != nullptr ? description : "", MaxDDDrivers);
    return 1;
  }
  DDDriverRecord* ddinfo = &PC.DDDriver[PC.NumDDDrivers];
  std::memset(ddinfo, 0, sizeof *ddinfo);
  DebugLog("ExamineDDEnumCallback...");
  DebugLog(guid != nullptr ? "lpGUID ok\n" : "lpGUID invalid\n");

  IDirectDraw* tempDD = nullptr;
  if (DirectDrawCreate(guid, &tempDD, nullptr) != DD_OK || tempDD == nullptr) {
    std::memset(ddinfo, 0, sizeof *ddinfo);
    return 1;
  }
  HRESULT result = tempDD->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&ddinfo->DDDevice));
  tempDD->Release();
  if (result != DD_OK) {
    LogFailedCall("tempDD->QueryInterface(IID_IDirectDraw2, (LPVOID *) & (ddinfo->DDDevice))", result);
    std::memset(ddinfo, 0, sizeof *ddinfo);
    return 1;
  }

  result = ddinfo->DDDevice->SetCooperativeLevel(myglobs.hWndMain,
                                                 DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX);
  if (result != DD_OK) {
    LogFailedCall("ddinfo->DDDevice->SetCooperativeLevel(myglobs.hWndMain, 0x00000010l | 0x00000001l | 0x00000040l)",
                  result);
  }

  ddinfo->Caps.dwSize = sizeof ddinfo->Caps;
  if (ddinfo->DDDevice->GetCaps(&ddinfo->Caps, nullptr) != DD_OK) {
    ddinfo->DDDevice->Release();
    std::memset(ddinfo, 0, sizeof *ddinfo);
    return 1;
  }

  DDSCAPS caps = {DDSCAPS_TEXTURE};
  DWORD total = 0;
  DWORD free = 0;
  result = ddinfo->DDDevice->GetAvailableVidMem(&caps, &total, &free);
  // On failure the fields keep the zeros from the memset, so a driver with a GUID then falls below
  // the minimum and is skipped.
  if (result != DD_OK) {
    LogFailedCall("ddinfo->DDDevice->GetAvailableVidMem(&caps, &ddinfo->TexVidMemTotal, &ddinfo->TexVidMemFree)",
                  result);
  } else {
    ddinfo->TexVidMemTotal = total;
    ddinfo->TexVidMemFree = free;
  }

  // The primary driver, which has no GUID, passes by both memory tests and keeps this 1.
  ddinfo->bLowVidMem = 1;
  if (guid != nullptr) {
    if (ddinfo->TexVidMemFree < TextureMemoryMinimum) {
      DebugLog("DIRECT DRAW DEVICE : Device %s,%s reports less than %d texture memory free - skipping.\n\n",
               name != nullptr ? name : "", description != nullptr ? description : "",
               static_cast<int>(TextureMemoryMinimum));
      ddinfo->DDDevice->Release();
      std::memset(ddinfo, 0, sizeof *ddinfo);
      return 1;
    }
    ddinfo->bLowVidMem = ddinfo->TexVidMemFree < TextureMemoryLow ? 1 : 0;
  }

  ddinfo->bValid = 1;
  ddinfo->bHardware = (ddinfo->Caps.dwCaps & DDCAPS_NOHARDWARE) == 0 ? 1 : 0;
  ddinfo->b3D = (ddinfo->Caps.dwCaps & DDCAPS_3D) != 0 ? 1 : 0;
  ddinfo->bSysVidDMA = (ddinfo->Caps.dwSVBCaps & DDCAPS_CANBLTSYSMEM) != 0 ? 1 : 0;

  CopyName(ddinfo->Name, name);
  CopyName(ddinfo->Description, description);
  if (guid != nullptr) {
    ddinfo->Guid = *guid;
  } else {
    // This overrides the caps result, so the driver search in ChooseDriverDeviceAndMode cannot
    // pick the primary as a hardware driver; it can be chosen only as slot 0.
    ddinfo->bHardware = 0;
  }

  result = ddinfo->DDDevice->EnumDisplayModes(0, nullptr, ddinfo, ExamineDDModesEnumCallback);
  if (result != DD_OK) {
    LogFailedCall("ddinfo->DDDevice->EnumDisplayModes(0, 0, (LPVOID) ddinfo, ExamineDDModesEnumCallback)",
                  result);
  }
  ddinfo->NumModes = std::clamp(ddinfo->NumModes, 0, MaxDisplayModes);
  std::sort(ddinfo->ModeList, ddinfo->ModeList + ddinfo->NumModes,
            [](const ModeRecord& a, const ModeRecord& b) { return CompareDisplayModes(a, b) < 0; });

  DebugLog("DIRECT DRAW DEVICE BASE NAME : %s.\n", ddinfo->Name);
  DebugLog("DIRECT DRAW DEVICE DESCRIPTION : %s.\n", ddinfo->Description);
  DebugLog("DIRECT DRAW DEVICE 3D SUPPORT : %s.\n", TrueFalse(ddinfo->b3D));
  DebugLog("DIRECT DRAW DEVICE HARDWARE : %s.\n", TrueFalse(ddinfo->bHardware));
  DebugLog("DIRECT DRAW SYSTEM-VIDEO DMA : %s.\n", TrueFalse(ddinfo->bSysVidDMA));
  DebugLog("DIRECT DRAW LOW VIDEO MEMORY STATUS  : %s.\n", TrueFalse(ddinfo->bLowVidMem));
  DebugLog("DIRECT DRAW DEVICE SCREEN MODES.\n");
  DebugLog("\n");
  for (s32 i = 0; i < ddinfo->NumModes; ++i) {
    const ModeRecord& m = ddinfo->ModeList[i];
    DebugLog("DDMODE %i - %dx%dx%d bit.\n", i, m.w, m.h, m.bpp);
  }

  // Direct3D is optional: without the interface the driver stays valid with no devices and can
  // still serve the software renderer.
  result = ddinfo->DDDevice->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&ddinfo->D3DDevice));
  if (result != DD_OK) {
    LogFailedCall("ddinfo->DDDevice->QueryInterface(IID_IDirect3D2, (LPVOID *) & ddinfo->D3DDevice)", result);
    ddinfo->D3DDevice = nullptr;
  } else {
    result = ddinfo->D3DDevice->EnumDevices(ExamineD3DEnumCallback, ddinfo);
    if (result != DD_OK) {
      LogFailedCall("ddinfo->D3DDevice->EnumDevices(ExamineD3DEnumCallback, (LPVOID *) ddinfo)", result);
    }
  }

  ++PC.NumDDDrivers;
  // The enumerations above needed both interfaces; they are given back now and PC keeps plain
  // data. D3DAppCreateFromHWND makes its own objects from the Guid.
  ddinfo->DDDevice->Release();
  ddinfo->DDDevice = nullptr;
  if (ddinfo->D3DDevice != nullptr) ddinfo->D3DDevice->Release();
  ddinfo->D3DDevice = nullptr;
  return 1;
}

// Appends one mode to the driver record passed as context. The count is tested before the write
// and again after it, so storing mode 128 itself ends the enumeration.
HRESULT ExamineDDModesEnumCallback(DDSURFACEDESC* desc, void* context) {
  auto* ddinfo = static_cast<DDDriverRecord*>(context);
  if (ddinfo == nullptr || desc == nullptr) return DDENUMRET_CANCEL;
  // The list is full: nothing more is stored, however the enumeration goes on.
  if (ddinfo->NumModes >= MaxDisplayModes) return DDENUMRET_CANCEL;
  ModeRecord& m = ddinfo->ModeList[ddinfo->NumModes];
  m.w = static_cast<s32>(desc->dwWidth);
  m.h = static_cast<s32>(desc->dwHeight);
  m.bpp = static_cast<s32>(desc->ddpfPixelFormat.dwRGBBitCount);
  ++ddinfo->NumModes;
  return ddinfo->NumModes >= MaxDisplayModes ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

// Depth outweighs size: 640x480x8 comes before 320x240x16, as 8 < 16. Equal modes give 0, which
// keeps the sort's "less than" test strict.
int CompareDisplayModes(const ModeRecord& a, const ModeRecord& b) {
  if (a.bpp != b.bpp) return a.bpp < b.bpp ? -1 : 1;
  if (a.w != b.w) return a.w < b.w ? -1 : 1;
  if (a.h != b.h) return a.h < b.h ? -1 : 1;
  return 0;
}

// Records one Direct3D device of the driver under probe. Every path returns D3DENUMRET_OK, so an
// unusable or surplus entry does not hide the devices after it.
HRESULT ExamineD3DEnumCallback(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                               D3DDEVICEDESC* emulation, void* context) {
  auto* ddinfo = static_cast<DDDriverRecord*>(context);
  if (ddinfo == nullptr || hardware == nullptr || emulation == nullptr) return D3DENUMRET_OK;
  // More devices than the record holds: the rest are not recorded.
  if (ddinfo->NumD3DDrivers >= MaxD3DDevices) {
    DebugLog("D3D : Device >>>%s<<< not recorded - no room for more than %d devices.\n",
             description != nullptr ? description : "", MaxD3DDevices);
    return D3DENUMRET_OK;
  }
  D3DDeviceRecord* device = &ddinfo->D3DDriver[ddinfo->NumD3DDrivers];
  std::memset(device, 0, sizeof *device);

  device->bHardwareAccel = hardware->dcmColorModel != 0 ? 1 : 0;
  // The dwDevCaps bits count only when dwFlags marks them as filled in. A device that cannot draw
  // transformed and lit vertices loses its acceleration flag, and with it the chance to be chosen.
  if ((hardware->dwFlags & D3DDD_DEVCAPS) != 0 &&
      (hardware->dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX) == 0) {
    DebugLog("D3D : Device >>>%s<<< has no hardware primitive rendering.\n",
             description != nullptr ? description : "");
    device->bHardwareAccel = 0;
  }

  if (guid != nullptr) device->Guid = *guid;
  CopyName(device->Name, name);
  CopyName(device->Description, description);
  // Picked by colour model, not by bHardwareAccel: a device that lost the flag above still keeps
  // its hardware description.
  device->Desc = hardware->dcmColorModel != 0 ? *hardware : *emulation;

  const D3DDEVICEDESC& d = device->Desc;
  device->bTextureFlag = (d.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE) != 0 ? 1 : 0;
  device->bSquareOnly = (d.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0 ? 1 : 0;
  device->bAlphaBlend = (d.dpcTriCaps.dwSrcBlendCaps & D3DPBLENDCAPS_BOTHSRCALPHA) != 0 ? 1 : 0;
  device->bZBuffer = d.dwDeviceZBufferBitDepth != 0 ? 1 : 0;

  DebugLog("\n");
  DebugLog("DIRECT 3D DEVICE BASE NAME : %s.\n", device->Name);
  DebugLog("DIRECT 3D DEVICE DESCRIPTION : %s.\n", device->Description);
  DebugLog("DIRECT 3D DEVICE TextureFlag\t:\t%s.\n", TrueFalse(device->bTextureFlag));
  DebugLog("DIRECT 3D DEVICE ZBufferFlag : %s.\n", TrueFalse(device->bZBuffer));
  DebugLog("DIRECT 3D DEVICE HardwareAccel : %s.\n", TrueFalse(device->bHardwareAccel));
  DebugLog("DIRECT 3D DEVICE SquareOnly : %s.\n", TrueFalse(device->bSquareOnly));
  DebugLog("DIRECT 3D DEVICE Alpha blending is %s.\n", device->bAlphaBlend != 0 ? "ON" : "OFF");
  DebugLog("\n");

  device->bValid = 1;
  ++ddinfo->NumD3DDrivers;
  return D3DENUMRET_OK;
}

// D3DAppCreateFromHWND sets the count to zero before it enumerates, so the formats of an earlier
// creation are overwritten and not added to.
HRESULT CreateD3DEnumTextureFormatsCallback(DDSURFACEDESC* desc, void* context) {
  auto* device = static_cast<D3DDeviceRecord*>(context);
  if (device == nullptr || desc == nullptr) return D3DENUMRET_OK;
  // More formats than the record holds: the rest are not recorded.
  if (device->NumTextureFormats >= MaxTextureFormats) {
    DebugLog("DIRECT 3D Texture Format not recorded - no room for more than %d formats.\n",
             MaxTextureFormats);
    return D3DENUMRET_OK;
  }
  const s32 index = std::max(device->NumTextureFormats, 0);
  TextureFormatRecord* format = &device->TextureFormat[index];
  std::memset(format, 0, sizeof *format);
  format->SurfaceDesc = *desc;

  const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
  // Eight bits win if both palette flags are set. The channel widths of a palettized format stay 0
  // from the memset.
  if ((pf.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) != 0) {
    format->IndexBits = (pf.dwFlags & DDPF_PALETTEINDEXED8) != 0 ? 8 : 4;
    format->bPalettized = 1;
    format->bAlphaPixels = 0;
    format->RGBBits = 0;
  } else {
    format->bPalettized = 0;
    format->IndexBits = 0;
    format->RGBBits = static_cast<s16>(pf.dwRGBBitCount);
    format->bAlphaPixels = (pf.dwFlags & DDPF_ALPHAPIXELS) != 0 ? 1 : 0;
    // A format with the masks 0xF800, 0x07E0 and 0x001F gets the widths 5, 6 and 5.
    format->RedBits = MaskWidth(pf.dwRBitMask);
    format->GreenBits = MaskWidth(pf.dwGBitMask);
    format->BlueBits = MaskWidth(pf.dwBBitMask);
    format->AlphaBits = format->bAlphaPixels != 0 ? MaskWidth(pf.dwRGBAlphaBitMask) : 0;
  }

  DebugLog("\n");
  DebugLog("DIRECT 3D Texture Format %d.\n", index);
  DebugLog("Type %s", format->bPalettized != 0 ? "PAL" : "RGB");
  DebugLog("%d ", format->IndexBits != 0 ? format->IndexBits : format->RGBBits);
  if (format->bPalettized == 0) {
    DebugLog("ARGB %dx%dx%dx%d ", format->AlphaBits, format->RedBits, format->GreenBits,
             format->BlueBits);
  }
  DebugLog(format->bAlphaPixels != 0 ? "ALPHAPIXELS\n\n" : "PIXELS\n\n");

  device->NumTextureFormats = index + 1;
  return D3DENUMRET_OK;
}

// Changes just the choice in PC; the screen follows when D3DAppCreateFromHWND reads PC.Mode. It
// therefore has to run after ExamineMachine, which resets the choice, and before the creation.
// When nothing matches, the earlier mode stays.
s32 XQOverrideDisplayMode(s32 width, s32 height, s32 bpp) {
  DebugLog("XQOverrideDisplayMode(%i,%i,%i) ", width, height, bpp);
  // Only the listed modes count: the zeroed entries past the list would make
  // a 0 x 0 mode from a zeroed settings file look valid.
  if (PC.DD != nullptr) {
    const s32 modes = std::clamp(PC.DD->NumModes, 0, MaxDisplayModes);
    for (s32 i = 0; i < modes; ++i) {
      const ModeRecord& m = PC.DD->ModeList[i];
      if (m.w == width && m.h == height && m.bpp == bpp) {
        PC.Mode = &PC.DD->ModeList[i];
        DebugLog("successful.\n");
        return 1;
      }
    }
  }
  DebugLog("failed.\n");
  return 0;
}

void SetExamineWindowFactory(std::function<HWND()> factory) { WindowFactory() = std::move(factory); }

}  // namespace tarvex
