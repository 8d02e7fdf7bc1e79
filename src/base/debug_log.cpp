#include "base/debug_log.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/files.h"

namespace tarvex {

s32 FirstLogMessage = 1;

namespace {
constexpr const char* LogFileName = "tarvex.log";
constexpr std::size_t LogBufferSize = 1024;

// The log stays open between messages, and every message is flushed, so the
// file holds after each call what opening, appending and closing would have
// left. The open handle is used only while "tarvex.log" in the working
// folder is still the file it writes to: after the folder changes, or the
// file is deleted or replaced, the next message opens the log anew.
struct OpenLog {
  std::FILE* file = nullptr;
  bool kept = false;  // file is "tarvex.log" of the working folder as opened
  dev_t device = 0;
  ino_t inode = 0;

  void Close() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    kept = false;
  }
  // Whether the open handle still writes to "tarvex.log" of the working folder.
  bool StillTheLog() const {
    struct stat named;
    return kept && ::stat(LogFileName, &named) == 0 && named.st_dev == device && named.st_ino == inode;
  }
  void Open() {
    Close();
    // Appending in text mode; "e" keeps the open log out of any program
    // the game starts.
    file = OpenGameFile(LogFileName, "ate");
    if (file == nullptr) return;
    // Kept open only when it is the file of that exact name; a log found
    // by a case search is closed after its message and looked for anew
    // with the next one, exact name first.
    struct stat held {}, named {};
    kept = ::fstat(fileno(file), &held) == 0 && ::stat(LogFileName, &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    device = held.st_dev;
    inode = held.st_ino;
  }
};

OpenLog Log;
std::mutex LogMutex;

}  // namespace

void DebugLog(const char* format, ...) {
  // Formatted once into a zeroed buffer; anything past 1023 characters is cut.
  char text[LogBufferSize] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  std::lock_guard<std::mutex> lock(LogMutex);
  // The first message of a run starts a new log.
  if (FirstLogMessage != 0) {
    FirstLogMessage = 0;
    Log.Close();
    RemoveGameFile(LogFileName);
  }

  if (!Log.StillTheLog()) Log.Open();
  if (Log.file == nullptr) return;
  // Written as it stands: no second formatting pass, so a '%' that came in
  // through an argument reaches the file unchanged.
  std::fwrite(text, 1, std::strlen(text), Log.file);
  std::fflush(Log.file);
  if (!Log.kept) Log.Close();
}

}  // namespace tarvex
