// The collision block of a sample course, built from its plan: the floor as
// one strip of quads around the loop (a floor polygon per segment), a wall
// along each edge of every segment, the trigger walls of the collision
// switches (in no cell list, so they never stop a racer), and the 32 x 32
// grid of cell lists.
//
// The block is held here in the terrain file's own terms (records, counts,
// byte offsets of vertices); it is written through the shared format
// header's terrain writer.
#pragma once

#include <array>
#include <vector>

#include "course_plan.h"
#include "platform/types.h"

namespace tarvex::mkdata {

struct CollisionBlock {
  struct Vertex {
    s16 x, y, z;  // y down
  };
  struct Quad {
    u16 q[4];      // byte offsets of the vertices (index x 6)
    s16 nx, ny, nz;  // unit normal x 4096, ny < 0
  };
  struct Floor {
    s16 firstQuad, quadCount, centreX, centreZ;
    s32 radiusSquared;
    s16 launch, level;
  };
  struct Wall {
    s16 firstPoint;
    u8 pointCount, push, breakable, heightLimited;
    u16 levelMask;
    s16 centreX, centreZ;
    s32 radiusSquared;
  };
  struct Switch {
    s16 wallA, wallB, altMaskA, altMaskB, state, ringCost;
  };

  std::vector<Vertex> vertices;
  std::vector<Quad> quads;
  std::vector<Floor> floors;
  std::vector<Wall> walls;
  std::vector<Vertex> wallPoints;  // y: the top of the wall
  std::vector<Switch> switches;
  std::array<s16, 1024> grid{};    // start of each cell's list (16-bit units)
  std::vector<s16> lists;          // bit 15 last, bit 14 wall, bits 0-11 index
  s32 originX = -16384, originZ = -16384, cellX = 1024, cellZ = 1024;
};

inline constexpr s16 CellListLast = static_cast<s16>(0x8000);
inline constexpr s16 CellListWall = 0x4000;

CollisionBlock BuildCollisionBlock(const CoursePlan& plan);

}  // namespace tarvex::mkdata
