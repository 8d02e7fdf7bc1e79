// The ghost folders and the attract mode's read-only demos. The ten ghost
// folders are made empty: the game writes a ghost into them after a
// time-attack run. The four demos are recorded races of the generated
// courses that the build makes by running the game's own race headless (the
// sample_demos target, tools/CMakeLists.txt) and leaves in sample-demos/
// beside this program; they are copied into bin\demos as they are.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "sample_tree.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

namespace {

constexpr const char* GhostModes[2] = {"normal", "reverse"};
constexpr const char* GhostCourses[5] = {"island", "city", "factory", "ruin", "emerald"};
constexpr const char* RecordedDemos[4] = {"island", "city", "ruin", "factory"};

// The folder this program lies in, or empty when it cannot be told.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

bool WriteRecordings(const std::string& root) {
  for (const char* mode : GhostModes) {
    for (const char* course : GhostCourses) {
      const std::string folder = TreePath(root, std::string("ghost\\") + mode + "\\" + course);
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) {
        std::fprintf(stderr, "mkdata: cannot make folder %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
      }
    }
  }

  const std::filesystem::path recorded = ProgramFolder() / "sample-demos";
  for (const char* name : RecordedDemos) {
    const std::filesystem::path from = recorded / (std::string(name) + ".dem");
    std::ifstream in(from, std::ios::binary);
    if (!in) {
      // A tree without them is still a sound tree: the attract mode then
      // plays only the demos of races run since.
      std::fprintf(stderr,
                   "mkdata: no recorded demo %s (the sample_demos build target records it); "
                   "bin\\demos\\%s.dem is not written\n",
                   from.c_str(), name);
      continue;
    }
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!WriteTreeFile(root, std::string("bin\\demos\\") + name + ".dem", bytes)) return false;
  }
  return true;
}

}  // namespace tarvex::mkdata
