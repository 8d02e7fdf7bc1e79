// The character choice: every local player moves a cursor of its own over
// nine portrait slots and confirms a character; slot 0 holds character 0 or,
// once it is selectable, its alternative form 9 behind an up/down toggle.
// The chosen characters stand on the screen as animated display models.
// When every player is ready the computer racers are filled in and the
// screen returns 1.
#include "assets/level_state.h"
#include "race/racers/racer_light.h"
#include "d3d/racer_models.h"
#include "devices/input.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "frontend/select_frames.h"
#include "frontend/showcase_racer.h"
#include "platform/dinput.h"
#include "race/effects/racer_effects.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/sound_dispatch.h"
#include "softrender/racer_pass.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

constexpr s32 SlotCount = 9;
// The slots' places in the cursor position table (320-unit).
constexpr s32 SlotX[SlotCount] = {10, 44, 78, 112, 146, 180, 214, 248, 282};
// The portraits of slots 1 to 8 on the picture page (slot 0's v follows the
// toggle).
constexpr s32 PortraitU[SlotCount] = {172, 172, 172, 172, 200, 200, 200, 200, 200};
constexpr s32 PortraitV[SlotCount] = {0, 80, 120, 160, 0, 40, 80, 120, 160};
// The display models' height by character.
constexpr s32 ModelHeight[10] = {0, 0, 0, 0, -55, -15, -8, -15, 0, -10};
// Camera-space x (times 3) of each display model, by the number of players.
constexpr s32 ModelX[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-220, 220, 0, 0}, {-370, 0, 370, 0},
                              {-450, -150, 150, 450}};
// The computer racers beside a player 0 on a character of 5 or more.
constexpr s32 ComputerOrder[10] = {9, 7, 5, 6, 8, 0, 2, 1, 4, 3};

// The toggle of slot 0: its position 0 (character 0) to 40 (character 9).
constexpr s32 ToggleFull = 40;
s32& TogglePos = WorkArea[2];
s32& ToggleTarget = WorkArea[3];

// Player p's words.
s32& Slot(int p) { return WorkArea[10 + 10 * p]; }
s32& CursorX(int p) { return WorkArea[11 + 10 * p]; }
s32& CursorTarget(int p) { return WorkArea[12 + 10 * p]; }
s32& CursorDrawn(int p) { return WorkArea[13 + 10 * p]; }

bool Selectable(s32 character) {
  return character >= 0 && character < SaveCharacterCount && SaveBlock.characterState[character] == 2;
}

// A change of the player's character: the standing pose again.
void ShowStanding(Racer& r) {
  r.animPrev = r.animId;
  r.animId = AnimStand;
}

// The player words of this screen: as a live race reads them after its
// countdown, never masked or recorded.
void ReadCharacterPads() {
  GetPads();
  for (PadWord& pad : PlayerPad) pad = 0;
  if (PlayerCount == 1) {
    PadWord all = 0;
    for (PadWord pad : Pads) all |= pad;
    PlayerPad[0] = MirrorPadWord(all);
  } else {
    for (int p = 0; p < 4; ++p) {
      PlayerPad[p] = MirrorPadWord(Players[p].pad != nullptr ? *Players[p].pad : 0);
    }
  }
  MenuPad = PlayerPad[0] | PlayerPad[1] | PlayerPad[2] | PlayerPad[3];
  if (KeyState[DIK_ESCAPE] != 0) MenuPad |= PAD_B;
}

// Racers 1 to 4 beside player 0's character c0.
void FillComputerRacers() {
  const s32 c0 = Players[0].type;
  s32 next = 1;
  if (c0 < 5) {
    for (s32 c = 0; c < 5 && next <= 4; ++c) {
      if (c != c0) Players[next++].type = static_cast<s16>(c);
    }
    return;
  }
  bool gave9 = false;
  for (s32 c : ComputerOrder) {
    if (next > 4) break;
    if (c == c0 || (c > 4 && !Selectable(c))) continue;
    if (c == 0 && (c0 == 9 || (SubMode == SUB_TAG && gave9))) continue;
    if (c == 9) gave9 = true;
    Players[next++].type = static_cast<s16>(c);
  }
}

// Confirms player p's character when its pad asks for it.
void TryConfirm(int p) {
  if ((PlayerPad[p] & (PAD_A | PAD_C)) == 0 || CharacterReady(p) != 0 || CursorX(p) != CursorTarget(p)) {
    return;
  }
  if (Slot(p) == 0 && TogglePos != 0 && TogglePos != ToggleTarget) return;
  Racer& r = Players[p];
  for (int q = 0; q < PlayerCount && q < 4; ++q) {
    if (q != p && CharacterReady(q) == 1 && Players[q].type == r.type && (PlayerPad[p] & PAD_X) == 0) return;
  }
  CharacterReady(p) = 1;
  r.animPrev = r.animId;
  r.animId = AnimWin;
  PlaySoundEffect(2, 0, 0, 0);
}

// Player p's toggle and moves, once its cursor has arrived.
void MovePlayer(int p) {
  if (CursorX(p) != CursorTarget(p)) return;
  const PadWord pad = PlayerPad[p];
  const bool up = (pad & PAD_UP) != 0, down = (pad & PAD_DOWN) != 0;
  const bool left = (pad & PAD_LEFT) != 0, right = (pad & PAD_RIGHT) != 0;
  Racer& r = Players[p];
  s32& slot = Slot(p);

  if (Selectable(9) && TogglePos == ToggleTarget && slot == 0) {
    s32 character = -1;
    if (up && !down && TogglePos == WorkArea[4]) {
      ToggleTarget = 0;
      character = 0;
    } else if (down && !up && TogglePos == 0) {
      ToggleTarget = ToggleFull;
      character = 9;
    }
    if (character >= 0) {
      CharacterReady(p) = 0;
      r.type = static_cast<s16>(character);
      ShowStanding(r);
      RestartScreenIdle();
    }
  }

  s32 moved = slot;
  if (left && !right && slot > 0) {
    for (s32 k = slot - 1; k >= 0; --k) {
      if (Selectable(k)) {
        moved = k;
        break;
      }
    }
  } else if (right && !left && slot < SlotCount - 1) {
    for (s32 k = slot + 1; k < SlotCount; ++k) {
      if (Selectable(k)) {
        moved = k;
        break;
      }
    }
  }
  if (moved != slot) {
    slot = moved;
    r.type = static_cast<s16>(slot == 0 && TogglePos > 20 ? 9 : slot);
    CharacterReady(p) = 0;
    ShowStanding(r);
    PlaySoundEffect(1, 0, 0, 0);
    RestartScreenIdle();
  }
  CursorTarget(p) = SlotX[slot];
}


}  // namespace

void DrawCharacterSelectFrame() {
  const bool d3d = !UsesSoftwareRenderer();
  const s32 page = BackTPage() + 1;
  for (int p = 0; p < PlayerCount && p < 4; ++p) {
    Racer& r = Players[p];
    r.heading = WorkArea[0];
    ApplyCharacterGouraud(&r);
    const s32 x = ModelX[PlayerCount][p] / 3;
    const s32 y = r.type >= 0 && r.type < 10 ? ModelHeight[r.type] : 0;
    const s32 z = 224 + 32 * PlayerCount;
    if (d3d) {
      D3D_DrawRacerAt(x, y, z, 3840, WorkArea[0], 0, &r);
    } else {
      PXL_DrawRacerAt(x, y, z, 3840, WorkArea[0], 0, &r, 64 * p);
    }
  }

  AddScreenRect(2 * SlotX[0], 360, 56, 80, page, PortraitU[0], TogglePos, 28, 40, DepthBand[8], 200.0f);
  for (s32 k = 1; k < SlotCount; ++k) {
    const s32 state = SaveBlock.characterState[k];
    // Slots 5 to 8 have a silhouette for a locked character; a locked
    // character of another slot (only a save file can make one) shows its
    // portrait.
    if (state == 0 && k >= 5) {
      AddScreenRect(2 * SlotX[k], 360, 56, 80, page, 228, 40 * k - 200, 28, 40, DepthBand[8], 200.0f);
    } else {
      AddScreenRect(2 * SlotX[k], 360, 56, 80, page, PortraitU[k], PortraitV[k], 28, 40, DepthBand[8],
                    200.0f);
    }
    if (state != 2) {
      if (d3d) {
        AddScreenRect(2 * SlotX[k], 360, 56, 80, page, 228, 200, 28, 40, 0, 190.0f);
      } else {
        AddScreenRect(2 * SlotX[k], 360, 56, 80, page, k == 4 ? 200 : 228, k == 4 ? 200 : 160, 28, 40,
                      DepthBand[8] - 1, 0.0f, POLY_ADDITIVE);
      }
    }
  }
  DrawScreenTitle();
  for (int p = 3; p >= 0; --p) {
    if (p >= PlayerCount) continue;
    // A ready player's cursor blinks.
    if (CharacterReady(p) != 0 && (AnimFrame & 2) == 0) continue;
    AddScreenRect(2 * (CursorDrawn(p) - 3), 328, 68, 144, page, 34 * p, 64, 34, 72,
                  DepthBand[8] - 5 + p, 180.0f);
  }
}

s32 CharacterSelectScreen() {
  ScreenTrack = 5;
  RestJetFlames();
  CharacterReady(0) = 0;
  for (int p = 1; p < 4; ++p) CharacterReady(p) = 1;
  for (int p = 0; p < PlayerCount && p < 4; ++p) CharacterReady(p) = 0;

  EnterScreen("CharacterSelectScreen", 0, 0, 255, "bin\\option\\schar00.raw");
  LogScreenTextureTypes();
  for (int i = 0; i < 5; ++i) Players[i].type = static_cast<s16>(i);
  WorkArea[0] = 0;
  if (CharacterToggleKept != 0 && SaveBlock.characterState[9] == 0) CharacterToggleKept = 0;
  for (int p = 0; p < PlayerCount && p < 4; ++p) {
    // A single player coming back keeps the last character.
    if (!Selectable(ChosenCharacter[p]) || SelectPlayerCount != PlayerCount || PlayerCount > 1) {
      CharacterSelectSlot(p) = p;
      ChosenCharacter[p] = p;
    }
    if (ChosenCharacter[p] == 0 && CharacterToggleKept != 0) ChosenCharacter[p] = 9;
  }
  TogglePos = ToggleTarget = CharacterToggleKept;
  WorkArea[4] = ToggleFull;
  for (int p = 0; p < 4; ++p) {
    Slot(p) = CharacterSelectSlot(p);
    CursorX(p) = CursorTarget(p) = CursorDrawn(p) = SlotX[Slot(p)];
  }
  for (int p = 0; p < PlayerCount && p < 4; ++p) {
    Racer& r = Players[p];
    r.animId = AnimStand;
    r.type = r.modelIndex = static_cast<s16>(ChosenCharacter[p]);
    RestartShowcaseAnimation(r);
  }
  RestartScreenIdle();
  SelectPlayerCount = PlayerCount;

  s32 shownType[4] = {};
  for (;;) {
    if (BeginScreenFrame()) return MenuChoice;
    for (int p = 0; p < 4; ++p) shownType[p] = Players[p].type;
    ReadCharacterPads();

    if (FadeState == 0) {
      for (int p = 0; p < 4; ++p) TryConfirm(p);
      if (CharacterReady(0) == 1 && CharacterReady(1) == 1 && CharacterReady(2) == 1 && CharacterReady(3) == 1) {
        if (GameMode != MODE_MULTIPLAYER) FillComputerRacers();
        for (int p = 0; p < 4; ++p) {
          CharacterSelectSlot(p) = Slot(p);
          ChosenCharacter[p] = Players[p].type;
        }
        MenuChoice = 1;
        FadeState = 2;
        CharacterToggleKept = TogglePos;
      }
      if ((MenuPad & PAD_B) != 0) EndScreen(SCREEN_BACK, 0);
      if (ScreenIdleSeconds() > 30) EndScreen(SCREEN_TIMEOUT, 0);
      if (FadeState == 0) {
        for (int p = 0; p < 4; ++p) MovePlayer(p);
      }
    }

    for (int p = 0; p < 4; ++p) {
      CursorX(p) = StepToward(CursorX(p), CursorTarget(p), 3);
      CursorDrawn(p) = CursorX(p);
    }
    TogglePos = StepToward(TogglePos, ToggleTarget, 2);
    WorkArea[0] = (WorkArea[0] + 32) & 4095;
    UpdateBlinkTimers(Players, RacerCount);

    for (int p = 0; p < PlayerCount && p < 4; ++p) {
      Racer& r = Players[p];
      if (r.type != shownType[p] || r.animId != r.animPrev) {
        r.modelIndex = r.type;
        RestartShowcaseAnimation(r);
      }
      StepShowcaseAnimation(r);
    }

    if (FinishScreenFrame(DrawCharacterSelectFrame, DrawCharacterSelectFrame) == SCREEN_FAILED) {
      return SCREEN_FAILED;
    }
  }
}

}  // namespace tarvex
