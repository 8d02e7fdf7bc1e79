// The process entry: hands the command line to WinMain as the game expects.
#include <string>

#include "shell/winmain.h"

int main(int argc, char** argv) {
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  return tarvex::WinMain(tarvex::GameInstance(), nullptr, cmdLine.data(), tarvex::SW_SHOWNORMAL);
}
