// The runner's command line: what race to run, for how many frames, with
// which pads, and what to print.
#pragma once

#include <optional>
#include <string>

namespace tarvex::racerun {

struct Options {
  int course = 0;           // 1..5
  int chars[5] = {};        // the characters (0-9) of the racers; 0 in the slots past them
  int racers = 0;           // RacerCount, 1-5
  int players = 0;          // PlayerCount, 1-4 and at most racers
  int views = 0;            // ViewCount 1, 2 or 4, at most players; 0: one per player
  int frames = 0;           // frames 0 to frames-1 after the pre-roll; -1 the whole demo
  int mode = 0;             // GameMode
  int submode = 0;          // SubMode
  int difficulty = 1;       // GameSettings.Difficulty 0-2 (the settings' default 1)
  std::string pads;         // the pad script, or empty for none
  bool follow = false;      // player 1's racer driven along the racing line (PathFollower)
  bool pickups = false;     // with follow: through the course's tokens and emeralds too
  std::string padsOut;      // the pad script of the words the players held, written at the end
  std::optional<int> weather;    // 0 clear, 1 rain, 2 snow; else the game's choice
  std::optional<int> timeOfDay;  // 0..3; else the game's choice
  bool racerState = false;  // a racer line per racer after each frame line
  bool places = false;      // a line of the racers in place order after each frame line
  int depth = 16;           // software renderer bits per pixel: 8, 15 or 16
  bool direct3d = false;
  std::string grabFolder;
  int grabEvery = 0;
  std::string recordFile;   // the demo file the race run is written to
  std::string demoFile;     // the demo file played back instead of a live race
  bool network = false;     // a network race: the session's table and settings set it up
};

// Reads argv into the options. False with the reason in *error when the
// command line is not a valid one.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The usage text, one option a line.
const char* UsageText();

}  // namespace tarvex::racerun
