// The track arrays: the loaded course's objects, vertices, polygons, points
// and path lists, allocated once at start-up and kept for the run; the
// geometry loader that fills them, and the raw loaders of the course's
// terrain block, computer-racer tables and tile map.
#pragma once

#include <cstddef>
#include <string>

#include "assets/asset_files.h"
#include "assets/file_formats.h"
#include "platform/types.h"

namespace tarvex {

// One section (type 0) or object of the loaded course or scene.
struct TrackObject {
  s32 x, y, z;           // position (z stored negated, as every z below)
  s32 velX, velY, velZ;  // velocity of a loose object (scenery code)
  s16 rotX, rotY, rotZ;  // 12-bit angles
  s32 pivotX, pivotY, pivotZ;
  s16 radius;  // bounding sphere; -1 hides the object
  s16 type;    // 0 section, 1 object in world space, 2 moving object (pivot-relative)
  u16 firstPolygon, polygonCount;
  u16 firstPoint, pointCount;
  u16 firstVertex, vertexCount;
  s16 spinX, spinY;  // per-frame rotX / rotY increments of a loose object
};

// A course vertex, and the record of every model vertex.
struct TrackVertex {
  s32 sx, sy;     // projected screen position (world passes)
  s32 r, g, b;    // colour, 13 fraction bits
  s32 x, y, z;    // position in world units (model vertices: 1/16 unit, limb-local)
  s32 camX, camY, camZ;  // camera-space position (world passes)
};

// 16.16 texel coordinates of one polygon corner.
struct PolygonUV {
  s32 u, v;
};

// A triangle (corner 3 repeats corner 2) or a quad.
struct TrackPolygon {
  PolygonUV uv[4];
  u16 vertex[4];  // indices into TrackVertices (model polygons: ModelVertices)
  u8 page;
  s16 texAnim;  // texture-animation entry, -1 none
  u16 flags;    // POLY_* flags: bit 0 quad, bits 1-15 the file's flags
};

// A ring of a section.
struct TrackPoint {
  s32 x, y, z;
  s32 respawnTimer;  // 0 while present
};

struct TrackPathPoint {
  s32 x, y, z;
};

inline constexpr int VisObjMax = 1024;
inline constexpr int TrackVertexMax = 50000;
inline constexpr int TrackPolygonMax = 25000;
inline constexpr int TrackPointMax = 1024;
inline constexpr int TrackPathPointMax = 4096;
inline constexpr int VisibilityRowMax = 1280;
inline constexpr int PathListCount = GeoPathListCount;

// Allocated by the start-up code (new[] of value-initialised records).
extern TrackObject* VisObj;
extern TrackVertex* TrackVertices;
extern TrackPolygon* TrackPolygons;
extern TrackPoint* TrackPoints;
extern TrackPathPoint* TrackPathBlock;

extern s32 VisObjCount;
extern s32 TrackVertexCount;
extern s32 TrackPolygonCount;
extern s32 TrackPointCount;
// The seven path lists, back to back in TrackPathBlock.
extern TrackPathPoint* PathList[PathListCount];
extern s32 PathCount[PathListCount];
// PathCount[3], the racing line's nodes.
extern s32 TrackPathLength;

// Rows of one bit per track object; kept, read by nothing.
extern u8 VisibilityRows[VisibilityRowMax * GeoVisibilityRowBytes];

// The course's collision block, read raw (its layout: file_formats.h; its
// set-up and queries: race/ground/terrain.h).
extern u8 TerrainData[TerrainDataBytes];
// What the last LoadTerrain did: the name it was given, whether the file was
// read, missing or refused as too long, and how many bytes it read (0 when
// missing or refused).
extern std::string TerrainFileName;
extern AssetRead TerrainFileRead;
extern s32 TerrainDataLength;

// The computer-racer tables.
extern AILineRecord AILine[AILineCount];
extern AISectionRecord AISections[AISectionCount];
extern u8 AIBlock[AIBlockBytes];
extern u8 AICellGrid[AICellGridBytes];
extern u8 AITail[AITailCapacity];

// Loads a geometry file into the track arrays (logs "LoadTrack3(<name>)").
// A missing file leaves the four counts 0 and everything else as it was;
// a file that opens clears the arrays first, so a short one leaves nothing
// of the previous course.
void LoadTrack3(const char* name);
// The same from bytes already read (the fuzz targets and tests use it).
void LoadTrack3FromBytes(const char* name, const u8* data, std::size_t size);
// After a course's LoadTrack3: marks its moving objects and moves the
// vertices of the others to world coordinates.
void UpdateObjectVertices();
// Clears TerrainData and reads the terrain file into it; a file longer than
// the block is refused (nothing read). InitCollisionPointers reports what was
// wrong.
void LoadTerrain(const char* name);
void LoadTerrainFromBytes(const char* name, const u8* data, std::size_t size);
// Reads the computer-racer file (big-endian words) into the AI tables,
// cleared first when the file opens.
void LoadAI(const char* name);
void LoadAIFromBytes(const char* name, const u8* data, std::size_t size);
// Reads the 65536-byte tile map into CourseMap.
void LoadMap(const char* name);
void LoadMapFromBytes(const char* name, const u8* data, std::size_t size);

}  // namespace tarvex
