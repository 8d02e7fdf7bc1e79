// Tile maps and terrain blocks: the whole input is both files.
#include <cstddef>
#include <cstdint>

#include "assets/file_formats.h"
#include "assets/playfield_data.h"
#include "assets/track.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvex;
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  LoadMapFromBytes("fuzz.map", data, size);
  // Only the bytes this input wrote (the earlier ones were checked before).
  for (std::size_t i = 0; i < size && i < CourseMapBytes; ++i) fuzz::Require(CourseMap[i] < PlayfieldTileCount);
  LoadTerrainFromBytes("fuzz.ter", data, size);
  return 0;
}
