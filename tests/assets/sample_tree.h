// The sample data tree that tools/mkdata writes, copied once per test
// program into a temporary folder from the one the build wrote beside the
// game binary, and removed when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "support/scratch_folder.h"
#include "support/test_paths.h"

namespace tarvex::testing {

class SampleTree {
 public:
  // The tree's folder, empty when mkdata could not write it.
  static const std::filesystem::path& Root() {
    static const std::unique_ptr<SampleTree> tree(new SampleTree);
    return tree->root_;
  }
  // The path on this system of a game path under the tree.
  static std::filesystem::path PathOf(const std::string& gamePath) {
    std::string p = gamePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return Root() / p;
  }

 private:
  // A copy of the tree the build wrote (a run of the generator costs many
  // times a copy); mkdata writes one where that tree is missing.
  SampleTree() {
    namespace fs = std::filesystem;
    if (!folder_.Made()) return;
    const std::string pattern = folder_.Path().string();
    std::error_code e;
    const fs::path written = tarvex::testing::SampleTreePath();
    if (fs::exists(written.string() + ".stamp", e)) {
      fs::copy(written, pattern, fs::copy_options::recursive, e);
      if (!e) {
        root_ = pattern;
        return;
      }
    }
    const fs::path mkdata = fs::path(tarvex::testing::GameBinaryPath()).parent_path() / "mkdata";
    const std::string command = '\'' + mkdata.string() + "' '" + pattern + "' > /dev/null";
    if (std::system(command.c_str()) == 0) root_ = pattern;
  }

  ScratchFolder folder_{"tree", ScratchFolder::Aside};  // removed when the program ends
  std::filesystem::path root_;
};

// Moves one file of the tree aside for the life of the object.
class FileMovedAside {
 public:
  explicit FileMovedAside(const std::string& gamePath)
      : path_(SampleTree::PathOf(gamePath)), aside_(path_.string() + ".aside") {
    std::error_code e;
    std::filesystem::rename(path_, aside_, e);
    moved_ = !e;
  }
  ~FileMovedAside() {
    std::error_code ignored;
    if (moved_) std::filesystem::rename(aside_, path_, ignored);
  }
  FileMovedAside(const FileMovedAside&) = delete;
  FileMovedAside& operator=(const FileMovedAside&) = delete;
  bool moved() const { return moved_; }

 private:
  std::filesystem::path path_, aside_;
  bool moved_ = false;
};

}  // namespace tarvex::testing
