#include "fuzz_support.h"

#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <string>

#include "assets/track.h"

namespace tarvex::fuzz {

void Require(bool cond) {
  if (!cond) __builtin_trap();
}

namespace {

std::string ScratchFolder;

void RemoveScratchFolder() {
  if (ScratchFolder.empty()) return;
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(ScratchFolder, ignored);
}

}  // namespace

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  // Memory-backed when the machine has it: the loaders log every damaged
  // input.
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                       : std::filesystem::temp_directory_path();
  std::string pattern = (base / "tarvex-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) {
    ScratchFolder = pattern;
    std::filesystem::current_path(ScratchFolder);
    std::atexit(RemoveScratchFolder);
  }
  VisObj = new TrackObject[VisObjMax]();
  TrackVertices = new TrackVertex[TrackVertexMax]();
  TrackPolygons = new TrackPolygon[TrackPolygonMax]();
  TrackPoints = new TrackPoint[TrackPointMax]();
  TrackPathBlock = new TrackPathPoint[TrackPathPointMax]();
}

void CheckTrackArrays() {
  Require(VisObjCount >= 0 && VisObjCount <= VisObjMax);
  Require(TrackVertexCount >= 0 && TrackVertexCount <= TrackVertexMax);
  Require(TrackPolygonCount >= 0 && TrackPolygonCount <= TrackPolygonMax);
  Require(TrackPointCount >= 0 && TrackPointCount <= TrackPointMax);
  for (s32 i = 0; i < VisObjCount; ++i) {
    const TrackObject& o = VisObj[i];
    Require(o.firstVertex + o.vertexCount <= TrackVertexCount);
    Require(o.firstPolygon + o.polygonCount <= TrackPolygonCount);
    Require(o.firstPoint + o.pointCount <= TrackPointCount);
    for (int p = o.firstPolygon; p < o.firstPolygon + o.polygonCount; ++p) {
      for (u16 v : TrackPolygons[p].vertex) Require(v >= o.firstVertex && v < o.firstVertex + o.vertexCount);
      Require(TrackPolygons[p].page < 52);
    }
  }
  s32 total = 0;
  for (int n = 0; n < PathListCount; ++n) {
    Require(PathCount[n] >= 0 && PathList[n] == TrackPathBlock + total);
    total += PathCount[n];
  }
  Require(total <= TrackPathPointMax && TrackPathLength == PathCount[3]);
}

}  // namespace tarvex::fuzz

namespace tarvex::fuzz {

std::vector<unsigned char> InputFile(const uint8_t* data, size_t size, const std::vector<unsigned char>& sample) {
  if (size == 0) return {};
  if ((data[0] & 0x40) == 0 || size < 5 || sample.empty()) return std::vector<unsigned char>(data + 1, data + size);
  std::vector<unsigned char> file = sample;
  const std::size_t at = (static_cast<std::size_t>(data[1]) << 8 | data[2]) * 7 % file.size();
  for (std::size_t i = 5; i < size && at + i - 5 < file.size(); ++i) file[at + i - 5] = data[i];
  const std::size_t length = (static_cast<std::size_t>(data[3]) << 8 | data[4]) * 13;
  if (length != 0 && length < file.size()) file.resize(length);
  return file;
}

}  // namespace tarvex::fuzz
