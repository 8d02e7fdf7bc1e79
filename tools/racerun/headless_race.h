// One race of the game run headless: the game's start-up steps that a race
// needs, the game's race set-up and race loop entry, then the game's own race
// frame over and over, with the pads from a script and a clock that never
// makes a frame wait. Prints a line per frame with the race-state hash and
// saves the frames the command line asks to grab.
#pragma once

#include <cstdio>
#include <string>

#include "options.h"
#include "pad_script.h"

namespace tarvex::racerun {

// Exit statuses of the runner.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;  // no data tree, or the game could not start
inline constexpr int ExitUsage = 2;   // a bad command line or pad script

// The first data file the race needs that the working folder lacks, as a
// path of this system, or empty when none is missing.
std::string MissingDataFile(const Options& options);

// Starts the game, runs the race and prints its lines to `out`; the exit
// status.
int RunHeadlessRace(const Options& options, const PadScript& script, std::FILE* out);

}  // namespace tarvex::racerun
