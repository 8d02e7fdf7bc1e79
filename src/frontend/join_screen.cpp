// The multiplayer join screen: for twelve seconds every game pad and both
// keyboard players may join by pressing A or C; each joined player's name
// and device labels appear, a countdown ticks once a second, and the screen
// returns the number that joined (the shell treats fewer than two as back).
// There is no idle time-out.
#include "assets/texture_pages.h"
#include "devices/pad_readers.h"
#include "frontend/join_pads.h"
#include "frontend/menu_vars.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "platform/timer.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "base/loop_state.h"
#include "base/settings.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

// The seconds the players have to join.
constexpr s32 JoinSeconds = 12;

struct LabelPlace {
  s32 x, y;  // 320 x 240 units
};

// Where the labels of the joined players stand, by how many have joined.
void LabelPlaces(s32 joined, LabelPlace (&at)[4]) {
  static constexpr LabelPlace One[1] = {{160, 120}};
  static constexpr LabelPlace SideBySide[2] = {{100, 120}, {220, 120}};
  static constexpr LabelPlace Stacked[2] = {{160, 84}, {160, 156}};
  static constexpr LabelPlace Grid[4] = {{100, 84}, {220, 84}, {100, 156}, {220, 156}};
  const LabelPlace* table = joined == 1 ? One
                            : joined == 2 ? (GameSettings.SplitVertical == 1 ? SideBySide : Stacked)
                                          : Grid;
  for (s32 i = 0; i < joined && i < 4; ++i) at[i] = table[i];
}

void DrawJoinScreen() {
  const s32 page = BackTPage() + 1;
  DrawScreenTitle();
  const s32 joined = WorkArea[0];
  LabelPlace at[4] = {};
  LabelPlaces(joined, at);
  for (s32 i = 0; i < joined && i < 4; ++i) {
    AddScreenRect(2 * (at[i].x - 64), 2 * (at[i].y - 20), 256, 36, page, 0, 136 + 18 * i, 128, 18,
                  0, 500.0f);
    DrawPadLabel(2 * (at[i].x - 64), 2 * (at[i].y + 1), WorkArea[20 + i]);
  }
  // 10 during the first two seconds, 0 at the end.
  s32 n = 11 - WorkArea[10];
  n = n < 0 ? 0 : n > 10 ? 10 : n;
  const s32 icons = TPageRole[TPSLOT_ICONS];
  AddScreenRect(288, 384, 32, 64, icons, 86 + 8 * (n / 10), 136, 8, 16, 0, 500.0f);
  AddScreenRect(320, 384, 32, 64, icons, 86 + 8 * (n % 10), 136, 8, 16, 0, 500.0f);
}

}  // namespace

void DrawPadLabel(s32 x, s32 y, s32 code) {
  s32 v = 0;
  if (code == 0 || code == 1) {
    v = 64 + 18 * code;
  } else if (code >= 0x10000 && code <= 0x10003) {
    v = 100 + 18 * (code - 0x10000);
  } else {
    return;
  }
  AddScreenRect(x, y, 256, 36, BackTPage() + 1, 128, v, 128, 18, 0, 500.0f);
}

s32 MultiPlayerScreen() {
  EnterScreen("MultiPlayerScreen", 255, 127, 63, "bin\\option\\mp00.raw");
  ScreenTrack = 5;
  WorkArea[0] = 0;
  WorkArea[10] = 0;
  MenuChoice = 1;
  for (int p = 0; p < 4; ++p) Players[p].pad = nullptr;
  const s32 startSecond = static_cast<s32>(timeGetTime() / 1000);
  s32 lastSecond = startSecond;

  for (;;) {
    const s32 fadeBefore = FadeState;
    if (BeginScreenFrame()) return MenuChoice;
    // The countdown, from the frame's start: one tick a second while the
    // screen takes input.
    const s32 second = static_cast<s32>(FrameStartTime / 1000);
    const s32 elapsed = second > startSecond ? second - startSecond : startSecond - second;
    WorkArea[10] = elapsed < JoinSeconds ? elapsed : JoinSeconds;
    if (WorkArea[10] < JoinSeconds && fadeBefore == 0 && second != lastSecond) {
      PlaySoundEffect(1, 0, 0, 0);
    }
    lastSecond = second;

    // Joining goes on during both fades; it reads the pads for the screen.
    WorkArea[0] = JoinPlayerPad(WorkArea[0]);
    if (FadeState == 0) {
      if (WorkArea[10] == JoinSeconds) EndScreen(WorkArea[0], WorkArea[0] >= 2 ? 2 : 0);
      if ((MenuPad & PAD_B) != 0) EndScreen(SCREEN_BACK, 0);
    }
    if (FinishScreenFrame(DrawJoinScreen, DrawJoinScreen) == SCREEN_FAILED) return SCREEN_FAILED;
  }
}

}  // namespace tarvex
