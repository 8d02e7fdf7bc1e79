// Computer-racer files: the first byte picks the course and whether the rest
// is the file or damages a sound sample (fuzz_support.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "assets/file_formats.h"
#include "assets/track.h"
#include "fuzz_support.h"
#include "race/race_state.h"

namespace {

std::vector<unsigned char> Sample() {
  using namespace tarvex;
  AIFile f;
  for (int i = 0; i < AILineCount; ++i) f.line[i] = {1, 2, 3, 4, 5, static_cast<s16>(i % 3 == 0 ? 3 : 0), 0, 7, 1};
  for (int s = 0; s < AISectionCount; ++s) f.sections[s] = {10, s * 10};
  f.tail.assign(800, 50);
  return WriteAIFile(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvex;
  fuzz::Prepare();
  if (size == 0) return 0;
  Course = data[0] % 6;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, sample);
  LoadAIFromBytes("fuzz.bin", file.data(), file.size());
  for (const AISectionRecord& s : AISections) {
    fuzz::Require(s.count >= 0 && s.first >= 0 && s.first + s.count <= AILineCount);
  }
  for (const AILineRecord& r : AILine) {
    const int alt = std::abs(static_cast<int>(r.altRoute)), branch = std::abs(static_cast<int>(r.branch));
    fuzz::Require(alt == 0 || (alt >= 2 && alt - 2 < static_cast<int>(AITailCapacity / AITailRowBytes)));
    fuzz::Require(branch <= AISectionCount);
  }
  return 0;
}
