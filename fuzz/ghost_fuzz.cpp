// Ghost files: the input (or a sound ghost damaged by it, see
// fuzz_support.h) is the ghost of character 0 on the island, given to the
// loaders as the bytes they would read from the file. LoadGhost either
// refuses it, leaving no ghost and the ghost buffer as it was, or
// takes it with at most the buffer's words, each the file's. The ghost
// records count it found only with its words all there and both its times
// above 0, and then merge them into the save block as minimums.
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

s32 Word32(const std::vector<unsigned char>& f, std::size_t at) {
  return static_cast<s32>(static_cast<u32>(f[at]) | static_cast<u32>(f[at + 1]) << 8 |
                          static_cast<u32>(f[at + 2]) << 16 | static_cast<u32>(f[at + 3]) << 24);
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
  const bool loaded = LoadGhostFromBytes("ghost\\normal\\island\\Brisko.gho", file.data(), file.size()) == 1;
  if (!loaded) {
    fuzz::Require(GhostPresent == 0 && GhostSampleCount == 4321);
    for (u16 w : GhostSamples) fuzz::Require(w == 0xEEEE);
  } else {
    const s32 n = GhostSampleCount;
    fuzz::Require(GhostPresent == 1 && n >= 0 && n <= GhostSampleMax);
    fuzz::Require(file.size() >= 12 && Word32(file, 8) == n && file.size() >= 12 + 2 * std::size_t(n));
    for (s32 k = 0; k < n; ++k) {
      fuzz::Require(GhostSamples[k] == (file[12 + 2 * std::size_t(k)] | file[13 + 2 * std::size_t(k)] << 8));
    }
    for (s32 k = n; k < GhostSampleMax; ++k) fuzz::Require(GhostSamples[k] == 0xEEEE);
  }

  FramesPerSecond = 30;
  InitRecordDefaults();
  const s32 total = SaveBlock.characterRecord[0].rows[2][0];
  const s32 best = SaveBlock.characterRecord[0].rows[3][0];
  // The records as read from a folder that holds this one ghost file.
  std::memset(GhostFound, 0, sizeof GhostFound);
  std::memset(GhostTotalTimes, 0, sizeof GhostTotalTimes);
  ReadGhostRecordFromBytes(0, 1, 0, file.data(), file.size());
  MergeGhostRecords();
  const bool found = GhostFound[0][0][0] == 1;
  fuzz::Require(found == (loaded && Word32(file, 0) > 0 && Word32(file, 4) > 0));
  if (found) {
    fuzz::Require(GhostTotalTimes[0][0][0] == static_cast<u32>(Word32(file, 0)));
    fuzz::Require(SaveBlock.characterRecord[0].rows[2][0] == std::min(total, Word32(file, 0)));
    fuzz::Require(SaveBlock.characterRecord[0].rows[3][0] == std::min(best, Word32(file, 4)));
  } else {
    fuzz::Require(GhostTotalTimes[0][0][0] == 0);
    fuzz::Require(SaveBlock.characterRecord[0].rows[2][0] == total && SaveBlock.characterRecord[0].rows[3][0] == best);
  }
  return 0;
}
