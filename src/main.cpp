// The process entry: Ctrl+C and the termination signals become a request to
// close the game window, the test switches of the environment are read (a
// malformed input script ends the process here, with status 2, before
// anything of the game runs), then the command line goes to WinMain as the
// game expects.
#include <string>

#include "platform/test_seams.h"
#include "platform/win32.h"
#include "shell/winmain.h"

int main(int argc, char** argv) {
  tarvex::CatchEndSignals();
  if (!tarvex::StartTestSeams()) return 2;
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  return tarvex::WinMain(tarvex::GameInstance(), nullptr, cmdLine.data(), tarvex::SW_SHOWNORMAL);
}
