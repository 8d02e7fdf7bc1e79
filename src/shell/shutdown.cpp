// The one-shot shut-down, its Alt+F4 variant and the two release routines.
#include <cstdlib>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "devices/cd_music.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "frontend/screens.h"
#include "net/net_session.h"
#include "race/courses/city_scenery.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "base/debug_log.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "softrender/draw_list.h"

namespace tarvex {

// Whatever the depth, every software page goes: the blocks the loaders made
// (at 8 bits too, such as wallpaper pages) are freed, and no slot is left
// pointing into the freed 8-bit texture area.
void FreeTextures() {
  FreeTPageSlots();
  std::free(TextureArea8);
  TextureArea8 = nullptr;
}

void FreeTrackArrays() {
  delete[] VisObj;
  VisObj = nullptr;
  delete[] TrackPoints;
  TrackPoints = nullptr;
  delete[] TrackPolygons;
  TrackPolygons = nullptr;
  delete[] TrackVertices;
  TrackVertices = nullptr;
  delete[] TrackPathBlock;
  TrackPathBlock = nullptr;
  // The path lists point into the block: a later start or test reads none
  // of the freed points.
  for (int n = 0; n < PathListCount; ++n) {
    PathList[n] = nullptr;
    PathCount[n] = 0;
  }
  // So do the courses' pointers to their own polygons and objects.
  for (TrackPolygon*& reel : ReelPoly) reel = nullptr;
  LastTriggerObject = nullptr;
}

void ShutDown() {
  if (ShutDownDone == 0) {
    ShutDownDone = 1;
    // The message thread ends before anything it may touch goes away.
    StopNetwork();
    StopCD();
    FreeTrackArrays();
    DebugLog("FreeTrackArrays done\n");
    // A demo or replay runs with its effects turned down, and an attract demo
    // at the difficulty its file holds: tarvex.inf keeps the player's own.
    if (PlayState != PLAY_LIVE && GameSettings.CDMusic == 1) GameSettings.SFXVolume = SavedSFXVolume;
    if (PlayState == PLAY_DEMO) GameSettings.Difficulty = SavedDifficulty;
    DebugLog("ShutDown...");
    SaveGameState();
    DebugLog("SaveGameState done\n");
    SaveNetworkState();
    DebugLog("SaveNetworkState done\n");
    SavePadTypes();
    DebugLog("           SavePadTypes done\n");
    RestoreCDAutoRun();
    DebugLog("RestoreCDAutoRun done\n");
    CloseCDDevice();
    DebugLog("           CloseCDDevice done\n");
    CoUninitialize();
    DebugLog("           CoUninitialize done\n");
    std::free(ParallaxBuffer);
    ParallaxBuffer = nullptr;
    DebugLog("           Parallax done\n");
    std::free(ParallaxBuffer2);
    ParallaxBuffer2 = nullptr;
    DebugLog("           Parallax2 done\n");
    delete[] DrawList;
    DrawList = nullptr;
    DebugLog("           DrawList done\n");
    FreeTextures();
    DebugLog("           FreeTextures done\n");
    CloseDirectInput();
    DebugLog("           CloseDirectInput done\n");
    CloseDirectSound();
    DebugLog("           CloseDirectSound done\n");
    ClosePaletteStuff();
    DebugLog("           ClosePaletteStuff done\n");
    D3DAppDestroy();
    DebugLog("           D3DAppDestroy done\n");
    ShowCursor(TRUE);
    DebugLog("           ShowCursor done\n");
    DebugLog("           DestroyingWindow...");
    DestroyWindow(hWndGame);
    hWndGame = nullptr;
    DebugLog("done\n");
  }
  ExitProcess(0);
}

void QuitTarvex() {
  DebugLog("QuitTarvex\n");
  if (InSwitchDriverScreen == 0) ShutDown();
  RestoreCDAutoRun();
  FreeTextures();
  DebugLog("           FreeTextures done\n");
  CloseDirectInput();
  DebugLog("           CloseDirectInput done\n");
  CloseDirectSound();
  DebugLog("           CloseDirectSound done\n");
  ReleaseSwitchDD();
  DestroyWindow(hWndGame);
  hWndGame = nullptr;
  DebugLog("done\n");
  ExitProcess(0);
}

void (*const QuitGame)() = QuitTarvex;

constexpr FrameworkSteps GameFrameworkSteps = {
    .D3D_ProcessTPageStates = D3D_ProcessTPageStates,
    .D3D_ReleaseTPages = D3D_ReleaseTPages,
    .D3D_DestroyAllTPages = D3D_DestroyAllTPages,
    .FreeTPageBuffers = FreeTPageBuffers,
    .StopCD = StopCD,
};

}  // namespace tarvex
