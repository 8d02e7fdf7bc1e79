// WinMain's start-up steps, the second start-up block, the display-mode
// choice and the game window's procedure.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/tex_coords.h"
#include "devices/cd_music.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "display/errors.h"
#include "display/examine.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "frontend/screens.h"
#include "net/lobby_screen.h"
#include "net/network.h"
#include "platform/files.h"
#include "platform/test_seams.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/clock_speed.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "raster/polygon_functions.h"
#include "base/debug_log.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "base/tables.h"
#include "shell/winmain.h"
#include "softrender/draw_list.h"
#include "softrender/emblem.h"
#include "softrender/frame.h"

namespace tarvex {

// One-shot latch for ShutDown, which sets it before releasing anything. A second call skips the
// release, so nothing is freed twice, and goes straight to ExitProcess.
s32 ShutDownDone = 0;
s32 StartSeconds = 0;

namespace {

// WinMain's returns: the window gone or a start-up failure.
s32 EndWinMain() {
  // Undoes the DisableCDAutoRun made early in WinMain. Each return of WinMain after that call goes
  // through here, so a start-up failure also puts the setting back.
  RestoreChangedCDAutoRun();
  return 0;
}

// The working folder is the program's folder: the program's path up to its
// last backslash, however long the path is.
void SetWorkingFolder(HINSTANCE hInstance) {
  constexpr std::size_t LongestPath = std::size_t{1} << 20;
  // The buffer starts at 260 bytes and doubles (520, 1040 and so on) until the path fits with room
  // to spare or the buffer has reached LongestPath.
  std::vector<char> path(260, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(hInstance, path.data(), static_cast<DWORD>(path.size()));
    // A path that fills the buffer may have been cut short: read it again
    // into a larger one.
    if (n + std::size_t{1} < path.size() || path.size() >= LongestPath) break;
    path.assign(path.size() * 2, '\0');
  }
  // Cuts the text at the last backslash, so C:\Games\Race\game.exe becomes C:\Games\Race. If the
  // name could not be read, the text is empty and the loop does not run.
  for (int i = static_cast<int>(std::strlen(path.data())) - 1; i >= 1; --i) {
    if (path[i] == '\\') {
      path[i] = '\0';
      break;
    }
  }
  SetCurrentDirectoryA(path.data());
}

// A folder the game cannot write keeps nothing: no log, no settings, no key
// bindings, no ghosts, no saves. The game plays on, and the player is told
// once, on stderr (the log is among what is lost).
void WarnOfAReadOnlyFolder() {
  if (WorkingFolderWritable()) return;
  // The overload taking an error code does not throw, so a folder that cannot be read still gets
  // its warning, with an empty name.
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  std::fprintf(stderr,
               "tarvex: the game folder %s cannot be written: no log, settings, key bindings, ghosts or saves "
               "will be kept\n",
               here.c_str());
}

// The renderer choice screen, Direct3D mode only: it may switch to the
// software renderer.
void RunRendererSwitch() {
  // Kept so that a real change of renderer can be told from choosing the same one again.
  const s32 before = RenderMode;
  NoteScriptAnchor("SwitchDriverScreen");
  const s32 result = SwitchDriverScreen();
  GameSettings.ViewSize = SwitchSavedViewSize;
  // Zero means no choice to apply: RenderMode and the driver stay as they were.
  if (result != 0) {
    RenderMode = result;
    if (RenderMode != before) {
      PC.bNativeSoftware = before;
      // The driver pointer goes back to the first DirectDraw entry. StartDisplay later looks up
      // modes and video memory through it.
      PC.DD = &PC.DDDriver[0];
    }
  }
  ReleaseSwitchDD();
  // Cleared last. While it is nonzero, QuitTarvex takes its short release, which calls
  // ReleaseSwitchDD itself; from here on it goes through the full ShutDown.
  InSwitchDriverScreen = 0;
}

}  // namespace

HINSTANCE GameInstance() {
  // Only the address matters: it is non-null, unique and the same on each call. It serves as a
  // token and must not be read as a real module.
  static int module;
  return reinterpret_cast<HINSTANCE>(&module);
}

// The 8-bit palette object on the front buffer; a failure is logged and
// start-up goes on.
void CreateStartupPalette() {
  // The tables are made ahead of the null check, so they exist even when there is no DirectDraw
  // object or front buffer to attach a palette to.
  MakePaletteTables(LogoPalette.data(), 0);
  if (d3dappi.lpDD == nullptr || d3dappi.lpFrontBuffer == nullptr) return;
  HRESULT r = d3dappi.lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, pal, &TarvexPalette, nullptr);
  if (r != DD_OK) {
    LogFailedCall("d3dappi.lpDD->CreatePalette(0x00000004l|0x00000040l,&pal[0],&TarvexPalette,0)", r);
    return;
  }
  r = d3dappi.lpFrontBuffer->SetPalette(TarvexPalette);
  if (r != DD_OK) LogFailedCall("d3dappi.lpFrontBuffer->SetPalette(TarvexPalette)", r);
}

// Looks only at the first unbroken run of entries with the wanted depth, so the mode list must
// keep equal depths together. No driver or an empty list gives 0.
s32 IsDisplayModeListed(s32 width, s32 height, s32 bpp) {
  if (PC.DD == nullptr) return 0;
  const DDDriverRecord& dd = *PC.DD;
  // Limits the count to 0..128 so that a bad value cannot run the scan past that many entries.
  const s32 count = dd.NumModes < 0 ? 0 : (dd.NumModes > 128 ? 128 : dd.NumModes);
  s32 i = 0;
  while (i < count && dd.ModeList[i].bpp != bpp) ++i;
  for (; i < count && dd.ModeList[i].bpp == bpp; ++i) {
    if (dd.ModeList[i].w == width && dd.ModeList[i].h == height) return 1;
  }
  return 0;
}

// With no saved settings, tunes the defaults to CPUSPEED first; loaded settings are taken as they
// are. Either way the chosen size and depth then go to the framework, so this must run before
// CreateD3DApp and after CalculateClockSpeed.
void ChooseDisplayMode(s32 settingsLoaded) {
  const bool soft = UsesSoftwareRenderer();
  if (!settingsLoaded) {
    // A packed mode holds the width in the high 16 bits and the height in the low 16. If that size
    // is not offered at 16 bits, only the depth drops to 8; the size stays.
    if (soft && !IsDisplayModeListed(GameSettings.SoftMode >> 16, GameSettings.SoftMode & 0xFFFF, 16)) {
      GameSettings.SoftBpp = 8;
    }
    // The limits are strict: 400000000 gives step 4, 300000000 gives 3, and 260000000 keeps the
    // default step.
    if (CPUSPEED >= 250000000) {
      if (CPUSPEED > 390000000) {
        GameSettings.DrawDistanceStep = 4;
      } else if (CPUSPEED > 290000000) {
        GameSettings.DrawDistanceStep = 3;
      }
    } else {
      if (soft) GameSettings.DrawDistanceStep = 1;
      if (CPUSPEED < 190000000) {
        GameSettings.SoftBpp = 8;
        // 0x0140 is 320 and 0x00C8 is 200, so the slowest machines get 320 by 200 at 8 bits.
        GameSettings.SoftMode = 0x014000C8;
        GameSettings.DrawDistanceStep = 1;
      }
      // At 200000000 the software renderer loses Gouraud shading but keeps Subdivide; below
      // 190000000 it loses both.
      if (soft) {
        GameSettings.Gouraud = 0;
        if (CPUSPEED < 190000000) GameSettings.Subdivide = 0;
      }
    }
  }
  if (soft) {
    XQOverrideDisplayMode(GameSettings.SoftMode >> 16, GameSettings.SoftMode & 0xFFFF,
                          GameSettings.SoftBpp);
  } else {
    XQOverrideDisplayMode(GameSettings.D3DMode >> 16, GameSettings.D3DMode & 0xFFFF, 16);
  }
}

void DetectLanguage() {
  DebugLog("DetectLanguage...");
  const LANGID id = GetUserDefaultLangID();
  switch (PRIMARYLANGID(id)) {
    case 7: DebugLog("GERMAN\n"); break;
    case 10: DebugLog("SPANISH\n"); break;
    case 12: DebugLog("FRENCH\n"); break;
    case 16: DebugLog("ITALIAN\n"); break;
    case 17: DebugLog("JAPANESE\n"); break;
    default: {
      // Reached for every other primary language, not just English; the sublanguage alone then
      // picks the logged word.
      const LANGID sub = SUBLANGID(id);
      DebugLog(sub == 1 || sub == 4 || sub == 8 ? "AMERICAN\n" : "ENGLISH\n");
    }
  }
}

// Needs the framework up and SWIDTH, SHEIGHT and SBPP settled, since the ramps, the draw list and
// the stored display mode depend on them. StartDisplay calls it at that point.
void InitTarvex_B() {
  DebugLog("InitTarvex_B\n");
  StartSeconds = static_cast<s32>(timeGetTime() / 1000);

  InitHudGlyphTable();
  SetEmblemColours(255, 0, 0, 0, 0, 255);

  SelectPlayerCount = 1;
  for (int p = 0; p < 4; ++p) CharacterSelectSlot(p) = p;
  CharacterSelectBack = BackToModeMenu;
  ModeMenuItem = TimeAttackMenuItem = MultiplayerMenuItem = 0;
  CourseSelectItem = CharacterToggleKept = LoadSaveLast = RankingCourseItem = RankingCharacter = NetOptions = 0;
  DemoIndex = -1;
  for (int i = 0; i < 5; ++i) ChosenCharacter[i] = i;
  Course = COURSE_ISLAND;
  PlayState = PLAY_LIVE;
  GhostPresent = 0;
  GameMode = MODE_SINGLE;
  SubMode = SUB_RACE;

  DetectLanguage();
  CDDeviceId = OpenCDDevice();

  LoadCharacterModels();
  LoadCharacterAnimations();
  LoadCharacterGouraudTables();
  TintCharacterGouraudTables(0, 0, 0);
  // The sum over the models is used only for the log line below.
  s32 rgbCount = 0;
  for (const CharacterModel& model : CharacterModels) rgbCount += model.vertexCount;
  DebugLog("MODELCOUNT=%i\n", MODELCOUNT);
  DebugLog("MODELLIMBCOUNT=%i\n", MODELLIMBCOUNT);
  DebugLog("MODELVERTEXCOUNT=%i\n", MODELVERTEXCOUNT);
  DebugLog("MODELPOLYGONCOUNT=%i\n", MODELPOLYGONCOUNT);
  DebugLog("MODELFRAMECOUNT=%i\n", MODELFRAMECOUNT);
  DebugLog("MODELRGBCOUNT=%i*32\n", rgbCount);

  Weather = 0;
  TimeOfDay = 0;
  BuildTileUVTable();
  InitSinTables();
  // Reseeds the shared generator with a fixed number so the tables come out the same at each
  // start. The clock seed from InitTarvex_A is replaced here.
  InitRandomTables();
  // Fills the ramps only at 15 or 16 bits, so the screen depth must be known by now; at 8 bits it
  // writes nothing.
  MakeGouraudRamps();

  NetGame = 0;
  FramesPerSecond = 30;
  InitRecordDefaults();
  MirrorMode = 0;
  DrawDistanceFar = 1023;
  DrawDistanceFarAlt = 639;
  DrawPolyMax = 10240;
  DrawDistanceNear = 255;

  if (UsesSoftwareRenderer()) {
    // Drops an earlier list so a repeated call does not leak it. DrawPolyMax must be set before
    // the allocation; ShutDown frees the list.
    delete[] DrawList;
    DrawList = new DrawPoly[DrawPolyMax]();
  } else {
    D3D_InitTexCoordTable();
  }

  LoadGhostRecords();
  InitPolygonPointers();
  ResetPolygonFunctionPointers();

  if (UsesSoftwareRenderer() && SHEIGHT <= 240) GameSettings.Interlace = 0;
  if (!UsesSoftwareRenderer()) GameSettings.Translucency = 1;
  FrameCount = 0;
  // Stores the mode actually obtained, which may differ from the one asked for: 640 by 480 packs
  // to 0x028001E0. ShutDown later saves the settings with it.
  GameSettings.CurrentMode = SWIDTH << 16 | SHEIGHT;
  if (UsesSoftwareRenderer()) {
    GameSettings.SoftMode = GameSettings.CurrentMode;
    GameSettings.SoftBpp = SBPP;
  } else {
    GameSettings.D3DMode = GameSettings.CurrentMode;
  }
  ScreenClearCount = 0;

  // A missing driver record counts as 8; only a driver marked low on video memory gives 4.
  PCVRAM = (PC.DD != nullptr && PC.DD->bLowVidMem == 1) ? 4 : 8;
  TPageRole[PARALLAXTPAGENUM] = PCVRAM == 4 ? 1 : 4;
  DebugLog("PCVRAM=%i\n", PCVRAM);
  DebugLog("PARALLAXTPAGENUM=%i\n", TPageRole[PARALLAXTPAGENUM]);

  // These five blocks are owned by their globals and released with delete[] in FreeTrackArrays,
  // which must run before they are allocated again.
  VisObj = new TrackObject[VisObjMax]();
  TrackVertices = new TrackVertex[TrackVertexMax]();
  TrackPolygons = new TrackPolygon[TrackPolygonMax]();
  TrackPoints = new TrackPoint[TrackPointMax]();
  TrackPathBlock = new TrackPathPoint[TrackPathPointMax]();
}

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DebugLog("WindowProc - message=%i - ", static_cast<int>(message));
  switch (message) {
    case WM_CREATE: DebugLog("WM_CREATE\n"); return 0;
    // No quit message is posted here, so destroying the window does not by itself end a message
    // loop.
    case WM_DESTROY: DebugLog("WM_DESTROY\n"); return 0;
    case WM_ACTIVATEAPP: DebugLog("WM_ACTIVATEAPP(%s)\n", wParam == 1 ? "TRUE" : "FALSE"); return 0;
    case WM_NCACTIVATE: return 0;
    case WM_KEYDOWN: DebugLog("WM_KEYDOWN\n"); return 0;
    case WM_KEYUP: DebugLog("WM_KEYUP\n"); return 0;
    default: DebugLog("DefWindowProc\n"); return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void ExamineMachineAtStartUp() {
  // Must come before ExamineMachine, or the clearing would wipe whatever it records there.
  std::memset(&d3dappi, 0, sizeof d3dappi);
  ExamineMachine();
  // Without a Direct3D device the flag is 0. In software mode it keeps its earlier value.
  if (!UsesSoftwareRenderer()) d3d_alpha = PC.D3D != nullptr ? PC.D3D->bAlphaBlend : 0;
  DebugLog("d3d_alpha=%s\n", d3d_alpha == 1 ? "TRUE" : "FALSE");
}

s32 CreateGameWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, s32 nCmdShow) {
  myglobs.hInstance = hInstance;
  myglobs.hPrevInstance = hPrevInstance;
  myglobs.lpCmdLine = lpCmdLine;
  myglobs.nCmdShow = nCmdShow;
  myglobs.bClearsOn = 1;
  myglobs.bStatsA = 1;
  myglobs.bStatsB = 1;
  myglobs.bRestart = 0;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_NOCLOSE | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, MakeIntResource(32512));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszMenuName = "BackBuffer";
  wc.lpszClassName = "BackBuffer";
  if (RegisterClassExA(&wc) == 0) return 0;
  // WindowProc already receives WM_CREATE during this call, while hWndGame is still unset.
  hWndGame = CreateWindowExA(0x01000008u, "BackBuffer", "BackBuffer", WS_POPUP, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                             nullptr, hInstance, nullptr);
  if (hWndGame == nullptr) {
    ErrorMessageBox("CreateWindowEx failed");
    return 0;
  }
  myglobs.hWndMain = hWndGame;
  ShowWindow(hWndGame, SW_SHOWNORMAL);
  UpdateWindow(hWndGame);
  SetFocus(hWndGame);
  // Windows keeps a display count for the cursor; the ShowCursor(TRUE) in ShutDown balances this
  // call.
  ShowCursor(FALSE);
  myglobs.hAccel = LoadAcceleratorsA(hInstance, "AppAccel");
  D3DAppIClearGlobals();
  // Set after the clearing, which would otherwise lose the handle.
  d3dappi.hwnd = hWndGame;
  return 1;
}

void InitTarvex_A(HINSTANCE hInstance, s32 loadKeys) {
  DebugLog("InitTarvex_A\n");
  DIInstance = hInstance;
  InitDefaultKeyMap();
  // Loaded over the defaults, so the default map must be in place first.
  if (loadKeys != 0) LoadKeys();
  srand(timeGetTime());
  RandomByteIndex = 0;
  RandomWordPtr = 0;
  InitDirectSound();
  InitDirectInput();
}

s32 StartDisplay(s32 settingsLoaded, char* lpCmdLine) {
  // Display mode, the framework.
  ChooseDisplayMode(settingsLoaded);
  // Failing here returns before COM is started, so there is no CoInitialize to undo.
  if (CreateD3DApp(lpCmdLine) == 0) return 0;

  // Screen size, second block, views, 8-bit palette.
  SWIDTH = d3dappi.ClientWidth;
  SHEIGHT = d3dappi.ClientHeight;
  // The depth is settled only once the framework exists, so the 8-bit texture area cannot be
  // allocated earlier.
  if (SBPP == 8) Allocate8BitTextureArea();
  InitTarvex_B();
  SetScreenDimensions();
  SetViewportSize();
  StoreGameViewport();
  if (UsesSoftwareRenderer() && SBPP == 8) CreateStartupPalette();

  // COM and the network events.
  CoInitialize(nullptr);
  CreateHandshake();
  return 1;
}

s32 WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, s32 nCmdShow) {
  // Working folder, clock estimate, CD auto-run off.
  SetWorkingFolder(hInstance);
  // Tests the current folder, so it must follow SetWorkingFolder.
  WarnOfAReadOnlyFolder();
  CalculateClockSpeed();
  DisableCDAutoRun();

  // Defaults, then the settings files over them.
  InitOptionDefaults();
  InitNetworkDefaults();
  // Kept for ChooseDisplayMode: zero lets the measured clock speed adjust the defaults.
  const s32 settingsLoaded = LoadGameState();
  LoadNetworkState();

  // The machine: drivers, devices, display modes, the renderer; then the
  // game window, keys, generator, sound and input.
  ExamineMachineAtStartUp();
  if (CreateGameWindow(hInstance, hPrevInstance, lpCmdLine, nCmdShow) == 0) return EndWinMain();
  InitTarvex_A(hInstance, 1);

  // Renderer choice, then the display and everything that needs it.
  if (!UsesSoftwareRenderer()) RunRendererSwitch();
  if (StartDisplay(settingsLoaded, lpCmdLine) == 0) return EndWinMain();
  RunGame();
  return EndWinMain();
}

}  // namespace tarvex
