// A race the real game's player drives to its end: the race runner runs the
// same race first, with player 1's racer steered along the racing line by
// its follower (racerun --follow), and the pad words it held become the keys
// of an input script. The race is deterministic, so the keys drive the game's
// race exactly as the runner's: the runner's frame hashes are kept to prove
// it. The script is made when the test runs, so a change to the race never
// leaves a stale recording behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "assets/sample_tree.h"
#include "devices/input.h"
#include "e2e/game_run.h"
#include "pad_script.h"
#include "platform/types.h"
#include "base/settings.h"
#include "support/runner_process.h"
#include "support/test_paths.h"

namespace tarvex::e2e {

struct DrivenRace {
  bool ran = false;
  std::vector<u16> pads;            // player 1's word on each race frame
  s64 preRoll = 0;                  // frames before race frame 0
  s64 goFrame = -1;                 // the race frame on which the start countdown ended
  std::vector<std::string> hashes;  // each race frame's state hash
  s64 finishFrame = -1;             // the first race frame after which player 1 has three laps
  std::string output;               // the runner's lines, for messages
};

// A folder (made) with the sample tree linked in; false when there is no
// tree.
inline bool DrivenRaceFolder(const fs::path& folder) {
  const fs::path& tree = tarvex::testing::SampleTree::Root();
  if (tree.empty()) return false;
  runner_process::LinkEntries(tree, folder, [](const fs::directory_entry&) { return false; });
  return true;
}

// Runs `race` (the runner's race options: course, characters, weather...)
// with the follower in `folder`. With `joiner`, the options of a second
// runner started beside it in a folder of its own (a machine that joins a
// network race the first hosts, its racer driven by no pads).
inline DrivenRace DriveRace(const fs::path& folder, const std::string& race, const std::string& joiner = "") {
  DrivenRace driven;
  const fs::path joinerFolder = folder / "joiner";
  if (!DrivenRaceFolder(folder) || (!joiner.empty() && !DrivenRaceFolder(joinerFolder))) {
    ADD_FAILURE() << "no sample tree";
    return driven;
  }
  const std::string program = std::string("'") + tarvex::testing::RacerunPath() + "' ";
  const fs::path pads = folder / "driven.pads";
  const fs::path out = folder / "driven.out";
  std::string command = "cd '" + folder.string() + "' && ";
  if (!joiner.empty()) {
    command += "{ (cd '" + joinerFolder.string() + "' && exec " + program + joiner + " > joiner.out 2>&1) & } && ";
  }
  command += program + race + " --follow --racer-state --pads-out '" + pads.string() + "' > '" + out.string() + "' 2>&1";
  if (!joiner.empty()) command += "; status=$?; wait; exit $status";
  const int status = std::system(command.c_str());
  driven.output = ReadFileText(out);
  if (status != 0) {
    ADD_FAILURE() << command << " ended with " << status << "\n" << driven.output
                  << (joiner.empty() ? "" : "\n--- joiner ---\n" + ReadFileText(joinerFolder / "joiner.out"));
    return driven;
  }
  s64 frames = 0;
  for (const std::string& line : SplitLines(driven.output)) {
    char hash[32] = {};
    long long frame = 0;
    int racer = -1, lap = -1;
    if (line.starts_with("pre ")) {
      ++driven.preRoll;
    } else if (std::sscanf(line.c_str(), "go %lld", &frame) == 1) {
      driven.goFrame = frame;
    } else if (std::sscanf(line.c_str(), "frame %lld %16s", &frame, hash) == 2) {
      driven.hashes.push_back(hash);
      frames = frame + 1;
    } else if (std::sscanf(line.c_str(), "racer %d %*d %*d %*d %*d %*d %d", &racer, &lap) == 2) {
      if (racer == 0 && lap == 3 && driven.finishFrame < 0 && frames > 0) driven.finishFrame = frames - 1;
    }
  }
  if (driven.goFrame < 0) {
    ADD_FAILURE() << "the runner's race never gave the start signal\n" << driven.output;
    return driven;
  }
  racerun::PadScript script;
  std::string error;
  if (!script.Load(pads.string(), &error)) {
    ADD_FAILURE() << error;
    return driven;
  }
  for (s64 f = 0; f < frames; ++f) driven.pads.push_back(script.Word(f, 0));
  driven.ran = true;
  return driven;
}

// A settings file (tarvex.inf) of the defaults with clear weather: the race
// the runner drives has it, and the game would otherwise draw its weather
// from its random numbers. A difficulty of 0 to 2 replaces the default's.
inline void WriteClearWeatherSettings(const fs::path& path, int difficulty = -1) {
  const GameSettingsBlock saved = GameSettings;
  InitOptionDefaults();
  GameSettings.WeatherSetting = 1;
  if (difficulty >= 0) GameSettings.Difficulty = static_cast<decltype(GameSettings.Difficulty)>(difficulty);
  u8 image[GameSettingsSize];
  GameSettingsToBytes(GameSettings, image);
  GameSettings = saved;
  WriteFileBytes(path, std::vector<u8>(std::begin(image), std::end(image)));
}

// Keyboard 1's keys for the pad bits the follower holds, as the game binds
// them by default.
struct DrivenRaceKey {
  u16 bit;
  const char* key;
};
inline constexpr DrivenRaceKey DrivenRaceKeys[] = {{PAD_UP, "Up"}, {PAD_LEFT, "Left"}, {PAD_RIGHT, "Right"}};

// The script lines that hold player 1's keys as the driven race held its
// pads. Each frame of the race loop reads the window messages once before
// it reads the pads: race frame k reads the keys as they are after read
// preRoll + 1 + k after the race's entry ("Race"), and the frames after the
// start signal, which a network race gives at a time of its own, read them
// k - goFrame reads after it ("RaceGo"). Before the start signal the racer
// cannot move: only accelerate may be held then, and its timing does not
// matter. Every key is up again after the last frame. With `fromRaceEntry`
// every line counts from the race's entry: outside a network race the start
// signal comes at a fixed read after it, and the lines do not act again in
// a later race of the same entry that has a countdown of its own (the rival
// race after the rival introduction).
inline std::string DrivenRaceScript(const DrivenRace& race, bool fromRaceEntry = false) {
  std::string script;
  u16 keyed = 0;
  for (const DrivenRaceKey& key : DrivenRaceKeys) keyed |= key.bit;
  u16 held = 0;
  for (std::size_t k = 0; k <= race.pads.size(); ++k) {
    const s64 frame = static_cast<s64>(k);
    const u16 word = k < race.pads.size() ? race.pads[k] : 0;
    if ((word & ~keyed) != 0) ADD_FAILURE() << "race frame " << k << ": pad word " << word << " has bits no key gives";
    if (frame <= race.goFrame && (word & ~PAD_UP) != 0) {
      ADD_FAILURE() << "race frame " << k << ": pad word " << word << " steers before the start signal";
    }
    const std::string at = frame <= race.goFrame || fromRaceEntry ? "Race+" + std::to_string(race.preRoll + 1 + frame)
                                                                  : "RaceGo+" + std::to_string(frame - race.goFrame);
    for (const DrivenRaceKey& key : DrivenRaceKeys) {
      if ((word & key.bit) == (held & key.bit)) continue;
      script += at + ((word & key.bit) != 0 ? " down " : " up ") + key.key + "\n";
    }
    held = word;
  }
  return script;
}

// The game's race frame hashes of its first race loop ("race frame N hash
// H" trace lines from frame 0 on, until the numbering starts again).
inline std::vector<std::string> FirstRaceHashes(const std::vector<std::string>& lines) {
  std::vector<std::string> hashes;
  for (const std::string& line : lines) {
    int frame = -1;
    char hash[32] = {};
    if (std::sscanf(line.c_str(), "race frame %d hash %16s", &frame, hash) != 2) continue;
    if (frame != static_cast<int>(hashes.size())) break;
    hashes.push_back(hash);
  }
  return hashes;
}

}  // namespace tarvex::e2e
