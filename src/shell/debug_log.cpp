#include "shell/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace tarvex {

s32 FirstLogMessage = 1;

namespace {
constexpr const char* LogFileName = "tarvex.log";
constexpr std::size_t LogBufferSize = 1024;
}  // namespace

void DebugLog(const char* format, ...) {
  // Formatted once into a zeroed buffer; anything past 1023 characters is cut.
  char text[LogBufferSize] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  // The first message of a run starts a new log.
  if (FirstLogMessage != 0) {
    FirstLogMessage = 0;
    RemoveGameFile(LogFileName);
  }

  std::FILE* log = OpenGameFile(LogFileName, "at");
  if (log == nullptr) return;
  // Written as it stands: no second formatting pass, so a '%' that came in
  // through an argument reaches the file unchanged.
  std::fwrite(text, 1, std::strlen(text), log);
  std::fclose(log);
}

}  // namespace tarvex
