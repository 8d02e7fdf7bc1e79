/*
 * Compiles a vertex and a fragment shader, links them, and gives back either a program the caller
 * owns or 0 with the intermediate objects deleted.
 */
#include "platform/gl_program.h"

#include <cstdio>

namespace tarvex::dd {

namespace {

GLuint CompileShader(GLenum kind, const GlShaderSource& source, const char* what) {
  GLuint s = glCreateShader(kind);
  // GL joins the two strings with nothing between them; the null length array means each ends at
  // its terminating zero.
  const char* parts[] = {source.prefix, source.text};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "%s: %s\n", what, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildGlProgram(const char* what, const GlShaderSource& vertex, const GlShaderSource& fragment) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, what);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, what);
  // Checked only after both compiles, so one call can report errors in both shaders.
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader is only marked here and lives until the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace tarvex::dd
