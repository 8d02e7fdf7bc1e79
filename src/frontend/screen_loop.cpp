// The steps every front-end screen's frame loop is made of, the background
// page's tint in both renderers and the rippling background mesh.
#include "frontend/screen_loop.h"

#include <cstdlib>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/rects_2d.h"
#include "d3d/texture_pages.h"
#include "devices/cd_music.h"
#include "display/draw_buckets.h"
#include "display/errors.h"
#include "display/framework.h"
#include "display/surface_services.h"
#include "frontend/menu_vars.h"
#include "frontend/screens.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "base/startup_state.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"
#include "softrender/screen_fade.h"

namespace tarvex {

// Written by EndScreen when the fade out starts, so it already holds the answer while the screen
// is still being drawn.
s32 MenuChoice = 0;
// The tint of the current background page, 0 to 255 per channel, stored by EnterScreen before it
// tints the page.
s32 MenuTintR = 0;
s32 MenuTintG = 0;
s32 MenuTintB = 0;

namespace {

// The menu track every screen of this pattern keeps playing.
constexpr s32 MenuTrack = 5;

// Whole seconds of the clock at the entry or the last restart, and the idle
// seconds the frame's start measured.
s32 IdleStartSecond = 0;
// Refreshed by BeginScreenFrame alone; a screen that uses BeginPlainScreenFrame keeps the old
// value.
s32 IdleSeconds = 0;

s32 ClockSecond() { return static_cast<s32>(timeGetTime() / 1000); }

// The background mesh: 8 x 8 points of a rippling sheet behind the menus.
constexpr int MeshSide = 8;
struct MeshPoint {
  s32 x, y, z;  // screen column and row, depth
  s32 u, v;     // texel position in 16.16
};

// Projects a flat grid, x from -1540 to 1540 and y from 1155 down to -1155, whose depth swings
// around 2250 with the sine table. Both renderers draw from this mesh, so the ripple has the same
// shape in each.
void BuildMenuMesh(MeshPoint (&mesh)[MeshSide][MeshSide]) {
  for (s32 r = 0; r < MeshSide; ++r) {
    for (s32 c = 0; c < MeshSide; ++c) {
      const s32 x = -1540 + 440 * c;
      const s32 y = 1155 - 330 * r;
      // 128 frames times 32 make one full turn of 4096, so the ripple repeats without a jump. The
      // row and column lags make it run diagonally, and the mask brings negative phases back into
      // the table: frame 0 at r = c = 1 gives -555, which becomes 3541.
      const s32 phase = ((AnimFrame & 127) * 32 - 222 * r - 333 * c) & 4095;
      const s32 z = 2250 - (SinTable[phase] >> 7);
      MeshPoint& p = mesh[r][c];
      p.x = ViewCentreX + x * ViewScaleX / z;
      p.y = ViewCentreY - y * ViewScaleY / z;
      p.z = z;
      // Half a texel plus 255/7 texels per column in 16.16: column 0 reads texel 0 and column 7
      // reads texel 255, so the mesh spans the page once without passing its edge.
      p.u = 0x8000 + 2387382 * c;
      p.v = 0x8000 + 2387382 * r;
    }
  }
}

// The corners of quad (r, c), in drawing order.
constexpr s32 QuadCornerRow[4] = {0, 0, 1, 1};
// With the rows above, the corners run round the rim of the quad: (r, c), (r, c+1), (r+1, c+1),
// (r+1, c). The index list of the Direct3D drawing relies on this order.
constexpr s32 QuadCornerColumn[4] = {0, 1, 1, 0};

bool SoftPageInRange(s32 page) { return page >= 0 && page < TPageSlotCount; }
bool DevicePageInRange(s32 page) { return page >= 0 && page < D3DTexturePageCount; }

// Logs a failed device call with its text; drawing goes on.
void CheckDeviceCall(HRESULT result, const char* call) {
  if (result != 0) LogFailedCall(call, result);
}

}  // namespace

// The scene loaders set this role, 4 for the title scene and 17 for the menu scene, so one of them
// must have run before a screen is entered.
s32 BackTPage() { return TPageRole[TPSLOT_MENU]; }

// Loads the background page and tints it in place, puts one or two pictures on the pages after it,
// then starts the fade and the idle clock. The after_drop step runs under Direct3D only, between
// dropping the old textures and loading the new ones.
void EnterScreen(const char* name, s32 tint_r, s32 tint_g, s32 tint_b, const char* picture1,
                 const char* picture2, ScreenEntryStep after_drop) {
  DebugLog("\n%s\n\n", name);
  MenuTintR = tint_r;
  MenuTintG = tint_g;
  MenuTintB = tint_b;
  const s32 back = BackTPage();
  if (UsesSoftwareRenderer()) {
    // Loaded afresh on each entry because the tint overwrites the grey levels it reads; tinting an
    // already tinted page would start from the wrong values.
    LoadTPageRAW(back, "general\\tarvex.raw");
    PXL_TintTPage(MenuTintR, MenuTintG, MenuTintB);
    LoadTPageRAW(back + 1, picture1);
    if (picture2 != nullptr) LoadTPageRAW(back + 2, picture2);
  } else {
    D3D_DestroyLevelTextures(back);
    if (after_drop != nullptr) after_drop();
    D3D_LoadTPageRGB(back, "general\\tarvex.raw");
    D3D_TintTPageRGB(MenuTintR, MenuTintG, MenuTintB);
    D3D_LoadTPageRGB(back + 1, picture1);
    if (picture2 != nullptr) D3D_LoadTPageRGB(back + 2, picture2);
    D3D_ProcessTPageStates();
    D3DGenerateMaterials();
  }
  AnimFrame = 0;
  FadeState = 1;
  HotKeyHeld = 1;
  // This moves the starting second but leaves the last measured idle time, so IdleSeconds is
  // cleared separately.
  RestartScreenIdle();
  IdleSeconds = 0;
}

// Takes at most one posted message per frame. FrameStartTime set here is the base for pacing and
// for the idle and elapsed seconds, so this must come first in a frame. Returns true once the fade
// stands at exactly -256.
bool BeginPlainScreenFrame() {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  FrameStartTime = timeGetTime();
  if (FadeState != 0) StepScreenFade();
  return FadeLevel == -256;
}

// Subtracts whole seconds, not milliseconds, so the result can run ahead by almost one: a start at
// 1999 ms and a frame at 2000 ms give 1.
s32 SecondsSince(DWORD start) {
  return std::abs(static_cast<s32>(FrameStartTime / 1000) - static_cast<s32>(start / 1000));
}

bool BeginScreenFrame() {
  const bool ended = BeginPlainScreenFrame();
  IdleSeconds = std::abs(static_cast<s32>(FrameStartTime / 1000) - IdleStartSecond);
  // Tested every frame, so the menu track is started again whenever another track, or none, is
  // reported.
  if (GetCDTrack() != MenuTrack) PlayCD(MenuTrack);
  return ended;
}

s32 ScreenIdleSeconds() { return IdleSeconds; }

void RestartScreenIdle() { IdleStartSecond = ClockSecond(); }

// Does not leave the screen at once: the loop goes on drawing until the frame start reports the
// end of the fade. A second call during the fade replaces the choice.
void EndScreen(s32 choice, s32 sound) {
  PlaySoundEffect(sound, 0, 0, 0);
  MenuChoice = choice;
  FadeState = 2;
}

// WorkArea[11] is the cursor's present position, [12] its target and [13] a copy kept equal to the
// position.
void GlideScreenCursor(s32 speed) {
  WorkArea[11] = StepToward(WorkArea[11], WorkArea[12], speed);
  WorkArea[13] = WorkArea[11];
}

bool ScreenCursorArrived() { return WorkArea[11] == WorkArea[12]; }

// The count and the bucket heads go back together, since last frame's heads point at polygons that
// the new frame will reuse.
void ClearScreenBuckets() {
  DrawPolyCount = 0;
  if (DrawBuckets == nullptr) return;
  for (int i = 0; i < DrawBucketsPerView; ++i) DrawBuckets[i] = nullptr;
}

bool FlipScreenFrame() {
  // Starting from an error makes a missing front buffer take the same failure path as a failed
  // flip.
  HRESULT result = DDERR_SURFACELOST;
  if (d3dappi.lpFrontBuffer != nullptr) result = d3dappi.lpFrontBuffer->Flip(nullptr, DDFLIP_WAIT);
  if (result == 0) return true;
  DestroyWindow(hWndGame);
  hWndGame = nullptr;
  return false;
}

// The wider view record is set just for the clear; the game view is put back for the drawing that
// follows. It has its own begin and end, so it must not be called inside an open frame.
void D3D_ClearScreenFrame() {
  D3D_BeginFrame();
  D3D_SetViewport(&ScreenViewRecord);
  D3DAppClearBackBuffer(D3DCLEAR_TARGET);
  D3D_EndFrame();
  D3D_SetViewport(&GameViewRecord);
}

void CountAndPaceScreenFrame() {
  FrameCount += 1;
  AnimFrame += 1;
  PaceScreenFrame();
}

// Holds the frame until 1000 / (elapsed + 1) drops to 30: 31 ms still gives 31, 32 ms gives 30.
// The + 1 also avoids dividing by zero. A frame that took 40 ms returns at once with MeasuredFPS
// at 24.
void PaceScreenFrame() {
  // Busy-waits on the clock; the bulk of a long wait is slept, ending on the
  // same reading of the clock as a pure busy-wait would.
  constexpr s32 due = 1000 / 31;  // the first elapsed time that gives 30
  for (;;) {
    const s32 elapsed = std::abs(static_cast<s32>(timeGetTime() - FrameStartTime));
    MeasuredFPS = 1000 / (elapsed + 1);
    if (MeasuredFPS <= 30) return;
    // Sleeps to 2 ms before the due time and spins the rest, as Sleep is coarse: at 10 ms elapsed
    // it asks for 20.
    if (due - elapsed > 2) Sleep(static_cast<DWORD>(due - elapsed - 2));
  }
}

// The order of background and screen drawing matters in software, where both share the polygon
// list and its limit; Direct3D ignores backgroundFirst. A failed flip returns before the frame is
// counted or paced.
s32 FinishScreenFrame(ScreenDrawFn draw_soft, ScreenDrawFn draw_d3d, bool backgroundFirst) {
  if (FadeState == 0) HandleViewportKeys();
  if (UsesSoftwareRenderer()) {
    ClearScreenBuckets();
    if (backgroundFirst) PXL_DrawMenuBackground();
    if (draw_soft != nullptr) draw_soft();
    if (!backgroundFirst) PXL_DrawMenuBackground();
    PXL_RenderMenuFrame();
    if (!FlipScreenFrame()) return SCREEN_FAILED;
  } else {
    D3D_PresentScreenFrame(draw_d3d);
  }
  CountAndPaceScreenFrame();
  return 0;
}

// The clear and the wipe come before the frame is opened, so the screen's drawing lies over them.
// Counting and pacing are left to the caller.
void D3D_PresentScreenFrame(ScreenDrawFn draw_d3d) {
  D3D_ProcessTPageStates();
  D3D_ClearScreenFrame();
  if (FadeLevel < 0) D3D_DrawIrisWipe();
  D3D_BeginFrame();
  if (draw_d3d != nullptr) draw_d3d();
  D3D_DrawMenuBackground();
  D3D_EndFrame();
  D3DAppShowBackBuffer();
}

// Turns grey levels into shades of the tint through a 32-entry ramp. The sums are 16.16 with a
// half added, and the shift by 19 keeps the top five of eight bits: a tint of 128 ends at 16, one
// of 255 at 31.
void PXL_TintTPage(s32 r, s32 g, s32 b) {
  const s32 page = BackTPage();
  if (!SoftPageInRange(page) || TPageSlot[page] == nullptr) return;
  const s32 stepR = (r << 16) / 31;
  const s32 stepG = (g << 16) / 31;
  const s32 stepB = (b << 16) / 31;
  u16 ramp[32];
  s32 accR = 0x8000, accG = 0x8000, accB = 0x8000;
  for (int i = 0; i < 32; ++i) {
    const s32 r5 = accR >> 19, g5 = accG >> 19, b5 = accB >> 19;
    if (SBPP == 16) {
      // Green has six bits in this format, so the five-bit value goes into the upper five.
      ramp[i] = static_cast<u16>(r5 << 11 | g5 << 6 | b5);
    } else if (SBPP == 15) {
      ramp[i] = static_cast<u16>(r5 << 10 | g5 << 5 | b5);
    } else {
      ramp[i] = InverseColourMap != nullptr ? InverseColourMap[r5 << 10 | g5 << 5 | b5] : 0;
    }
    accR += stepR;
    accG += stepG;
    accB += stepB;
  }
  constexpr int pixels = 65536;
  // The 8-bit page holds levels 1 to 3, spread over ramp entries 5, 10 and 15; other values become
  // black.
  if (SBPP == 8) {
    u8* p = static_cast<u8*>(TPageSlot[page]);
    const u8 black = InverseColourMap != nullptr ? InverseColourMap[0] : 0;
    for (int i = 0; i < pixels; ++i) {
      switch (p[i]) {
        case 3: p[i] = static_cast<u8>(ramp[15]); break;
        case 2: p[i] = static_cast<u8>(ramp[10]); break;
        case 1: p[i] = static_cast<u8>(ramp[5]); break;
        default: p[i] = black; break;
      }
    }
  } else {
    u16* p = static_cast<u16*>(TPageSlot[page]);
    // The low five bits serve as the grey level in both 15-bit and 16-bit pixels.
    for (int i = 0; i < pixels; ++i) p[i] = ramp[p[i] & 0x1F];
  }
}

// The same ramp with 256 steps for three-byte pixels, whose third byte is taken as the grey level.
// A tint of 128 takes level 255 to 128; a tint of 255 leaves levels unchanged.
void D3D_TintTPageRGB(s32 r, s32 g, s32 b) {
  const s32 page = BackTPage();
  if (!DevicePageInRange(page) || page >= TPageMax || TPage[page] == nullptr) return;
  const s32 stepR = (r << 16) / 255;
  const s32 stepG = (g << 16) / 255;
  const s32 stepB = (b << 16) / 255;
  u8 ramp[256][3];
  s32 accR = 0x8000, accG = 0x8000, accB = 0x8000;
  for (int i = 0; i < 256; ++i) {
    ramp[i][0] = static_cast<u8>(accR >> 16);
    ramp[i][1] = static_cast<u8>(accG >> 16);
    ramp[i][2] = static_cast<u8>(accB >> 16);
    accR += stepR;
    accG += stepG;
    accB += stepB;
  }
  u8* p = TPage[page];
  for (int i = 0; i < 65536; ++i, p += 3) {
    const u8* entry = ramp[p[2]];
    p[0] = entry[0];
    p[1] = entry[1];
    p[2] = entry[2];
    // Full green without red or blue is the texture key: keep below it.
    if (p[0] == 0 && p[2] == 0 && p[1] > 247) p[1] = 247;
  }
}

// Queues the 49 quads of the mesh in one bucket, midway between depth bands 7 and 8. When the
// polygon list is full the remaining quads are left out.
void PXL_DrawMenuBackground() {
  MeshPoint mesh[MeshSide][MeshSide];
  BuildMenuMesh(mesh);
  const s32 bucket = (DepthBand[7] + DepthBand[8]) / 2;
  const u8 page = static_cast<u8>(BackTPage());
  for (s32 r = 0; r < MeshSide - 1; ++r) {
    for (s32 c = 0; c < MeshSide - 1; ++c) {
      if (DrawPolyCount >= DrawPolyMax) return;
      DrawPoly* poly = NextDrawPoly();
      if (poly == nullptr) return;
      for (int k = 0; k < 4; ++k) {
        const MeshPoint& p = mesh[r + QuadCornerRow[k]][c + QuadCornerColumn[k]];
        poly->corner[k].x = p.x;
        poly->corner[k].y = p.y;
        poly->corner[k].u = p.u;
        poly->corner[k].v = p.v;
      }
      poly->flags = POLY_QUAD;
      poly->tpage = page;
      // Links the polygon just taken from NextDrawPoly, so the two calls must stay paired.
      LinkDrawPoly(bucket);
    }
  }
}

// Needs an open frame, and draws nothing until the page's texture is ready. The linear filtering
// set here is for the stretched page and is put back to nearest at the end.
void D3D_DrawMenuBackground() {
  const s32 page = BackTPage();
  if (!DevicePageInRange(page) || d3dappi.TextureStatus[page] != D3DTEXTURE_STATUS_READY) return;
  IDirect3DDevice2* device = d3dappi.lpD3DDevice;
  if (device == nullptr) return;
  MeshPoint mesh[MeshSide][MeshSide];
  BuildMenuMesh(mesh);

  CheckDeviceCall(device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR),
                  "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAG,(DWORD)D3DFILTER_LINEAR)");
  CheckDeviceCall(device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR),
                  "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMIN,(DWORD)D3DFILTER_LINEAR)");
  CheckDeviceCall(device->SetLightState(D3DLIGHTSTATE_MATERIAL, d3dappi.lpTextureMatHandle[page]),
                  "d3dappi.lpD3DDevice->SetLightState(D3DLIGHTSTATE_MATERIAL,(DWORD)d3dappi.lpTextureMatHandle[BACKTPAGE])");
  CheckDeviceCall(device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, d3dappi.TextureHandle[page]),
                  "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,d3dappi.TextureHandle[BACKTPAGE])");

  for (s32 r = 0; r < MeshSide - 1; ++r) {
    for (s32 c = 0; c < MeshSide - 1; ++c) {
      D3DTLVERTEX vertices[4];
      for (int k = 0; k < 4; ++k) {
        const MeshPoint& p = mesh[r + QuadCornerRow[k]][c + QuadCornerColumn[k]];
        // Nearer points are brighter: depth 2218 gives 200, 2250 gives 192 and 2282 gives 184.
        const u32 shade = static_cast<u32>(192 - (p.z - 2250) / 4);
        D3DTLVERTEX& v = vertices[k];
        v.sx = static_cast<float>(p.x);
        v.sy = static_cast<float>(p.y);
        v.sz = static_cast<float>(p.z) / FarClipZf;
        // The reciprocal depth lets the device texture the sheet with correct perspective.
        v.rhw = 1.0f / static_cast<float>(p.z);
        v.color = 0xFF000000u | shade << 16 | shade << 8 | shade;
        v.specular = 0;
        v.tu = static_cast<float>(p.u >> 16) / 255.0f;
        v.tv = static_cast<float>(p.v >> 16) / 255.0f;
      }
      // Two triangles that share the diagonal from corner 0 to corner 2.
      WORD indices[6] = {0, 1, 2, 0, 2, 3};
      CheckDeviceCall(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices, 4,
                                                   indices, 6, D3DDP_DONOTUPDATEEXTENTS),
                      "d3dappi.lpD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, "
                      "(LPVOID)&d3dvert[0], 4, (LPWORD)&ind[0], 6, 0x00000008l)");
    }
  }

  CheckDeviceCall(device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST),
                  "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAG,(DWORD)D3DFILTER_NEAREST)");
  CheckDeviceCall(device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST),
                  "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMIN,(DWORD)D3DFILTER_NEAREST)");
}

}  // namespace tarvex
