// Start-up choices: the display mode from the processor speed and the stored
// settings, the listed-mode search, the language line, the window procedure,
// and the CD auto-run value around a whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/track.h"
#include "display/examine.h"
#include "support/log_lines.h"
#include "display/framework.h"
#include "platform/registry.h"
#include "race/clock_speed.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "shell/winmain.h"

namespace tarvex {
namespace {

DDDriverRecord TestDriver;

void ListModes(std::initializer_list<ModeRecord> modes) {
  TestDriver = {};
  for (const ModeRecord& m : modes) TestDriver.ModeList[TestDriver.NumModes++] = m;
  PC.DD = &TestDriver;
}

TEST(StartupTest, ListedModeIsLookedUpInTheRunOfItsDepth) {
  ListModes({{320, 200, 8}, {640, 480, 8}, {320, 240, 16}, {640, 480, 16}, {640, 480, 15}});
  EXPECT_EQ(IsDisplayModeListed(640, 480, 16), 1);
  EXPECT_EQ(IsDisplayModeListed(320, 240, 16), 1);
  EXPECT_EQ(IsDisplayModeListed(320, 200, 16), 0);
  EXPECT_EQ(IsDisplayModeListed(640, 480, 15), 1);
  EXPECT_EQ(IsDisplayModeListed(800, 600, 8), 0);
  // Only the first run of a depth counts: the list is grouped by depth.
  ListModes({{320, 240, 16}, {640, 480, 8}, {640, 480, 16}});
  EXPECT_EQ(IsDisplayModeListed(640, 480, 16), 0);
  // A count past the list's capacity never reads beyond it.
  TestDriver.NumModes = 100000;
  EXPECT_EQ(IsDisplayModeListed(1, 1, 99), 0);
  PC.DD = nullptr;
  EXPECT_EQ(IsDisplayModeListed(640, 480, 16), 0);
}

TEST(StartupTest, DisplayModeFollowsTheProcessorSpeedWithoutASettingsFile) {
  struct Case {
    s32 cpu;
    bool listed16;
    s32 soft;  // 1 software, 0 Direct3D
    s32 bpp, mode, step, gouraud, subdivide;
  };
  const Case cases[] = {
      {400000000, true, 1, 16, 0x014000F0, 4, 1, 1},  // above 390 MHz
      {300000000, true, 1, 16, 0x014000F0, 3, 1, 1},  // above 290 MHz
      {260000000, true, 1, 16, 0x014000F0, 2, 1, 1},  // 250 to 290 MHz keeps the default
      {200000000, true, 1, 16, 0x014000F0, 1, 0, 1},  // slow: near draw, no gouraud
      {200000000, false, 1, 8, 0x014000F0, 1, 0, 1},  // 16 bits not listed
      {150000000, true, 1, 8, 0x014000C8, 1, 0, 0},   // below 190 MHz: 320x200x8
      {150000000, true, 0, 8, 0x014000C8, 1, 1, 1},   // Direct3D: only the soft mode moves
      {0x7FFFFFFF, true, 1, 16, 0x014000F0, 4, 1, 1},
  };
  for (const Case& c : cases) {
    InitOptionDefaults();
    CPUSPEED = c.cpu;
    RenderMode = c.soft ? RENDER_SOFT : RENDER_D3D;
    if (c.listed16) {
      ListModes({{320, 200, 8}, {320, 240, 16}, {640, 480, 16}});
    } else {
      ListModes({{320, 200, 8}, {320, 240, 8}});
    }
    ChooseDisplayMode(0);
    const std::string at = std::to_string(c.cpu) + (c.soft ? " soft" : " d3d");
    EXPECT_EQ(GameSettings.SoftBpp, c.bpp) << at;
    EXPECT_EQ(GameSettings.SoftMode, c.mode) << at;
    EXPECT_EQ(GameSettings.DrawDistanceStep, c.step) << at;
    EXPECT_EQ(GameSettings.Gouraud, c.gouraud) << at;
    EXPECT_EQ(GameSettings.Subdivide, c.subdivide) << at;
    ASSERT_NE(PC.Mode, nullptr);
    if (c.soft) {
      EXPECT_EQ(PC.Mode->w << 16 | PC.Mode->h, c.mode) << at;
      EXPECT_EQ(PC.Mode->bpp, c.bpp) << at;
    } else {
      EXPECT_EQ(PC.Mode->w << 16 | PC.Mode->h, 0x028001E0) << at;
      EXPECT_EQ(PC.Mode->bpp, 16) << at;
    }
  }
  PC.DD = nullptr;
}

TEST(StartupTest, StoredSettingsAreUsedUnchanged) {
  InitOptionDefaults();
  GameSettings.DrawDistanceStep = 0;
  GameSettings.SoftMode = 0x02800190;
  CPUSPEED = 100000000;
  RenderMode = RENDER_SOFT;
  ListModes({{640, 400, 16}});
  ChooseDisplayMode(1);
  EXPECT_EQ(GameSettings.DrawDistanceStep, 0);
  EXPECT_EQ(GameSettings.SoftBpp, 16);
  EXPECT_EQ(PC.Mode->w, 640);
  EXPECT_EQ(PC.Mode->h, 400);
  PC.DD = nullptr;
}

std::vector<std::string> StartupLogLines() { return testing::ReadLines("tarvex.log"); }

TEST(StartupTest, LanguageLineNamesTheUsersLanguage) {
  const char* saved = std::getenv("LANG");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* lang;
    const char* line;
  };
  for (const Case& c : {Case{"de_DE.UTF-8", "DetectLanguage...GERMAN"},
                        Case{"fr_FR.UTF-8", "DetectLanguage...FRENCH"},
                        Case{"es_ES.UTF-8", "DetectLanguage...SPANISH"},
                        Case{"it_IT.UTF-8", "DetectLanguage...ITALIAN"},
                        Case{"ja_JP.UTF-8", "DetectLanguage...JAPANESE"},
                        Case{"en_US.UTF-8", "DetectLanguage...AMERICAN"},
                        Case{"en_CA.UTF-8", "DetectLanguage...AMERICAN"},
                        Case{"en_GB.UTF-8", "DetectLanguage...ENGLISH"},
                        Case{"en_AU.UTF-8", "DetectLanguage...ENGLISH"}}) {
    setenv("LANG", c.lang, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    FirstLogMessage = 1;
    DetectLanguage();
    const std::vector<std::string> lines = StartupLogLines();
    ASSERT_EQ(lines.size(), 1u) << c.lang;
    EXPECT_EQ(lines[0], c.line);
  }
  if (saved) setenv("LANG", keep.c_str(), 1); else unsetenv("LANG");
}

TEST(StartupTest, WindowProcLogsEachMessageAndHandlesItsOwn) {
  FirstLogMessage = 1;
  EXPECT_EQ(WindowProc(nullptr, WM_CREATE, 0, 0), 0);
  EXPECT_EQ(WindowProc(nullptr, WM_ACTIVATEAPP, 1, 0), 0);
  EXPECT_EQ(WindowProc(nullptr, WM_ACTIVATEAPP, 0, 0), 0);
  EXPECT_EQ(WindowProc(nullptr, WM_NCACTIVATE, 1, 0), 0);
  EXPECT_EQ(WindowProc(nullptr, WM_KEYDOWN, 0, 0), 0);
  EXPECT_EQ(WindowProc(nullptr, WM_CLOSE, 0, 0), 0);
  const std::vector<std::string> expected = {
      "WindowProc - message=1 - WM_CREATE",
      "WindowProc - message=28 - WM_ACTIVATEAPP(TRUE)",
      "WindowProc - message=28 - WM_ACTIVATEAPP(FALSE)",
      // WM_NCACTIVATE logs no line end: the next message continues the line.
      "WindowProc - message=134 - WindowProc - message=256 - WM_KEYDOWN",
      "WindowProc - message=16 - DefWindowProc",
  };
  EXPECT_EQ(StartupLogLines(), expected);
}

// The auto-run value as the registry stand-in holds it, "absent" when it
// has none.
std::string StartupAutoRunValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                    0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return "no key";
  }
  BYTE data[8] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, "NoDriveTypeAutoRun", nullptr, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "absent";
  char text[32];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", data[0], data[1], data[2], data[3]);
  return text;
}

void SetAutoRunValue(const BYTE (&value)[4]) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegSetValueExA(key, "NoDriveTypeAutoRun", 0, REG_BINARY, value, 4);
  RegCloseKey(key);
}

TEST(ShutDownTest, SecondShutDownOnlyExits) {
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::create_directories("shutdown-twice");
  std::filesystem::current_path("shutdown-twice");
  EXPECT_EXIT(
      {
        FirstLogMessage = 1;
        ShutDownDone = 1;
        ShutDown();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists("tarvex.log"));
  EXPECT_FALSE(std::filesystem::exists("tarvex.inf"));
  std::filesystem::current_path(home);
}

// The path lists point into the block of path points: freeing the block
// leaves none of them pointing at the freed memory, for a later start (or
// test) that reads a list before a course load sets it again.
TEST(ShutDownTest, FreedTrackArraysLeaveNoPathListIntoThem) {
  TrackPathPoint* const keptBlock = TrackPathBlock;
  TrackPathPoint* keptLists[PathListCount];
  s32 keptCounts[PathListCount];
  std::copy(std::begin(PathList), std::end(PathList), keptLists);
  std::copy(std::begin(PathCount), std::end(PathCount), keptCounts);
  // Only the block of this test is freed; the other arrays are kept aside.
  TrackObject* const keptObjects = VisObj;
  TrackVertex* const keptVertices = TrackVertices;
  TrackPolygon* const keptPolygons = TrackPolygons;
  TrackPoint* const keptPoints = TrackPoints;
  VisObj = nullptr;
  TrackVertices = nullptr;
  TrackPolygons = nullptr;
  TrackPoints = nullptr;
  TrackPathBlock = new TrackPathPoint[8]();
  for (int n = 0; n < PathListCount; ++n) {
    PathList[n] = TrackPathBlock + n % 8;
    PathCount[n] = 1;
  }
  FreeTrackArrays();
  for (int n = 0; n < PathListCount; ++n) {
    EXPECT_EQ(PathList[n], nullptr) << "list " << n;
    EXPECT_EQ(PathCount[n], 0) << "list " << n;
  }
  TrackPathBlock = keptBlock;
  VisObj = keptObjects;
  TrackVertices = keptVertices;
  TrackPolygons = keptPolygons;
  TrackPoints = keptPoints;
  std::copy(std::begin(keptLists), std::end(keptLists), PathList);
  std::copy(std::begin(keptCounts), std::end(keptCounts), PathCount);
}

TEST(ShutDownTest, QuitInTheRendererChoiceScreenReleasesWithoutSaving) {
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::create_directories("quit-in-switch");
  std::filesystem::current_path("quit-in-switch");
  EXPECT_EXIT(
      {
        FirstLogMessage = 1;
        ShutDownDone = 0;
        InSwitchDriverScreen = 1;
        QuitTarvex();
      },
      ::testing::ExitedWithCode(0), "");
  // The short release's own lines, in order; nothing is saved.
  std::vector<std::string> lines;
  for (const std::string& line : StartupLogLines()) {
    if (line == "QuitTarvex" || line == "done" || line.rfind("           ", 0) == 0) lines.push_back(line);
  }
  const std::vector<std::string> expected = {
      "QuitTarvex",
      "           FreeTextures done",
      "           CloseDirectInput done",
      "           CloseDirectSound done",
      "done",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(std::filesystem::exists("tarvex.inf"));
  EXPECT_FALSE(std::filesystem::exists("network.inf"));
  std::filesystem::current_path(home);
}

class AutoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = saved ? saved : "";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::filesystem::path config = std::filesystem::current_path() / ("config-" + name);
    std::filesystem::remove_all(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  void TearDown() override { setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1); }
  std::string savedConfig_;
};

TEST_F(AutoRunTest, UsersValueIsOffWhileTheGameRunsAndBackAfterIt) {
  SetAutoRunValue({0x91, 0, 0, 0});
  DisableCDAutoRun();
  EXPECT_EQ(StartupAutoRunValue(), "FF 00 00 00");
  RestoreCDAutoRun();
  EXPECT_EQ(StartupAutoRunValue(), "91 00 00 00");
  // The restore writes the remembered value each time it runs; the other
  // ends of the process write nothing once it has been written back.
  SetAutoRunValue({0x10, 0, 0, 0});
  RestoreChangedCDAutoRun();
  EXPECT_EQ(StartupAutoRunValue(), "10 00 00 00");
  RestoreCDAutoRun();
  EXPECT_EQ(StartupAutoRunValue(), "91 00 00 00");
}

// A value absent at start-up: nothing is written at start-up, and the
// shut-down's restore writes 0x95. The other ends of the process, which
// only undo a change, create nothing.
TEST_F(AutoRunTest, AbsentValueIsWrittenAs0x95ByTheRestore) {
  DisableCDAutoRun();
  EXPECT_EQ(StartupAutoRunValue(), "absent");
  RestoreChangedCDAutoRun();
  EXPECT_EQ(StartupAutoRunValue(), "absent");
  RestoreCDAutoRun();
  EXPECT_EQ(StartupAutoRunValue(), "95 00 00 00");
}

TEST_F(AutoRunTest, ValueIsWrittenBackHoweverTheProcessEnds) {
  SetAutoRunValue({0x91, 0, 0, 0});
  EXPECT_EXIT(
      {
        DisableCDAutoRun();
        std::exit(StartupAutoRunValue() == "FF 00 00 00" ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(StartupAutoRunValue(), "91 00 00 00");
  // A termination signal writes nothing where it lands: it only asks the game
  // to close, and the game's own end writes the value back.
  EXPECT_EXIT(
      {
        CatchEndSignals();
        DisableCDAutoRun();
        std::raise(SIGTERM);
        std::exit(StartupAutoRunValue() == "FF 00 00 00" && WindowCloseRequested() ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(StartupAutoRunValue(), "91 00 00 00");
}

// With no change to undo, a process that ends without the shut-down leaves
// the value absent.
TEST_F(AutoRunTest, AbsentValueStaysAbsentAtExit) {
  EXPECT_EXIT(
      {
        DisableCDAutoRun();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(StartupAutoRunValue(), "absent");
}

}  // namespace
}  // namespace tarvex
