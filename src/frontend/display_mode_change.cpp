// The display-mode change: the software renderer's display made again at
// another size or depth, and Direct3D restarted at another size.
#include "frontend/display_mode_change.h"

#include <cstdint>
#include <cstdlib>

#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/texture_pages.h"
#include "devices/input.h"
#include "display/errors.h"
#include "display/framework.h"
#include "frontend/scene_loaders.h"
#include "frontend/screen_loop.h"
#include "platform/com.h"
#include "race/cameras/cameras.h"
#include "race/sound_dispatch.h"
#include "raster/palette.h"
#include "raster/polygon_functions.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/frame.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

// The mode every machine shows, the last resort of a failed change.
constexpr s32 SafeWidth = 640;
constexpr s32 SafeHeight = 480;
constexpr s32 SafeBpp = 16;

void Check(HRESULT result, const char* call) {
  if (result != DD_OK) LogFailedCall(call, result);
}

void ReleaseDisplay() {
  ReleaseAndClear(lpPalette);
  ReleaseAndClear(TarvexPalette);
  ReleaseAndClear(d3dappi.lpBackBuffer);
  ReleaseAndClear(d3dappi.lpFrontBuffer);
  ReleaseAndClear(d3dappi.lpDD);
}

// The DirectDraw object, the display mode and the flipping pair at
// w x h x bpp; false (and nothing kept) when the mode or a surface cannot be
// made.
bool MakeDisplay(s32 w, s32 h, s32 bpp) {
  IDirectDraw* tempDD = nullptr;
  HRESULT result = DirectDrawCreate(nullptr, &tempDD, nullptr);
  Check(result, "DirectDrawCreate(0,&tempDD,0)");
  if (result != DD_OK || tempDD == nullptr) return false;
  result = tempDD->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&d3dappi.lpDD));
  Check(result, "tempDD->QueryInterface(IID_IDirectDraw2,(LPVOID*)&d3dappi.lpDD)");
  tempDD->Release();
  if (result != DD_OK) d3dappi.lpDD = nullptr;
  DebugLog("d3dappi.hwnd=%x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(d3dappi.hwnd)));
  DebugLog("d3dappi.lpDD=%x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(d3dappi.lpDD)));
  if (d3dappi.lpDD == nullptr) return false;

  Check(d3dappi.lpDD->SetCooperativeLevel(d3dappi.hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX),
        "d3dappi.lpDD->SetCooperativeLevel(d3dappi.hwnd,0x00000010l|0x00000001l|0x00000040l)");
  result = d3dappi.lpDD->SetDisplayMode(static_cast<DWORD>(w), static_cast<DWORD>(h), static_cast<DWORD>(bpp), 0, 0);
  Check(result, "d3dappi.lpDD->SetDisplayMode(SWIDTH,SHEIGHT,SBPP,0,0)");
  bool made = result == DD_OK;

  if (made) {
    DDSURFACEDESC ddsd = {};
    ddsd.dwSize = sizeof ddsd;
    ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    ddsd.dwBackBufferCount = 1;
    ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    result = D3DAppICreateSurface(&ddsd, &d3dappi.lpFrontBuffer);
    Check(result, "D3DAppICreateSurface(&ddsd,&d3dappi.lpFrontBuffer)");
    if (result != DD_OK) d3dappi.lpFrontBuffer = nullptr;
    made = d3dappi.lpFrontBuffer != nullptr;
  }
  if (made) {
    DDSCAPS ddscaps = {DDSCAPS_BACKBUFFER};
    result = d3dappi.lpFrontBuffer->GetAttachedSurface(&ddscaps, &d3dappi.lpBackBuffer);
    Check(result, "d3dappi.lpFrontBuffer->GetAttachedSurface(&ddscaps,&d3dappi.lpBackBuffer)");
    if (result != DD_OK) d3dappi.lpBackBuffer = nullptr;
    made = d3dappi.lpBackBuffer != nullptr;
  }
  if (!made) ReleaseDisplay();
  return made;
}

// The 8-bit palette object on the front buffer.
void MakeScreenPalette() {
  HRESULT result = d3dappi.lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, pal, &TarvexPalette, nullptr);
  Check(result, "d3dappi.lpDD->CreatePalette(0x00000004l|0x00000040l,&pal[0],&TarvexPalette,0)");
  if (result != DD_OK) {
    TarvexPalette = nullptr;
    return;
  }
  Check(d3dappi.lpFrontBuffer->SetPalette(TarvexPalette), "d3dappi.lpFrontBuffer->SetPalette(TarvexPalette)");
}

}  // namespace

s32 PXL_SetResolution(s32 w, s32 h, s32 bpp) {
  DebugLog("PXL_SetResolution(%i,%i,%i)...0\n", w, h, bpp);
  const s32 oldClass = CurrentDepthClass();
  const s32 oldW = SWIDTH, oldH = SHEIGHT, oldBpp = SBPP;
  DebugLog("d3dappi.lpDD=%x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(d3dappi.lpDD)));
  ReleaseDisplay();
  DebugLog("d3dappi.lpDD=%x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(d3dappi.lpDD)));

  // A mode that cannot be shown gives way to the one that was showing, and
  // that to the mode every machine has: the renderer never goes on without
  // its surfaces.
  const s32 tries[3][3] = {{w, h, bpp}, {oldW, oldH, oldClass}, {SafeWidth, SafeHeight, SafeBpp}};
  s32 shown = -1;
  for (s32 t = 0; t < 3 && shown < 0; ++t) {
    if (t > 0) {
      DebugLog("\nPXL_SetResolution: %ix%ix%i cannot be shown, trying %ix%ix%i\n", tries[t - 1][0], tries[t - 1][1],
               tries[t - 1][2], tries[t][0], tries[t][1], tries[t][2]);
    }
    SWIDTH = tries[t][0];
    SHEIGHT = tries[t][1];
    SBPP = tries[t][2];
    if (MakeDisplay(SWIDTH, SHEIGHT, SBPP)) shown = t;
  }
  if (shown < 0) {
    DebugLog("PXL_SetResolution: no display mode can be shown\n");
    return 0;
  }

  if (SBPP == 8) {
    if (oldClass == 16) {
      MakePaletteTables(OptionsPalette.data(), PALTABLES_INVERSE | PALTABLES_MIX | PALTABLES_ADD |
                                                   PALTABLES_SUBTRACT | PALTABLES_SHADE);
      FadeLevel = -256;
      FadeState = 1;
    }
    MakeScreenPalette();
  }

  InitSoftwareRenderer();
  d3dappi.ClientWidth = SWIDTH;
  d3dappi.ClientHeight = SHEIGHT;
  DebugLog("SWIDTH=%i\n", SWIDTH);
  DebugLog("SHEIGHT=%i\n", SHEIGHT);
  DebugLog("TWIDTH=%i\n", TWIDTH);
  DebugLog("SBPP=%i\n", SBPP);

  MakeGouraudRamps();
  // The members draw for one pixel format: 8, 5-5-5 or 5-6-5.
  if (SBPP != oldBpp) {
    InitPolygonPointers();
    ResetPolygonFunctionPointers();
  }
  SetScreenDimensions();
  SetViewportSize();
  StoreGameViewport();
  SetViewport(&GameViewRecord);
  ScreenClearCount = 2;

  const s32 newClass = CurrentDepthClass();
  if (newClass == 16 && oldClass == 8) {
    std::free(InverseColourMap);
    InverseColourMap = nullptr;
    for (u8*& table : ColourTables8) {
      std::free(table);
      table = nullptr;
    }
    PXL_Textures8to16();
  } else if (newClass == 8 && oldClass == 16) {
    PXL_Textures16to8();
  }

  AltF4HoldOff = 1;
  GameSettings.Interlace = 0;
  GameSettings.CurrentMode = SWIDTH << 16 | SHEIGHT;
  DebugLog("PXL_SetResolution(%i,%i,%i)...1\n", SWIDTH, SHEIGHT, newClass);
  return shown == 0 ? 1 : 0;
}

s32 AdjustResolution(s32 step) {
  DebugLog("AdjustResolution\n");
  FindModeRange();
  s32 next = CurrentModeIndex + step;
  if (next < ModeRangeFirst) next = ModeRangeFirst;
  if (next > ModeRangeLast) next = ModeRangeLast;
  if (next == CurrentModeIndex || ListedModes() == 0) return 0;
  CurrentModeIndex = next;
  ModeRecord& mode = PC.DD->ModeList[next];
  GameSettings.CurrentMode = mode.w << 16 | mode.h;
  PlaySoundEffect(28, 0, 0, 0);
  AltF4HoldOff = 0;
  if (!UsesSoftwareRenderer()) {
    SWIDTH = mode.w;
    SHEIGHT = mode.h;
    SetScreenDimensions();
    SetViewportSize();
    StoreGameViewport();
    ScreenClearCount = 2;
    PC.Mode = &mode;
    RestartD3D();
    // A mode that could not be made left another showing: the sizes, the
    // index and the settings follow the one that is.
    if (PC.Mode != &mode && PC.Mode != nullptr) {
      SWIDTH = PC.Mode->w;
      SHEIGHT = PC.Mode->h;
      SetScreenDimensions();
      SetViewportSize();
      StoreGameViewport();
      GameSettings.CurrentMode = SWIDTH << 16 | SHEIGHT;
      FindCurrentMode();
    }
    D3D_SetViewport(&GameViewRecord);
  } else {
    PXL_SetResolution(mode.w, mode.h, CurrentDepthClass());
    // A mode that could not be shown leaves the index on the one that is.
    FindCurrentMode();
  }
  return 1;
}

s32 AdjustColourDepth(s32 step) {
  DebugLog("AdjustColourDepth\n");
  if (!UsesSoftwareRenderer()) return 0;
  const s32 from = CurrentDepthClass();
  if (from == 8 && step < 0) return 0;
  if (from == 16 && step > 0) return 0;
  const s32 to = from == 8 ? 16 : 8;
  s32 first = 0, last = 0;
  // A list without a mode of the other class offers no change.
  if (!ClassRun(to, first, last)) return 0;
  GameSettings.SoftBpp = to;
  const s32 i = FindResMatch(SWIDTH, SHEIGHT, to);
  DebugLog("res=%i\n", i);
  const ModeRecord& mode = ListedMode(i);
  GameSettings.CurrentMode = mode.w << 16 | mode.h;
  PlaySoundEffect(28, 0, 0, 0);
  AltF4HoldOff = 0;
  PXL_SetResolution(mode.w, mode.h, to);
  GameSettings.SoftBpp = SBPP;
  FindCurrentMode();
  return 1;
}

void PXL_Textures8to16() {
  DebugLog("PXL_Textures8to16\n");
  // Every slot is nulled before the reload, so no 64 KB page of the area is
  // ever taken for a 128 KB one.
  FreeTPageSlots();
  std::free(TextureArea8);
  TextureArea8 = nullptr;
  PXL_ReLoadOptionTPages();
}

void PXL_Textures16to8() {
  DebugLog("PXL_Textures16to8\n");
  FreeTPageSlots();
  Allocate8BitTextureArea();
  PXL_ReLoadOptionTPages();
}

void PXL_ReLoadOptionTPages() {
  DebugLog("PXL_ReLoadOptionTPages\n");
  for (s32 page = 0; page < OptionScenePageCount; ++page) LoadTPageRAW(page, OptionPages[page]);
  const s32 menu = TPageRole[TPSLOT_MENU];
  LoadTPageRAW(menu, "general\\tarvex.raw");
  PXL_TintTPage(MenuTintR, MenuTintG, MenuTintB);
  LoadTPageRAW(menu + 1, "bin\\option\\opt00.raw");
  LoadTPageRAW(menu + 2, "bin\\option\\opt01.raw");
  LoadTPageRAW(menu + 3, "bin\\option\\ctrl00.raw");
}

}  // namespace tarvex
