// The player's progress and records: one live block for the run, filled with
// its defaults at start-up, updated by the race results, and stored whole by
// the save slots as a 2216-byte little-endian image of its words.
#pragma once

#include <cstddef>

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

inline constexpr std::size_t SaveBlockSize = 2216;

// Rows of courseRecord (by record kind; columns are course id - 1, CourseCount of them).
inline constexpr int CourseRecordRows = 8;
inline constexpr int SaveCharacterCount = 10;

// Per character, 164 bytes: best times by record kind and course, then the
// number of multiplayer races completed by racers of that character.
struct CharacterRecordEntry {
  s32 rows[8][CourseCount];
  s32 races;
};

// Every field is a signed 32-bit word; byte offsets of the file image.
struct SaveBlockRecord {
  s32 mirrorAvailable;             // +0     1: mirrored courses may be chosen
  s32 courseState[CourseCount];    // +4     course id k at byte 4k: 0 locked, 1 open, 2 won
  s32 characterState[10];          // +24    0 locked, 1 shown, 2 selectable
  s32 emeraldState[7];             // +64    non-zero: collected
  s32 courseRecord[8][CourseCount];  // +92    best times over all characters
  s32 reserved[16];                // +252   carried through files unchanged
  s32 playerWins[4];               // +316   by player slot, up to 99
  s32 characterCourseWon[10][CourseCount];  // +332
  s32 characterWins[10];           // +532
  CharacterRecordEntry characterRecord[10];  // +572, 164 bytes each
  s32 RaceCount;                   // +2212  races started
};
static_assert(sizeof(SaveBlockRecord) == SaveBlockSize, "the save block is 553 words");

extern SaveBlockRecord SaveBlock;

// The slot image, word by word in field order, little-endian.
void SaveBlockToBytes(const SaveBlockRecord& block, u8 (&bytes)[SaveBlockSize]);
// Takes the first `size` bytes of `bytes` (at most 2216) over the block and
// leaves the rest of it unchanged.
void SaveBlockFromBytes(SaveBlockRecord& block, const u8* bytes, std::size_t size);

}  // namespace tarvex
