// The runner in a network race: one machine of a session on the loopback or
// a local address, hosting it (racerun --host PORT --peers N [race options])
// or joining it (racerun --join ADDR:PORT), racing as the game races below
// its network lobby.
#pragma once

#include <cstdio>
#include <string>

#include "options.h"
#include "pad_script.h"

namespace tarvex::racerun {

struct NetOptions {
  bool host = false;
  int port = 0;        // the host's port
  int peers = 0;       // the machines of the race, the host's own included
  std::string join;    // ADDR:PORT of the host to join
  int sync = 1;        // 1 lock-step, 3 racer-state
  int timeoutPercent = 100;  // the network's waits, as a percentage of the game's
};

// Whether the command line asks for a network race (--host or --join).
bool IsNetworkCommandLine(int argc, char** argv);
// Reads a network command line into the race options (their `network` set)
// and the network's; false with the reason in *error.
bool ParseNetworkOptions(int argc, char** argv, Options* options, NetOptions* net, std::string* error);
const char* NetworkUsageText();

// Starts the game, makes or joins the session, runs the race and prints its
// lines to `out` as a race alone prints them, then leaves the session and
// stops the game; the exit status (ExitFailed when the session could not be
// made or joined, or the network ended the race).
int RunNetworkRace(const Options& options, const NetOptions& net, const PadScript& script, std::FILE* out);

}  // namespace tarvex::racerun
