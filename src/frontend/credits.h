// The ending and the credits after a won single race on the emerald course:
// up to two full-screen ending pictures, 37 pages of centred text with
// logos, views pictures and turning characters, and a closing picture, each
// a small screen of its own (fade-in, a fixed showing time, fade-out).
// CreditsScreen itself is declared with the other screens
// (frontend/screens.h).
#pragma once

#include "platform/types.h"

namespace tarvex {

// --- pages and pictures ------------------------------------------------------

// The texture pages the credits hold while they run: the glyphs and logos,
// and the first of the three pages of views pictures (four to a page).
extern s32 CreditsTextPage;
extern s32 CreditsViewsPage;

// The twelve 640 x 480 ending pictures: the gems (shown first when the whole
// collection is had), the pictures of characters 0-9, the closing picture.
inline constexpr int EndingPictureCount = 12;
inline constexpr s32 EndingGemPicture = 0;
inline constexpr s32 EndingClosingPicture = 11;
extern const char* const EndingPictures[EndingPictureCount];

// 1 from the moment the credits start their track, 0 while the gem picture
// shows.
extern s32 CreditsMusicOn;
// Which of the ten views pictures the next page shows; advanced at every
// page.
extern s32 CreditsPictureCounter;
// The credits' own CD track.
inline constexpr s32 CreditsTrack = 18;

// --- fonts and text ----------------------------------------------------------

// Three fonts of 256 entries by character code: u, v and width of the
// glyph's cell on CreditsTextPage; u = -1 where the font lacks the
// character. Filled by InitCredits.
inline constexpr int CreditsFontCount = 3;
extern s16 CreditsFont[CreditsFontCount][256][3];
// The cell height of each font in texels. Glyphs are drawn at twice their
// texel size.
extern const s32 CreditsLineHeight[CreditsFontCount];

// One placed glyph in the 640 x 480 layout and its cell on CreditsTextPage.
struct CreditsGlyph {
  s16 x, y;
  u8 u, v, width, height;
};
inline constexpr int CreditsGlyphMax = 1024;
extern CreditsGlyph CreditsGlyphList[CreditsGlyphMax];
extern s32 CreditsGlyphCount;

// The page texts: "@d" begins a line in font d, "@x" ends the page; what
// lies before the first "@" is ignored. Pointers, so that a test can lay out
// a text of its own on a page.
inline constexpr int CreditsPageCount = 37;
inline constexpr s32 CreditsLastPage = CreditsPageCount - 1;
extern const char* CreditsTexts[CreditsPageCount];
// Per page the centre of its text block (x 160, 320 or 480; y 240) and its
// logo kind (0 none, 1-3).
extern const s16 CreditsPagePos[CreditsPageCount][2];
extern const s32 CreditsLogoKind[CreditsPageCount];

// The height a logo of kind 1-3 adds to its page's block: its drawn height
// (twice its cell's, frontend/credits_cells.h) and 32; 0 for no logo.
s32 CreditsLogoBlockHeight(s32 kind);

// Fills CreditsFont.
void InitCredits();

// A text laid out into CreditsGlyphList about the centre (cx, cy) with a
// logo of `kind` above it: the glyphs placed, the block's height, its top
// and the row of its first line.
struct CreditsBlock {
  s32 glyphs;
  s32 height;
  s32 top;
  s32 textTop;
};
CreditsBlock LayoutCreditsText(const char* text, s32 cx, s32 cy, s32 kind);

// Lays out page `page` (0-36) and queues its glyphs and logos for the frame
// in the active renderer (software: into the cleared buckets; Direct3D:
// inside the open frame).
void LayoutCreditsPage(s32 page);

// --- the characters shown -----------------------------------------------------

// Players[slot] shows `character` (0-9) from the start of `animation`.
void SetCreditsActor(s32 slot, s32 character, s32 animation);
// One entry of Players[slot]'s animation.
void StepCreditsActor(s32 slot);

// --- the small screens ---------------------------------------------------------

// Shows EndingPictures[index] (0-11), or credits page `page` (0-36): 1 when
// it ended by itself or START asked for the next, 0 when START with accept
// or cancel stopped the sequence, SCREEN_FAILED when a software flip failed
// (the game window is then destroyed).
s32 ShowEndingPicture(s32 index);
s32 RunCreditsPage(s32 page);

}  // namespace tarvex
