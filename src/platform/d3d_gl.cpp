// The OpenGL side of the Direct3D stand-in: a 3.3 core context on a hidden
// window of its own, one shader pair for transformed-and-lit vertices, the
// render targets (a texture per surface memory, a depth buffer per Z-buffer)
// and the copies between them and the surfaces' bytes.
//
// Render targets are stored with row 0 at the top, the way the surfaces hold
// their bytes, so that uploads and read-backs copy rows as they are; the
// vertex shader maps screen y straight to the texture's rows.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "platform/d3d_internal.h"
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

const char* const kFragmentShader = R"(#version 330 core
in vec4 vColour;
flat in vec4 vFlatColour;
in vec4 vSpecular;
flat in vec4 vFlatSpecular;
in vec2 vTexCoord;
noperspective in vec2 vTexCoordAffine;
uniform int uFlat;
uniform int uSpecular;
uniform int uFog;
uniform vec3 uFogColour;
uniform int uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
uniform int uTextured;
uniform int uPerspective;
uniform int uTexBlend;
uniform int uTexHasAlpha;
uniform int uColourKey;
uniform sampler2D uTexture;
out vec4 oColour;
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
    vec4 t = texture(uTexture, uPerspective != 0 ? vTexCoord : vTexCoordAffine);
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

struct GlHost {
  s32 refs = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool failed = false;
  GLuint program = 0;
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ebo = 0;
  GLuint readFramebuffer = 0;
  GLint uTargetSize = -1, uFlat = -1, uSpecular = -1, uFog = -1, uFogColour = -1,
        uAlphaTest = -1, uAlphaFunc = -1, uAlphaRef = -1, uTextured = -1, uPerspective = -1,
        uTexBlend = -1, uTexHasAlpha = -1, uColourKey = -1, uTexture = -1;
};

GlHost g_gl;

bool BuildProgram() {
  const GLuint p = BuildGlProgram("d3d shader", {"", kVertexShader}, {"", kFragmentShader});
  if (p == 0) return false;
  g_gl.program = p;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  g_gl.uTargetSize = u("uTargetSize");
  g_gl.uFlat = u("uFlat");
  g_gl.uSpecular = u("uSpecular");
  g_gl.uFog = u("uFog");
  g_gl.uFogColour = u("uFogColour");
  g_gl.uAlphaTest = u("uAlphaTest");
  g_gl.uAlphaFunc = u("uAlphaFunc");
  g_gl.uAlphaRef = u("uAlphaRef");
  g_gl.uTextured = u("uTextured");
  g_gl.uPerspective = u("uPerspective");
  g_gl.uTexBlend = u("uTexBlend");
  g_gl.uTexHasAlpha = u("uTexHasAlpha");
  g_gl.uColourKey = u("uColourKey");
  g_gl.uTexture = u("uTexture");

  glGenVertexArrays(1, &g_gl.vao);
  glGenBuffers(1, &g_gl.vbo);
  glGenBuffers(1, &g_gl.ebo);
  glBindVertexArray(g_gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_gl.ebo);
  const GLsizei stride = sizeof(D3DTLVERTEX);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  // The colours are A R G B from the top byte down: B G R A in memory.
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
    if (g_gl.program != 0) glDeleteProgram(g_gl.program);
    if (g_gl.vao != 0) glDeleteVertexArrays(1, &g_gl.vao);
    if (g_gl.vbo != 0) glDeleteBuffers(1, &g_gl.vbo);
    if (g_gl.ebo != 0) glDeleteBuffers(1, &g_gl.ebo);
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

// The client format of a surface's pixels for uploads and read-backs.
bool ClientFormat(const Format& f, GLenum* format, GLenum* type, GLint* bytes) {
  if (f.rgb565) {
    *format = GL_RGB;
    *type = GL_UNSIGNED_SHORT_5_6_5;
    *bytes = 2;
  } else if (f.rgb555) {
    *format = GL_BGRA;
    *type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
    *bytes = 2;
  } else if (f.bitsPerPixel == 32 && !f.palettised && !f.zbuffer) {
    *format = GL_BGRA;
    *type = GL_UNSIGNED_BYTE;
    *bytes = 4;
  } else {
    return false;
  }
  return true;
}

// The store's texture with the bytes' pixels when those are newer.
bool EnsureGpu(SurfaceObject* surface) {
  PixelStore& store = surface->store();
  GLenum format, type;
  GLint bytes;
  if (!ClientFormat(surface->format(), &format, &type, &bytes)) return false;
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
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch() / bytes);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface->width(), surface->height(), format, type,
                    store.bytes.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    store.cpuNewer = false;
    store.gpuNewer = false;
  }
  return true;
}

}  // namespace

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
  GLenum format, type;
  GLint bytes;
  if (store.glTexture == 0 || !MakeGlCurrent() ||
      !ClientFormat(surface->format(), &format, &type, &bytes)) {
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g_gl.readFramebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, store.glTexture, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, surface->pitch() / bytes);
  glReadPixels(0, 0, surface->width(), surface->height(), format, type, store.bytes.data());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (surface->format().rgb555) {
    // The top bit is the texture's alpha, not part of a 5-5-5 pixel.
    for (s32 y = 0; y < surface->height(); ++y) {
      u8* row = store.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch());
      for (s32 x = 0; x < surface->width(); ++x) row[2 * x + 1] &= 0x7F;
    }
  }
  store.gpuNewer = false;
}

void DeleteStoreTexture(PixelStore& store) {
  if (store.glTexture == 0) return;
  if (MakeGlCurrent()) glDeleteTextures(1, &store.glTexture);
  store.glTexture = 0;
  store.gpuNewer = false;
  store.cpuNewer = false;
  ReleaseGl();
}

void DeleteDepthBuffer(SurfaceObject* zbuffer) {
  u32& depth = zbuffer->glDepth();
  if (depth == 0) return;
  if (MakeGlCurrent()) glDeleteRenderbuffers(1, &depth);
  depth = 0;
  ReleaseGl();
}

void DeleteFramebuffer(u32 framebuffer) {
  if (framebuffer != 0 && MakeGlCurrent()) glDeleteFramebuffers(1, &framebuffer);
}

bool BindTarget(u32* framebuffer, SurfaceObject* target) {
  if (!MakeGlCurrent()) return false;
  if (!EnsureGpu(target)) return false;
  if (*framebuffer == 0) glGenFramebuffers(1, framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         target->store().glTexture, 0);
  GLuint depth = 0;
  if (SurfaceObject* z = target->zbuffer(); z != nullptr) {
    if (z->glDepth() == 0) {
      if (!AcquireGl()) return false;
      s32 bits = static_cast<s32>(z->format().pf.dwZBufferBitDepth);
      GLenum internal = bits <= 16 ? GL_DEPTH_COMPONENT16
                                   : (bits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32F);
      glGenRenderbuffers(1, &z->glDepth());
      glBindRenderbuffer(GL_RENDERBUFFER, z->glDepth());
      glRenderbufferStorage(GL_RENDERBUFFER, internal, z->width(), z->height());
      z->glDepthBits() = bits;
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, z->glDepth());
      glDisable(GL_SCISSOR_TEST);
      glDepthMask(GL_TRUE);
      glClearDepth(1.0);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    depth = z->glDepth();
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, target->width(), target->height());
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void ClearRect(const RECT& rect, bool colour, const D3DCOLORVALUE& value, bool depth) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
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

void DrawTriangles(const DrawState& s, const D3DTLVERTEX* vertices, DWORD vertexCount,
                   const std::vector<WORD>& indices) {
  if (indices.empty()) return;
  glUseProgram(g_gl.program);
  glBindVertexArray(g_gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(D3DTLVERTEX)), vertices,
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(WORD)),
               indices.data(), GL_STREAM_DRAW);

  glUniform2f(g_gl.uTargetSize, static_cast<float>(s.targetWidth), static_cast<float>(s.targetHeight));
  glUniform1i(g_gl.uFlat, s.flat ? 1 : 0);
  glUniform1i(g_gl.uSpecular, s.specular ? 1 : 0);
  glUniform1i(g_gl.uFog, s.fog ? 1 : 0);
  glUniform3f(g_gl.uFogColour, static_cast<float>((s.fogColour >> 16) & 255) / 255.0f,
              static_cast<float>((s.fogColour >> 8) & 255) / 255.0f,
              static_cast<float>(s.fogColour & 255) / 255.0f);
  glUniform1i(g_gl.uAlphaTest, s.alphaTest ? 1 : 0);
  glUniform1i(g_gl.uAlphaFunc, static_cast<GLint>(s.alphaFunc));
  glUniform1f(g_gl.uAlphaRef, static_cast<float>(s.alphaRef & 255) / 255.0f);
  // The texture (if any) is already bound to unit 0.
  glUniform1i(g_gl.uTextured, s.textured ? 1 : 0);
  glUniform1i(g_gl.uTexBlend, static_cast<GLint>(s.texBlend));
  glUniform1i(g_gl.uTexHasAlpha, s.texHasAlpha ? 1 : 0);
  glUniform1i(g_gl.uColourKey, s.colourKey ? 1 : 0);
  glUniform1i(g_gl.uPerspective, s.perspective ? 1 : 0);
  glUniform1i(g_gl.uTexture, 0);

  glEnable(GL_SCISSOR_TEST);
  glScissor(s.scissor.left, s.scissor.top, s.scissor.right - s.scissor.left,
            s.scissor.bottom - s.scissor.top);
  glEnable(GL_DEPTH_CLAMP);
  glDisable(GL_DITHER);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (s.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareOf(s.depthFunc));
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  if (s.blend) {
    glEnable(GL_BLEND);
    if (s.srcBlend == D3DBLEND_BOTHSRCALPHA) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (s.srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
      glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    } else {
      glBlendFunc(BlendOf(s.srcBlend), BlendOf(s.destBlend));
    }
  } else {
    glDisable(GL_BLEND);
  }
  // Screen y runs down and is stored unflipped, so a triangle clockwise on
  // the screen is counter-clockwise to OpenGL.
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
  glPolygonMode(GL_FRONT_AND_BACK,
                s.fill == D3DFILL_POINT ? GL_POINT : (s.fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL));
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBindVertexArray(0);
}

}  // namespace tarvex::dd
