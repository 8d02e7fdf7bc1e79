// The Direct3D flip: a frame drawn by the device on the accelerator's back
// buffer (16 bits, with a Z-buffer) and shown in a window of the frame's
// size, at 640 x 480, 1024 x 768 and 1920 x 1080, beside a memcpy of the
// frame (the memory-bandwidth floor). Nothing is read back: the flip draws
// the back buffer's texture into the window, and each benchmark fails when
// a surface was read back while it ran. Runs headless on SDL's offscreen
// driver unless another is chosen.
//
//   BM_D3DFrame/empty   the viewport cleared, an empty scene, the flip
//   BM_D3DFrame/menu    the same with a menu's worth of rectangles between:
//                       kMenuRects quads of two triangles, one draw call
//                       each, alternating between blended and opaque as a
//                       menu's pages do, textured from one page when the
//                       device gives texture handles (the label says)
//     cpu time          the game's thread: the calls' own work (commands,
//                       vertex copies, state); the drawing may still be
//                       under way in OpenGL when the flip returns
//     "flip"            of that, the Flip call alone, CPU seconds per frame
//     "x_memcpy"        the frame's CPU time over the memcpy of the frame
//   BM_D3DFrameFinished the same frames, then waiting for OpenGL to finish:
//                       wall time, and the CPU time of the whole process.
//                       With a software OpenGL (Mesa's llvmpipe) this is
//                       where its own drawing (in its threads) shows.
//   BM_MemcpyFrame      memcpy of a 16-bit frame of each size.
//
// Under llvmpipe, LP_NUM_THREADS=0 LP_NO_RAST=1 leaves BM_D3DFrame with the
// calls' own work and none of the drawing.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_profile.h"
#include "bench_support.h"
#include "platform/d3d.h"
#include "platform/d3d_internal.h"
#include "platform/d3d_trace.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "platform/win32.h"

namespace tarvex {
namespace {

LRESULT QuietProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// A menu frame's rectangles: a page of buttons, texts and pictures.
constexpr int kMenuRects = 300;

template <typename T>
void ReleaseOf(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

// What the framework makes in Direct3D mode, at w x h x 16 in a window of
// that size: the flip chain, a Z-buffer, the device, a viewport with a
// background material, and a 256 x 256 texture page when the device takes
// one.
struct D3DScreen {
  HWND hwnd = nullptr;
  IDirectDraw2* dd = nullptr;
  IDirect3D2* d3d = nullptr;
  IDirectDrawSurface3* front = nullptr;
  IDirectDrawSurface3* back = nullptr;
  IDirectDrawSurface3* z = nullptr;
  IDirect3DDevice2* device = nullptr;
  IDirect3DViewport2* viewport = nullptr;
  IDirect3DMaterial2* background = nullptr;
  IDirectDrawSurface3* pageSource = nullptr;
  IDirectDrawSurface3* page = nullptr;
  D3DTEXTUREHANDLE pageHandle = 0;
  s32 width = 0, height = 0;

  IDirectDrawSurface3* Surface(DDSURFACEDESC desc) {
    desc.dwSize = sizeof desc;
    IDirectDrawSurface* s1 = nullptr;
    if (dd->CreateSurface(&desc, &s1, nullptr) != DD_OK) return nullptr;
    IDirectDrawSurface3* s = nullptr;
    s1->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&s));
    s1->Release();
    return s;
  }

  bool Open(s32 w, s32 h) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DDrawShowUnseenWindows(true);  // the flip draws as into a seen window
    bench::InstallLargeScreenProfile();
    width = w;
    height = h;
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = QuietProc;
      wc.lpszClassName = "D3DFlipBench";
      registered = RegisterClassExA(&wc) != 0;
    }
    hwnd = CreateWindowExA(0, "D3DFlipBench", "BackBuffer", 0, 0, 0, w, h, nullptr, nullptr, nullptr,
                           nullptr);
    GUID accel = CurrentMachineProfile().drivers[1].guid;
    GUID hal = CurrentMachineProfile().drivers[1].devices[1].guid;
    IDirectDraw* dd1 = nullptr;
    if (hwnd == nullptr || DirectDrawCreate(&accel, &dd1, nullptr) != DD_OK) return false;
    dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd));
    dd1->Release();
    if (dd->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d)) != DD_OK) return false;
    dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX);
    if (dd->SetDisplayMode(static_cast<DWORD>(w), static_cast<DWORD>(h), 16, 0, 0) != DD_OK) return false;

    DDSURFACEDESC chain{};
    chain.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    chain.dwBackBufferCount = 1;
    chain.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
                           DDSCAPS_VIDEOMEMORY;
    front = Surface(chain);
    if (front == nullptr) return false;
    DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
    front->GetAttachedSurface(&backCaps, &back);
    DDSURFACEDESC zd{};
    zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    zd.dwWidth = static_cast<DWORD>(w);
    zd.dwHeight = static_cast<DWORD>(h);
    zd.dwZBufferBitDepth = 16;
    zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    z = Surface(zd);
    if (back == nullptr || z == nullptr || back->AddAttachedSurface(z) != DD_OK) return false;

    IDirectDrawSurface* target = nullptr;
    back->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&target));
    const HRESULT made = d3d->CreateDevice(hal, target, &device);
    target->Release();
    if (made != DD_OK) return false;
    d3d->CreateViewport(&viewport, nullptr);
    device->AddViewport(viewport);
    D3DVIEWPORT2 vp{};
    vp.dwSize = sizeof vp;
    vp.dwWidth = static_cast<DWORD>(w);
    vp.dwHeight = static_cast<DWORD>(h);
    vp.dvClipX = -1.0f;
    vp.dvClipY = static_cast<float>(h) / static_cast<float>(w);
    vp.dvClipWidth = 2.0f;
    vp.dvClipHeight = 2.0f * static_cast<float>(h) / static_cast<float>(w);
    vp.dvMaxZ = 1.0f;
    viewport->SetViewport2(&vp);
    device->SetCurrentViewport(viewport);
    d3d->CreateMaterial(&background, nullptr);
    D3DMATERIAL m{};
    m.dwSize = sizeof m;
    m.diffuse = {0.1f, 0.2f, 0.4f, 1.0f};
    m.dwRampSize = 1;
    background->SetMaterial(&m);
    D3DMATERIALHANDLE handle = 0;
    background->GetHandle(device, &handle);
    viewport->SetBackground(handle);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA);
    OpenPage();
    return true;
  }

  // A page loaded the way the game loads its pages: a system-memory
  // surface, loaded into a video-memory texture, whose handle the draws
  // name. A device that gives no handle draws untextured.
  void OpenPage() {
    DDSURFACEDESC td{};
    td.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    td.dwWidth = 256;
    td.dwHeight = 256;
    td.ddpfPixelFormat = DefaultTextureFormats()[0];
    td.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    pageSource = Surface(td);
    td.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD;
    page = Surface(td);
    if (pageSource == nullptr || page == nullptr) return;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    if (pageSource->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) == DD_OK) {
      auto* p = static_cast<u8*>(d.lpSurface);
      for (size_t k = 0; k < static_cast<size_t>(d.lPitch) * 256; ++k) p[k] = static_cast<u8>(k * 13 + (k >> 8));
      pageSource->Unlock(nullptr);
    }
    IDirect3DTexture2* from = nullptr;
    IDirect3DTexture2* to = nullptr;
    if (pageSource->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&from)) == DD_OK &&
        page->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&to)) == DD_OK &&
        to->Load(from) == D3D_OK && to->GetHandle(device, &pageHandle) != D3D_OK) {
      pageHandle = 0;
    }
    ReleaseOf(from);
    ReleaseOf(to);
  }

  void Close() {
    ReleaseOf(page);
    ReleaseOf(pageSource);
    ReleaseOf(background);
    ReleaseOf(viewport);
    ReleaseOf(device);
    ReleaseOf(z);
    ReleaseOf(back);
    ReleaseOf(front);
    if (dd != nullptr) {
      dd->RestoreDisplayMode();
      dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    }
    ReleaseOf(d3d);
    ReleaseOf(dd);
    if (hwnd != nullptr) DestroyWindow(hwnd);
    *this = D3DScreen{};
  }
};

// The vertices of a menu's rectangles, laid out over the screen once.
struct MenuRects {
  std::vector<D3DTLVERTEX> vertices;
  WORD indices[6] = {0, 1, 2, 0, 2, 3};

  MenuRects(s32 w, s32 h) {
    for (int i = 0; i < kMenuRects; ++i) {
      const float x = static_cast<float>((i * 97) % (w - 128));
      const float y = static_cast<float>((i * 61) % (h - 64));
      const float rw = 32.0f + static_cast<float>((i * 37) % 96);
      const float rh = 16.0f + static_cast<float>((i * 23) % 48);
      const D3DCOLOR c = (i % 2 == 0 ? 0xC0000000u : 0xFF000000u) | ((static_cast<u32>(i) * 0x2F5B3u) & 0xFFFFFFu);
      const float u0 = static_cast<float>(i % 8) / 8.0f, v0 = static_cast<float>(i / 8 % 8) / 8.0f;
      vertices.push_back({x, y, 0.5f, 1.0f, c, 0, u0, v0});
      vertices.push_back({x + rw, y, 0.5f, 1.0f, c, 0, u0 + 0.125f, v0});
      vertices.push_back({x + rw, y + rh, 0.5f, 1.0f, c, 0, u0 + 0.125f, v0 + 0.125f});
      vertices.push_back({x, y + rh, 0.5f, 1.0f, c, 0, u0, v0 + 0.125f});
    }
  }
};

// One frame: the viewport cleared (colour and depth), the scene with the
// menu's rectangles when given, the flip; the Flip call's CPU seconds are
// added to *flip.
void DrawFrame(D3DScreen& s, const MenuRects* menu, double* flip) {
  D3DRECT all{0, 0, s.width, s.height};
  s.viewport->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  s.device->BeginScene();
  if (menu != nullptr) {
    s.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, s.pageHandle);
    for (int i = 0; i < kMenuRects; ++i) {
      s.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, i % 2 == 0 ? 1 : 0);
      s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX,
                                     const_cast<D3DTLVERTEX*>(&menu->vertices[static_cast<size_t>(4 * i)]), 4,
                                     const_cast<WORD*>(menu->indices), 6, D3DDP_WAIT);
    }
  }
  s.device->EndScene();
  const double start = bench::ThreadSeconds();
  s.front->Flip(nullptr, DDFLIP_WAIT);
  *flip += bench::ThreadSeconds() - start;
}

s64 FrameBytes(const benchmark::State& state) { return state.range(1) * state.range(2) * 2; }

// Frames as BM_D3DFrame times them; `finish` waits for OpenGL after each.
void RunFrames(benchmark::State& state, bool finish) {
  const bool withMenu = state.range(0) != 0;
  const s32 w = static_cast<s32>(state.range(1));
  const s32 h = static_cast<s32>(state.range(2));
  D3DScreen s;
  if (!s.Open(w, h) || !dd::MakeGlCurrent()) {
    state.SkipWithError("no Direct3D device on an OpenGL window");
    s.Close();
    return;
  }
  const MenuRects menu(w, h);
  double flip = 0.0;
  // The first frames make the OpenGL objects and the driver's own memory;
  // they are not timed.
  for (int i = 0; i < 20; ++i) DrawFrame(s, withMenu ? &menu : nullptr, &flip);
  glFinish();
  flip = 0.0;
  const u32 readBacks = D3DReadBackCount();
  const double start = bench::ThreadSeconds();
  for (auto _ : state) {
    DrawFrame(s, withMenu ? &menu : nullptr, &flip);
    if (finish) glFinish();
  }
  const double perFrame = (bench::ThreadSeconds() - start) / static_cast<double>(state.iterations());
  if (!finish) glFinish();
  if (D3DReadBackCount() != readBacks) state.SkipWithError("a surface was read back");
  state.counters["flip"] = flip / static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = perFrame / bench::MemcpySeconds(static_cast<std::size_t>(FrameBytes(state)));
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * FrameBytes(state));
  state.SetLabel(std::string(withMenu ? "menu" : "empty") + " " + std::to_string(w) + "x" + std::to_string(h) +
                 (withMenu ? (s.pageHandle != 0 ? " textured" : " untextured") : ""));
  s.Close();
}

void BM_D3DFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_D3DFrameFinished(benchmark::State& state) { RunFrames(state, true); }

void FrameSizes(benchmark::internal::Benchmark* b) {
  for (s64 menu : {0, 1}) {
    for (auto [w, h] : {std::pair<s64, s64>{640, 480}, {1024, 768}, {1920, 1080}}) b->Args({menu, w, h});
  }
  b->ArgNames({"menu", "w", "h"});
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_D3DFrame)->Apply(FrameSizes);
BENCHMARK(BM_D3DFrameFinished)->Apply(FrameSizes)->MeasureProcessCPUTime()->UseRealTime();

void BM_MemcpyFrame(benchmark::State& state) {
  bench::CopyFrames(state, static_cast<std::size_t>(state.range(0) * state.range(1) * 2));
}
BENCHMARK(BM_MemcpyFrame)
    ->Args({640, 480})
    ->Args({1024, 768})
    ->Args({1920, 1080})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvex
