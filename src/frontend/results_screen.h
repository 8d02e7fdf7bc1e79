// The screens after a race: the results (the players' characters on a
// turning stage with the course's landmark, the race's times against the
// saved records and the choice of replay, race again or leave) and the
// emerald tally (the seven gems of the save block and the ones taken in the
// race). Both draw through the software draw list or the Direct3D buckets,
// by RenderMode; ResultsScreen and EmeraldTallyScreen themselves are declared
// with the other screens (frontend/screens.h).
#pragma once

#include "assets/course_landmarks.h"
#include "frontend/screen_loop.h"
#include "platform/types.h"

namespace tarvex {

// 1 while the 8-bit palette is the tally's own: the tally screen sets it once
// it installs its palette, the results screen clears it when it puts the
// course's palette back.
extern s32 PaletteDirty;

// The results layouts: 0 single race, 1 multiplayer race, 2 other
// multiplayer kinds, 3-6 the time-attack kinds 0, 1, 3 and 2.
inline constexpr int ResultLayoutCount = 7;
// The record kind each layout compares with: it picks the race and lap
// record rows of the racer's character.
inline constexpr s32 ResultKindOfLayout[ResultLayoutCount] = {4, 4, 2, 0, 1, 2, 3};

// The race and lap record rows of a kind (-1 where the kind has no lap row).
struct ResultRecordRows {
  s32 race;
  s32 lap;
};
ResultRecordRows RecordRowsOfKind(s32 kind);

// The panels of the results, at (x, y) on the 320 x 240 grid: the label to
// the left of (2x, 2y) and the time at it. Software queues into bucket 32,
// Direct3D adds at depth 10.
//   lap panel: player c's lap d (0-2), dashes while that lap is not done,
//     the alternate digits when it equals the lap record;
//   race panel: player c's total, dashes until finished;
//   lap-record and race-record panels: the record of player c's character;
//   best-finisher panel: the first player in order that finished.
void PXL_DrawLapTimePanel(s32 x, s32 y, s32 player, s32 lap, s32 kind);
void D3D_DrawLapTimePanel(s32 x, s32 y, s32 player, s32 lap, s32 kind);
void PXL_DrawRacePanel(s32 x, s32 y, s32 player, s32 kind);
void D3D_DrawRacePanel(s32 x, s32 y, s32 player, s32 kind);
void PXL_DrawLapRecordPanel(s32 x, s32 y, s32 player, s32 kind);
void D3D_DrawLapRecordPanel(s32 x, s32 y, s32 player, s32 kind);
void PXL_DrawRaceRecordPanel(s32 x, s32 y, s32 player, s32 kind);
void D3D_DrawRaceRecordPanel(s32 x, s32 y, s32 player, s32 kind);
void PXL_DrawBestFinisherPanel(s32 x, s32 y, s32 kind);
void D3D_DrawBestFinisherPanel(s32 x, s32 y, s32 kind);

// Every panel of one frame of a results layout.
void PXL_DrawResultTimes(s32 layout);
void D3D_DrawResultTimes(s32 layout);

// The ring of markers a player collected in the balloon game, turning round
// the racer at the camera-space point (x, y, z). A racer with no marker
// draws none; one with more than five draws five.
void DrawResultSpinners(s32 x, s32 y, s32 z, s32 player);
inline constexpr s32 ResultSpinnerMax = 5;

// The course landmark of the results stage: object LandmarkObject[Course-1]
// of the loaded course (assets/course_landmarks.h), drawn only when the
// course holds that many objects.
void DrawResultLandmark(s32 spin);

// The place emblem of a single race, for racer 0's place; nothing for a
// place outside 1-5.
void DrawResultEmblem();
// The picture of the place emblem, "bin\emap\noN.raw" for a place 1-5; null
// for any other place.
const char* PlaceEmblemPicture(s32 place);

// The emerald tally's gems: a small gem (a collected one) and the large gem
// of one taken in the race, at grid (x, y) (y in whole grid units).
void PXL_DrawGemSprite(s32 gem);
void D3D_DrawGemSprite(s32 gem);
void PXL_DrawLargeGemSprite(s32 x, s32 y, s32 gem);
void D3D_DrawLargeGemSprite(s32 x, s32 y, s32 gem);
inline constexpr int GemCount = 7;
// The gems of courses 1-4, first and second (-1: none).
inline constexpr s32 CourseGems[4][2] = {{0, -1}, {2, 1}, {5, 6}, {3, 4}};

// The end of a frame of both screens: the drawing through the active
// renderer (software: the emptied buckets, the menu background and
// draw_soft, shown through the results presenter; Direct3D: as every
// screen's frame), then the flip. SCREEN_FAILED when the software flip
// failed (the game window is then destroyed), else 0. The caller counts
// the frame and paces it.
s32 PresentResultsFrame(ScreenDrawFn draw_soft, ScreenDrawFn draw_d3d);

}  // namespace tarvex
