// The save block's fields as a slot file lays them out: every field a run
// of signed 32-bit little-endian words at its byte offset. The test fills
// each word of each field with its own value, by the field's name, and
// reads the words back the same way.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/save_block.h"

namespace tarvex::testing {

struct SaveBlockField {
  const char* name;
  std::size_t offset;  // bytes from the start of the file
  std::size_t words;
};

// By byte offset, as the block's table gives them.
inline const std::vector<SaveBlockField>& SaveBlockFields() {
  static const std::vector<SaveBlockField> fields = {
      {"mirrorAvailable", 0, 1},       {"courseState", 4, 5},       {"characterState", 24, 10},
      {"emeraldState", 64, 7},         {"courseRecord", 92, 8 * 5}, {"reserved", 252, 16},
      {"playerWins", 316, 4},          {"characterCourseWon", 332, 10 * 5},
      {"characterWins", 532, 10},      {"characterRecord", 572, 10 * 41},
      {"RaceCount", 2212, 1},
  };
  return fields;
}

// Word `i` of the field, counted in file order: the record tables row by
// row (row = record kind, column = course id - 1), characterCourseWon by
// character then course, each characterRecord its 40 times row by row and
// then its race count.
inline s32& SaveBlockWord(SaveBlockRecord& b, const std::string& field, std::size_t i) {
  if (field == "mirrorAvailable") return b.mirrorAvailable;
  if (field == "courseState") return b.courseState[i];
  if (field == "characterState") return b.characterState[i];
  if (field == "emeraldState") return b.emeraldState[i];
  if (field == "courseRecord") return b.courseRecord[i / 5][i % 5];
  if (field == "reserved") return b.reserved[i];
  if (field == "playerWins") return b.playerWins[i];
  if (field == "characterCourseWon") return b.characterCourseWon[i / 5][i % 5];
  if (field == "characterWins") return b.characterWins[i];
  if (field == "characterRecord") {
    CharacterRecordEntry& e = b.characterRecord[i / 41];
    return i % 41 == 40 ? e.races : e.rows[i % 41 / 5][i % 41 % 5];
  }
  return b.RaceCount;
}

// A value of its own for every word of every field, all four bytes of it
// different from its neighbours'.
inline s32 SaveBlockMark(std::size_t field, std::size_t i) {
  return static_cast<s32>(0x80000000u | static_cast<u32>(field + 1) << 24 | static_cast<u32>(i + 1) << 8 |
                          static_cast<u32>(0x11 * (field + 1)));
}

inline u32 SaveBlockImageWord(const u8* image, std::size_t at) {
  return static_cast<u32>(image[at]) | static_cast<u32>(image[at + 1]) << 8 | static_cast<u32>(image[at + 2]) << 16 |
         static_cast<u32>(image[at + 3]) << 24;
}

// The file image of the marked block, word by word at the fields' offsets.
inline std::vector<u8> SaveBlockMarkedImage() {
  std::vector<u8> image(SaveBlockSize, 0);
  const std::vector<SaveBlockField>& fields = SaveBlockFields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    for (std::size_t i = 0; i < fields[f].words; ++i) {
      const u32 v = static_cast<u32>(SaveBlockMark(f, i));
      for (std::size_t k = 0; k < 4; ++k) image[fields[f].offset + 4 * i + k] = static_cast<u8>(v >> (8 * k));
    }
  }
  return image;
}

inline void SaveBlockFillMarks(SaveBlockRecord& b) {
  const std::vector<SaveBlockField>& fields = SaveBlockFields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    for (std::size_t i = 0; i < fields[f].words; ++i) SaveBlockWord(b, fields[f].name, i) = SaveBlockMark(f, i);
  }
}

}  // namespace tarvex::testing
