// The ending and the credits: the gem picture when the collection is
// complete, the credits track, the winning character's picture, the 37
// credits pages and the closing picture. Each picture and page fades in,
// shows for its seconds (or until START moves on, or START with accept or
// cancel stops the sequence) and fades out.
#include "frontend/credits.h"

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/lighting_tints.h"
#include "race/racers/racer_light.h"
#include "assets/texture_pages.h"
#include "d3d/racer_models.h"
#include "d3d/rects_2d.h"
#include "d3d/texture_pages.h"
#include "devices/cd_music.h"
#include "devices/input.h"
#include "devices/pad_readers.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/showcase_racer.h"
#include "frontend/title_screens.h"
#include "platform/test_seams.h"
#include "platform/timer.h"
#include "platform/win32.h"
#include "race/race_records.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "base/loop_state.h"
#include "base/tables.h"
#include "softrender/frame.h"
#include "softrender/racer_pass.h"
#include "softrender/rects_2d.h"
#include "softrender/screen_fade.h"

namespace tarvex {

s32 CreditsTextPage = 2;
s32 CreditsViewsPage = 3;
s32 CreditsMusicOn = 0;
s32 CreditsPictureCounter = 0;

const char* const EndingPictures[EndingPictureCount] = {
    "bin\\end\\emeralds.raw", "bin\\end\\brisko.raw", "bin\\end\\fenwy.raw",  "bin\\end\\grubbin.raw",
    "bin\\end\\lorra.raw",    "bin\\end\\drumvald.raw", "bin\\end\\mbrisko.raw", "bin\\end\\dfenwy.raw",
    "bin\\end\\mgrubb.raw",   "bin\\end\\mdrumv.raw",  "bin\\end\\sbrisko.raw", "bin\\end\\the_end.raw",
};

namespace {

constexpr s32 ShowSeconds = 4;
constexpr s32 LastPageSeconds = 20;
constexpr s32 CharacterCount = 10;
constexpr s32 ViewsPictureCount = 10;  // the pictures the counter runs through
constexpr s32 LastPageViewsPicture = 10;

// The pages the credits load, in page order from 0.
constexpr const char* CreditsPageFiles[6] = {
    "general\\player00.raw",     "general\\player01.raw",     "bin\\credits\\credit00.raw",
    "bin\\credits\\views00.raw", "bin\\credits\\views01.raw", "bin\\credits\\views02.raw",
};

// The ring on the last page shows every character had, up to ten; the
// racer records hold six, so the ring's further actors have records of
// their own.
constexpr s32 PlayerRecordCount = static_cast<s32>(sizeof Players / sizeof Players[0]);
Racer ExtraActors[CharacterCount - PlayerRecordCount];

Racer* Actor(s32 slot) {
  if (slot >= 0 && slot < PlayerRecordCount) return &Players[slot];
  if (slot >= PlayerRecordCount && slot < CharacterCount) return &ExtraActors[slot - PlayerRecordCount];
  return nullptr;
}

// The page's views picture: its number and centre, when it has one.
struct ViewsPicture {
  bool shown;
  s32 number, x, y;
};

// The single actor of pages 23-26: character and camera-space place.
struct PageActor {
  s32 character, x, y, z;
};
constexpr PageActor PageActors[4] = {
    {1, 160, 130, 512}, {3, -160, -150, 512}, {2, 160, 130, 512}, {0, -160, -150, 512}};
constexpr s32 FirstActorPage = 23;

void LoadCreditsPages() {
  if (UsesSoftwareRenderer()) {
    for (s32 page = 0; page < 6; ++page) LoadTPageRAW(page, CreditsPageFiles[page]);
  } else {
    for (s32 page = 0; page < 6; ++page) D3D_LoadTPageRGB(page, CreditsPageFiles[page]);
  }
}

// The start of a frame: one message read and FrameStartTime; the whole
// seconds since `start`.
s32 BeginCreditsFrame(DWORD start) {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  FrameStartTime = timeGetTime();
  return SecondsSince(start);
}

// While showing: the time-out and the pads. START moves on (1); START with
// accept or cancel stops the sequence (0); either starts the fade-out.
void CreditsInput(s32 seconds, s32 limit, s32& result) {
  ReadMenuPads();
  if (FadeState != 0) return;
  HandleViewportKeys();
  if (seconds > limit) FadeState = 2;
  if ((MenuPad & PAD_START) == 0) return;
  FadeState = 2;
  result = (MenuPad & (PAD_A | PAD_C)) != 0 ? 0 : 1;
}

// Test runs log each picture and page as it ends: the frames it was drawn
// for, the seconds it counted and its result.
void TraceCreditsShown(const char* what, s32 number, s32 frames, s32 seconds, s32 result) {
  if (TestTraceOn()) DebugLog("%s %i: %i frames, %i seconds, result %i\n", what, number, frames, seconds, result);
}

// Draws and shows one frame through the active renderer; false when the
// software flip failed (the game window is then destroyed).
bool PresentCreditsFrame(void (*soft)(), void (*d3d)()) {
  ScreenClearCount = 1;
  if (UsesSoftwareRenderer()) {
    ClearScreenBuckets();
    soft();
    PXL_RenderMenuFrame();
    if (!FlipScreenFrame()) return false;
  } else {
    D3D_PresentTitleFrame(d3d);
  }
  CountAndPaceScreenFrame();
  return true;
}

void StartFadeIn() {
  FadeLevel = -256;
  FadeState = 1;
  FadeStep = 12;
  AnimFrame = 0;
  HotKeyHeld = 1;
}

// What the page on show draws.
s32 ShownPage = 0;
ViewsPicture ShownViews{};

void DrawPageSoft() {
  const ViewsPicture& p = ShownViews;
  if (p.shown) {
    PXL_AddRect2D(p.x - 128, p.y - 128, DepthBand[12], 256, 256, CreditsViewsPage + p.number / 4,
                  128 * (p.number % 2), 128 * ((p.number % 4) / 2), 128, 128, 0);
  }
  LayoutCreditsPage(ShownPage);
  for (s32 i = 0; i < RacerCount; ++i) {
    Racer* r = Actor(i);
    if (r != nullptr) PXL_DrawRacerAt(r->x, r->y, r->z, 0, r->heading, 0, r, 0);
  }
}

void DrawPageD3D() {
  const ViewsPicture& p = ShownViews;
  if (p.shown) {
    D3D_AddRect2D(p.x - 128, p.y - 128, 2000.0f, 256, 256, CreditsViewsPage + p.number / 4,
                  128 * (p.number % 2), 128 * ((p.number % 4) / 2), 128, 128, 0xFFE0E0E0u);
  }
  LayoutCreditsPage(ShownPage);
  for (s32 i = 0; i < RacerCount; ++i) {
    Racer* r = Actor(i);
    if (r != nullptr) D3D_DrawRacerAt(r->x, r->y, r->z, 0, r->heading, 0, r);
  }
}

ViewsPicture PageViewsPicture(s32 page) {
  const s32 x = CreditsPagePos[page][0];
  ViewsPicture p{x != 320, page == CreditsLastPage ? LastPageViewsPicture : CreditsPictureCounter,
                 x == 160 ? 480 : 160, CreditsPagePos[page][1]};
  if (page == 24 || page == 26 || page == CreditsLastPage) p.y = 160;
  if (page == 23 || page == 25) p.y = 320;
  return p;
}

void SetPageActors(s32 page) {
  RacerCount = 0;
  if (page >= FirstActorPage && page < FirstActorPage + 4) {
    const PageActor& a = PageActors[page - FirstActorPage];
    SetCreditsActor(0, a.character, 6);
    Players[0].x = a.x;
    Players[0].y = a.y;
    Players[0].z = a.z;
    RacerCount = 1;
  } else if (page == CreditsLastPage) {
    for (s32 c = 0; c < CharacterCount; ++c) {
      if (SaveBlock.characterState[c] != 2) continue;
      SetCreditsActor(RacerCount, c, 0);
      RacerCount += 1;
    }
  }
}

// One frame of the actors: their animation, and their turn on the spot (one
// actor) or round the ring (several; `ring` carries the ring's angle).
void MoveActors(s32 page, s32& ring) {
  if (RacerCount == 0) return;
  UpdateBlinkTimers(Players, RacerCount < PlayerRecordCount ? RacerCount : PlayerRecordCount);
  if (RacerCount > PlayerRecordCount) UpdateBlinkTimers(ExtraActors, RacerCount - PlayerRecordCount);
  for (s32 i = 0; i < RacerCount; ++i) {
    StepCreditsActor(i);
    ApplyCharacterGouraud(Actor(i));
  }
  if (RacerCount == 1) {
    const s32 turn = (FrameCount & 127) * 32;
    Players[0].heading = (page & 1) != 0 ? 4095 - turn : turn;
    return;
  }
  const s32 step = 4096 / RacerCount;
  ring = (ring + 32) & 4095;
  for (s32 i = 0; i < RacerCount; ++i) {
    Racer& r = *Actor(i);
    r.heading = (ring + 2048) & 4095;
    r.x = ((SinTable[ring] * 256) >> 14) - 384;
    r.y = -350;
    r.z = ((SinTable[ring + 1024] * 256) >> 14) + 1280;
    ring = (ring + step) & 4095;
  }
}

}  // namespace

void SetCreditsActor(s32 slot, s32 character, s32 animation) {
  Racer* r = Actor(slot);
  if (r == nullptr) return;
  if (slot >= PlayerRecordCount) *r = Players[0];
  r->type = static_cast<s16>(character);
  r->modelIndex = static_cast<s16>(character);
  r->animId = static_cast<s16>(animation);
  RestartShowcaseAnimation(*r);
}

void StepCreditsActor(s32 slot) {
  if (Racer* r = Actor(slot)) StepShowcaseAnimation(*r);
}

s32 ShowEndingPicture(s32 index) {
  if (index < 0 || index >= EndingPictureCount) return 1;
  const char* picture = EndingPictures[index];
  if (UsesSoftwareRenderer()) {
    if (SBPP == 8) MakePaletteTables(EndingPalettes[index].data(), PALTABLES_INVERSE);
    PXL_LoadWallpaper(picture);
  } else {
    D3D_DestroyLevelTextures(TPageRole[TPSLOT_MENU]);
    D3D_LoadWallpaper(picture);
    D3D_ProcessTPageStates();
    D3DGenerateMaterials();
  }
  StartFadeIn();
  const DWORD start = timeGetTime();
  s32 result = 1;
  for (s32 frames = 0;; ++frames) {
    const s32 seconds = BeginCreditsFrame(start);
    if (CreditsMusicOn == 1 && GetCDTrack() != CreditsTrack) PlayCD(CreditsTrack);
    if (FadeState != 0) StepScreenFade();
    if (FadeLevel == -256) {
      TraceCreditsShown("ending picture", index, frames, seconds, result);
      return result;
    }
    CreditsInput(seconds, ShowSeconds, result);
    if (!PresentCreditsFrame([] { PXL_DrawWallpaper(); }, [] { D3D_DrawWallpaper(); })) return SCREEN_FAILED;
  }
}

s32 RunCreditsPage(s32 page) {
  if (page < 0 || page >= CreditsPageCount) return 1;
  ShownPage = page;
  ShownViews = PageViewsPicture(page);
  CreditsPictureCounter = (CreditsPictureCounter + 1) % ViewsPictureCount;

  const DWORD t0 = timeGetTime();
  StartFadeIn();
  const DWORD start = timeGetTime();
  s32 ring = static_cast<s32>(t0 & 4095);
  s32 result = 1;
  SetPageActors(page);
  const s32 limit = page == CreditsLastPage ? LastPageSeconds : ShowSeconds;
  for (s32 frames = 0;; ++frames) {
    const s32 seconds = BeginCreditsFrame(start);
    if (GetCDTrack() != CreditsTrack) PlayCD(CreditsTrack);
    if (FadeState != 0) StepScreenFade();
    if (FadeLevel == -256) {
      TraceCreditsShown("credits page", page, frames, seconds, result);
      return result;
    }
    CreditsInput(seconds, limit, result);
    MoveActors(page, ring);
    if (!PresentCreditsFrame(DrawPageSoft, DrawPageD3D)) return SCREEN_FAILED;
  }
}

s32 CreditsScreen() {
  InitCredits();
  CreditsPictureCounter = 0;
  TPageRole[TPSLOT_PLAYER0] = 0;
  TPageRole[TPSLOT_PLAYER1] = 1;
  CreditsTextPage = 2;
  CreditsViewsPage = 3;
  TPageRole[TPSLOT_MENU] = 6;
  if (UsesSoftwareRenderer()) {
    // At 8 bits the pages wait for the credits palette.
    if (SBPP != 8) LoadCreditsPages();
  } else {
    D3D_DestroyAllTextures();
    LoadCreditsPages();
    D3D_ProcessTPageStates();
    D3DGenerateMaterials();
  }
  AssignCharacterPolygonPages();
  LoadCharacterGouraudTables();
  TintCharacterGouraudTables(0, 0, 0);

  // Only a stop (0) ends the sequence early; a failed flip has destroyed
  // the window, so the credits end at once and report it.
  CreditsMusicOn = 0;
  s32 r = 1;
  if (AllComplete != 0) r = ShowEndingPicture(EndingGemPicture);
  if (r == 1) {
    PlayCD(CreditsTrack);
    CreditsMusicOn = 1;
    r = ShowEndingPicture(Players[0].type + 1);
  }
  if (r == 1 && UsesSoftwareRenderer() && SBPP == 8) {
    MakePaletteTables(CreditsPalette.data(), PALTABLES_INVERSE | PALTABLES_SHADE);
    LoadCreditsPages();
  }
  for (s32 page = 0; r == 1 && page < CreditsPageCount; ++page) r = RunCreditsPage(page);
  if (r == 1) r = ShowEndingPicture(EndingClosingPicture);
  if (r == SCREEN_FAILED) return SCREEN_FAILED;
  StopCD();
  return 1;
}

}  // namespace tarvex
