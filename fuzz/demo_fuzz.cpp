// Demo files: the input (or a sound two-player demo damaged by it, see
// fuzz_support.h) is the attract mode's first demo, given to the loader as
// the bytes it would read from the file. LoadDemo either refuses it, and
// then the race set-up and the streams are as they were, or takes it, and
// then every count and choice is in its range, DemoPads holds the file's
// words up to its end, the streams' end or the buffer's, and the rest of
// the buffer is as it was. After a refused file the next demo, a sound one,
// still loads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "base/settings.h"

namespace {

using namespace tarvex;

// Two players of 40 frames each on course 3.
std::vector<unsigned char> Sample() {
  std::vector<unsigned char> b;
  auto word = [&b](unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  for (unsigned v : {2u, 2u, 2u, 3u, 1u, 0u, 1u, 2u, 3u, 4u, 7u, 0u, 0u, 0u, 40u}) word(v);
  for (unsigned k = 0; k < 80; ++k) word(0x1000 + k * 3);
  return b;
}

// The globals a load may write, set to values no demo holds.
void Poison() {
  PlayerCount = RacerCount = ViewCount = 7;
  Course = GameMode = SubMode = Weather = TimeOfDay = 9;
  GameSettings.Difficulty = 9;
  DemoStride = 12345;
  for (int i = 0; i < 5; ++i) Players[i].type = ChosenCharacter[i] = 11;
  std::memset(DemoPads, 0xEE, sizeof DemoPads);
}

bool Poisoned() {
  bool same = PlayerCount == 7 && RacerCount == 7 && ViewCount == 7 && Course == 9 && GameMode == 9 &&
              SubMode == 9 && Weather == 9 && TimeOfDay == 9 && GameSettings.Difficulty == 9 &&
              DemoStride == 12345;
  for (int i = 0; i < 5; ++i) same = same && Players[i].type == 11 && ChosenCharacter[i] == 11;
  // (One comparison of the whole buffer: a check per word cost more than
  // the load.)
  static const std::vector<u16> poisoned(DemoPadWords, 0xEEEE);
  return same && std::memcmp(DemoPads, poisoned.data(), sizeof DemoPads) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, sample);

  Poison();
  const bool taken = LoadDemoFromBytes("bin\\demos\\island.dem", file.data(), file.size()) != 0;
  if (!taken) {
    fuzz::Require(Poisoned());
    fuzz::Require(SavedDifficulty == 9);
  } else {
    fuzz::Require(PlayerCount >= 1 && PlayerCount <= 4 && RacerCount >= 1 && RacerCount <= 5);
    fuzz::Require(ViewCount >= 1 && ViewCount <= 4 && Course >= 1 && Course <= 5);
    fuzz::Require(GameMode >= 0 && GameMode <= 4 && SubMode >= 0 && SubMode <= 3);
    fuzz::Require(GameSettings.Difficulty >= 0 && GameSettings.Difficulty <= 2);
    fuzz::Require(Weather >= 0 && Weather <= 2 && TimeOfDay >= 0 && TimeOfDay <= 3);
    for (int i = 0; i < 5; ++i) fuzz::Require(Players[i].type >= 0 && Players[i].type <= 9);
    fuzz::Require(file.size() >= 30 && DemoStride == (file[28] | file[29] << 8));
    std::size_t words = static_cast<std::size_t>(DemoStride) * static_cast<std::size_t>(PlayerCount);
    words = std::min({words, std::size_t(DemoPadWords), (file.size() - 30) / 2});
    for (std::size_t w = 0; w < words; ++w) {
      fuzz::Require(DemoPads[w] == (file[30 + 2 * w] | file[31 + 2 * w] << 8));
    }
    static const std::vector<u16> poisoned(DemoPadWords, 0xEEEE);
    fuzz::Require(std::memcmp(DemoPads + words, poisoned.data(), (DemoPadWords - words) * sizeof(u16)) == 0);
  }

  // The attract mode takes the next demo after a refused one.
  if (!taken) fuzz::Require(LoadDemoFromBytes("bin\\demos\\city.dem", sample.data(), sample.size()) == 1);
  return 0;
}
