// Game pads through the real game (software renderer), driven by the input
// script's virtual pads on the frame clock with the test trace on: every
// menu is driven by a pad, players join the split-screen game on the join
// screen by pad (and by keyboard), each picks a character with its own pad,
// and each player's pad drives its own racer; the race runner runs the same
// race with the same words first, and the game's race matches it frame by
// frame. A pad configures itself on the options' pad set-up page, the
// configuration is written to joystick.inf at the end, and the next start
// reads the pad with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <string>
#include <vector>

#include "devices/input.h"
#include "e2e/driven_race.h"
#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// A device that joins the split-screen game: game pad 1-4, or 0 for
// keyboard 1.
struct PadsPlayer {
  int pad;
  int moves;       // presses right (above 0) or left (below) on the character screen
  int accelFrom;   // the race frame from which it holds accelerate (PAD_UP)
  int steerFrom;   // the race frames over which it steers
  int steerTo;
  u16 steer;       // PAD_LEFT or PAD_RIGHT
};

// A script line that acts on the player's device.
std::string PadsAct(const std::string& at, const PadsPlayer& p, const std::string& action, const std::string& control) {
  if (p.pad != 0) return at + " pad " + std::to_string(p.pad) + " " + action + " " + control + "\n";
  // Keyboard 1's keys by the pad word's names, as the game binds them by
  // default.
  const std::string key = control == "a" ? "Space" : control == "up" ? "Up" : control == "left" ? "Left" : "Right";
  return at + " " + action + " " + key + "\n";
}

// The race frames the runner and the game run.
constexpr int PadsRaceFrames = 240;

struct PadsRace {
  bool ran = false;
  s64 preRoll = 0;
  std::vector<std::string> hashes;
  std::vector<std::vector<int>> speeds;  // each race frame's racers' forward speeds
  std::string output;
};

// The runner's race of the players' words (player p the p-th to join).
PadsRace PadsRunnerRace(const fs::path& folder, const std::vector<PadsPlayer>& players, const std::string& chars) {
  PadsRace race;
  if (!DrivenRaceFolder(folder)) {
    ADD_FAILURE() << "no sample tree";
    return race;
  }
  std::string pads = "# the players' words\n";
  for (std::size_t p = 0; p < players.size(); ++p) {
    const PadsPlayer& pl = players[p];
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %zu 0x%04X\n%d %d %zu 0x%04X\n", pl.accelFrom, PadsRaceFrames - 1, p,
                  unsigned{PAD_UP}, pl.steerFrom, pl.steerTo, p, unsigned{pl.steer});
    pads += line;
  }
  WriteFileBytes(folder / "players.pads", std::vector<u8>(pads.begin(), pads.end()));
  const std::string n = std::to_string(players.size());
  const std::string command = "cd '" + folder.string() + "' && '" + tarvex::testing::RacerunPath() +
                              "' --course 1 --mode 1 --chars " + chars + " --racers " + n + " --players " + n +
                              " --frames " + std::to_string(PadsRaceFrames) +
                              " --weather 0 --time 0 --pads players.pads --racer-state > runner.out 2>&1";
  const int status = std::system(command.c_str());
  race.output = ReadFileText(folder / "runner.out");
  if (status != 0) {
    ADD_FAILURE() << command << " ended with " << status << "\n" << race.output;
    return race;
  }
  bool inRace = false;
  for (const std::string& line : SplitLines(race.output)) {
    long long frame = 0;
    char hash[32] = {};
    int racer = 0, speed = 0;
    if (line.starts_with("pre ")) {
      ++race.preRoll;
      inRace = false;
    } else if (std::sscanf(line.c_str(), "frame %lld %16s", &frame, hash) == 2) {
      race.hashes.push_back(hash);
      race.speeds.emplace_back();
      inRace = true;
    } else if (inRace && std::sscanf(line.c_str(), "racer %d %*d %*d %*d %*d %d", &racer, &speed) == 2) {
      race.speeds.back().push_back(speed);
    }
  }
  race.ran = race.hashes.size() == PadsRaceFrames;
  if (!race.ran) ADD_FAILURE() << "the runner ran " << race.hashes.size() << " race frames\n" << race.output;
  return race;
}

class EndToEndPads : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
    WriteClearWeatherSettings(GameFile("tarvex.inf"));
  }

  // The split-screen game of `players` (the order they join in), from the
  // renderer choice to the race, every menu driven by the first player's
  // device (the join screen's by each), then the race compared with the
  // runner's. `characters`: the characters the players end up with.
  void RunSplitScreenRace(const std::vector<PadsPlayer>& players, const std::string& characters);
};

void EndToEndPads::RunSplitScreenRace(const std::vector<PadsPlayer>& players, const std::string& characters) {
  const PadsRace runner = PadsRunnerRace(Root() / "runner", players, characters);
  ASSERT_TRUE(runner.ran);
  const PadsPlayer& first = players[0];
  // Software (the item above the highlighted Direct3D); START on the title;
  // the mode menu's third item (multiplayer).
  std::string script = PadsAct("SwitchDriverScreen+30", first, "press", "up") +
                       PadsAct("SwitchDriverScreen+40", first, "press", "a") +
                       (first.pad != 0 ? "TitleScreen+60 pad " + std::to_string(first.pad) + " press start\n"
                                       : "TitleScreen+60 press Return\n") +
                       PadsAct("ModeSelectScreen+40", first, "press", "right") +
                       PadsAct("ModeSelectScreen+70", first, "press", "right") +
                       PadsAct("ModeSelectScreen+100", first, "press", "a");
  // Each joins with its A (a pad's first button gives A and C), ten reads
  // apart; the join screen ends after its twelve seconds.
  for (std::size_t p = 0; p < players.size(); ++p) {
    script += PadsAct("MultiPlayerScreen+" + std::to_string(30 + 10 * p), players[p], "press", "a");
  }
  script += "MultiPlayerScreen+200 grab join\n";
  // The race kind (the first item); each player moves its cursor from its
  // first slot (waiting for it to arrive each time) and confirms with its
  // own device; the island.
  script += PadsAct("MultiPlayerModeSelectScreen+40", first, "press", "a");
  for (std::size_t p = 0; p < players.size(); ++p) {
    int at = 40;
    for (int r = 0; r < std::abs(players[p].moves); ++r, at += 40) {
      script += PadsAct("CharacterSelectScreen+" + std::to_string(at), players[p], "press",
                        players[p].moves > 0 ? "right" : "left");
    }
    script += PadsAct("CharacterSelectScreen+" + std::to_string(at + 40), players[p], "press", "a");
  }
  script += PadsAct("CourseSelectScreen+40", first, "press", "a");
  // The race: race frame k reads the devices after read preRoll + 1 + k
  // after the race's entry; accelerate and a steer each player, a pad's
  // steer as a move of its stick's x axis (below 0x6000 or above 0xA000).
  const auto race = [&](int frame) { return "Race+" + std::to_string(runner.preRoll + 1 + frame); };
  for (const PadsPlayer& p : players) {
    script += PadsAct(race(p.accelFrom), p, "down", "up");
    script += PadsAct(race(PadsRaceFrames), p, "up", "up");
    const bool left = p.steer == PAD_LEFT;
    if (p.pad != 0) {
      const std::string pad = " pad " + std::to_string(p.pad) + " axis x ";
      script += race(p.steerFrom) + pad + (left ? "20000" : "45000") + "\n";
      script += race(p.steerTo + 1) + pad + "32768\n";
    } else {
      script += PadsAct(race(p.steerFrom), p, "down", left ? "left" : "right");
      script += PadsAct(race(p.steerTo + 1), p, "up", left ? "left" : "right");
    }
  }
  script += race(200) + " grab race\n" + race(PadsRaceFrames + 10) + " quit\n";
  // A run that misses its way ends all the same (the whole run takes about
  // 2,000 reads).
  script += "6000 quit\n";

  const RunResult run = Run({.script = script, .trace = true, .timeLimit = std::chrono::seconds(120)});
  ExpectCleanEnd(run);
  ASSERT_TRUE(LinesInOrder(run.lines, {"MultiPlayerScreen", "MultiPlayerModeSelectScreen", "CharacterSelectScreen",
                                       "CourseSelectScreen", "LoadTrack3(island\\%s)", "MAIN GAME LOOP!"}))
      << run.Describe();
  EXPECT_TRUE(AnyLineMatches(run.lines, "race player 1 character " + characters.substr(0, 1))) << run.Describe();
  // Each player's words drove its own racer: it stands until it holds
  // accelerate after the start signal (race frame 60) and moves off then.
  for (std::size_t p = 0; p < players.size(); ++p) {
    const int start = std::max(players[p].accelFrom, 60);
    ASSERT_EQ(runner.speeds[static_cast<std::size_t>(start)].size(), players.size());
    EXPECT_EQ(runner.speeds[static_cast<std::size_t>(start - 1)][p], 0) << "player " << p + 1;
    EXPECT_GT(runner.speeds[static_cast<std::size_t>(start + 20)][p], 0) << "player " << p + 1;
  }
  // Each player's device drove its own racer as the runner's words drove
  // the runner's.
  const std::vector<std::string> hashes = FirstRaceHashes(run.rawLines);
  ASSERT_GE(hashes.size(), runner.hashes.size()) << run.Describe();
  for (std::size_t i = 0; i < runner.hashes.size(); ++i) ASSERT_EQ(hashes[i], runner.hashes[i]) << "race frame " << i;
  // The race is drawn, a view for each player.
  const RgbPicture grab = ReadPpmPicture(GameFile("race.ppm"));
  EXPECT_GT(grab.width, 0) << "no race grab";
}

// Pads 3, 1 and 2 join in that order: pad 3 drives player 1 (character 3,
// three slots right), pad 1 player 2 (character 1) and pad 2 player 3
// (character 2); three views.
TEST_F(EndToEndPads, ThreePadPlayersJoinPickTheirCharactersAndDriveTheirRacers) {
  RunSplitScreenRace({{3, 3, 0, 100, 130, PAD_RIGHT}, {1, 0, 100, 140, 170, PAD_LEFT}, {2, 0, 150, 160, 200, PAD_RIGHT}},
                     "3,1,2");
}

// Four players: pad 4, keyboard 1, pad 2 and pad 1 join in that order;
// pad 4's player takes character 3 (three slots right) and pad 1's
// character 0 (three slots left); four views.
TEST_F(EndToEndPads, FourPlayersOfPadsAndTheKeyboardJoinAndDriveTheirRacers) {
  RunSplitScreenRace({{4, 3, 30, 90, 120, PAD_LEFT},
                      {0, 0, 90, 100, 110, PAD_RIGHT},
                      {2, 0, 120, 130, 180, PAD_LEFT},
                      {1, -3, 170, 171, 185, PAD_RIGHT}},
                     "3,1,2,0");
}

// joystick.inf's record of game pad j: its name, its ten masks and its
// button count.
struct PadsRecord {
  std::string name;
  u16 masks[10] = {};
  u16 buttons = 0;
};

PadsRecord PadsRecordOf(const std::vector<u8>& inf, int j) {
  PadsRecord r;
  const u8* at = inf.data() + 282 * j;
  r.name.assign(reinterpret_cast<const char*>(at));
  for (int k = 0; k < 10; ++k) r.masks[k] = static_cast<u16>(at[260 + 2 * k] | at[261 + 2 * k] << 8);
  r.buttons = static_cast<u16>(at[280] | at[281] << 8);
  return r;
}

// Pad 2 alone drives the menus to the options' controls page and its pad
// set-up item, confirms with its third button (C), and presses its buttons
// 3, 1, 2, 7, 8 and 4: a pad of ten buttons is set up with six, which get
// A and C, START, B, L, R and X in that order. Pad 1 keeps the defaults.
// The next start reads pad 2 with its new buttons: its first button is
// START, which leaves the title.
TEST_F(EndToEndPads, APadSetsItselfUpOnTheOptionsPadPage) {
  std::string script =
      "SwitchDriverScreen+30 pad 2 press up\nSwitchDriverScreen+40 pad 2 press a\n"
      "TitleScreen+60 pad 2 press start\n"
      "ModeSelectScreen+40 pad 2 press right\nModeSelectScreen+70 pad 2 press right\n"
      "ModeSelectScreen+100 pad 2 press right\nModeSelectScreen+130 pad 2 press right\n"
      "ModeSelectScreen+160 pad 2 press a\n";
  // The main page's fifth item (controls), then the pad set-up item, the
  // fourth of the controls page.
  int at = 40;
  for (const char* control : {"down", "down", "down", "down", "a", "down", "down", "down", "c"}) {
    script += "OptionsScreen+" + std::to_string(at) + " pad 2 press " + std::string(control) + "\n";
    at += 15;
  }
  at += 10;
  script += "OptionsScreen+" + std::to_string(at) + " grab setup\n";
  for (const char* button : {"3", "1", "2", "7", "8", "4"}) {
    script += "OptionsScreen+" + std::to_string(at) + " pad 2 press " + std::string(button) + "\n";
    at += 10;
  }
  script += "OptionsScreen+" + std::to_string(at + 20) + " quit\n3000 quit\n";
  {
    const RunResult run = Run({.script = script});
    ExpectCleanEnd(run);
    EXPECT_TRUE(LinesInOrder(run.lines, {"OptionsScreen", Indent + "SavePadTypes done"})) << run.Describe();
  }
  const std::vector<u8> inf = ReadFileBytes(GameFile("joystick.inf"));
  ASSERT_EQ(inf.size(), 1128u);  // four records of 282 bytes
  const PadsRecord pad1 = PadsRecordOf(inf, 0);
  const PadsRecord pad2 = PadsRecordOf(inf, 1);
  EXPECT_EQ(pad1.name, "Script pad 1");
  EXPECT_EQ(pad2.name, "Script pad 2");
  EXPECT_EQ(pad1.buttons, 10);
  EXPECT_EQ(pad2.buttons, 10);
  const u16 defaults[10] = {0x0600, 0x0100, 0x0200, 0x0040, 0x0040, 0x0040, 0x0008, 0x0080, 0x0800, 0x0800};
  // START, B, A + C, X, none, none, L, R, none, none.
  const u16 setUp[10] = {0x0800, 0x0100, 0x0600, 0x0040, 0, 0, 0x0008, 0x0080, 0, 0};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(pad1.masks[k], defaults[k]) << "pad 1 button " << k + 1;
    EXPECT_EQ(pad2.masks[k], setUp[k]) << "pad 2 button " << k + 1;
  }

  // The next start: pad 2's first button leaves the title for the mode
  // menu (with the defaults it gives A and C, which leave nothing there).
  const RunResult again = Run({.script = "SwitchDriverScreen+30 pad 2 press up\nSwitchDriverScreen+40 pad 2 press 3\n"
                                         "TitleScreen+60 pad 2 press 1\nModeSelectScreen+20 quit\nTitleScreen+400 quit\n"});
  ExpectCleanEnd(again);
  EXPECT_TRUE(LinesInOrder(again.lines, {"TitleScreen", "ModeSelectScreen"})) << again.Describe();
}

}  // namespace
}  // namespace tarvex::e2e
