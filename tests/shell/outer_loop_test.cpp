// The game's flow from the outer loop on, driven by scripted screens and
// races. Each flow runs in a child process, since the quit entries end the
// process; the child leaves the trace of its calls and the debug log in its
// folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "support/log_lines.h"
#include "display/examine.h"
#include "display/framework.h"
#include "platform/machine_profile.h"
#include "platform/test_seams.h"
#include "frontend/menu_vars.h"
#include "frontend/screens.h"
#include "net/network.h"
#include "platform/timer.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "base/debug_log.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

DWORD OuterLoopFakeNow = 0;
DWORD TickingClock() { return OuterLoopFakeNow += 5; }

std::FILE* TraceFile = nullptr;

void OuterLoopNote(const std::string& entry) {
  std::fprintf(TraceFile, "%s\n", entry.c_str());
  std::fflush(TraceFile);
}

// The scripted answers of the screens, the demo and ghost loaders and the
// race frame, by name, first in first out.
std::map<std::string, std::deque<s32>> Answers;

// What is answered once the script holds nothing more for a name: the logos,
// the tally and the credits go on, the title goes to the menus, the mode
// menu to the options and the options quit (the one way a flow ends the
// game), the results go to the menus, the other menus go back, no demo or
// ghost loads, a ghost saves, and a race frame goes on.
s32 IdleAnswer(const std::string& name) {
  static const std::map<std::string, s32> idle = {
      {"OrviLogoScreen", 1},   {"QuillhavenLogoScreen", 1}, {"TitleScreen", 1},
      {"ModeSelectScreen", 5}, {"OptionsScreen", SCREEN_QUIT}, {"ResultsScreen", 2},
      {"EmeraldTallyScreen", 1}, {"CreditsScreen", 1},      {"SaveGhost", 1}};
  const auto it = idle.find(name);
  return it != idle.end() ? it->second : 0;
}

s32 NextAnswer(const std::string& name) {
  std::deque<s32>& queue = Answers[name];
  if (queue.empty()) return IdleAnswer(name);
  const s32 value = queue.front();
  queue.pop_front();
  return value;
}

// The input script's anchors: each anchor that the flow marked since the
// last call, as the grab its line asked for ("anchor NAME").
void NoteAnchors() {
  for (const std::string& name : TakeScriptGrabs()) OuterLoopNote("anchor " + name);
}

s32 Answer(const std::string& name) {
  NoteAnchors();
  OuterLoopNote(name);
  return NextAnswer(name);
}

// An item menu's answer; a choice (1 to `items`) leaves MenuVars[22] as
// the menu does.
s32 ItemMenuAnswer(const std::string& name, s32 items, s32 backTo) {
  const s32 r = Answer(name);
  if (r >= 1 && r <= items) MenuVars[22] = backTo;
  return r;
}

// What the menus set for the race: the mode, the sub-mode and the counts.
std::string FlowCounts(s32 mode, s32 sub, s32 racers, s32 players, s32 views) {
  return "counts mode=" + std::to_string(mode) + " sub=" + std::to_string(sub) + " racers=" +
         std::to_string(racers) + " players=" + std::to_string(players) + " views=" + std::to_string(views);
}

void NoteCounts() { OuterLoopNote(FlowCounts(GameMode, SubMode, RacerCount, PlayerCount, ViewCount)); }

// Run at the child's exit, however the flow ended: every scripted answer
// the flow never asked for, so a screen the flow skipped fails the test.
void NoteUnusedAnswers() {
  for (const auto& [name, queue] : Answers) {
    for (s32 value : queue) std::fprintf(TraceFile, "unused answer: %s %i\n", name.c_str(), value);
  }
  std::fflush(TraceFile);
}

// How the race now being set up will end, as the set-up of each kind of
// race would arrange it: a race ends on its first frame with this reason.
s32 PendingReason = 1;
s16 FinishPlace = 1;
s32 FinishTokens = 0;
// The course the course choice picks.
s32 ChosenCourse = 1;
u32 FinishLapTime = 300;  // each of racer 0's three laps

// With real ghost files the flow loads the ghost records at its start and
// the game's own ghost loader and saver run; each race records three pad
// words.
bool RealGhostFiles = false;

// A race frame: the fade-in ends at once and the race ends with the reason
// its set-up arranged, unless the script has the frame leave the race.
FrameOutcome ScriptedRaceFrame() {
  const auto outcome = static_cast<FrameOutcome>(Answer("RaceFrame"));
  if (outcome != FrameOutcome::Continue) return outcome;
  FadeState = 0;
  RaceEndReason = PendingReason;
  return FrameOutcome::Continue;
}

// The flow's calls: each is noted in the trace. The screens, loaders and
// the race frame answer from the script; the race set-up stands in for the
// course and the races after it. The settings are saved and the shut-down
// runs by the game's own functions.
OuterLoopSteps FlowSteps() {
  OuterLoopSteps s{};
  s.OrviLogoScreen = [] { return Answer("OrviLogoScreen"); };
  s.QuillhavenLogoScreen = [] { return Answer("QuillhavenLogoScreen"); };
  s.TitleScreen = [] { return Answer("TitleScreen"); };
  // A choice of the three item menus leaves where the character choice
  // goes back to, as the menus do: 3 the mode menu, 6 the time-attack menu,
  // 7 the multiplayer menu.
  s.ModeSelectScreen = [] { return ItemMenuAnswer("ModeSelectScreen", 5, 3); };
  s.TimeAttackModeSelectScreen = [] { return ItemMenuAnswer("TimeAttackModeSelectScreen", 4, 6); };
  s.MultiPlayerScreen = [] { return Answer("MultiPlayerScreen"); };
  s.MultiPlayerModeSelectScreen = [] { return ItemMenuAnswer("MultiPlayerModeSelectScreen", 2, 7); };
  s.OptionsScreen = [] { return Answer("OptionsScreen"); };
  s.LoadSaveScreen = [] { return Answer("LoadSaveScreen"); };
  s.TimeRankingScreen = [] { return Answer("TimeRankingScreen"); };
  s.CharacterSelectScreen = [] {
    const s32 r = Answer("CharacterSelectScreen");
    NoteCounts();
    return r;
  };
  s.CourseSelectScreen = [] {
    Course = ChosenCourse;
    return Answer("CourseSelectScreen");
  };
  s.NetworkScreen = [] { return Answer("NetworkScreen"); };
  s.ResultsScreen = [](s32 layout) {
    NoteAnchors();
    OuterLoopNote("ResultsScreen(" + std::to_string(layout) + ")");
    if (layout == 3) OuterLoopNote("verdict=" + std::to_string(GhostVerdict));
    return NextAnswer("ResultsScreen");
  };
  s.EmeraldTallyScreen = [] { return Answer("EmeraldTallyScreen"); };
  s.CreditsScreen = [] { return Answer("CreditsScreen"); };
  // The game's view reset also ends any demo or replay (PlayState), which
  // the flow reads: the network lobby's race is the one way into a race
  // that does not set it again, so without this a play state from before
  // the flow would carry into it.
  s.ResetView = [] {
    OuterLoopNote("ResetView");
    PlayState = 0;
  };
  s.MakePaletteTables = [](const u8*, s32) { OuterLoopNote("MakePaletteTables"); };
  s.InitTitleStuff = [] { OuterLoopNote("InitTitleStuff"); };
  s.InitOptionStuff = [] { OuterLoopNote("InitOptionStuff"); };
  s.StopCD = [] { OuterLoopNote("StopCD"); };
  s.StopLoopedSFX = [] { OuterLoopNote("StopLoopedSFX"); };
  s.SetSFXVolume = [] { OuterLoopNote("SetSFXVolume"); };
  s.SaveGameState = [] {
    OuterLoopNote("SaveGameState");
    return GameOuterLoopSteps.SaveGameState();
  };
  s.ShutDown = [] {
    OuterLoopNote("ShutDown");
    GameOuterLoopSteps.ShutDown();
  };
  s.LoadNextDemo = [] {
    SavedDifficulty = 2;
    GameSettings.Difficulty = 0;
    return Answer("LoadNextDemo");
  };
  s.LoadGhost = [] {
    if (!RealGhostFiles) return Answer("LoadGhost");
    OuterLoopNote("LoadGhost");
    return GameOuterLoopSteps.LoadGhost();
  };
  s.SaveGhost = [] {
    if (!RealGhostFiles) return Answer("SaveGhost");
    OuterLoopNote("SaveGhost");
    return GameOuterLoopSteps.SaveGhost();
  };
  s.CloseSession = []() -> HRESULT {
    OuterLoopNote("CloseSession");
    return 0;
  };
  s.DestroyThread = []() -> s32 {
    OuterLoopNote("DestroyThread");
    return 1;
  };
  s.SetViewportLayout = [] { OuterLoopNote("SetViewportLayout"); };
  s.ChooseWeather = [] { OuterLoopNote("ChooseWeather"); };
  s.InitLevel = [] {
    OuterLoopNote("InitLevel");
    NoteCounts();
    PendingReason = PlayState == 1 ? 3 : 1;
    Players[0].place = FinishPlace;
    TokenCount = FinishTokens;
    Players[0].lap = 3;
    for (u32& lap : Players[0].lapTime) lap = FinishLapTime;
    if (RealGhostFiles) {
      DemoFrameCount = 3;
      for (s32 f = 0; f < 3; ++f) DemoPads[f] = static_cast<u16>(FinishLapTime + f);
    }
    FadeState = 1;
  };
  s.ChooseCourseTrack = [] { OuterLoopNote("ChooseCourseTrack"); };
  s.InitWeather = [] { OuterLoopNote("InitWeather"); };
  s.UpdateRaceRecords = [] { OuterLoopNote("UpdateRaceRecords"); };
  s.InitRivalRace = [] {
    OuterLoopNote("InitRivalRace");
    GameMode = 3;
    PendingReason = 4;
    FadeState = 1;
  };
  s.InitPodium = [] {
    OuterLoopNote("InitPodium");
    PendingReason = 4;
    FadeState = 1;
  };
  s.ResetRaceStart = [] {
    OuterLoopNote("ResetRaceStart");
    PendingReason = 1;
    FadeState = 1;
  };
  s.LoadReplayJingle = [] { OuterLoopNote("LoadReplayJingle"); };
  s.RaceFrame = ScriptedRaceFrame;
  return s;
}

using Script = std::vector<std::pair<std::string, s32>>;

LRESULT FlowWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The races present their frames through a software framework on this
// machine's primary display driver, as in the game.
void CreateSoftwareFramework() {
  InstallMachineProfile(testing::SoftwareOnlyProfile());
  ExamineMachine();
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FlowWindowProc;
  wc.lpszClassName = "FlowTestWindow";
  RegisterClassExA(&wc);
  HWND window = CreateWindowExA(0, "FlowTestWindow", "FlowTestWindow", WS_POPUP, 0, 0, 320, 240,
                                nullptr, nullptr, nullptr, nullptr);
  myglobs.hWndMain = window;
  d3dappi.hwnd = window;
  D3DAppIClearGlobals();
  XQOverrideDisplayMode(320, 240, 16);
  if (CreateD3DApp(nullptr) == 0) std::fprintf(stderr, "no software framework\n");
}

// An input script for the flow's anchors (none when empty).
std::string FlowInputScript;

[[noreturn]] void RunFlow(const Script& script) {
  FirstLogMessage = 1;
  if (!FlowInputScript.empty()) StartInputScriptForTest(FlowInputScript.c_str());
  for (const auto& [name, value] : script) Answers[name].push_back(value);
  TraceFile = std::fopen("trace.txt", "w");
  std::atexit(NoteUnusedAnswers);
  LoopSteps = FlowSteps();
  SetTimeSource(TickingClock);
  InitOptionDefaults();
  CreateSoftwareFramework();
  RenderMode = RENDER_SOFT;
  SWIDTH = 320;
  SHEIGHT = 240;
  if (RealGhostFiles) LoadGhostRecords();
  RunGame();
  OuterLoopNote("RunGame returned");
  std::exit(0);
}

using testing::InOrder;
using testing::ReadLines;

int OuterLoopCount(const std::vector<std::string>& lines, const std::string& wanted) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), wanted));
}

class OuterLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Each test starts in an empty folder of its own: a ghost or save a run
    // before left there (a repeated run of the same test) is not the game's.
    std::filesystem::remove_all(name);
    std::filesystem::create_directories(name);
    std::filesystem::current_path(name);
    // The ghost's verdict compares racers' characters: no racer is left
    // from a suite before.
    saved_.Keep(Players);
    std::memset(Players, 0, sizeof Players);
    FinishPlace = 1;
    FinishTokens = 0;
    ChosenCourse = 1;
    FinishLapTime = 300;
    RealGhostFiles = false;
    GhostFound[0][0][0] = 0;
    FlowInputScript.clear();
  }
  void TearDown() override {
    saved_.Restore();
    std::filesystem::current_path(home_);
  }

  void Run(const Script& script) {
    EXPECT_EXIT(RunFlow(script), ::testing::ExitedWithCode(0), "");
    trace = ReadLines("trace.txt");
    log = ReadLines("tarvex.log");
    for (const std::string& line : trace) EXPECT_NE(line.rfind("unused answer", 0), 0u) << line;
  }
  bool ShutDownRan() const { return OuterLoopCount(log, "ShutDown...SaveGameState done") == 1; }

  std::filesystem::path home_;
  testing::SavedGlobals saved_;
  std::vector<std::string> trace, log;
};

// Whatever the title returns but the attract demo's 2 (and the common
// codes) leads to the menus: a quit code there is no quit.
TEST_F(OuterLoopTest, TheTitleGoesFromTheLogosToTheMenus) {
  Run({{"TitleScreen", SCREEN_QUIT}});
  EXPECT_TRUE(InOrder(trace, {"ResetView", "OrviLogoScreen", "QuillhavenLogoScreen", "ResetView",
                              "InitTitleStuff", "TitleScreen", "ResetView", "InitOptionStuff",
                              "ModeSelectScreen", "OptionsScreen", "SaveGameState", "ShutDown"}));
  EXPECT_TRUE(InOrder(log, {"RenderMode=RENDER_SOFT", "(SWIDTH=320,SHEIGHT=240,SBPP=16,TWIDTH=320)"}));
  // The polygon table's first slot follows, as a decimal number ("%i").
  const auto size = std::find(log.begin(), log.end(), "(SWIDTH=320,SHEIGHT=240,SBPP=16,TWIDTH=320)");
  ASSERT_TRUE(size != log.end() && size + 1 != log.end());
  EXPECT_TRUE(std::regex_match(*(size + 1), std::regex(R"(\(pRender->Sprite3D=-?[0-9]+\))"))) << *(size + 1);
  EXPECT_TRUE(ShutDownRan());
  EXPECT_EQ(OuterLoopCount(trace, "ShutDown"), 1);
  EXPECT_EQ(OuterLoopCount(trace, "RunGame returned"), 0);
}

// Only the options screen's 99999 runs the shut-down; from any other screen
// it is a choice like another (or, where the screen has no such choice,
// what the screen's other codes do).
TEST_F(OuterLoopTest, AQuitCodeFromAnotherScreenIsNoQuit) {
  struct Case {
    const char* label;
    Script script;
    std::vector<std::string> then;
  };
  const Case cases[] = {
      {"mode menu: a single race",
       {{"ModeSelectScreen", SCREEN_QUIT}},
       {"ModeSelectScreen", "CharacterSelectScreen", "ModeSelectScreen"}},
      {"time-attack menu: its first kind",
       {{"ModeSelectScreen", 2}, {"TimeAttackModeSelectScreen", SCREEN_QUIT}},
       {"TimeAttackModeSelectScreen", "CharacterSelectScreen", "ModeSelectScreen"}},
      {"join screen: four players",
       {{"ModeSelectScreen", 3}, {"MultiPlayerScreen", SCREEN_QUIT}},
       {"MultiPlayerScreen", "MultiPlayerModeSelectScreen", "ModeSelectScreen"}},
      {"character choice: the course choice",
       {{"ModeSelectScreen", 1}, {"CharacterSelectScreen", SCREEN_QUIT}},
       {"CharacterSelectScreen", "CourseSelectScreen", "CharacterSelectScreen"}},
      {"course choice: the race",
       {{"ModeSelectScreen", 1}, {"CharacterSelectScreen", 1}, {"CourseSelectScreen", SCREEN_QUIT}},
       {"CourseSelectScreen", "InitLevel", "RaceFrame", "ResultsScreen(0)", "ModeSelectScreen"}},
      {"network lobby: the mode menu",
       {{"ModeSelectScreen", 4}, {"NetworkScreen", SCREEN_QUIT}},
       {"NetworkScreen", "ModeSelectScreen"}},
      {"load and save screen: the options again",
       {{"ModeSelectScreen", 5}, {"OptionsScreen", SCREEN_LOADSAVE}, {"LoadSaveScreen", SCREEN_QUIT}},
       {"OptionsScreen", "LoadSaveScreen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Run(c.script);
    std::vector<std::string> wanted = c.then;
    wanted.insert(wanted.end(), {"OptionsScreen", "SaveGameState", "ShutDown"});
    EXPECT_TRUE(InOrder(trace, wanted));
    EXPECT_EQ(OuterLoopCount(trace, "ShutDown"), 1);
    EXPECT_TRUE(ShutDownRan());
  }
}

TEST_F(OuterLoopTest, TimeOutInAMenuStopsTheMusicAndRestartsAtTheLogos) {
  Run({{"TitleScreen", 1}, {"ModeSelectScreen", SCREEN_TIMEOUT}});
  EXPECT_TRUE(InOrder(trace, {"TitleScreen", "InitOptionStuff", "ModeSelectScreen",
                              "OrviLogoScreen", "QuillhavenLogoScreen", "TitleScreen"}));
  EXPECT_TRUE(ShutDownRan());
}

TEST_F(OuterLoopTest, FailedScreenEndsTheGameWithoutShutDown) {
  for (const char* screen : {"OrviLogoScreen", "TitleScreen"}) {
    Run({{screen, SCREEN_FAILED}});
    EXPECT_EQ(OuterLoopCount(trace, "RunGame returned"), 1) << screen;
    EXPECT_FALSE(ShutDownRan()) << screen;
  }
}

TEST_F(OuterLoopTest, OptionsQuitSavesAndShutsDown) {
  Run({{"TitleScreen", 1},
       {"ModeSelectScreen", 5},
       {"OptionsScreen", SCREEN_LOADSAVE},
       {"LoadSaveScreen", 3},
       {"OptionsScreen", SCREEN_QUIT}});
  EXPECT_TRUE(InOrder(trace, {"OptionsScreen", "LoadSaveScreen", "OptionsScreen"}));
  EXPECT_TRUE(ShutDownRan());
  EXPECT_EQ(std::filesystem::file_size("tarvex.inf"), 160u);
}

TEST_F(OuterLoopTest, SingleRaceGoesToTheRivalOnlyWithAllTokensAndAPodiumPlace) {
  struct Case {
    s16 place;
    s32 tokens;
    int raceLoops;
  };
  for (const Case& c : {Case{2, 5, 4}, Case{4, 5, 2}, Case{1, 4, 2}}) {
    FinishPlace = c.place;
    FinishTokens = c.tokens;
    Run({{"TitleScreen", 1},
         {"ModeSelectScreen", 1},
         {"CharacterSelectScreen", 1},
         {"CourseSelectScreen", 1}});
    EXPECT_EQ(OuterLoopCount(log, "MAIN GAME LOOP!"), c.raceLoops) << c.place << " " << c.tokens;
    if (c.raceLoops == 4) {
      // Race, rival introduction, rival race, its podium; then the records.
      EXPECT_TRUE(InOrder(trace, {"InitLevel", "UpdateRaceRecords", "InitRivalRace", "ResetRaceStart",
                                  "InitPodium", "UpdateRaceRecords", "InitOptionStuff",
                                  "ModeSelectScreen"}));
      EXPECT_EQ(OuterLoopCount(trace, "ResultsScreen(0)"), 0);
    } else {
      EXPECT_TRUE(InOrder(trace, {"InitLevel", "InitPodium", "ResultsScreen(0)", "ModeSelectScreen"}));
      EXPECT_EQ(OuterLoopCount(trace, "InitRivalRace"), 0);
    }
  }
}

// Leaving the results of a won race on the emerald course runs the ending
// and the credits, then the game starts again at the logos; a failed
// credits screen ends the game as every failed screen does.
TEST_F(OuterLoopTest, WinningTheLastCourseRunsTheCreditsThenTheLogos) {
  struct Case {
    const char* label;
    s32 course;
    s16 place;
    s32 credits;  // what the credits return; 0: they must not run
  };
  const Case cases[] = {
      {"won on the emerald course", 5, 1, 1},
      {"credits failed", 5, 1, SCREEN_FAILED},
      {"second on the emerald course", 5, 2, 0},
      {"won on the ruin", 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ChosenCourse = c.course;
    FinishPlace = c.place;
    Script script = {{"TitleScreen", 1},
                     {"ModeSelectScreen", 1},
                     {"CharacterSelectScreen", 1},
                     {"CourseSelectScreen", 1},
                     {"ResultsScreen", 2}};
    if (c.credits != 0) script.push_back({"CreditsScreen", c.credits});
    Run(script);
    if (c.credits == 0) {
      EXPECT_EQ(OuterLoopCount(trace, "CreditsScreen"), 0);
      EXPECT_TRUE(InOrder(trace, {"ResultsScreen(0)", "InitOptionStuff", "ModeSelectScreen"}));
    } else if (c.credits == SCREEN_FAILED) {
      EXPECT_TRUE(InOrder(trace, {"ResultsScreen(0)", "ResetView", "CreditsScreen", "RunGame returned"}));
      EXPECT_EQ(OuterLoopCount(trace, "OrviLogoScreen"), 1);
      EXPECT_FALSE(ShutDownRan());
    } else {
      EXPECT_TRUE(InOrder(trace, {"ResultsScreen(0)", "ResetView", "CreditsScreen", "ResetView",
                                  "OrviLogoScreen", "QuillhavenLogoScreen", "TitleScreen"}));
      EXPECT_TRUE(ShutDownRan());
    }
  }
}

TEST_F(OuterLoopTest, ResultsReplayRunsTheSameRaceAgainAndComesBackToTheResults) {
  Run({{"TitleScreen", 1},
       {"ModeSelectScreen", 1},
       {"CharacterSelectScreen", 1},
       {"CourseSelectScreen", 1},
       {"ResultsScreen", 0},
       {"ResultsScreen", SCREEN_TIMEOUT}});
  EXPECT_TRUE(InOrder(trace, {"ResultsScreen(0)", "InitLevel", "ResultsScreen(0)",
                              "InitOptionStuff", "ModeSelectScreen"}));
  // The replay shows no podium: only the live race goes to it.
  EXPECT_EQ(OuterLoopCount(trace, "InitPodium"), 1);
}

TEST_F(OuterLoopTest, AttractDemoReturnsToTheLogosWithTheSettingsPutBack) {
  Run({{"TitleScreen", 2}, {"LoadNextDemo", 1}});
  EXPECT_TRUE(InOrder(trace, {"TitleScreen", "LoadNextDemo", "InitLevel", "OrviLogoScreen", "TitleScreen"}));
  EXPECT_EQ(OuterLoopCount(trace, "InitPodium"), 0);
  std::ifstream inf("tarvex.inf", std::ios::binary);
  u8 bytes[160] = {};
  inf.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  EXPECT_EQ(bytes[0], 2);   // Difficulty back from the demo's
  EXPECT_EQ(bytes[88], 8);  // SFXVolume back from the demo's three quarters
}

TEST_F(OuterLoopTest, TimeAttackBeatingTheGhostSavesIt) {
  GhostFound[0][0][0] = 1;
  GhostTotalTimes[0][0][0] = 1000;
  Run({{"TitleScreen", 1},
       {"ModeSelectScreen", 2},
       {"TimeAttackModeSelectScreen", 1},
       {"CharacterSelectScreen", 1},
       {"CourseSelectScreen", 1},
       {"LoadGhost", 1}});
  EXPECT_TRUE(InOrder(trace, {"LoadGhost", "InitLevel", "SaveGhost", "ResultsScreen(3)", "verdict=2"}));
}

TEST_F(OuterLoopTest, TimeAttackSlowerThanTheGhostKeepsIt) {
  GhostFound[0][0][0] = 1;
  GhostTotalTimes[0][0][0] = 800;
  Run({{"TitleScreen", 1},
       {"ModeSelectScreen", 2},
       {"TimeAttackModeSelectScreen", 1},
       {"CharacterSelectScreen", 1},
       {"CourseSelectScreen", 1},
       {"LoadGhost", 1}});
  EXPECT_TRUE(InOrder(trace, {"ResultsScreen(3)", "verdict=1"}));
  EXPECT_EQ(OuterLoopCount(trace, "SaveGhost"), 0);
}

TEST_F(OuterLoopTest, GhostFileIsReplacedOnlyByAFasterRun) {
  // Successive time-attack runs of character 0 on course 1, each a fresh
  // start of the game that reads the ghost records; the ghost folder of the
  // game's tree stands empty at first (the saver makes no folder).
  RealGhostFiles = true;
  std::filesystem::create_directories("ghost/normal/island");
  struct Attempt {
    u32 lap;
    const char* verdict;  // shown with the results
    bool saved;
    u32 storedLap;        // each lap of the ghost file's run afterwards
  };
  const Attempt runs[] = {
      {300, "verdict=0", true, 300},   // no ghost yet: the run becomes it
      {250, "verdict=2", true, 250},   // faster: replaces it
      {400, "verdict=1", false, 250},  // slower: kept
      {250, "verdict=1", false, 250},  // a tie is not beaten: kept
      {249, "verdict=2", true, 249},
  };
  const char* path = "ghost/normal/island/Brisko.gho";
  for (const Attempt& r : runs) {
    SCOPED_TRACE(r.lap);
    FinishLapTime = r.lap;
    Run({{"TitleScreen", 1},
         {"ModeSelectScreen", 2},
         {"TimeAttackModeSelectScreen", 1},
         {"CharacterSelectScreen", 1},
         {"CourseSelectScreen", 1}});
    EXPECT_TRUE(InOrder(trace, {"LoadGhost", "InitLevel", "ResultsScreen(3)", r.verdict}));
    EXPECT_EQ(OuterLoopCount(trace, "SaveGhost"), r.saved ? 1 : 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const u32 s = r.storedLap;
    const std::vector<u8> wanted = {
        static_cast<u8>(3 * s), static_cast<u8>(3 * s >> 8), 0, 0, static_cast<u8>(s), static_cast<u8>(s >> 8), 0, 0,
        3, 0, 0, 0, static_cast<u8>(s), static_cast<u8>(s >> 8), static_cast<u8>(s + 1), static_cast<u8>((s + 1) >> 8),
        static_cast<u8>(s + 2), static_cast<u8>((s + 2) >> 8)};
    EXPECT_EQ(bytes, wanted);
  }
}

// Every screen the outer loop runs marks its entry for the input script
// under its own name just before it runs, and every race set up marks one
// "Race" entry before its first frame (the podium after it is no race).
TEST_F(OuterLoopTest, ScreensAndRacesMarkTheirEntriesForTheInputScript) {
  const std::vector<std::string> anchors = {
      "OrviLogoScreen",   "QuillhavenLogoScreen", "TitleScreen",       "ModeSelectScreen",
      "TimeAttackModeSelectScreen", "MultiPlayerScreen", "MultiPlayerModeSelectScreen",
      "OptionsScreen",    "LoadSaveScreen",       "TimeRankingScreen", "CharacterSelectScreen",
      "CourseSelectScreen", "NetworkScreen",      "ResultsScreen",     "Race"};
  for (const std::string& name : anchors) FlowInputScript += name + "+0 grab " + name + "\n";
  Run({{"ModeSelectScreen", 1},
       {"CharacterSelectScreen", 1},
       {"CourseSelectScreen", 1},
       {"ModeSelectScreen", 2},
       {"TimeAttackModeSelectScreen", 0},
       {"ModeSelectScreen", 3},
       {"MultiPlayerScreen", 2},
       {"MultiPlayerModeSelectScreen", 0},
       {"ModeSelectScreen", 4},
       {"ModeSelectScreen", 5},
       {"OptionsScreen", SCREEN_LOADSAVE},
       {"OptionsScreen", SCREEN_BESTTIMES}});
  std::map<std::string, int> calls;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (!trace[i].starts_with("anchor ")) continue;
    const std::string name = trace[i].substr(7);
    ++calls[name];
    ASSERT_LT(i + 1, trace.size());
    EXPECT_TRUE(trace[i + 1].starts_with(name == "Race" ? "RaceFrame" : name)) << trace[i + 1];
  }
  for (const std::string& name : anchors) {
    const int made = name == "Race" ? OuterLoopCount(trace, "InitLevel")
                     : name == "ResultsScreen" ? OuterLoopCount(trace, "ResultsScreen(0)")
                                               : OuterLoopCount(trace, name);
    EXPECT_GE(made, 1) << name;
    EXPECT_EQ(calls[name], made) << name;
  }
  EXPECT_EQ(OuterLoopCount(trace, "InitPodium"), 1);  // a second race loop, not a second race
}

TEST_F(OuterLoopTest, RaceFrameLeavingTheRaceGoesWhereItSays) {
  struct Case {
    FrameOutcome outcome;
    std::vector<std::string> next;  // what follows the frame
  };
  const Case cases[] = {
      {FrameOutcome::Failed, {"RunGame returned"}},
      {FrameOutcome::NetworkLobby, {"NetworkScreen"}},
      {FrameOutcome::OuterLoop, {"OrviLogoScreen", "TitleScreen"}},
      {FrameOutcome::AfterReplay, {"ResultsScreen(0)"}},
      {FrameOutcome::RaceSetUp, {"SetViewportLayout", "InitLevel", "RaceFrame"}},
      {FrameOutcome::MultiplayerKind, {"MultiPlayerModeSelectScreen"}},
      {FrameOutcome::RivalTally, {"UpdateRaceRecords", "InitOptionStuff", "ModeSelectScreen"}},
      {FrameOutcome::MenusEntry, {"InitOptionStuff", "ModeSelectScreen"}},
  };
  for (const Case& c : cases) {
    Run({{"TitleScreen", 1},
         {"ModeSelectScreen", 1},
         {"CharacterSelectScreen", 1},
         {"CourseSelectScreen", 1},
         {"RaceFrame", static_cast<s32>(c.outcome)}});
    std::vector<std::string> wanted = {"InitLevel", "RaceFrame"};
    wanted.insert(wanted.end(), c.next.begin(), c.next.end());
    EXPECT_TRUE(InOrder(trace, wanted)) << static_cast<int>(c.outcome);
    // The race was left, not ended: no podium, no rival.
    EXPECT_EQ(OuterLoopCount(trace, "InitPodium"), c.outcome == FrameOutcome::RaceSetUp ? 1 : 0);
  }
}

// The screens' calls, the entries of the menus and the title, the CD
// stops, the races and the counts the menus set, in the order the flow made
// them.
std::vector<std::string> ScreenSteps(const std::vector<std::string>& trace) {
  static const std::vector<std::string> kept = {"InitOptionStuff", "InitTitleStuff", "StopCD", "InitLevel",
                                                "ShutDown", "RunGame returned"};
  std::vector<std::string> out;
  for (const std::string& line : trace) {
    if (line.ends_with("Screen") || line.starts_with("ResultsScreen(") || line.starts_with("counts ") ||
        std::find(kept.begin(), kept.end(), line) != kept.end()) {
      out.push_back(line);
    }
  }
  return out;
}

// Every choice of the menus with the mode, the sub-mode and the three
// counts it sets, and where each screen's back and its idle time-out lead.
// The flow starts at the logos and ends when the mode menu goes on to the
// options and they quit; every case gives all the steps between.
TEST_F(OuterLoopTest, EveryMenuChoiceBackAndTimeOutLeadsWhereItShould) {
  using Steps = std::vector<std::string>;
  const Steps logos = {"OrviLogoScreen", "QuillhavenLogoScreen", "InitTitleStuff", "TitleScreen", "InitOptionStuff"};
  const Steps quit = {"ModeSelectScreen", "OptionsScreen", "ShutDown"};
  const std::string mode = "ModeSelectScreen", kind = "TimeAttackModeSelectScreen", join = "MultiPlayerScreen",
                    mpKind = "MultiPlayerModeSelectScreen", character = "CharacterSelectScreen",
                    course = "CourseSelectScreen", options = "OptionsScreen", net = "NetworkScreen";
  const auto counts = FlowCounts;
  struct Case {
    std::string label;
    Script script;
    Steps steps;  // after the logos, the title and the menus' entry
    s32 netPlayers = 0;
    s32 netKind = 0;  // the game info's kind of a network race
  };
  std::vector<Case> cases = {
      {"mode menu: back goes to the title",
       {{mode, SCREEN_BACK}},
       {mode, "StopCD", "InitTitleStuff", "TitleScreen", "InitOptionStuff"}},
      {"mode menu: the time-out goes to the logos", {{mode, SCREEN_TIMEOUT}}, {mode, "StopCD"}},
      {"single race; back from the characters to the mode menu",
       {{mode, 1}, {character, SCREEN_BACK}},
       {mode, character, counts(0, 0, 5, 1, 1)}},
      {"time-attack menu: back to the mode menu", {{mode, 2}, {kind, SCREEN_BACK}}, {mode, kind}},
      {"time-attack menu: the time-out", {{mode, 2}, {kind, SCREEN_TIMEOUT}}, {mode, kind, "StopCD"}},
      {"join screen: none joined", {{mode, 3}, {join, 0}}, {mode, join}},
      {"join screen: one joined", {{mode, 3}, {join, 1}}, {mode, join}},
      {"multiplayer menu: back to the mode menu", {{mode, 3}, {join, 2}, {mpKind, SCREEN_BACK}}, {mode, join, mpKind}},
      {"multiplayer menu: the time-out",
       {{mode, 3}, {join, 2}, {mpKind, SCREEN_TIMEOUT}},
       {mode, join, mpKind, "StopCD"}},
      {"after a multiplayer visit a single race counts afresh",
       {{mode, 3}, {join, 4}, {mpKind, 1}, {character, SCREEN_BACK}, {mpKind, SCREEN_BACK}, {mode, 1},
        {character, SCREEN_BACK}},
       {mode, join, mpKind, character, counts(1, 0, 4, 4, 4), mpKind, mode, character, counts(0, 0, 5, 1, 1)}},
      {"after the multiplayer kind 2 a single race is of kind 0 again",
       {{mode, 3}, {join, 2}, {mpKind, 2}, {character, SCREEN_BACK}, {mpKind, SCREEN_BACK}, {mode, 1},
        {character, SCREEN_BACK}},
       {mode, join, mpKind, character, counts(1, 3, 2, 2, 2), mpKind, mode, character, counts(0, 0, 5, 1, 1)}},
      {"after the time-attack kind 4 a single race is of kind 0 again",
       {{mode, 2}, {kind, 4}, {character, SCREEN_BACK}, {kind, SCREEN_BACK}, {mode, 1}, {character, SCREEN_BACK}},
       {mode, kind, character, counts(2, 2, 5, 1, 1), kind, mode, character, counts(0, 0, 5, 1, 1)}},
      {"character choice: the time-out",
       {{mode, 1}, {character, SCREEN_TIMEOUT}},
       {mode, character, counts(0, 0, 5, 1, 1), "StopCD"}},
      {"course choice: back to the characters",
       {{mode, 1}, {character, 1}, {course, SCREEN_BACK}, {character, SCREEN_BACK}},
       {mode, character, counts(0, 0, 5, 1, 1), course, character, counts(0, 0, 5, 1, 1)}},
      {"course choice: the time-out",
       {{mode, 1}, {character, 1}, {course, SCREEN_TIMEOUT}},
       {mode, character, counts(0, 0, 5, 1, 1), course, "StopCD"}},
      {"a single race, again, then leave",
       {{mode, 1}, {character, 1}, {course, 1}, {"ResultsScreen", 1}, {"ResultsScreen", 2}},
       {mode, character, counts(0, 0, 5, 1, 1), course, "InitLevel", counts(0, 0, 5, 1, 1), "StopCD", "StopCD",
        "ResultsScreen(0)", "InitLevel", counts(0, 0, 5, 1, 1), "StopCD", "StopCD", "ResultsScreen(0)",
        "InitOptionStuff"}},
      {"a time attack with a ghost found: two racers, again, then leave",
       {{mode, 2}, {kind, 1}, {character, 1}, {course, 1}, {"LoadGhost", 1}, {"ResultsScreen", 1},
        {"ResultsScreen", 2}},
       {mode, kind, character, counts(2, 0, 1, 1, 1), course, "InitLevel", counts(2, 0, 2, 1, 1), "StopCD",
        "ResultsScreen(3)", "InitLevel", counts(2, 0, 2, 1, 1), "StopCD", "ResultsScreen(3)", "InitOptionStuff"}},
      {"a multiplayer race again, then the multiplayer menu",
       {{mode, 3}, {join, 2}, {mpKind, 1}, {character, 1}, {course, 1}, {"ResultsScreen", 1}, {"ResultsScreen", 2},
        {mpKind, SCREEN_BACK}},
       {mode, join, mpKind, character, counts(1, 0, 2, 2, 2), course, "InitLevel", counts(1, 0, 2, 2, 2), "StopCD",
        "StopCD", "ResultsScreen(1)", "InitLevel", counts(1, 0, 2, 2, 2), "StopCD", "StopCD", "ResultsScreen(1)",
        "InitOptionStuff", mpKind}},
      {"network lobby: back to the mode menu", {{mode, 4}, {net, 0}}, {mode, net}},
      {"options: back to the mode menu", {{mode, 5}, {options, 1}}, {mode, options}},
      {"load and save: back to the options",
       {{mode, 5}, {options, SCREEN_LOADSAVE}, {"LoadSaveScreen", SCREEN_BACK}, {options, 1}},
       {mode, options, "LoadSaveScreen", options}},
      {"load and save: an action, then the options",
       {{mode, 5}, {options, SCREEN_LOADSAVE}, {"LoadSaveScreen", 1}, {options, 1}},
       {mode, options, "LoadSaveScreen", options}},
      {"load and save: the time-out",
       {{mode, 5}, {options, SCREEN_LOADSAVE}, {"LoadSaveScreen", SCREEN_TIMEOUT}},
       {mode, options, "LoadSaveScreen", "StopCD"}},
      {"time ranking: back to the options",
       {{mode, 5}, {options, SCREEN_BESTTIMES}, {"TimeRankingScreen", SCREEN_BACK}, {options, 1}},
       {mode, options, "TimeRankingScreen", options}},
      {"time ranking: the time-out",
       {{mode, 5}, {options, SCREEN_BESTTIMES}, {"TimeRankingScreen", SCREEN_TIMEOUT}},
       {mode, options, "TimeRankingScreen", "StopCD"}},
  };
  // The time-attack kinds: the sub-mode, the racers and the results layout
  // of each; the characters go back to the time-attack menu.
  struct Kind {
    s32 sub, racers, layout;
  };
  const Kind kinds[4] = {{0, 1, 3}, {1, 1, 4}, {3, 1, 5}, {2, 5, 6}};
  for (s32 k = 1; k <= 4; ++k) {
    const Kind& t = kinds[k - 1];
    const std::string c = counts(2, t.sub, t.racers, 1, 1);
    cases.push_back({"time-attack kind " + std::to_string(k) + ": back from the characters",
                     {{mode, 2}, {kind, k}, {character, SCREEN_BACK}, {kind, SCREEN_BACK}},
                     {mode, kind, character, c, kind}});
    cases.push_back({"time-attack kind " + std::to_string(k) + ": its race and results",
                     {{mode, 2}, {kind, k}, {character, 1}, {course, 1}, {"ResultsScreen", k == 3 ? SCREEN_TIMEOUT : 2}},
                     {mode, kind, character, c, course, "InitLevel", c, "StopCD",
                      "ResultsScreen(" + std::to_string(t.layout) + ")", "InitOptionStuff"}});
  }
  // The multiplayer kinds for each count of joined players; the characters
  // go back to the multiplayer menu with the same players.
  for (s32 n = 2; n <= 4; ++n) {
    for (s32 k = 1; k <= 2; ++k) {
      const s32 sub = k == 1 ? 0 : 3;
      const std::string c = counts(1, sub, n, n, n);
      const std::string label = std::to_string(n) + " players, multiplayer kind " + std::to_string(k);
      cases.push_back({label + ": back from the characters",
                       {{mode, 3}, {join, n}, {mpKind, k}, {character, SCREEN_BACK}, {mpKind, SCREEN_BACK}},
                       {mode, join, mpKind, character, c, mpKind}});
      // The race (its podium only in the race kind), the results, then the
      // multiplayer menu with the race's players.
      Steps race = {mode, join, mpKind, character, c, course, "InitLevel", c, "StopCD"};
      if (sub == 0) race.push_back("StopCD");
      race.insert(race.end(), {"ResultsScreen(" + std::to_string(sub == 0 ? 1 : 2) + ")", "InitOptionStuff",
                               mpKind, character, counts(1, 0, n, n, n), mpKind});
      cases.push_back({label + ": its race and results, then the multiplayer menu",
                       {{mode, 3}, {join, n}, {mpKind, k}, {character, 1}, {course, 1},
                        {"ResultsScreen", n == 3 ? SCREEN_TIMEOUT : 2}, {mpKind, 1}, {character, SCREEN_BACK},
                        {mpKind, SCREEN_BACK}},
                       race});
    }
  }
  // A network race: one view, the players of the session, the kind from
  // the game info; its results go back to the lobby.
  for (s32 netKind = 0; netKind <= 1; ++netKind) {
    const s32 sub = 3 * netKind;
    Steps race = {mode, net, "InitLevel", counts(1, sub, 3, 3, 1), "StopCD"};
    if (sub == 0) race.push_back("StopCD");
    race.insert(race.end(), {"ResultsScreen(" + std::to_string(sub == 0 ? 1 : 2) + ")", "InitOptionStuff", net});
    cases.push_back({"a network race of kind " + std::to_string(netKind), {{mode, 4}, {net, 1}}, race, 3, netKind});
  }

  testing::SavedGlobals kept;
  kept.KeepAll(ePlyrCount, ReceivedGameInfo, CurrentGameInfo, IsHost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ePlyrCount = static_cast<u32>(c.netPlayers);
    std::memset(&ReceivedGameInfo, 0, sizeof ReceivedGameInfo);
    ReceivedGameInfo.Mode = c.netKind;
    IsHost = 0;
    Run(c.script);
    Steps wanted = logos;
    wanted.insert(wanted.end(), c.steps.begin(), c.steps.end());
    // A time-out starts again at the logos.
    if (!c.steps.empty() && c.steps.back() == "StopCD") wanted.insert(wanted.end(), logos.begin(), logos.end());
    wanted.insert(wanted.end(), quit.begin(), quit.end());
    EXPECT_EQ(ScreenSteps(trace), wanted);
  }
}

}  // namespace
}  // namespace tarvex
