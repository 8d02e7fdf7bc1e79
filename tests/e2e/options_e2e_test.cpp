// The options screen through the real game (software renderer), typed by an
// input script on the frame clock: settings changed on the game and sound
// pages are in tarvex.inf and survive a restart; the quit item writes
// tarvex.inf and ends the game cleanly; player 1's rebound keys are written
// to keys.bin and drive the menus and the next race; a display mode and
// colour depth chosen on the graphics page are the size the next menu and
// race are drawn at, and a mode the machine refuses falls back to the one
// that was showing.
//
// The mode menu is reached from the title's one entry (its lines act once),
// so that the mode menu's second entry, after the options, is driven by the
// options screen's own lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "base/settings.h"

namespace tarvex::e2e {
namespace {

// A run through the options into a race draws several hundred frames at up
// to 640 x 480 under the sanitizers.
constexpr auto OptionsRaceTime = std::chrono::seconds(300);

// The title, then the mode menu's fifth item (the options).
const std::string OptionsFromTitle =
    "TitleScreen+60 press Return\n"
    "TitleScreen+160 press Right\nTitleScreen+190 press Right\n"
    "TitleScreen+220 press Right\nTitleScreen+250 press Right\n"
    "TitleScreen+280 press Space\n";

// Software, then the options.
const std::string OptionsFromStart =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n" + OptionsFromTitle;

// Direct3D (the renderer choice's highlighted item), then the options.
const std::string OptionsFromStartD3D = AcceptTheRenderer + OptionsFromTitle;

// Script lines that press the keys one after the other on the options
// screen's reads, `gap` reads apart from `at` on; `at` ends past the last.
std::string OptionsPresses(int& at, const std::vector<std::string>& keys, int gap = 10) {
  std::string out;
  for (const std::string& key : keys) {
    out += "OptionsScreen+" + std::to_string(at) + " press " + key + "\n";
    at += gap;
  }
  return out;
}

// From the options' main page item 0: down to the quit item, confirm, yes,
// confirm.
std::vector<std::string> OptionsQuitKeys(const char* down, const char* accept, const char* right) {
  return {down, down, down, down, down, down, accept, right, accept};
}

// The mode menu after the options left it: the first item (a single race)
// whatever item it remembers, the character and course shown, then a race
// grabbed and left.
std::string OptionsToRace(int at, const char* left, const char* accept, const std::string& race) {
  std::string out;
  for (int i = 0; i < 4; ++i, at += 30) out += "OptionsScreen+" + std::to_string(at) + " press " + left + "\n";
  out += "OptionsScreen+" + std::to_string(at) + " press " + accept + "\n";
  out += std::string("CharacterSelectScreen+40 press ") + accept + "\nCourseSelectScreen+40 press " + accept + "\n";
  return out + race;
}

GameSettingsBlock OptionsSettingsFile(const fs::path& path) {
  const std::vector<u8> bytes = ReadFileBytes(path);
  GameSettingsBlock block{};
  GameSettingsFromBytes(block, bytes.data(), bytes.size());
  return block;
}

// A grab's width and height from its header; 0 x 0 when missing.
struct OptionsGrabSize {
  int width = 0, height = 0;
  bool blank = true;  // every pixel black
};

OptionsGrabSize ReadOptionsGrab(const fs::path& path) {
  const RgbPicture grab = ReadPpmPicture(path);
  OptionsGrabSize g;
  g.width = grab.width;
  g.height = grab.height;
  g.blank = std::all_of(grab.rgb.begin(), grab.rgb.end(), [](u8 c) { return c == 0; });
  return g;
}

class EndToEndOptions : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }
};

TEST_F(EndToEndOptions, SettingsChangedAreKeptAndSurviveARestart) {
  int at = 40;
  // Game page: difficulty up, weather up twice; back. Sound page: the
  // effects volume down; back; then quit.
  std::string script = OptionsFromStart;
  script += OptionsPresses(at, {"Down", "Down", "Down", "Down", "Down", "Space", "Right", "Down", "Down", "Right",
                                "Right", "Escape", "Up", "Up", "Space", "Down", "Down", "Down", "Left", "Escape",
                                "Down", "Down", "Down", "Space", "Right", "Space"});
  {
    const RunResult run = Run({.script = script});
    ExpectCleanEnd(run);
    EXPECT_TRUE(LinesInOrder(run.lines, {"OptionsScreen", "ShutDown...SaveGameState done"})) << run.Describe();
  }
  ASSERT_EQ(fs::file_size(GameFile("tarvex.inf")), GameSettingsSize);
  GameSettingsBlock saved = OptionsSettingsFile(GameFile("tarvex.inf"));
  EXPECT_EQ(saved.Difficulty, 2);
  EXPECT_EQ(saved.WeatherSetting, 2);
  EXPECT_EQ(saved.SFXVolume, 7);

  // A restart reads them back and keeps them: the options seen and left
  // at once through the quit item write them unchanged.
  at = 40;
  const RunResult again = Run({.script = OptionsFromStart + OptionsPresses(at, OptionsQuitKeys("Down", "Space", "Right"))});
  ExpectCleanEnd(again);
  saved = OptionsSettingsFile(GameFile("tarvex.inf"));
  EXPECT_EQ(saved.Difficulty, 2);
  EXPECT_EQ(saved.WeatherSetting, 2);
  EXPECT_EQ(saved.SFXVolume, 7);

  // And they are in force: the first race after another restart is run in
  // the rain (weather setting 2) with the effects at volume 7 in the sound
  // buffers (-2500 + 312 x 7 hundredths of a decibel; the default 8 would
  // give -4).
  const RunResult race = Run({.script = "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
                                        "TitleScreen+60 press Return\nModeSelectScreen+40 press Space\n"
                                        "CharacterSelectScreen+40 press Space\nCourseSelectScreen+40 press Space\n"
                                        "Race+70 quit\n",
                              .trace = true,
                              .timeLimit = OptionsRaceTime});
  ExpectCleanEnd(race);
  EXPECT_TRUE(LinesInOrder(race.lines, {"MAIN GAME LOOP!", "race weather 1, time of day %i",
                                        "race effects volume 7, sound buffers at -316"}))
      << race.Describe();
}

TEST_F(EndToEndOptions, TheQuitItemWritesTheSettingsAndEndsTheGame) {
  fs::remove(GameFile("tarvex.inf"));
  int at = 40;
  const RunResult run = Run({.script = OptionsFromStart + OptionsPresses(at, OptionsQuitKeys("Down", "Space", "Right"))});
  ExpectCleanEnd(run);
  // No race and no other screen after the options.
  EXPECT_TRUE(LinesInOrder(run.lines, {"OptionsScreen", "FreeTrackArrays done"})) << run.Describe();
  EXPECT_FALSE(AnyLineMatches(run.lines, "MAIN GAME LOOP!")) << run.Describe();
  ASSERT_TRUE(fs::exists(GameFile("tarvex.inf")));
  EXPECT_EQ(fs::file_size(GameFile("tarvex.inf")), GameSettingsSize);
}

// Player 1's ten keys, in binding order (start, left, right, up, down, A,
// B, L, R, X), by SDL name and by scan code.
const std::vector<std::string> OptionsNewKeys = {"F", "G", "H", "J", "K", "L", "Z", "X", "C", "V"};
const s32 OptionsNewCodes[10] = {33, 34, 35, 36, 37, 38, 44, 45, 46, 47};

class EndToEndOptionsKeys : public EndToEndOptions {
 protected:
  // The controls page: player 1's keys rebound, back, then the exit item
  // with the new keys (down K, accept L), and a race where `held` is held.
  RunResult RebindAndRace(const std::string& held) {
    int at = 40;
    std::string script = OptionsFromStart;
    script += OptionsPresses(at, {"Down", "Down", "Down", "Down", "Space", "Down", "Space"});
    script += OptionsPresses(at, OptionsNewKeys);
    at += 10;
    script += OptionsPresses(at, {"Escape", "K", "K", "K", "L"});
    const std::string race = "Race+80 down " + held + "\nRace+250 up " + held + "\nRace+260 quit\n";
    return Run({.script = script + OptionsToRace(at + 60, "G", "L", race), .trace = true, .timeLimit = OptionsRaceTime});
  }
};

std::vector<std::string> OptionsRaceHashes(const RunResult& run) {
  std::vector<std::string> hashes;
  for (const std::string& line : run.rawLines) {
    if (line.starts_with("race frame ")) hashes.push_back(line);
  }
  return hashes;
}

TEST_F(EndToEndOptionsKeys, ReboundKeysAreSavedAndDriveTheNextRace) {
  const RunResult byNewKey = RebindAndRace("L");
  ExpectCleanEnd(byNewKey);
  EXPECT_TRUE(LinesInOrder(byNewKey.lines, {"OptionsScreen", "ModeSelectScreen", "CharacterSelectScreen",
                                            "CourseSelectScreen", "MAIN GAME LOOP!"}))
      << byNewKey.Describe();
  ASSERT_TRUE(fs::exists(GameFile("keys.bin")));
  const std::vector<u8> bytes = ReadFileBytes(GameFile("keys.bin"));
  ASSERT_EQ(bytes.size(), KeyMapSize);
  s32 keys[KeyMapEntries] = {};
  KeyMapFromBytes(keys, bytes.data(), bytes.size());
  for (int k = 0; k < 10; ++k) EXPECT_EQ(keys[k], OptionsNewCodes[k]) << "key " << k;
  // Player 2's keys are as they were.
  for (int k = 10; k < KeyMapEntries; ++k) EXPECT_EQ(keys[k], DefaultKeyMap[k]) << "key " << k;

  // The same run holding the old accelerate key (no longer bound) races
  // as if nothing were held; the new key makes another race.
  fs::remove(GameFile("keys.bin"));
  const RunResult byOldKey = RebindAndRace("Space");
  ExpectCleanEnd(byOldKey);
  const std::vector<std::string> newRace = OptionsRaceHashes(byNewKey);
  const std::vector<std::string> oldRace = OptionsRaceHashes(byOldKey);
  ASSERT_GT(newRace.size(), 60u) << byNewKey.Describe();
  ASSERT_GT(oldRace.size(), 60u) << byOldKey.Describe();
  EXPECT_NE(newRace, oldRace);
}

// A mode chosen on the graphics page: the presses there, the machine, and
// the size and depth that must show in the options and in the next race.
struct OptionsModeCase {
  const char* name;
  std::vector<std::string> presses;  // from the resolution item
  std::string machine;
  int width, height, bpp;
  bool refused;  // the mode asked for cannot be shown
  bool d3d = false;  // the game runs in Direct3D (the depth is then its 16 bits)
};

void PrintTo(const OptionsModeCase& c, std::ostream* os) { *os << c.name; }

class EndToEndOptionsModes : public EndToEndOptions, public ::testing::WithParamInterface<OptionsModeCase> {};

TEST_P(EndToEndOptionsModes, TheNextMenuAndRaceDrawAtTheModeShown) {
  const OptionsModeCase& c = GetParam();
  int at = 40;
  std::string script = c.d3d ? OptionsFromStartD3D : OptionsFromStart;
  script += OptionsPresses(at, {"Down", "Down", "Space"});
  at += 10;
  // A depth change fades the new palette in: the next press waits for it.
  script += OptionsPresses(at, c.presses, 40);
  script += "OptionsScreen+" + std::to_string(at) + " grab options\n";
  at += 20;
  script += OptionsPresses(at, {"Escape", "Down", "Down", "Down", "Down", "Down", "Space"});
  const RunResult run = Run({.script = script + OptionsToRace(at + 60, "Left", "Space", "Race+70 grab race\nRace+80 quit\n"),
                             .trace = true,
                             .machine = c.machine,
                             .timeLimit = OptionsRaceTime});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.lines, {"OptionsScreen", "Adjust%s", "ModeSelectScreen", "MAIN GAME LOOP!"}))
      << run.Describe();
  if (c.d3d) {
    // The last switch is to the mode shown; a refused one came before it.
    std::optional<std::vector<s64>> last;
    for (const std::string& line : run.lines) {
      if (auto m = MatchLine("D3DRESTART : Switching to mode %ix%i.", line)) last = m;
    }
    ASSERT_TRUE(last.has_value()) << run.Describe();
    EXPECT_EQ(*last, (std::vector<s64>{c.width, c.height})) << run.Describe();
    EXPECT_EQ(AnyLineMatches(run.lines, "RestartD3D : %s cannot be shown%s"), c.refused) << run.Describe();
    EXPECT_FALSE(AnyLineMatches(run.lines, "RestartD3D : CreateD3DApp failed.")) << run.Describe();
  } else {
    EXPECT_TRUE(AnyLineMatches(run.lines, "SBPP=" + std::to_string(c.bpp))) << run.Describe();
    EXPECT_EQ(AnyLineMatches(run.lines, "PXL_SetResolution: %s cannot be shown%s"), c.refused) << run.Describe();
  }
  for (const char* name : {"options", "race"}) {
    SCOPED_TRACE(name);
    const OptionsGrabSize grab = ReadOptionsGrab(GameFolder() / (std::string(name) + ".ppm"));
    EXPECT_EQ(grab.width, c.width);
    EXPECT_EQ(grab.height, c.height);
    EXPECT_FALSE(grab.blank);
  }
  const GameSettingsBlock saved = OptionsSettingsFile(GameFile("tarvex.inf"));
  EXPECT_EQ(saved.CurrentMode, c.width << 16 | c.height);
  if (c.d3d) {
    EXPECT_EQ(saved.D3DMode, c.width << 16 | c.height);
  } else {
    EXPECT_EQ(saved.SoftMode, c.width << 16 | c.height);
    EXPECT_EQ(saved.SoftBpp, c.bpp);
  }
}

// The software renderer starts at 320 x 240 x 16, Direct3D at 640 x 480;
// the 16-bit run up to 640 wide is 320 x 200, 320 x 240, 400 x 300,
// 512 x 384, 640 x 400, 640 x 480.
INSTANTIATE_TEST_SUITE_P(
    Modes, EndToEndOptionsModes,
    ::testing::Values(
        OptionsModeCase{"At512x384x16", {"Right", "Right"}, "", 512, 384, 16, false},
        OptionsModeCase{"At640x480x8", {"Right", "Right", "Right", "Right", "Down", "Left"}, "", 640, 480, 8, false},
        OptionsModeCase{"At320x240x8", {"Down", "Left"}, "", 320, 240, 8, false},
        OptionsModeCase{"At512x384x15", {"Right", "Right"}, "rgb555", 512, 384, 15, false},
        // 8 bits and back to 16 at 640 x 480.
        OptionsModeCase{"At640x480x16FromEight", {"Down", "Left", "Up", "Right", "Right", "Right", "Right", "Down", "Right"},
                        "", 640, 480, 16, false},
        OptionsModeCase{"RefusedModeFallsBack", {"Right", "Right"}, "refuse=512x384x16", 400, 300, 16, true},
        OptionsModeCase{"D3DAt512x384", {"Left", "Left"}, "", 512, 384, 16, false, true},
        OptionsModeCase{"D3DAt320x240", {"Left", "Left", "Left", "Left"}, "", 320, 240, 16, false, true},
        OptionsModeCase{"D3DRefusedModeFallsBack", {"Left", "Left"}, "refuse=512x384x16", 640, 400, 16, true, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarvex::e2e
