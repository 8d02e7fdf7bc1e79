// The process entry: Ctrl+C and the termination signals become a request to
// close the game window, the test switches of the environment are read (a
// malformed input script ends the process here, with status 2, before
// anything of the game runs), then the command line goes to WinMain as the
// game expects.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/net_sync.h"
#include "platform/dplay.h"
#include "platform/test_seams.h"
#include "platform/win32.h"
#include "shell/winmain.h"

namespace {

// TARVEX_NET_TIMEOUTS=PERCENT (1 to 1000): the network's waits (the
// lock-step exchange's, and the sessions' keepalive, connect and seat
// times) as a percentage of the game's, as the race runner's --net-timeouts
// gives them: tests that run two games on a loaded machine, where a game
// may get no time for seconds, make them patient. Unset, the game's own.
bool ScaleNetWaits() {
  const char* value = std::getenv("TARVEX_NET_TIMEOUTS");
  if (value == nullptr) return true;
  char* end = nullptr;
  const long percent = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || percent < 1 || percent > 1000) {
    std::fprintf(stderr, "TARVEX_NET_TIMEOUTS must be a percentage 1 to 1000 (got \"%s\")\n", value);
    return false;
  }
  const auto scaled = [percent](tarvex::u32 ms) {
    return static_cast<tarvex::u32>(static_cast<unsigned long long>(ms) * static_cast<unsigned long>(percent) / 100);
  };
  const tarvex::NetSyncTimes game;
  tarvex::SetNetSyncTimes({scaled(game.clientWaitMs), scaled(game.clientFirstWaitMs), scaled(game.hostAckMs),
                           scaled(game.hostFirstAckMs)});
  tarvex::DirectPlaySettings settings = tarvex::GetDirectPlaySettings();
  settings.connectTimeoutMs = scaled(settings.connectTimeoutMs);
  settings.keepaliveMs = scaled(settings.keepaliveMs);
  settings.seatHoldMs = scaled(settings.seatHoldMs);
  tarvex::SetDirectPlaySettings(settings);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tarvex::CatchEndSignals();
  if (!tarvex::StartTestSeams() || !ScaleNetWaits()) return 2;
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  return tarvex::WinMain(tarvex::GameInstance(), nullptr, cmdLine.data(), tarvex::SW_SHOWNORMAL);
}
