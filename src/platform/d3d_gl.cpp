// The OpenGL side of the Direct3D stand-in: a 3.3 core context on a hidden
// window of its own, one shader pair for transformed-and-lit vertices (its
// fragment shader compiled once for each set of switches the draws use), the
// render targets (a texture per surface memory, a depth buffer per Z-buffer)
// and the copies between them and the surfaces' bytes.
//
// Render targets are stored with row 0 at the top, the way the surfaces hold
// their bytes, so that uploads and read-backs copy rows as they are; the
// vertex shader maps screen y straight to the texture's rows.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/d3d_gl.h"
#include "platform/d3d_internal.h"
#include "platform/d3d_trace.h"
#include "platform/gl_program.h"

namespace tarvex::dd {

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;  // sx, sy, sz, rhw
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTexCoord;
uniform vec2 uTargetSize;
out vec4 vColour;
flat out vec4 vFlatColour;
out vec4 vSpecular;
flat out vec4 vFlatSpecular;
out vec2 vTexCoord;
noperspective out vec2 vTexCoordAffine;
void main() {
  // Integer screen coordinates are pixel centres.
  vec2 ndc = (aPosition.xy + 0.5) * 2.0 / uTargetSize - 1.0;
  float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
  gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);
  vColour = aColour;
  vFlatColour = aColour;
  vSpecular = aSpecular;
  vFlatSpecular = aSpecular;
  vTexCoord = aTexCoord;
  vTexCoordAffine = aTexCoord;
}
)";

// The fragment shader's switches (uFlat, uSpecular, uFog, uAlphaTest,
// uAlphaFunc, uTextured, uPerspective, uTexBlend, uTexHasAlpha, uColourKey,
// uPointSampled) are constants put before this text (FragmentSource): each
// set of switches the draws use is a program of its own, in which the
// compiler drops the branches the switches rule out. A software OpenGL
// otherwise pays for the tests of every switch at every pixel (about an
// eighth of the processor time of the attract mode's Direct3D screens and
// demos, most of which goes into drawing).
const char* const kFragmentShader = R"(
in vec4 vColour;
flat in vec4 vFlatColour;
in vec4 vSpecular;
flat in vec4 vFlatSpecular;
in vec2 vTexCoord;
noperspective in vec2 vTexCoordAffine;
uniform vec3 uFogColour;
uniform float uAlphaRef;
uniform sampler2D uTexture;
out vec4 oColour;
// The coordinate a texture is sampled at. A point-sampled texture shows the
// texel the coordinate lies in, and a coordinate on the edge between two
// texels shows the one after the edge. Rectangles drawn at the texels' own
// size put every pixel centre on such an edge, at twice their size every
// other one; the interpolated coordinate carries rounding errors that fall
// either side of the edge, and columns and rows of texels would come out
// doubled or lost. So the coordinate is taken to a 256th of a texel (the
// precision the device keeps) and to the middle of that step, where the
// error can no longer carry it across an edge.
vec2 SampledCoordinate(vec2 uv) {
  if (uPointSampled == 0) return uv;
  vec2 steps = vec2(textureSize(uTexture, 0)) * 256.0;
  return (floor(uv * steps + 0.5) + 0.5) / steps;
}
bool Passes(int f, float a, float r) {
  if (f == 1) return false;
  if (f == 2) return a < r;
  if (f == 3) return a == r;
  if (f == 4) return a <= r;
  if (f == 5) return a > r;
  if (f == 6) return a != r;
  if (f == 7) return a >= r;
  return true;
}
void main() {
  vec4 c = uFlat != 0 ? vFlatColour : vColour;
  vec4 s = uFlat != 0 ? vFlatSpecular : vSpecular;
  if (uTextured != 0) {
    vec4 t = texture(uTexture, SampledCoordinate(uPerspective != 0 ? vTexCoord : vTexCoordAffine));
    // Key texels are stored with alpha 0.
    if (uColourKey != 0 && t.a == 0.0) discard;
    if (uTexBlend == 1 || uTexBlend == 7) {
      c = vec4(t.rgb, uTexHasAlpha != 0 ? t.a : c.a);
    } else if (uTexBlend == 3) {
      c = vec4(mix(c.rgb, t.rgb, t.a), c.a);
    } else if (uTexBlend == 4) {
      c = vec4(t.rgb * c.rgb, uTexHasAlpha != 0 ? t.a * c.a : c.a);
    } else {
      c = vec4(t.rgb * c.rgb, uTexHasAlpha != 0 ? t.a : c.a);
    }
  }
  if (uSpecular != 0) c.rgb = min(c.rgb + s.rgb, vec3(1.0));
  if (uFog != 0) c.rgb = mix(uFogColour, c.rgb, s.a);
  if (uAlphaTest != 0 && !Passes(uAlphaFunc, c.a, uAlphaRef)) discard;
  oColour = c;
}
)";

// A buffer that draws append their data to, each at the next free offset,
// without waiting for the draws before (their ranges are never written
// again); when full, its storage is replaced by a fresh one, which the
// driver gives without waiting either.
struct StreamBuffer {
  GLuint name = 0;
  GLsizeiptr size = 0;
  GLsizeiptr used = 0;
};

// The fragment shader's switches for a draw. Those a draw's other switches
// make unused are 0, so that draws that differ only in them share a program.
struct ShaderSwitches {
  int flat = 0, specular = 0, fog = 0, alphaTest = 0, alphaFunc = 0, textured = 0, perspective = 0;
  int texBlend = 0, texHasAlpha = 0, colourKey = 0, pointSampled = 0;

  auto Tied() const {
    return std::tie(flat, specular, fog, alphaTest, alphaFunc, textured, perspective, texBlend, texHasAlpha,
                    colourKey, pointSampled);
  }
  bool operator<(const ShaderSwitches& o) const { return Tied() < o.Tied(); }
};

ShaderSwitches SwitchesOf(const DrawState& s) {
  ShaderSwitches w;
  w.flat = s.flat ? 1 : 0;
  w.specular = s.specular ? 1 : 0;
  w.fog = s.fog ? 1 : 0;
  w.alphaTest = s.alphaTest ? 1 : 0;
  if (s.alphaTest) w.alphaFunc = static_cast<int>(s.alphaFunc);
  w.textured = s.textured ? 1 : 0;
  if (s.textured) {
    w.perspective = s.perspective ? 1 : 0;
    w.texBlend = static_cast<int>(s.texBlend);
    w.texHasAlpha = s.texHasAlpha ? 1 : 0;
    w.colourKey = s.colourKey ? 1 : 0;
    w.pointSampled = s.pointSampled ? 1 : 0;
  }
  return w;
}

// The fragment shader's source for a set of switches.
std::string FragmentSource(const ShaderSwitches& w) {
  std::string text = "#version 330 core\n";
  auto constant = [&text](const char* name, int value) {
    text += "const int ";
    text += name;
    text += " = " + std::to_string(value) + ";\n";
  };
  constant("uFlat", w.flat);
  constant("uSpecular", w.specular);
  constant("uFog", w.fog);
  constant("uAlphaTest", w.alphaTest);
  constant("uAlphaFunc", w.alphaFunc);
  constant("uTextured", w.textured);
  constant("uPerspective", w.perspective);
  constant("uTexBlend", w.texBlend);
  constant("uTexHasAlpha", w.texHasAlpha);
  constant("uColourKey", w.colourKey);
  constant("uPointSampled", w.pointSampled);
  return text;
}

// The uniforms last given to a program. They are the program's own state,
// which nothing else changes.
struct SentUniforms {
  bool known = false;
  float targetWidth = 0.0f, targetHeight = 0.0f;
  D3DCOLOR fogColour = 0;
  DWORD alphaRef = 0;
};

// One program of the shader pair, for one set of switches.
struct ShaderProgram {
  GLuint program = 0;
  GLint uTargetSize = -1, uFogColour = -1, uAlphaRef = -1, uTexture = -1;
  SentUniforms uniforms;
};

// The context state last set for a draw; `known` is false once something
// else may have changed it.
struct SentRaster {
  bool known = false;
  RECT scissor{};
  bool depthTest = false;
  u32 depthFunc = 0;
  bool depthWrite = false;
  bool blend = false;
  u32 srcBlend = 0, destBlend = 0;
  u32 cull = 0;
  u32 fill = 0;
};

// The framebuffer last bound for a device's target and what it held.
struct BoundTarget {
  bool known = false;
  GLuint framebuffer = 0, colour = 0, depth = 0;
  bool complete = false;
};

struct GlHost {
  s32 refs = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool failed = false;
  std::map<ShaderSwitches, ShaderProgram> programs;  // 0 for a set whose program failed
  const ShaderProgram* current = nullptr;             // the program in use for the draws
  GLuint vao = 0;
  StreamBuffer vertices;
  StreamBuffer indices;
  GLuint readFramebuffer = 0;
  SentRaster raster;
  BoundTarget bound;
  bool drawBindings = false;  // the program, vertex array and vertex buffer are bound
};

GlHost g_gl;
u32 g_surfaceReadBacks = 0;

// The program for a set of switches, built the first time the set is
// drawn with; null when it does not build.
ShaderProgram* ProgramFor(const ShaderSwitches& w) {
  auto found = g_gl.programs.find(w);
  if (found != g_gl.programs.end()) return found->second.program != 0 ? &found->second : nullptr;
  ShaderProgram& made = g_gl.programs[w];
  const std::string prefix = FragmentSource(w);
  const GLuint p = BuildGlProgram("d3d shader", {"", kVertexShader}, {prefix.c_str(), kFragmentShader});
  if (p == 0) return nullptr;
  made.program = p;
  made.uTargetSize = glGetUniformLocation(p, "uTargetSize");
  made.uFogColour = glGetUniformLocation(p, "uFogColour");
  made.uAlphaRef = glGetUniformLocation(p, "uAlphaRef");
  made.uTexture = glGetUniformLocation(p, "uTexture");
  return &made;
}

bool BuildProgram() {
  // The program of the draws without switches, built at once: a context
  // whose compiler fails it fails the device's creation.
  if (ProgramFor(ShaderSwitches{}) == nullptr) return false;

  glGenVertexArrays(1, &g_gl.vao);
  glGenBuffers(1, &g_gl.vertices.name);
  glGenBuffers(1, &g_gl.indices.name);
  glBindVertexArray(g_gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vertices.name);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_gl.indices.name);
  const GLsizei stride = sizeof(D3DTLVERTEX);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  // The colours are A R G B from the top byte down, read as the bytes
  // B G R A (CopyVerticesForGl puts them so).
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(20));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  glBindVertexArray(0);
  glGenFramebuffers(1, &g_gl.readFramebuffer);
  return true;
}

void DestroyHost() {
  if (g_gl.context != nullptr) {
    SDL_GL_MakeCurrent(g_gl.window, g_gl.context);
    for (const auto& [switches, made] : g_gl.programs) {
      if (made.program != 0) glDeleteProgram(made.program);
    }
    if (g_gl.vao != 0) glDeleteVertexArrays(1, &g_gl.vao);
    if (g_gl.vertices.name != 0) glDeleteBuffers(1, &g_gl.vertices.name);
    if (g_gl.indices.name != 0) glDeleteBuffers(1, &g_gl.indices.name);
    if (g_gl.readFramebuffer != 0) glDeleteFramebuffers(1, &g_gl.readFramebuffer);
    SDL_GL_MakeCurrent(g_gl.window, nullptr);
    SDL_GL_DeleteContext(g_gl.context);
  }
  if (g_gl.window != nullptr) SDL_DestroyWindow(g_gl.window);
  g_gl = GlHost{};
}

// SDL video and the OpenGL library stay loaded once a device has been made:
// unloading the driver library (as SDL does with its last OpenGL window)
// loses what the driver allocated for itself, and a later device would load
// it again.
bool KeepOpenGlLoaded() {
  static bool loaded = false;
  if (loaded && SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "d3d: SDL video: %s\n", SDL_GetError());
    return false;
  }
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    std::fprintf(stderr, "d3d: OpenGL library: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  loaded = true;
  return true;
}

bool CreateHost() {
  if (!KeepOpenGlLoaded()) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  g_gl.window = SDL_CreateWindow("d3d", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (g_gl.window == nullptr) {
    std::fprintf(stderr, "d3d: window: %s\n", SDL_GetError());
    return false;
  }
  g_gl.context = SDL_GL_CreateContext(g_gl.window);
  if (g_gl.context == nullptr) {
    std::fprintf(stderr, "d3d: OpenGL 3.3 context: %s\n", SDL_GetError());
    DestroyHost();
    return false;
  }
  if (!BuildProgram()) {
    DestroyHost();
    return false;
  }
  return true;
}

GLenum CompareOf(u32 f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum BlendOf(u32 b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// The store's texture with the bytes' pixels when those are newer.
bool EnsureGpu(SurfaceObject* surface) {
  PixelStore& store = surface->store();
  ClientPixels client;
  if (!ClientFormat(surface->format(), &client)) return false;
  bool fresh = false;
  if (store.glTexture == 0) {
    if (!AcquireGl()) return false;
    glGenTextures(1, &store.glTexture);
    glBindTexture(GL_TEXTURE_2D, store.glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surface->width(), surface->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    fresh = true;
  }
  if (fresh || store.cpuNewer) {
    glBindTexture(GL_TEXTURE_2D, store.glTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch() / client.bytes);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface->width(), surface->height(), client.format, client.type,
                    store.bytes.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    store.cpuNewer = false;
    store.gpuNewer = false;
  }
  return true;
}

// Copies `bytes` into the buffer at its next free offset (a multiple of
// `align`), replacing the buffer's storage when they do not fit, through
// `copy` (memcpy's arguments); the offset, or -1 when the buffer cannot be
// written.
template <typename Copy>
GLintptr Stream(StreamBuffer& b, GLenum target, const void* data, GLsizeiptr bytes, GLsizeiptr align,
                Copy copy) {
  GLsizeiptr at = (b.used + align - 1) / align * align;
  if (at + bytes > b.size) {
    // A frame's worth of draws fits many times over before the storage is
    // replaced; a draw larger than the buffer grows it.
    constexpr GLsizeiptr kStreamBytes = GLsizeiptr{1} << 20;
    b.size = std::max({b.size, kStreamBytes, bytes});
    glBufferData(target, b.size, nullptr, GL_STREAM_DRAW);
    at = 0;
  }
  void* p = glMapBufferRange(target, at, bytes,
                             GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (p == nullptr) return -1;
  copy(p, data, static_cast<size_t>(bytes));
  glUnmapBuffer(target);
  b.used = at + bytes;
  return at;
}

// Sets `sent` to `now`; true when it was not known to hold it already.
template <typename T>
bool Changed(T& sent, const T& now, bool known) {
  if (known && sent == now) return false;
  sent = now;
  return true;
}

void SendUniforms(ShaderProgram& p, const DrawState& s) {
  SentUniforms& u = p.uniforms;
  const bool known = u.known;
  const float width = static_cast<float>(s.targetWidth);
  const float height = static_cast<float>(s.targetHeight);
  const bool newWidth = Changed(u.targetWidth, width, known);
  const bool newHeight = Changed(u.targetHeight, height, known);
  if (newWidth || newHeight) glUniform2f(p.uTargetSize, width, height);
  // A program without fog or the alpha test has no such uniform, and the
  // calls leave it alone.
  if (Changed(u.fogColour, s.fogColour, known)) {
    glUniform3f(p.uFogColour, static_cast<float>((s.fogColour >> 16) & 255) / 255.0f,
                static_cast<float>((s.fogColour >> 8) & 255) / 255.0f,
                static_cast<float>(s.fogColour & 255) / 255.0f);
  }
  if (Changed(u.alphaRef, s.alphaRef, known)) {
    glUniform1f(p.uAlphaRef, static_cast<float>(s.alphaRef & 255) / 255.0f);
  }
  // The texture itself is bound to unit 0 by the device before the draw.
  if (!known) glUniform1i(p.uTexture, 0);
  u.known = true;
}

void SendRaster(const DrawState& s) {
  SentRaster& r = g_gl.raster;
  const bool known = r.known;
  if (!known) {
    // What no draw changes: set once after anything else used the context.
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_CLAMP);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  }
  const RECT& c = s.scissor;
  if (!known || c.left != r.scissor.left || c.top != r.scissor.top || c.right != r.scissor.right ||
      c.bottom != r.scissor.bottom) {
    glScissor(c.left, c.top, c.right - c.left, c.bottom - c.top);
    r.scissor = c;
  }
  if (Changed(r.depthTest, s.depthTest, known)) {
    if (s.depthTest) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
  }
  if (Changed(r.depthFunc, s.depthFunc, known)) glDepthFunc(CompareOf(s.depthFunc));
  if (Changed(r.depthWrite, s.depthWrite, known)) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  if (Changed(r.blend, s.blend, known)) {
    if (s.blend) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
  }
  const bool newSource = Changed(r.srcBlend, s.srcBlend, known);
  const bool newDest = Changed(r.destBlend, s.destBlend, known);
  if (newSource || newDest) {
    if (s.srcBlend == D3DBLEND_BOTHSRCALPHA) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (s.srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
      glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    } else {
      glBlendFunc(BlendOf(s.srcBlend), BlendOf(s.destBlend));
    }
  }
  // Screen y runs down and is stored unflipped, so a triangle clockwise on
  // the screen is counter-clockwise to OpenGL.
  if (Changed(r.cull, s.cull, known)) {
    if (s.cull == D3DCULL_CCW) {
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
    } else if (s.cull == D3DCULL_CW) {
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_FRONT);
    } else {
      glDisable(GL_CULL_FACE);
    }
  }
  if (Changed(r.fill, s.fill, known)) {
    glPolygonMode(GL_FRONT_AND_BACK,
                  s.fill == D3DFILL_POINT ? GL_POINT : (s.fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL));
  }
  r.known = true;
}

}  // namespace

void CopyVerticesForGl(void* to, const void* from, std::size_t count, ByteOrder host) {
  const std::size_t size = count * sizeof(D3DTLVERTEX);
  if (host == ByteOrder::Little) {
    std::memcpy(to, from, size);
    return;
  }
  // Each vertex is put together apart and written whole: `to` may be mapped
  // memory that is slow to read.
  auto* out = static_cast<u8*>(to);
  const auto* in = static_cast<const u8*>(from);
  for (std::size_t at = 0; at < size; at += sizeof(D3DTLVERTEX)) {
    u8 vertex[sizeof(D3DTLVERTEX)];
    std::memcpy(vertex, in + at, sizeof vertex);
    for (std::size_t field : {offsetof(D3DTLVERTEX, color), offsetof(D3DTLVERTEX, specular)}) {
      std::reverse(vertex + field, vertex + field + 4);
    }
    std::memcpy(out + at, vertex, sizeof vertex);
  }
}

bool ClientFormat(const Format& f, ClientPixels* out) {
  if (f.rgb565) {
    *out = ClientPixels{GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
  } else if (f.rgb555) {
    *out = ClientPixels{GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
  } else if (f.bitsPerPixel == 32 && !f.palettised && !f.zbuffer) {
    // 0xAARRGGBB: blue in the low byte.
    *out = ClientPixels{GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
  } else {
    return false;
  }
  return true;
}

void ClearTopBitOf555(u8* bytes, s32 width, s32 height, s32 pitch, ByteOrder host) {
  const s32 high = host == ByteOrder::Little ? 1 : 0;  // the byte of bits 8-15
  for (s32 y = 0; y < height; ++y) {
    u8* row = bytes + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    for (s32 x = 0; x < width; ++x) row[2 * x + high] &= 0x7F;
  }
}

bool AcquireGl() {
  if (g_gl.refs == 0) {
    if (!CreateHost()) return false;
  }
  ++g_gl.refs;
  return MakeGlCurrent();
}

void ReleaseGl() {
  if (g_gl.refs <= 0) return;
  if (--g_gl.refs == 0) DestroyHost();
}

bool MakeGlCurrent() {
  if (g_gl.context == nullptr) return false;
  if (SDL_GL_GetCurrentContext() != g_gl.context) {
    return SDL_GL_MakeCurrent(g_gl.window, g_gl.context) == 0;
  }
  return true;
}

bool MakeGlCurrentOn(SDL_Window* window) {
  if (g_gl.context == nullptr || window == nullptr) return false;
  if (SDL_GL_GetCurrentContext() == g_gl.context && SDL_GL_GetCurrentWindow() == window) return true;
  return SDL_GL_MakeCurrent(window, g_gl.context) == 0;
}

void ReadBackStore(SurfaceObject* surface) {
  PixelStore& store = surface->store();
  ClientPixels client;
  if (store.glTexture == 0 || !MakeGlCurrent() || !ClientFormat(surface->format(), &client)) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g_gl.readFramebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, store.glTexture, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, surface->pitch() / client.bytes);
  glReadPixels(0, 0, surface->width(), surface->height(), client.format, client.type, store.bytes.data());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  ++g_surfaceReadBacks;
  if (surface->format().rgb555) {
    // The top bit is the texture's alpha, not part of a 5-5-5 pixel.
    ClearTopBitOf555(store.bytes.data(), surface->width(), surface->height(), surface->pitch(), HostByteOrder);
  }
  store.gpuNewer = false;
}

void DeleteStoreTexture(PixelStore& store) {
  if (store.glTexture == 0) return;
  // A texture deleted leaves the framebuffers it was attached to, and its
  // name may come back for another.
  g_gl.bound.known = false;
  if (MakeGlCurrent()) glDeleteTextures(1, &store.glTexture);
  store.glTexture = 0;
  store.gpuNewer = false;
  store.cpuNewer = false;
  ReleaseGl();
}

void DeleteDepthBuffer(SurfaceObject* zbuffer) {
  u32& depth = zbuffer->glDepth();
  if (depth == 0) return;
  g_gl.bound.known = false;
  if (MakeGlCurrent()) glDeleteRenderbuffers(1, &depth);
  depth = 0;
  ReleaseGl();
}

void DeleteFramebuffer(u32 framebuffer) {
  g_gl.bound.known = false;
  if (framebuffer != 0 && MakeGlCurrent()) glDeleteFramebuffers(1, &framebuffer);
}

bool BindTarget(u32* framebuffer, SurfaceObject* target) {
  if (!MakeGlCurrent()) return false;
  if (!EnsureGpu(target)) return false;
  if (*framebuffer == 0) glGenFramebuffers(1, framebuffer);
  SurfaceObject* z = target->zbuffer();
  bool freshDepth = false;
  if (z != nullptr && z->glDepth() == 0) {
    if (!AcquireGl()) return false;
    s32 bits = static_cast<s32>(z->format().pf.dwZBufferBitDepth);
    GLenum internal = bits <= 16 ? GL_DEPTH_COMPONENT16
                                 : (bits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32F);
    glGenRenderbuffers(1, &z->glDepth());
    glBindRenderbuffer(GL_RENDERBUFFER, z->glDepth());
    glRenderbufferStorage(GL_RENDERBUFFER, internal, z->width(), z->height());
    z->glDepthBits() = bits;
    freshDepth = true;
  }
  const GLuint depth = z != nullptr ? z->glDepth() : 0;
  const GLuint colour = target->store().glTexture;
  // The same target as the draw before stays bound as it was. A flip gives
  // the back buffer another store, so the colour texture tells them apart.
  BoundTarget& b = g_gl.bound;
  if (!b.known || b.framebuffer != *framebuffer || b.colour != colour || b.depth != depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, target->width(), target->height());
    b = BoundTarget{true, *framebuffer, colour, depth,
                    glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE};
  }
  if (freshDepth && b.complete) {
    // A new depth buffer starts cleared to the far plane.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    g_gl.raster.known = false;
  }
  return b.complete;
}

void ClearRect(const RECT& rect, bool colour, const D3DCOLORVALUE& value, bool depth) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  g_gl.raster.known = false;  // the scissor and the write masks
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  GLbitfield mask = 0;
  if (colour) {
    auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clamp01(value.r), clamp01(value.g), clamp01(value.b), 1.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (mask != 0) glClear(mask);
}

void ForgetDrawState() {
  g_gl.raster.known = false;
  g_gl.bound.known = false;
  g_gl.drawBindings = false;
}

void DrawTriangles(const DrawState& s, const D3DTLVERTEX* vertices, DWORD vertexCount,
                   const WORD* indices, DWORD indexCount) {
  if (indexCount == 0) return;
  GlHost& g = g_gl;
  if (!g.drawBindings) {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.name);
    g.current = nullptr;
    g.drawBindings = true;
  }
  ShaderProgram* program = ProgramFor(SwitchesOf(s));
  if (program == nullptr) return;
  if (program != g.current) {
    glUseProgram(program->program);
    g.current = program;
  }
  // The vertices start on a whole vertex of the buffer, so that the draw
  // can name the first by its number.
  const auto copyVertices = [](void* to, const void* from, size_t bytes) {
    CopyVerticesForGl(to, from, bytes / sizeof(D3DTLVERTEX), HostByteOrder);
  };
  const GLintptr vertexAt = Stream(g.vertices, GL_ARRAY_BUFFER, vertices,
                                   static_cast<GLsizeiptr>(vertexCount) * sizeof(D3DTLVERTEX),
                                   sizeof(D3DTLVERTEX), copyVertices);
  // Indices are 16-bit integers of the host's order, as OpenGL reads them.
  const GLintptr indexAt = Stream(g.indices, GL_ELEMENT_ARRAY_BUFFER, indices,
                                  static_cast<GLsizeiptr>(indexCount) * sizeof(WORD), sizeof(WORD),
                                  [](void* to, const void* from, size_t bytes) { std::memcpy(to, from, bytes); });
  if (vertexAt < 0 || indexAt < 0) return;
  SendUniforms(*program, s);
  SendRaster(s);
  glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(indexAt),
                           static_cast<GLint>(vertexAt / static_cast<GLintptr>(sizeof(D3DTLVERTEX))));
}

}  // namespace tarvex::dd

namespace tarvex {

u32 D3DReadBackCount() { return dd::g_surfaceReadBacks; }

}  // namespace tarvex
