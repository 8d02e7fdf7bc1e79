// The race's hot keys and the screens' subset, frame by frame through the key
// state: each key acts on the first frame of a press and not again until it
// is released; and the screen grab, whose file holds the screen's exact
// R, G, B bytes at each colour depth.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/level_state.h"
#include "devices/input.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "raster/palette.h"
#include "frontend/function_keys.h"
#include "shell/loops.h"
#include "shell/scratch_folder.h"
#include "base/settings.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"

namespace tarvex {
namespace {

using FunctionKeysCalls = std::vector<std::string>;
FunctionKeysCalls* FunctionKeysRecording = nullptr;

void FunctionKeysNote(const std::string& entry) { FunctionKeysRecording->push_back(entry); }

FunctionKeySteps RecordingKeySteps() {
  FunctionKeySteps s{};
  s.SetDrawDistance = [](s32 d) { FunctionKeysNote("SetDrawDistance(" + std::to_string(d) + ")"); };
  s.SetViewportSize = [] { FunctionKeysNote("SetViewportSize"); };
  s.StoreGameViewport = [] { FunctionKeysNote("StoreGameViewport"); };
  s.SetViewportLayout = [] { FunctionKeysNote("SetViewportLayout"); };
  s.ReloadParallax = [] { FunctionKeysNote("ReloadParallax"); };
  s.ResetView = [] { FunctionKeysNote("ResetView"); };
  s.ResetPolygonFunctionPointers = [] { FunctionKeysNote("ResetPolygonFunctionPointers"); };
  return s;
}

class FunctionKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keep(KeyState);
    Keep(HotKeyHeld);
    Keep(ShowMiniMap);
    Keep(GrabLatch);
    Keep(GrabCount);
    Keep(GameSettings);
    Keep(HudNoticeKind);
    Keep(HudNoticeTimer);
    Keep(SkipFrames);
    Keep(GouraudFlag);
    Keep(ScreenClearCount);
    Keep(MenuVars);
    Keep(RenderMode);
    Keep(SWIDTH);
    Keep(SHEIGHT);
    Keep(SBPP);
    Keep(TWIDTH);
    Keep(SurfacePtr);
    Keep(BasePalette);
    Keep(DrawDistanceNear);
    Keep(DrawDistanceFar);
    Keep(FramesPerSecond);
    FunctionKeysRecording = &calls;
    KeySteps = RecordingKeySteps();
    Reset();
  }
  // The state every case starts from: a software race at 640 x 480, the
  // middle draw distance, the full view, every detail switch on.
  void Reset() {
    calls.clear();
    std::memset(KeyState, 0, sizeof KeyState);
    HotKeyHeld = 1;  // as after a race start
    RenderMode = RENDER_SOFT;
    SWIDTH = 640;
    SHEIGHT = 480;
    DrawDistanceNear = 255;
    DrawDistanceFar = 1023;
    FramesPerSecond = 30;
    GameSettings.DrawDistanceStep = 2;
    GameSettings.ViewSize = 4;
    GameSettings.Interlace = 0;
    GameSettings.Translucency = 1;
    GameSettings.Subdivide = 1;
    GameSettings.Gouraud = 1;
    GameSettings.MiniMap = 1;
    ShowMiniMap = 1;
    GouraudFlag = 0x40;
    SkipFrames = 0;
    ScreenClearCount = 0;
    MenuVars[11] = 0;
    HudNoticeKind = -1;
    HudNoticeTimer = 0;
  }
  void TearDown() override {
    KeySteps = GameFunctionKeySteps;
    FunctionKeysRecording = nullptr;
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
  }

  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }

  // One frame of the race with these keys down and every other key up.
  void RaceFrame(std::initializer_list<int> keys) {
    std::memset(KeyState, 0, sizeof KeyState);
    for (int k : keys) KeyState[k] = 0x80;
    HandleRaceFunctionKeys();
  }
  void ScreenFrame(std::initializer_list<int> keys) {
    std::memset(KeyState, 0, sizeof KeyState);
    for (int k : keys) KeyState[k] = 0x80;
    HandleViewportKeys();
  }

  FunctionKeysCalls calls;

 private:
  std::vector<std::function<void()>> restore_;
};

std::string FunctionKeysJoin(const FunctionKeysCalls& c) {
  std::string s;
  for (const std::string& e : c) s += (s.empty() ? "" : " ") + e;
  return s;
}

// What a key changes, shown as text, and what it shows after each of three
// presses (each held for several frames, then released), with the calls of
// each press.
struct FunctionKeysKeyCase {
  const char* name;
  int key;
  std::function<std::string()> state;
  std::string start;
  std::string after[3];
  std::string calls[3];
};

std::string Num(s32 v) { return std::to_string(v); }

// The view size and whether the screen clear was asked for since the last
// look.
std::string ViewAndClear() {
  const std::string s = Num(GameSettings.ViewSize) + " clear " + Num(ScreenClearCount);
  ScreenClearCount = 0;
  return s;
}

TEST_F(FunctionKeysTest, EachRaceKeyActsOncePerPressAndNotWhileHeld) {
  const std::string views = "SetViewportSize StoreGameViewport SetViewportLayout ReloadParallax";
  const std::vector<FunctionKeysKeyCase> cases = {
      {"F1 nearer", KEY_F1, [] { return Num(GameSettings.DrawDistanceStep); }, "2",
       {"1", "0", "0"}, {"SetDrawDistance(447)", "SetDrawDistance(255)", ""}},
      {"F2 farther", KEY_F2, [] { return Num(GameSettings.DrawDistanceStep); }, "2",
       {"3", "4", "4"}, {"SetDrawDistance(831)", "SetDrawDistance(1023)", ""}},
      {"F11 smaller view", KEY_F11,
       ViewAndClear, "4 clear 0",
       {"3 clear 2", "2 clear 2", "1 clear 2"}, {views, views, views}},
      {"F12 larger view", KEY_F12,
       ViewAndClear, "2 clear 0",
       {"3 clear 0", "4 clear 0", "4 clear 0"}, {views, views, ""}},
      {"F10 interlace", KEY_F10,
       [] {
         const std::string s = Num(GameSettings.Interlace) + " rows " + Num(MenuVars[11]);
         MenuVars[11] = 0;
         return s;
       },
       "0 rows 0", {"1 rows 2", "0 rows 0", "1 rows 2"}, {"", "", ""}},
      {"F7 translucency", KEY_F7, [] { return Num(GameSettings.Translucency); }, "1",
       {"0", "1", "0"},
       {"ResetPolygonFunctionPointers", "ResetPolygonFunctionPointers",
        "ResetPolygonFunctionPointers"}},
      {"F6 subdivision", KEY_F6, [] { return Num(GameSettings.Subdivide); }, "1", {"0", "1", "0"},
       {"", "", ""}},
      {"F3 mini-map", KEY_F3,
       [] {
         return Num(ShowMiniMap) + " saved " + Num(GameSettings.MiniMap) + " notice " +
                Num(HudNoticeKind) + " for " + Num(HudNoticeTimer);
       },
       "1 saved 1 notice -1 for 0",
       {"0 saved 0 notice 1 for 30", "1 saved 1 notice 0 for 30", "0 saved 0 notice 1 for 30"},
       {"", "", ""}},
      {"F4 gouraud", KEY_F4,
       [] {
         return Num(GameSettings.Gouraud) + " flag " + Num(GouraudFlag) + " notice " +
                Num(HudNoticeKind) + " for " + Num(HudNoticeTimer);
       },
       "1 flag 64 notice -1 for 0",
       {"0 flag 0 notice 2 for 30", "1 flag 64 notice 2 for 30", "0 flag 0 notice 2 for 30"},
       {"", "", ""}},
      {"F9 frame skip", KEY_F9, [] { return Num(SkipFrames); }, "0", {"1", "0", "1"},
       {"", "", ""}},
  };
  for (const FunctionKeysKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.key == KEY_F12) GameSettings.ViewSize = 2;
    // The race starts with the latch set: a key already down does nothing.
    RaceFrame({c.key});
    EXPECT_EQ(c.state(), c.start);
    EXPECT_EQ(HotKeyHeld, 1);
    RaceFrame({});
    EXPECT_EQ(HotKeyHeld, 0);
    for (int press = 0; press < 3; ++press) {
      SCOPED_TRACE(press + 1);
      calls.clear();
      for (int frame = 0; frame < 10; ++frame) {
        RaceFrame({c.key});
        EXPECT_EQ(HotKeyHeld, 1);
      }
      EXPECT_EQ(c.state(), c.after[press]);
      EXPECT_EQ(FunctionKeysJoin(calls), c.calls[press]);
      RaceFrame({});
      EXPECT_EQ(HotKeyHeld, 0);
    }
  }
}

// A row whose condition fails still takes the press: the latch is set and
// nothing changes.
TEST_F(FunctionKeysTest, KeyOutsideItsConditionChangesNothingButIsHeld) {
  struct Case {
    const char* name;
    int key;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      {"F1 at the nearest step", KEY_F1, [] { GameSettings.DrawDistanceStep = 0; }},
      {"F2 at the farthest step", KEY_F2, [] { GameSettings.DrawDistanceStep = 4; }},
      {"F11 at the smallest view", KEY_F11, [] { GameSettings.ViewSize = 0; }},
      {"F12 at the largest view", KEY_F12, [] { GameSettings.ViewSize = 4; }},
      {"F10 on a 240-line screen", KEY_F10, [] { SHEIGHT = 240; }},
      {"F10 in Direct3D", KEY_F10, [] { RenderMode = RENDER_D3D; }},
      {"F7 in Direct3D", KEY_F7, [] { RenderMode = RENDER_D3D; }},
      {"F6 in Direct3D", KEY_F6, [] { RenderMode = RENDER_D3D; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const GameSettingsBlock before = GameSettings;
    HotKeyHeld = 0;
    calls.clear();
    RaceFrame({c.key});
    EXPECT_EQ(std::memcmp(&before, &GameSettings, sizeof before), 0);
    EXPECT_TRUE(calls.empty()) << FunctionKeysJoin(calls);
    EXPECT_EQ(MenuVars[11], 0);
    EXPECT_EQ(ScreenClearCount, 0);
    EXPECT_EQ(HotKeyHeld, 1);
    Reset();
  }
}

TEST_F(FunctionKeysTest, PairedKeysTogetherDoNothingAndTheFirstRowWins) {
  // F1 and F2 (or F11 and F12) down together match no row: nothing, and the
  // latch is released, so letting go of one acts on the other at once.
  HotKeyHeld = 0;
  RaceFrame({KEY_F1, KEY_F2});
  EXPECT_EQ(GameSettings.DrawDistanceStep, 2);
  EXPECT_EQ(HotKeyHeld, 0);
  RaceFrame({KEY_F11, KEY_F12});
  EXPECT_EQ(GameSettings.ViewSize, 4);
  EXPECT_EQ(HotKeyHeld, 0);
  EXPECT_TRUE(calls.empty()) << FunctionKeysJoin(calls);
  RaceFrame({KEY_F2});
  EXPECT_EQ(GameSettings.DrawDistanceStep, 3);

  // With two keys of different rows down, only the row higher in the table
  // acts; the other waits for the next press.
  RaceFrame({});
  RaceFrame({KEY_F9, KEY_F3, KEY_F1});
  EXPECT_EQ(GameSettings.DrawDistanceStep, 2);
  EXPECT_EQ(ShowMiniMap, 1);
  EXPECT_EQ(SkipFrames, 0);
  RaceFrame({KEY_F9, KEY_F3});
  EXPECT_EQ(ShowMiniMap, 1);
  RaceFrame({});
  RaceFrame({KEY_F9, KEY_F3});
  EXPECT_EQ(ShowMiniMap, 0);
  EXPECT_EQ(SkipFrames, 0);
}

TEST_F(FunctionKeysTest, ScreensHaveTheViewSizeAndInterlaceKeysOnly) {
  HotKeyHeld = 0;
  ScreenFrame({KEY_F11});
  EXPECT_EQ(GameSettings.ViewSize, 3);
  EXPECT_EQ(ScreenClearCount, 2);
  EXPECT_EQ(FunctionKeysJoin(calls), "SetViewportSize StoreGameViewport ResetView");
  ScreenFrame({KEY_F11});
  EXPECT_EQ(GameSettings.ViewSize, 3);

  ScreenFrame({});
  ScreenClearCount = 0;
  calls.clear();
  ScreenFrame({KEY_F12});
  EXPECT_EQ(GameSettings.ViewSize, 4);
  EXPECT_EQ(ScreenClearCount, 0);
  EXPECT_EQ(FunctionKeysJoin(calls), "SetViewportSize StoreGameViewport ResetView");
  ScreenFrame({});
  calls.clear();
  ScreenFrame({KEY_F12});
  EXPECT_EQ(GameSettings.ViewSize, 4);
  EXPECT_TRUE(calls.empty());

  ScreenFrame({});
  ScreenFrame({KEY_F10});
  EXPECT_EQ(GameSettings.Interlace, 1);
  EXPECT_EQ(MenuVars[11], 2);
  ScreenFrame({});
  MenuVars[11] = 0;
  ScreenFrame({KEY_F10});
  EXPECT_EQ(GameSettings.Interlace, 0);
  EXPECT_EQ(MenuVars[11], 0);

  // The race's other keys are not the screens': they release the latch.
  for (int key : {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F6, KEY_F7, KEY_F9}) {
    SCOPED_TRACE(key);
    const GameSettingsBlock before = GameSettings;
    HotKeyHeld = 1;
    ScreenFrame({key});
    EXPECT_EQ(HotKeyHeld, 0);
    EXPECT_EQ(std::memcmp(&before, &GameSettings, sizeof before), 0);
    EXPECT_EQ(ShowMiniMap, 1);
    EXPECT_EQ(SkipFrames, 0);
  }
  ScreenFrame({KEY_F11, KEY_F12});
  EXPECT_EQ(HotKeyHeld, 0);
  EXPECT_EQ(GameSettings.ViewSize, 4);
}

// --- the screen grab ------------------------------------------------------------

// A locked screen of `width` x `height` pixels whose rows are `pitch`
// pixels apart; the pixels past the width hold `pad`, which must never be
// written out.
struct Screen {
  std::vector<u8> bytes;
  Screen(s32 depth, s32 width, s32 height, s32 pitch, const std::vector<u16>& pixels, u16 pad) {
    SBPP = depth;
    SWIDTH = width;
    SHEIGHT = height;
    TWIDTH = pitch;
    const std::size_t size = depth == 8 ? 1 : 2;
    bytes.assign(static_cast<std::size_t>(pitch) * height * size, 0);
    for (s32 y = 0; y < height; ++y) {
      for (s32 x = 0; x < pitch; ++x) {
        const u16 p = x < width ? pixels[static_cast<std::size_t>(y * width + x)] : pad;
        const std::size_t at = static_cast<std::size_t>(y * pitch + x);
        if (size == 1) {
          bytes[at] = static_cast<u8>(p);
        } else {
          std::memcpy(&bytes[at * 2], &p, 2);
        }
      }
    }
    SurfacePtr = bytes.data();
  }
};

TEST_F(FunctionKeysTest, GrabWritesTheScreensRgbBytesAtEachDepth) {
  for (int i = 0; i < 256; ++i) BasePalette[i] = {0x11, 0x22, 0x33, 0};
  BasePalette[0] = {0, 0, 0, 0};
  BasePalette[7] = {0xFF, 0x80, 0x01, 0};
  BasePalette[200] = {0x12, 0x34, 0x56, 0};
  BasePalette[255] = {0xFE, 0xDC, 0xBA, 0};
  struct Case {
    s32 depth;
    std::vector<u16> pixels;  // 3 x 2, rows from the top
    u16 pad;
    std::vector<u8> rgb;
  };
  const std::vector<Case> cases = {
      {16,
       {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x1234},
       0x5555,
       {0xF8, 0x00, 0x00, 0x00, 0xFC, 0x00, 0x00, 0x00, 0xF8,
        0xF8, 0xFC, 0xF8, 0x80, 0x80, 0x80, 0x10, 0x44, 0xA0}},
      {15,
       {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0xFFFF, 0x1234},
       0x5555,
       {0xF8, 0x00, 0x00, 0x00, 0xF8, 0x00, 0x00, 0x00, 0xF8,
        0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0x20, 0x88, 0xA0}},
      {8,
       {7, 200, 0, 255, 7, 1},
       3,
       {0xFF, 0x80, 0x01, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00,
        0xFE, 0xDC, 0xBA, 0xFF, 0x80, 0x01, 0x11, 0x22, 0x33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    testing::ScratchFolder folder;
    Screen screen(c.depth, 3, 2, 5, c.pixels, c.pad);
    GrabLatch = 0;
    GrabCount = 1;
    KeyState[KEY_F8] = 0x80;
    GrabScreen();
    EXPECT_EQ(testing::ReadFileBytes("grab1.raw"), c.rgb);
    EXPECT_EQ(ScreenToRGB(screen.bytes.data()), c.rgb);
  }

  // A whole screen: no header, width x height x 3 bytes.
  testing::ScratchFolder folder;
  Screen screen(16, 320, 240, 336, std::vector<u16>(320 * 240, 0xF800), 0x07E0);
  GrabLatch = 0;
  GrabCount = 1;
  KeyState[KEY_F8] = 0x80;
  GrabScreen();
  const std::vector<u8> file = testing::ReadFileBytes("grab1.raw");
  ASSERT_EQ(file.size(), 320u * 240u * 3u);
  for (std::size_t i = 0; i < file.size(); i += 3) {
    ASSERT_EQ(file[i], 0xF8) << i;
    ASSERT_EQ(file[i + 1], 0x00) << i;
    ASSERT_EQ(file[i + 2], 0x00) << i;
  }
}

TEST_F(FunctionKeysTest, EachGrabKeyPressWritesTheNextFile) {
  testing::ScratchFolder folder;
  Screen screen(16, 2, 2, 2, {0xF800, 0xF800, 0xF800, 0xF800}, 0);
  namespace fs = std::filesystem;
  GrabCount = 1;
  GrabLatch = 1;  // as after a race start
  KeyState[KEY_F8] = 0x80;
  GrabScreen();
  EXPECT_FALSE(fs::exists("grab1.raw"));
  KeyState[KEY_F8] = 0;
  GrabScreen();
  EXPECT_EQ(GrabLatch, 0);
  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE(press);
    KeyState[KEY_F8] = 0x80;
    for (int frame = 0; frame < 5; ++frame) GrabScreen();
    EXPECT_EQ(GrabLatch, 1);
    EXPECT_EQ(GrabCount, press + 1);
    KeyState[KEY_F8] = 0;
    GrabScreen();
  }
  EXPECT_EQ(fs::file_size("grab1.raw"), 12u);
  EXPECT_EQ(fs::file_size("grab3.raw"), 12u);
  EXPECT_FALSE(fs::exists("grab4.raw"));

  // A file that cannot be made keeps its number for the next press.
  fs::create_directory("grab4.raw");
  KeyState[KEY_F8] = 0x80;
  GrabScreen();
  EXPECT_EQ(GrabCount, 4);
  EXPECT_FALSE(fs::exists("grab5.raw"));

  // Direct3D frames are never grabbed.
  RenderMode = RENDER_D3D;
  GrabCount = 10;
  KeyState[KEY_F8] = 0;
  GrabScreen();
  KeyState[KEY_F8] = 0x80;
  GrabScreen();
  EXPECT_EQ(GrabCount, 10);
  EXPECT_FALSE(fs::exists("grab10.raw"));
}

}  // namespace
}  // namespace tarvex
