// A fresh temporary folder made the working folder for one test; the old
// working folder is restored and the temporary one removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/types.h"

namespace tarvex::testing {

class ScratchFolder {
 public:
  // mkdtemp overwrites the six X characters in place, so the pattern is copied into a writable
  // buffer that ends in a null byte.
  ScratchFolder() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // On failure path_ stays empty and the working folder is left alone, which is how the
    // destructor knows that there is nothing to remove.
    if (::mkdtemp(name.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a temporary folder";
      return;
    }
    path_ = name.data();
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    // Step out of the folder first, so that the process is not left standing in a deleted one.
    std::filesystem::current_path(previous_);
    if (!path_.empty()) {
      // The overload with an error code reports a failed removal there instead of throwing out of
      // the destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// A file that cannot be opened reads as empty, just like a file of no bytes.
inline std::vector<u8> ReadFileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadFileText(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const char* name, const std::vector<u8>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tarvex::testing
