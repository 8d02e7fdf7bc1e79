// Ghost files: the input (or a sound ghost damaged by it, see
// fuzz_support.h) is the ghost of character 0 on the island, given to the
// loaders as the bytes they would read from the file. LoadGhost takes any
// file: its count (at most the buffer's 5632), each word the file holds up
// to it, and the rest of the buffer as it was. The ghost records find it
// with the times it holds (a field the file ends before reads as 0) and
// merge them into the save block as minimums.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/save_block.h"
#include "fuzz_support.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "base/settings.h"

namespace {

using namespace tarvex;

// 3000 ticks in all, a best lap of 990, 20 pad words.
std::vector<unsigned char> Sample() {
  std::vector<unsigned char> b;
  auto put = [&b](unsigned v, int bytes) {
    for (int k = 0; k < bytes; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
  };
  put(3000, 4);
  put(990, 4);
  put(20, 4);
  for (unsigned k = 0; k < 20; ++k) put(0x1000 + k, 2);
  return b;
}

// The 32-bit word at `at`, its bytes past the file's end read as 0.
s32 Word32(const std::vector<unsigned char>& f, std::size_t at) {
  u32 v = 0;
  for (std::size_t k = 0; k < 4; ++k) v |= static_cast<u32>(at + k < f.size() ? f[at + k] : 0) << (8 * k);
  return static_cast<s32>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, sample);

  GhostPresent = 1;
  GhostSampleCount = 4321;
  std::fill(std::begin(GhostSamples), std::end(GhostSamples), u16{0xEEEE});
  fuzz::Require(LoadGhostFromBytes("ghost\\normal\\island\\Brisko.gho", file.data(), file.size()) == 1);
  const s32 n = GhostSampleCount;
  fuzz::Require(GhostPresent == 1 && n == std::min(Word32(file, 8), GhostSampleMax));
  const s32 inFile = file.size() > 12 ? static_cast<s32>((file.size() - 12) / 2) : 0;
  const s32 read = std::max(0, std::min(n, inFile));
  for (s32 k = 0; k < read; ++k) {
    fuzz::Require(GhostSamples[k] == (file[12 + 2 * std::size_t(k)] | file[13 + 2 * std::size_t(k)] << 8));
  }
  for (s32 k = read; k < GhostSampleMax; ++k) fuzz::Require(GhostSamples[k] == 0xEEEE);

  FramesPerSecond = 30;
  InitRecordDefaults();
  const s32 total = SaveBlock.characterRecord[0].rows[2][0];
  const s32 best = SaveBlock.characterRecord[0].rows[3][0];
  // The records as read from a folder that holds this one ghost file.
  std::memset(GhostFound, 0, sizeof GhostFound);
  std::memset(GhostTotalTimes, 0, sizeof GhostTotalTimes);
  ReadGhostRecordFromBytes(0, 1, 0, file.data(), file.size());
  MergeGhostRecords();
  fuzz::Require(GhostFound[0][0][0] == 1);
  fuzz::Require(GhostTotalTimes[0][0][0] == static_cast<u32>(Word32(file, 0)));
  fuzz::Require(GhostBestLaps[0][0][0] == static_cast<u32>(Word32(file, 4)));
  fuzz::Require(SaveBlock.characterRecord[0].rows[2][0] == std::min(total, Word32(file, 0)));
  fuzz::Require(SaveBlock.characterRecord[0].rows[3][0] == std::min(best, Word32(file, 4)));
  return 0;
}
