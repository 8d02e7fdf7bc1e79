// Computer-racer files: the first byte picks the course, the race the
// drivers run and whether the rest is the file, damages a sound sample
// (bit 6, fuzz_support.h) or is the file's section table and path records
// (bit 7, SectionsFirst below). The file is loaded, its tables checked, and then the
// four computer drivers race over it for a dozen frames on the empty
// terrain: carrot walks, route rings, alternative routes, action bytes of
// every cell and the respawns all index the loaded tables, so a read past
// one is a sanitizer finding. A file without a section of two nodes (any
// file that ends before its section table) is raced for two frames only:
// on a route of one point the carrot walks a node per unit it moves, the
// same few steps over and over, and that walk took most of the time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/file_formats.h"
#include "assets/track.h"
#include "fuzz_support.h"
#include "race/drivers/computer_racers.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "base/tables.h"

namespace {

using namespace tarvex;

// A main lap of 200 records round a loop, a side section of 20 that the
// lap may branch into and that leads back, a short alternative section,
// route rows with every chance and condition, and action bytes of every
// kind in the cells round the loop.
std::vector<unsigned char> Sample() {
  AIFile f;
  for (int n = 0; n < 200; ++n) {
    const s32 a = n * 4096 / 200;
    const s32 x = SinTable[a & 4095] / 4;  // radius 4096 units
    const s32 z = SinTable[(a & 4095) + 1024] / 4;
    f.line[n] = {static_cast<s16>(x - 150), static_cast<s16>(-z), static_cast<s16>(x + 150), static_cast<s16>(-z),
                 0, static_cast<s16>(n % 40 == 5 ? 3 : 0), 0, 0, static_cast<u8>(n % 50 == 7 ? 3 : 0)};
  }
  f.line[100].branch = 2;  // into section 1 at its node 0
  for (int n = 0; n < 20; ++n) {
    f.line[200 + n] = {static_cast<s16>(n * 50), -4000, static_cast<s16>(n * 50), -3700, 0, 0, 0, 0, 0};
  }
  f.line[219].branch = -1;  // back to the lap at node 120
  f.line[219].branchNode = 120;
  for (int n = 0; n < 10; ++n) f.line[300 + n] = {static_cast<s16>(-n * 60), 0, static_cast<s16>(-n * 60), 300, 0, 0, 0, 0, 0};
  f.sections[0] = {200, 0};
  f.sections[1] = {20, 200};
  f.sections[2] = {10, 300};
  for (int i = 0; i < static_cast<int>(AICellGridBytes); ++i) f.cellGrid[i] = static_cast<u8>(i * 29);
  for (int i = 0; i < static_cast<int>(AIBlockBytes); ++i) f.block[i] = static_cast<u8>(i * 13);
  f.tail.assign(800, 0);
  for (std::size_t i = 0; i < f.tail.size(); ++i) f.tail[i] = static_cast<u8>(i % 5 == 4 ? i % 70 : i * 7 % 101);
  return WriteAIFile(f);
}

// The file of an input with bit 7 of its first byte set (and bit 6 clear):
// the bytes after the first are the section table, then the path records
// from the first on. They are laid out as the file has them, records first
// and the table after all 16 KB of them; table entries the input does not
// reach are zero, and the records it does not reach, the block, the cell
// grid and the tail are the sample's (records of zeros would make routes
// of coincident nodes, which the carrot walks a node per unit). So an
// input of a few kilobytes holds a route over its own records, which the
// file's own order puts out of a short input's reach.
std::vector<unsigned char> SectionsFirst(const uint8_t* data, size_t size, const std::vector<unsigned char>& sample) {
  constexpr std::size_t kRecordBytes = AILineCount * AILineRecord::kBytes;
  constexpr std::size_t kTableBytes = AISectionCount * AISectionRecord::kBytes;
  std::vector<unsigned char> file = sample;
  std::fill_n(file.begin() + kRecordBytes, kTableBytes, 0);
  const std::size_t table = std::min(size - 1, kTableBytes);
  std::copy_n(data + 1, table, file.begin() + kRecordBytes);
  const std::size_t records = std::min(size - 1 - table, kRecordBytes);
  std::copy_n(data + 1 + table, records, file.begin());
  return file;
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzz::Prepare();
  InitSinTables();
  InitRandomTables();
}

void CheckDrivers() {
  for (int i = 1; i < 5; ++i) {
    const Racer& r = Players[i];
    fuzz::Require(r.aiSection >= 0 && r.aiSection < AISectionCount);
    fuzz::Require(r.aiRingRead >= 0 && r.aiRingRead <= r.aiRingWrite);
  }
}

// Four drivers race on the loaded tables: a five-racer race, tag mode, or
// the rival race, from bits of the first byte.
void RaceDrivers(uint8_t choice) {
  const int race = (choice / 6) % 4;
  GameMode = race == 2 ? 2 : 0;
  SubMode = race == 2 ? 2 : 0;
  PlayState = 0;
  RacerCount = race == 3 ? 2 : 5;
  ResetRaceState();
  InstallEmptyTerrain();
  RacePhase = race == 3 ? 1 : 2;
  // A racing line on the first records of the main lap.
  const s32 line = std::min(AISectionLength(0), 64);
  PathList[3] = TrackPathBlock;
  PathCount[3] = TrackPathLength = line;
  for (s32 i = 0; i < line; ++i) {
    const AILineRecord& r = AIPathRecord(0, i);
    TrackPathBlock[i] = {r.ax, -r.y, -r.az};
  }
  for (int i = 0; i < 5; ++i) {
    Racer& r = Players[i];
    r = Racer{};
    const AILineRecord& at = AILine[(i * 211 + choice) % AILineCount];
    r.x = at.ax * 4096;
    r.z = -at.az * 4096;
    ResetRacer(&r, (i * 3 + choice) % 10);
    r.place = static_cast<s16>(i + 1);
    r.rings = static_cast<s16>(i * 7);
  }
  SetCourseRaceConstants(Course);
  InitRacers();
  RaceCountdown = 0;
  bool route = false;
  for (s32 s = 0; s < AISectionCount; ++s) route = route || AISectionLength(s) >= 2;
  const int frames = route ? 12 : 2;
  for (int frame = 0; frame < frames; ++frame) {
    FrameCounters[4] = frame % 5;
    if (RacePhase == 1) {
      UpdateComputerRival();
    } else {
      UpdateComputerRacers();
    }
    CheckDrivers();
  }
  PathList[3] = nullptr;
  PathCount[3] = TrackPathLength = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvex;
  Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  Course = data[0] % 6;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = (data[0] & 0xC0) == 0x80 ? SectionsFirst(data, size, sample)
                                                                     : fuzz::InputFile(data, size, sample);
  LoadAIFromBytes("fuzz.bin", file.data(), file.size());
  for (const AISectionRecord& s : AISections) {
    fuzz::Require(s.count >= 0 && s.first >= 0 && s.first + s.count <= AILineCount);
  }
  for (const AILineRecord& r : AILine) {
    const int alt = std::abs(static_cast<int>(r.altRoute)), branch = std::abs(static_cast<int>(r.branch));
    fuzz::Require(alt == 0 || (alt >= 2 && alt - 2 < static_cast<int>(AITailCapacity / AITailRowBytes)));
    fuzz::Require(branch <= AISectionCount);
  }
  RaceDrivers(data[0]);
  return 0;
}
