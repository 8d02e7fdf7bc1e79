// The results screen: the players' characters turning on a stage beside the
// course's landmark (and racer 0's place emblem after a single race), the
// lap and race times against the records of each racer's character, and a
// choice of watching the replay, racing again or leaving. A live race's
// times go into the records first; a replay shows the times of the race as
// first run.
#include "frontend/results_screen.h"

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/lighting_tints.h"
#include "race/racers/racer_light.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/emblem.h"
#include "d3d/quads_items.h"
#include "d3d/racer_models.h"
#include "d3d/rects_2d.h"
#include "d3d/texture_pages.h"
#include "devices/cd_music.h"
#include "devices/input.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/course_preview.h"
#include "frontend/hud.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_draw.h"
#include "frontend/showcase_racer.h"
#include "frontend/view_reset.h"
#include "base/network_mode.h"
#include "platform/test_seams.h"
#include "platform/timer.h"
#include "race/courses/city_scenery.h"
#include "race/courses/emerald_scenery.h"
#include "race/courses/factory_ruin_scenery.h"
#include "race/courses/island_scenery.h"
#include "race/effects/racer_effects.h"
#include "race/items/collectables.h"
#include "race/race_records.h"
#include "race/race_state.h"
#include "race/racers/animation_lists.h"
#include "race/racers/racer_animation.h"
#include "race/sound_dispatch.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "frontend/function_keys.h"
#include "base/loop_state.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/emblem.h"
#include "softrender/item_model.h"
#include "softrender/models_at_place.h"
#include "softrender/frame.h"
#include "softrender/racer_pass.h"
#include "softrender/rects_2d.h"
#include "softrender/screen_fade.h"

namespace tarvex {

// ResultsScreen runs the loop: EnterResults sets up the shared words once, then each pass reads
// the pads, moves the choice, steps the animations and hands one frame to PresentResultsFrame. The
// panels are written once with a flag for the drawing path, and the PXL_ and D3D_ functions are
// thin entries to them. Layout picks the panels, and through ResultKindOfLayout and
// RecordRowsOfKind the record rows they compare with. Set-up order matters: the records are
// updated before anything reads them, and the tint is chosen before the pictures are loaded.
s32 PaletteDirty = 0;

namespace {

// The panels' labels and times: software bucket 32, Direct3D depth 10.
constexpr s32 PanelBucket = 32;
constexpr float PanelDepth = 10.0f;
constexpr u32 PanelColour = 0xFFE0E0E0;

// The choice sets: 0 replay, race again, leave; 1 race again, leave; 2
// leave only. The cursor's x on the 320 grid by set and choice.
constexpr s32 ChoiceX[3][3] = {{32, 128, 224}, {0, 80, 176}, {0, 0, 128}};
// The choices run from the set's own number up to this one, so leaving is on offer in each of the
// three sets.
constexpr s32 ChoiceLeave = 2;
// The screen gives up waiting and leaves after this many seconds.
constexpr s32 ResultsTimeOut = 180;
constexpr s32 ResultsTrack = 21;

// The stage: the players' racers by player count (camera space).
struct StagePlace {
  s32 x, y, z;
};
// The first index is the player count and the second the player, so callers must clamp the count
// to 0-4 first, as ResultPlayers4 does. Row 0 is never drawn from.
constexpr StagePlace RacerPlaces[5][4] = {
    {},
    {{-144, 96, 384}},
    {{-144, 96, 384}, {144, 96, 384}},
    {{-200, 150, 512}, {200, 150, 512}, {-200, -30, 512}},
    {{-200, 150, 512}, {200, 150, 512}, {-200, -30, 512}, {200, -30, 512}},
};
// The marker ring's radius by character.
constexpr s32 SpinnerRadius[10] = {64, 64, 64, 80, 96, 64, 64, 64, 72, 80};

// The screen's words: the layout, the choice set and choice, the cursor
// (WorkArea[11] at, [12] target, [13] drawn), the emblem's angles and
// speeds, the entry time and whether the CD is still on the screen's track.
s32 Layout = 0;
// These two are names for words of the shared WorkArea, not storage of their own, so a write to
// WorkArea[0] or [1] changes the choice. The set's number is also its first choice: set 1 offers
// choices 1 and 2, at x 80 and 176.
s32& ChoiceSet = WorkArea[0];
s32& ResultChoice = WorkArea[1];
s32 EmblemAngle[3] = {0, 0, 0};
s32 EmblemSpeed[3] = {0, 0, 0};
DWORD EntryTime = 0;
bool OnResultsTrack = false;
s32 Spin = 0;

// The rows of player c's character for the current course; null when the
// character or the course is out of the table.
s32 (*CharacterRows(s32 player))[CourseCount] {
  if (player < 0 || player >= 4) return nullptr;
  const s32 type = Players[player].type;
  // Both the type and the course are checked before indexing, because the table holds
  // SaveCharacterCount characters and CourseCount columns, the column being the course number less
  // 1.
  if (type < 0 || type >= SaveCharacterCount || Course < COURSE_ISLAND || Course > CourseCount) return nullptr;
  return SaveBlock.characterRecord[type].rows;
}

// Record `row` of player c's character; -1 (no time equals it) when there
// is none.
s32 RecordOf(s32 player, s32 row) {
  auto rows = CharacterRows(player);
  // A kind that lacks a row carries -1 from RecordRowsOfKind. It ends here as "no record" instead
  // of indexing before the table.
  if (rows == nullptr || row < 0 || row >= 8) return -1;
  return rows[row][Course - 1];
}

// The lap counter counts finished laps, so 3 means the whole race was run. The totals are shown or
// compared only behind this test.
bool Finished(s32 player) { return player >= 0 && player < 4 && Players[player].lap == 3; }

// A panel's label and time in the path asked for.
void PanelLabel(bool soft, s32 x, s32 y, s32 w, s32 h, s32 u, s32 v, s32 tw, s32 th) {
  // LoadResultsPages puts the results picture in the page after the background, and the labels,
  // the ghost label and the choices are cut from it.
  const s32 page = BackTPage() + 1;
  if (soft) {
    PXL_AddRect2D(x, y, PanelBucket, w, h, page, u, v, tw, th, 0);
  } else {
    D3D_AddRect2D(x, y, PanelDepth, w, h, page, u, v, tw, th, PanelColour);
  }
}

void PanelTime(bool soft, s32 x, s32 y, s32 ticks, s32 style) {
  if (soft) {
    PXL_DrawMenuTime(x, y, PanelBucket, ticks, style);
  } else {
    D3D_DrawRaceTime(x, y, PanelDepth, ticks, style);
  }
}

// Lap d of player c: dashes while the lap counter is not above d.
void LapTimePanel(bool soft, s32 x, s32 y, s32 player, s32 lap, s32 kind) {
  if (player < 0 || player >= 4 || lap < 0 || lap >= 3) return;
  // Callers give places on the 320 grid and the doubling happens here. The label starts 88 to the
  // left of its time: x 56 puts the time at 112 and the label at 24. The three lap labels lie 16
  // texels apart, so lap 2 reads from v 96.
  PanelLabel(soft, 2 * x - 88, 2 * y, 80, 32, 0, 64 + 16 * lap, 40, 16);
  const s32 time = ResultLapTimes[player][lap];
  s32 style = TIME_DASHES;
  if (Players[player].lap > lap) {
    // A live race has already been entered in the records, so a new best lap equals its record
    // here and gets the alternate style. A tie with an older record gets it too.
    style = time == RecordOf(player, RecordRowsOfKind(kind).lap) ? TIME_ALTERNATE : TIME_NORMAL;
  }
  PanelTime(soft, 2 * x, 2 * y, time, style);
}

void RacePanel(bool soft, s32 x, s32 y, s32 player, s32 kind) {
  if (player < 0 || player >= 4) return;
  // A single player gets the 200-wide label; with more players the narrow one is used so that the
  // columns fit side by side.
  if (PlayerCount == 1) {
    PanelLabel(soft, 2 * x - 208, 2 * y, 200, 32, 0, 112, 100, 16);
  } else {
    PanelLabel(soft, 2 * x - 88, 2 * y, 80, 32, 0, 160, 40, 16);
  }
  const s32 total = ResultTotals[player];
  s32 style = TIME_DASHES;
  if (Finished(player)) {
    style = total == RecordOf(player, RecordRowsOfKind(kind).race) ? TIME_ALTERNATE : TIME_NORMAL;
  }
  PanelTime(soft, 2 * x, 2 * y, total, style);
}

void LapRecordPanel(bool soft, s32 x, s32 y, s32 player, s32 kind) {
  if (player < 0 || player >= 4) return;
  PanelLabel(soft, 2 * x - 208, 2 * y, 200, 32, 0, 128, 100, 16);
  const s32 record = RecordOf(player, RecordRowsOfKind(kind).lap);
  // No record reads as -1, which is not a time, so dashes are drawn instead.
  if (record < 0) {
    PanelTime(soft, 2 * x, 2 * y, 0, TIME_DASHES);
    return;
  }
  bool equal = false;
  // Any of the three laps may have set the record, so each is compared. The alternate style also
  // needs a finished race, since a lap not run has no time to compare.
  for (s32 k = 0; k < 3; ++k) equal = equal || ResultLapTimes[player][k] == record;
  PanelTime(soft, 2 * x, 2 * y, record, Finished(player) && equal ? TIME_ALTERNATE : TIME_NORMAL);
}

void RaceRecordPanel(bool soft, s32 x, s32 y, s32 player, s32 kind) {
  if (player < 0 || player >= 4) return;
  PanelLabel(soft, 2 * x - 208, 2 * y, 200, 32, 0, 144, 100, 16);
  const s32 record = RecordOf(player, RecordRowsOfKind(kind).race);
  const bool equal = Finished(player) && ResultTotals[player] == record;
  // A missing record is passed on as 0 ticks, never as the -1 that marks it.
  PanelTime(soft, 2 * x, 2 * y, record < 0 ? 0 : record, equal ? TIME_ALTERNATE : TIME_NORMAL);
}

// Shows the total of the lowest-numbered player who finished, compared with the race record of
// that player's own character. Dashes are drawn when nobody finished.
void BestFinisherPanel(bool soft, s32 x, s32 y, s32 kind) {
  PanelLabel(soft, 2 * x - 208, 2 * y, 200, 32, 0, 192, 100, 16);
  const s32 players = PlayerCount < 0 ? 0 : (PlayerCount > 4 ? 4 : PlayerCount);
  for (s32 i = 0; i < players; ++i) {
    if (!Finished(i)) continue;
    const s32 total = ResultTotals[i];
    const s32 record = RecordOf(i, RecordRowsOfKind(kind).race);
    PanelTime(soft, 2 * x, 2 * y, total, total == record ? TIME_ALTERNATE : TIME_NORMAL);
    return;
  }
  PanelTime(soft, 2 * x, 2 * y, 0, TIME_DASHES);
}

// The lap panels and the race panel of player i of a multiplayer race, from
// (x, y) down.
void PlayerColumn(bool soft, s32 x, s32 y, s32 player, s32 kind) {
  for (s32 d = 0; d < 3; ++d) LapTimePanel(soft, x, y + 20 * d, player, d, kind);
  RacePanel(soft, x, y + 60, player, kind);
}

// Turns a layout into panels and their places on the 320 grid. An unknown layout draws nothing,
// and this check must stay ahead of the ResultKindOfLayout lookup.
void ResultTimes(bool soft, s32 layout) {
  if (layout < 0 || layout >= ResultLayoutCount) return;
  const s32 kind = ResultKindOfLayout[layout];
  switch (layout) {
    case 0:
    case 3:
    case 4:
      for (s32 d = 0; d < 3; ++d) LapTimePanel(soft, 56, 108 + 20 * d, 0, d, kind);
      RacePanel(soft, 244, 108, 0, kind);
      LapRecordPanel(soft, 244, 128, 0, kind);
      RaceRecordPanel(soft, 244, 148, 0, kind);
      break;
    case 1:
      if (PlayerCount == 2) {
        PlayerColumn(soft, 68, 96, 0, kind);
        PlayerColumn(soft, 232, 96, 1, kind);
      } else {
        const s32 players = PlayerCount < 0 ? 0 : (PlayerCount > 4 ? 4 : PlayerCount);
        for (s32 i = 0; i < players; ++i) {
          // Two columns by two rows: players 0 and 2 at x 60, 1 and 3 at x 240, with the second
          // pair starting at y 100. A column's last panel lies 60 below its first, so the upper
          // pair ends near y 68 and clears the lower.
          PlayerColumn(soft, (i & 1) == 0 ? 60 : 240, i < 2 ? 8 : 100, i, kind);
        }
      }
      break;
    case 2: BestFinisherPanel(soft, 164, 152, kind); break;
    default:  // 5 and 6
      RacePanel(soft, 164, 108, 0, kind);
      RaceRecordPanel(soft, 164, 140, 0, kind);
      break;
  }
}

// The ghost duel's label blinks in time attack kinds 0 and 1.
void DrawGhostLabel() {
  // Only verdicts 1 and 2 have a label. They are stacked 14 texels apart, so verdict 2 reads from
  // v 38.
  if (GameMode != MODE_TIME_ATTACK || SubMode > SUB_REVERSE || GhostVerdict < 1 || GhostVerdict > 2) return;
  if ((AnimFrame & 15) >= 8) return;
  const s32 page = BackTPage() + 1;
  const s32 v = 24 + 14 * (GhostVerdict - 1);
  if (UsesSoftwareRenderer()) {
    PXL_AddRect2D(184, 8, DepthBand[8], 272, 28, page, 120, v, 136, 14, 0);
  } else {
    D3D_AddRect2D(184, 8, 500.0f, 272, 28, page, 120, v, 136, 14, PanelColour);
  }
}

// The highlight under the cursor and the choice panels of the set.
void DrawChoices() {
  const s32 page = BackTPage() + 1;
  const bool soft = UsesSoftwareRenderer();
  // The highlight is 144 wide against a panel's 128, so starting 8 to the left centres it: cursor
  // x 32 gives 56 to 200 around a panel from 64 to 192.
  const s32 hx = 2 * WorkArea[13] - 8;
  if (soft) {
    PXL_AddRect2D(hx, 368, 64, 144, 80, page, 0, 24, 72, 40, 0);
  } else {
    D3D_AddRect2D(hx, 368, 190.0f, 144, 80, page, 0, 24, 72, 40, PanelColour);
  }
  // A set out of range is drawn as leave only, which keeps the ChoiceX lookup inside its table.
  const s32 set = ChoiceSet < 0 || ChoiceSet > 2 ? 2 : ChoiceSet;
  for (s32 i = set; i < 3; ++i) {
    const s32 x = 2 * ChoiceX[set][i];
    if (soft) {
      PXL_AddRect2D(x, 392, 65, 128, 48, page, 64 * i, 0, 64, 24, 0);
    } else {
      D3D_AddRect2D(x, 392, 200.0f, 128, 48, page, 64 * i, 0, 64, 24, PanelColour);
    }
  }
}

// Players and RacerPlaces are indexed with this count, so it is held to 0-4 whatever PlayerCount
// says.
s32 ResultPlayers4() { return PlayerCount < 0 ? 0 : (PlayerCount > 4 ? 4 : PlayerCount); }

// The players' racers on the stage, turning (odd players the other way),
// with their marker rings in the balloon game.
void DrawStageRacers() {
  const s32 players = ResultPlayers4();
  for (s32 i = 0; i < players; ++i) {
    Racer& r = Players[i];
    const StagePlace& place = RacerPlaces[players][i];
    // A full turn is 4096 units, so taking Spin from 4095 runs the same turn backward.
    const s32 heading = (i & 1) == 0 ? Spin : 4095 - Spin;
    s32 y = place.y;
    // These offsets shift only the model. The marker ring below is given place.y, so it stays at
    // the same height for each character.
    if (r.type == 9 && r.animId == AnimWin) y -= 75;
    if (r.type == 4) y -= 90;
    ApplyCharacterGouraud(&r);
    if (UsesSoftwareRenderer()) {
      PXL_DrawRacerAt(place.x, y, place.z, 3840, heading, 0, &r, 0);
    } else {
      D3D_DrawRacerAt(place.x, y, place.z, 3840, heading, 0, &r);
    }
    if (SubMode == SUB_BALLOONS) DrawResultSpinners(place.x, place.y, place.z, i);
  }
}

// A frame goes through either this function or DrawResultsD3D, so a part added to one must be
// added to the other as well.
void DrawResultsSoft() {
  DrawGhostLabel();
  if (GameMode == MODE_SINGLE) DrawResultEmblem();
  DrawStageRacers();
  DrawResultLandmark(Spin);
  DrawChoices();
  PXL_DrawResultTimes(Layout);
}

void DrawResultsD3D() {
  DrawGhostLabel();
  if (GameMode == MODE_SINGLE) DrawResultEmblem();
  DrawChoices();
  D3D_DrawResultTimes(Layout);
  DrawStageRacers();
  DrawResultLandmark(Spin);
}

// The screen's tint by the kind of race; the rival races keep the last one.
void TintByMode() {
  s32 r = MenuTintR, g = MenuTintG, b = MenuTintB;
  if (GameMode == MODE_SINGLE || (GameMode == MODE_MULTIPLAYER && SubMode == SUB_RACE)) {
    r = 192, g = 0, b = 192;
  } else if (GameMode == MODE_MULTIPLAYER) {
    r = 0, g = 0, b = 192;
  } else if (GameMode == MODE_TIME_ATTACK) {
    switch (SubMode) {
      case SUB_NORMAL: r = 0, g = 192, b = 0; break;
      case SUB_REVERSE: r = 192, g = 0, b = 0; break;
      case SUB_TAG: r = 192, g = 192, b = 0; break;
      default: r = 0, g = 0, b = 192; break;
    }
  }
  MenuTintR = r;
  MenuTintG = g;
  MenuTintB = b;
}

// The background, the results picture and after a single race the place
// picture in the emblem page (Direct3D: the icon page made again first).
void LoadResultsPages() {
  const s32 back = BackTPage();
  // Null outside a single race or for a place without a picture; the emblem page is then left as
  // it is.
  const char* place = GameMode == MODE_SINGLE ? PlaceEmblemPicture(Players[0].place) : nullptr;
  const s32 emblem = TPageRole[TPSLOT_EMBLEM];
  if (UsesSoftwareRenderer()) {
    LoadTPageRAW(back, "general\\tarvex.raw");
    // The tint call names no page. In both paths it comes straight after the background's load, so
    // keep the two together when reordering the loads.
    PXL_TintTPage(MenuTintR, MenuTintG, MenuTintB);
    LoadTPageRAW(back + 1, "bin\\result\\res00.raw");
    if (place != nullptr && emblem >= 0 && emblem < TPageSlotCount && TPageSlot[emblem] != nullptr) {
      PXL_LoadTextureIntoTPageRAW(place, TPageSlot[emblem], 128, 128, 0, 0);
    }
    return;
  }
  const s32 icons = TPageRole[TPSLOT_ICONS];
  // The icon page is marked before D3D_DestroyLevelTextures runs and loaded again further down,
  // ahead of the place picture.
  if (GameMode == MODE_SINGLE) MarkTPageDestroy(icons);
  D3D_DestroyLevelTextures(back);
  D3D_LoadTPageRGB(back + 1, "bin\\result\\res00.raw");
  D3D_LoadTPageRGB(back, "general\\tarvex.raw");
  D3D_TintTPageRGB(MenuTintR, MenuTintG, MenuTintB);
  if (GameMode == MODE_SINGLE) {
    D3D_LoadTPageRGB(icons, "general\\icon01.raw");
    if (place != nullptr && emblem >= 0 && emblem < TPageMax && TPage[emblem] != nullptr) {
      D3D_LoadTextureIntoTPageRGB(place, TPage[emblem], 128, 128, 0, 0);
    }
  }
  D3D_ProcessTPageStates();
  D3DGenerateMaterials();
}

// The animation each player's racer shows on the stage.
s32 StageAnimation(s32 player) {
  const Racer& r = Players[player];
  switch (GameMode) {
    // A single race goes by a record flag, not by the place, so this must be asked after the
    // records have been updated.
    case MODE_SINGLE: return CharacterRecordFlags[4] != 0 ? AnimWin : AnimLose;
    case MODE_MULTIPLAYER:
      if (SubMode == SUB_RACE) return r.place == 1 ? AnimWin : AnimLose;
      // Outside the plain multiplayer race the place does not count: whoever has the lap counter
      // at 3 wins.
      return r.lap == 3 ? AnimWin : AnimLose;
    case MODE_TIME_ATTACK:
      if (GhostVerdict == 2) return AnimWin;
      if (GhostVerdict == 1) return AnimLose;
      // With no ghost verdict, a record flag of either the course or the character is enough for
      // the winning pose.
      return (CourseRecordFlags[0] | CharacterRecordFlags[0]) != 0 ? AnimWin : AnimStand;
    default: return AnimLose;
  }
}

void StepCourseTextures() {
  switch (Course) {
    case COURSE_ISLAND: StepIslandTextures(); break;
    case COURSE_CITY: StepCityTextures(); break;
    case COURSE_FACTORY: StepFactoryTextures(); break;
    case COURSE_RUIN: StepRuinTextures(); break;
    case COURSE_EMERALD: StepEmeraldTextures(); break;
    default: break;
  }
}

// Each angle swings about 2048: its speed grows while it is past it and
// shrinks before it.
void TurnEmblem() {
  for (s32 k = 0; k < 3; ++k) {
    // The speed changes before the angle. From 0 with speed 28 the angle goes 27, 53, 78 and up to
    // 378, where the speed is 0, then back. Below 0 the mask wraps it to just under 4096, which
    // counts as past 2048, so the speed grows and turns it round again. The swing therefore
    // centres on angle 0.
    EmblemSpeed[k] += EmblemAngle[k] > 2048 ? 1 : -1;
    EmblemAngle[k] = (EmblemAngle[k] + EmblemSpeed[k]) & 4095;
  }
}

// Test runs trace the save block's race count and a check word of its
// record tables as the screen shows them.
void TraceRecords() {
  if (!TestTraceOn()) return;
  // Each word is xored in and the sum multiplied, so the value depends on the order of the words
  // as well as on their contents. Changing the order of the loops changes the traced value.
  u32 check = 2166136261u;
  auto add = [&](s32 word) { check = (check ^ static_cast<u32>(word)) * 16777619u; };
  for (const auto& row : SaveBlock.courseRecord) {
    for (s32 word : row) add(word);
  }
  for (const auto& character : SaveBlock.characterRecord) {
    for (const auto& row : character.rows) {
      for (s32 word : row) add(word);
    }
  }
  DebugLog("results: RaceCount %i, records %08x\n", SaveBlock.RaceCount, check);
}

// Prepares one showing of the screen. Times and places are settled first, since the tracing, the
// place picture and the stage animations read them; the fade, the cursor and the clock come last.
void EnterResults(s32 layout) {
  Layout = layout;
  // The flag is cleared whatever the colour depth, but the tables are rebuilt only in 8-bit modes
  // and for the courses from the island to the ruin.
  if (PaletteDirty != 0) {
    PaletteDirty = 0;
    if (SBPP == 8 && Course >= COURSE_ISLAND && Course <= COURSE_RUIN) {
      const u8* palette = CoursePalette(Course, Weather == 2);
      if (palette != nullptr) MakePaletteTables(palette, 0x10001);
    }
  }
  RestJetFlames();
  if (PlayState == PLAY_LIVE) {
    UpdateRaceRecords();
  } else {
    // ReplayResult holds the three laps, the total, the lap counter and the place, in that order.
    // The lap counter is needed too: without 3 there, Finished fails and the panels show dashes.
    // Only racer 0 is restored.
    Racer& r0 = Players[0];
    for (s32 k = 0; k < 3; ++k) {
      ResultLapTimes[0][k] = ReplayResult[k];
      // The racer's own copy keeps the low 24 bits, while ResultLapTimes above gets the whole
      // word.
      r0.lapTime[k] = static_cast<u32>(ReplayResult[k]) & 0xFFFFFF;
    }
    ResultTotals[0] = ReplayResult[3];
    r0.lap = static_cast<s16>(ReplayResult[4]);
    r0.place = static_cast<s16>(ReplayResult[5]);
  }
  TraceRecords();
  ResetView();
  // The tint must be chosen before LoadResultsPages, which applies MenuTintR, G and B to the
  // background as it loads.
  TintByMode();
  LoadResultsPages();
  LoadCharacterGouraudTables();
  TintCharacterGouraudTables(0, 0, 0);

  constexpr s32 speeds[3] = {28, 39, 17};
  for (s32 k = 0; k < 3; ++k) {
    EmblemAngle[k] = 0;
    EmblemSpeed[k] = speeds[k];
  }
  const s32 players = ResultPlayers4();
  for (s32 i = 0; i < players; ++i) {
    Racer& r = Players[i];
    // Outside multiplayer only racer 0 gets a new animation. The id has to be set before the
    // restart that follows.
    if (i == 0 || GameMode == MODE_MULTIPLAYER) r.animId = static_cast<s16>(StageAnimation(i));
    RestartShowcaseAnimation(r);
  }

  FadeState = 1;
  FadeStep = 8;
  // From -256 in steps of 8 the level needs 32 steps to reach 0. ResultsInput takes nothing until
  // FadeState is 0.
  FadeLevel = -256;
  AnimFrame = 0;
  HotKeyHeld = 1;

  // Only layout 0 offers the replay, and after a network race leaving is the sole choice. The
  // cursor starts on the set's first choice.
  ChoiceSet = LastRaceWasNetwork != 0 ? 2 : (layout == 0 ? 0 : 1);
  ResultChoice = ChoiceSet;
  // The place, the target and the drawn x start equal, so the cursor begins at rest.
  WorkArea[11] = WorkArea[12] = WorkArea[13] = ChoiceX[ChoiceSet][ResultChoice];
  // ResultsScreen returns MenuChoice, so this is the answer unless a choice replaces it before the
  // screen ends.
  MenuChoice = SCREEN_TIMEOUT;
  PlayCD(ResultsTrack);
  OnResultsTrack = true;
  // Taken after the loading, so slow loads do not use up the waiting time.
  EntryTime = timeGetTime();
}

void ResultsInput() {
  if (AnimFrame <= 8 || FadeState != 0) return;
  const PadWord pad = MenuPad;
  // A press counts only once the cursor has come to rest, so the choice taken is the one the
  // highlight shows.
  if ((pad & (PAD_A | PAD_C)) != 0 && ScreenCursorArrived()) EndScreen(ResultChoice, 2);
  // This is checked before the return below, so a gliding cursor does not hold up the time-out.
  if (SecondsSince(EntryTime) > ResultsTimeOut) EndScreen(ChoiceLeave, 0);
  if (!ScreenCursorArrived()) return;
  const bool left = (pad & PAD_LEFT) != 0, right = (pad & PAD_RIGHT) != 0;
  // Left and right together cancel out. The cursor stops at both ends instead of wrapping: with
  // set 1 it moves only between choices 1 and 2.
  if (left && !right && ResultChoice > ChoiceSet) {
    --ResultChoice;
    PlaySoundEffect(1, 0, 0, 0);
  } else if (right && !left && ResultChoice < ChoiceLeave) {
    ++ResultChoice;
    PlaySoundEffect(1, 0, 0, 0);
  }
  // Only the target moves here; GlideScreenCursor in the main loop brings the cursor to it over
  // later frames.
  WorkArea[12] = ChoiceX[ChoiceSet][ResultChoice];
}

}  // namespace

// Gives the rows of a character's record table that hold the lap and race records of a kind of
// race. A -1 means the kind has no such record, and an unknown kind has neither.
ResultRecordRows RecordRowsOfKind(s32 kind) {
  switch (kind) {
    case 4: return {0, 1};
    case 0: return {2, 3};
    case 1: return {4, 5};
    case 2: return {6, -1};
    case 3: return {7, -1};
    default: return {-1, -1};
  }
}

void PXL_DrawLapTimePanel(s32 x, s32 y, s32 player, s32 lap, s32 kind) { LapTimePanel(true, x, y, player, lap, kind); }
void D3D_DrawLapTimePanel(s32 x, s32 y, s32 player, s32 lap, s32 kind) { LapTimePanel(false, x, y, player, lap, kind); }
void PXL_DrawRacePanel(s32 x, s32 y, s32 player, s32 kind) { RacePanel(true, x, y, player, kind); }
void D3D_DrawRacePanel(s32 x, s32 y, s32 player, s32 kind) { RacePanel(false, x, y, player, kind); }
void PXL_DrawLapRecordPanel(s32 x, s32 y, s32 player, s32 kind) { LapRecordPanel(true, x, y, player, kind); }
void D3D_DrawLapRecordPanel(s32 x, s32 y, s32 player, s32 kind) { LapRecordPanel(false, x, y, player, kind); }
void PXL_DrawRaceRecordPanel(s32 x, s32 y, s32 player, s32 kind) { RaceRecordPanel(true, x, y, player, kind); }
void D3D_DrawRaceRecordPanel(s32 x, s32 y, s32 player, s32 kind) { RaceRecordPanel(false, x, y, player, kind); }
void PXL_DrawBestFinisherPanel(s32 x, s32 y, s32 kind) { BestFinisherPanel(true, x, y, kind); }
void D3D_DrawBestFinisherPanel(s32 x, s32 y, s32 kind) { BestFinisherPanel(false, x, y, kind); }
void PXL_DrawResultTimes(s32 layout) { ResultTimes(true, layout); }
void D3D_DrawResultTimes(s32 layout) { ResultTimes(false, layout); }

void DrawResultSpinners(s32 x, s32 y, s32 z, s32 player) {
  if (player < 0 || player >= 5) return;
  const Racer& r = Players[player];
  s32 n = r.balloons;
  if (n <= 0) return;
  if (n > ResultSpinnerMax) n = ResultSpinnerMax;
  // A type outside the table takes the first radius, so the lookup stays in range.
  const s32 radius = r.type >= 0 && r.type < 10 ? SpinnerRadius[r.type] : SpinnerRadius[0];
  // The markers share the circle evenly: 4 stand 1024 apart. A count that does not divide 4096
  // leaves a slightly wider last gap, as with 5, where the step is 819 and the last gap 820.
  const s32 step = 4096 / n;
  // The ring turns once in 256 frames, 16 units a frame.
  s32 angle = (AnimFrame & 255) * 16;
  for (s32 j = 0; j < n; ++j, angle += step) {
    const s32 marker = CollectedMarkers[player][j];
    // A marker number out of range is skipped, but the loop still advances the angle, so its gap
    // stays and the others keep their places.
    if (marker < 0 || marker >= PickupMarkerCount) continue;
    const PickupMarker& m = PickupMarkers[marker];
    const s32 a = angle & 4095;
    // The tables are scaled by 16384: at a cosine of 16384 a radius of 64 moves the marker 64 to
    // the side. The product comes before the division to keep the fraction.
    const s32 mx = x + radius * CosTable[a] / 16384;
    const s32 mz = z - radius * SinTable[a] / 16384;
    if (UsesSoftwareRenderer()) {
      PXL_DrawItemModel(mx, y, mz, 0, 0, 0, 0, 3, m.red, m.green, m.blue);
    } else {
      D3D_DrawItemModel(mx, y, mz, 0, 0, 0, 3, m.red, m.green, m.blue);
    }
  }
}

void DrawResultLandmark(s32 spin) {
  if (Course < COURSE_ISLAND || Course > CourseCount || VisObj == nullptr) return;
  const s32 index = LandmarkObject[Course - 1];
  // The object may be absent from the loaded track, so the index is checked against VisObjCount
  // before use.
  if (index >= VisObjCount) return;
  s32 y = 0, x = 0;
  // With one player the landmark stands opposite the racer, and with three it goes to the side the
  // fourth racer would fill. With two or four it stays in the middle.
  if (PlayerCount == 1) {
    x = 128;
    y = 50;
  } else if (PlayerCount == 3) {
    x = 128;
    y = -65;
  }
  TrackObject* object = &VisObj[index];
  const s32 divisor = LandmarkDivisor[Course - 1];
  if (UsesSoftwareRenderer()) {
    PXL_DrawModelAt(x, y, 352, 3840, 4095 - spin, 0, object, 0, 0, divisor);
  } else {
    D3D_DrawModelAt(x, y, 352, 3840, 4095 - spin, 0, object, divisor);
  }
}

const char* PlaceEmblemPicture(s32 place) {
  static constexpr const char* pictures[5] = {
      "bin\\emap\\no1.raw", "bin\\emap\\no2.raw", "bin\\emap\\no3.raw", "bin\\emap\\no4.raw",
      "bin\\emap\\no5.raw",
  };
  return place >= 1 && place <= 5 ? pictures[place - 1] : nullptr;
}

void DrawResultEmblem() {
  const s32 place = Players[0].place;
  // The same range as PlaceEmblemPicture, so no emblem is drawn for a place that has no picture.
  if (place < 1 || place > 5) return;
  // Every place shows the plain mesh; its number is in the picture loaded
  // into the emblem page.
  if (UsesSoftwareRenderer()) {
    PXL_DrawEmblem(0, 80, 300, EmblemAngle[0], EmblemAngle[1], EmblemAngle[2], 1, 0);
  } else {
    D3D_DrawEmblem(0, 80, 300, EmblemAngle[0], EmblemAngle[1], EmblemAngle[2], 1, 0);
  }
}

// Draws and shows one frame with the callback of the path in use. The software path empties its
// buckets before the callback fills them and renders them after it, then flips. SCREEN_FAILED
// comes only from a failed software flip; the Direct3D path returns 0.
s32 PresentResultsFrame(ScreenDrawFn draw_soft, ScreenDrawFn draw_d3d) {
  if (UsesSoftwareRenderer()) {
    ClearScreenBuckets();
    PXL_DrawMenuBackground();
    if (draw_soft != nullptr) draw_soft();
    PXL_RenderResultsFrame();
    if (!FlipScreenFrame()) return SCREEN_FAILED;
  } else {
    D3D_PresentScreenFrame(draw_d3d);
  }
  return 0;
}

s32 ResultsScreen(s32 layout) {
  EnterResults(layout);
  for (;;) {
    const bool ended = BeginPlainScreenFrame();
    // Once the CD has left the screen's track it is stopped, and the flag keeps this from being
    // done again on later frames.
    if (OnResultsTrack && GetCDTrack() != ResultsTrack) {
      StopCD();
      OnResultsTrack = false;
    }
    // The end is tested before any input is read, so the last pass draws nothing and MenuChoice is
    // returned as it stands.
    if (ended) {
      StopCD();
      return MenuChoice;
    }
    LastInterlace = GameSettings.Interlace;
    ReadMenuPads();
    // The input sets the cursor's target first, so the glide that follows starts toward it in the
    // same frame.
    ResultsInput();
    GlideScreenCursor(4);

    StepCourseTextures();
    AdvanceCyclePhases();
    TurnEmblem();
    UpdateBlinkTimers(Players, RacerCount);
    const s32 players = ResultPlayers4();
    for (s32 i = 0; i < players; ++i) StepShowcaseAnimation(Players[i]);

    if (FadeState == 0) HandleViewportKeys();
    // Repeats after 512 frames and runs from 0 to 4088, so 4095 less Spin never goes below 0.
    Spin = (AnimFrame & 511) * 8;
    if (PresentResultsFrame(DrawResultsSoft, DrawResultsD3D) == SCREEN_FAILED) return SCREEN_FAILED;
    EndRaceFrame(0);
    FrameCount += 1;
    PaceScreenFrame();
  }
}

}  // namespace tarvex
