// The application framework record and the screen globals both renderers
// read. The framework itself (DirectDraw, the display mode, the buffers and,
// in Direct3D mode, the device) is created by CreateD3DApp and released by
// D3DAppDestroy.
#pragma once

#include "platform/win32.h"

namespace tarvex {

struct IDirectDraw2;
struct IDirectDrawSurface3;
struct IDirectDrawPalette;

inline constexpr s32 RENDER_D3D = 1;
inline constexpr s32 RENDER_SOFT = 2;

// The active renderer.
extern s32 RenderMode;

// Screen size, colour depth and row pitch in pixels; TPITCH = 2 x TWIDTH.
extern s32 SWIDTH;
extern s32 SHEIGHT;
extern s32 SBPP;
extern s32 TWIDTH;
extern s32 TPITCH;

struct D3DAppRecord {
  HWND hwnd;
  IDirectDraw2* lpDD;
  IDirectDrawSurface3* lpFrontBuffer;
  IDirectDrawSurface3* lpBackBuffer;
  s32 ClientWidth;
  s32 ClientHeight;
  s32 ClientX;
  s32 ClientY;
  u8 bPaused;
  u8 OnlySystemMemory;
  u8 bRenderingIsOK;
};
extern D3DAppRecord d3dappi;

struct AppGlobals {
  MSG msg;
  HACCEL hAccel;
  HINSTANCE hInstance;
  HINSTANCE hPrevInstance;
  char* lpCmdLine;
  s32 nCmdShow;
  HWND hWndMain;
  s32 bClearsOn;
  s32 bStatsA;
  s32 bStatsB;
  s32 bRestart;
  s32 bQuit;
};
extern AppGlobals myglobs;

// Framework defaults; called once after the game window exists.
void D3DAppIClearGlobals();
// Creates everything for myglobs.hWndMain; 0 ends the game.
s32 CreateD3DApp(char* lpCmdLine);
// Releases everything in its logged steps.
s32 D3DAppDestroy();
// Direct3D mode: ends the scene and shows the back buffer.
s32 D3DAppShowBackBuffer();

}  // namespace tarvex
