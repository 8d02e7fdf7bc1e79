// Presenting one 640 x 480 frame (Flip: conversion to 32 bits through the
// channel tables or the palette, and the copy into the window's surface) at
// 16 and at 8 bits per pixel, beside a memcpy of the same frame, the
// memory-bandwidth floor. Runs headless on SDL's offscreen driver unless
// another is chosen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "platform/win32.h"

namespace tarvex {
namespace {

LRESULT QuietProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// A game window, DirectDraw at 640 x 480 x bpp and its flip chain, filled.
struct Presenter {
  HWND hwnd = nullptr;
  IDirectDraw2* dd = nullptr;
  IDirectDrawSurface3* front = nullptr;
  IDirectDrawSurface3* back = nullptr;

  bool Open(s32 bpp) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = QuietProc;
      wc.lpszClassName = "PresentBench";
      registered = RegisterClassExA(&wc) != 0;
    }
    hwnd = CreateWindowExA(0, "PresentBench", "BackBuffer", 0, 0, 0, 640, 480, nullptr, nullptr,
                           nullptr, nullptr);
    IDirectDraw* dd1 = nullptr;
    if (hwnd == nullptr || DirectDrawCreate(nullptr, &dd1, nullptr) != DD_OK) return false;
    dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd));
    dd1->Release();
    dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX);
    if (dd->SetDisplayMode(640, 480, static_cast<DWORD>(bpp), 0, 0) != DD_OK) return false;
    DDSURFACEDESC desc{};
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* s = nullptr;
    if (dd->CreateSurface(&desc, &s, nullptr) != DD_OK) return false;
    s->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&front));
    s->Release();
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    front->GetAttachedSurface(&caps, &back);
    if (bpp == 8) {
      PALETTEENTRY entries[256];
      for (int i = 0; i < 256; ++i) {
        entries[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7), 0};
      }
      IDirectDrawPalette* pal = nullptr;
      dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &pal, nullptr);
      front->SetPalette(pal);
      pal->Release();
    }
    // Both buffers hold a frame of varied pixels.
    for (int i = 0; i < 2; ++i) {
      DDSURFACEDESC d{};
      back->Lock(nullptr, &d, 0, nullptr);
      auto* p = static_cast<u8*>(d.lpSurface);
      for (size_t k = 0; k < static_cast<size_t>(d.lPitch) * d.dwHeight; ++k) p[k] = static_cast<u8>(k * 31 + (k >> 9));
      back->Unlock(nullptr);
      front->Flip(nullptr, DDFLIP_WAIT);
    }
    return true;
  }
  void Close() {
    if (back != nullptr) back->Release();
    if (front != nullptr) front->Release();
    if (dd != nullptr) {
      dd->RestoreDisplayMode();
      dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
      dd->Release();
    }
    if (hwnd != nullptr) DestroyWindow(hwnd);
    *this = Presenter{};
  }
};

void BM_Present(benchmark::State& state) {
  Presenter p;
  if (!p.Open(static_cast<s32>(state.range(0)))) {
    state.SkipWithError("no display");
    p.Close();
    return;
  }
  for (auto _ : state) {
    HRESULT r = p.front->Flip(nullptr, DDFLIP_WAIT);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * 640 * 480 * (state.range(0) / 8));
  p.Close();
}
BENCHMARK(BM_Present)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_CopyFrame(benchmark::State& state) {
  size_t bytes = 640u * 480u * static_cast<size_t>(state.range(0) / 8);
  std::vector<u8> from(bytes, 0x5A);
  std::vector<u8> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * static_cast<s64>(bytes));
}
BENCHMARK(BM_CopyFrame)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvex
