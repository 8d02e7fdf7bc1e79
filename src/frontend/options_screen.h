// The options screen's tables and steps, for the screen itself and its
// tests: the items and pages, the bindable keys and their name cells, the
// sound test's ids and the masks a game pad's buttons are given.
#pragma once

#include "devices/input.h"
#include "platform/types.h"

namespace tarvex {

inline constexpr int OptionItemCount = 37;
inline constexpr int OptionPageCount = 7;
// The page number shown while a key binding runs.
inline constexpr s32 OptionPageBinding = 99;

// The open page's first and last item.
struct OptionPageRange {
  s32 first, last;
};
extern const OptionPageRange OptionPageItems[OptionPageCount];

inline constexpr int SoundTestCount = 43;
extern const s32 SoundTestIds[SoundTestCount];

// The DirectInput scan codes a key may be bound to, in the order of their
// name cells.
inline constexpr int KeyNameCount = 83;
extern const s32 KeyNameCells[KeyNameCount];
// The name cell's index of a scan code, -1 when it has none.
s32 FindKeyNameCell(s32 code);
// The top-left texel of name cell k on the controls picture.
void KeyNameCellAt(s32 k, s32& u, s32& v);

// The masks the k-th button pressed gets, for a pad of n buttons (n at most
// 6; fewer than three take the first n of the three-button row).
PadWord PadConfigMask(s32 n, s32 k);
// The buttons a pad type configures: its button count, at most 6.
s32 PadConfigButtons(const PadType& type);

// The screen's state the steps and tests read.
struct OptionsScreenState {
  s32 item;        // the item under the cursor
  s32 cursorRow;   // on the 320 x 240 grid
  s32 targetRow;
  s32 listTop;
  s32 keyBindState;   // 0 none, 1 or 2 rebinding player 1 or 2, 3 showing the keys
  s32 keyBindCount;   // keys bound so far in this rebinding (-1 when showing)
  s32 keyBindSaved[10];
  s32 padConfig;      // the game pad configured (0-3), -1 when none
  s32 padConfigCount;
  PadWord padConfigMasks[PadTypeButtons];
  u8 padConfigUsed[PadTypeButtons];
  s32 soundTest;   // the sound test's entry in SoundTestIds, from 0 to 42
  s32 cdTest;      // the music test's track less 2, from 0 to 19
  s32 quitAnswer;  // 0 no, 1 yes
};
extern OptionsScreenState OptionsState;

// Opens a page with the cursor on its first item plus k.
void OpenOptionPage(s32 page, s32 k);
// Moves the cursor past the items the page cannot use now, upward or
// downward, stopping at the page's first or last item.
void SkipOptionItemsUp();
void SkipOptionItemsDown();
// True when the cursor passes over the item now.
bool OptionItemSkipped(s32 item);
// One step (-1 or +1) of the item's value; true when something changed.
bool ChangeOptionItem(s32 item, s32 step);
// One frame of a keyboard player's rebinding: takes a newly pressed key.
void ScanNewKey();
// One frame of a game pad's configuration: takes a newly pressed button.
void ReadPadConfigButtons(PadType& type);

}  // namespace tarvex
