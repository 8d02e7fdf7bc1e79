// DirectDraw as the game uses it: drivers, display modes, surfaces in memory
// with a fixed pitch, lock and unlock, a flip chain that really swaps front
// and back, palettes, colour fills and lost surfaces. The front buffer is
// shown in the SDL window of the cooperative-level window, converted to 32
// bits and scaled to fit with its aspect kept.
//
// Objects are COM-style: each interface is an abstract class whose methods
// return result codes (DD_OK on success); QueryInterface, AddRef and Release
// work as on Windows, and every version of an interface of one object (for
// example IDirectDrawSurface and IDirectDrawSurface3) shares one reference
// count. Only the names, fields, flags and codes the game uses are declared;
// the numeric values are the usual ones, since result codes reach the error
// text table and the logs.
//
// What the machine offers (drivers, modes, devices, texture memory) comes
// from the machine profile (platform/machine_profile.h).
#pragma once

#include <vector>

#include "platform/com.h"
#include "platform/gdi.h"
#include "platform/types.h"
#include "platform/win32.h"

namespace tarvex {

// Null or all-zero: the primary display driver.
inline bool IsPrimaryDriverGuid(const GUID* g) {
  if (g == nullptr) return true;
  return *g == GUID{};
}

// Interface identifiers (values of our own; only their identity matters).
extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDraw2;
extern const IID IID_IDirectDrawSurface;
extern const IID IID_IDirectDrawSurface3;
extern const IID IID_IDirectDrawPalette;

// --- result codes ----------------------------------------------------------------

constexpr HRESULT MakeDDHResult(u32 code) { return static_cast<HRESULT>(0x88760000u + code); }

inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT DDENUMRET_CANCEL = 0;
inline constexpr HRESULT DDENUMRET_OK = 1;

inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;

inline constexpr HRESULT DDERR_ALREADYINITIALIZED = MakeDDHResult(5);
inline constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDDHResult(10);
inline constexpr HRESULT DDERR_CANNOTDETACHSURFACE = MakeDDHResult(20);
inline constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = MakeDDHResult(40);
inline constexpr HRESULT DDERR_EXCEPTION = MakeDDHResult(55);
inline constexpr HRESULT DDERR_HEIGHTALIGN = MakeDDHResult(90);
inline constexpr HRESULT DDERR_INCOMPATIBLEPRIMARY = MakeDDHResult(95);
inline constexpr HRESULT DDERR_INVALIDCAPS = MakeDDHResult(100);
inline constexpr HRESULT DDERR_INVALIDCLIPLIST = MakeDDHResult(110);
inline constexpr HRESULT DDERR_INVALIDMODE = MakeDDHResult(120);
inline constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDHResult(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDHResult(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MakeDDHResult(150);
inline constexpr HRESULT DDERR_LOCKEDSURFACES = MakeDDHResult(160);
inline constexpr HRESULT DDERR_NO3D = MakeDDHResult(170);
inline constexpr HRESULT DDERR_NOALPHAHW = MakeDDHResult(180);
inline constexpr HRESULT DDERR_NOCLIPLIST = MakeDDHResult(205);
inline constexpr HRESULT DDERR_NOCOLORCONVHW = MakeDDHResult(210);
inline constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDDHResult(212);
inline constexpr HRESULT DDERR_NOCOLORKEY = MakeDDHResult(215);
inline constexpr HRESULT DDERR_NOCOLORKEYHW = MakeDDHResult(220);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDDHResult(225);
inline constexpr HRESULT DDERR_NOFLIPHW = MakeDDHResult(230);
inline constexpr HRESULT DDERR_NOGDI = MakeDDHResult(240);
inline constexpr HRESULT DDERR_NOMIRRORHW = MakeDDHResult(250);
inline constexpr HRESULT DDERR_NOTFOUND = MakeDDHResult(255);
inline constexpr HRESULT DDERR_NOOVERLAYHW = MakeDDHResult(260);
inline constexpr HRESULT DDERR_NORASTEROPHW = MakeDDHResult(280);
inline constexpr HRESULT DDERR_NOROTATIONHW = MakeDDHResult(290);
inline constexpr HRESULT DDERR_NOSTRETCHHW = MakeDDHResult(310);
inline constexpr HRESULT DDERR_NOT4BITCOLOR = MakeDDHResult(316);
inline constexpr HRESULT DDERR_NOT4BITCOLORINDEX = MakeDDHResult(317);
inline constexpr HRESULT DDERR_NOT8BITCOLOR = MakeDDHResult(320);
inline constexpr HRESULT DDERR_NOTEXTUREHW = MakeDDHResult(330);
inline constexpr HRESULT DDERR_NOVSYNCHW = MakeDDHResult(335);
inline constexpr HRESULT DDERR_NOZBUFFERHW = MakeDDHResult(340);
inline constexpr HRESULT DDERR_NOZOVERLAYHW = MakeDDHResult(350);
inline constexpr HRESULT DDERR_OUTOFCAPS = MakeDDHResult(360);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDHResult(380);
inline constexpr HRESULT DDERR_OVERLAYCANTCLIP = MakeDDHResult(382);
inline constexpr HRESULT DDERR_OVERLAYCOLORKEYONLYONEACTIVE = MakeDDHResult(384);
inline constexpr HRESULT DDERR_PALETTEBUSY = MakeDDHResult(387);
inline constexpr HRESULT DDERR_COLORKEYNOTSET = MakeDDHResult(400);
inline constexpr HRESULT DDERR_SURFACEALREADYATTACHED = MakeDDHResult(410);
inline constexpr HRESULT DDERR_SURFACEALREADYDEPENDENT = MakeDDHResult(420);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDDHResult(430);
inline constexpr HRESULT DDERR_SURFACEISOBSCURED = MakeDDHResult(440);
inline constexpr HRESULT DDERR_SURFACELOST = MakeDDHResult(450);
inline constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDDHResult(460);
inline constexpr HRESULT DDERR_TOOBIGHEIGHT = MakeDDHResult(470);
inline constexpr HRESULT DDERR_TOOBIGSIZE = MakeDDHResult(480);
inline constexpr HRESULT DDERR_TOOBIGWIDTH = MakeDDHResult(490);
inline constexpr HRESULT DDERR_UNSUPPORTEDFORMAT = MakeDDHResult(510);
inline constexpr HRESULT DDERR_UNSUPPORTEDMASK = MakeDDHResult(520);
inline constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = MakeDDHResult(537);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDDHResult(540);
inline constexpr HRESULT DDERR_XALIGN = MakeDDHResult(560);
inline constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDDHResult(561);
inline constexpr HRESULT DDERR_DIRECTDRAWALREADYCREATED = MakeDDHResult(562);
inline constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDDHResult(563);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDDHResult(564);
inline constexpr HRESULT DDERR_NOEMULATION = MakeDDHResult(565);
inline constexpr HRESULT DDERR_REGIONTOOSMALL = MakeDDHResult(566);
inline constexpr HRESULT DDERR_CLIPPERISUSINGHWND = MakeDDHResult(567);
inline constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDDHResult(568);
inline constexpr HRESULT DDERR_NOHWND = MakeDDHResult(569);
inline constexpr HRESULT DDERR_HWNDSUBCLASSED = MakeDDHResult(570);
inline constexpr HRESULT DDERR_HWNDALREADYSET = MakeDDHResult(571);
inline constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDDHResult(572);
inline constexpr HRESULT DDERR_NOPALETTEHW = MakeDDHResult(573);
inline constexpr HRESULT DDERR_BLTFASTCANTCLIP = MakeDDHResult(574);
inline constexpr HRESULT DDERR_NOBLTHW = MakeDDHResult(575);
inline constexpr HRESULT DDERR_NODDROPSHW = MakeDDHResult(576);
inline constexpr HRESULT DDERR_OVERLAYNOTVISIBLE = MakeDDHResult(577);
inline constexpr HRESULT DDERR_NOOVERLAYDEST = MakeDDHResult(578);
inline constexpr HRESULT DDERR_INVALIDPOSITION = MakeDDHResult(579);
inline constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = MakeDDHResult(580);
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDDHResult(581);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDDHResult(582);
inline constexpr HRESULT DDERR_CANTDUPLICATE = MakeDDHResult(583);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDDHResult(584);
inline constexpr HRESULT DDERR_CANTCREATEDC = MakeDDHResult(585);
inline constexpr HRESULT DDERR_NODC = MakeDDHResult(586);
inline constexpr HRESULT DDERR_WRONGMODE = MakeDDHResult(587);
inline constexpr HRESULT DDERR_IMPLICITLYCREATED = MakeDDHResult(588);
inline constexpr HRESULT DDERR_NOTPALETTIZED = MakeDDHResult(589);
inline constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDDHResult(590);
inline constexpr HRESULT DDERR_NOMIPMAPHW = MakeDDHResult(591);

// --- flags -------------------------------------------------------------------------

// SetCooperativeLevel.
inline constexpr DWORD DDSCL_FULLSCREEN = 0x00000001u;
inline constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002u;
inline constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004u;
inline constexpr DWORD DDSCL_NORMAL = 0x00000008u;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010u;
inline constexpr DWORD DDSCL_ALLOWMODEX = 0x00000040u;

// DDCAPS.dwCaps and dwSVBCaps.
inline constexpr DWORD DDCAPS_3D = 0x00000001u;
inline constexpr DWORD DDCAPS_BLT = 0x00000040u;
inline constexpr DWORD DDCAPS_PALETTE = 0x00008000u;
inline constexpr DWORD DDCAPS_COLORKEY = 0x00400000u;
inline constexpr DWORD DDCAPS_NOHARDWARE = 0x02000000u;
inline constexpr DWORD DDCAPS_BLTCOLORFILL = 0x04000000u;
inline constexpr DWORD DDCAPS_CANBLTSYSMEM = 0x80000000u;

// DDSCAPS.dwCaps.
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004u;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x00000008u;
inline constexpr DWORD DDSCAPS_FLIP = 0x00000010u;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020u;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040u;
inline constexpr DWORD DDSCAPS_PALETTE = 0x00000100u;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200u;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800u;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x00001000u;
inline constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000u;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000u;
inline constexpr DWORD DDSCAPS_VISIBLE = 0x00008000u;
inline constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000u;
inline constexpr DWORD DDSCAPS_MODEX = 0x00200000u;
inline constexpr DWORD DDSCAPS_ALLOCONLOAD = 0x04000000u;

// DDSURFACEDESC.dwFlags: which fields are valid.
inline constexpr DWORD DDSD_CAPS = 0x00000001u;
inline constexpr DWORD DDSD_HEIGHT = 0x00000002u;
inline constexpr DWORD DDSD_WIDTH = 0x00000004u;
inline constexpr DWORD DDSD_PITCH = 0x00000008u;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020u;
inline constexpr DWORD DDSD_ZBUFFERBITDEPTH = 0x00000040u;
inline constexpr DWORD DDSD_LPSURFACE = 0x00000800u;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x00001000u;
inline constexpr DWORD DDSD_CKSRCBLT = 0x00010000u;
inline constexpr DWORD DDSD_REFRESHRATE = 0x00040000u;

// DDPIXELFORMAT.dwFlags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001u;
inline constexpr DWORD DDPF_PALETTEINDEXED4 = 0x00000008u;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020u;
inline constexpr DWORD DDPF_RGB = 0x00000040u;
inline constexpr DWORD DDPF_ZBUFFER = 0x00000400u;

// Bit depths as a set (Z-buffer depths of a Direct3D device).
inline constexpr DWORD DDBD_1 = 0x00004000u;
inline constexpr DWORD DDBD_2 = 0x00002000u;
inline constexpr DWORD DDBD_4 = 0x00001000u;
inline constexpr DWORD DDBD_8 = 0x00000800u;
inline constexpr DWORD DDBD_16 = 0x00000400u;
inline constexpr DWORD DDBD_24 = 0x00000200u;
inline constexpr DWORD DDBD_32 = 0x00000100u;

// CreatePalette capabilities.
inline constexpr DWORD DDPCAPS_4BIT = 0x00000001u;
inline constexpr DWORD DDPCAPS_8BITENTRIES = 0x00000002u;
inline constexpr DWORD DDPCAPS_8BIT = 0x00000004u;
inline constexpr DWORD DDPCAPS_INITIALIZE = 0x00000008u;
inline constexpr DWORD DDPCAPS_PRIMARYSURFACE = 0x00000010u;
inline constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040u;

// Palette entry flags (peFlags). PC_RESERVED is the GDI flag the framework
// sets on the entries it animates; the stand-in ignores all of them.
inline constexpr BYTE PC_RESERVED = 0x01;
inline constexpr BYTE D3DPAL_FREE = 0x00;
inline constexpr BYTE D3DPAL_READONLY = 0x40;
inline constexpr BYTE D3DPAL_RESERVED = 0x80;

// Flip, Lock, Blt, colour keys, display-mode enumeration.
inline constexpr DWORD DDFLIP_WAIT = 0x00000001u;
inline constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000u;
inline constexpr DWORD DDLOCK_WAIT = 0x00000001u;
inline constexpr DWORD DDLOCK_READONLY = 0x00000010u;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x00000020u;
inline constexpr DWORD DDBLT_COLORFILL = 0x00000400u;
inline constexpr DWORD DDBLT_WAIT = 0x01000000u;
inline constexpr DWORD DDCKEY_DESTBLT = 0x00000002u;
inline constexpr DWORD DDCKEY_SRCBLT = 0x00000008u;
inline constexpr DWORD DDEDM_REFRESHRATES = 0x00000001u;

// --- structures ------------------------------------------------------------------------

struct DDSCAPS {
  DWORD dwCaps;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;            // DDPF_*
  DWORD dwFourCC;           // unused (0)
  DWORD dwRGBBitCount;      // bits per pixel of a surface: 8, 16 (also 5-5-5), 32
  DWORD dwRBitMask;         // 0 for palettised formats
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;  // with DDPF_ALPHAPIXELS
  DWORD dwZBufferBitDepth;  // with DDPF_ZBUFFER
};

// A surface description. Filled by GetSurfaceDesc, Lock, GetDisplayMode and
// the enumerations; read by CreateSurface for the fields that dwFlags names.
// The stand-in neither checks nor needs dwSize.
struct DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;  // DDSD_*
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;  // bytes from one row to the next; fixed at creation
  DWORD dwBackBufferCount;
  DWORD dwZBufferBitDepth;
  DWORD dwRefreshRate;
  void* lpSurface;  // the first pixel, while locked
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;  // reports DDSCAPS_VIDEOMEMORY or DDSCAPS_SYSTEMMEMORY
};

// Driver capabilities: the fields the game reads, plus the video memory.
struct DDCAPS {
  DWORD dwSize;
  DWORD dwCaps;  // DDCAPS_*
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwPalCaps;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwSVBCaps;  // system-to-video blits (DDCAPS_CANBLTSYSMEM)
  DDSCAPS ddsCaps;
};

struct DDBLTFX {
  DWORD dwSize;
  DWORD dwFillColor;  // DDBLT_COLORFILL: the pixel value (index or packed RGB)
};

// --- interfaces ----------------------------------------------------------------------

struct IDirectDrawPalette;
struct IDirectDrawSurface;
struct IDirectDrawSurface3;

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, char* description, char* name, void* context);
using LPDDENUMMODESCALLBACK = HRESULT (*)(DDSURFACEDESC* desc, void* context);

struct IDirectDrawPalette : IUnknown {
  virtual HRESULT GetCaps(DWORD* caps) = 0;
  // flags must be 0; entries [base, base + count) of 256 (16 for 4-bit).
  virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) = 0;
  virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count,
                             const PALETTEENTRY* entries) = 0;

 protected:
  ~IDirectDrawPalette() = default;
};

// Version 1 of a surface; the Direct3D device is created on this version.
// Surfaces: the primary with its back buffers (CreateSurface with
// DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX and a back-buffer
// count, in the display mode), Z-buffers (DDSCAPS_ZBUFFER with a depth of 16,
// 24 or 32 bits), textures and plain surfaces of a given pixel format. The
// caps GetSurfaceDesc reports say where each one lives: system memory when
// asked for or when the driver has no hardware, otherwise video memory
// (textures only while the driver's texture memory lasts).
struct IDirectDrawSurface : IUnknown {
  virtual HRESULT AddAttachedSurface(IDirectDrawSurface* surface) = 0;
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                      DDBLTFX* fx) = 0;
  virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) = 0;
  virtual HRESULT GetCaps(DDSCAPS* caps) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetPalette(IDirectDrawPalette** out) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT Unlock(void* pointer) = 0;

 protected:
  ~IDirectDrawSurface() = default;
};

// Version 3 of a surface: what the framework keeps in d3dappi.
struct IDirectDrawSurface3 : IUnknown {
  virtual HRESULT AddAttachedSurface(IDirectDrawSurface3* surface) = 0;
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface3* source, RECT* sourceRect, DWORD flags,
                      DDBLTFX* fx) = 0;
  // On the primary surface: swaps the memory of front and back buffer (the
  // target, or the attached back buffer when null), so that the back buffer
  // then holds the frame before last, and shows the new front buffer.
  virtual HRESULT Flip(IDirectDrawSurface3* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface3** out) = 0;
  virtual HRESULT GetCaps(DDSCAPS* caps) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetPalette(IDirectDrawPalette** out) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  virtual HRESULT IsLost() = 0;
  // rect must be null (the whole surface). A second Lock before Unlock gives
  // DDERR_SURFACEBUSY; a lost surface gives DDERR_SURFACELOST.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  // On the front buffer at 8 bits: the palette shown.
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT Unlock(void* pointer) = 0;

 protected:
  ~IDirectDrawSurface3() = default;
};

struct IDirectDraw : IUnknown {
  virtual HRESULT CreatePalette(DWORD caps, PALETTEENTRY* entries, IDirectDrawPalette** out,
                                IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) = 0;
  virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* templ, void* context,
                                   LPDDENUMMODESCALLBACK callback) = 0;
  virtual HRESULT FlipToGDISurface() = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) = 0;

 protected:
  ~IDirectDraw() = default;
};

struct IDirectDraw2 : IUnknown {
  virtual HRESULT CreatePalette(DWORD caps, PALETTEENTRY* entries, IDirectDrawPalette** out,
                                IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) = 0;
  // Each listed mode once, in the profile's order; the description's
  // dwRGBBitCount is the mode's depth (8, 15 or 16), the masks tell 5-5-5
  // from 5-6-5. Stops when the callback returns DDENUMRET_CANCEL.
  virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* templ, void* context,
                                   LPDDENUMMODESCALLBACK callback) = 0;
  // Nothing to do: message boxes are windows of their own.
  virtual HRESULT FlipToGDISurface() = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  // Exclusive needs full screen and a window; normal takes a null window.
  // Flip presents into the SDL window of the last window given.
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  // bpp 8, 15 (5-5-5) or 16; DDERR_INVALIDMODE for a mode the driver does not
  // list.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate,
                                 DWORD flags) = 0;
  virtual HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) = 0;

 protected:
  ~IDirectDraw2() = default;
};

using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAW2 = IDirectDraw2*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWSURFACE3 = IDirectDrawSurface3*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;
using LPDDSURFACEDESC = DDSURFACEDESC*;

// --- global functions ----------------------------------------------------------------

// Calls back once per driver of the machine profile, in order, the primary
// first with a null GUID; stops when the callback returns 0.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);
// A null or all-zero GUID selects the primary driver; an unknown GUID gives
// DDERR_INVALIDDIRECTDRAWGUID.
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer);

// --- test interface ----------------------------------------------------------------------

// Stand-in objects alive now (DirectDraw and Direct3D objects, surfaces,
// palettes, devices, viewports, materials). 0 once everything is released.
s32 DDrawLiveObjectCount();

// The image a Flip showed, 32 bits a pixel (0x00RRGGBB): the front buffer
// scaled into the target with its aspect kept, black bars around. It is made
// only when asked for: by a target size set below (the front buffer is then
// converted on the CPU, the reference picture, and no window is drawn), when
// there is no window to show in (converted at the frame's own size), or
// while window presents are captured (the picture is read back from the
// window's OpenGL framebuffer; a window without OpenGL is drawn through the
// same CPU conversion, which is then the picture). Otherwise it holds the
// last image made.
struct PresentedImage {
  s32 width = 0;
  s32 height = 0;
  std::vector<u32> pixels;  // width x height, rows top to bottom
  bool fromWindow = false;  // read back from a window drawn with OpenGL
};
const PresentedImage& DDrawLastPresentedImage();
// Flips that presented a frame since the start.
u32 DDrawPresentCount();
// Presents into an image of this size instead of the window (0, 0: the
// window, or the frame's own size when there is no window).
void DDrawSetPresentTargetSize(s32 width, s32 height);
// While on, each Flip into a window also reads the window's picture into the
// presented image.
void DDrawCaptureWindowPresents(bool on);
// A window that no one can see (SDL's offscreen or dummy video driver) gets
// no drawing of its frames, unless a test captures its presents as above or
// this is on (the benchmarks of presentation).
void DDrawShowUnseenWindows(bool on);
// While on, presents drawn with OpenGL find the frame pixel of each window
// pixel by integer arithmetic, as they do by themselves in windows too large
// for the faster way.
void DDrawPresentWithIntegerMapping(bool on);

}  // namespace tarvex
