#include "display/errors.h"

#include <cstdarg>
#include <cstdio>

#include "shell/debug_log.h"
#include "shell/unbuilt.h"

namespace tarvex {

// Until the error texts are built, the message still reaches the user and the
// log: a fatal error must never pass unseen.
void ErrorMessageBox(const char* format, ...) {
  Unbuilt("ErrorMessageBox");
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DebugLog("%s\n", text);
  MessageBoxA(nullptr, text, "tarvex", MB_OK | MB_ICONEXCLAMATION);
}

const char* D3DAppErrorToString(HRESULT /*error*/) {
  Unbuilt("D3DAppErrorToString");
  return "Unrecognized error value.";
}

}  // namespace tarvex
