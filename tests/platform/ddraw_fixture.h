// Helpers shared by the DirectDraw and Direct3D stand-in tests: a driver's
// DirectDraw object, a flip chain in a given mode, and pixel access.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "platform/win32.h"

namespace tarvex::ddtest {

// The DirectDraw 2 interface of a driver (null GUID: the primary).
inline IDirectDraw2* OpenDriver(GUID* guid = nullptr) {
  IDirectDraw* dd1 = nullptr;
  if (DirectDrawCreate(guid, &dd1, nullptr) != DD_OK) return nullptr;
  IDirectDraw2* dd = nullptr;
  HRESULT r = dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd));
  dd1->Release();
  return r == DD_OK ? dd : nullptr;
}

struct Chain {
  IDirectDrawSurface3* front = nullptr;
  IDirectDrawSurface3* back = nullptr;
  void Release() {
    if (back != nullptr) back->Release();
    if (front != nullptr) front->Release();
    back = front = nullptr;
  }
};

// A primary surface with one back buffer in the current display mode.
inline Chain CreateChain(IDirectDraw2* dd, DWORD extraCaps) {
  Chain c;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | extraCaps;
  IDirectDrawSurface* s1 = nullptr;
  if (dd->CreateSurface(&desc, &s1, nullptr) != DD_OK) return c;
  s1->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&c.front));
  s1->Release();
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  c.front->GetAttachedSurface(&caps, &c.back);
  return c;
}

// The Direct3D device `guid` drawing into `back`, as the framework makes it.
inline HRESULT CreateDeviceOn(IDirect3D2* d3d, const GUID& guid, IDirectDrawSurface3* back,
                              IDirect3DDevice2** device) {
  IDirectDrawSurface* target = nullptr;
  const HRESULT asked = back->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&target));
  if (asked != DD_OK) return asked;
  const HRESULT made = d3d->CreateDevice(guid, target, device);
  target->Release();
  return made;
}

// A video-memory Z-buffer of width x height at `bits` a pixel, attached to
// `back` as the framework attaches its own.
inline HRESULT AttachZBuffer(IDirectDraw2* dd, IDirectDrawSurface3* back, s32 width, s32 height, DWORD bits,
                             IDirectDrawSurface3** z) {
  DDSURFACEDESC zd{};
  zd.dwSize = sizeof zd;
  zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  zd.dwWidth = static_cast<DWORD>(width);
  zd.dwHeight = static_cast<DWORD>(height);
  zd.dwZBufferBitDepth = bits;
  zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
  IDirectDrawSurface* made = nullptr;
  HRESULT r = dd->CreateSurface(&zd, &made, nullptr);
  if (r != DD_OK) return r;
  r = made->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(z));
  made->Release();
  if (r != DD_OK) return r;
  return back->AddAttachedSurface(*z);
}

// A viewport of the whole width x height screen, added to `device` and made
// its current one; with `clipSpace` it also carries the clip-space
// rectangle the framework gives it.
inline HRESULT AddScreenViewport(IDirect3D2* d3d, IDirect3DDevice2* device, s32 width, s32 height,
                                 bool clipSpace, IDirect3DViewport2** viewport) {
  HRESULT r = d3d->CreateViewport(viewport, nullptr);
  if (r != DD_OK) return r;
  if ((r = device->AddViewport(*viewport)) != DD_OK) return r;
  D3DVIEWPORT2 vp{};
  vp.dwSize = sizeof vp;
  vp.dwWidth = static_cast<DWORD>(width);
  vp.dwHeight = static_cast<DWORD>(height);
  if (clipSpace) {
    vp.dvClipX = -1.0f;
    vp.dvClipY = 0.75f;
    vp.dvClipWidth = 2.0f;
    vp.dvClipHeight = 1.5f;
  }
  vp.dvMaxZ = 1.0f;
  if ((r = (*viewport)->SetViewport2(&vp)) != DD_OK) return r;
  return device->SetCurrentViewport(*viewport);
}

// Fills every pixel of a 15/16-bit (or 8-bit) surface with value(x, y).
template <typename F>
void Fill(IDirectDrawSurface3* s, F value) {
  DDSURFACEDESC d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
  auto* base = static_cast<u8*>(d.lpSurface);
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    for (DWORD x = 0; x < d.dwWidth; ++x) {
      u32 v = value(static_cast<s32>(x), static_cast<s32>(y));
      if (d.ddpfPixelFormat.dwRGBBitCount == 8) {
        base[y * static_cast<DWORD>(d.lPitch) + x] = static_cast<u8>(v);
      } else {
        u16 p = static_cast<u16>(v);
        std::memcpy(base + y * static_cast<DWORD>(d.lPitch) + 2 * x, &p, 2);
      }
    }
  }
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// The 16-bit pixel at (x, y) of a locked copy of the surface.
inline u16 Pixel16(IDirectDrawSurface3* s, s32 x, s32 y) {
  DDSURFACEDESC d{};
  d.dwSize = sizeof d;
  if (s->Lock(nullptr, &d, DDLOCK_READONLY, nullptr) != DD_OK) return 0xDEAD;
  u16 p;
  std::memcpy(&p, static_cast<u8*>(d.lpSurface) + y * d.lPitch + 2 * x, 2);
  s->Unlock(nullptr);
  return p;
}

// A window of the game's kind, of this size, for presents into a window.
inline LRESULT QuietWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
inline HWND GameWindow(s32 width, s32 height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = QuietWindowProc;
    wc.lpszClassName = "DDrawPresentTest";
    registered = RegisterClassExA(&wc) != 0;
  }
  return CreateWindowExA(0, "DDrawPresentTest", "BackBuffer", 0, 0, 0, width, height, nullptr,
                         nullptr, nullptr, nullptr);
}

inline u32 Presented(s32 x, s32 y) {
  const PresentedImage& img = DDrawLastPresentedImage();
  return img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)];
}

}  // namespace tarvex::ddtest
