// Where the glyphs of the credits fonts and the three logos lie on the
// credits text page (texels of a 256 x 256 page): the fonts read their cells
// from here, and the sample data draws its glyphs into the same cells.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The glyph cells of one row of CreditsTextPage: the characters in order
// and each one's u and width.
struct CreditsCellRow {
  const char* chars;
  s32 v;
  u8 cells[28][2];
};

inline constexpr int CreditsRowCount = 5;
inline constexpr CreditsCellRow CreditsRows[CreditsRowCount] = {
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ'.", 0,
     {{0, 6},   {6, 6},   {12, 6},  {18, 6},  {24, 5},  {28, 5},  {34, 6},  {40, 6},  {46, 5},  {51, 5},
      {56, 6},  {62, 5},  {67, 8},  {75, 7},  {82, 6},  {88, 6},  {94, 6},  {100, 6}, {106, 6}, {112, 5},
      {117, 6}, {123, 6}, {129, 9}, {138, 6}, {144, 6}, {150, 6}, {155, 4}, {159, 3}}},
    {"abcdefghijklmnopqrstuvwxyz", 12,
     {{0, 6},   {6, 6},   {12, 6},  {18, 6},  {24, 6},  {30, 5},  {35, 6},  {41, 6},  {47, 3},  {50, 4},
      {54, 6},  {60, 4},  {64, 9},  {73, 6},  {79, 6},  {85, 6},  {91, 6},  {97, 5},  {102, 6}, {108, 5},
      {113, 6}, {119, 6}, {125, 9}, {134, 6}, {140, 6}, {146, 6}}},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ'.", 86,
     {{0, 8},    {8, 8},    {16, 8},   {24, 8},  {32, 7},  {39, 7},   {46, 8},   {54, 8},   {62, 6},  {69, 6},
      {75, 8},   {83, 6},   {89, 12},  {101, 9}, {110, 8}, {118, 8},  {126, 8},  {134, 8},  {142, 8}, {150, 8},
      {158, 8},  {166, 8},  {174, 12}, {186, 8}, {194, 8}, {202, 8},  {210, 5},  {215, 4}}},
    {"abcdefghijklmnopqrstuvwxyz", 72,
     {{0, 8},   {8, 8},   {16, 8},   {24, 8},  {32, 8},  {40, 7},  {47, 8},   {55, 8},  {63, 4},  {68, 5},
      {73, 8},  {81, 5},  {86, 12},  {98, 8},  {106, 8}, {114, 8}, {122, 8},  {130, 7}, {137, 8}, {145, 7},
      {152, 8}, {160, 8}, {168, 12}, {180, 8}, {188, 8}, {196, 8}}},
    // The rest of font 0's marks.
    {"3()", 0, {{162, 6}, {168, 4}, {172, 4}}},
};
// The font of each row above.
inline constexpr s32 CreditsRowFont[CreditsRowCount] = {0, 0, 1, 1, 0};

// The cell height of each of the three fonts.
inline constexpr s32 CreditsCellHeight[3] = {12, 14, 10};

// The spaces of the three fonts: font 0's at u 253, fonts 1 and 2's at
// u 252, all on the row at v 0.
struct CreditsSpaceCell {
  s32 u, width;
};
inline constexpr CreditsSpaceCell CreditsSpace[3] = {{253, 3}, {252, 4}, {252, 4}};

// The logo pictures by kind 1-3 (entry 0 unused): the texel cell, drawn at
// twice its size.
struct CreditsLogoCell {
  s32 u, v, width, height;
};
inline constexpr CreditsLogoCell CreditsLogoCells[4] = {
    {0, 0, 0, 0}, {0, 128, 105, 80}, {105, 128, 130, 40}, {105, 168, 112, 72}};

}  // namespace tarvex
