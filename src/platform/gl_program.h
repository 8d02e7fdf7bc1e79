// Building an OpenGL shader program from one vertex and one fragment
// shader, for the two users of the Direct3D stand-in's context: the
// stand-in's own drawing and the presentation of the front buffer.
#pragma once

#include <epoxy/gl.h>

namespace tarvex::dd {

// A shader's source: `prefix` (may be "") followed by `text`.
struct GlShaderSource {
  const char* prefix;
  const char* text;
};

// Compiles both shaders and links them into a program on the current
// context; the shaders are deleted either way. A shader that does not
// compile prints "<what>: <the compiler's log>" on stderr; a failed compile
// or link gives 0.
GLuint BuildGlProgram(const char* what, const GlShaderSource& vertex, const GlShaderSource& fragment);

}  // namespace tarvex::dd
