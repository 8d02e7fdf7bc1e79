#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "assets/track.h"
#include "base/debug_log.h"

namespace tarvex::fuzz {

void Require(bool cond) {
  if (!cond) __builtin_trap();
}

namespace {

// The folder the fuzzer was started in, held open so that it is entered
// again by descriptor (the process never depends on its name).
int FuzzerFolder() {
  static const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder;
}

// Memory-backed when the machine has it: the loaders log every damaged
// input.
const std::filesystem::path& ScratchBase() {
  static const std::filesystem::path base = [] {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return std::filesystem::path("/dev/shm");
    return std::filesystem::temp_directory_path(error);
  }();
  return base;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz support: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

// The process's scratch folder, made on first use and removed at exit; held
// open, as the fuzzer's folder is. (The path is kept in a block that lives
// until the very end: the removal at exit runs after static objects made
// later are gone.)
int ScratchFolder() {
  static const int folder = [] {
    const std::string pattern = (ScratchBase() / "tarvex-fuzz-XXXXXX").string();
    static char* const path = new char[pattern.size() + 1];
    std::memcpy(path, pattern.c_str(), pattern.size() + 1);
    if (::mkdtemp(path) == nullptr) Fail("cannot make a scratch folder");
    std::atexit([] {
      if (::fchdir(FuzzerFolder()) != 0) return;
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    });
    const int opened = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) Fail("cannot open the scratch folder");
    return opened;
  }();
  return folder;
}

// Inputs between two fresh starts of the log: a few hundred kilobytes of
// lines at most, whatever the loaders say about each input.
constexpr unsigned kInputsPerLog = 1024;

}  // namespace

InputFolder::InputFolder() {
  if (FuzzerFolder() < 0) Fail("cannot open the working folder");
  if (::fchdir(ScratchFolder()) != 0) Fail("cannot enter the scratch folder");
  static unsigned inputs = 0;
  if (++inputs % kInputsPerLog == 0) FirstLogMessage = 1;
}

InputFolder::~InputFolder() {
  if (::fchdir(FuzzerFolder()) != 0) Fail("cannot go back to the working folder");
}

void WriteFile(const std::string& path, const unsigned char* bytes, std::size_t size) {
  const std::filesystem::path file(path);
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  if (size != 0) std::fwrite(bytes, 1, size, out);
  std::fclose(out);
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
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
      // A polygon keeps the file's vertex numbers, which may name another
      // object's vertices, but never one past the array.
      for (u16 v : TrackPolygons[p].vertex) Require(v < TrackVertexMax);
      Require(TrackPolygons[p].page < 52);
    }
  }
  s32 total = 0;
  for (int n = 0; n < PathListCount; ++n) {
    Require(PathCount[n] >= 0 && PathList[n] == TrackPathBlock + total);
    total += PathCount[n];
  }
  // The race runs on the whole racing line.
  Require(total <= TrackPathPointMax && TrackPathLength == PathCount[3]);
}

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

// Before libFuzzer reads its flags: the artifact paths (where a crashing,
// leaking or slow input is written, from inside that input) made absolute
// against the fuzzer's folder, so that they never land in a scratch folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tarvex::fuzz::FuzzerFolder();
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string() + "/";
  if (error) return 0;
  static std::vector<std::string> args;
  bool prefixed = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      const std::size_t length = std::strlen(flag);
      if (arg.compare(0, length, flag) != 0) continue;
      prefixed = prefixed || flag[1] == 'a';
      if (arg.size() > length && arg[length] != '/') arg.insert(length, here);
      if (arg.size() == length && flag[1] == 'a') arg += here;
    }
    args.push_back(arg);
  }
  if (!prefixed) args.insert(args.begin() + (*argc > 0 ? 1 : 0), "-artifact_prefix=" + here);
  static std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
  return 0;
}
