// Presenting one 640 x 480 frame (Flip) at 16 and at 8 bits per pixel into
// windows of 640 x 480, 1024 x 768 and 1920 x 1080 (the game's window is
// screen-sized), beside a memcpy of the frame, the memory-bandwidth floor.
// Runs headless on SDL's offscreen driver unless another is chosen.
//
//   BM_Present          the Flip call: wall time and the calling thread's CPU
//                       time. The frame goes up as a texture and one quad is
//                       drawn; the drawing itself may still be under way when
//                       the call returns.
//   BM_PresentFinished  Flip and then waiting for OpenGL to finish: wall time
//                       and the CPU time of the whole process. With a software
//                       OpenGL (Mesa's llvmpipe) the drawing runs on the CPU,
//                       in llvmpipe's own threads, and shows here.
//   BM_Upload           the texture upload of the frame alone (and the
//                       palette at 8 bits), waited for.
//   BM_ConvertOnCpu     the CPU conversion and scaling into a 32-bit image,
//                       the way a window without OpenGL is drawn and the
//                       reference picture tests compare with.
//   BM_CopyFrame        memcpy of the frame.
//
// Under llvmpipe, LP_NUM_THREADS=0 LP_NO_RAST=1 leaves BM_Present with the
// call's own work (upload, commands, swap) and none of the drawing, the
// nearest to what a present costs the CPU beside a hardware OpenGL.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d_internal.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "platform/win32.h"

namespace tarvex {
namespace {

LRESULT QuietProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

constexpr s32 kFrameWidth = 640;
constexpr s32 kFrameHeight = 480;

// A game window, DirectDraw at 640 x 480 x bpp and its flip chain, filled.
struct Presenter {
  HWND hwnd = nullptr;
  IDirectDraw2* dd = nullptr;
  IDirectDrawSurface3* front = nullptr;
  IDirectDrawSurface3* back = nullptr;

  bool Open(s32 bpp, s32 windowWidth, s32 windowHeight) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DDrawShowUnseenWindows(true);  // the flip draws as into a seen window
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = QuietProc;
      wc.lpszClassName = "PresentBench";
      registered = RegisterClassExA(&wc) != 0;
    }
    hwnd = CreateWindowExA(0, "PresentBench", "BackBuffer", 0, 0, 0, windowWidth, windowHeight,
                           nullptr, nullptr, nullptr, nullptr);
    IDirectDraw* dd1 = nullptr;
    if (hwnd == nullptr || DirectDrawCreate(nullptr, &dd1, nullptr) != DD_OK) return false;
    dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd));
    dd1->Release();
    dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX);
    if (dd->SetDisplayMode(kFrameWidth, kFrameHeight, static_cast<DWORD>(bpp), 0, 0) != DD_OK) return false;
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

s64 FrameBytes(s64 bpp) { return static_cast<s64>(kFrameWidth) * kFrameHeight * (bpp / 8); }

void WindowLabel(benchmark::State& state) {
  state.SetLabel(std::to_string(state.range(1)) + "x" + std::to_string(state.range(2)));
}

void BM_Present(benchmark::State& state) {
  Presenter p;
  if (!p.Open(static_cast<s32>(state.range(0)), static_cast<s32>(state.range(1)),
              static_cast<s32>(state.range(2)))) {
    state.SkipWithError("no display");
    p.Close();
    return;
  }
  for (auto _ : state) {
    HRESULT r = p.front->Flip(nullptr, DDFLIP_WAIT);
    benchmark::DoNotOptimize(r);
  }
  if (dd::MakeGlCurrent()) glFinish();
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * FrameBytes(state.range(0)));
  WindowLabel(state);
  p.Close();
}

void BM_PresentFinished(benchmark::State& state) {
  Presenter p;
  if (!p.Open(static_cast<s32>(state.range(0)), static_cast<s32>(state.range(1)),
              static_cast<s32>(state.range(2))) ||
      !dd::MakeGlCurrent()) {
    state.SkipWithError("no OpenGL display");
    p.Close();
    return;
  }
  for (auto _ : state) {
    HRESULT r = p.front->Flip(nullptr, DDFLIP_WAIT);
    benchmark::DoNotOptimize(r);
    glFinish();
  }
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * FrameBytes(state.range(0)));
  WindowLabel(state);
  p.Close();
}

void PresentSizes(benchmark::internal::Benchmark* b) {
  for (s64 bpp : {16, 8}) {
    for (auto [w, h] : {std::pair<s64, s64>{640, 480}, {1024, 768}, {1920, 1080}}) b->Args({bpp, w, h});
  }
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Present)->Apply(PresentSizes);
BENCHMARK(BM_PresentFinished)->Apply(PresentSizes)->MeasureProcessCPUTime()->UseRealTime();

// The upload alone: the frame into an integer texture as the presenter
// keeps it, and the palette at 8 bits, then waiting for OpenGL.
void BM_Upload(benchmark::State& state) {
  if (!dd::AcquireGl()) {
    state.SkipWithError("no OpenGL");
    return;
  }
  bool eight = state.range(0) == 8;
  std::vector<u8> frame(static_cast<size_t>(FrameBytes(state.range(0))));
  for (size_t k = 0; k < frame.size(); ++k) frame[k] = static_cast<u8>(k * 31 + (k >> 9));
  std::vector<u8> palette(1024, 0x40);
  GLuint textures[2] = {};
  glGenTextures(2, textures);
  glBindTexture(GL_TEXTURE_2D, textures[1]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  GLenum type = eight ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT;
  glTexImage2D(GL_TEXTURE_2D, 0, eight ? GL_R8UI : GL_R16UI, kFrameWidth, kFrameHeight, 0, GL_RED_INTEGER,
               type, nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (auto _ : state) {
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFrameWidth, kFrameHeight, GL_RED_INTEGER, type, frame.data());
    if (eight) {
      glBindTexture(GL_TEXTURE_2D, textures[1]);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, palette.data());
    }
    glFinish();
  }
  glDeleteTextures(2, textures);
  dd::ReleaseGl();
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * FrameBytes(state.range(0)));
}
BENCHMARK(BM_Upload)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_ConvertOnCpu(benchmark::State& state) {
  Presenter p;
  if (!p.Open(static_cast<s32>(state.range(0)), 64, 64)) {
    state.SkipWithError("no display");
    p.Close();
    return;
  }
  DDrawSetPresentTargetSize(static_cast<s32>(state.range(1)), static_cast<s32>(state.range(2)));
  for (auto _ : state) {
    HRESULT r = p.front->Flip(nullptr, DDFLIP_WAIT);
    benchmark::DoNotOptimize(r);
  }
  DDrawSetPresentTargetSize(0, 0);
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * FrameBytes(state.range(0)));
  WindowLabel(state);
  p.Close();
}
BENCHMARK(BM_ConvertOnCpu)->Apply(PresentSizes);

void BM_CopyFrame(benchmark::State& state) {
  size_t bytes = static_cast<size_t>(FrameBytes(state.range(0)));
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
