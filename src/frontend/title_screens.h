// The screens before the menus: the two logos, the title with its swinging
// models, turning emblem and colour-cycling card, and the renderer choice.
// The screen functions themselves are declared with the other screens
// (frontend/screens.h).
#pragma once

#include "platform/types.h"

namespace tarvex {

// Where the title card turns to: 2048 shows the normal courses, 0 (with
// MirrorMode 1) the mirrored ones. TitleAngle itself is in menu_vars.h.
extern s32 TitleAngleTarget;
// The emblem's three 12-bit angles, kept between visits of the title.
extern s32 TitleEmblemAngle[3];
// The card's 12-bit wobble phase.
extern s32 TitlePhase;
// Red, green and blue (0-255) of the card's corners (0 top left, 1 top
// right, 2 bottom right, 3 bottom left), and the values they drift toward.
extern s32 TitleCardColour[3][4];
extern s32 TitleCardTarget[3][4];
// The emblem's seven colour schemes: two RGB colours each, the faces' and
// the rim's.
extern const s32 EmblemColourTable[7][6];
extern s32 EmblemColourIndex;
// 1 while PAD_X is held (and from the title's entry until it is released).
extern s32 EmblemColourLatch;
// The title scene's objects shown as the five swinging models, left to right.
inline constexpr int TitleModelCount = 5;
extern const s32 TitleModelOrder[TitleModelCount];

// What a title frame draws, in the order the renderer wants it: the
// wallpaper, the emblem, the five models, the card and the particles, into
// the cleared buckets of the game view (software), or into the open
// Direct3D frame.
void PXL_DrawTitleScene();
void D3D_DrawTitleScene();

// The Direct3D frame of the logos, the title and the ending's pictures and
// pages: the clearing frame, the iris while fading, `draw` in one frame,
// shown; framed by the message thread's "Handshake4" gate as the software
// presenter's lock is.
void D3D_PresentTitleFrame(void (*draw)());

// The title card: two software quads at the head of bucket 0, or one
// Direct3D quad in page 0's bucket while that page is ready.
void PXL_DrawTitleQuad();
void D3D_DrawTitleQuad();

// The renderer choice: the layout y of its two choices (software,
// Direct3D), one frame of it into the screen's own back buffer and one
// sprite of it drawn at once (its layout: SetScreenLayout, cameras.h).
extern const s32 SwitchOptionPos[2];
void DrawSwitchScreen();
void DrawSwitchSprite(s32 x, s32 y, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th, s32 flags);
// Attempts at locking the renderer choice's back buffer in one frame: a busy
// surface is tried again, a lost one restored and tried again, up to this
// many times; then the frame is not drawn.
inline constexpr int SwitchLockAttempts = 8;

}  // namespace tarvex
