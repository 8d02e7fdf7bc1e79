// End-to-end runs of the real game binary: start-up, the logo and title
// screens, shut-down (through the window's close button, which the input
// script presses on the title), and ending the game from outside with a
// signal. Each test copies the binary into a fresh folder of its own (the
// game makes its own folder its working folder, so its files land there),
// runs it headless as a child process with a time-out, and checks the log,
// the settings files and the registry stand-in it leaves behind.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "platform/registry.h"
#include "platform/types.h"

namespace tarvex::e2e {
namespace {

const std::string ClockIndent(19, ' ');  // the clock measurement's continuation lines

const char* const AutoRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const char* const AutoRunValue = "NoDriveTypeAutoRun";

s32 WordAt(const std::vector<u8>& bytes, std::size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  u32 word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | bytes[offset + i];
  return static_cast<s32>(word);
}

void PutWordAt(std::vector<u8>& bytes, std::size_t offset, s32 value) {
  for (int i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<u8>(static_cast<u32>(value) >> (8 * i));
  }
}

// --- what a run logs ---------------------------------------------------------

// The clock measurement that begins every log; its last line gives CPUSPEED.
std::vector<std::string> ClockLinePatterns() {
  std::vector<std::string> p = {"CalculateClockSpeed->time[0]=%i"};
  for (int i = 1; i <= 9; ++i) p.push_back(ClockIndent + "->time[" + std::to_string(i) + "]=%i");
  p.push_back(ClockIndent + "->avgtime=%i");
  p.push_back(ClockIndent + "->CPUSPEED=%i");
  return p;
}

// The start-up lines of WinMain and InitTarvex_B, in order.
std::vector<std::string> StartUpPatterns(const std::string& language) {
  return {
      "InitTarvex_A",
      "InitTarvex_B",
      Literal("DetectLanguage..." + language),
      "MODELCOUNT=%i",
      "MODELLIMBCOUNT=%i",
      "MODELVERTEXCOUNT=%i",
      "MODELPOLYGONCOUNT=%i",
      "MODELFRAMECOUNT=%i",
      "MODELRGBCOUNT=%i*32",
      "PCVRAM=%i",
      "PARALLAXTPAGENUM=%i",
  };
}

// --- the registry stand-in, through the platform layer -----------------------

// Points the registry stand-in of this process at a folder while it lives.
class ConfigHomeOverride {
 public:
  explicit ConfigHomeOverride(const fs::path& folder) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous_ = old;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~ConfigHomeOverride() {
    if (previous_) {
      ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  ConfigHomeOverride(const ConfigHomeOverride&) = delete;
  ConfigHomeOverride& operator=(const ConfigHomeOverride&) = delete;

 private:
  std::optional<std::string> previous_;
};

struct RegistryValue {
  DWORD type;
  std::vector<u8> data;
};

std::optional<RegistryValue> ReadAutoRun(const fs::path& configHome) {
  ConfigHomeOverride home(configHome);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, AutoRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    ADD_FAILURE() << "the auto-run key does not open";
    return std::nullopt;
  }
  BYTE data[64] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, AutoRunValue, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return RegistryValue{type, std::vector<u8>(data, data + size)};
}

void WriteAutoRun(const fs::path& configHome, const std::vector<u8>& bytes) {
  ConfigHomeOverride home(configHome);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, AutoRunKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, AutoRunValue, 0, REG_BINARY, bytes.data(),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// CPUSPEED as the clock measurement logged it, or -1.
s64 LoggedClockSpeed(const RunResult& run) {
  const auto numbers = FirstMatch(run.rawLines, ClockIndent + "->CPUSPEED=%i");
  return numbers ? numbers->at(0) : -1;
}

// The screen the title ran on, as the outer loop logged it.
struct ScreenInUse {
  bool soft = true;
  s32 width = 0;
  s32 height = 0;
  s32 bpp = 0;
};

std::optional<ScreenInUse> LoggedScreen(const RunResult& run) {
  const bool soft = AnyLineMatches(run.lines, "RenderMode=RENDER_SOFT");
  if (!soft && !AnyLineMatches(run.lines, "RenderMode=RENDER_D3D")) return std::nullopt;
  const auto size = FirstMatch(run.lines, "(SWIDTH=%i,SHEIGHT=%i,SBPP=%i,TWIDTH=%i)");
  if (!size) return std::nullopt;
  return ScreenInUse{soft, static_cast<s32>(size->at(0)), static_cast<s32>(size->at(1)),
                     static_cast<s32>(size->at(2))};
}

// --- settings file images ----------------------------------------------------

struct StartupE2eField {
  std::size_t offset;
  const char* name;
  s32 value;
};

// The words of a default tarvex.inf; the 40 bytes from +120 are zero.
const StartupE2eField SettingsDefaults[] = {
    {0, "Difficulty", 1},        {4, "Ghost", 1},          {8, "WeatherSetting", 0},
    {12, "CatchUp", 1},          {16, "TrackSparkles", 1}, {20, "MiniMap", 1},
    {24, "SplitVertical", 0},    {28, "SoftMode", 0x014000F0}, {32, "D3DMode", 0x028001E0},
    {36, "CurrentMode", 0},      {40, "SoftBpp", 16},      {44, "Translucency", 1},
    {48, "Subdivide", 1},        {52, "Interlace", 0},     {56, "reserved +56", 0},
    {60, "DrawDistanceStep", 2}, {64, "ViewSize", 4},      {68, "Gouraud", 1},
    {72, "reserved +72", 2},     {76, "reserved +76", 0},  {80, "reserved +80", 1},
    {84, "Vocals", 1},           {88, "SFXVolume", 8},     {92, "CDMusic", 1},
    {96, "DefaultName[0]", 'B'}, {100, "DefaultName[1]", 'r'}, {104, "DefaultName[2]", 'i'},
    {108, "DefaultName[3]", 's'}, {112, "DefaultName[4]", 'k'}, {116, "DefaultName[5]", 0},
};

std::vector<u8> DefaultSettingsImage() {
  std::vector<u8> image(160, 0);
  for (const StartupE2eField& f : SettingsDefaults) PutWordAt(image, f.offset, f.value);
  return image;
}

// network.inf as the defaults write it.
std::vector<u8> DefaultNetworkImage() {
  std::vector<u8> image(88, 0);
  std::memcpy(image.data() + 0, "Brisko", 6);
  std::memcpy(image.data() + 16, "MyGame", 6);
  PutWordAt(image, 32, 1);     // comPort
  PutWordAt(image, 36, 9600);  // baudRate
  return image;
}

// The fields a first start (no tarvex.inf) changes: the display-mode choice
// by processor speed, then the screen in use.
std::map<std::size_t, s32> FirstStartChanges(s64 cpuSpeed, const ScreenInUse& screen) {
  std::map<std::size_t, s32> changed;
  if (cpuSpeed > 390000000) {
    changed[60] = 4;
  } else if (cpuSpeed > 290000000) {
    changed[60] = 3;
  } else if (cpuSpeed < 250000000) {
    if (screen.soft || cpuSpeed < 190000000) changed[60] = 1;
    if (cpuSpeed < 190000000) {
      changed[28] = 0x014000C8;  // 320 x 200
      changed[40] = 8;
    }
    if (screen.soft) changed[68] = 0;
    if (screen.soft && cpuSpeed < 190000000) changed[48] = 0;
  }
  const s32 current = screen.width << 16 | screen.height;
  changed[36] = current;
  if (screen.soft) {
    changed[28] = current;
    changed[40] = screen.bpp;
  } else {
    changed[32] = current;
  }
  return changed;
}

// --- start-up and shut-down --------------------------------------------------

struct LanguageCase {
  const char* lang;
  const char* word;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "LANG=" << c.lang; }

class EndToEndStartUp : public EndToEnd, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(EndToEndStartUp, LogsStartUpThenTheWholeShutDown) {
  const RunResult run = Run({.lang = GetParam().lang});
  ExpectCleanEnd(run);

  const std::vector<std::string> clock = ClockLinePatterns();
  ASSERT_GE(run.rawLines.size(), clock.size()) << run.Describe();
  for (std::size_t i = 0; i < clock.size(); ++i) {
    EXPECT_TRUE(MatchLine(clock[i], run.rawLines[i]))
        << "line " << i << ": \"" << run.rawLines[i] << "\"";
  }

  std::vector<std::string> order = StartUpPatterns(GetParam().word);
  for (const std::string& line : Literals(ShutDownLines())) order.push_back(line);
  EXPECT_TRUE(LinesInOrder(run.lines, order)) << run.Describe();

  // The parallax page follows the video memory size.
  const auto vram = FirstMatch(run.lines, "PCVRAM=%i");
  const auto page = FirstMatch(run.lines, "PARALLAXTPAGENUM=%i");
  ASSERT_TRUE(vram && page) << run.Describe();
  EXPECT_TRUE(vram->at(0) == 4 || vram->at(0) == 8) << vram->at(0);
  EXPECT_EQ(page->at(0), vram->at(0) == 4 ? 1 : 4);
}

INSTANTIATE_TEST_SUITE_P(Languages, EndToEndStartUp,
                         ::testing::Values(LanguageCase{"en_US.UTF-8", "AMERICAN"},
                                           LanguageCase{"en_GB.UTF-8", "ENGLISH"},
                                           LanguageCase{"de_DE.UTF-8", "GERMAN"}),
                         [](const auto& test) { return std::string(test.param.word); });

// --- the settings files after a run ------------------------------------------

class EndToEndSettings : public EndToEnd {};

TEST_F(EndToEndSettings, FirstStartWritesDefaultsAndSecondStartKeepsThem) {
  const RunResult first = Run();
  ExpectCleanEnd(first);
  const std::vector<u8> settings = ReadFileBytes(GameFile("tarvex.inf"));
  const std::vector<u8> network = ReadFileBytes(GameFile("network.inf"));
  ASSERT_EQ(settings.size(), 160u);
  ASSERT_EQ(network.size(), 88u);

  const s64 cpuSpeed = LoggedClockSpeed(first);
  const std::optional<ScreenInUse> screen = LoggedScreen(first);
  ASSERT_GE(cpuSpeed, 0) << first.Describe();
  ASSERT_TRUE(screen.has_value()) << first.Describe();
  if (screen->soft) {
    EXPECT_TRUE(screen->bpp == 8 || screen->bpp == 15 || screen->bpp == 16) << screen->bpp;
  }

  const std::map<std::size_t, s32> changed = FirstStartChanges(cpuSpeed, *screen);
  for (const StartupE2eField& f : SettingsDefaults) {
    const auto it = changed.find(f.offset);
    EXPECT_EQ(WordAt(settings, f.offset), it != changed.end() ? it->second : f.value)
        << f.name << " at +" << f.offset;
  }
  for (std::size_t i = 120; i < 160; ++i) EXPECT_EQ(settings[i], 0) << "reserved byte +" << i;
  EXPECT_EQ(network, DefaultNetworkImage());

  const RunResult second = Run();
  ExpectCleanEnd(second);
  EXPECT_EQ(ReadFileBytes(GameFile("tarvex.inf")), settings);
  EXPECT_EQ(ReadFileBytes(GameFile("network.inf")), network);
  // The second run started a new log.
  EXPECT_EQ(std::count(second.lines.begin(), second.lines.end(), "InitTarvex_A"), 1)
      << second.Describe();
}

struct BadSettingsCase {
  const char* name;
  std::vector<u8> (*contents)();
  s32 difficultyAfter;  // what the run saves at +0
  bool clampLogged;     // the loader logs the fields it brought into range
};

void PrintTo(const BadSettingsCase& c, std::ostream* os) { *os << c.name; }

class EndToEndBadSettings : public EndToEnd,
                            public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(EndToEndBadSettings, RunEndsCleanlyAndWritesAWholeFile) {
  WriteFileBytes(GameFile("tarvex.inf"), GetParam().contents());
  const RunResult run = Run();
  ExpectCleanEnd(run);
  const std::vector<u8> settings = ReadFileBytes(GameFile("tarvex.inf"));
  ASSERT_EQ(settings.size(), 160u);
  EXPECT_EQ(WordAt(settings, 0), GetParam().difficultyAfter);
  EXPECT_EQ(AnyLineMatches(run.lines, "LoadGameState: %s out of range, set to %s"),
            GetParam().clampLogged)
      << run.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Files, EndToEndBadSettings,
    ::testing::Values(
        // Three bytes replace the low bytes of Difficulty only.
        BadSettingsCase{"ThreeBytes", [] { return std::vector<u8>{2, 0, 0}; }, 2, false},
        // A valid block followed by 840 bytes that are never read.
        BadSettingsCase{"ThousandBytes",
                        [] {
                          std::vector<u8> bytes = DefaultSettingsImage();
                          PutWordAt(bytes, 0, 0);
                          bytes.resize(1000, 0xFF);
                          return bytes;
                        },
                        0, false},
        BadSettingsCase{"AllFF", [] { return std::vector<u8>(160, 0xFF); }, 1, true}),
    [](const auto& test) { return std::string(test.param.name); });

// --- the CD auto-run value ---------------------------------------------------

struct AutoRunCase {
  const char* name;
  std::optional<std::vector<u8>> before;
  std::optional<std::vector<u8>> after;  // nullopt: absent
};

void PrintTo(const AutoRunCase& c, std::ostream* os) { *os << c.name; }

class EndToEndAutoRun : public EndToEnd, public ::testing::WithParamInterface<AutoRunCase> {};

// The user's value is back after the run; a value the user did not have is
// written as 0x95 by the shut-down.
TEST_P(EndToEndAutoRun, ShutDownWritesBackTheSavedValue) {
  if (GetParam().before) WriteAutoRun(ConfigHome(), *GetParam().before);
  ASSERT_EQ(ReadAutoRun(ConfigHome()).has_value(), GetParam().before.has_value());
  const RunResult run = Run();
  ExpectCleanEnd(run);
  const std::optional<RegistryValue> after = ReadAutoRun(ConfigHome());
  ASSERT_EQ(after.has_value(), GetParam().after.has_value()) << run.Describe();
  if (!after) return;
  EXPECT_EQ(after->type, REG_BINARY);
  EXPECT_EQ(after->data, *GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Values, EndToEndAutoRun,
    ::testing::Values(AutoRunCase{"Absent", std::nullopt, std::vector<u8>{0x95, 0, 0, 0}},
                      AutoRunCase{"Present", std::vector<u8>{0x91, 0, 0, 0}, std::vector<u8>{0x91, 0, 0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- a start-up that fails ---------------------------------------------------

class EndToEndFailedStart : public EndToEnd {};

TEST_F(EndToEndFailedStart, NoWindowEndsWithoutShutDownAndKeepsTheUsersValue) {
  const std::vector<u8> users = {0x91, 0, 0, 0};
  WriteAutoRun(ConfigHome(), users);
  const RunResult run = Run({.videoDriver = "no-such-video-driver"});
  EXPECT_TRUE(run.exited && run.exitCode == 0) << run.Describe();
  EXPECT_TRUE(AnyLineMatches(run.lines, "CreateWindowEx failed")) << run.Describe();
  for (const std::string& line : ShutDownLines()) {
    EXPECT_FALSE(AnyLineMatches(run.lines, Literal(line))) << line << "\n" << run.Describe();
  }
  EXPECT_FALSE(fs::exists(GameFile("tarvex.inf"))) << "settings saved by a failed start";
  const std::optional<RegistryValue> after = ReadAutoRun(ConfigHome());
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->data, users);
}

// --- ending the game from outside -------------------------------------------

struct EndSignalCase {
  const char* name;
  int signal;
  std::optional<std::vector<u8>> autoRunBefore;  // nullopt: absent
};

void PrintTo(const EndSignalCase& c, std::ostream* os) { *os << c.name; }

class EndToEndEndSignal : public EndToEnd, public ::testing::WithParamInterface<EndSignalCase> {};

// A signal while the title runs ends the game as closing the window does:
// the quit from the pad reading, the whole shut-down, the settings saved and
// the user's auto-run value back as it was (0x95 where it was absent).
TEST_P(EndToEndEndSignal, EndsTheGameLikeClosingTheWindow) {
  const EndSignalCase& c = GetParam();
  if (c.autoRunBefore) WriteAutoRun(ConfigHome(), *c.autoRunBefore);
  // Nothing after the renderer choice: the title and the attract demos go
  // round until the signal ends the game.
  const RunResult run = Run({.script = AcceptTheRenderer, .signalOnTitle = c.signal});
  ASSERT_TRUE(run.signalSent) << "the title never ran\n" << run.Describe();
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.lines, {"QuitTarvex called from GetPads (Alt_F4)", "QuitTarvex",
                                       "FreeTrackArrays done"}))
      << run.Describe();
  EXPECT_EQ(ReadFileBytes(GameFile("tarvex.inf")).size(), 160u);
  EXPECT_EQ(ReadFileBytes(GameFile("network.inf")), DefaultNetworkImage());
  const std::optional<RegistryValue> after = ReadAutoRun(ConfigHome());
  ASSERT_TRUE(after.has_value()) << run.Describe();
  EXPECT_EQ(after->type, REG_BINARY);
  EXPECT_EQ(after->data, c.autoRunBefore.value_or(std::vector<u8>{0x95, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndToEndEndSignal,
    ::testing::Values(EndSignalCase{"Interrupt", SIGINT, std::vector<u8>{0x91, 0, 0, 0}},
                      EndSignalCase{"Terminate", SIGTERM, std::vector<u8>{0x91, 0, 0, 0}},
                      EndSignalCase{"HangUp", SIGHUP, std::vector<u8>{0x91, 0, 0, 0}},
                      // Whether the signals are caught does not depend on the
                      // registry.
                      EndSignalCase{"InterruptWithoutAutoRunValue", SIGINT, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// --- the working folder --------------------------------------------------------

class EndToEndWorkingFolder : public EndToEnd {};

// However long the program's path, its files land beside it and nowhere else.
TEST_F(EndToEndWorkingFolder, DeepFolderKeepsTheFilesBesideTheBinary) {
  fs::path deep = Root();
  for (int level = 0; deep.string().size() <= 320; ++level) {
    deep /= "level" + std::to_string(level) + "-" + std::string(48, 'x');
  }
  UseGameFolder(deep);
  ASSERT_GT(GameFolder().string().size(), 300u);
  const RunResult run = Run();
  ExpectCleanEnd(run);
  EXPECT_EQ(ReadFileBytes(GameFile("tarvex.inf")).size(), 160u);
  EXPECT_EQ(ReadFileBytes(GameFile("network.inf")).size(), 88u);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
    const std::string name = entry.path().filename().string();
    if (name == "tarvex.log" || name == "tarvex.inf" || name == "network.inf") {
      EXPECT_EQ(entry.path().parent_path(), GameFolder()) << entry.path();
    }
  }
}

// A game folder that cannot be written keeps nothing: the game says so once
// on stderr and plays on. A folder that can be written says nothing.
TEST_F(EndToEndWorkingFolder, AFolderThatCannotBeWrittenIsToldOnceOnStderr) {
  const RunResult writable = Run();
  ExpectCleanEnd(writable);
  EXPECT_EQ(writable.output.find("cannot be written"), std::string::npos) << writable.output;

  fs::remove(GameFile("tarvex.log"));
  fs::remove(GameFile("tarvex.inf"));
  fs::remove(GameFile("network.inf"));
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(Root(), readable);
  fs::permissions(GameBinary(), readable);
  fs::permissions(GameFolder(), readable & ~fs::perms::owner_write);
  RunOptions options;
  options.asNobody = true;
  const RunResult run = Run(options);
  fs::permissions(GameFolder(), fs::perms::owner_all);
  EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output;
  const std::string told = "tarvex: the game folder " + GameFolder().string() +
                           " cannot be written: no log, settings, key bindings, ghosts or saves will be kept\n";
  std::size_t count = 0;
  for (std::size_t at = run.output.find(told); at != std::string::npos; at = run.output.find(told, at + 1)) ++count;
  EXPECT_EQ(count, 1u) << run.output;
  EXPECT_FALSE(fs::exists(GameFile("tarvex.log")));
}

}  // namespace
}  // namespace tarvex::e2e
