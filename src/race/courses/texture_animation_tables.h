// The constant data of the course textures that cycle and of the surfaces a
// fired collision switch changes: the twelve animation rows (their pages,
// timing, frame sequences and frame origins), the rectangles each course
// registers with a row, the objects of each course's switched surfaces, and
// the texture rectangles of the water bands, the tiles and the pictures a
// fired switch shows. Coordinates are whole texels of a 256 x 256 page.
//
// Header-only constant data, shared with the sample-data generator
// (tools/mkdata), which lays polygons inside the rectangles and paints the
// frames at their origins.
#pragma once

#include <array>

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

inline constexpr int TexAnimRowCount = 12;

// A frame origin (u, v) in texels.
struct TexelPoint {
  s32 u, v;
};

// One cycling animation: the page its polygons show, its timing, the frame
// numbers in the order shown and one origin per frame number.
struct TexAnimRowData {
  s32 page;       // row 0's page is the course's scenery page, set at level start
  s32 length;     // steps in the sequence
  s32 countdown;  // steps before the first change
  s32 period;     // a row changes frame every period + 1 steps
  const s32* sequence;
  const TexelPoint* frames;
  s32 frameCount;
};

namespace texanim_data {

inline constexpr s32 Seq0[] = {0, 1, 2, 3, 3, 2, 1, 0};
inline constexpr s32 Seq8[] = {0, 1, 2, 3, 4, 5, 6, 7};
inline constexpr s32 SeqUpDown10[] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
inline constexpr s32 SeqUpDown6[] = {0, 1, 2, 3, 2, 1};
inline constexpr s32 Seq16[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr s32 Seq2[] = {0, 1};
inline constexpr s32 SeqUpDown14[] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1};

inline constexpr TexelPoint Frames0[] = {{128, 64}, {128, 96}, {128, 128}, {128, 160}};
inline constexpr TexelPoint Frames1[] = {{128, 128}, {128, 160}, {128, 192}, {128, 224},
                                         {192, 128}, {192, 160}, {192, 192}, {192, 224}};
inline constexpr TexelPoint Frames2[] = {{0, 0}, {0, 64}, {0, 128}, {0, 192}, {64, 0}, {64, 64}, {64, 128}, {64, 192}};
inline constexpr TexelPoint Frames3[] = {{0, 64}, {0, 96}, {0, 128}, {0, 160}, {0, 192}, {0, 224}};
inline constexpr TexelPoint Frames4[] = {{128, 64}, {128, 96}, {128, 128}, {128, 160}};
inline constexpr TexelPoint Frames5[] = {{208, 64}, {208, 112}, {208, 160}, {208, 208}};
inline constexpr TexelPoint Frames6[] = {{32, 64}, {32, 96}, {32, 128}, {32, 160}, {32, 192}, {32, 224}};
inline constexpr TexelPoint Frames7[] = {{64, 0}, {64, 40}, {64, 80}, {64, 120}, {96, 0}, {96, 40}, {96, 80}, {96, 120}};
// Frame k at (64 x (k / 4), 64 x (k mod 4)).
inline constexpr TexelPoint Frames8[] = {{0, 0},   {0, 64},   {0, 128},   {0, 192},   {64, 0},  {64, 64},
                                         {64, 128}, {64, 192}, {128, 0},  {128, 64}, {128, 128}, {128, 192},
                                         {192, 0}, {192, 64}, {192, 128}, {192, 192}};
inline constexpr TexelPoint Frames9[] = {{128, 64}, {128, 128}};
inline constexpr TexelPoint Frames10[] = {{192, 64}, {192, 128}, {224, 64}, {224, 128}};
// Frame k at (32 x k, 192).
inline constexpr TexelPoint Frames11[] = {{0, 192},   {32, 192},  {64, 192},  {96, 192},
                                          {128, 192}, {160, 192}, {192, 192}, {224, 192}};

template <std::size_t S, std::size_t F>
constexpr TexAnimRowData Row(s32 page, s32 countdown, s32 period, const s32 (&sequence)[S],
                             const TexelPoint (&frames)[F]) {
  return {page, static_cast<s32>(S), countdown, period, sequence, frames, static_cast<s32>(F)};
}

}  // namespace texanim_data

// Rows 0-11: 0 every course (the scenery page), 1-2 the island, 3-6 the
// city, 7 the ruin, 8-11 the factory.
inline constexpr std::array<TexAnimRowData, TexAnimRowCount> TexAnimRowTable = {
    texanim_data::Row(0, 0, 1, texanim_data::Seq0, texanim_data::Frames0),
    texanim_data::Row(0, 0, 1, texanim_data::Seq8, texanim_data::Frames1),
    texanim_data::Row(12, 1, 1, texanim_data::Seq8, texanim_data::Frames2),
    texanim_data::Row(8, 0, 1, texanim_data::SeqUpDown10, texanim_data::Frames3),
    texanim_data::Row(8, 0, 1, texanim_data::SeqUpDown6, texanim_data::Frames4),
    texanim_data::Row(8, 0, 1, texanim_data::SeqUpDown6, texanim_data::Frames5),
    texanim_data::Row(8, 1, 1, texanim_data::SeqUpDown10, texanim_data::Frames6),
    texanim_data::Row(4, 1, 0, texanim_data::Seq8, texanim_data::Frames7),
    texanim_data::Row(14, 1, 0, texanim_data::Seq16, texanim_data::Frames8),
    texanim_data::Row(2, 0, 4, texanim_data::Seq2, texanim_data::Frames9),
    texanim_data::Row(2, 0, 1, texanim_data::Seq0, texanim_data::Frames10),
    texanim_data::Row(3, 0, 1, texanim_data::SeqUpDown14, texanim_data::Frames11),
};

// Every frame number of every sequence names a frame of its row.
constexpr bool TexAnimSequencesInRange() {
  for (const TexAnimRowData& row : TexAnimRowTable) {
    for (s32 k = 0; k < row.length; ++k) {
      if (row.sequence[k] < 0 || row.sequence[k] >= row.frameCount) return false;
    }
  }
  return true;
}
static_assert(TexAnimSequencesInRange(), "a texture-animation sequence names a frame its row lacks");

// A rectangle whose polygons a course registers with a row. Page
// TexAnimSceneryPage stands for the course's scenery page.
inline constexpr s32 TexAnimSceneryPage = -1;
struct TexAnimRect {
  s32 page;
  s32 left, top, width, height;
  s32 row;
};

// The rectangle of row 0 that every course registers first.
inline constexpr TexAnimRect SceneryTexAnimRect = {TexAnimSceneryPage, 240, 32, 16, 32, 0};

// The objects (up to four; -1 ends the list) of one switch's surfaces and
// the water bands they use (20 or 50).
struct SwitchSurfaceObjects {
  s32 kind;
  s32 objects[4];
};

inline constexpr int SwitchSurfaceSetCount = 3;

// What each course registers and steps: its rectangles in registration
// order (row 0's first), the rows its update steps, and its switches'
// surfaces in switch order.
struct CourseTexAnimData {
  TexAnimRect rects[5];
  s32 rectCount;
  s32 rows[5];
  s32 rowCount;
  SwitchSurfaceObjects switches[SwitchSurfaceSetCount];
  s32 switchCount;
};

// Courses 1-5: island, city, factory, ruin, emerald.
inline constexpr std::array<CourseTexAnimData, 5> CourseTexAnimTable = {{
    {{SceneryTexAnimRect, {5, 64, 32, 64, 32, 1}, {5, 128, 0, 64, 64, 2}},
     3,
     {0, 1, 2},
     3,
     {{20, {453, 603, -1, -1}}, {50, {501, 602, -1, -1}}},
     2},
    {{SceneryTexAnimRect, {8, 0, 0, 32, 32, 3}, {8, 128, 32, 64, 32, 4}, {8, 208, 16, 48, 48, 5},
      {3, 32, 32, 32, 32, 6}},
     5,
     {0, 3, 4, 5, 6},
     5,
     {{50, {894, 1008, -1, -1}}, {20, {893, 1007, -1, -1}}, {20, {895, 1009, 1010, 1011}}},
     3},
    {{SceneryTexAnimRect, {2, 192, 0, 64, 64, 8}, {2, 128, 0, 64, 64, 9}, {2, 96, 0, 32, 64, 10},
      {2, 32, 0, 32, 64, 11}},
     5,
     {0, 8, 9, 10, 11},
     5,
     {{50, {774, 978, -1, -1}}, {50, {775, 977, -1, -1}}, {20, {773, -1, -1, -1}}},
     3},
    {{SceneryTexAnimRect, {4, 32, 24, 32, 40, 7}},
     2,
     {0, 7},
     2,
     {{50, {781, 983, 984, 985}}, {20, {782, 986, -1, -1}}},
     2},
    {{SceneryTexAnimRect},
     1,
     {0},
     1,
     {{50, {828, 829, 890, 891}}, {50, {827, 889, -1, -1}}},
     2},
}};

// The course's data (null for a course number outside 1-5).
constexpr const CourseTexAnimData* CourseTexAnimsOf(s32 course) {
  return course >= COURSE_ISLAND && course <= CourseCount ? &CourseTexAnimTable[static_cast<std::size_t>(course - 1)]
                                                          : nullptr;
}

// The switched surfaces on the scenery page. Water: u from WaterLeft over
// WaterWidth texels, in one of two bands WaterBandHeight tall (kind 50 from
// v 80 and 144, any other kind from 104 and 168). Tiles: the four 64 x 64
// rectangles, in registration order.
inline constexpr s32 WaterLeft = 16;
inline constexpr s32 WaterWidth = 48;
inline constexpr s32 WaterBandHeight = 24;
constexpr s32 WaterBandTop(s32 kind, int band) {
  return kind == 50 ? (band == 0 ? 80 : 144) : (band == 0 ? 104 : 168);
}
inline constexpr s32 TileSize = 64;
inline constexpr TexelPoint TileRects[4] = {{0, 0}, {64, 64}, {64, 128}, {0, 192}};

// What a fired switch shows: the water alternates between two frames, the
// tiles step through three pictures and stay on the last.
inline constexpr TexelPoint FiredWaterFrames[2] = {{144, 192}, {144, 216}};
inline constexpr s32 FiredTileU = 192;
constexpr s32 FiredTileV(s32 stage) { return 64 * stage; }  // stage 1-3

}  // namespace tarvex
