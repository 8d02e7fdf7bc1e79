// The computer racers in whole races on the generated courses: with no pad
// input, the four drivers stand through the countdown and then drive along
// the course, each making its way round the racing line; and a course
// whose computer-racer file (and terrain) is damaged still races, the
// damage logged and no table read past its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "race/drivers/computer_racers.h"
#include "race/headless_race_fixture.h"
#include "race/racers/racer_control.h"
#include "support/files.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

using testing::SampleTree;

// The racing-line node nearest a racer.
s32 NearestLineNode(const Racer& r) {
  return FindNearest3D(PathList[3], r.x >> 12, WrapSub(0, r.y) >> 12, r.z >> 12, TrackPathLength);
}

// What a race's drivers did: how far round the racing line each got (the
// sum of its frame-to-frame moves the shorter way, in nodes), whether any
// moved before the start, and the frames run.
struct DriverRun {
  std::array<s32, 5> forward{};
  bool movedEarly = false;
  s64 frames = 0;
  std::string reason;
};

DriverRun RunDrivers(int course, s64 frames) {
  DriverRun run;
  const racerun::PadScript noPads;
  racerun::HeadlessRace race(testing::RaceOptions(course, 0, 5, 1), noPads);
  const s32 line = TrackPathLength;
  std::array<s32, 5> node{};
  std::array<s32, 5> startX{}, startZ{};
  for (int i = 1; i < 5; ++i) {
    node[i] = NearestLineNode(Players[i]);
    startX[i] = Players[i].x;
    startZ[i] = Players[i].z;
  }
  while (race.Running()) {
    const bool raceFrame = race.AtRaceFrames();
    if (raceFrame && race.RaceFrames() >= frames) break;
    const bool beforeGo = !raceFrame || race.RaceFrames() < testing::GoFrame;
    race.Step();
    for (int i = 1; i < 5; ++i) {
      const Racer& r = Players[i];
      if (beforeGo && (r.x != startX[i] || r.z != startZ[i])) run.movedEarly = true;
      if (line <= 0) continue;
      const s32 now = NearestLineNode(r);
      s32 step = (now - node[i]) % line;
      if (step > line / 2) step -= line;
      if (step < -line / 2) step += line;
      run.forward[i] += step;
      node[i] = now;
    }
  }
  run.frames = race.RaceFrames();
  run.reason = race.Reason();
  return run;
}

class ComputerRacersRaceTest : public testing::HeadlessGameTest {};

class ComputerRacersOnCourse : public ComputerRacersRaceTest, public ::testing::WithParamInterface<int> {};

TEST_P(ComputerRacersOnCourse, DriveRoundTheRacingLine) {
  // 540 frames after the start. The drivers run at 30 to 47 units a frame
  // along lines of 256 nodes about 200 units apart, so the field covers a
  // good stretch of the lap: each driver gets well clear of the grid and
  // through the course's channel section (past which a node jump brings up
  // the carrot, which creeps while the channel carries the driver), the
  // first of them, on some courses, as far as the alternative route.
  const int course = GetParam();
  const DriverRun run = RunDrivers(course, 600);
  ASSERT_EQ(run.frames, 600) << run.reason;
  ASSERT_GT(TrackPathLength, 0);
  EXPECT_FALSE(run.movedEarly) << "the drivers wait for the countdown";
  s32 best = 0;
  for (int i = 1; i < 5; ++i) {
    SCOPED_TRACE("racer " + std::to_string(i));
    EXPECT_GE(run.forward[i], 50) << "nodes along the racing line";
    best = std::max(best, run.forward[i]);
    const Racer& r = Players[i];
    // On the lap or on the alternative route.
    EXPECT_GE(r.aiSection, 0);
    EXPECT_LE(r.aiSection, 1);
    EXPECT_GE(r.aiNode, 0);
    EXPECT_LT(r.aiNode, AISectionLength(r.aiSection));
    EXPECT_GT(r.aiRunDistance, 0) << "the carrot ran along the path";
  }
  EXPECT_GE(best, 60);
}

INSTANTIATE_TEST_SUITE_P(Courses, ComputerRacersOnCourse, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Course" + std::to_string(info.param);
                         });

// A file of the tree replaced for the life of the object; the tree's own
// comes back afterwards.
class ReplacedTreeFile {
 public:
  ReplacedTreeFile(const std::string& gamePath, const std::vector<u8>& bytes)
      : path_(SampleTree::PathOf(gamePath)), aside_(gamePath) {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~ReplacedTreeFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

 private:
  std::filesystem::path path_;
  testing::FileMovedAside aside_;
};

std::vector<u8> TreeFile(const std::string& gamePath) { return testing::ReadFileBytes(SampleTree::PathOf(gamePath)); }

void StoreBE16(std::vector<u8>& b, std::size_t at, s32 v) {
  b[at] = static_cast<u8>(v >> 8);
  b[at + 1] = static_cast<u8>(v);
}
void StoreBE32(std::vector<u8>& b, std::size_t at, s32 v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<u8>(static_cast<u32>(v) >> (24 - 8 * k));
}

// The island's computer-racer file with every kind of damage: sections past
// the 1024 records, routes past the sections and into empty ones, branch
// nodes past their sections, and action bytes and route rows of noise (node
// jumps past the section, section switches, air moves, respawn marks).
std::vector<u8> DamagedIslandAI() {
  std::vector<u8> b = TreeFile("ai\\aistuffi.bin");
  EXPECT_GE(b.size(), AIFixedBytes + 800);
  if (b.size() < AIFixedBytes + 800) return b;
  constexpr std::size_t kSections = AILineCount * 16;
  StoreBE32(b, kSections + 3 * 8, 100), StoreBE32(b, kSections + 3 * 8 + 4, 1000);
  StoreBE32(b, kSections + 4 * 8, -5), StoreBE32(b, kSections + 4 * 8 + 4, -2);
  StoreBE32(b, kSections + 5 * 8, 2000), StoreBE32(b, kSections + 5 * 8 + 4, 0);
  StoreBE32(b, kSections + 6 * 8, 5), StoreBE32(b, kSections + 6 * 8 + 4, 1024);
  const s32 alt[] = {71, -71, 1, 3, -7, 40, 39, 0};
  const s32 branch[] = {65, -65, -32768, 9, 4, 7, 0, 0};
  for (s32 k = 0; k < 256; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * 16;
    if (k % 5 == 2) StoreBE16(b, at + 10, alt[(k / 5) % 8]);
    if (k % 7 == 3) {
      StoreBE16(b, at + 12, branch[(k / 7) % 8]);
      b[at + 15] = static_cast<u8>(k * 37);  // branch node
    }
    b[at + 14] = static_cast<u8>(k % 11 == 0 ? k & 7 : 0);  // jump flags
  }
  u32 state = 12345;
  auto noise = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<u8>(state >> 16);
  };
  for (std::size_t i = kSections + AISectionCount * 8; i < b.size(); ++i) b[i] = noise();
  return b;
}

// The last log lines of the running game's log that start with `prefix`.
std::vector<std::string> LogLinesStarting(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : testing::ReadLines((SampleTree::Root() / "tarvex.log").string())) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines) {
    if (line == wanted) return true;
  }
  return false;
}

TEST_F(ComputerRacersRaceTest, DamagedComputerRacerFileStillRaces) {
  const ReplacedTreeFile ai("ai\\aistuffi.bin", DamagedIslandAI());
  const DriverRun run = RunDrivers(1, 400);
  EXPECT_EQ(run.frames, 400) << run.reason;
  const std::vector<std::string> lines = LogLinesStarting("LoadAI: ai\\aistuffi.bin ");
  EXPECT_TRUE(Contains(lines, "LoadAI: ai\\aistuffi.bin holds a section past the path records"));
  EXPECT_TRUE(Contains(lines, "LoadAI: ai\\aistuffi.bin holds a route past the section tables"));
  for (const AISectionRecord& s : AISections) {
    EXPECT_GE(s.count, 0);
    EXPECT_GE(s.first, 0);
    EXPECT_LE(s.first + s.count, AILineCount);
  }
  for (int i = 1; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Racer& r = Players[i];
    EXPECT_GE(r.aiSection, 0);
    EXPECT_LT(r.aiSection, AISectionCount);
  }

  // With a terrain whose grid has cells of size 0 as well: the empty
  // terrain, and the drivers' cells read from its grid.
  std::vector<u8> terrain = TreeFile("bin\\extras\\island.ter");
  ASSERT_GE(terrain.size(), TerrainHeader::kBytes);
  for (int k = 0; k < 4; ++k) terrain[84 + k] = 0;  // gridCellX
  const ReplacedTreeFile ter("bin\\extras\\island.ter", terrain);
  const DriverRun flat = RunDrivers(1, 400);
  EXPECT_EQ(flat.frames, 400) << flat.reason;
  const std::vector<std::string> terrainLines = LogLinesStarting("InitCollisionPointers: bin\\extras\\island.ter");
  ASSERT_FALSE(terrainLines.empty());
  EXPECT_NE(terrainLines.back().find("; empty terrain"), std::string::npos) << terrainLines.back();
  EXPECT_EQ(CollFloorCount, 0);
}

}  // namespace
}  // namespace tarvex
