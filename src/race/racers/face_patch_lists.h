// The face patches: lists of model polygons whose texture coordinates and
// page are rewritten before a character is drawn, so that its eyes and
// mouth show open or shut. Per character four lists: [0] eyes open,
// [1] mouth closed, [2] eyes shut, [3] mouth open; characters 4, 6 and 8
// have none.
//
// Every face lies on the front of the head: the head's eight sides around
// the model's texture cell row 0 (u 0-63 of the cell, rows 0-15), the eyes
// on its quads of rings 1 and 2 at sides 3 and 4 (cell u 24-40, v 3-11),
// the mouth on ring 3 (v 11-15). The shut-eyed, open-mouthed copy of each
// face is a 16 x 16 block in the free cell at (0, 192) of the character
// pages; both pages hold the same cells.
//
// Header-only constant data, shared with the sample data generator
// (tools/mkdata), which paints the blocks and checks its models' polygons
// against these lists.
#pragma once

#include <array>

#include "platform/types.h"

namespace tarvex {

// One rewritten polygon; a list ends with a record whose polygon is -1.
struct FacePatch {
  s32 polygon;     // within the character's model (from its firstPolygon)
  s32 pageSelect;  // 0 the first character page, else the second
  s32 uv[8];       // (u, v) of corners 0, 1, 2 and 3, in whole texels
};

inline constexpr int FacePatchKinds = 4;  // eyes open, mouth closed, eyes shut, mouth open

// Where a character's face lies. headPolygon -1: no face patches.
struct FaceLayout {
  s32 headPolygon;   // the head's first polygon in the model
  s32 pageSelect;    // the page its polygons are drawn from after the page assignment
  s32 cellU, cellV;  // the character's texture cell
  s32 blockU, blockV;  // the face's shut-eyed, open-mouthed copy
};

inline constexpr FaceLayout CharacterFaces[10] = {
    {30, 0, 0, 0, 0, 192},   {0, 0, 64, 0, 16, 192},  {30, 0, 128, 0, 32, 192}, {30, 1, 192, 0, 48, 192},
    {-1, 0, 0, 64, 0, 0},    {0, 0, 64, 64, 0, 208},  {-1, 0, 192, 64, 0, 0},   {62, 0, 64, 128, 16, 208},
    {-1, 0, 128, 128, 0, 0}, {30, 1, 64, 192, 32, 208},
};

// The head's quads under the face, from its first polygon, and the cell
// rectangle each covers (u0, v0, u1, v1, cell-relative).
inline constexpr s32 FaceEyeQuads[4][5] = {
    {11, 24, 3, 32, 7}, {12, 32, 3, 40, 7}, {19, 24, 7, 32, 11}, {20, 32, 7, 40, 11}};
inline constexpr s32 FaceMouthQuads[2][5] = {{27, 24, 11, 32, 15}, {28, 32, 11, 40, 15}};

namespace facepatches {

constexpr FacePatch Quad(const FaceLayout& f, const s32 (&q)[5], bool alternate) {
  // The cell rectangle, or the same rectangle within the face's block.
  const s32 du = alternate ? f.blockU - 24 : f.cellU, dv = alternate ? f.blockV : f.cellV;
  const s32 u0 = q[1] + du, v0 = q[2] + dv, u1 = q[3] + du, v1 = q[4] + dv;
  return {f.headPolygon + q[0], f.pageSelect, {u0, v0, u1, v0, u1, v1, u0, v1}};
}
inline constexpr FacePatch End{-1, 0, {}};

constexpr std::array<FacePatch, 5> Eyes(const FaceLayout& f, bool shut) {
  return {Quad(f, FaceEyeQuads[0], shut), Quad(f, FaceEyeQuads[1], shut), Quad(f, FaceEyeQuads[2], shut),
          Quad(f, FaceEyeQuads[3], shut), End};
}
constexpr std::array<FacePatch, 3> Mouth(const FaceLayout& f, bool open) {
  return {Quad(f, FaceMouthQuads[0], open), Quad(f, FaceMouthQuads[1], open), End};
}
template <class List, class Make>
constexpr std::array<List, 10> PerCharacter(Make make) {
  std::array<List, 10> out{};
  for (int c = 0; c < 10; ++c) out[static_cast<std::size_t>(c)] = make(CharacterFaces[c]);
  return out;
}

inline constexpr auto EyesOpen =
    PerCharacter<std::array<FacePatch, 5>>([](const FaceLayout& f) { return Eyes(f, false); });
inline constexpr auto EyesShut =
    PerCharacter<std::array<FacePatch, 5>>([](const FaceLayout& f) { return Eyes(f, true); });
inline constexpr auto MouthClosed =
    PerCharacter<std::array<FacePatch, 3>>([](const FaceLayout& f) { return Mouth(f, false); });
inline constexpr auto MouthOpen =
    PerCharacter<std::array<FacePatch, 3>>([](const FaceLayout& f) { return Mouth(f, true); });

constexpr std::array<const FacePatch*, FacePatchKinds> Lists(int c) {
  if (CharacterFaces[c].headPolygon < 0) return {nullptr, nullptr, nullptr, nullptr};
  const auto i = static_cast<std::size_t>(c);
  return {EyesOpen[i].data(), MouthClosed[i].data(), EyesShut[i].data(), MouthOpen[i].data()};
}

}  // namespace facepatches

// Per character 0-9: the four patch lists (null for characters 4, 6 and 8).
inline constexpr std::array<const FacePatch*, FacePatchKinds> CharacterFacePatchLists[10] = {
    facepatches::Lists(0), facepatches::Lists(1), facepatches::Lists(2), facepatches::Lists(3),
    facepatches::Lists(4), facepatches::Lists(5), facepatches::Lists(6), facepatches::Lists(7),
    facepatches::Lists(8), facepatches::Lists(9)};

}  // namespace tarvex
