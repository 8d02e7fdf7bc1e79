// The collision block as the terrain file bin\extras\<course>.ter, through
// the shared terrain writer.
#include <cstdio>

#include "course_collision.h"

namespace tarvex::mkdata {

namespace {

// What the block's numbers can reach: vertex byte offsets are 16-bit, cell
// list entries name floors and walls in 12 bits, the computer racers' table
// is indexed by floor quad, and the whole file is loaded into TerrainData.
const char* PastALimit(const TerrainFile& file, std::size_t bytes) {
  if (file.vertices.size() * CollVertex::kBytes > 0xFFFF) return "too many vertices";
  if (file.floors.size() > CollListEntry::kIndexMask + 1u) return "too many floors";
  if (file.walls.size() > CollListEntry::kIndexMask + 1u) return "too many walls";
  if (file.floorQuads.size() > AIBlockBytes) return "too many floor quads";
  if (file.cellLists.size() > 0x7FFF) return "cell lists too long";
  if (bytes > TerrainDataBytes) return "file too long";
  return nullptr;
}

}  // namespace

bool CourseTerrainFile(const CoursePlan& plan, std::vector<u8>& bytes) {
  const TerrainFile file = BuildCollisionBlock(plan);
  bytes = WriteTerrainFile(file);
  if (const char* fault = PastALimit(file, bytes.size())) {
    std::fprintf(stderr, "mkdata: %s: terrain: %s\n", plan.name.c_str(), fault);
    return false;
  }
  return true;
}

}  // namespace tarvex::mkdata
