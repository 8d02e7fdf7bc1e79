// The ten save slots: slot n (0 to 9) is the file "save\rNN.sav" with NN =
// n + 1, holding the 2216-byte image of the save block. While the load and
// save screen runs, each slot has a copy of its file in memory (or none
// when the slot is empty), from which the slot panels draw.
//
// A slot's file is outside input: a file of any size other than 2216 bytes
// is an empty slot. A save never loses the file it replaces: the image goes
// to a temporary file beside it that is renamed over the old one, and a
// save that cannot be written whole (a save folder that cannot be made, a
// short write, a failed close) leaves the old file and the slot's copy as
// they were. A missing save folder is made by the save.
#pragma once

#include <string>

#include "base/save_block.h"
#include "platform/types.h"

namespace tarvex {

inline constexpr s32 SaveSlotCount = 10;

// The copies of the slots' files while the load and save screen runs; null
// for an empty slot. MenuVars[n] is 1 while slot n has a copy, else 0.
extern u8* SaveSlotCopy[SaveSlotCount];

// "save\r01.sav" for slot 0 up to "save\r10.sav" for slot 9.
std::string SaveSlotPath(s32 slot);

// Reads the ten slot files into their copies (a slot whose file does not
// open, or holds other than 2216 bytes, is left empty). Copies from an
// earlier read are freed first.
void ReadSaveSlotFiles();
// Frees every copy and marks every slot empty.
void FreeSaveSlots();

// Writes the live block as the slot's file (the save folder made when
// missing) and refreshes the slot's copy; 1 when the file was written
// whole, else 0 after a log line, with the old file and the copy left as
// they were.
s32 WriteSaveSlot(s32 slot);
// Copies the slot's copy over the live block; 1, or 0 for an empty slot.
s32 LoadSaveSlot(s32 slot);

// A word of a slot's copy by its byte offset in the image.
s32 SlotWord(const u8* copy, std::size_t offset);

}  // namespace tarvex
