#include "display/examine.h"

#include "display/framework.h"
#include "shell/unbuilt.h"

namespace tarvex {

MachineRecord PC;

namespace {
// Until the examination is built, the mode asked for is taken as it stands.
ModeRecord RequestedMode = {640, 480, 16};
}  // namespace

// Until the examination is built, the machine is one primary display driver
// with the usual modes at each depth, drawn by the software renderer.
void ExamineMachine() {
  Unbuilt("ExamineMachine");
  static constexpr s32 Sizes[][2] = {{320, 200}, {320, 240}, {400, 300}, {512, 384},
                                     {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
  RenderMode = RENDER_SOFT;
  PC.bFullscreen = 1;
  PC.bNativeSoftware = 1;
  PC.NumDDDrivers = 1;
  DDDriverRecord& dd = PC.DDDriver[0];
  dd.bValid = 1;
  dd.bLowVidMem = 1;
  dd.NumModes = 0;
  for (s32 bpp : {8, 15, 16}) {
    for (const auto& size : Sizes) dd.ModeList[dd.NumModes++] = {size[0], size[1], bpp};
  }
  PC.DD = &dd;
  PC.Mode = &RequestedMode;
}

s32 XQOverrideDisplayMode(s32 width, s32 height, s32 bpp) {
  Unbuilt("XQOverrideDisplayMode");
  RequestedMode = {width, height, bpp};
  PC.Mode = &RequestedMode;
  return 1;
}

}  // namespace tarvex
