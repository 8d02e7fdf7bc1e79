// The three item menus: the game mode, the time-attack kind and the
// multiplayer kind. Each shows a row of item pictures with a gliding cursor,
// the caption and the turning scene model of the item under the cursor, and
// returns the chosen item + 1, remembering it for the next visit.
#include "assets/level_state.h"
#include "devices/cd_music.h"
#include "devices/pad_readers.h"
#include "frontend/menu_vars.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

// Where a menu's caption, items and cursor lie on its picture page and how
// they are drawn.
struct MenuLayout {
  s32 captionU;
  float captionDepth;
  s32 itemW, itemTexelW;
  float itemDepth;
  s32 cursorW, cursorU, cursorV, cursorTexelW;
  s32 cursorBucketBelowItems;  // the cursor's bucket is DepthBand[8] minus this
  float cursorDepth;
};

constexpr MenuLayout ModeLayout = {0, 10.0f, 112, 56, 500.0f, 128, 192, 192, 64, 2, 490.0f};
constexpr MenuLayout KindLayout = {64, 25.0f, 128, 64, 200.0f, 144, 160, 0, 72, 1, 180.0f};

struct ItemMenu {
  const char* name;
  s32 tintR, tintG, tintB;
  const char* picture;
  s32 count;
  s32 x[5];      // cursor position table, 320-unit
  s32 u[5], v[5];  // item pictures
  s32 model[5];  // menu scene object of each item
  s32* memory;   // the MenuVars word keeping the last item
  s32 backTo;    // CharacterSelectBack after a choice
  bool movesRestartIdle;
  const MenuLayout* layout;
  bool restartsMenuTrack;  // the mode menu: the menu track starts again
  bool clearsCourse;       // the time-attack menu: no course chosen yet
};

constexpr ItemMenu ModeMenu = {"ModeSelectScreen", 0, 255, 0, "bin\\option\\smode00.raw", 5,
                               {12, 72, 132, 192, 252}, {0, 56, 112, 56, 0},
                               {160, 160, 160, 208, 208}, {10, 5, 21, 21, 23},
                               &ModeMenuItem, BackToModeMenu, true, &ModeLayout, true, false};
constexpr ItemMenu TimeAttackMenu = {"TimeAttackModeSelectScreen", 255, 0, 0,
                                     "bin\\option\\stamod00.raw", 4,
                                     {20, 92, 164, 236}, {0, 0, 0, 0},
                                     {64, 112, 160, 208}, {6, 7, 8, 9},
                                     &TimeAttackMenuItem, BackToTimeAttackMenu, true, &KindLayout,
                                     false, true};
constexpr ItemMenu MultiplayerMenu = {"MultiPlayerModeSelectScreen", 0, 0, 255,
                                      "bin\\option\\smpmod00.raw", 2,
                                      {88, 168}, {0, 0}, {64, 112}, {22, 8},
                                      &MultiplayerMenuItem, BackToMultiplayerMenu, false, &KindLayout,
                                      false, false};

// The menu the running screen shows, for its draw step.
const ItemMenu* ShownMenu = &ModeMenu;

void DrawItemMenu() {
  const ItemMenu& m = *ShownMenu;
  const MenuLayout& l = *m.layout;
  const s32 page = BackTPage() + 1;
  const s32 item = WorkArea[10];
  DrawScreenTitle();
  AddScreenRect(128, 288, 384, 32, page, l.captionU, 64 + 16 * item, 192, 16, 0, l.captionDepth);
  for (s32 i = 0; i < m.count; ++i) {
    AddScreenRect(2 * m.x[i], 356, l.itemW, 96, page, m.u[i], m.v[i], l.itemTexelW, 48,
                  DepthBand[8], l.itemDepth);
  }
  AddScreenRect(2 * WorkArea[13] - 8, 332, l.cursorW, 128, page, l.cursorU, l.cursorV,
                l.cursorTexelW, 64, DepthBand[8] - l.cursorBucketBelowItems, l.cursorDepth);
  DrawScreenModel(m.model[item], 0, 0, 1024, 0, WorkArea[0], 0);
}

s32 RunItemMenu(const ItemMenu& m) {
  EnterScreen(m.name, m.tintR, m.tintG, m.tintB, m.picture);
  // The menu track starts again after the menu scene was loaded (which sets
  // ScreenTrack to -1) or when another track plays.
  if (m.restartsMenuTrack && (GetCDTrack() != 5 || ScreenTrack != 5)) PlayCD(5);
  ScreenTrack = 5;
  if (m.clearsCourse) Course = COURSE_NONE;
  ShownMenu = &m;
  WorkArea[0] = 0;
  WorkArea[10] = *m.memory;
  WorkArea[11] = WorkArea[12] = WorkArea[13] = m.x[WorkArea[10]];

  for (;;) {
    if (BeginScreenFrame()) return MenuChoice;
    ReadMenuPads();
    const PadWord pad = MenuPad;
    s32& item = WorkArea[10];
    if (FadeState == 0) {
      if ((pad & (PAD_A | PAD_C)) != 0 && ScreenCursorArrived()) {
        *m.memory = item;
        CharacterSelectBack = m.backTo;
        EndScreen(item + 1, 2);
      }
      if ((pad & PAD_B) != 0) EndScreen(SCREEN_BACK, 0);
      if (ScreenIdleSeconds() > 30) EndScreen(SCREEN_TIMEOUT, 0);
      if (FadeState == 0 && ScreenCursorArrived()) {
        const bool left = (pad & PAD_LEFT) != 0, right = (pad & PAD_RIGHT) != 0;
        const s32 was = item;
        if (left && !right && item > 0) item -= 1;
        if (right && !left && item < m.count - 1) item += 1;
        if (item != was) {
          PlaySoundEffect(1, 0, 0, 0);
          if (m.movesRestartIdle) RestartScreenIdle();
        }
        WorkArea[12] = m.x[item];
      }
    }
    GlideScreenCursor(4);
    WorkArea[0] = (WorkArea[0] + 32) & 4095;
    if (FinishScreenFrame(DrawItemMenu, DrawItemMenu) == SCREEN_FAILED) return SCREEN_FAILED;
  }
}

}  // namespace

s32 ModeSelectScreen() { return RunItemMenu(ModeMenu); }
s32 TimeAttackModeSelectScreen() { return RunItemMenu(TimeAttackMenu); }

// The kind of a multiplayer race. Moving the cursor does not restart the
// idle clock: without a choice the screen times out 31 seconds after entry.
s32 MultiPlayerModeSelectScreen() { return RunItemMenu(MultiplayerMenu); }

}  // namespace tarvex
