// Presentation of the front buffer in its owner's window, scaled with the
// aspect kept and black bars around.
//
// A window that carries OpenGL is drawn with the Direct3D stand-in's context:
// the frame goes up as it is (16-bit pixels, or 8-bit indices with the
// palette attached to the front buffer beside them) and one quad scaled to
// the window unpacks it in a shader. A frame Direct3D drew is already in a
// texture and is drawn from there, nothing read back. Otherwise (no OpenGL)
// the frame is converted to 32 bits and scaled on the CPU into the window's
// surface.
//
// Both ways give the same picture: each window pixel takes the frame pixel
// at floor(i * frameSize / shownSize) in each direction (the OpenGL way reads
// these from a small table, since a shader's float arithmetic cannot promise
// that rounding), and a channel of n bits widens to 8 by repeating its top
// bits (31 -> 255, 0 -> 0).
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d_internal.h"
#include "platform/gl_program.h"
#include "platform/test_seams.h"
#include "platform/timer.h"
#include "platform/win32.h"

namespace tarvex::dd {

namespace {

PresentedImage g_image;
u32 g_presentCount = 0;
s32 g_targetWidth = 0;
s32 g_targetHeight = 0;
bool g_captureWindow = false;
bool g_showUnseen = false;
bool g_integerMapping = false;

// Where a w x h frame lands in a tw x th target: the largest size with the
// frame's aspect that fits, centred.
struct Placement {
  s32 x0, y0, dw, dh;
};
Placement Place(s32 w, s32 h, s32 tw, s32 th) {
  s32 dw = tw;
  s32 dh = static_cast<s32>(static_cast<s64>(h) * tw / w);
  if (dh > th) {
    dh = th;
    dw = static_cast<s32>(static_cast<s64>(w) * th / h);
  }
  dw = std::max(dw, 1);
  dh = std::max(dh, 1);
  return Placement{(tw - dw) / 2, (th - dh) / 2, dw, dh};
}

// The frame column (row) shown at column (row) i of the n shown from m.
s32 SourceIndex(s32 i, s32 m, s32 n) { return static_cast<s32>(static_cast<s64>(i) * m / n); }

// --- on the CPU --------------------------------------------------------------------------

// 0x00RRGGBB of a 16-bit pixel.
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

// Nearest-neighbour scaling of a w x h frame into the image, aspect kept.
template <typename Pixel, typename Lut>
void ConvertScaled(const u8* bytes, LONG pitch, s32 w, s32 h, const Lut& lut, PresentedImage& out) {
  s32 tw = out.width;
  Placement p = Place(w, h, out.width, out.height);
  // Black bars: the rows above and below, then the columns beside.
  u32* pixels = out.pixels.data();
  std::fill(pixels, pixels + static_cast<size_t>(p.y0) * static_cast<size_t>(tw), 0u);
  std::fill(pixels + static_cast<size_t>(p.y0 + p.dh) * static_cast<size_t>(tw), pixels + out.pixels.size(), 0u);
  if (p.dw < tw) {
    for (s32 y = p.y0; y < p.y0 + p.dh; ++y) {
      u32* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(tw);
      std::fill(row, row + p.x0, 0u);
      std::fill(row + p.x0 + p.dw, row + tw, 0u);
    }
  }

  static std::vector<s32> xmap;
  xmap.resize(static_cast<size_t>(p.dw));
  for (s32 x = 0; x < p.dw; ++x) xmap[static_cast<size_t>(x)] = SourceIndex(x, w, p.dw);

  s32 lastSource = -1;
  for (s32 y = 0; y < p.dh; ++y) {
    u32* dst = pixels + static_cast<size_t>(p.y0 + y) * static_cast<size_t>(tw) + p.x0;
    s32 sy = SourceIndex(y, h, p.dh);
    if (sy == lastSource) {
      std::memcpy(dst, dst - tw, static_cast<size_t>(p.dw) * sizeof(u32));
      continue;
    }
    lastSource = sy;
    const Pixel* src = reinterpret_cast<const Pixel*>(bytes + static_cast<size_t>(sy) * static_cast<size_t>(pitch));
    if (p.dw == w) {
      ConvertRow(dst, src, p.dw, lut);
    } else {
      for (s32 x = 0; x < p.dw; ++x) dst[x] = lut[src[xmap[static_cast<size_t>(x)]]];
    }
  }
}

// The front buffer converted and scaled into a tw x th image.
void ConvertFront(SurfaceObject* front, s32 tw, s32 th, PresentedImage& out) {
  out.width = tw;
  out.height = th;
  out.fromWindow = false;
  out.pixels.resize(static_cast<size_t>(tw) * static_cast<size_t>(th));
  s32 w = front->width();
  s32 h = front->height();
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
    ConvertScaled<u8>(bytes, front->pitch(), w, h, lut, out);
  } else if (f.bitsPerPixel == 16) {
    if (f.rgb555) {
      ConvertScaled<u16>(bytes, front->pitch(), w, h, Expand555{}, out);
    } else {
      ConvertScaled<u16>(bytes, front->pitch(), w, h, Expand565{}, out);
    }
  } else {
    std::fill(out.pixels.begin(), out.pixels.end(), 0u);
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

void ShowInSurface(SurfaceObject* front, SDL_Window* window) {
  SDL_Surface* surface = WindowSurface(window);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  ConvertFront(front, surface->w, surface->h, g_image);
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

// --- with OpenGL ---------------------------------------------------------------------------

// Draws a triangle that covers the viewport, which is set to the frame's
// place in the window.
const char* const kPresentVertexShader = R"(#version 330 core
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// One program per kind of frame (KIND 0: 5-6-5, 1: 5-5-5, 2: palette
// indices, all uploaded from the surface's bytes; 3: 5-6-5 and 4: 5-5-5
// drawn by Direct3D, read from the surface's own texture) and way of
// finding the frame pixel (EXACT 0: from the window coordinate by one
// multiply-add, when that is checked to give floor(i * m / n) for every
// shown column and row; EXACT 1: integer arithmetic, slower), so that no
// pixel pays for a branch.
//
// A surface drawn by Direct3D keeps 8 bits a channel in its texture; each
// channel is narrowed to the surface's bits as a read-back narrows it
// (round to nearest), so the window shows what a Lock of the surface
// would hold.
const char* const kPresentFragmentShader = R"(
#if KIND >= 3
uniform sampler2D uFrame;    // the surface's texture, row 0 at the top
#else
uniform usampler2D uFrame;   // 16-bit pixels or 8-bit indices, row 0 at the top
#endif
uniform sampler2D uPalette;  // 256 x 1, for indices
#if EXACT
uniform ivec2 uOrigin;       // the frame's top-left in the window, from the top
uniform int uWindowHeight;
uniform ivec2 uFrameSize;
uniform ivec2 uShownSize;
uniform vec2 uShownInverse;  // 1 / uShownSize
#else
uniform vec2 uScale;
uniform vec2 uBias;
#endif
out vec4 oColour;
#if EXACT
// floor(i * m / n): the float quotient is within one of it, and the
// remainder says which way to step.
ivec2 SourceIndex(ivec2 i) {
  ivec2 p = i * uFrameSize;
  ivec2 q = ivec2(vec2(p) * uShownInverse);
  ivec2 r = p - q * uShownSize;
  return q + ivec2(greaterThanEqual(r, uShownSize)) - ivec2(lessThan(r, ivec2(0)));
}
#endif
void main() {
#if EXACT
  ivec2 shown = ivec2(int(gl_FragCoord.x), uWindowHeight - 1 - int(gl_FragCoord.y)) - uOrigin;
  ivec2 at = SourceIndex(shown);
#else
  ivec2 at = ivec2(gl_FragCoord.xy * uScale + uBias);
#endif
#if KIND >= 3
  uvec3 full = uvec3(texelFetch(uFrame, at, 0).rgb * 255.0 + 0.5);
#if KIND == 3
  uvec3 c = (full * uvec3(31u, 63u, 31u) + 127u) / 255u;
#else
  uvec3 c = (full * 31u + 127u) / 255u;
#endif
#elif KIND == 2
  uint v = texelFetch(uFrame, at, 0).r;
#elif KIND == 0
  uint v = texelFetch(uFrame, at, 0).r;
  uvec3 c = uvec3(v >> 11, v >> 5, v) & uvec3(31u, 63u, 31u);
#else
  uint v = texelFetch(uFrame, at, 0).r;
  uvec3 c = uvec3(v >> 10, v >> 5, v) & uvec3(31u);
#endif
#if KIND == 2
  oColour = vec4(texelFetch(uPalette, ivec2(int(v), 0), 0).rgb, 1.0);
#else
#if KIND == 0 || KIND == 3
  uvec3 wide = (c << uvec3(3u, 2u, 3u)) | (c >> uvec3(2u, 4u, 2u));
#else
  uvec3 wide = (c << 3u) | (c >> 2u);
#endif
  oColour = vec4(vec3(wide) * (1.0 / 255.0), 1.0);
#endif
}
)";

enum FrameKind { kKind565, kKind555, kKindIndexed, kKindDrawn565, kKindDrawn555, kKindCount };

struct PresentProgram {
  GLuint program = 0;
  GLint uOrigin = -1, uWindowHeight = -1, uFrameSize = -1, uShownSize = -1, uShownInverse = -1;
  GLint uScale = -1, uBias = -1;
};

struct GlPresenter {
  bool held = false;    // a reference to the context is held
  bool broken = false;  // the shaders would not build: the CPU way from now on
  const DirectDrawObject* holder = nullptr;  // its release lets the context go
  PresentProgram programs[kKindCount][2];  // [kind][exact]
  GLuint vao = 0;
  GLuint frame = 0;
  GLuint palette = 0;
  s32 frameWidth = 0, frameHeight = 0, frameBits = 0;
  s32 mapFor[4] = {};  // frame and window sizes the mapping below is for
  bool mapExact = false;  // the multiply-add would miss: integer arithmetic
  float scale[2] = {}, bias[2] = {};
  std::vector<u8> readBack;
  u32 pacedWindow = 0;  // the id of the window whose swap interval was set
  bool pacedForFrameClock = false;  // ... for the frame clock (no wait)
};

GlPresenter g_present;

bool BuildProgram(FrameKind kind, bool exact, PresentProgram* out) {
  char prefix[80];
  std::snprintf(prefix, sizeof prefix, "#version 330 core\n#define KIND %d\n#define EXACT %d\n",
                static_cast<int>(kind), exact ? 1 : 0);
  const GLuint p = BuildGlProgram("ddraw present shader", {"", kPresentVertexShader},
                                  {prefix, kPresentFragmentShader});
  if (p == 0) return false;
  out->program = p;
  out->uOrigin = glGetUniformLocation(p, "uOrigin");
  out->uWindowHeight = glGetUniformLocation(p, "uWindowHeight");
  out->uFrameSize = glGetUniformLocation(p, "uFrameSize");
  out->uShownSize = glGetUniformLocation(p, "uShownSize");
  out->uShownInverse = glGetUniformLocation(p, "uShownInverse");
  out->uScale = glGetUniformLocation(p, "uScale");
  out->uBias = glGetUniformLocation(p, "uBias");
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "uFrame"), 0);
  glUniform1i(glGetUniformLocation(p, "uPalette"), 1);
  glUseProgram(0);
  return true;
}

GLuint NewTexture() {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return t;
}

bool BuildPresenter() {
  GlPresenter& g = g_present;
  for (s32 k = 0; k < kKindCount; ++k) {
    for (s32 exact = 0; exact < 2; ++exact) {
      if (!BuildProgram(static_cast<FrameKind>(k), exact != 0, &g.programs[k][exact])) return false;
    }
  }
  glGenVertexArrays(1, &g.vao);
  g.frame = NewTexture();
  g.palette = NewTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return true;
}

void DestroyPresenter() {
  GlPresenter& g = g_present;
  if (g.held && MakeGlCurrent()) {
    for (auto& kind : g.programs) {
      for (PresentProgram& p : kind) {
        if (p.program != 0) glDeleteProgram(p.program);
      }
    }
    if (g.vao != 0) glDeleteVertexArrays(1, &g.vao);
    GLuint textures[] = {g.frame, g.palette};
    glDeleteTextures(2, textures);
  }
  bool held = g.held;
  bool broken = g.broken;
  g = GlPresenter{};
  g.broken = broken;
  if (held) ReleaseGl();
}

// The context, current on the window, with the presenter's objects; false
// when the window cannot be drawn with OpenGL.
bool PresenterOn(SDL_Window* window, const DirectDrawObject* owner) {
  GlPresenter& g = g_present;
  if (g.broken || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) return false;
  if (!g.held) {
    if (!AcquireGl()) {
      g.broken = true;
      return false;
    }
    g.held = true;
    if (!BuildPresenter()) {
      DestroyPresenter();
      g_present.broken = true;
      return false;
    }
  }
  g.holder = owner;
  if (!MakeGlCurrentOn(window)) return false;
  const bool frameClock = FrameClockRunning();
  if (g.pacedWindow != SDL_GetWindowID(window) || g.pacedForFrameClock != frameClock) {
    // A flip waits for the screen's vertical blank, as a display's flip
    // does: a game paced to 30 frames a second on a 60 Hz screen then shows
    // each picture whole, for two refreshes, where an unpaced swap tears
    // and shows pictures for uneven times. Adaptive where the driver has it
    // (a frame that comes late is shown at once instead of a refresh
    // later). On the test frame clock the game goes as fast as it draws:
    // no wait.
    if (frameClock) {
      SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {
      SDL_GL_SetSwapInterval(1);
    }
    g.pacedWindow = SDL_GetWindowID(window);
    g.pacedForFrameClock = frameClock;
  }
  return true;
}

// The front buffer's pixels (and palette) into the presenter's textures.
void UploadFront(SurfaceObject* front) {
  GlPresenter& g = g_present;
  s32 bits = front->format().bitsPerPixel;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.frame);
  GLenum type = bits == 8 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT;
  if (g.frameWidth != front->width() || g.frameHeight != front->height() || g.frameBits != bits) {
    glTexImage2D(GL_TEXTURE_2D, 0, bits == 8 ? GL_R8UI : GL_R16UI, front->width(), front->height(), 0,
                 GL_RED_INTEGER, type, nullptr);
    g.frameWidth = front->width();
    g.frameHeight = front->height();
    g.frameBits = bits;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, front->pitch() / (bits / 8));
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, front->width(), front->height(), GL_RED_INTEGER, type,
                  front->store().bytes.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (bits == 8) {
    // PALETTEENTRY is red, green, blue, flags in memory; the flags go
    // unread. No palette shows black.
    static const std::array<PALETTEENTRY, 256> kBlack{};
    const PaletteObject* p = front->palette();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.palette);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    (p != nullptr ? p->entries() : kBlack).data());
    glActiveTexture(GL_TEXTURE0);
  }
}

// The window's picture, bottom row first as OpenGL reads it, into the image.
void ReadWindow(s32 tw, s32 th) {
  GlPresenter& g = g_present;
  g.readBack.resize(static_cast<size_t>(tw) * static_cast<size_t>(th) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, g.readBack.data());
  g_image.width = tw;
  g_image.height = th;
  g_image.fromWindow = true;
  g_image.pixels.resize(static_cast<size_t>(tw) * static_cast<size_t>(th));
  for (s32 y = 0; y < th; ++y) {
    const u8* src = g.readBack.data() + static_cast<size_t>(th - 1 - y) * static_cast<size_t>(tw) * 4;
    u32* dst = g_image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(tw);
    for (s32 x = 0; x < tw; ++x) {
      const u8* p = src + 4 * x;
      dst[x] = static_cast<u32>(p[0]) << 16 | static_cast<u32>(p[1]) << 8 | p[2];
    }
  }
}

// The multiply-add that takes a window coordinate (a pixel centre) to a
// frame index along one axis, for n shown from m with shown index 0 at
// window pixel `first` and the window pixels running the other way when
// `reversed`: index i lands at i * m / n + 1 / (2n), which is half a shown
// pixel's share away from every whole number, far beyond float rounding at
// window sizes. Checked for every i, with and without a fused multiply-add;
// false when any would not give floor(i * m / n).
bool AxisMap(s32 m, s32 n, s32 first, bool reversed, float* scale, float* bias) {
  double k = static_cast<double>(m) / n;
  double centre = first + 0.5;
  double s = reversed ? -k : k;
  *scale = static_cast<float>(s);
  *bias = static_cast<float>(0.5 / n - centre * s);
  for (s32 i = 0; i < n; ++i) {
    float fc = static_cast<float>(reversed ? centre - i : centre + i);
    float product = fc * *scale;
    float unfused = product + *bias;
    float fused = std::fma(fc, *scale, *bias);
    s32 want = SourceIndex(i, m, n);
    if (unfused < 0.0f || fused < 0.0f || static_cast<s32>(unfused) != want ||
        static_cast<s32>(fused) != want) {
      return false;
    }
  }
  return true;
}

// Draws the front buffer into the window; false when OpenGL cannot.
bool ShowWithOpenGl(SurfaceObject* front, SDL_Window* window) {
  if (!PresenterOn(window, front->owner())) return false;
  s32 tw = 0;
  s32 th = 0;
  SDL_GL_GetDrawableSize(window, &tw, &th);
  if (tw <= 0 || th <= 0) return true;  // nothing to show in

  GlPresenter& g = g_present;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Black everywhere, then the frame over its place: clearing the whole
  // window costs a software OpenGL less than clearing the bars alone.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, tw, th);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  s32 bits = front->format().bitsPerPixel;
  if (bits == 8 || bits == 16) {
    s32 w = front->width();
    s32 h = front->height();
    Placement p = Place(w, h, tw, th);
    // A frame Direct3D drew is shown from its texture, where it already is,
    // unless the CPU has written the bytes since.
    const PixelStore& store = front->store();
    const bool rgb555 = front->format().rgb555;
    FrameKind kind;
    if (bits == 16 && store.glTexture != 0 && !store.cpuNewer) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, store.glTexture);
      kind = rgb555 ? kKindDrawn555 : kKindDrawn565;
    } else {
      UploadFront(front);
      kind = bits == 8 ? kKindIndexed : (rgb555 ? kKind555 : kKind565);
    }
    if (g.mapFor[0] != w || g.mapFor[1] != h || g.mapFor[2] != tw || g.mapFor[3] != th) {
      g.mapExact = !AxisMap(w, p.dw, p.x0, false, &g.scale[0], &g.bias[0]) ||
                   !AxisMap(h, p.dh, th - 1 - p.y0, true, &g.scale[1], &g.bias[1]);
      g.mapFor[0] = w;
      g.mapFor[1] = h;
      g.mapFor[2] = tw;
      g.mapFor[3] = th;
    }
    bool exact = g.mapExact || g_integerMapping;
    const PresentProgram& program = g.programs[kind][exact ? 1 : 0];
    glUseProgram(program.program);
    if (exact) {
      glUniform2i(program.uOrigin, p.x0, p.y0);
      glUniform1i(program.uWindowHeight, th);
      glUniform2i(program.uFrameSize, w, h);
      glUniform2i(program.uShownSize, p.dw, p.dh);
      glUniform2f(program.uShownInverse, 1.0f / static_cast<float>(p.dw), 1.0f / static_cast<float>(p.dh));
    } else {
      glUniform2f(program.uScale, g.scale[0], g.scale[1]);
      glUniform2f(program.uBias, g.bias[0], g.bias[1]);
    }
    glViewport(p.x0, th - p.y0 - p.dh, p.dw, p.dh);
    glBindVertexArray(g.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
  }
  ForgetDrawState();
  if (g_captureWindow) ReadWindow(tw, th);
  SDL_GL_SwapWindow(window);
  return true;
}

}  // namespace

namespace {

// The picture at the frame's own size for each grab the input script asked
// for, whichever renderer drew it.
void SaveScriptGrabs(SurfaceObject* front) {
  const std::vector<std::string> grabs = TakeScriptGrabs();
  if (grabs.empty()) return;
  front->SyncToCpu();
  PresentedImage picture;
  ConvertFront(front, front->width(), front->height(), picture);
  for (const std::string& name : grabs) {
    SaveScriptGrab(name, picture.width, picture.height, picture.pixels.data());
  }
}

// A window of SDL's offscreen (or dummy) video driver is never seen: a
// headless run draws nothing into it, unless a test reads the window back or
// a benchmark asks for the drawing. Drawing it would cost a software OpenGL
// more than the game's own frame.
bool UnseenWindow() {
  if (g_captureWindow || g_showUnseen) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

// A frame drawn with Direct3D is read back from OpenGL only where the CPU
// needs its pixels: a grab, the image a test asked for, no window to show
// in, a window without OpenGL.
void PresentFront(SurfaceObject* front) {
  SaveScriptGrabs(front);
  SDL_Window* window = front->owner()->window() != nullptr ? SdlWindowOf(front->owner()->window()) : nullptr;
  if (window != nullptr && g_targetWidth <= 0 && UnseenWindow()) {
    // Shown to no one.
  } else if (g_targetWidth > 0 && g_targetHeight > 0) {
    front->SyncToCpu();
    ConvertFront(front, g_targetWidth, g_targetHeight, g_image);
  } else if (window == nullptr) {
    front->SyncToCpu();
    ConvertFront(front, front->width(), front->height(), g_image);
  } else if (!ShowWithOpenGl(front, window)) {
    front->SyncToCpu();
    ShowInSurface(front, window);
  }
  ++g_presentCount;
}

void PresenterGone(const DirectDrawObject* owner) {
  if (g_present.held && g_present.holder == owner) DestroyPresenter();
}

}  // namespace tarvex::dd

namespace tarvex {

const PresentedImage& DDrawLastPresentedImage() { return dd::g_image; }
u32 DDrawPresentCount() { return dd::g_presentCount; }
void DDrawSetPresentTargetSize(s32 width, s32 height) {
  dd::g_targetWidth = width;
  dd::g_targetHeight = height;
}
void DDrawCaptureWindowPresents(bool on) { dd::g_captureWindow = on; }
void DDrawShowUnseenWindows(bool on) { dd::g_showUnseen = on; }
void DDrawPresentWithIntegerMapping(bool on) { dd::g_integerMapping = on; }

}  // namespace tarvex
