// The course choice: five course icons with a gliding cursor, a turning 3D
// preview of the course under the cursor that up and down tilt, the two
// trophy animations over a won course, and the emerald course closed until
// it is opened. Accepting sets Course and returns 1 (the CD stops first).
//
// On a Direct3D card with 4 MB of video memory only the shown course's
// preview pages stay on the device (LoadCoursePreviewTPages).
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/texture_pages.h"
#include "devices/cd_music.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/course_items.h"
#include "frontend/course_preview.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/scene_loaders.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "frontend/select_frames.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "base/debug_log.h"
#include "base/tables.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

// By course item: the icon's layout x and texel v.
constexpr s32 ItemX[CourseItemCount] = {12, 72, 132, 192, 252};
constexpr s32 IconV[CourseItemCount] = {0, 48, 96, 144, 192};
// The preview's pitch, held within 1 to 672.
constexpr s32 PitchMin = 1;
constexpr s32 PitchMax = 672;

s32 StateOfCourse(s32 id) { return SaveBlock.courseState[id - 1]; }
bool EmeraldOpen() { return StateOfCourse(COURSE_EMERALD) != 0; }

// The entry's previews on a small card: the remembered item's, loaded once
// the previous screen's pages are dropped and before this screen's own.
void LoadSelectCoursePreview() { ShowCoursePreview(CourseSelectItem); }

}  // namespace

void DrawCourseSelectFrame() {
  const s32 page = BackTPage() + 1;
  const s32 item = WorkArea[10];
  DrawScreenTitle();
  AddScreenRect(128, 288, 384, 32, page, 0, 64 + 16 * item, 192, 16, 0, 25.0f);
  AddScreenRect(2 * WorkArea[13] - 8, 336, 128, 128, page, 0, 192, 64, 64, DepthBand[8] - 2, 180.0f);
  if (StateOfCourse(CourseItems[item].course) == 2) {
    const s32 f = (AnimFrame >> 1) & 31;
    const s32 g = 31 - f;
    AddScreenRect(96, 200, 64, 80, page + 1, (f & 7) * 32, (f >> 3) * 40, 32, 40, DepthBand[12], 100.0f);
    AddScreenRect(480, 200, 64, 80, page + 1, (g & 7) * 32, (g >> 3) * 40, 32, 40, DepthBand[12], 100.0f);
  }
  for (s32 i = 0; i < CourseItemCount; ++i) {
    AddScreenRect(2 * ItemX[i], 360, 112, 96, page, 200, IconV[i], 56, 48, DepthBand[8], 280.0f);
  }
  if (!EmeraldOpen()) {
    AddScreenRect(2 * ItemX[EmeraldItem], 360, 112, 96, page, 144, 192, 56, 48, DepthBand[8] - 1, 280.0f,
                  POLY_ADDITIVE);
  }
  // The preview's course-dependent drawing follows the cursor.
  Course = CourseItems[item].course;
  const s32 d = WorkArea[20];
  DrawScreenModel(CourseItems[item].previewModel, 0, SinTable[(3 * d) & 4095] >> 7, CosTable[d & 4095] >> 4,
                  4096 - d, WorkArea[0], 0);
}

void MarkTPageDestroy(s32 page) {
  if (page < 0 || page >= D3DTexturePageCount || d3dappi.TextureStatus[page] == 0) return;
  d3dappi.TextureStatus[page] = D3DTEXTURE_STATUS_DESTROY;
  DebugLog("Texture %i -> D3DTEXTURE_STATUS_DESTROY\n", page);
}

void ShowCoursePreview(s32 item) {
  if (!UsesSoftwareRenderer() && PCVRAM == 4) LoadCoursePreviewTPages(item);
}

void LoadCoursePreviewTPages(s32 item) {
  // Item 5, the emerald course's id, stands for its item.
  if (item == 5) item = EmeraldItem;
  if (item >= 0 && item < CourseItemCount) {
    const CourseItem& c = CourseItems[item];
    const s32 end = c.firstPage + c.pageCount;
    auto destroyOthers = [&] {
      for (s32 page = 0; page < CoursePreviewPageCount; ++page) {
        if (page < c.firstPage || page >= end) MarkTPageDestroy(page);
      }
    };
    // The menu scene's own picture of each page.
    auto load = [&] {
      for (s32 page = c.firstPage; page < end; ++page) D3D_LoadTPageRGB(page, OptionPages[page]);
    };
    if (c.swap == PreviewSwap::LoadDestroy) {
      load();
      destroyOthers();
    } else {
      destroyOthers();
      if (c.swap == PreviewSwap::DestroyRunLoad) D3D_ProcessTPageStates();
      load();
    }
  }
  D3D_ProcessTPageStates();
}

s32 CourseSelectScreen() {
  ScreenTrack = 5;
  if (CourseSelectItem == 4 && !EmeraldOpen()) CourseSelectItem = 0;
  EnterScreen("CourseSelectScreen", 255, 0, 255, "bin\\option\\scrse00.raw", "bin\\option\\scrse01.raw",
              LoadSelectCoursePreview);
  s32& item = WorkArea[10];
  item = CourseSelectItem;
  LogScreenTextureTypes();
  WorkArea[0] = 0;
  WorkArea[11] = WorkArea[12] = WorkArea[13] = ItemX[item];
  Course = COURSE_ISLAND;
  WorkArea[20] = 256;

  for (;;) {
    if (BeginScreenFrame()) {
      if (MenuChoice == 1) StopCD();
      return MenuChoice;
    }
    ReadMenuPads();
    const PadWord pad = MenuPad;
    if (FadeState == 0) {
      if ((pad & (PAD_A | PAD_C)) != 0 && ScreenCursorArrived()) {
        Course = CourseItems[item].course;
        CourseSelectItem = item;
        EndScreen(1, 2);
      }
      if ((pad & PAD_B) != 0) EndScreen(SCREEN_BACK, 0);
      s32& pitch = WorkArea[20];
      if ((pad & PAD_UP) != 0) pitch += 8;
      if ((pad & PAD_DOWN) != 0) pitch -= 8;
      pitch = pitch < PitchMin ? PitchMin : pitch > PitchMax ? PitchMax : pitch;
      if (ScreenIdleSeconds() > 30) EndScreen(SCREEN_TIMEOUT, 0);
      if (FadeState == 0 && ScreenCursorArrived()) {
        const bool left = (pad & PAD_LEFT) != 0, right = (pad & PAD_RIGHT) != 0;
        const s32 last = EmeraldOpen() ? 4 : 3;
        const s32 was = item;
        if (left && !right && item > 0) item -= 1;
        if (right && !left && item < last) item += 1;
        if (item != was) {
          PlaySoundEffect(1, 0, 0, 0);
          RestartScreenIdle();
          ShowCoursePreview(item);
        }
        WorkArea[12] = ItemX[item];
      }
    }
    GlideScreenCursor(4);
    WorkArea[0] = (WorkArea[0] + 16) & 4095;
    AdvanceCyclePhases();
    if (FinishScreenFrame(DrawCourseSelectFrame, DrawCourseSelectFrame) == SCREEN_FAILED) return SCREEN_FAILED;
  }
}

}  // namespace tarvex
