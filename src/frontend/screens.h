// The front-end screens. Each runs its own frame loop and returns a code.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct IDirectDraw2;
struct IDirectDrawSurface3;

inline constexpr s32 SCREEN_FAILED = -1;
inline constexpr s32 SCREEN_BACK = 0;
inline constexpr s32 SCREEN_LOADSAVE = 10000;
inline constexpr s32 SCREEN_BESTTIMES = 10001;
inline constexpr s32 SCREEN_TIMEOUT = 12345;
inline constexpr s32 SCREEN_QUIT = 99999;

s32 OrviLogoScreen();
s32 QuillhavenLogoScreen();
s32 TitleScreen();
s32 ModeSelectScreen();
s32 TimeAttackModeSelectScreen();
s32 MultiPlayerScreen();
s32 MultiPlayerModeSelectScreen();
s32 CharacterSelectScreen();
s32 CourseSelectScreen();
s32 OptionsScreen();
s32 LoadSaveScreen();
s32 TimeRankingScreen();
s32 ResultsScreen(s32 layout);
// Shows the gems taken and leaves their states in GemResult; 1, or -1.
s32 EmeraldTallyScreen();
// The ending and credits; 1.
s32 CreditsScreen();
// The renderer choice screen's own DirectDraw object, front surface and back
// buffer; left for the caller to release.
struct SwitchDDRecord {
  IDirectDraw2* lpDD;
  IDirectDrawSurface3* lpFrontBuffer;
  IDirectDrawSurface3* lpBackBuffer;
};
extern SwitchDDRecord SwitchDD;

// The renderer choice at a Direct3D start: 1 Direct3D, 2 software, 0 on a
// failure.
s32 SwitchDriverScreen();
// Releases the renderer choice screen's own DirectDraw object and surfaces.
void ReleaseSwitchDD();

// Load the title scene and the menu scene with their texture pages.
void InitTitleStuff();
void InitOptionStuff();
// Once at start-up: the HUD glyph position tables (constant, so nothing is
// left to fill).
void InitHudGlyphTable();

}  // namespace tarvex
