// Terrain files: the input (or a sound sample damaged by it, see
// fuzz_support.h) is loaded as the course's collision block and set up; the
// floor queries then run at points taken from the input and at the sample's
// floors, and the race's in-place writes fire every switch. A read or write
// outside the block is a sanitizer finding; a set-up that leaves a range
// outside its array traps.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/file_formats.h"
#include "assets/track.h"
#include "fuzz_support.h"
#include "race/ground/terrain.h"

namespace {

using namespace tarvex;

// Two stacked floors, a strip, a ramp, a channel of two rows, a wall with
// a push and a height limit, and two switches.
std::vector<unsigned char> Sample() {
  TerrainFile f;
  f.vertices = {{0, -100, 1000},  {1000, -100, 1000}, {1000, -100, 0},  {0, -100, 0},
                {0, -300, 1000},  {1000, -300, 1000}, {1000, -300, 0},  {0, -300, 0},
                {2000, 0, 1000},  {3000, 0, 1000},    {2000, -50, 500}, {3000, -50, 500},
                {2000, -100, 0},  {3000, -100, 0},    {4000, -20, 0},   {5000, -20, 0},
                {4000, -20, 1000}, {5000, -20, 1000}, {4000, -20, 2000}, {5000, -20, 2000}};
  auto quad = [](int a, int b, int c, int d, s16 nz) {
    return FloorQuad{{static_cast<u16>(6 * a), static_cast<u16>(6 * b), static_cast<u16>(6 * c),
                      static_cast<u16>(6 * d)},
                     0, -4096, nz};
  };
  f.floorQuads = {quad(0, 1, 2, 3, 0),       quad(4, 5, 6, 7, 0),       quad(8, 9, 11, 10, -400),
                  quad(10, 11, 13, 12, -400), quad(16, 17, 15, 14, 0),  quad(18, 19, 17, 16, 0)};
  f.floors = {{0, 1, 500, 500, 720000, 0, 0},     {1, 1, 500, 500, 720000, 0, 1},
              {2, 2, 2500, 500, 720000, 0, 0},    {4, 1, 4500, 500, 720000, 0, 0},
              {5, 1, 4500, 1500, 720000, 0, 0}};
  f.walls = {{0, 5, 3, 1, 1, 0xFFFF, 2500, 1000, 20000000}, {5, 2, 0, 0, 0, 0x0002, -50, -50, 10000}};
  f.wallPoints = {{-100, -500, 2100}, {-100, -500, -100}, {5100, -500, -100}, {5100, -500, 2100},
                  {-100, -500, 2100}, {-50, 0, -50},      {-40, 0, -50}};
  f.sections = {{0, 2, 3, 4, 4500, -200, 1000, 2000, 1000, 1, 0}};
  f.rows = {{{{4000, -20, 0}, {4000, -20, 1000}, {5000, -20, 1000}, {5000, -20, 0}}, 0, -4096, 0, 0, 0},
            {{{4000, -20, 1000}, {4000, -20, 2000}, {5000, -20, 2000}, {5000, -20, 1000}}, 0, -4096, 0, 0, 0}};
  f.cellLists = {0, 1, 2, 3, 4, static_cast<s16>(0xC000), static_cast<s16>(0xFFFF)};
  for (int cell = 0; cell < CollGridEntries; ++cell) f.grid[cell] = cell % 7 == 0 ? 6 : 0;
  f.switches = {{1, -1, -1, 0, 1, 0}, {0, 1, 0x0080, 0x0001, 1, 3}};
  return WriteTerrainFile(f);
}

s32 Word(const uint8_t* data, size_t size, size_t at) {
  u32 v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (at + i < size ? data[at + i] : 0);
  return static_cast<s32>(v);
}

void Query(s32 x, s32 z, s32 level) {
  const s32 camera[3] = {-(x >> 12), 0, -(z >> 12)};
  GetFloorHeightAt(x, z, level);
  GetGroundHeightAtPoint(camera, level);
  FindGroundPolygon(x, INT_MIN, z);
  for (s32 f = -1; f <= CollFloorCount && f < 8; ++f) {
    if (IsPointInFloorPolygon(x, z, f) != 0) {
      fuzz::Require(HitFloor == f && HitFloorQuad >= 0 && HitFloorQuad < CollFloorAt(f).quadCount);
      GetFloorPolygonHeight(x, z, HitFloor, HitFloorQuad);
    }
    GetFloorPolygonHeight(x, z, f, level);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, sample);
  LoadTerrainFromBytes("fuzz.ter", file.data(), file.size());
  const bool accepted = TerrainFileRead == AssetRead::Read &&
                        CheckTerrainBlock(TerrainData, static_cast<std::size_t>(TerrainDataLength)) == nullptr;
  InitCollisionPointers();
  if (!accepted) fuzz::Require(CollFloorCount == 0 && CollWallCount == 0 && CollSwitchCount == 0 && GridCellX == 1024);

  // Every array inside the block; the grid inside the 20.12 range.
  const u8* end = TerrainData + TerrainDataBytes;
  const struct {
    const u8* at;
    s64 count, bytes;
  } arrays[] = {
      {CollVertices, CollVertexCount, CollVertex::kBytes},
      {CollEdges, CollEdgeCount, FloorQuad::kBytes},
      {CollFloors, CollFloorCount, CollFloor::kBytes},
      {CollWalls, CollWallCount, CollWall::kBytes},
      {CollWallPoints, CollWallPointCount, CollWallPoint::kBytes},
      {PathSections, PathSectionCount, ChannelSection::kBytes},
      {PathProfiles, PathProfileCount, ChannelRow::kBytes},
      {CollGrid, CollGridEntries, 2},
      {CollLists, CollListLength, CollListEntry::kBytes},
      {CollSwitches, CollSwitchCount, CollSwitch::kBytes},
  };
  for (const auto& a : arrays) {
    fuzz::Require(a.at >= TerrainData && a.count >= 0 && a.count * a.bytes <= end - a.at);
  }
  fuzz::Require(GridCellX > 0 && GridCellZ > 0 && CollListLength > 0);

  // Points from the input, then the sample's floors.
  for (size_t at = 0; at + 8 <= size && at < 64; at += 8) {
    Query(Word(data, size, at), Word(data, size, at + 4), data[at] & 15);
  }
  for (s32 x = -100; x <= 5100; x += 400) {
    for (s32 z = -100; z <= 2100; z += 400) Query(x * 4096, z * 4096, 15);
  }

  // Fire every switch as the movement step does: swap the masks, disarm.
  for (s32 i = 0; i <= CollSwitchCount; ++i) {
    const CollSwitch s = i < CollSwitchCount ? CollSwitchAt(i) : CollSwitch{static_cast<s16>(i), -1, 0, 0, 1, 0};
    const u16 maskA = CollWallLevelMask(s.wallA);
    SetCollWallLevelMask(s.wallA, static_cast<u16>(CollSwitchAltMask(i, 0)));
    SetCollSwitchAltMask(i, 0, static_cast<s16>(maskA));
    if (s.wallB != -1) {
      const u16 maskB = CollWallLevelMask(s.wallB);
      SetCollWallLevelMask(s.wallB, static_cast<u16>(CollSwitchAltMask(i, 1)));
      SetCollSwitchAltMask(i, 1, static_cast<s16>(maskB));
    }
    SetCollSwitchState(i, 0);
  }
  // The race's writes leave a sound block sound.
  if (accepted) fuzz::Require(CheckTerrainBlock(TerrainData, static_cast<std::size_t>(TerrainDataLength)) == nullptr);
  for (s32 x = -100; x <= 5100; x += 800) Query(x * 4096, 500 * 4096, 3);
  return 0;
}
