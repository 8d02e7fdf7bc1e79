// The loaded course's collision block and the floor queries over it.
//
// LoadTerrain reads the course terrain file into TerrainData;
// InitCollisionPointers checks it against the bytes read and sets the array
// pointers below into it (or, when anything is wrong with it, installs an
// empty terrain: no floors, walls or switches, so racers run on the ground
// plane). The block is little-endian bytes used in place: records are read
// through the accessors here (decoded from their bytes, no alignment
// needed), and the few words a race changes (wall level masks, switch masks
// and states) are written through them.
//
// Positions are 20.12 fixed point (4096 to a world unit) unless a query
// says world units; y grows downward, so a floor above the ground has a
// negative height.
#pragma once

#include <algorithm>
#include <cstddef>

#include "assets/file_formats.h"
#include "platform/types.h"

namespace tarvex {

// The arrays of the block (the header's offsets turned into pointers).
extern u8* CollVertices;    // CollVertex records
extern u8* CollEdges;       // FloorQuad records
extern u8* CollFloors;      // CollFloor records
extern u8* CollWalls;       // CollWall records
extern u8* CollWallPoints;  // CollWallPoint records
extern u8* PathSections;    // ChannelSection records
extern u8* PathProfiles;    // ChannelRow records
extern u8* CollGrid;        // CollCellGrid
extern u8* CollLists;       // CollListEntry words
extern u8* CollSwitches;    // CollSwitch records

// The header's values.
extern s32 CollVertexCount;
extern s32 CollEdgeCount;
extern s32 CollFloorCount;
extern s32 CollWallCount;
extern s32 CollWallPointCount;
extern s32 PathSectionCount;
extern s32 PathProfileCount;
extern s32 CollListLength;  // 16-bit entries in CollLists
extern s32 CollSwitchCount;
extern s32 GridOriginX, GridOriginZ;  // world units
extern s32 GridCellX, GridCellZ;      // world units, > 0

// Left by IsPointInFloorPolygon on success.
extern s32 HitFloor;
extern s32 HitFloorQuad;
extern s32 HitFloorLevel;
// Left by FindGroundPolygon for its best floor.
extern s32 FoundFloor;
extern s32 FoundFloorQuad;

// Checks the loaded block (TerrainData, TerrainDataLength bytes) and sets the
// pointers and values above from its header. A missing, short, oversized or
// damaged file logs one line "InitCollisionPointers: <file> <what>; empty
// terrain" and installs the empty terrain instead.
void InitCollisionPointers();

// Writes the empty terrain into TerrainData and points the block at it:
// origin (-16384, -16384), cells of 1024, every cell's list empty.
void InstallEmptyTerrain();

// Why a terrain block cannot be used, or null when it can: every array inside
// the bytes given and in the header's order, every index and range inside
// its array, no division by zero in the queries or the movement step.
const char* CheckTerrainBlock(const u8* data, std::size_t size);

// Inside test of a point against a floor polygon; 1 sets HitFloor,
// HitFloorQuad and HitFloorLevel.
s32 IsPointInFloorPolygon(s32 x, s32 z, s32 floor);
// Height of the floor polygon's quad at the point (20.12).
s32 GetFloorPolygonHeight(s32 x, s32 z, s32 floor, s32 quad);
// The highest floor at the point on levels up to level; 0 when none.
s32 GetFloorHeightAt(s32 x, s32 z, s32 level);
// The cameras' ground query: point holds x, y, z in world units of the
// camera frame (x and z negated); 0 outside the grid.
s32 GetGroundHeightAtPoint(const s32* point, s32 level);
// The highest floor below limit at the point, any level (sets FoundFloor and
// FoundFloorQuad); 0 when none or outside the grid.
s32 FindGroundPolygon(s32 x, s32 limit, s32 z);
// The launch word of a collision floor: 0 none; bit 15 bumper, bit 14
// vertical spring, low 12 bits the strength. 0 for an index that names no
// floor of the block.
s32 FloorLaunchWord(s32 floorIndex);

// ---------------------------------------------------------------------------
// The records of the block. Indices are those of the block's own arrays,
// which InitCollisionPointers has checked (a floor's quads, a list's entries,
// a quad's vertex offsets); reads do no further checks.

inline CollVertex CollVertexAtOffset(u16 byteOffset) { return CollVertex::Decode(CollVertices + byteOffset); }
inline FloorQuad CollEdgeAt(s32 i) { return FloorQuad::Decode(CollEdges + i * FloorQuad::kBytes); }
inline CollFloor CollFloorAt(s32 i) { return CollFloor::Decode(CollFloors + i * CollFloor::kBytes); }
inline CollWall CollWallAt(s32 i) { return CollWall::Decode(CollWalls + i * CollWall::kBytes); }
inline CollWallPoint CollWallPointAt(s32 i) {
  return CollWallPoint::Decode(CollWallPoints + i * CollWallPoint::kBytes);
}
inline ChannelSection PathSectionAt(s32 i) {
  return ChannelSection::Decode(PathSections + i * ChannelSection::kBytes);
}
inline ChannelRow PathProfileAt(s32 i) { return ChannelRow::Decode(PathProfiles + i * ChannelRow::kBytes); }
inline s32 CollGridAt(s32 cx, s32 cz) { return CollCellGrid::Entry(CollGrid, cx, cz); }
inline CollListEntry CollListAt(s32 i) { return CollListEntry::Decode(CollLists + i * CollListEntry::kBytes); }

// The start of the cell list under a point (20.12), the cell kept inside
// the grid on each axis.
inline s32 CellListStart(s32 x, s32 z) {
  const s32 cx = std::clamp(((x >> 12) - GridOriginX) / GridCellX, 0, CollGridSide - 1);
  const s32 cz = std::clamp(((z >> 12) - GridOriginZ) / GridCellZ, 0, CollGridSide - 1);
  return CollGridAt(cx, cz);
}
// The strict bounding-circle test of a floor for a point (20.12), on whole
// units.
inline bool InFloorCircle(const CollFloor& f, s32 x, s32 z) {
  const s64 dx = (x >> 12) - s64{f.centreX}, dz = (z >> 12) - s64{f.centreZ};
  return dx * dx + dz * dz < f.radiusSquared;
}
inline CollSwitch CollSwitchAt(s32 i) { return CollSwitch::Decode(CollSwitches + i * CollSwitch::kBytes); }

// The words a race writes. Walls and switches out of range read as absent
// (mask 0) or armed (state 1) and are never written, so code that names a
// fixed switch or wall works on a course that lacks it.
u16 CollWallLevelMask(s32 wall);
void SetCollWallLevelMask(s32 wall, u16 mask);
s16 CollSwitchState(s32 index);
void SetCollSwitchState(s32 index, s16 state);
// which: 0 the alternate mask of wall A, 1 that of wall B.
s16 CollSwitchAltMask(s32 index, int which);
void SetCollSwitchAltMask(s32 index, int which, s16 mask);

}  // namespace tarvex
