#include "base/save_block.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"

namespace tarvex {

SaveBlockRecord SaveBlock = {};

namespace {

// Calls f on every word of the block in file order (const or not).
template <typename Block, typename F>
void ForEachWord(Block& b, F&& f) {
  f(b.mirrorAvailable);
  for (auto& w : b.courseState) f(w);
  for (auto& w : b.characterState) f(w);
  for (auto& w : b.emeraldState) f(w);
  for (auto& row : b.courseRecord)
    for (auto& w : row) f(w);
  for (auto& w : b.reserved) f(w);
  for (auto& w : b.playerWins) f(w);
  for (auto& row : b.characterCourseWon)
    for (auto& w : row) f(w);
  for (auto& w : b.characterWins) f(w);
  for (auto& rec : b.characterRecord) {
    for (auto& row : rec.rows)
      for (auto& w : row) f(w);
    f(rec.races);
  }
  f(b.RaceCount);
}

}  // namespace

void SaveBlockToBytes(const SaveBlockRecord& block, u8 (&bytes)[SaveBlockSize]) {
  std::size_t at = 0;
  ForEachWord(block, [&](const s32& w) {
    StoreS32(bytes + at, w);
    at += 4;
  });
}

void SaveBlockFromBytes(SaveBlockRecord& block, const u8* bytes, std::size_t size) {
  // Overlay the given bytes on the block's current image, so a short image
  // changes only the bytes it holds, then read every word back.
  u8 image[SaveBlockSize];
  SaveBlockToBytes(block, image);
  if (size != 0) std::memcpy(image, bytes, std::min(size, SaveBlockSize));
  std::size_t at = 0;
  ForEachWord(block, [&](s32& w) {
    w = LoadS32(image + at);
    at += 4;
  });
}

}  // namespace tarvex
