// The two logo screens and the title screen with its card.
#include "frontend/title_screens.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/ambient_sprites.h"
#include "d3d/buckets.h"
#include "d3d/emblem.h"
#include "d3d/racer_models.h"
#include "d3d/rects_2d.h"
#include "d3d/texture_pages.h"
#include "devices/cd_music.h"
#include "devices/pad_readers.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "base/network_mode.h"
#include "platform/threads.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/effects/ambient_particles.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "scene/effect_cells.h"
#include "base/debug_log.h"
#include "base/tables.h"
#include "softrender/ambient_sprites.h"
#include "softrender/draw_list.h"
#include "softrender/emblem.h"
#include "softrender/models_at_place.h"
#include "softrender/frame.h"
#include "softrender/rects_2d.h"
#include "softrender/screen_fade.h"

namespace tarvex {

// Angles here count 4096 to a full turn, so 2048 is half a turn. TitleScreen overwrites this with
// TitleAngle on entry, and each card flip then adds another half turn.
s32 TitleAngleTarget = 2048;
s32 TitleEmblemAngle[3] = {0, 0, 0};
s32 TitlePhase = 0;
// Indexed by channel, then corner. The corners run clockwise from the picture's top left, and both
// quad drawers rely on that order.
s32 TitleCardColour[3][4] = {
    {255, 0, 0, 255},  // red of corners 0-3
    {0, 255, 0, 0},    // green
    {0, 0, 255, 255},  // blue
};
s32 TitleCardTarget[3][4];
const s32 EmblemColourTable[7][6] = {
    {255, 0, 0, 0, 0, 255},     {255, 127, 0, 127, 0, 255}, {255, 255, 0, 255, 0, 255},
    {0, 255, 0, 255, 0, 255},   {0, 0, 0, 255, 255, 255},   {127, 0, 127, 0, 255, 255},
    {255, 0, 255, 0, 255, 0},
};
// Stepped before it is used, so the first press applies row 1 and row 0 comes round on the
// seventh. It keeps its value between visits to the title.
s32 EmblemColourIndex = 0;
s32 EmblemColourLatch = 0;
// Scene object indices. The position in this list also picks the column in TitleModelX, so object
// 2 stands at x -500 and object 0 at x 0.
const s32 TitleModelOrder[TitleModelCount] = {2, 3, 4, 5, 0};

namespace {

constexpr s32 TitleTrack = 2;
constexpr s32 TitleModelX[TitleModelCount] = {-500, -350, -200, -100, 0};
constexpr s32 TitleModelY = 300;

// A scene object that the loaded scene holds, or null.
TrackObject* SceneObject(s32 index) {
  // Callers must cope with null. They skip that model and carry on with the rest.
  if (VisObj == nullptr || index < 0 || index >= VisObjCount || index >= VisObjMax) return nullptr;
  return &VisObj[index];
}

// Accept or cancel held together with back: the logos' and the title's skip.
bool SkipHeld() { return (MenuPad & (PAD_A | PAD_C)) != 0 && (MenuPad & PAD_B) != 0; }

// Returns 1 when the screen ends normally and SCREEN_FAILED when the software flip fails. The skip
// and the time limit count only while FadeState is 0, and they merely set it to 2; the loop leaves
// later, through BeginPlainScreenFrame.
s32 LogoScreen(const char* name, const char* picture) {
  DebugLog("\n%s\n\n", name);
  TPageRole[TPSLOT_MENU] = 1;
  // The title card is drawn from page 0 as well, and TitleScreen loads no pages itself, so that
  // page has to be in place before the title runs.
  TPageRole[TPSLOT_PLAYER0] = 0;
  if (UsesSoftwareRenderer()) {
    LoadTPageRAW(0, "general\\player00.raw");
    PXL_LoadWallpaper(picture);
  } else {
    D3D_DestroyAllTextures();
    D3D_LoadTPageRGB(0, "general\\player00.raw");
    D3D_LoadWallpaper(picture);
    D3D_ProcessTPageStates();
    D3DGenerateMaterials();
  }
  FadeLevel = -256;
  FadeState = 1;
  FadeStep = 12;
  AnimFrame = 0;
  HotKeyHeld = 1;
  const DWORD start = timeGetTime();

  for (;;) {
    if (BeginPlainScreenFrame()) return 1;
    const s32 seconds = SecondsSince(start);
    ReadMenuPads();
    if (FadeState == 0) {
      HandleViewportKeys();
      if (seconds > 3 || SkipHeld()) FadeState = 2;
    }
    ScreenClearCount = 1;

    if (UsesSoftwareRenderer()) {
      ClearScreenBuckets();
      PXL_DrawWallpaper();
      PXL_RenderMenuFrame();
      if (!FlipScreenFrame()) return SCREEN_FAILED;
    } else {
      // The lambda must stay without captures, because the parameter is a plain function pointer.
      D3D_PresentTitleFrame([] { D3D_DrawWallpaper(); });
    }
    CountAndPaceScreenFrame();
  }
}

// One of the twelve card channel values, in the order red 0, green 0,
// blue 0, red 1, ...
s32& CardColour(int n) { return TitleCardColour[n % 3][n / 3]; }
// For example n = 7 gives [1][2], the green of corner 2.
s32& CardTarget(int n) { return TitleCardTarget[n % 3][n / 3]; }

// Drift speeds with random signs.
void StartEmblemDrift() {
  // WorkArea[0] to [2] are the emblem's speeds about its three axes. WorkArea[3] is the state
  // counter MoveEmblem reads: 0 swings freely, 1 to 128 follows a nudge, above that eases to rest.
  WorkArea[0] = 28;
  if (rand() > 16384) WorkArea[0] = -WorkArea[0];
  WorkArea[1] = 39;
  if (rand() > 16384) WorkArea[1] = -WorkArea[1];
  WorkArea[2] = 0;
  WorkArea[3] = 0;
}

// The five models sway and bob in a wave running through them.
void SwayTitleModels() {
  // A step of 64 brings the wave round every 64 frames.
  WorkArea[10] = (WorkArea[10] + 64) & 4095;
  s32 a = WorkArea[10];
  s32 b = WorkArea[10];
  for (int i = TitleModelCount - 1; i >= 0; --i) {
    if (TrackObject* o = SceneObject(TitleModelOrder[i])) {
      o->rotY = static_cast<s16>((-(SinTable[a] >> 5)) & 4095);
      o->pivotZ = (SinTable[b] >> 8) + 1024;
      o->z = o->pivotZ;
    }
    // The phases advance even when an object is absent, so the other models keep their places in
    // the wave. With a start of 64, the last model uses 64 for both, the one before it 832 for the
    // turn and 1344 for the bob.
    a = (a + 768) & 4095;
    b = (a + 512) & 4095;
  }
}

// A pad nudge: one of the emblem's speeds moves by `step` while it is
// within 48 of rest on that side, and the nudge's 128 frames begin.
void NudgeEmblem(s32& speed, s32 step) {
  // A speed of 48 may still step to 50. MoveEmblem takes one unit off again in the same frame, so
  // from rest a held direction gains a net one per frame, and holding it keeps restarting the 128
  // frames.
  if (step < 0 ? speed >= -48 : speed <= 48) speed += step;
  WorkArea[3] = 1;
}

// The emblem swings like a pendulum about its rest position; a pad nudge
// takes over for 128 frames, then it eases back to rest and drifts again.
void MoveEmblem() {
  const s32 t = WorkArea[3];
  // The counter passes through here from 129 to 384, which makes 256 frames of easing before the
  // drift restarts.
  if (t > 128) {
    WorkArea[3] += 1;
    for (int k = 0; k < 3; ++k) {
      s32& angle = TitleEmblemAngle[k];
      if (angle > 2048) {
        // Angles above 2048 count as negative, so they ease up toward 4096 and the others down
        // toward 0. Integer division ends the motion once the angle is within 31 units of rest.
        angle += (4096 - angle) / 32;
        // The speed is kept equal to the easing step, with the sign that angle minus speed
        // expects, so a nudge that cuts in continues from the current motion.
        WorkArea[k] = -(4096 - angle) / 32;
      } else {
        angle -= angle / 32;
        WorkArea[k] = angle / 32;
      }
    }
    if (WorkArea[3] > 384) StartEmblemDrift();
  } else if (t >= 1) {
    WorkArea[3] += 1;
    for (int k = 0; k < 3; ++k) {
      if (WorkArea[k] > 0) {
        WorkArea[k] -= 1;
      } else if (WorkArea[k] < 0) {
        WorkArea[k] += 1;
      }
      TitleEmblemAngle[k] = (TitleEmblemAngle[k] - WorkArea[k]) & 4095;
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      // The pull is always one unit toward rest. A start speed of 28 at angle 0 becomes 29, then
      // falls by one a frame, so the emblem swings 29 + 28 + ... + 1 = 435 units out before it
      // turns back.
      WorkArea[k] += TitleEmblemAngle[k] > 2048 ? -1 : 1;
      TitleEmblemAngle[k] = (TitleEmblemAngle[k] - WorkArea[k]) & 4095;
    }
  }
}

// Each corner colour drifts 5 a frame toward its target; one that reaches it
// draws a new one.
void DriftCardColours() {
  for (int n = 0; n < 12; ++n) {
    s32& value = CardColour(n);
    s32& target = CardTarget(n);
    // The last step is cut short so that the value lands exactly on its target: 250 with target
    // 253 becomes 253, not 255. Without this the equality test below could be missed forever.
    if (value < target) {
      value = value + 5 < target ? value + 5 : target;
    } else if (value > target) {
      value = value - 5 > target ? value - 5 : target;
    }
    // With a RAND_MAX of 32767 this gives 0 to 255, which keeps every channel within a byte.
    if (value == target) target = rand() / 128;
  }
}

// The card turns 64 a frame toward its target the shorter way; half a turn
// turns upward.
void TurnTitleCard() {
  // The mask turns the difference into the upward distance. From 4000 to 100 it is 196, covered in
  // steps of 64, 64, 64 and 4 across the wrap; a full flip of 2048 takes 32 frames.
  const s32 diff = (TitleAngleTarget - TitleAngle) & 4095;
  if (diff == 0) return;
  if (diff <= 2048) {
    TitleAngle = (TitleAngle + (diff < 64 ? diff : 64)) & 4095;
  } else {
    const s32 back = 4096 - diff;
    TitleAngle = (TitleAngle - (back < 64 ? back : 64)) & 4095;
  }
}

// The card's shape this frame: its depth and the depths of its left and
// right edges, the edges' columns, its centre and the half heights.
struct TitleCardShape {
  // L and R mean the edges of the picture, not of the screen: half a turn changes the cosine's
  // sign, swaps the two columns and so shows the picture mirrored.
  s32 d, zL, zR;
  s32 xL, xR, cx, cy;
  s32 hL, hR, hM;
};

// Advances TitlePhase, so it must run once per drawn frame; a second call would speed up the
// wobble.
TitleCardShape ShapeTitleCard() {
  TitlePhase = (TitlePhase + 75) & 4095;
  TitleCardShape s{};
  // 64 frames times 64 is exactly one turn of the table, so the bob repeats without a jump.
  s.d = SinTable[(AnimFrame & 63) * 64] / 192 + 640;
  const s32 theta = (SinTable[TitlePhase] / 45 + TitleAngle) & 4095;
  const s32 sn = SinTable[theta];
  const s32 cs = CosTable[theta];
  // One edge comes nearer by as much as the other recedes. Dividing the columns and half heights
  // by these depths gives the perspective.
  s.zL = (-sn) / 128 + s.d;
  s.zR = sn / 128 + s.d;
  const s32 sx = ViewScaleX * 3 / 2;
  // 28 is half the picture's 56 texel rows, 200 to 255.
  const s32 hh = 28 * (ViewScaleY * 3 / 2);
  s.cx = ViewClipLeft + ViewScaleX * 405 / 512;
  s.cy = ViewClipTop + ViewScaleY * 390 / 512;
  s.xL = s.cx + sx * (cs / 128) / s.zL;
  s.xR = s.cx + sx * ((-cs) / 128) / s.zR;
  s.hL = hh / s.zL;
  s.hR = hh / s.zR;
  s.hM = hh / s.d;
  return s;
}

void SetCorner(DrawVertex& v, s32 x, s32 y, s32 u, s32 tv, s32 r, s32 g, s32 b) {
  v.x = x;
  v.y = y;
  v.u = u;
  v.v = tv;
  v.r = r;
  v.g = g;
  v.b = b;
}

}  // namespace

// The event stays reset while the frame is built and shown, which holds back a thread that waits
// on it. The callback has to run between D3D_BeginFrame and D3D_EndFrame, as it fills the buckets.
void D3D_PresentTitleFrame(void (*draw)()) {
  if (hHandshake4 != nullptr) ResetEvent(hHandshake4);
  D3D_ProcessTPageStates();
  D3D_ClearScreenFrame();
  if (FadeLevel < 0) D3D_DrawIrisWipe();
  D3D_BeginFrame();
  draw();
  D3D_EndFrame();
  D3DAppShowBackBuffer();
  if (hHandshake4 != nullptr) SetEvent(hHandshake4);
}

void PXL_DrawTitleScene() {
  PXL_DrawWallpaper();
  PXL_DrawEmblem(-225, 100, 960, TitleEmblemAngle[0], TitleEmblemAngle[1], TitleEmblemAngle[2], 0,
                 -16);
  for (int i = 0; i < TitleModelCount; ++i) {
    TrackObject* o = SceneObject(TitleModelOrder[i]);
    if (o == nullptr) continue;
    if (SBPP == 8) {
      PXL_DrawModelAtAlt(o->x, TitleModelY, o->z, 0, o->rotY, 0, o, 0, 0, 0);
    } else {
      PXL_DrawModelAt(o->x, TitleModelY, o->z, 0, o->rotY, 0, o, 0, 0, 0);
    }
  }
  PXL_DrawTitleQuad();
  PXL_DrawAmbientParticles();
}

// The wallpaper is added last here but first in PXL_DrawTitleScene, so the two orders are not
// interchangeable.
void D3D_DrawTitleScene() {
  D3D_DrawTitleQuad();
  D3D_DrawAmbientParticles();
  D3D_DrawEmblem(-225, 100, 960, TitleEmblemAngle[0], TitleEmblemAngle[1], TitleEmblemAngle[2], 0, 0);
  for (int i = 0; i < TitleModelCount; ++i) {
    TrackObject* o = SceneObject(TitleModelOrder[i]);
    if (o != nullptr) D3D_DrawModelAt(o->x, TitleModelY, o->z, 0, o->rotY, 0, o, 0);
  }
  D3D_DrawWallpaper();
}

s32 OrviLogoScreen() { return LogoScreen("OrviLogoScreen", "bin\\titles\\orvilogo.raw"); }

s32 QuillhavenLogoScreen() { return LogoScreen("QuillhavenLogoScreen", "bin\\titles\\qhlogo.raw"); }

// Returns 1 after start, 2 after a skip or 45 seconds, and SCREEN_FAILED when the software flip
// fails. Movement goes on during the fades, while the pad is obeyed only at FadeState 0.
s32 TitleScreen() {
  DebugLog("TitleScreen\n");
  TitleAngleTarget = TitleAngle;
  PlayCD(TitleTrack);
  HotKeyHeld = 1;
  // Both latches start set, so a button still held from the previous screen does nothing until it
  // is released.
  EmblemColourLatch = 1;
  s32 selectLatch = 1;
  TitlePhase = static_cast<s32>(timeGetTime() & 4095);
  const DWORD start = timeGetTime();
  EffectCells = RendererEffectCells();
  InitTitleParticles();
  for (int n = 0; n < 12; ++n) CardTarget(n) = rand() / 128;
  for (int i = 0; i < TitleModelCount; ++i) {
    if (TrackObject* o = SceneObject(TitleModelOrder[i])) {
      // Only x and y are placed here; SwayTitleModels supplies z and rotY before the first draw.
      o->pivotX = o->x = TitleModelX[i];
      o->pivotY = o->y = TitleModelY;
    }
  }
  WorkArea[10] = 0;
  AnimFrame = 0;
  StartEmblemDrift();
  s32 result = 2;

  for (;;) {
    if (BeginPlainScreenFrame()) {
      StopCD();
      // Finishes a flip that the exit cut short, so the card's side still agrees with MirrorMode
      // on the next visit.
      TitleAngle = TitleAngleTarget;
      return result;
    }
    const s32 seconds = SecondsSince(start);
    SwayTitleModels();
    ReadMenuPads();

    if (FadeState == 0) {
      if (MenuPad & PAD_START) {
        result = 1;
        FadeState = 2;
        PlaySoundEffect(2, 0, 0, 0);
      } else if (SkipHeld()) {
        result = 2;
        FadeState = 2;
      } else if (seconds >= 45) {
        result = 2;
        FadeState = 2;
        StopCD();
      } else if (CDPlaying == 1 && GetCDTrack() != TitleTrack) {
        // The title track plays once; the disc does not run on.
        StopCD();
      }

      if (MenuPad & PAD_UP) NudgeEmblem(WorkArea[0], -2);
      if (MenuPad & PAD_DOWN) NudgeEmblem(WorkArea[0], 2);
      if (MenuPad & PAD_LEFT) NudgeEmblem(WorkArea[1], -2);
      if (MenuPad & PAD_RIGHT) NudgeEmblem(WorkArea[1], 2);

      if (MenuPad & PAD_X) {
        if (EmblemColourLatch == 0) {
          EmblemColourIndex = (EmblemColourIndex + 1) % 7;
          const s32* c = EmblemColourTable[EmblemColourIndex];
          SetEmblemColours(c[0], c[1], c[2], c[3], c[4], c[5]);
        }
        EmblemColourLatch = 1;
      } else {
        EmblemColourLatch = 0;
      }

      if (MenuPad & (PAD_A | PAD_C)) {
        if (selectLatch == 0 && SaveBlock.mirrorAvailable == 1) {
          // The target and MirrorMode change together at once, and the card follows over the next
          // frames. A second press at angle 640 on the way from 0 to 2048 sets the target to 0
          // again, and the card turns back.
          TitleAngleTarget = (TitleAngleTarget + 2048) & 4095;
          MirrorMode = 1 - MirrorMode;
        }
        selectLatch = 1;
      } else {
        selectLatch = 0;
      }
    }

    // Runs after the pad is read, so a nudge already counts in this frame.
    MoveEmblem();
    DriftCardColours();
    if (SaveBlock.mirrorAvailable == 1) TurnTitleCard();
    if (FadeState == 0) HandleViewportKeys();
    UpdateTitleParticles();
    if ((AnimFrame & 31) == 25) ScreenClearCount = 2;

    if (UsesSoftwareRenderer()) {
      ClearScreenBuckets();
      PXL_DrawTitleScene();
      PXL_RenderMenuFrame();
      if (!FlipScreenFrame()) return SCREEN_FAILED;
    } else {
      D3D_PresentTitleFrame(D3D_DrawTitleScene);
    }
    CountAndPaceScreenFrame();
  }
}

// The corners carry no depth, so the card is split at its centre column, where the half height
// comes from the centre depth. That gives the picture a correct perspective point in the middle.
void PXL_DrawTitleQuad() {
  const TitleCardShape s = ShapeTitleCard();
  const auto light = [](int channel, int corner) { return TitleCardColour[channel][corner] << 13; };
  const auto middle = [](int channel, int a, int b) {
    // The sum shifted by 12 is the average shifted by 13: 255 and 0 give 255 << 12, half of full
    // light.
    return (TitleCardColour[channel][a] + TitleCardColour[channel][b]) << 12;
  };
  constexpr u16 flags = POLY_QUAD | POLY_COLOURKEY | POLY_GOURAUD;
  constexpr s32 top = 200 << 16;
  // Texel coordinates are 16.16 fixed point. This is just under 256, so it still falls on row 255
  // and not past the page.
  constexpr s32 bottom = 0xFFFFFF;

  // LinkDrawPoly takes no pointer, so each half is filled and linked before the next polygon is
  // requested. If none is left, that half is simply left out.
  if (DrawPoly* p = NextDrawPoly()) {
    SetCorner(p->corner[0], s.xL, s.cy - s.hL, 0, top, light(0, 0), light(1, 0), light(2, 0));
    SetCorner(p->corner[1], s.cx, s.cy - s.hM, 0x6FFFFF, top, middle(0, 0, 1), middle(1, 0, 1),
              middle(2, 0, 1));
    SetCorner(p->corner[2], s.cx, s.cy + s.hM, 0x6FFFFF, bottom, middle(0, 2, 3), middle(1, 2, 3),
              middle(2, 2, 3));
    SetCorner(p->corner[3], s.xL, s.cy + s.hL, 0, bottom, light(0, 3), light(1, 3), light(2, 3));
    p->flags = flags;
    p->tpage = 0;
    LinkDrawPoly(0);
  }
  if (DrawPoly* p = NextDrawPoly()) {
    // Uses the same centre column, heights and averaged colours as the first half's right side, so
    // the halves join without a visible step. Its texels start at 112, where the first half
    // stopped just short.
    SetCorner(p->corner[0], s.cx, s.cy - s.hM, 112 << 16, top, middle(0, 0, 1), middle(1, 0, 1),
              middle(2, 0, 1));
    SetCorner(p->corner[1], s.xR, s.cy - s.hR, 0xDFFFFF, top, light(0, 1), light(1, 1), light(2, 1));
    SetCorner(p->corner[2], s.xR, s.cy + s.hR, 0xDFFFFF, bottom, light(0, 2), light(1, 2),
              light(2, 2));
    SetCorner(p->corner[3], s.cx, s.cy + s.hM, 112 << 16, bottom, middle(0, 2, 3), middle(1, 2, 3),
              middle(2, 2, 3));
    p->flags = flags;
    p->tpage = 0;
    LinkDrawPoly(0);
  }
}

void D3D_DrawTitleQuad() {
  if (d3dappi.TextureStatus[0] != D3DTEXTURE_STATUS_READY) return;
  const TitleCardShape s = ShapeTitleCard();
  constexpr int page = 0;
  const s32 n = VerticeCount[page];
  // Room for the whole quad is checked before anything is written, so a full bucket drops the card
  // rather than half of it.
  if (n + 4 > D3DBucketVertexMax || IndexCount[page] + 6 > D3DBucketIndexMax) return;
  const s32 xs[4] = {s.xL, s.xR, s.xR, s.xL};
  const s32 ys[4] = {s.cy - s.hL, s.cy - s.hR, s.cy + s.hR, s.cy + s.hL};
  const s32 zs[4] = {s.zL, s.zR, s.zR, s.zL};
  const float tus[4] = {0.0f, 0.875f, 0.875f, 0.0f};
  const float tvs[4] = {0.78125f, 0.78125f, 1.0f, 1.0f};
  for (int k = 0; k < 4; ++k) {
    D3DTLVERTEX& v = Vertice[page][n + k];
    v.sx = static_cast<float>(xs[k]);
    v.sy = static_cast<float>(ys[k]);
    v.sz = static_cast<float>(zs[k]) / FarClipZf;
    // The reciprocal depth lets Direct3D correct the texture's perspective, so one quad is enough
    // here.
    v.rhw = 1.0f / static_cast<float>(zs[k]);
    v.color = 0xFF000000u | static_cast<u32>(TitleCardColour[0][k] & 255) << 16 |
              static_cast<u32>(TitleCardColour[1][k] & 255) << 8 |
              static_cast<u32>(TitleCardColour[2][k] & 255);
    v.specular = 0;
    v.tu = tus[k];
    v.tv = tvs[k];
  }
  // Two triangles share the diagonal from corner 0 to corner 2. With n = 8 the indices are 8, 9,
  // 10 and 8, 10, 11.
  u16* index = &Index[page][IndexCount[page]];
  const u16 base = static_cast<u16>(n);
  const u16 order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) index[i] = static_cast<u16>(base + order[i]);
  VerticeCount[page] += 4;
  IndexCount[page] += 6;
}

}  // namespace tarvex
