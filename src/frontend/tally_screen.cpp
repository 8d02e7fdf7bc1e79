// The emerald tally after a race in which a gem was taken: the gems the save
// block holds, and the one or two taken in the race, which join them after a
// win and fall away otherwise. The gem states it leaves in GemResult; the
// shell stores them in the save block after the results screen.
#include "assets/level_state.h"
#include "d3d/rects_2d.h"
#include "devices/cd_music.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "frontend/results_screen.h"
#include "base/save_block.h"
#include "frontend/scene_loaders.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/view_reset.h"
#include "platform/timer.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "frontend/function_keys.h"
#include "base/settings.h"
#include "softrender/rects_2d.h"
#include "softrender/screen_fade.h"

namespace tarvex {

namespace {

// The gems' places (x, y) about the centre of the ring.
constexpr s32 GemPlace[GemCount][2] = {{-111, -25}, {-37, -25}, {37, -25}, {111, -25},
                                       {-75, -75},  {0, -75},   {75, -75}};
// The gems' colours in the light scale (13 fraction bits).
constexpr s32 GemColour[GemCount][3] = {
    {0, 1600000, 1600000},       {0, 1600000, 0},       {1600000, 0, 1600000},
    {1600000, 1600000, 0},       {1600000, 800000, 0},  {1600000, 0, 0},
    {1600000, 1600000, 1600000},
};
// The small gem's eight frames on the first picture page and the large
// gem's seven on the second.
constexpr s32 SmallGemCell[8][2] = {{124, 0},  {124, 48}, {124, 96}, {124, 144},
                                    {188, 0},  {188, 48}, {188, 96}, {188, 144}};
constexpr s32 LargeGemCell[7][2] = {{0, 0}, {0, 64}, {0, 128}, {0, 192}, {80, 0}, {80, 64}, {80, 128}};
// The taken gems' starting places on the grid.
constexpr s32 TakenX[2] = {182, 272};
constexpr s32 TakenStartY = 40;
constexpr s32 GemFlags = POLY_QUAD | POLY_COLOURKEY | POLY_GOURAUD;
constexpr s32 TallySeconds = 6;
constexpr u32 LabelColour = 0xFFE0E0E0;

// The course's first and second gem when taken in this race (-1: not
// taken), their fall (y in 8.8 grid units, speed) and whether racer 0 won.
// The second keeps its own fall when the first was not taken; it is only
// drawn at the first's place then.
s32 TakenGem[2] = {-1, -1};
s32 TakenY[2] = {0, 0};
s32 TakenSpeed[2] = {0, 0};
bool Won = false;
DWORD TallyEntry = 0;
s32 TallyTrack = 19;

bool GemInRange(s32 gem) { return gem >= 0 && gem < GemCount; }

// A Direct3D colour channel from the light scale.
u32 D3DChannel(s32 c) {
  const s32 v = (c >> 13) + 64;
  return static_cast<u32>(v > 255 ? 255 : (v < 0 ? 0 : v));
}
u32 D3DGemColour(s32 gem) {
  const s32* c = GemColour[gem];
  return 0xFF000000u | D3DChannel(c[0]) << 16 | D3DChannel(c[1]) << 8 | D3DChannel(c[2]);
}

void DrawTallyLabels(bool soft) {
  const s32 page = BackTPage() + 1;
  auto label = [&](s32 x, s32 y, s32 w, s32 h, s32 u, s32 v, s32 tw, s32 th) {
    if (soft) {
      PXL_AddRect2D(x, y, 32, w, h, page, u, v, tw, th, 0);
    } else {
      D3D_AddRect2D(x, y, 200.0f, w, h, page, u, v, tw, th, LabelColour);
    }
  };
  label(32, 40, 116, 56, 0, 0, 58, 28);
  label(164, 40, 116, 56, 0, 32, 58, 28);
  if (!Won) label(320, 40, 96, 56, 0, 96, 48, 28);
  label(64, 128, 512, 64, 0, 192, 256, 32);
}

void DrawTally(bool soft) {
  for (s32 gem = 0; gem < GemCount; ++gem) {
    if (GemResult[gem] != 2) continue;
    if (soft) {
      PXL_DrawGemSprite(gem);
    } else {
      D3D_DrawGemSprite(gem);
    }
  }
  for (s32 k = 0; k < 2; ++k) {
    if (!GemInRange(TakenGem[k])) continue;
    const s32 x = k == 1 && !GemInRange(TakenGem[0]) ? TakenX[0] : TakenX[k];
    if (soft) {
      PXL_DrawLargeGemSprite(x, TakenY[k] >> 8, TakenGem[k]);
    } else {
      D3D_DrawLargeGemSprite(x, TakenY[k] >> 8, TakenGem[k]);
    }
  }
  DrawTallyLabels(soft);
}

void DrawTallySoft() { DrawTally(true); }
void DrawTallyD3D() { DrawTally(false); }

void EnterTally() {
  ResetView();
  if (SBPP == 8) MakePaletteTables(TallyPalette.data(), 0x10001);
  PaletteDirty = 1;

  TakenGem[0] = TakenGem[1] = -1;
  if (Course >= COURSE_ISLAND && Course <= COURSE_RUIN) {
    const s32* gems = CourseGems[Course - 1];
    if ((EmeraldTaken & 1) != 0) TakenGem[0] = gems[0];
    if ((EmeraldTaken & 2) != 0) TakenGem[1] = gems[1];
  }
  Won = Players[0].place == 1;
  for (s32 gem = 0; gem < GemCount; ++gem) GemResult[gem] = SaveBlock.emeraldState[gem];
  if (Won) {
    for (s32 gem : TakenGem) {
      if (GemInRange(gem)) GemResult[gem] = 2;
    }
  }

  EnterScreen("EmeraldTallyScreen", 127, 255, 255, "bin\\result\\em00.raw", "bin\\result\\em01.raw");
  FadeStep = 12;
  FadeLevel = -256;
  for (s32 k = 0; k < 2; ++k) {
    TakenY[k] = TakenStartY << 8;
    TakenSpeed[k] = 0;
  }
  TallyTrack = Won ? 20 : 19;
  PlayCD(TallyTrack);
  TallyEntry = timeGetTime();
}

}  // namespace

void PXL_DrawGemSprite(s32 gem) {
  if (!GemInRange(gem)) return;
  const s32* cell = SmallGemCell[(AnimFrame >> 1) & 7];
  const s32* c = GemColour[gem];
  PXL_AddRect2DShaded(2 * GemPlace[gem][0] + 256, 192 - 2 * GemPlace[gem][1], 2, 128, 96, BackTPage() + 1,
                      cell[0], cell[1], 64, 48, GemFlags, c[0], c[1], c[2]);
}

void D3D_DrawGemSprite(s32 gem) {
  if (!GemInRange(gem)) return;
  const s32* cell = SmallGemCell[(AnimFrame >> 1) & 7];
  D3D_AddRect2D(2 * GemPlace[gem][0] + 256, 192 - 2 * GemPlace[gem][1], 175.0f, 128, 96, BackTPage() + 1,
                cell[0], cell[1], 64, 48, D3DGemColour(gem));
}

void PXL_DrawLargeGemSprite(s32 x, s32 y, s32 gem) {
  if (!GemInRange(gem)) return;
  const s32* cell = LargeGemCell[(AnimFrame >> 1) % 7];
  const s32* c = GemColour[gem];
  PXL_AddRect2DShaded(2 * x - 80, 2 * y - 64, 1, 160, 128, BackTPage() + 2, cell[0], cell[1], 80, 64, GemFlags,
                      c[0], c[1], c[2]);
}

void D3D_DrawLargeGemSprite(s32 x, s32 y, s32 gem) {
  if (!GemInRange(gem)) return;
  const s32* cell = LargeGemCell[(AnimFrame >> 1) % 7];
  D3D_AddRect2D(2 * x - 80, 2 * y - 64, 150.0f, 160, 128, BackTPage() + 2, cell[0], cell[1], 80, 64,
                D3DGemColour(gem));
}

s32 EmeraldTallyScreen() {
  EnterTally();
  for (;;) {
    const bool ended = BeginPlainScreenFrame();
    if (GetCDTrack() != TallyTrack) StopCD();
    if (ended) {
      StopCD();
      return 1;
    }
    if (FadeState == 0 && SecondsSince(TallyEntry) > TallySeconds) FadeState = 2;
    LastInterlace = GameSettings.Interlace;
    ReadMenuPads();
    if (!Won) {
      for (s32 k = 0; k < 2; ++k) {
        if (SecondsSince(TallyEntry) < 2 + k) continue;
        TakenSpeed[k] += 64;
        TakenY[k] += TakenSpeed[k];
      }
    }
    if (FadeState == 0) HandleViewportKeys();
    if (PresentResultsFrame(DrawTallySoft, DrawTallyD3D) == SCREEN_FAILED) return SCREEN_FAILED;
    CountAndPaceScreenFrame();
  }
}

}  // namespace tarvex
