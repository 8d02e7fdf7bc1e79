// The options screen in-process on the started game (software, 640 x 480 x
// 16): the cursor's way through the pages under scripted pads, the value
// changes and their ranges, the key rebinding's choice of keys, the pad
// configuration's masks, the key name cells, and the display-mode change
// with its searches and its fall-back when a mode cannot be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/play_state.h"
#include "devices/input_devices.h"
#include "devices/sound.h"
#include "display/display_modes.h"
#include "display/examine.h"
#include "display/framework.h"
#include "frontend/display_mode_change.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/menu_vars.h"
#include "frontend/options_screen.h"
#include "frontend/screens.h"
#include "platform/machine_profile.h"
#include "support/saved_globals.h"
#include "raster/palette.h"
#include "base/settings.h"
#include "softrender/frame.h"

namespace tarvex::testing {
namespace {

class OptionsScreenTest : public FrontScreenTest {
 protected:
  void SetUp() override {
    FrontScreenTest::SetUp();
    if (HasFatalFailure()) return;
    options_.KeepAll(OptionsState, KeyMap, PadTypes, JoyState, JoystickCount, JoystickPadType, lpDS,
                     CurrentModeIndex, ModeRangeFirst, ModeRangeLast, AltF4HoldOff, PC);
    OptionsState.keyBindState = 0;
    OptionsState.padConfig = -1;
  }
  void TearDown() override {
    ClearInjectedFailures();
    // The shared game goes on at the mode it started in.
    if (SWIDTH != 640 || SHEIGHT != 480 || SBPP != 16) PXL_SetResolution(640, 480, 16);
    options_.Restore();
    FrontScreenTest::TearDown();
  }

  // Runs the screen with keyboard player 1's word `presses[k]` held for one
  // frame at frame 40 + 10 k (after the fade-in), noting the item under the
  // cursor after each press; then the clock jumps a minute so that the
  // screen leaves by itself.
  s32 RunWithPresses(const std::vector<PadWord>& presses, std::vector<s32>* items) {
    const s32 end = 40 + 10 * static_cast<s32>(presses.size());
    Devices([&, end](s32 frame, PadWord (&pads)[PadCount]) {
      if (frame >= 40 && (frame - 40) % 10 == 0 && (frame - 40) / 10 < static_cast<s32>(presses.size())) {
        pads[0] = presses[static_cast<std::size_t>((frame - 40) / 10)];
      }
      if (frame > 40 && (frame - 41) % 10 == 0 && (frame - 41) / 10 < static_cast<s32>(presses.size())) {
        items->push_back(OptionsState.item);
      }
      if (frame == end + 5) SkipTo(Elapsed() + 61000);
    });
    return OptionsScreen();
  }

  SavedGlobals options_;
};

struct OptionsWalk {
  const char* name;
  bool directSound;
  std::vector<PadWord> presses;
  std::vector<s32> items;  // after each press
  s32 page;                // open at the end
};

class OptionsWalkTest : public OptionsScreenTest, public ::testing::WithParamInterface<OptionsWalk> {};

TEST_P(OptionsWalkTest, TheCursorGoesWhereThePagesSay) {
  const OptionsWalk& w = GetParam();
  if (!w.directSound) lpDS = nullptr;
  std::vector<s32> items;
  // Sixty seconds without input leave with 1, never with the time-out code.
  EXPECT_EQ(RunWithPresses(w.presses, &items), 1);
  EXPECT_EQ(items, w.items);
  EXPECT_EQ(MenuVars[34], w.page);
}

constexpr PadWord OptionsUp = PAD_UP, OptionsDown = PAD_DOWN, OptionsAccept = PAD_A, OptionsBack = PAD_B;

INSTANTIATE_TEST_SUITE_P(
    Pages, OptionsWalkTest,
    ::testing::Values(
        // Without DirectSound the sound page opens on its first item (the
        // sound test, skipped), up stays there, down passes the volume.
        OptionsWalk{"SoundPageWithoutDirectSound",
                    false,
                    {OptionsDown, OptionsDown, OptionsDown, OptionsAccept, OptionsDown, OptionsUp, OptionsDown,
                     OptionsDown, OptionsDown},
                    {1, 2, 3, 17, 18, 17, 18, 19, 21},
                    2},
        // Back from each page returns to the main page's item for it.
        OptionsWalk{"BackFromTheGamePage",
                    true,
                    {OptionsDown, OptionsDown, OptionsDown, OptionsDown, OptionsDown, OptionsAccept, OptionsDown,
                     OptionsBack},
                    {1, 2, 3, 4, 5, 8, 9, 5},
                    0},
        OptionsWalk{"BackFromTheGraphicsPage",
                    true,
                    {OptionsDown, OptionsDown, OptionsAccept, OptionsDown, OptionsDown, OptionsBack},
                    // Above 240 lines the interlace item takes the cursor.
                    {1, 2, 23, 24, 25, 2},
                    0},
        OptionsWalk{"BackFromTheQuitQuestion",
                    true,
                    {OptionsDown, OptionsDown, OptionsDown, OptionsDown, OptionsDown, OptionsDown, OptionsAccept,
                     OptionsBack},
                    {1, 2, 3, 4, 5, 6, 31, 6},
                    0},
        // Without a game pad the pad item is passed over.
        OptionsWalk{"ControlsPageWithoutAPad",
                    true,
                    {OptionsDown, OptionsDown, OptionsDown, OptionsDown, OptionsAccept, OptionsDown, OptionsDown,
                     OptionsDown, OptionsBack},
                    {1, 2, 3, 4, 32, 33, 34, 36, 4},
                    0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(OptionsScreenTest, ValuesStepWithinTheirRangesAndSoundOnlyWhenTheyMove) {
  struct Case {
    s32 item;
    s32 GameSettingsBlock::*field;
    s32 before, step, after;
    bool sounds;
  };
  const Case cases[] = {
      {8, &GameSettingsBlock::Difficulty, 1, +1, 2, true},
      {8, &GameSettingsBlock::Difficulty, 2, +1, 2, false},
      {8, &GameSettingsBlock::Difficulty, 0, -1, 0, false},
      {10, &GameSettingsBlock::WeatherSetting, 3, +1, 3, false},
      {10, &GameSettingsBlock::WeatherSetting, 2, -1, 1, true},
      {20, &GameSettingsBlock::SFXVolume, 8, +1, 8, false},
      {20, &GameSettingsBlock::SFXVolume, 8, -1, 7, true},
      {27, &GameSettingsBlock::ViewSize, 4, +1, 4, false},
      // A value out of its range (from a damaged tarvex.inf) comes back
      // into it without a sound.
      {8, &GameSettingsBlock::Difficulty, 7, +1, 2, false},
      {26, &GameSettingsBlock::DrawDistanceStep, -5, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item) + " from " + std::to_string(c.before));
    GameSettings.*c.field = c.before;
    const s32 heard = CountHeard(1);
    EXPECT_EQ(ChangeOptionItem(c.item, c.step), c.sounds);
    EXPECT_EQ(GameSettings.*c.field, c.after);
    EXPECT_EQ(CountHeard(1) - heard, c.sounds ? 1 : 0);
  }
}

TEST_F(OptionsScreenTest, UnderDirect3DTheSoftwareItemsArePassedAndDoNothing) {
  RenderMode = RENDER_D3D;
  for (s32 item : {24, 25, 28, 29}) EXPECT_TRUE(OptionItemSkipped(item)) << item;
  for (s32 item : {23, 26, 27, 30}) EXPECT_FALSE(OptionItemSkipped(item)) << item;
  GameSettings.Gouraud = 0;
  GameSettings.Translucency = 0;
  EXPECT_FALSE(ChangeOptionItem(28, +1));
  EXPECT_FALSE(ChangeOptionItem(29, +1));
  EXPECT_EQ(GameSettings.Gouraud, 0);
  EXPECT_EQ(GameSettings.Translucency, 0);
  EXPECT_EQ(AdjustColourDepth(-1), 0);
  EXPECT_EQ(SBPP, 16);
  RenderMode = RENDER_SOFT;
  // The software renderer at 240 lines or fewer has no interlace to set.
  SHEIGHT = 240;
  EXPECT_TRUE(OptionItemSkipped(25));
  EXPECT_FALSE(ChangeOptionItem(25, +1));
  SHEIGHT = 480;
  EXPECT_FALSE(OptionItemSkipped(25));
}

TEST_F(OptionsScreenTest, ARebindingTakesOnlyFreshListedKeysNotBoundElsewhere) {
  for (int k = 0; k < KeyMapEntries; ++k) KeyMap[k] = DefaultKeyMap[k];
  OptionsState.keyBindState = 1;
  OptionsState.keyBindCount = 0;
  const auto frame = [](s32 code) {
    for (u8& k : KeyState) k = 0;
    if (code >= 0) KeyState[code] = 0x80;
    ScanNewKey();
  };
  frame(-1);
  frame(33);  // F: taken as start
  frame(33);  // still held: not again
  frame(-1);
  frame(33);  // already bound in this rebinding
  frame(-1);
  frame(15);  // Tab: one of player 2's keys
  frame(-1);
  frame(59);  // F1: has no name cell
  frame(-1);
  frame(28);  // Return: player 1's own old key is free to take
  EXPECT_EQ(OptionsState.keyBindCount, 2);
  EXPECT_EQ(KeyMap[0], 33);
  EXPECT_EQ(KeyMap[1], 28);
  for (int k = 2; k < KeyMapEntries; ++k) EXPECT_EQ(KeyMap[k], DefaultKeyMap[k]) << k;
  for (u8& k : KeyState) k = 0;
}

TEST_F(OptionsScreenTest, APadIsGivenOneMaskPerButtonUpToSix) {
  struct Case {
    u16 buttonCount;
    std::vector<s32> pressed;  // one button a frame, released between
    std::vector<u16> masks;    // the type's ten masks after
  };
  const Case cases[] = {
      // Six masks for eight buttons; button 7 and beyond stay unassigned.
      {8,
       {2, 0, 0, 5, 1, 3, 4},
       {PAD_START, PAD_L, PAD_A | PAD_C, PAD_R, PAD_X, PAD_B, 0, 0, 0, 0}},
      // Fewer than three buttons: the first masks of the three-button row.
      {2, {1, 0}, {PAD_START, PAD_A | PAD_C, 0, 0, 0, 0, 0, 0, 0, 0}},
      {5, {0, 1, 2, 3, 4}, {PAD_A | PAD_C, PAD_START, PAD_B, PAD_UP | PAD_B, PAD_SHIFT, 0, 0, 0, 0, 0}},
      // Buttons past the tenth are never assigned.
      {12, {11, 10, 0, 1, 2, 3, 4, 5}, {PAD_A | PAD_C, PAD_START, PAD_B, PAD_L, PAD_R, PAD_X, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("buttons " + std::to_string(c.buttonCount));
    PadType& type = PadTypes[0];
    type.buttonCount = c.buttonCount;
    OptionsState.padConfig = 0;
    OptionsState.padConfigCount = 0;
    for (int b = 0; b < PadTypeButtons; ++b) {
      OptionsState.padConfigMasks[b] = 0;
      OptionsState.padConfigUsed[b] = 0;
    }
    for (s32 b : c.pressed) {
      JoyState[0] = DIJOYSTATE{};
      ReadPadConfigButtons(type);
      JoyState[0].rgbButtons[b] = 0x80;
      ReadPadConfigButtons(type);
      ReadPadConfigButtons(type);  // held: nothing more
    }
    JoyState[0] = DIJOYSTATE{};
    EXPECT_EQ(OptionsState.padConfigCount, PadConfigButtons(type));
    for (int b = 0; b < PadTypeButtons; ++b) EXPECT_EQ(OptionsState.padConfigMasks[b], c.masks[b]) << "button " << b;
  }
}

TEST_F(OptionsScreenTest, KeyNamesSitInTheirCells) {
  struct Case {
    s32 code, k, u, v;
  };
  const Case cases[] = {{2, 0, 0, 132},    {28, 26, 64, 168},  {30, 27, 96, 168},  {29, 52, 128, 204},
                        {55, 68, 128, 228}, {81, 79, 224, 240}, {82, 80, 160, 120}, {156, 82, 224, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(FindKeyNameCell(c.code), c.k);
    s32 u = -1, v = -1;
    KeyNameCellAt(c.k, u, v);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
  }
  for (s32 code : {0, 1, 58, 59, 255}) EXPECT_EQ(FindKeyNameCell(code), -1) << code;
}

// A mode list of the given modes for the chosen driver.
void OptionsModeList(std::initializer_list<ModeRecord> modes) {
  PC.DD->NumModes = 0;
  for (const ModeRecord& m : modes) PC.DD->ModeList[PC.DD->NumModes++] = m;
  for (s32 i = PC.DD->NumModes; i < MaxDisplayModes; ++i) PC.DD->ModeList[i] = {};
}

TEST_F(OptionsScreenTest, ModeSearchesStayInsideTheList) {
  ASSERT_NE(PC.DD, nullptr);
  OptionsModeList({{320, 240, 16}, {512, 384, 16}, {640, 480, 16}, {800, 600, 16}});
  FindCurrentMode();
  EXPECT_EQ(CurrentModeIndex, 2);
  FindModeRange();
  EXPECT_EQ(ModeRangeFirst, 0);
  EXPECT_EQ(ModeRangeLast, 2);  // 800 wide is past the menus' widest
  EXPECT_EQ(FindResMatch(512, 384, 16), 1);
  EXPECT_EQ(FindResMatch(400, 300, 16), 0);
  // No 8-bit mode: the searches change nothing and the depth cannot move.
  EXPECT_EQ(FindResMatch(640, 480, 8), 2);
  const s32 mode = GameSettings.CurrentMode, softBpp = GameSettings.SoftBpp;
  EXPECT_EQ(AdjustColourDepth(-1), 0);
  EXPECT_EQ(SBPP, 16);
  EXPECT_EQ(GameSettings.CurrentMode, mode);
  EXPECT_EQ(GameSettings.SoftBpp, softBpp);
  // At the end of the range a step changes nothing.
  EXPECT_EQ(AdjustResolution(+1), 0);
  EXPECT_EQ(SWIDTH, 640);
  // A list of no mode of the current class.
  OptionsModeList({{320, 240, 8}, {640, 480, 8}});
  CurrentModeIndex = 1;
  FindModeRange();
  EXPECT_EQ(ModeRangeFirst, 1);
  EXPECT_EQ(ModeRangeLast, 1);
  EXPECT_EQ(AdjustResolution(-1), 0);
  EXPECT_EQ(SWIDTH, 640);
}

std::string OptionsLogSince(long from) {
  std::FILE* f = std::fopen("tarvex.log", "rb");
  if (f == nullptr) return "";
  std::fseek(f, from, SEEK_SET);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

long OptionsLogSize() {
  std::FILE* f = std::fopen("tarvex.log", "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

TEST_F(OptionsScreenTest, AResolutionStepRemakesTheDisplayAtTheNextMode) {
  FindCurrentMode();
  GameSettings.Interlace = 1;
  ScreenClearCount = 0;
  const long from = OptionsLogSize();
  EXPECT_EQ(AdjustResolution(-1), 1);
  EXPECT_EQ(SWIDTH, 640);
  EXPECT_EQ(SHEIGHT, 400);
  EXPECT_EQ(SBPP, 16);
  EXPECT_EQ(GameSettings.CurrentMode, 640 << 16 | 400);
  EXPECT_EQ(GameSettings.Interlace, 0);
  EXPECT_EQ(ScreenClearCount, 2);
  EXPECT_EQ(PC.DD->ModeList[CurrentModeIndex].h, 400);
  const std::string log = OptionsLogSince(from);
  const std::size_t a = log.find("AdjustResolution\n");
  const std::size_t b = log.find("PXL_SetResolution(640,400,16)...0\n");
  const std::size_t c = log.find("PXL_SetResolution(640,400,16)...1\n");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos && a < b && b < c) << log;
  // The surfaces are at the new size.
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  ASSERT_NE(d3dappi.lpBackBuffer, nullptr);
  ASSERT_EQ(d3dappi.lpBackBuffer->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 640u);
  EXPECT_EQ(desc.dwHeight, 400u);
  EXPECT_EQ(AdjustResolution(+1), 1);
  EXPECT_EQ(SHEIGHT, 480);
}

TEST_F(OptionsScreenTest, TheColourDepthSwitchesBothWays) {
  FindCurrentMode();
  EXPECT_EQ(AdjustColourDepth(+1), 0);  // already 16
  EXPECT_EQ(AdjustColourDepth(-1), 1);
  EXPECT_EQ(SBPP, 8);
  EXPECT_EQ(GameSettings.SoftBpp, 8);
  EXPECT_NE(TarvexPalette, nullptr);
  EXPECT_NE(InverseColourMap, nullptr);
  EXPECT_EQ(PC.DD->ModeList[CurrentModeIndex].bpp, 8);
  EXPECT_EQ(AdjustColourDepth(-1), 0);  // already 8
  EXPECT_EQ(AdjustColourDepth(+1), 1);
  EXPECT_EQ(SBPP, 16);
  EXPECT_EQ(InverseColourMap, nullptr);
  EXPECT_EQ(SWIDTH, 640);
}

TEST_F(OptionsScreenTest, AModeThatCannotBeMadeFallsBackToOneThatCan) {
  struct Case {
    const char* name;
    s32 fromW, fromH;   // made first
    DDrawCall call;     // then fails `failures` times
    s32 failures;
    s32 askW, askH, askBpp;
    s32 shownW, shownH;
  };
  const Case cases[] = {
      {"ModeRefused", 640, 480, DDrawCall::SetDisplayMode, 1, 512, 384, 16, 640, 480},
      {"SurfaceRefused", 640, 480, DDrawCall::CreateSurface, 1, 320, 240, 8, 640, 480},
      {"OldModeRefusedToo", 512, 384, DDrawCall::SetDisplayMode, 2, 320, 240, 16, 640, 480},
      {"BackToTheOldMode", 512, 384, DDrawCall::SetDisplayMode, 1, 320, 240, 16, 512, 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearInjectedFailures();
    ASSERT_EQ(PXL_SetResolution(c.fromW, c.fromH, 16), 1);
    InjectFailure(c.call, DDERR_INVALIDMODE, c.failures);
    EXPECT_EQ(PXL_SetResolution(c.askW, c.askH, c.askBpp), 0);
    EXPECT_EQ(SWIDTH, c.shownW);
    EXPECT_EQ(SHEIGHT, c.shownH);
    EXPECT_EQ(SBPP, 16);
    EXPECT_EQ(GameSettings.CurrentMode, c.shownW << 16 | c.shownH);
    ASSERT_NE(d3dappi.lpBackBuffer, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(d3dappi.lpBackBuffer->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(static_cast<s32>(desc.dwWidth), c.shownW);
    EXPECT_EQ(static_cast<s32>(desc.dwHeight), c.shownH);
    // The screen goes on flipping.
    EXPECT_EQ(d3dappi.lpFrontBuffer->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  }
  ClearInjectedFailures();
}

TEST_F(OptionsScreenTest, AMachineThatRefusesAListedModeSaysSo) {
  MachineProfile profile = DefaultMachineProfile();
  ASSERT_TRUE(ApplyMachineWords(profile, "refuse=512x384x16,rgb555"));
  for (const ProfileDriver& d : profile.drivers) {
    ASSERT_EQ(d.refusedModes.size(), 1u);
    EXPECT_EQ(d.refusedModes[0].width, 512);
    EXPECT_EQ(d.refusedModes[0].bpp, 16);
    EXPECT_TRUE(d.sixteenBitAs555);
  }
  for (const char* bad : {"refuse=512x384", "refuse=512x384x24", "fast", "refuse=0x0x8"}) {
    MachineProfile p = DefaultMachineProfile();
    EXPECT_FALSE(ApplyMachineWords(p, bad)) << bad;
  }
}

// Back and the idle time-out of the screens that leave by them: the
// character choice, the load and save screen and the options, each left
// by back after its fade-in and by doing nothing, the clock moved on to two
// seconds before the limit (30 seconds, 60 for the options).
TEST_F(OptionsScreenTest, TheScreensBackAndIdleTimeOutReturnTheirCodes) {
  struct Case {
    const char* name;
    s32 (*screen)();
    s32 back;           // returned for back
    s32 idle;           // returned when left alone
    DWORD idleSeconds;  // the limit the idle seconds must pass
  };
  const Case cases[] = {
      {"character choice", CharacterSelectScreen, SCREEN_BACK, SCREEN_TIMEOUT, 30},
      {"load and save", LoadSaveScreen, SCREEN_BACK, SCREEN_TIMEOUT, 30},
      {"options", OptionsScreen, 1, 1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pad1([](s32 frame) -> PadWord { return FadeState == 0 && frame > 40 ? PAD_B : 0; });
    EXPECT_EQ(c.screen(), c.back) << "back";
    DWORD entered = 0;
    s32 first = -1;
    Pad1([&](s32 frame) -> PadWord {
      if (first < 0) {
        first = frame;
        entered = Elapsed();
      }
      if (frame == first + 30) SkipTo(entered + (c.idleSeconds - 2) * 1000);
      return 0;
    });
    EXPECT_EQ(c.screen(), c.idle) << "left alone";
    EXPECT_GE(Elapsed(), entered + c.idleSeconds * 1000);
    EXPECT_LT(Elapsed(), entered + (c.idleSeconds + 3) * 1000);
  }
}

// The effect volume of the sound page reaches every loaded sound in the
// frame it changes, read back from the sound slots themselves: each step
// sets every slot to -2500 + 312 x the volume in hundredths of a decibel
// (8 gives -4, 1 gives -2188, 0 the floor of -2500).
TEST_F(OptionsScreenTest, TheEffectVolumeReachesEveryLoadedSoundAtOnce) {
  SavedGlobals sound;
  sound.KeepAll(SFXMasterVolume, SoundFrequency, sfx_count, wav_memory, PlayState);
  PlayState = 0;
  // The menu sounds as the game loads them, in place of the fixture's
  // counting slots, so that every loaded slot is a real one.
  const char* const menuFiles[3] = {"sound\\sfx\\pause.wav", "sound\\sfx\\choose.wav", "sound\\sfx\\select.wav"};
  for (s32 id = 0; id < 3; ++id) {
    SoundBuffer[id] = nullptr;
    SoundLoaded[id] = 0;
    LoadSFX(menuFiles[id], id);
  }
  ASSERT_NE(lpDS, nullptr);
  GameSettings.SFXVolume = 8;
  SetSFXVolume();
  std::vector<s32> loaded;
  for (s32 id = 0; id < SoundSlotCount; ++id) {
    if (SoundLoaded[id] != 0 && SoundBuffer[id] != nullptr) loaded.push_back(id);
  }
  // The game's list of effect files, all in the sample tree.
  ASSERT_GE(loaded.size(), 42u);

  // To the sound page's volume (main page item 3, then item 20), then the
  // steps.
  const std::vector<PadWord> toVolume = {OptionsDown, OptionsDown, OptionsDown, OptionsAccept,
                                         OptionsDown, OptionsDown, OptionsDown};
  struct Step {
    PadWord pad;
    s32 volume;  // in hundredths of a decibel, in every loaded slot after it
  };
  const Step steps[] = {{PAD_LEFT, -316},   {PAD_LEFT, -628},   {PAD_RIGHT, -316},  {PAD_LEFT, -628},
                        {PAD_LEFT, -940},   {PAD_LEFT, -1252},  {PAD_LEFT, -1564},  {PAD_LEFT, -1876},
                        {PAD_LEFT, -2188},  {PAD_LEFT, -2500},  {PAD_LEFT, -2500},  {PAD_RIGHT, -2188}};
  std::vector<PadWord> presses = toVolume;
  for (const Step& s : steps) presses.push_back(s.pad);
  // The frame after each press: the item under the cursor and every loaded
  // slot's volume as its buffer holds it.
  struct Seen {
    s32 item;
    std::vector<LONG> volumes;
  };
  std::vector<Seen> seen;
  const s32 end = 40 + 10 * static_cast<s32>(presses.size());
  Devices([&](s32 frame, PadWord (&pads)[PadCount]) {
    const s32 k = (frame - 40) / 10;
    if (frame >= 40 && (frame - 40) % 10 == 0 && k < static_cast<s32>(presses.size())) pads[0] = presses[k];
    if (frame > 40 && (frame - 41) % 10 == 0 && (frame - 41) / 10 < static_cast<s32>(presses.size())) {
      Seen s{OptionsState.item, {}};
      for (s32 id : loaded) {
        LONG v = 1;
        if (SoundBuffer[id] == nullptr || SoundBuffer[id]->GetVolume(&v) != DS_OK) v = 1;
        s.volumes.push_back(v);
      }
      seen.push_back(s);
    }
    if (frame == end + 5) SkipTo(Elapsed() + 61000);
  });
  EXPECT_EQ(OptionsScreen(), 1);
  ASSERT_EQ(seen.size(), presses.size());
  EXPECT_EQ(seen[toVolume.size() - 1].item, 20);
  // Slot by slot, in the order of `loaded`.
  EXPECT_EQ(seen[toVolume.size() - 1].volumes, std::vector<LONG>(loaded.size(), -4)) << "before any step";
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    const Seen& s = seen[toVolume.size() + k];
    EXPECT_EQ(s.item, 20);
    EXPECT_EQ(s.volumes, std::vector<LONG>(loaded.size(), steps[k].volume));
  }
  EXPECT_EQ(GameSettings.SFXVolume, 1);

  for (s32 id = 0; id < 3; ++id) {
    if (SoundBuffer[id] != nullptr) SoundBuffer[id]->Release();
    SoundBuffer[id] = nullptr;
  }
}

}  // namespace
}  // namespace tarvex::testing
