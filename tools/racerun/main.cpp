// racerun: the game's race frame run headless from a command line, on the
// data tree in the working folder. It prints one line per frame with the
// race-state hash (and, when asked, each racer's position, speed, lap and
// place), so that races can be run, compared and measured without a window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_grab.h"
#include "headless_race.h"
#include "net_race.h"
#include "options.h"
#include "pad_script.h"

namespace {

using namespace tarvex::racerun;

int Usage(const std::string& error) {
  std::fprintf(stderr, "racerun: %s\n%s%s", error.c_str(), UsageText(), NetworkUsageText());
  return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // No window and no sound device, unless the caller chose others; before
  // anything starts SDL or OpenAL.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);

  Options options;
  NetOptions net;
  std::string error;
  const bool network = IsNetworkCommandLine(argc, argv);
  if (!(network ? ParseNetworkOptions(argc, argv, &options, &net, &error)
                : ParseOptions(argc, argv, &options, &error))) {
    return Usage(error);
  }
  // A network machine's script drives its own racer only.
  PadScript script;
  if (!options.pads.empty() && (!script.Load(options.pads, &error) ||
                                !script.CheckPlayers(network ? 1 : options.players, &error))) {
    std::fprintf(stderr, "racerun: %s\n", error.c_str());
    return ExitUsage;
  }
  if (const std::string missing = MissingDataFile(options); !missing.empty()) {
    std::fprintf(stderr,
                 "racerun: no data tree in the working folder: %s is missing (run racerun in the "
                 "folder that holds the data; mkdata DIR writes a sample tree)\n",
                 missing.c_str());
    return ExitFailed;
  }
  if (!options.grabFolder.empty() && !MakeGrabFolder(options.grabFolder, &error)) {
    std::fprintf(stderr, "racerun: %s\n", error.c_str());
    return ExitFailed;
  }

  static char buffer[1 << 16];
  // A network machine's lines go out as they come, so that whoever watches
  // the machines of a race sees where each one is.
  std::setvbuf(stdout, buffer, network ? _IOLBF : _IOFBF, sizeof buffer);
  return network ? RunNetworkRace(options, net, script, stdout) : RunHeadlessRace(options, script, stdout);
}
