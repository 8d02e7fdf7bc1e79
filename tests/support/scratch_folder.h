// A fresh temporary folder for a test, a suite or the whole test program:
// "tarvex-<tag>-XXXXXX" in the system's temporary folder, removed with all
// it holds when the object ends. Made the working folder for its life when
// asked, the old working folder coming back at the end. Only the process
// that made it removes it (a death test's child ends with its own copy).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tarvex::testing {

class ScratchFolder {
 public:
  enum Place {
    WorkIn,  // the working folder while the object lives
    Aside,   // the working folder stays where it is
  };
  // A failure of the test when no folder can be made; Path() is then empty.
  explicit ScratchFolder(const std::string& tag = "test", Place place = WorkIn);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  bool Made() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // the working folder to go back to; empty when Aside
  pid_t owner_;
};

}  // namespace tarvex::testing
