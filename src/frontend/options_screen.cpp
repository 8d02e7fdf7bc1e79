// The options screen: pages of items that edit the game settings, the
// sound and CD tests, the rebinding of the two keyboard players' keys, the
// configuration of a game pad's buttons and the software renderer's display
// mode. Settings change at once; the shell saves them after the screen, the
// keys are saved when a rebinding completes.
#include "frontend/options_screen.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/rects_2d.h"
#include "devices/cd_music.h"
#include "devices/input_devices.h"
#include "devices/pad_readers.h"
#include "devices/sound.h"
#include "display/display_modes.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "frontend/display_mode_change.h"
#include "frontend/menu_vars.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "frontend/view_reset.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "raster/polygon_functions.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/frame.h"
#include "softrender/rects_2d.h"

namespace tarvex {

const OptionPageRange OptionPageItems[OptionPageCount] = {{0, 7},   {8, 15},  {17, 22}, {23, 30},
                                                          {99, 99}, {31, 31}, {32, 36}};

const s32 SoundTestIds[SoundTestCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15,
                                          16, 17, 18, 19, 20, 21, 22, 24, 26, 27, 28, 29, 30, 31, 32,
                                          33, 34, 35, 36, 39, 45, 50, 51, 52, 53, 54, 55, 56};

const s32 KeyNameCells[KeyNameCount] = {
    2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  30,  31,  32,  33,  34,  35,  36,
    37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,
    54,  29,  56,  57,  184, 157, 210, 211, 199, 207, 201, 209, 200, 208, 203, 205, 181,
    55,  74,  78,  71,  72,  73,  75,  76,  77,  79,  80,  81,  82,  83,  156};

OptionsScreenState OptionsState;

namespace {

OptionsScreenState& S = OptionsState;

// The value an item shows and how.
enum class ValueKind { None, Cell, Volume, Number, Resolution };

// An item's label: its picture page (1 or 2 above the menu background), its
// 128 x 16 cell and half its drawn width.
struct OptionLabel {
  s32 page, u, v, w;
};
// How an item shows its value; a cell value's 64 x 16 cell for value v lies
// 16 v below the cell of value 0.
struct OptionValue {
  ValueKind kind;
  s32 page, u, v;
};

// When the cursor passes over an item: never, without DirectSound, under
// Direct3D, unless the software renderer draws more than 240 lines, or
// without a game pad.
enum class Passed : u8 { Never, WithoutSound, UnderD3D, UnlessSoftwareAbove240, WithoutPad };

// One item of the screen: how it is drawn, the setting it steps, when it is
// passed over and what confirming it does.
struct OptionItem {
  OptionLabel label;
  OptionValue value = {ValueKind::None, 0, 0, 0};
  // The setting the item steps, from 0 to `highest`; null for none.
  s32* (*setting)() = nullptr;
  s32 highest = 1;
  Passed passed = Passed::Never;
  // A passed item that the cursor rests on anyway (its page's first or last
  // item) keeps its value.
  bool lockedWhenPassed = false;
  // The value it shows under Direct3D, which draws its own way; -1: its own.
  s32 d3dShows = -1;
  // The value it shows in place of its setting's.
  s32 (*shows)() = nullptr;
  // Steps the item itself in place of a setting (non-zero when it changed).
  s32 (*adjust)(s32 step) = nullptr;
  // What follows a change of its setting.
  void (*changed)() = nullptr;
  // What confirming it does.
  void (*confirm)() = nullptr;
};

// The main and controls pages' labels are narrow, the others' wide.
constexpr OptionLabel Narrow(s32 page, s32 u, s32 v) { return {page, u, v, 64}; }
constexpr OptionLabel Wide(s32 page, s32 u, s32 v) { return {page, u, v, 136}; }
constexpr OptionValue Cells(s32 page, s32 u, s32 v) { return {ValueKind::Cell, page, u, v}; }
constexpr OptionValue kNumber = {ValueKind::Number, 0, 0, 0};
constexpr OptionValue kOnOff = Cells(1, 192, 224);

void Leave(s32 choice, s32 sound);
void StartKeyBinding(s32 player);
void StartPadConfig();
void BackToMainPage();

// Confirming a main page item that opens a page, or leaves the screen.
template <s32 Page>
void OpenSubPage() {
  PlaySoundEffect(2, 0, 0, 0);
  OpenOptionPage(Page, 0);
}
template <s32 Choice, s32 Sound>
void LeaveWith() {
  Leave(Choice, Sound);
}
template <s32 Player>
void BindKeys() {
  StartKeyBinding(Player);
}

void AskQuit() {
  S.quitAnswer = 0;
  PlaySoundEffect(2, 0, 0, 0);
  OpenOptionPage(5, 0);
}

void PlaySoundTest() {
  if (S.soundTest == SoundTestCount - 1) LoadReplayJingle();
  PlaySoundEffect(SoundTestIds[S.soundTest], 0, 0, 0);
}

void PlayCDTest() {
  ScreenTrack = S.cdTest + 2;
  PlayCD(S.cdTest + 2);
}

void AnswerQuit() {
  if (S.quitAnswer == 1) {
    StopCD();
    PlaySoundEffect(14, 0, 0, 0);
    FadeStep = 3;
    FadeState = 2;
    MenuChoice = SCREEN_QUIT;
    SaveGameState();
  } else {
    BackToMainPage();
  }
}

// The setting of a field of the game settings or of the screen's state.
template <s32 GameSettingsBlock::*Field>
s32* Setting() {
  return &(GameSettings.*Field);
}
template <s32 OptionsScreenState::*Field>
s32* ScreenSetting() {
  return &(OptionsState.*Field);
}

// The main page's item k, its labels one above the other.
constexpr OptionLabel MainLabel(s32 k) { return Narrow(1, 0, 64 + 16 * k); }
// Back to the main page from the game, sound, graphics and controls pages.
constexpr OptionItem BackItem(OptionLabel label) { return {.label = label, .confirm = BackToMainPage}; }
constexpr OptionItem kBackItem = BackItem(Wide(1, 128, 176));
constexpr OptionItem OnOff(s32 v, s32* (*setting)()) { return {.label = Wide(1, 128, v), .value = kOnOff, .setting = setting}; }

using G = GameSettingsBlock;

constexpr OptionItem OptionItems[OptionItemCount] = {
    // The main page.
    {.label = MainLabel(0), .confirm = LeaveWith<SCREEN_BESTTIMES, 2>},
    {.label = MainLabel(1), .confirm = LeaveWith<SCREEN_LOADSAVE, 2>},
    {.label = MainLabel(2), .confirm = OpenSubPage<3>},  // graphics
    {.label = MainLabel(3), .confirm = OpenSubPage<2>},  // sound
    {.label = MainLabel(4), .confirm = OpenSubPage<6>},  // controls
    {.label = MainLabel(5), .confirm = OpenSubPage<1>},  // game
    {.label = MainLabel(6), .confirm = AskQuit},
    {.label = MainLabel(7), .confirm = LeaveWith<1, 0>},
    // The game page.
    {.label = Wide(1, 128, 64), .value = Cells(2, 0, 0), .setting = Setting<&G::Difficulty>, .highest = 2},
    OnOff(80, Setting<&G::Ghost>),
    {.label = Wide(1, 128, 96), .value = Cells(1, 192, 0), .setting = Setting<&G::WeatherSetting>, .highest = 3},
    OnOff(112, Setting<&G::CatchUp>),
    OnOff(128, Setting<&G::TrackSparkles>),
    OnOff(144, Setting<&G::MiniMap>),
    {.label = Wide(1, 128, 160), .value = Cells(1, 192, 192), .setting = Setting<&G::SplitVertical>},
    kBackItem,
    // Belongs to no page.
    {.label = {0, 0, 0, 0}},
    // The sound page.
    {.label = Wide(2, 128, 16),
     .value = kNumber,
     .setting = ScreenSetting<&OptionsScreenState::soundTest>,
     .highest = SoundTestCount - 1,
     .passed = Passed::WithoutSound,
     .confirm = PlaySoundTest},
    {.label = Wide(2, 128, 32),
     .value = kNumber,
     .setting = ScreenSetting<&OptionsScreenState::cdTest>,
     .highest = 19,
     .confirm = PlayCDTest},
    {.label = Wide(2, 128, 48), .value = kOnOff, .setting = Setting<&G::Vocals>},
    {.label = Wide(2, 128, 64),
     .value = {ValueKind::Volume, 0, 0, 0},
     .setting = Setting<&G::SFXVolume>,
     .highest = 8,
     .passed = Passed::WithoutSound,
     .changed = SetSFXVolume},
    {.label = Wide(2, 128, 80), .value = kOnOff, .setting = Setting<&G::CDMusic>, .changed = StopCDIfMusicOff},
    kBackItem,
    // The graphics page.
    {.label = Wide(2, 128, 96), .value = {ValueKind::Resolution, 0, 0, 0}, .adjust = AdjustResolution},
    {.label = Wide(2, 128, 240),
     .value = Cells(2, 0, 208),
     .passed = Passed::UnderD3D,
     .shows = [] { return SBPP == 8 ? 0 : 1; },
     .adjust = AdjustColourDepth},
    {.label = Wide(2, 128, 112),
     .value = kOnOff,
     .setting = Setting<&G::Interlace>,
     .passed = Passed::UnlessSoftwareAbove240,
     .lockedWhenPassed = true,
     .d3dShows = 0},
    {.label = Wide(2, 128, 128), .value = Cells(2, 0, 48), .setting = Setting<&G::DrawDistanceStep>, .highest = 4},
    {.label = Wide(2, 128, 144), .value = Cells(2, 0, 128), .setting = Setting<&G::ViewSize>, .highest = 4},
    {.label = Wide(2, 128, 160),
     .value = kOnOff,
     .setting = Setting<&G::Gouraud>,
     .passed = Passed::UnderD3D,
     .lockedWhenPassed = true,
     .d3dShows = 1},
    {.label = Wide(1, 0, 208),
     .value = kOnOff,
     .setting = Setting<&G::Translucency>,
     .passed = Passed::UnderD3D,
     .lockedWhenPassed = true,
     .d3dShows = 1,
     .changed = ResetPolygonFunctionPointers},
    kBackItem,
    // The quit question.
    {.label = Wide(1, 0, 192),
     .value = Cells(1, 128, 192),
     .setting = ScreenSetting<&OptionsScreenState::quitAnswer>,
     .confirm = AnswerQuit},
    // The controls page: the key display, the two keyboard players, the
    // game pad, back.
    {.label = Narrow(2, 128, 176), .confirm = BindKeys<-1>},
    {.label = Narrow(2, 128, 192), .confirm = BindKeys<0>},
    {.label = Narrow(2, 128, 208), .confirm = BindKeys<1>},
    {.label = Narrow(2, 128, 224), .passed = Passed::WithoutPad, .confirm = StartPadConfig},
    BackItem(MainLabel(7)),
};

const OptionItem* ItemRow(s32 item) { return item >= 0 && item < OptionItemCount ? &OptionItems[item] : nullptr; }

constexpr s32 IdleLimitSeconds = 60;
constexpr s32 EscapeKey = 1;

// The latches that make left/right, confirm, back and Escape act once per
// press.
bool StepLatch = false;
bool ConfirmLatch = false;
bool BackLatch = false;
bool EscapeLatch = false;
// Whether any key was held on the previous frame (a key binds only from a
// frame with no key down).
bool KeyHeldBefore = true;
// A pad configuration waits until the button that started it is let go.
bool PadReleaseWait = false;
s32 PadLastButton = -1;
s32 PadConfigType = 0;
s32 LastInputSecond = 0;

bool Binding() { return S.keyBindState != 0; }
bool PadConfiguring() { return S.padConfig >= 0; }

s32 NowSecond() { return static_cast<s32>(FrameStartTime / 1000); }
void NoteInput() { LastInputSecond = NowSecond(); }
s32 SecondsIdle() {
  const s32 d = NowSecond() - LastInputSecond;
  return d < 0 ? -d : d;
}

bool SoftwareAbove240() { return UsesSoftwareRenderer() && SHEIGHT > 240; }

bool Passes(const OptionItem& row) {
  switch (row.passed) {
    case Passed::Never: return false;
    case Passed::WithoutSound: return lpDS == nullptr;
    case Passed::UnderD3D: return !UsesSoftwareRenderer();
    case Passed::UnlessSoftwareAbove240: return !SoftwareAbove240();
    case Passed::WithoutPad: return JoystickCount == 0;
  }
  return false;
}

// The value an item shows, its setting's held within its range.
s32 ShownValue(s32 item) {
  const OptionItem* row = ItemRow(item);
  if (row == nullptr) return 0;
  if (!UsesSoftwareRenderer() && row->d3dShows >= 0) return row->d3dShows;
  if (row->shows != nullptr) return row->shows();
  if (row->setting == nullptr) return 0;
  const s32 v = *row->setting();
  return v < 0 ? 0 : (v > row->highest ? row->highest : v);
}

// The page's items are drawn from this list top (320 x 240 grid).
s32 ListTop(s32 page) {
  const OptionPageRange& r = OptionPageItems[page];
  return 142 - ((r.last - r.first) * 20 + 16) / 2;
}

void Rect(s32 x, s32 y, s32 w, s32 h, s32 pageOffset, s32 u, s32 v, s32 tw, s32 th, s32 bucket, float depth) {
  AddScreenRect(x, y, w, h, BackTPage() + pageOffset, u, v, tw, th, bucket, depth);
}

// The escape hint, pulsing.
void DrawEscapeHint(s32 x, s32 y) {
  const s32 s = SinTable[(AnimFrame & 63) * 64];
  const s32 page = BackTPage() + 3;
  if (!UsesSoftwareRenderer()) {
    const u32 level = static_cast<u32>(s / 269 + 192) & 0xFF;
    D3D_AddRect2D(x, y, 500.0f, 72, 26, page, 220, 107, 36, 13, 0xFF000000u | level << 16 | level << 8 | level);
  } else {
    const s32 c = (s / 176 + 128) * 8192;
    PXL_AddRect2DShaded(x, y, DepthBand[8], 72, 26, page, 220, 107, 36, 13, POLY_QUAD | POLY_COLOURKEY | POLY_GOURAUD,
                        c, c, c);
  }
}

void DrawDigit(s32 x, s32 y, s32 d) {
  Rect(x, y, 24, 32, 2, 12 * (d % 10), 240, 12, 16, DepthBand[8], 500.0f);
}

void DrawOptionItem(s32 row, s32 item) {
  const OptionValue& value = OptionItems[item].value;
  const s32 y = 2 * row;
  const OptionLabel& label = OptionItems[item].label;
  Rect(320 - 2 * label.w, y, 256, 32, label.page, label.u, label.v, 128, 16, DepthBand[8], 500.0f);
  const s32 v = ShownValue(item);
  switch (value.kind) {
    case ValueKind::None: break;
    case ValueKind::Cell:
      Rect(328, y, 128, 32, value.page, value.u, value.v + 16 * v, 64, 16, DepthBand[8], 500.0f);
      break;
    case ValueKind::Volume:
      if (v == 0) {
        Rect(328, y, 128, 32, 1, 192, 224, 64, 16, DepthBand[8], 500.0f);
      } else {
        DrawDigit(328, y, v);
      }
      break;
    case ValueKind::Number:
      DrawDigit(328, y, (v + 1) / 10);
      DrawDigit(356, y, (v + 1) % 10);
      break;
    case ValueKind::Resolution: {
      const s32 width = (GameSettings.CurrentMode >> 16) & 0xFFFF;
      const s32 height = GameSettings.CurrentMode & 0xFFFF;
      const s32 parts[2] = {width, height};
      const s32 x0[2] = {328, 422};
      for (s32 p = 0; p < 2; ++p) {
        DrawDigit(x0[p], y, parts[p] / 100 % 10);
        DrawDigit(x0[p] + 28, y, parts[p] / 10 % 10);
        DrawDigit(x0[p] + 56, y, parts[p] % 10);
      }
      break;
    }
  }
}

// The names of a keyboard player's ten keys down the side of the page.
void DrawBoundKeys(s32 player) {
  const s32 x = player == 0 ? 48 : 528;
  s32 y = 150;
  const bool awaiting = S.keyBindState == player + 1;
  for (s32 k = 0; k < 10; ++k) {
    const s32 cell = FindKeyNameCell(KeyMap[10 * player + k]);
    if (cell < 0) continue;
    s32 u = 0, v = 0;
    KeyNameCellAt(cell, u, v);
    if (awaiting && k == S.keyBindCount) {
      if ((AnimFrame & 15) < 8) {
        y += 28;
        continue;
      }
      if ((AnimFrame & 31) < 16) {
        u = 128;
        v = 120;
      }
    }
    Rect(x, y, 64, 24, 3, u, v, 32, 12, DepthBand[8], 500.0f);
    y += 28;
  }
}

void DrawKeyBindingPage() {
  Rect(188, 110, 128, 24, 3, 0, 0, 64, 12, DepthBand[8], 500.0f);
  Rect(324, 110, 128, 24, 3, 64, 0, 64, 12, DepthBand[8], 500.0f);
  Rect(16, 104, 128, 36, 3, 192, 56, 64, 18, DepthBand[8], 500.0f);
  Rect(496, 104, 128, 36, 3, 192, 74, 64, 18, DepthBand[8], 500.0f);
  DrawEscapeHint(16, 442);
  for (s32 k = 0; k < 10; ++k) {
    Rect(188, 150 + 28 * k, 128, 24, 3, 0, 12 + 12 * k, 64, 12, DepthBand[8], 500.0f);
    Rect(324, 150 + 28 * k, 128, 24, 3, 64, 12 + 12 * k, 64, 12, DepthBand[8], 500.0f);
  }
  DrawBoundKeys(0);
  DrawBoundKeys(1);
}

// The labels of the pad configuration's rows, two halves each, by the
// number of buttons configured.
struct PadRowCells {
  s32 u0, v0, u1, v1;
};
constexpr PadRowCells PadFirstRows[3] = {{0, 72, 64, 72}, {0, 12, 64, 12}, {0, 84, 64, 84}};
constexpr PadRowCells PadRows4[1] = {{128, 24, 64, 96}};
constexpr PadRowCells PadRows5[2] = {{0, 96, 64, 96}, {128, 24, 64, 108}};
constexpr PadRowCells PadRows6[3] = {{0, 96, 64, 96}, {0, 108, 64, 108}, {0, 120, 64, 120}};

PadRowCells PadRow(s32 n, s32 i) {
  if (i < 3) return PadFirstRows[i];
  if (n == 4) return PadRows4[i - 3];
  if (n == 5) return PadRows5[i - 3];
  return PadRows6[i - 3];
}

void DrawPadConfigPage(const PadType& type) {
  const s32 n = PadConfigButtons(type);
  const s32 y0 = 248 - 16 * n;
  Rect(256, y0, 128, 32, 3, 128, 56 + 16 * S.padConfig, 64, 16, DepthBand[8], 500.0f);
  Rect(176, y0 + 48, 128, 24, 3, 0, 0, 64, 12, DepthBand[8], 500.0f);
  Rect(336, y0 + 48, 128, 24, 3, 64, 0, 64, 12, DepthBand[8], 500.0f);
  DrawEscapeHint(16, 442);
  for (s32 i = 0; i < n; ++i) {
    if (i == S.padConfigCount && (AnimFrame & 15) < 8) continue;
    const PadRowCells c = PadRow(n, i);
    const s32 y = y0 + 88 + 32 * i;
    Rect(176, y, 128, 24, 3, c.u0, c.v0, 64, 12, DepthBand[8], 500.0f);
    Rect(336, y, 128, 24, 3, c.u1, c.v1, 64, 12, DepthBand[8], 500.0f);
  }
}

PadType& ConfiguredPadType() {
  const s32 t = PadConfigType >= 0 && PadConfigType < 4 ? PadConfigType : 0;
  return PadTypes[t];
}

void DrawOptionsFrame() {
  const bool d3d = !UsesSoftwareRenderer();
  Rect(0, 24, 320, 64, 1, 0, 0, 160, 32, DepthBand[12], 1000.0f);
  Rect(320, 24, 320, 64, 1, 0, 32, 160, 32, DepthBand[12], 1000.0f);
  if (Binding()) {
    DrawKeyBindingPage();
    return;
  }
  if (PadConfiguring()) {
    DrawPadConfigPage(ConfiguredPadType());
    return;
  }
  const s32 page = OptionsOpenPage;
  if (page < 0 || page >= OptionPageCount || OptionPageItems[page].first >= OptionItemCount) return;
  const OptionPageRange& r = OptionPageItems[page];
  for (s32 k = 0; k <= r.last - r.first; ++k) DrawOptionItem(S.listTop + 20 * k, r.first + k);
  const s32 w = OptionItems[r.first].label.w;
  if (d3d) {
    D3D_AddRect2D(320 - 2 * w - 4, 2 * S.cursorRow - 4, 190.0f, 264, 40, BackTPage() + 1, 0, 236, 132, 20, 0xFFE0E0E0);
  } else {
    PXL_AddRect2D(320 - 2 * w - 4, 2 * S.cursorRow - 4, DepthBand[8] - 1, 264, 40, BackTPage() + 1, 0, 236, 132, 20, 0);
  }
}

void Leave(s32 choice, s32 sound) { EndScreen(choice, sound); }

// Starts a rebinding (player 0 or 1) or the key display (player -1).
void StartKeyBinding(s32 player) {
  if (player < 0) {
    S.keyBindState = 3;
    S.keyBindCount = -1;
  } else {
    for (s32 k = 0; k < 10; ++k) S.keyBindSaved[k] = KeyMap[10 * player + k];
    S.keyBindState = player + 1;
    S.keyBindCount = 0;
  }
  StepLatch = true;
  EscapeLatch = KeyState[EscapeKey] != 0;
  KeyHeldBefore = true;
  OptionsOpenPage = OptionPageBinding;
  PlaySoundEffect(2, 0, 0, 0);
}

void RestoreBoundKeys() {
  if (S.keyBindState != 1 && S.keyBindState != 2) return;
  const s32 player = S.keyBindState - 1;
  for (s32 k = 0; k < 10; ++k) KeyMap[10 * player + k] = S.keyBindSaved[k];
}

void EndKeyBinding() {
  const s32 offset = S.keyBindState == 3 ? 0 : S.keyBindState;
  S.keyBindState = 0;
  OpenOptionPage(6, offset);
}

void StartPadConfig() {
  for (s32 j = 0; j < 4; ++j) {
    if ((Pads[2 + j] & (PAD_A | PAD_C)) == 0) continue;
    const s32 t = JoystickPadType[j] >= 0 && JoystickPadType[j] < 4 ? JoystickPadType[j] : 0;
    // A pad without buttons has nothing to configure.
    if (PadConfigButtons(PadTypes[t]) == 0) return;
    PlaySoundEffect(2, 0, 0, 0);
    S.padConfig = j;
    PadConfigType = t;
    S.padConfigCount = 0;
    for (s32 b = 0; b < PadTypeButtons; ++b) {
      S.padConfigMasks[b] = 0;
      S.padConfigUsed[b] = 0;
    }
    PadReleaseWait = true;
    PadLastButton = -1;
    EscapeLatch = KeyState[EscapeKey] != 0;
    return;
  }
}

void EndPadConfig() {
  S.padConfig = -1;
  OpenOptionPage(6, 3);
}

void Confirm(s32 item) {
  const OptionItem* row = ItemRow(item);
  if (row != nullptr && row->confirm != nullptr) row->confirm();
}

// The main page's item that leads to each page, where back returns.
constexpr s32 MainItemOfPage[OptionPageCount] = {0, 5, 3, 2, 0, 6, 4};

void BackToMainPage() {
  const s32 page = OptionsOpenPage;
  PlaySoundEffect(0, 0, 0, 0);
  OpenOptionPage(0, page >= 0 && page < OptionPageCount ? MainItemOfPage[page] : 0);
}

void Navigate(PadWord pad) {
  const OptionPageRange& r =
      OptionPageItems[OptionsOpenPage >= 0 && OptionsOpenPage < OptionPageCount ? OptionsOpenPage : 0];
  const bool resting = S.cursorRow == S.targetRow;
  const bool up = (pad & PAD_UP) != 0, down = (pad & PAD_DOWN) != 0;
  if (up && !down && resting && S.item > r.first) {
    S.item -= 1;
    S.targetRow -= 20;
    SkipOptionItemsUp();
    PlaySoundEffect(1, 0, 0, 0);
    NoteInput();
  } else if (down && !up && resting && S.item < r.last) {
    S.item += 1;
    S.targetRow += 20;
    SkipOptionItemsDown();
    PlaySoundEffect(1, 0, 0, 0);
    NoteInput();
  }

  const bool left = (pad & PAD_LEFT) != 0, right = (pad & PAD_RIGHT) != 0;
  if (left || right) {
    if (!StepLatch && resting) {
      const s32 step = left && !right ? -1 : (right && !left ? 1 : 0);
      if (step != 0) {
        ChangeOptionItem(S.item, step);
        NoteInput();
      }
    }
    StepLatch = true;
  } else {
    StepLatch = false;
  }

  if ((pad & (PAD_A | PAD_C)) != 0) {
    if (!ConfirmLatch && resting) {
      ConfirmLatch = true;
      NoteInput();
      Confirm(S.item);
      return;
    }
  } else {
    ConfirmLatch = false;
  }

  if ((pad & PAD_B) != 0) {
    if (!BackLatch) {
      BackLatch = true;
      NoteInput();
      const s32 page = OptionsOpenPage;
      if (page == 0) {
        Leave(1, 0);
      } else if (page > 0 && page < OptionPageCount && page != 4) {
        BackToMainPage();
      }
    }
  } else {
    BackLatch = false;
  }
}

// One frame of a rebinding or the key display.
void KeyBindingFrame() {
  if (KeyState[EscapeKey] != 0) {
    if (!EscapeLatch) {
      EscapeLatch = true;
      PlaySoundEffect(0, 0, 0, 0);
      RestoreBoundKeys();
      EndKeyBinding();
      return;
    }
  } else {
    EscapeLatch = false;
  }
  if (S.keyBindState == 1 || S.keyBindState == 2) {
    ScanNewKey();
    if (S.keyBindCount >= 10) {
      SaveKeys();
      EndKeyBinding();
    }
  }
}

void PadConfigFrame() {
  if (KeyState[EscapeKey] != 0) {
    if (!EscapeLatch) {
      EscapeLatch = true;
      PlaySoundEffect(0, 0, 0, 0);
      EndPadConfig();
      return;
    }
  } else {
    EscapeLatch = false;
  }
  PadType& type = ConfiguredPadType();
  ReadPadConfigButtons(type);
  if (S.padConfigCount >= PadConfigButtons(type)) {
    for (s32 b = 0; b < PadTypeButtons; ++b) type.buttonMask[b] = S.padConfigMasks[b];
    EndPadConfig();
  }
}

void EnterOptionsScreen() {
  EnterScreen("OptionsScreen", 64, 96, 128, "bin\\option\\opt00.raw", "bin\\option\\opt01.raw",
              [] { D3D_LoadTPageRGB(BackTPage() + 3, "bin\\option\\ctrl00.raw"); });
  if (UsesSoftwareRenderer()) LoadTPageRAW(BackTPage() + 3, "bin\\option\\ctrl00.raw");
  S.keyBindState = 0;
  S.padConfig = -1;
  OpenOptionPage(0, 0);
  MenuChoice = 1;
  HotKeyHeld = 1;
  StopCD();
  ScreenTrack = -1;
  FindCurrentMode();
  FrameStartTime = timeGetTime();
  NoteInput();
}

}  // namespace

s32 FindKeyNameCell(s32 code) {
  for (s32 k = 0; k < KeyNameCount; ++k) {
    if (KeyNameCells[k] == code) return k;
  }
  return -1;
}

void KeyNameCellAt(s32 k, s32& u, s32& v) {
  if (k < 80) {
    u = 32 * (k % 8);
    v = 132 + 12 * (k / 8);
  } else {
    u = 160 + 32 * (k - 80);
    v = 120;
  }
}

PadWord PadConfigMask(s32 n, s32 k) {
  constexpr PadWord first[3] = {PAD_A | PAD_C, PAD_START, PAD_B};
  if (k < 0 || k >= n || k >= 6) return 0;
  if (k < 3) return first[k];
  switch (n) {
    case 4: return PAD_SHIFT;
    case 5: return k == 3 ? static_cast<PadWord>(PAD_UP | PAD_B) : PAD_SHIFT;
    default: {
      constexpr PadWord six[3] = {PAD_L, PAD_R, PAD_X};
      return six[k - 3];
    }
  }
}

s32 PadConfigButtons(const PadType& type) { return type.buttonCount > 6 ? 6 : type.buttonCount; }

void OpenOptionPage(s32 page, s32 k) {
  OptionsOpenPage = page;
  StepLatch = true;
  ConfirmLatch = true;
  BackLatch = true;
  const OptionPageRange& r = OptionPageItems[page];
  S.item = r.first + k;
  S.listTop = ListTop(page);
  S.cursorRow = S.targetRow = S.listTop + 20 * k;
}

bool OptionItemSkipped(s32 item) {
  const OptionItem* row = ItemRow(item);
  return row != nullptr && Passes(*row);
}

namespace {

// The cursor moves one row at a time (-1 up, +1 down) past the items passed
// over now, not past the page's first or last item.
void SkipOptionItems(s32 step) {
  const OptionPageRange& r = OptionPageItems[OptionsOpenPage];
  while (OptionItemSkipped(S.item) && (step < 0 ? S.item > r.first : S.item < r.last)) {
    S.item += step;
    S.targetRow += 20 * step;
  }
}

}  // namespace

void SkipOptionItemsUp() { SkipOptionItems(-1); }
void SkipOptionItemsDown() { SkipOptionItems(+1); }

bool ChangeOptionItem(s32 item, s32 step) {
  const OptionItem* row = ItemRow(item);
  if (row == nullptr) return false;
  if (row->adjust != nullptr) return row->adjust(step) != 0;
  if (row->lockedWhenPassed && Passes(*row)) return false;
  if (row->setting == nullptr) return false;
  s32* value = row->setting();
  const s32 next = *value + step;
  if (next < 0 || next > row->highest) {
    // A value from a damaged file comes back into the range silently.
    *value = *value < 0 ? 0 : (*value > row->highest ? row->highest : *value);
    return false;
  }
  *value = next;
  PlaySoundEffect(1, 0, 0, 0);
  if (row->changed != nullptr) row->changed();
  return true;
}

void ScanNewKey() {
  bool anyHeld = false;
  s32 pressed = -1;
  for (s32 code = 0; code < 256; ++code) {
    if (KeyState[code] == 0) continue;
    anyHeld = true;
    if (pressed < 0) pressed = code;
  }
  const bool fresh = !KeyHeldBefore;
  KeyHeldBefore = anyHeld;
  if (!fresh || pressed < 0) return;
  const s32 player = S.keyBindState - 1;
  if (player < 0 || player > 1 || S.keyBindCount < 0 || S.keyBindCount >= 10) return;
  if (FindKeyNameCell(pressed) < 0) return;
  for (s32 k = 0; k < S.keyBindCount; ++k) {
    if (KeyMap[10 * player + k] == pressed) return;
  }
  const s32 other = 1 - player;
  for (s32 k = 0; k < 10; ++k) {
    if (KeyMap[10 * other + k] == pressed) return;
  }
  KeyMap[10 * player + S.keyBindCount] = pressed;
  S.keyBindCount += 1;
  PlaySoundEffect(2, 0, 0, 0);
  NoteInput();
}

void ReadPadConfigButtons(PadType& type) {
  const s32 j = S.padConfig;
  if (j < 0 || j > 3) return;
  const DIJOYSTATE& state = JoyState[j];
  const s32 buttons = type.buttonCount < PadTypeButtons ? type.buttonCount : PadTypeButtons;
  if (PadReleaseWait) {
    for (s32 b = 0; b < buttons; ++b) {
      if (state.rgbButtons[b] != 0) return;
    }
    PadReleaseWait = false;
  }
  if (PadLastButton >= 0 && state.rgbButtons[PadLastButton] != 0) return;
  PadLastButton = -1;
  const s32 n = PadConfigButtons(type);
  if (S.padConfigCount >= n) return;
  for (s32 b = 0; b < buttons; ++b) {
    if (state.rgbButtons[b] == 0 || S.padConfigUsed[b] != 0) continue;
    S.padConfigUsed[b] = 1;
    S.padConfigMasks[b] = PadConfigMask(n, S.padConfigCount);
    S.padConfigCount += 1;
    PadLastButton = b;
    PlaySoundEffect(2, 0, 0, 0);
    NoteInput();
    return;
  }
}

s32 OptionsScreen() {
  EnterOptionsScreen();
  for (;;) {
    if (BeginPlainScreenFrame()) return MenuChoice;
    if (ScreenTrack != -1 && GetCDTrack() != ScreenTrack) {
      ScreenTrack = -1;
      StopCD();
    }
    LastInterlace = GameSettings.Interlace;
    const s32 viewSize = GameSettings.ViewSize;
    ReadMenuPads();
    // A CD test track playing keeps the screen awake.
    if (ScreenTrack != -1) NoteInput();
    const PadWord pad = MenuPad;

    if (FadeState == 0) {
      if (Binding()) {
        KeyBindingFrame();
      } else if (PadConfiguring()) {
        PadConfigFrame();
      } else {
        Navigate(pad);
      }
      if (GameSettings.Interlace == 1 && LastInterlace == 0) InterlaceClearCount = 2;
      if (GameSettings.ViewSize != viewSize) {
        SetViewportSize();
        StoreGameViewport();
        ResetView();
        if (GameSettings.ViewSize < viewSize) ScreenClearCount = 2;
      }
      if (FadeState == 0 && SecondsIdle() > IdleLimitSeconds) {
        RestoreBoundKeys();
        S.keyBindState = 0;
        S.padConfig = -1;
        Leave(1, 0);
      }
    }
    if (!Binding()) S.cursorRow = StepToward(S.cursorRow, S.targetRow, 4);
    if (FinishScreenFrame(DrawOptionsFrame, DrawOptionsFrame) == SCREEN_FAILED) return SCREEN_FAILED;
  }
}

}  // namespace tarvex
