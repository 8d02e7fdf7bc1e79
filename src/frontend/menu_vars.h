// Words kept between the screens and the race HUD's notice.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Front-end choices kept between screens and between visits of a screen.
inline constexpr int MenuVarCount = 48;
extern s32 MenuVars[MenuVarCount];
// The screens' words of MenuVars. Words 0 to 4 tell which save slots hold a
// copy (frontend/save_slots.h), and the lobby's words are in
// net/lobby_screen.h and net/network.h.
// GameSettings.Interlace as the last frame left it.
inline s32& LastInterlace = MenuVars[10];
// Coming software frames that clear the rows interlace mode leaves undrawn.
inline s32& InterlaceClearCount = MenuVars[11];
// PlayerCount at the last character selection.
inline s32& SelectPlayerCount = MenuVars[12];
// The item last chosen in the mode, time-attack and multiplayer menus.
inline s32& ModeMenuItem = MenuVars[13];
inline s32& TimeAttackMenuItem = MenuVars[14];
inline s32& MultiplayerMenuItem = MenuVars[15];
// Words 16 to 19: the slot player p's cursor last chose in the character
// selection.
inline s32& CharacterSelectSlot(int p) { return MenuVars[16 + p]; }
// The course item last chosen in the course selection.
inline s32& CourseSelectItem = MenuVars[20];
// The character-9 toggle's position kept between visits, 0 or full.
inline s32& CharacterToggleKept = MenuVars[21];
// The menu the character selection goes back to.
inline s32& CharacterSelectBack = MenuVars[22];
inline constexpr s32 BackToModeMenu = 3;
inline constexpr s32 BackToTimeAttackMenu = 6;
inline constexpr s32 BackToMultiplayerMenu = 7;
// The last load or save action (low 16 bits) and its slot (high 16 bits).
inline s32& LoadSaveLast = MenuVars[23];
// The time ranking's course item and character kept between visits.
inline s32& RankingCourseItem = MenuVars[24];
inline s32& RankingCharacter = MenuVars[25];
// Words 29 to 32: 1 once player p has chosen in the character selection.
inline s32& CharacterReady(int p) { return MenuVars[29 + p]; }
// The track the screens play: 5 the menu track, a CD test's track, -1 none.
inline s32& ScreenTrack = MenuVars[33];
// The open page of the options screen (99 the key pages).
inline s32& OptionsOpenPage = MenuVars[34];
// Per-screen scratch words; words 20-23 hold the device each joined player
// joined with (0 keyboard 1, 1 keyboard 2, 0x10000 + j game pad j).
inline constexpr int WorkAreaWords = 100;
extern s32 WorkArea[WorkAreaWords];
// The title emblem's turn, 0-4095; below 2048 selects mirrored courses.
extern s32 TitleAngle;
// Frames left of the race HUD's notice; shown while above 0.
extern s32 HudNoticeTimer;
// The notice: 0 mini-map on, 1 mini-map off, 2 gouraud switched.
extern s32 HudNoticeKind;
// The seven gem states left by the emerald tally (2 = collected).
extern s32 GemResult[7];

}  // namespace tarvex
