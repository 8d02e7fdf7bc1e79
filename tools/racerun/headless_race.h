// One race of the game run headless: the game's start-up steps that a race
// needs, the game's race set-up and race loop entry, then the game's own race
// frame over and over, with the pads from a script and a clock that never
// makes a frame wait. The runner prints a line per frame with the race-state
// hash and saves the frames the command line asks to grab; tests and
// benchmarks run the same race a frame at a time.
#pragma once

#include <cstdio>
#include <string>

#include "options.h"
#include "pad_script.h"
#include "platform/types.h"

namespace tarvex::racerun {

// Exit statuses of the runner.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;  // no data tree, or the game could not start
inline constexpr int ExitUsage = 2;   // a bad command line or pad script

// The first data file the race needs that the working folder lacks, as a
// path of this system, or empty when none is missing.
std::string MissingDataFile(const Options& options);

// The screen of the runner's software frames, 640 x 480, packed as the
// settings pack a screen mode (width << 16 | height).
inline constexpr s32 RunnerScreenMode = 640 << 16 | 480;

// The game's start-up steps a race needs, on the runner's clock (every
// reading moves it on by a millisecond, so no frame waits): settings
// defaults, the machine examined, the game window, keys, sound and input,
// the software renderer at RunnerScreenMode and `depth` bits per pixel, or
// with `direct3d` the Direct3D renderer at RunnerScreenMode (false when the
// machine has no Direct3D device). Once per process, before any race;
// false when the display framework cannot be made (StopGame then releases
// what was made). Benchmarks may ask for another `screenMode`, packed the
// same way, which the machine must list.
bool StartGame(int depth, bool direct3d = false, s32 screenMode = RunnerScreenMode);
// Releases the devices and the framework; nothing is saved.
void StopGame();

// One race of the started game: set up as the menus leave it (course,
// modes, counts, characters, each player's device), then run a frame at a
// time with the players' pads from the script. With a demo file in the
// options, the demo is played back as the attract mode plays it instead:
// its header sets the race up and its streams drive the players. Frames are
// counted as a demo counts them: the frames before the one on which the
// start countdown reaches 60 are the pre-roll (zero pads), and race frame 0
// is that frame.
class HeadlessRace {
 public:
  HeadlessRace(const Options& options, const PadScript& script);
  // With `replay`, the race last run is replayed as the results screen
  // replays it, from the streams it recorded; the options are not read.
  HeadlessRace(const Options& options, const PadScript& script, bool replay);
  ~HeadlessRace();
  HeadlessRace(const HeadlessRace&) = delete;
  HeadlessRace& operator=(const HeadlessRace&) = delete;

  // False once the race loop has ended: the race over and its fade-out
  // done, or a frame that left the loop; Reason() says which.
  bool Running();
  // Whether the next frame is a race frame rather than a pre-roll frame.
  bool AtRaceFrames();
  // The race frames run so far: the number of the next one.
  s64 RaceFrames() const { return raceFrames_; }
  // Runs the next frame, with the script's pads for race frame
  // RaceFrames() (none in the pre-roll). A frame that leaves the race loop
  // before its simulation (an attract demo left once its fade-out is over)
  // is not counted.
  void Advance();
  // Whether the last frame run was simulated: false for one that left the
  // race loop first.
  bool Ran() const { return ran_; }
  // Advance, then the race-state hash after the frame.
  u64 Step();

  // What ended the race loop: the race's end reason, "restart", "left" or
  // "failed"; empty while it runs.
  const std::string& Reason() const { return reason_; }
  // A frame could not be presented: the window is gone.
  bool Failed() const { return failed_; }
  // With a demo file: why it cannot be played (the race is then not set up
  // and does not run), or empty.
  const std::string& DemoError() const { return demoError_; }

 private:
  const PadScript& script_;
  std::string demoError_;
  bool started_ = false;
  s64 raceFrames_ = 0;
  bool ran_ = false;
  std::string reason_;
  bool failed_ = false;
};

// Starts the game, runs the race and prints its lines to `out` (PrintRace),
// and stops the game; the exit status.
int RunHeadlessRace(const Options& options, const PadScript& script, std::FILE* out);
// On the started game: runs the race and prints its lines to `out`, a line
// for each frame it simulates and the end line; writes the demo file asked
// for. The exit status.
int PrintRace(const Options& options, const PadScript& script, std::FILE* out);

}  // namespace tarvex::racerun
