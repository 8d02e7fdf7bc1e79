// The options screen: pages of items that edit the game settings, the
// sound and CD tests, the rebinding of the two keyboard players' keys, the
// configuration of a game pad's buttons and the software renderer's display
// mode. Settings change at once; the shell saves them after the screen, the
// keys are saved when a rebinding completes.
#include "frontend/options_screen.h"

#include "assets/level_start.h"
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
#include "frontend/menu_vars.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "raster/polygon_functions.h"
#include "shell/settings.h"
#include "shell/tables.h"
#include "softrender/presentation.h"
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
struct OptionItem {
  OptionLabel label;
  OptionValue value;
};

// The main and controls pages' labels are narrow, the others' wide.
constexpr OptionLabel Narrow(s32 page, s32 u, s32 v) { return {page, u, v, 64}; }
constexpr OptionLabel Wide(s32 page, s32 u, s32 v) { return {page, u, v, 136}; }
constexpr OptionValue Cells(s32 page, s32 u, s32 v) { return {ValueKind::Cell, page, u, v}; }
constexpr OptionValue kNoValue = {ValueKind::None, 0, 0, 0};
constexpr OptionValue kNumber = {ValueKind::Number, 0, 0, 0};
constexpr OptionValue kOnOff = Cells(1, 192, 224);
// The main page's item k, its labels one above the other.
constexpr OptionItem MainItem(s32 k) { return {Narrow(1, 0, 64 + 16 * k), kNoValue}; }
// Back to the main page from the game, sound and graphics pages.
constexpr OptionItem kBackItem = {Wide(1, 128, 176), kNoValue};

constexpr OptionItem OptionItems[OptionItemCount] = {
    // The main page: best times, load and save, graphics, sound, controls,
    // game, quit, back.
    MainItem(0), MainItem(1), MainItem(2), MainItem(3), MainItem(4), MainItem(5), MainItem(6), MainItem(7),
    // The game page: difficulty, ghost, weather, catch-up, track sparkles,
    // mini map, split direction, back.
    {Wide(1, 128, 64), Cells(2, 0, 0)}, {Wide(1, 128, 80), kOnOff}, {Wide(1, 128, 96), Cells(1, 192, 0)},
    {Wide(1, 128, 112), kOnOff}, {Wide(1, 128, 128), kOnOff}, {Wide(1, 128, 144), kOnOff},
    {Wide(1, 128, 160), Cells(1, 192, 192)}, kBackItem,
    // Belongs to no page.
    {{0, 0, 0, 0}, kNoValue},
    // The sound page: sound test, CD test, vocals, effects volume, CD
    // music, back.
    {Wide(2, 128, 16), kNumber}, {Wide(2, 128, 32), kNumber}, {Wide(2, 128, 48), kOnOff},
    {Wide(2, 128, 64), {ValueKind::Volume, 0, 0, 0}}, {Wide(2, 128, 80), kOnOff}, kBackItem,
    // The graphics page: resolution, colour depth, interlace, draw distance,
    // view size, gouraud, translucency, back.
    {Wide(2, 128, 96), {ValueKind::Resolution, 0, 0, 0}}, {Wide(2, 128, 240), Cells(2, 0, 208)},
    {Wide(2, 128, 112), kOnOff}, {Wide(2, 128, 128), Cells(2, 0, 48)}, {Wide(2, 128, 144), Cells(2, 0, 128)},
    {Wide(2, 128, 160), kOnOff}, {Wide(1, 0, 208), kOnOff}, kBackItem,
    // The quit question.
    {Wide(1, 0, 192), Cells(1, 128, 192)},
    // The controls page: the key display, the two keyboard players, the
    // game pad, back.
    {Narrow(2, 128, 176), kNoValue}, {Narrow(2, 128, 192), kNoValue}, {Narrow(2, 128, 208), kNoValue},
    {Narrow(2, 128, 224), kNoValue}, MainItem(7),
};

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
bool D3D() { return RenderMode == RENDER_D3D; }
s32& OpenPage() { return MenuVars[34]; }

s32 NowSecond() { return static_cast<s32>(FrameStartTime / 1000); }
void NoteInput() { LastInputSecond = NowSecond(); }
s32 SecondsIdle() {
  const s32 d = NowSecond() - LastInputSecond;
  return d < 0 ? -d : d;
}

// The item's value word and range; null for an item without a value.
s32* ItemValue(s32 item, s32& lo, s32& hi) {
  lo = 0;
  hi = 1;
  GameSettingsBlock& g = GameSettings;
  switch (item) {
    case 8: hi = 2; return &g.Difficulty;
    case 9: return &g.Ghost;
    case 10: hi = 3; return &g.WeatherSetting;
    case 11: return &g.CatchUp;
    case 12: return &g.TrackSparkles;
    case 13: return &g.MiniMap;
    case 14: return &g.SplitVertical;
    case 17: hi = SoundTestCount - 1; return &S.soundTest;
    case 18: hi = 19; return &S.cdTest;
    case 19: return &g.Vocals;
    case 20: hi = 8; return &g.SFXVolume;
    case 21: return &g.CDMusic;
    case 25: return &g.Interlace;
    case 26: hi = 4; return &g.DrawDistanceStep;
    case 27: hi = 4; return &g.ViewSize;
    case 28: return &g.Gouraud;
    case 29: return &g.Translucency;
    case 31: return &S.quitAnswer;
    default: return nullptr;
  }
}

// The value an item shows (the renderer's fixed values under Direct3D).
s32 ShownValue(s32 item) {
  if (D3D()) {
    if (item == 25) return 0;
    if (item == 28 || item == 29) return 1;
  }
  if (item == 24) return SBPP == 8 ? 0 : 1;
  s32 lo = 0, hi = 0;
  const s32* value = ItemValue(item, lo, hi);
  if (value == nullptr) return 0;
  return *value < lo ? lo : (*value > hi ? hi : *value);
}

bool SoftwareAbove240() { return RenderMode == RENDER_SOFT && SHEIGHT > 240; }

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
  if (D3D()) {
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
  const bool d3d = D3D();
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
  const s32 page = OpenPage();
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
  OpenPage() = OptionPageBinding;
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
  switch (item) {
    case 0: Leave(SCREEN_BESTTIMES, 2); break;
    case 1: Leave(SCREEN_LOADSAVE, 2); break;
    case 2: PlaySoundEffect(2, 0, 0, 0); OpenOptionPage(3, 0); break;
    case 3: PlaySoundEffect(2, 0, 0, 0); OpenOptionPage(2, 0); break;
    case 4: PlaySoundEffect(2, 0, 0, 0); OpenOptionPage(6, 0); break;
    case 5: PlaySoundEffect(2, 0, 0, 0); OpenOptionPage(1, 0); break;
    case 6:
      S.quitAnswer = 0;
      PlaySoundEffect(2, 0, 0, 0);
      OpenOptionPage(5, 0);
      break;
    case 7: Leave(1, 0); break;
    case 15: PlaySoundEffect(0, 0, 0, 0); OpenOptionPage(0, 5); break;
    case 17:
      if (S.soundTest == SoundTestCount - 1) LoadReplayJingle();
      PlaySoundEffect(SoundTestIds[S.soundTest], 0, 0, 0);
      break;
    case 18:
      MenuVars[33] = S.cdTest + 2;
      PlayCD(S.cdTest + 2);
      break;
    case 22: PlaySoundEffect(0, 0, 0, 0); OpenOptionPage(0, 3); break;
    case 30: PlaySoundEffect(0, 0, 0, 0); OpenOptionPage(0, 2); break;
    case 31:
      if (S.quitAnswer == 1) {
        StopCD();
        PlaySoundEffect(14, 0, 0, 0);
        FadeStep = 3;
        FadeState = 2;
        MenuChoice = SCREEN_QUIT;
        SaveGameState();
      } else {
        PlaySoundEffect(0, 0, 0, 0);
        OpenOptionPage(0, 6);
      }
      break;
    case 32: StartKeyBinding(-1); break;
    case 33: StartKeyBinding(0); break;
    case 34: StartKeyBinding(1); break;
    case 35: StartPadConfig(); break;
    case 36: PlaySoundEffect(0, 0, 0, 0); OpenOptionPage(0, 4); break;
    default: break;
  }
}

// The item the back button returns to on page 0, by page.
constexpr s32 BackItem[OptionPageCount] = {0, 5, 3, 2, 0, 6, 4};

void Navigate(PadWord pad) {
  const OptionPageRange& r = OptionPageItems[OpenPage() >= 0 && OpenPage() < OptionPageCount ? OpenPage() : 0];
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
      const s32 page = OpenPage();
      if (page == 0) {
        Leave(1, 0);
      } else if (page > 0 && page < OptionPageCount && page != 4) {
        PlaySoundEffect(0, 0, 0, 0);
        OpenOptionPage(0, BackItem[page]);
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
  if (RenderMode == RENDER_SOFT) LoadTPageRAW(BackTPage() + 3, "bin\\option\\ctrl00.raw");
  S.keyBindState = 0;
  S.padConfig = -1;
  OpenOptionPage(0, 0);
  MenuChoice = 1;
  HotKeyReady = 1;
  StopCD();
  MenuVars[33] = -1;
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
  OpenPage() = page;
  StepLatch = true;
  ConfirmLatch = true;
  BackLatch = true;
  const OptionPageRange& r = OptionPageItems[page];
  S.item = r.first + k;
  S.listTop = ListTop(page);
  S.cursorRow = S.targetRow = S.listTop + 20 * k;
}

bool OptionItemSkipped(s32 item) {
  switch (item) {
    case 17:
    case 20: return lpDS == nullptr;
    case 24:
    case 28:
    case 29: return D3D();
    case 25: return !SoftwareAbove240();
    case 35: return JoystickCount == 0;
    default: return false;
  }
}

void SkipOptionItemsUp() {
  const OptionPageRange& r = OptionPageItems[OpenPage()];
  while (OptionItemSkipped(S.item) && S.item > r.first) {
    S.item -= 1;
    S.targetRow -= 20;
  }
}

void SkipOptionItemsDown() {
  const OptionPageRange& r = OptionPageItems[OpenPage()];
  while (OptionItemSkipped(S.item) && S.item < r.last) {
    S.item += 1;
    S.targetRow += 20;
  }
}

bool ChangeOptionItem(s32 item, s32 step) {
  if (item == 23) return AdjustResolution(step) != 0;
  if (item == 24) return AdjustColourDepth(step) != 0;
  if (item == 25 && !SoftwareAbove240()) return false;
  if ((item == 28 || item == 29) && D3D()) return false;
  s32 lo = 0, hi = 0;
  s32* value = ItemValue(item, lo, hi);
  if (value == nullptr) return false;
  const s32 next = *value + step;
  if (next < lo || next > hi) {
    // A value from a damaged file comes back into the range silently.
    *value = *value < lo ? lo : (*value > hi ? hi : *value);
    return false;
  }
  *value = next;
  PlaySoundEffect(1, 0, 0, 0);
  if (item == 20) SetSFXVolume();
  if (item == 21) StopCDIfMusicOff();
  if (item == 29) ResetPolygonFunctionPointers();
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
    if (MenuVars[33] != -1 && GetCDTrack() != MenuVars[33]) {
      MenuVars[33] = -1;
      StopCD();
    }
    MenuVars[10] = GameSettings.Interlace;
    const s32 viewSize = GameSettings.ViewSize;
    ReadMenuPads();
    // A CD test track playing keeps the screen awake.
    if (MenuVars[33] != -1) NoteInput();
    const PadWord pad = MenuPad;

    if (FadeState == 0) {
      if (Binding()) {
        KeyBindingFrame();
      } else if (PadConfiguring()) {
        PadConfigFrame();
      } else {
        Navigate(pad);
      }
      if (GameSettings.Interlace == 1 && MenuVars[10] == 0) MenuVars[11] = 2;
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
