#include "display/framework.h"

#include "display/examine.h"
#include "shell/unbuilt.h"

namespace tarvex {

s32 RenderMode = RENDER_SOFT;
s32 SWIDTH = 0;
s32 SHEIGHT = 0;
s32 SBPP = 16;
s32 TWIDTH = 0;
s32 TPITCH = 0;

D3DAppRecord d3dappi;
AppGlobals myglobs;

void D3DAppIClearGlobals() { Unbuilt("D3DAppIClearGlobals"); }

// Until the framework is built, the client area is the chosen mode, so the
// screen globals that start-up derives from it hold sound values.
s32 CreateD3DApp(char* /*lpCmdLine*/) {
  Unbuilt("CreateD3DApp");
  const ModeRecord mode = PC.Mode != nullptr ? *PC.Mode : ModeRecord{640, 480, 16};
  d3dappi.ClientWidth = mode.w;
  d3dappi.ClientHeight = mode.h;
  SBPP = mode.bpp;
  TWIDTH = mode.w;
  TPITCH = 2 * TWIDTH;
  return 1;
}

s32 D3DAppDestroy() {
  Unbuilt("D3DAppDestroy");
  return 1;
}

s32 D3DAppShowBackBuffer() {
  Unbuilt("D3DAppShowBackBuffer");
  return 1;
}

}  // namespace tarvex
