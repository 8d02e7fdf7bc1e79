// The sample tree of the benchmarks that write it themselves (they link the
// generator's library): the courses, characters, general pictures and
// sounds in a new temporary folder, made the working folder for the life of
// the object; the folder goes with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench_support.h"
#include "sample_tree.h"

namespace tarvex::bench {

class SampleTreeFolder {
 public:
  explicit SampleTreeFolder(const char* tag) : folder_(HeadlessGameFolder(tag)) {
    using namespace mkdata;
    if (!WriteCourses(folder_) || !WriteCharacters(folder_) || !WriteGeneral(folder_) ||
        !WriteSounds(folder_)) {
      std::abort();
    }
    std::filesystem::current_path(folder_);
  }
  ~SampleTreeFolder() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  SampleTreeFolder(const SampleTreeFolder&) = delete;
  SampleTreeFolder& operator=(const SampleTreeFolder&) = delete;

 private:
  std::string folder_;
};

}  // namespace tarvex::bench
