// Presentation of the front buffer: converted to 32 bits (through the
// palette attached to the front buffer at 8 bits, channel expansion at 15 and
// 16 bits), scaled to the window with the aspect kept and black bars around,
// and handed to the SDL window's surface.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/ddraw_internal.h"

namespace tarvex::dd {

namespace {

PresentedImage g_image;
u32 g_presentCount = 0;
s32 g_targetWidth = 0;
s32 g_targetHeight = 0;

// 0x00RRGGBB of a 16-bit pixel, the channels widened by repeating their top
// bits (31 -> 255, 0 -> 0).
struct Expand565 {
  u32 operator[](u32 v) const {
    u32 r = (v >> 11) & 31u;
    u32 g = (v >> 5) & 63u;
    u32 b = v & 31u;
    return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
  }
};
struct Expand555 {
  u32 operator[](u32 v) const {
    u32 r = (v >> 10) & 31u;
    u32 g = (v >> 5) & 31u;
    u32 b = v & 31u;
    return ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
  }
};

// One row at the frame's own width; the pointers never overlap, which lets
// the compiler convert several pixels at a time (GCC's default cost model at
// -O2 does not try; the row loop is worth it).
#if defined(__GNUC__) && !defined(__clang__)
#define TARVEX_VECTORISE __attribute__((optimize("tree-loop-vectorize", "vect-cost-model=cheap")))
#else
#define TARVEX_VECTORISE
#endif
template <typename Pixel, typename Lut>
TARVEX_VECTORISE void ConvertRow(u32* __restrict dst, const Pixel* __restrict src, s32 n, const Lut& lut) {
  for (s32 x = 0; x < n; ++x) dst[x] = lut[static_cast<u32>(src[x])];
}

// Nearest-neighbour scaling of a w x h frame into the target, aspect kept.
template <typename Pixel, typename Lut>
void ConvertScaled(const u8* bytes, LONG pitch, s32 w, s32 h, const Lut& lut, PresentedImage& out) {
  s32 tw = out.width;
  s32 th = out.height;
  // The largest size with the frame's aspect that fits.
  s32 dw = tw;
  s32 dh = static_cast<s32>(static_cast<s64>(h) * tw / w);
  if (dh > th) {
    dh = th;
    dw = static_cast<s32>(static_cast<s64>(w) * th / h);
  }
  dw = std::max(dw, 1);
  dh = std::max(dh, 1);
  s32 x0 = (tw - dw) / 2;
  s32 y0 = (th - dh) / 2;
  // Black bars: the rows above and below, then the columns beside.
  u32* pixels = out.pixels.data();
  std::fill(pixels, pixels + static_cast<size_t>(y0) * static_cast<size_t>(tw), 0u);
  std::fill(pixels + static_cast<size_t>(y0 + dh) * static_cast<size_t>(tw), pixels + out.pixels.size(), 0u);
  if (dw < tw) {
    for (s32 y = y0; y < y0 + dh; ++y) {
      u32* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(tw);
      std::fill(row, row + x0, 0u);
      std::fill(row + x0 + dw, row + tw, 0u);
    }
  }

  static std::vector<s32> xmap;
  xmap.resize(static_cast<size_t>(dw));
  for (s32 x = 0; x < dw; ++x) xmap[static_cast<size_t>(x)] = static_cast<s32>(static_cast<s64>(x) * w / dw);

  s32 lastSource = -1;
  for (s32 y = 0; y < dh; ++y) {
    u32* dst = out.pixels.data() + static_cast<size_t>(y0 + y) * static_cast<size_t>(tw) + x0;
    s32 sy = static_cast<s32>(static_cast<s64>(y) * h / dh);
    if (sy == lastSource) {
      std::memcpy(dst, dst - tw, static_cast<size_t>(dw) * sizeof(u32));
      continue;
    }
    lastSource = sy;
    const Pixel* src = reinterpret_cast<const Pixel*>(bytes + static_cast<size_t>(sy) * static_cast<size_t>(pitch));
    if (dw == w) {
      ConvertRow(dst, src, dw, lut);
    } else {
      for (s32 x = 0; x < dw; ++x) dst[x] = lut[src[xmap[static_cast<size_t>(x)]]];
    }
  }
}

// The window's surface. SDL would otherwise back it with a renderer of its
// own (an OpenGL texture drawn each update); the frame is converted and
// scaled here already, so the plain framebuffer is enough. The environment
// may still choose otherwise.
SDL_Surface* WindowSurface(SDL_Window* window) {
  static bool hinted = false;
  if (!hinted) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    hinted = true;
  }
  return SDL_GetWindowSurface(window);
}

void ShowInWindow(SDL_Window* window) {
  SDL_Surface* surface = WindowSurface(window);
  if (surface == nullptr || surface->w != g_image.width || surface->h != g_image.height) return;
  bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  if (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
      surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
    auto* dst = static_cast<u8*>(surface->pixels);
    size_t row = static_cast<size_t>(g_image.width) * sizeof(u32);
    for (s32 y = 0; y < g_image.height; ++y) {
      std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                  g_image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(g_image.width), row);
    }
  } else {
    SDL_ConvertPixels(g_image.width, g_image.height, SDL_PIXELFORMAT_RGB888, g_image.pixels.data(),
                      g_image.width * 4, surface->format->format, surface->pixels, surface->pitch);
  }
  if (locked) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

void PresentFront(SurfaceObject* front) {
  front->SyncToCpu();
  s32 w = front->width();
  s32 h = front->height();
  SDL_Window* window = front->owner()->window() != nullptr ? SdlWindowOf(front->owner()->window()) : nullptr;

  s32 tw = w;
  s32 th = h;
  if (g_targetWidth > 0 && g_targetHeight > 0) {
    tw = g_targetWidth;
    th = g_targetHeight;
    window = nullptr;
  } else if (window != nullptr) {
    SDL_Surface* surface = WindowSurface(window);
    if (surface != nullptr && surface->w > 0 && surface->h > 0) {
      tw = surface->w;
      th = surface->h;
    } else {
      window = nullptr;
    }
  }
  g_image.width = tw;
  g_image.height = th;
  g_image.pixels.resize(static_cast<size_t>(tw) * static_cast<size_t>(th));

  const Format& f = front->format();
  const u8* bytes = front->store().bytes.data();
  if (f.bitsPerPixel == 8) {
    u32 lut[256] = {};
    if (const PaletteObject* p = front->palette(); p != nullptr) {
      for (size_t i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = p->entries()[i];
        lut[i] = static_cast<u32>(e.peRed) << 16 | static_cast<u32>(e.peGreen) << 8 | e.peBlue;
      }
    }
    ConvertScaled<u8>(bytes, front->pitch(), w, h, lut, g_image);
  } else if (f.bitsPerPixel == 16) {
    if (f.rgb555) {
      ConvertScaled<u16>(bytes, front->pitch(), w, h, Expand555{}, g_image);
    } else {
      ConvertScaled<u16>(bytes, front->pitch(), w, h, Expand565{}, g_image);
    }
  } else {
    std::fill(g_image.pixels.begin(), g_image.pixels.end(), 0u);
  }
  ++g_presentCount;
  if (window != nullptr) ShowInWindow(window);
}

}  // namespace tarvex::dd

namespace tarvex {

const PresentedImage& DDrawLastPresentedImage() { return dd::g_image; }
u32 DDrawPresentCount() { return dd::g_presentCount; }
void DDrawSetPresentTargetSize(s32 width, s32 height) {
  dd::g_targetWidth = width;
  dd::g_targetHeight = height;
}

}  // namespace tarvex
