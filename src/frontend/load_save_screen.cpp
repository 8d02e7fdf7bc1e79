// The load and save screen: an action row (save, load, reset) over a
// scrolling list of the ten save slots, each shown as a panel with the
// emeralds and characters its file holds. Saving over a used slot, loading
// a used slot and resetting ask first, with the choice on "no"; saving into
// an empty slot asks nothing and loading an empty slot does nothing. A
// performed action returns 1 and leaves the action and the slot in
// LoadSaveLast, so the next visit opens on that slot.
//
// A save that cannot be written plays the refusal sound and says so in the
// question's place, in the lobby's font (its picture is the screen's third
// page), until the player accepts: the player is never told a save
// happened that did not, and is told it did not.
#include "assets/level_state.h"
#include "d3d/rects_2d.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "base/lobby_font.h"
#include "base/save_block.h"
#include "frontend/save_slots.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "frontend/slot_screens.h"
#include "race/ghosts_demos.h"
#include "race/race_math.h"
#include "race/sound_dispatch.h"
#include "base/settings.h"
#include "softrender/rects_2d.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

constexpr s32 ActionSave = 0;
constexpr s32 ActionLoad = 1;
constexpr s32 ActionReset = 2;
// The action cursor's x by action, in 320-unit layout.
constexpr s32 ActionX[3] = {47, 125, 203};
// The list scrolls 48 units a slot.
constexpr s32 SlotScroll = 48;

constexpr s32 QuestionNone = 0;
constexpr s32 QuestionAsking = 1;
constexpr s32 QuestionConfirmed = 2;
constexpr s32 QuestionSaveFailed = 3;
constexpr s32 ChoiceYes = 0;
constexpr s32 ChoiceNo = 1;

s32& Action = WorkArea[0];
s32& ActionCursor = WorkArea[1];
s32& ActionTarget = WorkArea[2];
s32& SlotUnder = WorkArea[10];
s32& Scroll = WorkArea[11];
s32& ScrollTarget = WorkArea[12];
s32& Choice = WorkArea[20];
s32& Question = WorkArea[21];
s32& AcceptLatch = WorkArea[22];
s32& PanelDim = WorkArea[23];

// The list's window: panels show between these layout rows.
constexpr s32 WindowTop = 96;
constexpr s32 WindowBottom = 384;

// Panel colours on Direct3D: dimmed while a question is open.
constexpr u32 PanelLit = 0xFFE0E0E0;
constexpr u32 PanelDimmed = 0xFF808080;

// The seven emerald icons: x, row offset from the panel's top and texel u
// when collected.
struct EmeraldIcon {
  s32 x, dy, u;
};
constexpr EmeraldIcon EmeraldIcons[7] = {{240, 6, 143}, {96, 6, 86},   {192, 6, 124}, {120, 38, 162},
                                         {144, 6, 105}, {168, 38, 181}, {216, 38, 200}};
constexpr s32 EmptySocketU = 219;

// Byte offsets of the slot image's states.
constexpr std::size_t CharacterStateAt = 24;
constexpr std::size_t EmeraldStateAt = 64;

// The notice of a save that failed: two centred lines of the lobby font in
// the question's box, each glyph twice its texels wide and high.
constexpr const char* SaveFailedLines[2] = {"The save could not be written.", "Can the game folder be written?"};
constexpr s32 SaveFailedRows[2] = {212, 246};
constexpr s32 GlyphTexelRows = 10;

void DrawNoticeLine(s32 centreX, s32 y, const char* text) {
  const s32 page = BackTPage() + 2;
  s32 width = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    const u8 code = static_cast<u8>(*c);
    if (code < FontGlyphCount && FontGlyphs[code].code >= 0) width += 2 * FontGlyphs[code].width;
  }
  s32 x = centreX - width / 2;
  for (const char* c = text; *c != '\0'; ++c) {
    const u8 code = static_cast<u8>(*c);
    if (code >= FontGlyphCount || FontGlyphs[code].code < 0) continue;
    const FontGlyph& g = FontGlyphs[code];
    AddScreenRect(x, y, 2 * g.width, 2 * GlyphTexelRows, page, g.u, g.v, g.width, GlyphTexelRows, DepthBand[10],
                  1005.0f);
    x += 2 * g.width;
  }
}

bool IconShows(s32 top, s32 h) { return top + h >= WindowTop && top < WindowBottom; }

// One part of a panel, in either renderer: software flags, Direct3D colour.
void PanelRect(s32 x, s32 y, s32 w, s32 h, s32 u, s32 v, s32 tw, s32 th, s32 bucket, float depth,
               s32 flags, u32 colour) {
  const s32 page = BackTPage() + 1;
  if (!UsesSoftwareRenderer()) {
    D3D_AddRect2D(x, y, depth, w, h, page, u, v, tw, th, colour);
  } else {
    PXL_AddRect2D(x, y, bucket, w, h, page, u, v, tw, th, flags);
  }
}

void DrawSlotPanel(s32 slot, s32 y) {
  const bool d3d = !UsesSoftwareRenderer();
  const u8* copy = slot >= 0 && slot < SaveSlotCount ? SaveSlotCopy[slot] : nullptr;
  const s32 dim = PanelDim;
  const u32 colour = (dim & POLY_HALFBLEND) != 0 ? PanelDimmed : PanelLit;
  const s32 panelBucket = DepthBand[8];

  const s32 c = y + 36;
  if (c >= WindowTop && c <= WindowBottom) {
    PanelRect(88, y, 464, 72, 0, 220, 232, 36, panelBucket, 1010.0f, dim, colour);
  } else if (c > 32 && c < WindowTop) {
    PanelRect(88, c, 464, 36, 0, 238, 232, 18, panelBucket, 1010.0f, dim, colour);
  } else if (c > WindowBottom && c < 448) {
    PanelRect(88, y, 464, 36, 0, 220, 232, 18, panelBucket, 1010.0f, dim, colour);
  }

  const s32 iconBucket = DepthBand[8] - 1;
  for (s32 e = 0; e < 7; ++e) {
    const EmeraldIcon& icon = EmeraldIcons[e];
    const s32 top = y + icon.dy;
    if (!IconShows(top, 30)) continue;
    const bool have = SlotWord(copy, EmeraldStateAt + 4 * e) != 0;
    PanelRect(icon.x, top, 38, 30, have ? icon.u : EmptySocketU, 165, 19, 15, iconBucket, 1009.0f,
              have ? dim : POLY_HALFBLEND, colour);
  }
  for (s32 k = 0; k < 5; ++k) {
    const s32 top = y + 12;
    if (!IconShows(top, 48)) continue;
    const bool have = SlotWord(copy, CharacterStateAt + 4 * (4 + k)) == 2;
    PanelRect(284 + 52 * k, top, 48, 48, have ? 86 + 24 * k : 206, 141, 24, 24, iconBucket, 1009.0f,
              have ? dim : POLY_HALFBLEND, colour);
  }

  if (copy == nullptr && IconShows(y + 20, 32)) {
    if (d3d) {
      PanelRect(304, y + 20, 32, 32, 176, 0, 16, 16, 0, 1008.0f, 0, colour);
    } else {
      PanelRect(304, y + 20, 32, 32, 160, 0, 16, 16, DepthBand[8] - 2, 0.0f, POLY_ADDITIVE, colour);
    }
  }
}

// The action on the slot under the cursor, once confirmed. False when a
// save could not be written: the screen then stays.
bool PerformAction() {
  const s32 slot = SlotUnder;
  switch (Action) {
    case ActionSave:
      if (WriteSaveSlot(slot) == 0) return false;
      break;
    case ActionLoad:
      LoadSaveSlot(slot);
      LoadGhostRecords();
      break;
    default:
      InitRecordDefaults();
      LoadGhostRecords();
      break;
  }
  return true;
}

void MoveCursors(PadWord pad) {
  const bool left = (pad & PAD_LEFT) != 0, right = (pad & PAD_RIGHT) != 0;
  const bool up = (pad & PAD_UP) != 0, down = (pad & PAD_DOWN) != 0;
  bool moved = false;
  if (Question == QuestionSaveFailed) return;
  if (Question == QuestionNone) {
    if (ActionTarget == ActionCursor) {
      if (left && !right && Action > ActionSave) {
        Action -= 1;
        moved = true;
      } else if (right && !left && Action < ActionReset) {
        Action += 1;
        moved = true;
      }
      ActionTarget = ActionX[Action];
    }
    if (ScrollTarget == Scroll) {
      if (up && !down && SlotUnder > 0) {
        SlotUnder -= 1;
        moved = true;
      } else if (down && !up && SlotUnder < SaveSlotCount - 1) {
        SlotUnder += 1;
        moved = true;
      }
      ScrollTarget = SlotScroll * SlotUnder;
    }
  } else {
    if (left && !right && Choice == ChoiceNo) {
      Choice = ChoiceYes;
      moved = true;
    }
    if (right && !left && Choice == ChoiceYes) {
      Choice = ChoiceNo;
      moved = true;
    }
  }
  if (moved) {
    PlaySoundEffect(1, 0, 0, 0);
    RestartScreenIdle();
  }
}

void Accept(PadWord pad) {
  if ((pad & (PAD_A | PAD_C)) == 0) {
    AcceptLatch = 0;
    return;
  }
  if (AcceptLatch != 0) return;
  if (Question == QuestionSaveFailed) {
    // The notice is read: back to the slots.
    Question = QuestionNone;
  } else if (Question != QuestionNone) {
    if (Choice == ChoiceNo) {
      Question = QuestionNone;
      PlaySoundEffect(0, 0, 0, 0);
    } else {
      Question = QuestionConfirmed;
    }
  } else if (ActionTarget == ActionCursor && ScrollTarget == Scroll) {
    const bool empty = SaveSlotCopy[SlotUnder] == nullptr;
    if (Action == ActionSave && empty) {
      Question = QuestionConfirmed;
    } else if (!(Action == ActionLoad && empty)) {
      PlaySoundEffect(26, 0, 0, 0);
      Question = QuestionAsking;
      Choice = ChoiceNo;
    }
  }
  AcceptLatch = 1;
}

}  // namespace

void PXL_DrawSlotPanel(s32 slot, s32 y) {
  if (UsesSoftwareRenderer()) DrawSlotPanel(slot, y);
}

void D3D_DrawSlotPanel(s32 slot, s32 y) {
  if (!UsesSoftwareRenderer()) DrawSlotPanel(slot, y);
}

void DrawLoadSaveFrame() {
  const s32 page = BackTPage() + 1;
  DrawScreenTitle();
  AddScreenRect(0, 384, 1284, 66, page, 255, 0, 1, 33, DepthBand[9] + 1, 1007.5f);
  for (s32 j = 0; j < 3; ++j) {
    AddScreenRect(94 + 156 * j, 398, 140, 40, page, 70 * j, 96, 70, 20, DepthBand[9], 1007.0f);
  }
  AddScreenRect(2 * ActionCursor - 2, 396, 144, 44, page, 180, 67, 72, 22, DepthBand[9] - 1, 1006.0f);
  AddScreenRect(82, 200, 476, 80, page, 0, 180, 238, 40, DepthBand[9] - 3, 1006.0f);
  if (Question == QuestionSaveFailed) {
    for (s32 line = 0; line < 2; ++line) DrawNoticeLine(320, SaveFailedRows[line], SaveFailedLines[line]);
  }
  if (Question == QuestionAsking) {
    if (Action == ActionSave) {
      AddScreenRect(140, 190, 360, 50, page, 76, 116, 180, 25, DepthBand[10], 1005.0f);
    } else {
      AddScreenRect(140, 190, 360, 50, page, 0, 72, 180, 24, DepthBand[10], 1005.0f);
    }
    AddScreenRect(176, 250, 140, 40, page, 160, 27, 70, 20, DepthBand[10], 1005.0f);
    AddScreenRect(324, 250, 140, 40, page, 160, 47, 70, 20, DepthBand[10], 1005.0f);
    AddScreenRect(Choice == ChoiceYes ? 174 : 322, 248, 144, 44, page, 180, 67, 72, 22,
                  DepthBand[10] - 1, 1004.0f);
  }
  for (s32 j = 0; j < SaveSlotCount; ++j) {
    // The notice takes the place of the slot it could not save into.
    if (Question == QuestionSaveFailed && j == SlotUnder) continue;
    const s32 y = 204 + 96 * j - 2 * Scroll;
    if (!UsesSoftwareRenderer()) {
      D3D_DrawSlotPanel(j, y);
    } else {
      PXL_DrawSlotPanel(j, y);
    }
  }
}

void ReadSaveSlots() {
  EnterScreen("LoadSaveScreen", 128, 64, 255, "bin\\option\\load00.raw", "bin\\option\\net00.raw");
  // The cursor starts on load, on the last slot used.
  LoadSaveLast = (LoadSaveLast & ~0xFFFF) | ActionLoad;
  Action = ActionLoad;
  ActionCursor = ActionTarget = ActionX[ActionLoad];
  SlotUnder = LoadSaveLast >> 16;
  if (SlotUnder < 0 || SlotUnder >= SaveSlotCount) SlotUnder = 0;
  Scroll = ScrollTarget = SlotScroll * SlotUnder;
  MenuChoice = 0;
  Question = QuestionNone;
  // An accept still held from the options screen waits for its release.
  AcceptLatch = 1;
  PanelDim = 0;
  ReadSaveSlotFiles();
  HotKeyHeld = 1;
  RestartScreenIdle();
}

s32 LoadSaveScreen() {
  ReadSaveSlots();
  for (;;) {
    if (BeginScreenFrame()) {
      FreeSaveSlots();
      return MenuChoice;
    }
    ReadMenuPads();
    const PadWord pad = MenuPad;
    if (FadeState == 0) {
      MoveCursors(pad);
      Accept(pad);
      if (Question == QuestionConfirmed) {
        if (PerformAction()) {
          PlaySoundEffect(2, 0, 0, 0);
          MenuChoice = 1;
          FadeState = 2;
          LoadSaveLast = Action | SlotUnder << 16;
        } else {
          PlaySoundEffect(0, 0, 0, 0);
          Question = QuestionSaveFailed;
        }
      } else {
        // Back leaves also while a question is open, without the action.
        if ((pad & PAD_B) != 0) EndScreen(SCREEN_BACK, 0);
        if (ScreenIdleSeconds() > 30) EndScreen(SCREEN_TIMEOUT, 0);
      }
    }
    ActionCursor = StepToward(ActionCursor, ActionTarget, 4);
    Scroll = StepToward(Scroll, ScrollTarget, 5);
    PanelDim = Question != QuestionNone ? POLY_HALFBLEND : 0;
    if (FinishScreenFrame(DrawLoadSaveFrame, DrawLoadSaveFrame) == SCREEN_FAILED) {
      FreeSaveSlots();
      return SCREEN_FAILED;
    }
  }
}

}  // namespace tarvex
