// The best-times ranking: one page per character and course item, eight
// record rows of the character's best times on that course, beside the
// course and the character as turning models and a column of five turning
// menu models. Left and right page through the selectable characters, up
// and down through the courses (the emerald course once it is open); back
// or three idle minutes leave. The page shown is kept for the next visit.
#include "assets/level_state.h"
#include "race/racers/racer_light.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/racer_models.h"
#include "d3d/rects_2d.h"
#include "devices/cd_music.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/course_items.h"
#include "frontend/course_preview.h"
#include "frontend/hud.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "frontend/showcase_racer.h"
#include "frontend/slot_screens.h"
#include "race/effects/racer_effects.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "race/sound_dispatch.h"
#include "softrender/models_at_place.h"
#include "softrender/racer_pass.h"
#include "softrender/rects_2d.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

// The column of turning models, top to bottom.
constexpr s32 ColumnModel[5] = {10, 6, 7, 8, 9};

// The eight rows: layout y, label texel v and characterRecord row.
struct RankingRow {
  s32 y, labelV, recordRow;
};
constexpr RankingRow Rows[8] = {{24, 0, 1},  {64, 16, 0},  {116, 0, 3},  {156, 16, 2},
                                {206, 32, 5}, {246, 48, 4}, {316, 64, 6}, {404, 80, 7}};

s32& Shown = WorkArea[0];
s32& SideLatch = WorkArea[1];
s32& Item = WorkArea[10];
s32& PageLatch = WorkArea[11];

// The entry's previews on a small card: the remembered page's course, loaded
// once the previous screen's pages are dropped and before this screen's own.
void LoadEntryRankingPreview() { ShowCoursePreview(RankingCourseItem); }
bool RankingEmeraldOpen() { return SaveBlock.courseState[4] != 0; }
s32 LastItem() { return RankingEmeraldOpen() ? EmeraldItem : EmeraldItem - 1; }
bool RankingSelectable(s32 character) {
  return character >= 0 && character < SaveCharacterCount && SaveBlock.characterState[character] == 2;
}

// The first selectable character from `from` toward `to` (inclusive), or -1.
s32 FindSelectable(s32 from, s32 to) {
  const s32 step = from <= to ? 1 : -1;
  for (s32 c = from; c != to + step; c += step) {
    if (RankingSelectable(c)) return c;
  }
  return -1;
}
bool CharacterBelow() { return Shown > 0 && FindSelectable(Shown - 1, 0) >= 0; }
bool CharacterAbove() { return Shown < SaveCharacterCount - 1 && FindSelectable(Shown + 1, 9) >= 0; }

// The turn of this frame, a turn every 256 frames.
s32 TurnAngle() { return (AnimFrame & 255) << 4; }

void ShowCharacter(s32 character) {
  Racer& r = Players[0];
  Shown = character;
  r.type = r.modelIndex = static_cast<s16>(character);
  RestartShowcaseAnimation(r);
}

// Object `index` of the menu scene with its coordinates divided by
// `divisor`; nothing when the scene has no such object.
void DrawSceneModel(s32 index, s32 x, s32 y, s32 z, s32 angleY, s32 divisor) {
  if (VisObj == nullptr || index < 0 || index >= VisObjCount) return;
  TrackObject* object = &VisObj[index];
  if (!UsesSoftwareRenderer()) {
    D3D_DrawModelAt(x, y, z, 0, angleY, 0, object, divisor);
  } else {
    PXL_DrawModelAt(x, y, z, 0, angleY, 0, object, 0, 0, divisor);
  }
}

void DrawRankingModels() {
  const s32 a = (AnimFrame & 127) << 5;
  for (s32 k = 0; k < 5; ++k) DrawSceneModel(ColumnModel[k], -125, 450 - 225 * k, 1280, (a + 800 * k) & 4095, 2);
}

// One arrow: software lit additive or dimmed subtractive, Direct3D in its
// lit or dimmed colour.
struct Arrow {
  s32 softX, softU, softV;
  s32 d3dX, d3dU, d3dV;
  s32 y;
  u32 dimmed;
};
constexpr Arrow Arrows[4] = {
    {464, 200, 0, 464, 184, 232, 148, 0x60808080},  // previous character
    {552, 152, 0, 552, 136, 232, 148, 0x60808080},  // next character
    {506, 176, 0, 508, 160, 232, 400, 0x60808080},  // previous course
    {506, 128, 0, 508, 112, 232, 232, 0x60A0A0A0},  // next course
};
constexpr u32 ArrowLit = 0xC0E0E0E0;

void StepCharacter(PadWord pad) {
  const bool left = (pad & PAD_LEFT) != 0, right = (pad & PAD_RIGHT) != 0;
  if (!left && !right) {
    SideLatch = 0;
    return;
  }
  s32 found = -1;
  if (left) {
    if (SideLatch == 0 && !right && Shown > 0) found = FindSelectable(Shown - 1, 0);
  } else if (SideLatch == 0 && Shown < SaveCharacterCount - 1) {
    found = FindSelectable(Shown + 1, 9);
  }
  if (found >= 0) {
    PlaySoundEffect(1, 0, 0, 0);
    ShowCharacter(found);
    RestartScreenIdle();
  }
  SideLatch = 1;
}

void StepCourse(PadWord pad) {
  const bool up = (pad & PAD_UP) != 0, down = (pad & PAD_DOWN) != 0;
  const s32 was = Item;
  if (down && !up && PageLatch == 0 && Item > 0) {
    Item -= 1;
  } else if (up && !down && PageLatch == 0 && Item < LastItem()) {
    Item += 1;
  }
  if (Item != was) {
    PageLatch = 1;
    ShowCoursePreview(Item);
    PlaySoundEffect(1, 0, 0, 0);
    RestartScreenIdle();
  }
  if (!down && !up) PageLatch = 0;
}

// The showcase racer's frame: blinking, lighting, one animation entry, the
// jet flames and the turn.
void AnimateShowcase() {
  Racer& r = Players[0];
  UpdateBlinkTimers(Players, RacerCount);
  ApplyCharacterGouraud(&r);
  StepShowcaseAnimation(r);
  AnimateJetFlames(&r);
  r.heading = TurnAngle();
}

}  // namespace

void PXL_DrawRankingModels() {
  if (UsesSoftwareRenderer()) DrawRankingModels();
}

void D3D_DrawRankingModels() {
  if (!UsesSoftwareRenderer()) DrawRankingModels();
}

void DrawRankingArrows() {
  const bool lit[4] = {CharacterBelow(), CharacterAbove(), Item > 0, Item < LastItem()};
  const s32 page = BackTPage() + 1;
  for (s32 i = 0; i < 4; ++i) {
    const Arrow& a = Arrows[i];
    if (!UsesSoftwareRenderer()) {
      D3D_AddRect2D(a.d3dX, a.y, 750.0f, 48, 48, page, a.d3dU, a.d3dV, 24, 24, lit[i] ? ArrowLit : a.dimmed);
    } else {
      PXL_AddRect2D(a.softX, a.y, DepthBand[8], 48, 48, page, a.softU, a.softV, 24, 24,
                    lit[i] ? POLY_ADDITIVE : POLY_SUBTRACTIVE);
    }
  }
}

void DrawTimeRankingItems() {
  const bool d3d = !UsesSoftwareRenderer();
  const s32 page = BackTPage() + 1;
  const s32 item = Item >= 0 && Item < CourseItemCount ? Item : 0;
  if (d3d) {
    D3D_DrawRankingModels();
  } else {
    PXL_DrawRankingModels();
  }

  const s32 character = Players[0].type >= 0 && Players[0].type < SaveCharacterCount ? Players[0].type : 0;
  const CharacterRecordEntry& records = SaveBlock.characterRecord[character];
  for (const RankingRow& row : Rows) {
    AddScreenRect(8, row.y, 224, 32, page, 0, row.labelV, 112, 16, 0, 500.0f);
    const s32 time = records.rows[row.recordRow][CourseItems[item].recordColumn()];
    if (d3d) {
      D3D_DrawRaceTime(308, row.y, 500.0f, time, TIME_NORMAL);
    } else {
      PXL_DrawMenuTime(308, row.y, 0, time, TIME_NORMAL);
    }
  }

  DrawRankingArrows();

  const s32 a = TurnAngle();
  // The emerald course's model draws with that course's colour waves.
  if (item == EmeraldItem) Course = COURSE_EMERALD;
  DrawSceneModel(CourseItems[item].previewModel, 215, -100, 512, 4095 - a, 4);
  if (item == EmeraldItem) Course = COURSE_NONE;

  Racer& r = Players[0];
  const s32 h = character == 4 ? 65 : character == 8 ? 115 : 120;
  if (d3d) {
    D3D_DrawRacerAt(215, h, 512, 3904, a, 0, &r);
  } else {
    PXL_DrawRacerAt(215, h, 512, 3904, a, 0, &r, 0);
  }
}

s32 TimeRankingScreen() {
  if (RankingCourseItem < 0 || RankingCourseItem >= CourseItemCount ||
      (RankingCourseItem == EmeraldItem && !RankingEmeraldOpen())) {
    RankingCourseItem = 0;
  }
  EnterScreen("TimeRankingScreen", 128, 64, 32, "bin\\option\\rank00.raw", nullptr, LoadEntryRankingPreview);
  if (GetCDTrack() != 5) PlayCD(5);
  Item = RankingCourseItem;
  if (!RankingSelectable(RankingCharacter)) RankingCharacter = 0;
  // A direction held on entry does nothing until released.
  SideLatch = PageLatch = 1;
  MenuChoice = 1;
  Players[0].animId = 0;
  ShowCharacter(RankingCharacter);

  for (;;) {
    if (BeginScreenFrame()) {
      RankingCourseItem = Item;
      RankingCharacter = Shown;
      return MenuChoice;
    }
    ReadMenuPads();
    const PadWord pad = MenuPad;
    if (FadeState == 0) {
      if ((pad & PAD_B) != 0) EndScreen(SCREEN_BACK, 0);
      if (ScreenIdleSeconds() > 180) EndScreen(SCREEN_TIMEOUT, 0);
      StepCharacter(pad);
      StepCourse(pad);
    }
    AnimateShowcase();
    AdvanceCyclePhases();
    // The background goes into the buckets first, then the items.
    if (FinishScreenFrame(DrawTimeRankingItems, DrawTimeRankingItems, true) == SCREEN_FAILED) return SCREEN_FAILED;
  }
}

}  // namespace tarvex
