// The game's flow from the outer loop on, driven by scripted screen results.
// Each flow runs in a child process, since the quit entries end the process;
// the child leaves the placeholders' trace and the debug log in its folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "support/log_lines.h"
#include "display/examine.h"
#include "display/framework.h"
#include "platform/machine_profile.h"
#include "frontend/screens.h"
#include "platform/timer.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "shell/debug_log.h"
#include "shell/loops.h"
#include "shell/settings.h"
#include "shell/unbuilt.h"
#include "softrender/presentation.h"

namespace tarvex {
namespace {

DWORD FakeNow = 0;
DWORD TickingClock() { return FakeNow += 5; }

std::FILE* TraceFile = nullptr;
// The end reason the current race will report, as the race set-up of each
// kind of race would arrange it.
s32 PendingReason = 1;
s16 FinishPlace = 1;
s32 FinishTokens = 0;

// Plays the parts of the race that are placeholders: a race ends on its
// first frame with the reason its set-up arranged, the fade ends at once.
void ActLikeTheRace(const std::string& entry) {
  std::fprintf(TraceFile, "%s\n", entry.c_str());
  std::fflush(TraceFile);
  if (entry == "InitLevel") {
    PendingReason = PlayState == 1 ? 3 : 1;
    Players[0].place = FinishPlace;
    TokenCount = FinishTokens;
    Players[0].lap = 3;
    for (u32& lap : Players[0].lapTime) lap = 300;
  } else if (entry == "CourseSelectScreen") {
    Course = 1;
  } else if (entry == "CheckRaceEnd") {
    RaceEndReason = PendingReason;
  } else if (entry == "StepScreenFade") {
    FadeState = 0;
  } else if (entry == "InitRivalRace") {
    GameMode = 3;
    PendingReason = 4;
  } else if (entry == "ResetRaceStart") {
    PendingReason = 1;
  } else if (entry == "InitPodium") {
    PendingReason = 4;
  } else if (entry == "LoadNextDemo") {
    SavedDifficulty = 2;
    GameSettings.Difficulty = 0;
  } else if (entry == "ResultsScreen(3)") {
    std::fprintf(TraceFile, "verdict=%i\n", GhostVerdict);
  }
  if (entry.rfind("InitLevel", 0) == 0 || entry == "InitRivalRace" || entry == "ResetRaceStart" ||
      entry == "InitPodium") {
    FadeState = 1;
  }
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

[[noreturn]] void RunFlow(const Script& script) {
  FirstLogMessage = 1;
  unbuilt::Reset();
  for (const auto& [name, value] : script) unbuilt::PushResult(name, value);
  TraceFile = std::fopen("trace.txt", "w");
  unbuilt::SetHook(ActLikeTheRace);
  SetTimeSource(TickingClock);
  InitOptionDefaults();
  CreateSoftwareFramework();
  RenderMode = RENDER_SOFT;
  SWIDTH = 320;
  SHEIGHT = 240;
  RunGame();
  std::fprintf(TraceFile, "RunGame returned\n");
  std::fclose(TraceFile);
  std::exit(0);
}

using testing::InOrder;
using testing::ReadLines;

int Count(const std::vector<std::string>& lines, const std::string& wanted) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), wanted));
}

class OuterLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(name);
    std::filesystem::current_path(name);
    FinishPlace = 1;
    FinishTokens = 0;
    GhostFound[0][0][0] = 0;
  }
  void TearDown() override { std::filesystem::current_path(home_); }

  void Run(const Script& script) {
    EXPECT_EXIT(RunFlow(script), ::testing::ExitedWithCode(0), "");
    trace = ReadLines("trace.txt");
    log = ReadLines("tarvex.log");
  }
  bool ShutDownRan() const { return Count(log, "ShutDown...SaveGameState done") == 1; }

  std::filesystem::path home_;
  std::vector<std::string> trace, log;
};

TEST_F(OuterLoopTest, PlaceholderScreensGoFromTheLogosThroughTheTitleToShutDown) {
  Run({});
  EXPECT_TRUE(InOrder(trace, {"ResetView", "OrviLogoScreen", "QuillhavenLogoScreen", "ResetView",
                              "InitTitleStuff", "TitleScreen"}));
  EXPECT_TRUE(InOrder(log, {"RenderMode=RENDER_SOFT", "(SWIDTH=320,SHEIGHT=240,SBPP=16,TWIDTH=320)"}));
  EXPECT_TRUE(ShutDownRan());
  EXPECT_EQ(Count(trace, "RunGame returned"), 0);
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
    EXPECT_EQ(Count(trace, "RunGame returned"), 1) << screen;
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
         {"CourseSelectScreen", 1},
         {"ModeSelectScreen", SCREEN_QUIT}});
    EXPECT_EQ(Count(log, "MAIN GAME LOOP!"), c.raceLoops) << c.place << " " << c.tokens;
    if (c.raceLoops == 4) {
      // Race, rival introduction, rival race, its podium; then the records.
      EXPECT_TRUE(InOrder(trace, {"InitLevel", "UpdateRaceRecords", "InitRivalRace", "ResetRaceStart",
                                  "InitPodium", "UpdateRaceRecords", "InitOptionStuff",
                                  "ModeSelectScreen"}));
      EXPECT_EQ(Count(trace, "ResultsScreen(0)"), 0);
    } else {
      EXPECT_TRUE(InOrder(trace, {"InitLevel", "InitPodium", "ResultsScreen(0)", "ModeSelectScreen"}));
      EXPECT_EQ(Count(trace, "InitRivalRace"), 0);
    }
  }
}

TEST_F(OuterLoopTest, ResultsReplayRunsTheSameRaceAgainAndComesBackToTheResults) {
  Run({{"TitleScreen", 1},
       {"ModeSelectScreen", 1},
       {"CharacterSelectScreen", 1},
       {"CourseSelectScreen", 1},
       {"ResultsScreen", 0},
       {"ResultsScreen", SCREEN_TIMEOUT},
       {"ModeSelectScreen", SCREEN_QUIT}});
  EXPECT_TRUE(InOrder(trace, {"ResultsScreen(0)", "InitLevel", "ResultsScreen(0)",
                              "InitOptionStuff", "ModeSelectScreen"}));
  // The replay shows no podium: only the live race goes to it.
  EXPECT_EQ(Count(trace, "InitPodium"), 1);
}

TEST_F(OuterLoopTest, AttractDemoReturnsToTheLogosWithTheSettingsPutBack) {
  Run({{"TitleScreen", 2}, {"LoadNextDemo", 1}});
  EXPECT_TRUE(InOrder(trace, {"TitleScreen", "LoadNextDemo", "InitLevel", "OrviLogoScreen", "TitleScreen"}));
  EXPECT_EQ(Count(trace, "InitPodium"), 0);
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
       {"LoadGhost", 1},
       {"ModeSelectScreen", SCREEN_QUIT}});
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
       {"LoadGhost", 1},
       {"ModeSelectScreen", SCREEN_QUIT}});
  EXPECT_TRUE(InOrder(trace, {"ResultsScreen(3)", "verdict=1"}));
  EXPECT_EQ(Count(trace, "SaveGhost"), 0);
}

}  // namespace
}  // namespace tarvex
